// Light or dark: follows the system until the reader picks one, then keeps
// the choice for every page of the book.
(function () {
  "use strict";
  var KEY = "tovarine-cli-book-theme";
  var root = document.documentElement;

  function stored() {
    try { return localStorage.getItem(KEY); } catch (e) { return null; }
  }
  function apply(theme) {
    root.classList.remove("light", "dark");
    root.classList.add(theme);
  }
  function current() {
    return root.classList.contains("dark") ? "dark" : "light";
  }

  var initial = stored();
  if (initial !== "light" && initial !== "dark") {
    initial = window.matchMedia && window.matchMedia("(prefers-color-scheme: dark)").matches ? "dark" : "light";
  }
  apply(initial);

  function toggle() {
    var next = current() === "dark" ? "light" : "dark";
    apply(next);
    try { localStorage.setItem(KEY, next); } catch (e) { /* private mode: this page only */ }
  }
  window.tovBook = window.tovBook || {};
  window.tovBook.toggleTheme = toggle;

  // Loaded in the head, so that the page is never drawn in the wrong look;
  // the button comes later.
  document.addEventListener("DOMContentLoaded", function () {
    var button = document.getElementById("theme-toggle");
    if (button) button.addEventListener("click", toggle);
  });
})();
