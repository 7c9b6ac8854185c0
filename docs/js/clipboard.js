// A copy button on every code block. Comments after "#" in shell examples
// are copied too: they are harmless in a shell.
(function () {
  "use strict";
  function copyText(text, done) {
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(text).then(function () { done(true); }, function () { fallback(text, done); });
    } else {
      fallback(text, done);
    }
  }
  // Pages opened from disk are not always a secure context.
  function fallback(text, done) {
    var area = document.createElement("textarea");
    area.value = text;
    area.setAttribute("readonly", "");
    area.style.position = "fixed";
    area.style.opacity = "0";
    document.body.appendChild(area);
    area.select();
    var ok = false;
    try { ok = document.execCommand("copy"); } catch (e) { ok = false; }
    document.body.removeChild(area);
    done(ok);
  }

  var blocks = document.querySelectorAll(".content pre > code");
  for (var i = 0; i < blocks.length; i++) {
    (function (code) {
      var button = document.createElement("button");
      button.type = "button";
      button.className = "copy-button";
      button.title = "Copy to clipboard";
      button.setAttribute("aria-label", "Copy to clipboard");
      var icon = document.createElement("i");
      icon.className = "icon icon-copy";
      button.appendChild(icon);
      button.addEventListener("click", function () {
        copyText(code.textContent, function (ok) {
          icon.className = "icon " + (ok ? "icon-check" : "icon-times");
          button.title = ok ? "Copied" : "Could not copy";
          setTimeout(function () {
            icon.className = "icon icon-copy";
            button.title = "Copy to clipboard";
          }, 1500);
        });
      });
      code.parentNode.appendChild(button);
    })(blocks[i]);
  }
})();
