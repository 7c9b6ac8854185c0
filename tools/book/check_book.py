#!/usr/bin/env python3
"""Checks the generated HTML book in docs/.

    python3 tools/book/check_book.py links    # every link resolves
    python3 tools/book/check_book.py browser  # every page loads clean in Chromium
    python3 tools/book/check_book.py          # both
    python3 tools/book/check_book.py --docs FOLDER ...  # another copy of the book

links: every href and src of every page, every url() of every style sheet and
every address of the search index names a file of the book, and a #fragment
names an id of the page it points into. Links off the book (https:, mailto:)
are not followed.

browser: loads every page in one headless Chromium, driven over the DevTools
protocol on a pipe (no port, no display, no network: a request for anything
but a file of the book is a failure too), and fails on any console message
of level error, any uncaught exception and any resource that does not load.

Each problem is one line on standard error; the exit code is 1 when there is
one (a check that could not run, such as without Chromium, is one too), 2 for
a wrong command line, 0 otherwise.
"""
import fcntl
import html.parser
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
DOCS = os.path.normpath(os.path.join(HERE, "..", "..", "docs"))

# Attributes that load or point at something.
LINK_ATTRIBUTES = {"href", "src"}
OFF_BOOK = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")


class PageReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids = set()
        self.links = []  # (tag, attribute, value)

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name == "id" and value is not None:
                self.ids.add(value)
            elif tag == "a" and name == "name" and value is not None:
                self.ids.add(value)
            elif name in LINK_ATTRIBUTES and value is not None:
                self.links.append((tag, name, value))


def book_files(docs):
    out = []
    for folder, _, files in os.walk(docs):
        for f in files:
            out.append(os.path.relpath(os.path.join(folder, f), docs).replace(os.sep, "/"))
    return sorted(out)


def read_page(docs, name, cache):
    if name not in cache:
        reader = PageReader()
        with open(os.path.join(docs, name), encoding="utf-8") as f:
            reader.feed(f.read())
        reader.close()
        cache[name] = reader
    return cache[name]


def check_link(docs, files, pages, source, link, problems):
    """`link` as written in the book file `source`."""
    if OFF_BOOK.match(link) or link.startswith("//"):
        return
    target, _, fragment = link.partition("#")
    target = target.partition("?")[0]
    if target:
        resolved = os.path.normpath(os.path.join(os.path.dirname(source), urllib.parse.unquote(target)))
        resolved = resolved.replace(os.sep, "/")
        if resolved.startswith("../") or resolved == ".." or resolved not in files:
            problems.append(f"{source}: link '{link}': no such file in the book")
            return
    else:
        resolved = source
    if fragment:
        if not resolved.endswith(".html"):
            problems.append(f"{source}: link '{link}': a fragment into a file that is not a page")
        elif urllib.parse.unquote(fragment) not in read_page(docs, resolved, pages).ids:
            problems.append(f"{source}: link '{link}': no id '{fragment}' in {resolved}")


def check_links(docs):
    problems = []
    files = set(book_files(docs))
    pages = {}
    html_files = sorted(f for f in files if f.endswith(".html"))
    if not html_files:
        problems.append(f"{docs}: no pages")
    for name in html_files:
        for _, _, link in read_page(docs, name, pages).links:
            check_link(docs, files, pages, name, link, problems)
    for name in sorted(f for f in files if f.endswith(".css")):
        with open(os.path.join(docs, name), encoding="utf-8") as f:
            for m in re.finditer(r"url\(\s*(['\"]?)([^'\")]+)\1\s*\)", f.read()):
                check_link(docs, files, pages, name, m.group(2), problems)
    # The search shows these addresses as the links of its results.
    if "searchindex.json" in files:
        with open(os.path.join(docs, "searchindex.json"), encoding="utf-8") as f:
            for entry in json.load(f)["entries"]:
                check_link(docs, files, pages, "searchindex.json", entry["url"], problems)
    return problems


# ---- Chromium over the DevTools pipe -----------------------------------------

class Browser:
    """One headless Chromium whose DevTools end is the pipe pair on its
    descriptors 3 (commands in) and 4 (replies and events out), each message
    JSON ended by a NUL byte."""

    def __init__(self, executable, profile, deadline):
        self.deadline = deadline
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        args = [executable, "--headless=new", "--remote-debugging-pipe", "--disable-gpu",
                f"--user-data-dir={profile}", "--no-first-run", "--no-default-browser-check",
                "--disable-extensions", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps", "--disable-domain-reliability",
                "--metrics-recording-only", "--mute-audio", "--password-store=basic",
                # No name resolves, so nothing can leave the machine.
                "--host-resolver-rules=MAP * ~NOTFOUND",
                "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to start as root otherwise
        self.log = tempfile.TemporaryFile()
        environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}

        def wire():
            # Moved out of the way first: either end may itself be 3 or 4.
            ends = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (to_browser_r, from_browser_w)]
            os.dup2(ends[0], 3)
            os.dup2(ends[1], 4)

        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
                                        pass_fds=(3, 4), preexec_fn=wire, start_new_session=True,
                                        env=environment)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def output(self):
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace").strip()

    def _read_message(self):
        while b"\0" not in self.buffer:
            left = self.deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("Chromium did not answer in time")
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if not ready:
                continue
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                raise EOFError("Chromium closed its DevTools pipe")
            self.buffer += chunk
        message, _, self.buffer = self.buffer.partition(b"\0")
        return json.loads(message)

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            m = self._read_message()
            if m.get("id") == self.next_id:
                if "error" in m:
                    raise RuntimeError(f"{method}: {m['error'].get('message')}")
                return m.get("result", {})
            if "method" in m:
                self.events.append(m)

    def _next_event(self, until):
        """The next message before `until`, or None."""
        saved, self.deadline = self.deadline, min(self.deadline, until)
        try:
            return self._read_message()
        except TimeoutError:
            return None
        finally:
            self.deadline = saved

    def wait_for(self, method, seconds):
        """Gathers events until one of `method` has come; False when none
        comes within `seconds`."""
        until = time.monotonic() + seconds
        while not any(e["method"] == method for e in self.events):
            m = self._next_event(until)
            if m is None:
                return False
            self.events.append(m)
        return True

    def wait_quiet(self, quiet, seconds):
        """Gathers events until none has come for `quiet` seconds (at most
        `seconds` in all)."""
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            m = self._next_event(min(until, time.monotonic() + quiet))
            if m is None:
                return
            self.events.append(m)

    def close(self):
        try:
            self.send("Browser.close")
        except (OSError, EOFError, TimeoutError, RuntimeError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, 9)
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)


