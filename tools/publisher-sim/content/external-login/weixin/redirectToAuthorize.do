<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>微信授权登录</title>
<link rel="stylesheet" href="/consent.css">
<style>header { background: #07c160; }</style></head>
<body>
<header>微信 · 授权登录</header>
<main>
  <p>Vektra 将获得你的昵称。</p>
  <label for="nick">昵称</label>
  <input id="nick" autocomplete="off">
  <button id="authorize">授权登录</button>
  <div id="status"></div>
</main>
<script>
const CONSENT = {name: '微信', callback: (id, code) => '/weixin/callback.do?code=' + code + '&id=' + id};
</script>
<script src="/consent.js"></script>
</body></html>
