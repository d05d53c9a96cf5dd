<!doctype html>
<meta charset="utf-8">
<title>QQ</title>
<!-- The player consents at once; the callback's address ends the launcher's pop-up. -->
<script>
const id = new URLSearchParams(location.search).get("params");
setTimeout(() => {
    location.href = "/qzone/callback.do?code=42&id=" + id + "&nick=" + encodeURIComponent("QQ玩家");
}, 500);
</script>
<body style="background:#fc0">