def describe_console(params):
    parts = []
    for a in params.get("args", []):
        parts.append(str(a.get("value", a.get("description", a.get("type")))))
    return " ".join(parts)


def page_problems(events, page, docs_url):
    problems = []
    requests = {}
    for e in events:
        method, p = e["method"], e.get("params", {})
        if method == "Network.requestWillBeSent":
            url = p["request"]["url"]
            requests[p["requestId"]] = url
            if not (url.startswith(docs_url) or url.startswith("data:") or url == "about:blank"):
                problems.append(f"{page}: asks for a resource outside the book: {url}")
        elif method == "Network.loadingFailed":
            url = requests.get(p["requestId"], "?")
            problems.append(f"{page}: resource did not load: {url} ({p.get('errorText', '')})")
        elif method == "Network.responseReceived":
            status = p["response"].get("status", 0)
            if status >= 400:
                problems.append(f"{page}: resource answered {status}: {p['response'].get('url')}")
        elif method == "Runtime.consoleAPICalled" and p.get("type") in ("error", "assert"):
            problems.append(f"{page}: console error: {describe_console(p)}")
        elif method == "Runtime.exceptionThrown":
            d = p.get("exceptionDetails", {})
            text = d.get("exception", {}).get("description") or d.get("text", "")
            problems.append(f"{page}: uncaught exception: {text.splitlines()[0] if text else ''}")
        elif method == "Log.entryAdded" and p["entry"].get("level") == "error":
            entry = p["entry"]
            where = f" ({entry['url']})" if entry.get("url") else ""
            problems.append(f"{page}: console error: {entry.get('text', '')}{where}")
    return problems


def check_browser(docs):
    problems = []
    executable = shutil.which("chromium")
    if not executable:
        problems.append("chromium not found on PATH: this check loads the book's pages in it; install the Debian "
                     "package 'chromium' (as root, 'bash tools/install-deps.sh test' installs every test package)")
        return problems
    pages = sorted(f for f in os.listdir(docs) if f.endswith(".html"))
    docs_url = "file://" + urllib.parse.quote(os.path.realpath(docs)) + "/"
    with tempfile.TemporaryDirectory(prefix="tov-book-") as profile:
        browser = Browser(executable, profile, time.monotonic() + 120)
        try:
            targets = browser.send("Target.getTargets")["targetInfos"]
            target = next(t["targetId"] for t in targets if t["type"] == "page")
            session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
            for domain in ("Page", "Runtime", "Log", "Network"):
                browser.send(domain + ".enable", session=session)
            # Every page is read afresh, not from the cache of the one before.
            browser.send("Network.setCacheDisabled", {"cacheDisabled": True}, session=session)
            for page in pages:
                browser.events = []
                result = browser.send("Page.navigate", {"url": docs_url + page}, session=session)
                if result.get("errorText"):
                    problems.append(f"{page}: did not load: {result['errorText']}")
                    continue
                if not browser.wait_for("Page.loadEventFired", 30):
                    problems.append(f"{page}: no load event within 30 seconds")
                # Scripts run on load; what they start reports soon after.
                browser.wait_quiet(0.15, 5)
                problems.extend(page_problems(browser.events, page, docs_url))
        except (OSError, EOFError, TimeoutError, RuntimeError, StopIteration, KeyError) as e:
            problems.append(f"Chromium could not be driven: {e!r}")
            browser.close()
            problems.append("its output:\n" + browser.output())
            return problems
        browser.close()
    return problems


def main(argv):
    docs = DOCS
    if len(argv) >= 2 and argv[0] == "--docs":
        docs, argv = argv[1], argv[2:]
    modes = argv or ["links", "browser"]
    checks = {"links": check_links, "browser": check_browser}
    if any(m not in checks for m in modes):
        print(f"usage: {sys.argv[0]} [--docs FOLDER] [links] [browser]", file=sys.stderr)
        return 2
    failed = False
    for mode in modes:
        problems = checks[mode](docs)
        for line in problems:
            print(line, file=sys.stderr)
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
