<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>微博授权登录</title>
<link rel="stylesheet" href="/consent.css">
<style>header { background: #e6162d; }</style></head>
<body>
<header>微博 · 授权登录</header>
<main>
  <p>Vektra 将获得你的昵称。</p>
  <label for="nick">昵称</label>
  <input id="nick" autocomplete="off">
  <button id="authorize">授权登录</button>
  <div id="status"></div>
</main>
<script>
const CONSENT = {name: '微博', callback: (id, code) => '/weibo/callback.do?state=' + id};
</script>
<script src="/consent.js"></script>
</body></html>
