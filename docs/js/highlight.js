// Colours the code blocks marked "language-bash", "language-toml" and
// "language-json". One table of token rules per language, one loop for all.
(function () {
  "use strict";
  var STRING_DQ = /"(?:\\.|[^"\\\n])*"/y;
  var STRING_SQ = /'[^'\n]*'/y;
  var NUMBER = /-?\b\d+(?:\.\d+)?(?:[eE][+-]?\d+)?\b/y;

  var LANGUAGES = {
    bash: [
      ["comment", /(^|(?<=\s))#[^\n]*/y],
      ["string", STRING_DQ],
      ["string", STRING_SQ],
      ["keyword", /\b(?:if|then|else|elif|fi|for|in|do|done|while|case|esac)\b/y],
      ["command", /(?<=^|\n|\$\(|\|\s?)(?:tovarine-cli|curl|jq|ssh|install|chmod|printf|echo|cmake|grep)\b/y],
      ["option", /(?<=\s)--?[A-Za-z][\w-]*/y],
      ["punct", /[|&;<>]+/y]
    ],
    toml: [
      ["comment", /#[^\n]*/y],
      ["key", /(?<=^|\n)\s*[A-Za-z0-9_-]+(?=\s*=)/y],
      ["string", STRING_DQ],
      ["string", STRING_SQ],
      ["keyword", /\b(?:true|false)\b/y],
      ["number", NUMBER],
      ["punct", /[=[\]{},]/y]
    ],
    json: [
      ["key", /"(?:\\.|[^"\\\n])*"(?=\s*:)/y],
      ["string", STRING_DQ],
      ["keyword", /\b(?:true|false|null)\b/y],
      ["number", NUMBER],
      ["punct", /[{}[\],:]/y]
    ]
  };

  function escapeHtml(s) {
    return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
  }

  function highlight(text, rules) {
    var out = "";
    var plain = "";
    var at = 0;
    while (at < text.length) {
      var matched = null;
      for (var r = 0; r < rules.length && !matched; r++) {
        var re = rules[r][1];
        re.lastIndex = at;
        var m = re.exec(text);
        if (m && m[0].length > 0) matched = [rules[r][0], m[0]];
      }
      if (matched) {
        out += escapeHtml(plain) + '<span class="hl-' + matched[0] + '">' + escapeHtml(matched[1]) + "</span>";
        plain = "";
        at += matched[1].length;
      } else {
        plain += text[at];
        at += 1;
      }
    }
    return out + escapeHtml(plain);
  }

  var blocks = document.querySelectorAll("pre > code[class*='language-']");
  for (var i = 0; i < blocks.length; i++) {
    var code = blocks[i];
    var lang = /language-(\w+)/.exec(code.className);
    var rules = lang && LANGUAGES[lang[1]];
    if (rules) code.innerHTML = highlight(code.textContent, rules);
  }
})();
