// The generated book as its reader gets it, checked by tools/book/check_book.py:
// every link of every page resolves, and every page loads in a headless
// Chromium without an error. The checker itself is tried on small broken
// books first, so that a check that finds nothing cannot pass unnoticed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/process.hpp"

namespace tov {
namespace {

namespace fs = std::filesystem;

// The path is joined from string literals at compile time, so TOVARINE_SOURCE_DIR has to be a
// macro that expands to a quoted string.
constexpr const char* kChecker = TOVARINE_SOURCE_DIR "/tools/book/check_book.py";

// Runs the checker under the Python interpreter. The script's path has to come first in the list,
// because Python takes its first plain argument as the script and hands the rest on to it.
test::RunResult run_checker(const std::vector<std::string>& args) {
    test::RunOptions o;
    o.program = "/usr/bin/python3";
    // Three minutes, since a browser run loads all pages of the book in one call.
    o.timeout = std::chrono::milliseconds(180'000);
    std::vector<std::string> all{kChecker};
    all.insert(all.end(), args.begin(), args.end());
    return test::run_program(all, o);
}

TEST(BookPages, EveryLinkResolves) {
    const auto r = run_checker({"links"});
    // Stderr is compared as text, not just for being empty, so that a failure prints the checker's
    // findings.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0) << r.describe();
}

TEST(BookPages, EveryPageLoadsCleanInChromium) {
    const auto r = run_checker({"browser"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0) << r.describe();
}

// One file of a made-up book; the name is relative to the folder given to write_book and may
// contain folders of its own.
struct BookFile {
    std::string name;
    std::string content;
};

// Creates the parents of each file before writing it, so the list may come in any order:
// "book/img/p.png" makes both book and book/img. Folders that exist already are no error.
void write_book(const test::TempDir& dir, const std::vector<BookFile>& files) {
    for (const auto& f : files) {
        const std::string path = dir.join(f.name);
        fs::create_directories(fs::path(path).parent_path());
        test::write_file(path, f.content);
    }
}

// Links that resolve, or that leave the book by https or mailto, are mixed in with six broken
// ones. Only the broken ones may be reported, those of style sheets included.
TEST(BookChecker, NamesEveryLinkThatDoesNotResolve) {
    test::TempDir dir;
    // The book is a subfolder, so that outside.html can lie next to it: that file exists on disk,
    // yet a link to it must still count as broken.
    const std::string book = dir.join("book");
    write_book(dir, {
        {"book/a.html",
         "<link rel=\"stylesheet\" href=\"s.css\"><h1 id=\"top\">A</h1>\n"
         "<a href=\"#top\">here</a> <a href=\"#nope\">gone</a>\n"
         "<a href=\"b.html#there\">there</a> <a href=\"b.html#gone\">gone</a> <a href=\"c.html\">missing</a>\n"
         "<a href=\"https://example.com/x\">off the book</a> <a href=\"mailto:a@example.com\">mail</a>\n"
         "<img src=\"img/p.png\"> <a name=\"old\"></a><a href=\"#old\">old anchor</a>\n"},
        {"book/b.html", "<h2 id=\"there\">B</h2><a href=\"../outside.html\">up</a> <a href=\"s.css#x\">into a sheet</a>"},
        {"book/s.css", "a { background: url(\"img/p.png\"); } @font-face { src: url(gone.woff2); }"},
        {"book/img/p.png", "png"},
        {"outside.html", "<p>not in the book</p>"},
    });
    const auto r = run_checker({"--docs", book, "links"});
    // The whole output is compared, which also fixes its order: files by name, and within a page
    // the links as they appear.
    EXPECT_EQ(r.err,
              "a.html: link '#nope': no id 'nope' in a.html\n"
              "a.html: link 'b.html#gone': no id 'gone' in b.html\n"
              "a.html: link 'c.html': no such file in the book\n"
              "b.html: link '../outside.html': no such file in the book\n"
              "b.html: link 's.css#x': a fragment into a file that is not a page\n"
              "s.css: link 'gone.woff2': no such file in the book\n");
    EXPECT_EQ(r.exit_code, 1);
}

TEST(BookChecker, NamesEveryErrorThePagesCause) {
    test::TempDir dir;
    write_book(dir, {
        {"broken.html",
         "<!DOCTYPE html><html><head><link rel=\"stylesheet\" href=\"gone.css\"></head><body>\n"
         "<script>console.error(\"from the page\");</script>\n"
         "<script>no_such_function();</script>\n"
         "<img src=\"http://example.invalid/x.png\">\n"
         "</body></html>\n"},
        {"clean.html", "<!DOCTYPE html><html><head><title>t</title></head><body><p>fine</p></body></html>\n"},
    });
    const auto r = run_checker({"--docs", dir.path(), "browser"});
    EXPECT_EQ(r.exit_code, 1) << r.describe();
    // The browser's messages name files by full URL; canonical() resolves links in the temporary
    // path, so that the expected text doesn't depend on how that path is spelled.
    const std::string base = "file://" + fs::canonical(dir.path()).string() + "/";
    // Each message is searched for on its own, so neither their order nor further lines matter.
    // The plain literals are wrapped in std::string because all elements of the braced list must
    // have one type.
    for (const std::string& line : {
             "broken.html: resource did not load: " + base + "gone.css (net::ERR_FILE_NOT_FOUND)\n",
             std::string("broken.html: console error: from the page\n"),
             std::string("broken.html: uncaught exception: ReferenceError: no_such_function is not defined\n"),
             std::string("broken.html: asks for a resource outside the book: http://example.invalid/x.png\n"),
         })
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "in:\n" << r.err;
    // The page without errors must not be named at all, which shows that errors are charged to the
    // page that caused them.
    EXPECT_EQ(r.err.find("clean.html"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tov
