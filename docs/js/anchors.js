// A link sign beside every heading, so a section can be linked to.
(function () {
  "use strict";
  var headings = document.querySelectorAll(".content h1[id], .content h2[id], .content h3[id]");
  for (var i = 0; i < headings.length; i++) {
    var h = headings[i];
    var a = document.createElement("a");
    a.className = "header-anchor";
    a.href = "#" + h.id;
    a.setAttribute("aria-label", "Link to this section");
    var icon = document.createElement("i");
    icon.className = "icon icon-link";
    a.appendChild(icon);
    h.insertBefore(a, h.firstChild);
  }
})();
