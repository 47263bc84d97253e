// The stand-alone auditfile page follows the system's colour scheme, live, and ignores the program's
// stored theme (it may be opened in any browser). A file, not inline: the program's Content-Security-
// Policy allows only scripts of its own origin.
(function () {
  try {
    var query = window.matchMedia('(prefers-color-scheme: dark)');
    var apply = function () {
      document.documentElement.classList.toggle('dark', query.matches);
    };
    apply();
    if (query.addEventListener) query.addEventListener('change', apply);
    else if (query.addListener) query.addListener(apply);
  } catch (e) {
    document.documentElement.classList.remove('dark');
  }
})();
