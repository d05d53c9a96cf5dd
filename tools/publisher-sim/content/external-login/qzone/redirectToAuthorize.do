<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>QQ授权登录</title>
<link rel="stylesheet" href="/consent.css">
<style>header { background: #12b7f5; }</style></head>
<body>
<header>QQ · 授权登录</header>
<main>
  <p>Vektra 将获得你的昵称。</p>
  <label for="nick">昵称</label>
  <input id="nick" autocomplete="off">
  <button id="authorize">授权登录</button>
  <div id="status"></div>
</main>
<script>
const CONSENT = {name: 'QQ', callback: (id, code) => '/qzone/callback.do?code=' + code + '&id=' + id};
</script>
<script src="/consent.js"></script>
</body></html>
