<!doctype html>
<meta charset="utf-8">
<title>QQ</title>
<!-- The service's page first navigates to a page command of its own, which the launcher must
     neither run nor let block the login page's; then the player consents at once, and the
     callback's address ends the launcher's pop-up. -->
<script>
const id = new URLSearchParams(location.search).get("params");
setTimeout(() => { location.href = "app://openurls/|about:blank"; }, 100);
setTimeout(() => {
    location.href = "/qzone/callback.do?code=42&id=" + id + "&nick=" + encodeURIComponent("QQ玩家");
}, 600);
</script>
<body style="background:#fc0">
