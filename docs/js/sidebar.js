// Shows and hides the table of contents; narrow windows start without it.
(function () {
  "use strict";
  var KEY = "tovarine-cli-book-sidebar";
  var body = document.body;
  var toggleButton = document.getElementById("sidebar-toggle");

  function set(visible, remember) {
    body.classList.toggle("sidebar-visible", visible);
    if (toggleButton) toggleButton.setAttribute("aria-expanded", visible ? "true" : "false");
    if (remember) {
      try { localStorage.setItem(KEY, visible ? "visible" : "hidden"); } catch (e) { /* not kept */ }
    }
  }

  var saved = null;
  try { saved = localStorage.getItem(KEY); } catch (e) { saved = null; }
  var narrow = window.matchMedia && window.matchMedia("(max-width: 1080px)").matches;
  set(narrow ? false : saved !== "hidden", false);

  function toggle() { set(!body.classList.contains("sidebar-visible"), true); }
  window.tovBook = window.tovBook || {};
  window.tovBook.toggleSidebar = toggle;
  if (toggleButton) toggleButton.addEventListener("click", toggle);

  // On a narrow window the sidebar covers the page: a click elsewhere closes it.
  document.addEventListener("click", function (event) {
    if (!window.matchMedia || !window.matchMedia("(max-width: 1080px)").matches) return;
    var sidebar = document.getElementById("sidebar");
    if (!body.classList.contains("sidebar-visible") || !sidebar) return;
    if (sidebar.contains(event.target) || (toggleButton && toggleButton.contains(event.target))) return;
    set(false, false);
  });

  // Keep the current page's entry in view.
  var active = document.querySelector(".chapter a.active");
  if (active && active.scrollIntoView) active.scrollIntoView({ block: "center" });
})();
