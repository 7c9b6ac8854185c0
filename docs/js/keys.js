// Keyboard: left and right arrows turn the page, "s" the table of contents,
// "t" the theme, "/" or "?" the search.
(function () {
  "use strict";
  document.addEventListener("keydown", function (event) {
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey && event.key !== "?") return;
    var target = event.target;
    if (target && (target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.isContentEditable)) return;
    var book = window.tovBook || {};
    var link;
    switch (event.key) {
      case "ArrowLeft":
        link = document.querySelector("a[rel=prev]");
        break;
      case "ArrowRight":
        link = document.querySelector("a[rel=next]");
        break;
      case "s":
        if (book.toggleSidebar) { book.toggleSidebar(); event.preventDefault(); }
        return;
      case "t":
        if (book.toggleTheme) { book.toggleTheme(); event.preventDefault(); }
        return;
      case "/":
      case "?":
        if (book.openSearch) { book.openSearch(); event.preventDefault(); }
        return;
      default:
        return;
    }
    if (link) {
      event.preventDefault();
      window.location.href = link.href;
    }
  });
})();
