#!/usr/bin/env python3
"""Writes the HTML book into docs/ from the page sources in tools/book/pages.

The page table below is the one place that lists the book's documents: it
gives the navigation of every page, the order of print.html and the entries
of the search index. Run it after editing a page source; its output is
committed, so the program's build needs nothing but docs/.

    python3 tools/book/build_book.py          # write docs/
    python3 tools/book/build_book.py --check  # exit 1 if docs/ is out of date
"""
import html
import json
import os
import re
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DOCS = os.path.normpath(os.path.join(HERE, "..", "..", "docs"))

# file, title in the navigation, page source
PAGES = [
    ("index.html", "Introduction", "index.html"),
    ("intro.html", "Quick start", "intro.html"),
    ("command-line.html", "Command line", "command-line.html"),
    ("config.html", "Configuration file", "config.html"),
    ("json-rpc.html", "JSON-RPC", "json-rpc.html"),
    ("authorization.html", "Authorization and HTTPS", "authorization.html"),
    ("disk.html", "Files on disk", "disk.html"),
    ("tor.html", "Tor and other proxies", "tor.html"),
]

BOOK_TITLE = "tovarine-cli"

STYLES = ["css/variables.css", "css/general.css", "css/chrome.css", "css/sidebar.css", "css/search.css",
          "css/highlight.css", "css/fonts.css", "icons/icons.css"]
PRINT_STYLE = "css/print.css"
HEAD_SCRIPT = "js/theme.js"
SCRIPTS = ["js/sidebar.js", "js/keys.js", "js/anchors.js", "js/highlight.js",
           "js/clipboard.js", "searchindex.js", "js/search.js"]


def read_page(name):
    with open(os.path.join(HERE, "pages", name), encoding="utf-8") as f:
        return f.read().strip() + "\n"


def nav(current):
    items = []
    for number, (file, title, _) in enumerate(PAGES, 1):
        cls = ' class="active"' if file == current else ""
        items.append(f'<li><a href="{file}"{cls}><strong>{number}.</strong> {html.escape(title)}</a></li>')
    cls = ' class="active"' if current == "print.html" else ""
    items.append(f'<li class="spacer"></li><li><a href="print.html"{cls}><i class="icon icon-print"></i> All in one page</a></li>')
    return "\n          ".join(items)


def page(file, title, body, prev_file=None, next_file=None, robots=None):
    head_styles = "\n    ".join(f'<link rel="stylesheet" href="{s}">' for s in STYLES)
    scripts = "\n    ".join(f'<script src="{s}"></script>' for s in SCRIPTS)
    links = []
    if prev_file:
        links.append(f'<a class="nav-prev" href="{prev_file}" rel="prev" title="Previous page (left arrow)">'
                     '<i class="icon icon-angle-left"></i></a>')
    if next_file:
        links.append(f'<a class="nav-next" href="{next_file}" rel="next" title="Next page (right arrow)">'
                     '<i class="icon icon-angle-right"></i></a>')
    meta_robots = f'\n    <meta name="robots" content="{robots}">' if robots else ""
    return f"""<!DOCTYPE html>
<html lang="en" class="light">
  <head>
    <meta charset="utf-8">
    <title>{html.escape(title)} - {BOOK_TITLE}</title>
    <meta name="viewport" content="width=device-width, initial-scale=1">
    <meta name="description" content="The user's guide of tovarine-cli, the command-line client of rarodozad">{meta_robots}
    <link rel="icon" href="img/favicon.svg">
    <link rel="shortcut icon" href="img/favicon.png">
    {head_styles}
    <link rel="stylesheet" href="{PRINT_STYLE}" media="print">
    <script src="{HEAD_SCRIPT}"></script>
  </head>
  <body class="sidebar-visible">
    <nav id="sidebar" class="sidebar" aria-label="Table of contents">
      <div class="sidebar-scrollbox">
        <ol class="chapter">
          {nav(file)}
        </ol>
      </div>
    </nav>
    <div id="page-wrapper" class="page-wrapper">
      <div class="page">
        <header id="menu-bar" class="menu-bar">
          <div class="left-buttons">
            <button id="sidebar-toggle" class="icon-button" type="button" title="Table of contents (s)" aria-label="Table of contents" aria-controls="sidebar"><i class="icon icon-bars"></i></button>
            <button id="theme-toggle" class="icon-button" type="button" title="Light or dark (t)" aria-label="Light or dark"><i class="icon icon-adjust"></i></button>
            <button id="search-toggle" class="icon-button" type="button" title="Search (/)" aria-label="Search" aria-controls="searchbar"><i class="icon icon-search"></i></button>
          </div>
          <h1 class="menu-title">{BOOK_TITLE}</h1>
          <div class="right-buttons">
            <a href="print.html" title="Print this book" aria-label="Print this book"><i class="icon icon-print"></i></a>
          </div>
        </header>
        <div id="search-wrapper" class="search-wrapper hidden">
          <form id="searchbar-outer" class="searchbar-outer" onsubmit="return false">
            <input type="search" id="searchbar" name="searchbar" placeholder="Search this book ..." aria-label="Search" aria-controls="searchresults-outer" aria-describedby="searchresults-header">
          </form>
          <div id="searchresults-outer" class="searchresults-outer hidden">
            <div id="searchresults-header" class="searchresults-header"></div>
            <ul id="searchresults"></ul>
          </div>
        </div>
        <main id="content" class="content">
{body}        </main>
        <nav class="nav-wrapper" aria-label="Page navigation">
          {" ".join(links)}
        </nav>
      </div>
    </div>
    {scripts}
  </body>
</html>
"""


