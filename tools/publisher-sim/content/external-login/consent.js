// The consent page of every provider; the page sets CONSENT before loading this. The login id
// comes in the query as "params" (QQ, Weibo) or "id" (WeChat, whose "params" has no value).
(function () {
  const query = new URLSearchParams(location.search);
  const id = query.get('params') || query.get('id') || '';
  const nick = document.getElementById('nick');
  nick.value = CONSENT.name + '玩家' + (1000 + Math.floor(Math.random() * 9000));
  if (!id) {
    document.getElementById('status').textContent = '缺少登录参数';
  }
  function randomCode() {
    const bytes = crypto.getRandomValues(new Uint8Array(6));
    return Array.from(bytes, b => b.toString(16).padStart(2, '0')).join('');
  }
  // The launcher closes this pop-up once the callback page has loaded; it knows the callback by
  // its path right after the host, so the path must stay as it is.
  document.getElementById('authorize').addEventListener('click', () => {
    const name = nick.value.trim();
    if (!id || !name) {
      return;
    }
    location.href = location.origin + CONSENT.callback(id, randomCode()) + '&nick=' + encodeURIComponent(name);
  });
})();
