// Search over the prebuilt index (searchindex.js, the same data as
// searchindex.json). Every word of the query must occur in an entry; entries
// rank by where the words occur: page title, section heading, text.
(function () {
  "use strict";
  var wrapper = document.getElementById("search-wrapper");
  var bar = document.getElementById("searchbar");
  var outer = document.getElementById("searchresults-outer");
  var header = document.getElementById("searchresults-header");
  var list = document.getElementById("searchresults");
  var toggleButton = document.getElementById("search-toggle");
  if (!wrapper || !bar || !list) return;

  var MAX_RESULTS = 30;
  var TEASER_WORDS = 30;

  function entries() {
    return (window.tovSearchIndex && window.tovSearchIndex.entries) || [];
  }

  function words(query) {
    return query.toLowerCase().split(/[^a-z0-9_.:\/-]+/).filter(function (w) { return w.length > 0; });
  }

  function count(haystack, needle) {
    var n = 0;
    var at = haystack.indexOf(needle);
    while (at !== -1) { n++; at = haystack.indexOf(needle, at + needle.length); }
    return n;
  }

  function score(entry, terms) {
    var page = entry.page.toLowerCase();
    var heading = entry.heading.toLowerCase();
    var text = entry.text.toLowerCase();
    var total = 0;
    for (var i = 0; i < terms.length; i++) {
      var t = terms[i];
      var inText = count(text, t);
      var inHeading = heading.indexOf(t) !== -1;
      var inPage = page.indexOf(t) !== -1;
      if (!inText && !inHeading && !inPage) return 0;
      total += (inPage ? 8 : 0) + (inHeading ? 20 : 0) + Math.min(inText, 10);
    }
    return total;
  }

  function escapeHtml(s) {
    return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
  }

  function teaser(text, terms) {
    var lower = text.toLowerCase();
    var first = -1;
    for (var i = 0; i < terms.length; i++) {
      var at = lower.indexOf(terms[i]);
      if (at !== -1 && (first === -1 || at < first)) first = at;
    }
    var all = text.split(" ");
    var start = 0;
    if (first > 0) start = Math.max(0, text.slice(0, first).split(" ").length - 6);
    var piece = all.slice(start, start + TEASER_WORDS).join(" ");
    var html = escapeHtml(piece);
    for (var j = 0; j < terms.length; j++) {
      var re = new RegExp("(" + escapeHtml(terms[j]).replace(/[.*+?^${}()|[\]\\]/g, "\\$&") + ")", "gi");
      html = html.replace(re, "<mark>$1</mark>");
    }
    return (start > 0 ? "... " : "") + html + (start + TEASER_WORDS < all.length ? " ..." : "");
  }

  function run() {
    var terms = words(bar.value);
    list.innerHTML = "";
    if (terms.length === 0) {
      outer.classList.add("hidden");
      return;
    }
    var found = [];
    var all = entries();
    for (var i = 0; i < all.length; i++) {
      var s = score(all[i], terms);
      if (s > 0) found.push([s, all[i]]);
    }
    found.sort(function (a, b) { return b[0] - a[0] || a[1].id - b[1].id; });
    header.textContent = found.length === 0 ? "No results for \u201c" + bar.value + "\u201d"
      : found.length + (found.length === 1 ? " result" : " results") + " for \u201c" + bar.value + "\u201d";
    var shown = found.slice(0, MAX_RESULTS);
    for (var k = 0; k < shown.length; k++) {
      var e = shown[k][1];
      var li = document.createElement("li");
      var title = e.heading === e.page ? e.page : e.page + " \u00bb " + e.heading;
      li.innerHTML = '<a href="' + escapeHtml(e.url) + '">' + escapeHtml(title) + "</a>" +
        '<span class="teaser">' + teaser(e.text, terms) + "</span>";
      list.appendChild(li);
    }
    outer.classList.remove("hidden");
  }

  function open() {
    wrapper.classList.remove("hidden");
    if (toggleButton) toggleButton.setAttribute("aria-expanded", "true");
    bar.focus();
    bar.select();
  }
  function close() {
    wrapper.classList.add("hidden");
    if (toggleButton) toggleButton.setAttribute("aria-expanded", "false");
    bar.blur();
  }

  window.tovBook = window.tovBook || {};
  window.tovBook.openSearch = open;
  if (toggleButton) {
    toggleButton.addEventListener("click", function () {
      if (wrapper.classList.contains("hidden")) open(); else close();
    });
  }
  var pending = null;
  bar.addEventListener("input", function () {
    clearTimeout(pending);
    pending = setTimeout(run, 80);
  });
  bar.addEventListener("keydown", function (event) {
    if (event.key === "Escape") close();
    if (event.key === "Enter") {
      var first = list.querySelector("a");
      if (first) window.location.href = first.href;
    }
  });

  // "?search=words" in the address opens the search with those words.
  var param = /[?&]search=([^&#]*)/.exec(window.location.search);
  if (param) {
    bar.value = decodeURIComponent(param[1].replace(/\+/g, " "));
    open();
    run();
  }
})();
