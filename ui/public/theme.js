// Runs before the first paint so a dark window does not flash white. A file, not inline: the page's
// Content-Security-Policy allows only scripts of its own origin.
(function () {
  var dark = false;
  try {
    var p = localStorage.getItem('od.theme');
    dark = p === 'dark' || ((p !== 'light') && window.matchMedia('(prefers-color-scheme: dark)').matches);
  } catch (e) {
    dark = false;
  }
  document.documentElement.classList.toggle('dark', dark);
})();
