// Asks for the listing of the folder a window opens at (?map=) before the interface's code has loaded, so
// the back end lists it while the page starts. The interface takes this answer when it sends the same
// command (platform/invoke.ts). A file, not inline: the page's Content-Security-Policy allows only scripts
// of its own origin. Only in the program's own pages, which carry its meta tag.
(function () {
  try {
    if (!document.querySelector('meta[name="orvalde-shell"]')) return;
    var map = new URLSearchParams(location.search).get('map');
    // Only a folder on disk (a search or the demo is listed otherwise).
    if (!map || !/^(\/|[A-Za-z]:|\\\\)/.test(map)) return;
    var body = JSON.stringify({ path: map });
    var answer = fetch('/ipc/list_dir', {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: body,
    });
    // A failure reaches the interface when it takes the answer.
    answer.catch(function () {});
    window.odEarlyAnswer = { command: 'list_dir', body: body, answer: answer };
  } catch (e) {
    // The interface asks again itself.
  }
})();