def strip_tags(text):
    text = re.sub(r"<(script|style)[^>]*>.*?</\1>", " ", text, flags=re.S)
    text = re.sub(r"<[^>]+>", " ", text)
    return re.sub(r"\s+", " ", html.unescape(text)).strip()


def sections(file, title, body):
    """One search entry per part of a page that starts with an h2."""
    out = []
    parts = re.split(r'(<h2 id="[^"]+">.*?</h2>)', body, flags=re.S)
    current, anchor, buf = title, "", parts[0]
    for part in parts[1:]:
        m = re.match(r'<h2 id="([^"]+)">(.*?)</h2>', part, flags=re.S)
        if m:
            out.append((current, anchor, buf))
            current, anchor, buf = strip_tags(m.group(2)), m.group(1), ""
        else:
            buf += part
    out.append((current, anchor, buf))
    return [{"page": title, "heading": h, "url": file + ("#" + a if a else ""), "text": strip_tags(t)}
            for h, a, t in out if strip_tags(t)]


def favicon_png():
    """A 32x32 PNG of the favicon's disc and bar, drawn without any library."""
    size = 32
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            dx, dy = x - 15.5, y - 15.5
            inside = dx * dx + dy * dy <= 15.5 * 15.5
            bar = 13 <= x <= 18 and 7 <= y <= 24 or 9 <= x <= 22 and 7 <= y <= 11
            if inside and not bar:
                row += bytes([0x2b, 0x6c, 0xb0, 0xff])
            elif inside:
                row += bytes([0xff, 0xff, 0xff, 0xff])
            else:
                row += bytes([0, 0, 0, 0])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


BOOK_FILES = {file for file, _, _ in PAGES}


def print_target(stem, href):
    """Where a link of page `stem` points inside print.html: a link to a book
    page becomes a link to its section, one to a heading (on the same page or
    another) the heading's renamed anchor. Other links stay as they are."""
    target, hash_mark, fragment = href.partition("#")
    if not target and hash_mark:
        target_stem = stem
    elif target in BOOK_FILES:
        target_stem = target[:-5]
    else:
        return href
    return f"#{target_stem}-{fragment}" if fragment else f"#{target_stem}"


OUTPUTS = {}


def write(name, text, binary=False):
    OUTPUTS[name] = text if binary else text.encode("utf-8")


def main(check):
    bodies = [(file, title, read_page(src)) for file, title, src in PAGES]
    index = []
    for i, (file, title, body) in enumerate(bodies):
        prev_file = bodies[i - 1][0] if i > 0 else None
        next_file = bodies[i + 1][0] if i + 1 < len(bodies) else None
        write(file, page(file, title, body, prev_file, next_file))
        index.extend(sections(file, title, body))

    # All documents in one, for printing; anchors get the page's name in front
    # so that the same heading on two pages stays two targets.
    printed = []
    for file, title, body in bodies:
        stem = file[:-5]
        body = re.sub(r'id="([^"]+)"', lambda m: f'id="{stem}-{m.group(1)}"', body)
        body = re.sub(r'href="([^"]*)"', lambda m: f'href="{print_target(stem, m.group(1))}"', body)
        printed.append(f'<section id="{stem}" class="print-page">\n{body}</section>\n')
    print_body = "".join(printed)
    write("print.html", page("print.html", "All in one page", print_body, robots="noindex"))

    write("404.html", page("404.html", "Page not found", read_page("404.html"), robots="noindex"))

    entries = [dict(id=i, **e) for i, e in enumerate(index)]
    data = json.dumps({"book": BOOK_TITLE, "entries": entries}, ensure_ascii=False, indent=1) + "\n"
    write("searchindex.json", data)
    # The same index as a script: pages opened from disk can't fetch files.
    write("searchindex.js", "window.tovSearchIndex = " + data.rstrip("\n") + ";\n")
    write("img/favicon.png", favicon_png(), binary=True)
    write(".nojekyll", "")


    stale = []
    for name, data in sorted(OUTPUTS.items()):
        path = os.path.join(DOCS, name)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if stale:
        print("out of date in docs/: " + ", ".join(stale) + " (run tools/book/build_book.py)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main("--check" in sys.argv[1:]))
