/*
 * Follows the built-in book from its archive bytes to the reader's screen: the archive is listed
 * and its headers are read byte by byte, then it is installed into temporary folders, and at last
 * a file is handed to xdg-open. Installed results are judged by tree_of for names and read_file
 * for contents, since neither alone shows both. The opener tests swap PATH, which the whole
 * process shares, and put it back before they end. A recording script takes the place of xdg-open
 * and reports through a file, because it runs detached from the test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include "book/docs.hpp"
#include "book/zip_reader.hpp"
#include "docs/zip_fixtures.hpp"
#include "platform/open_file.hpp"

namespace tov {
namespace {

using namespace testing_docs;
namespace fs = std::filesystem;

// ---- the built-in archive --------------------------------------------------

TEST(EmbeddedDocs, HoldsTheWholeBookUnderDocs) {
    auto archive = zip::Archive::open(book::embedded_docs_archive());
    // Fatal, because the lines below reach into the archive, which holds a value only when opening
    // succeeded.
    ASSERT_TRUE(archive.ok()) << archive.error().message;
    const auto& entries = archive->entries();
    // The total is the sum of the two counts checked further down: 6 folders and 49 files.
    EXPECT_EQ(entries.size(), 55u);
    int folders = 0, files = 0;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        // With this prefix on every name, extraction into a folder puts the book one level deeper,
        // as folder/docs/index.html.
        EXPECT_TRUE(e.name.starts_with("docs/"));
        if (e.is_folder()) {
            ++folders;
            EXPECT_EQ(e.method, 0);  // stored
            EXPECT_EQ(e.size, 0u);
        } else {
            ++files;
            EXPECT_EQ(e.method, 8);  // deflated
        }
        // Bit 3 of the flags would mean that checksum and sizes follow the data instead of
        // standing in the local header.
        EXPECT_EQ(e.flags & 8, 0);  // no data descriptor
    }
    EXPECT_EQ(folders, 6);
    EXPECT_EQ(files, 49);
    EXPECT_EQ(entries.front().name, "docs/");
    const auto has = [&](std::string_view name) {
        for (const auto& e : entries)
            if (e.name == name) return true;
        return false;
    };
    for (auto name : {"docs/index.html", "docs/intro.html", "docs/command-line.html", "docs/config.html",
                      "docs/json-rpc.html", "docs/authorization.html", "docs/disk.html", "docs/tor.html",
                      "docs/print.html", "docs/404.html", "docs/searchindex.js", "docs/searchindex.json",
                      "docs/.nojekyll"})
        EXPECT_TRUE(has(name)) << name;
}

TEST(EmbeddedDocs, IsSortedByName) {
    auto archive = zip::Archive::open(book::embedded_docs_archive());
    ASSERT_TRUE(archive.ok());
    const auto& entries = archive->entries();
    // Strictly less, so a name that occurs twice fails as well as one out of order.
    for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].name, entries[i].name);
}

// The archive is the same on every build: one date and time for every
// entry, in the central directory and in the local headers alike.
TEST(EmbeddedDocs, CarriesOneFixedDate) {
    // The raw bytes are walked by hand here, so that the local headers' stamps are compared too.
    const auto bytes = book::embedded_docs_archive();
    // Zip numbers are little-endian: the bytes 37 00 (hex) give 55. Neither helper checks bounds,
    // so the offset has to be checked by the caller.
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8)); };
    auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    ASSERT_GE(bytes.size(), 22u);
    // The end record is 22 bytes long when no comment follows it; the signature check on the next
    // line proves that it really starts here.
    const std::size_t end = bytes.size() - 22;  // no archive comment
    ASSERT_EQ(u32(end), 0x06054b50u);
    // Within the end record, offset 10 holds the number of entries and offset 16 the place where
    // the central directory begins.
    const unsigned count = u16(end + 10);
    std::size_t at = u32(end + 16);
    ASSERT_EQ(count, 55u);
    std::set<std::pair<unsigned, unsigned>> stamps;
    for (unsigned i = 0; i < count; ++i) {
        // The fixed part of a central header takes 46 bytes, and all fields read below lie inside
        // it.
        ASSERT_LT(at + 46, bytes.size());
        ASSERT_EQ(u32(at), 0x02014b50u);
        // Time and date stand at 12 and 14 in a central header, but at 10 and 12 in the local
        // header that offset 42 points to.
        stamps.insert({u16(at + 12), u16(at + 14)});
        const std::size_t local = u32(at + 42);
        ASSERT_EQ(u32(local), 0x04034b50u);
        stamps.insert({u16(local + 10), u16(local + 12)});
        // Name, extra field and comment follow the fixed part; their lengths at 28, 30 and 32 lead
        // to the next header.
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
    // 55 entries put in two stamps each; one element left in the set means that all 110 were
    // equal.
    EXPECT_EQ(stamps.size(), 1u);
}

// The book is read offline: no page, style sheet or script may reach out.
TEST(EmbeddedDocs, NamesNoRemoteResource) {
    TempFolder tmp;
    ASSERT_TRUE(book::install_docs(book::embedded_docs_archive(), tmp.path()).ok());
    for (const auto& e : fs::recursive_directory_iterator(tmp.path())) {
        const auto ext = e.path().extension();
        // Only file types that can make a browser load something are searched.
        if (ext != ".html" && ext != ".css" && ext != ".js") continue;
        SCOPED_TRACE(e.path().string());
        const std::string text = read_file(e.path());
        // These are forms that fetch while the page loads, including addresses without a scheme.
        // An ordinary link to a web page is not among them, since it is followed only on a click.
        for (std::string_view needle : {"src=\"http", "href=\"http://fonts", "url(http", "url(\"http", "url('http",
                                        "@import \"http", "src=\"//", "href=\"//"})
            EXPECT_EQ(text.find(needle), std::string::npos) << needle;
    }
}

// ---- installing ------------------------------------------------------------

TEST(InstallDocs, ExtractsAllEntriesIntoAFolderItCreates) {
    TempFolder tmp;
    // None of the three levels exists yet, so the install has to create the parents too.
    const auto folder = tmp.path() / "data" / "cli" / "docs";
    auto r = book::install_docs(book::embedded_docs_archive(), folder);
    ASSERT_TRUE(r.ok()) << r.error().message;
    const auto tree = tree_of(folder);
    EXPECT_EQ(tree.size(), 55u);
    EXPECT_EQ(tree.front(), "docs/");
    EXPECT_TRUE(fs::is_regular_file(book::docs_start_document(folder)));
    EXPECT_EQ(book::docs_start_document(folder), folder / "docs" / "index.html");
    EXPECT_NE(read_file(folder / "docs" / "index.html").find("<!DOCTYPE html>"), std::string::npos);
}

// The user's changes are of three kinds: a new file beside the book, a new empty folder inside it
// and a changed page. The first two show in the tree; the third keeps its name and needs the
// comparison of contents.
TEST(InstallDocs, SecondRunRemovesWhatTheUserAdded) {
    TempFolder tmp;
    const auto folder = tmp.path() / "docs-folder";
    ASSERT_TRUE(book::install_docs(book::embedded_docs_archive(), folder).ok());
    const auto first = tree_of(folder);
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // second install.
    std::ofstream(folder / "notes.txt") << "mine";
    fs::create_directories(folder / "docs" / "extra");
    std::ofstream(folder / "docs" / "index.html") << "changed";
    ASSERT_TRUE(book::install_docs(book::embedded_docs_archive(), folder).ok());
    EXPECT_EQ(tree_of(folder), first);
    EXPECT_NE(read_file(folder / "docs" / "index.html"), "changed");
}

// A plain file stands where a parent folder is needed, and the system's own error text must come
// through unchanged.
TEST(InstallDocs, ReportsAFolderThatCannotBeCreated) {
    TempFolder tmp;
    std::ofstream(tmp.path() / "file") << "x";
    auto r = book::install_docs(book::embedded_docs_archive(), tmp.path() / "file" / "docs");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "File exists (os error 17)");
}

TEST(InstallDocs, ReportsTheArchiveError) {
    TempFolder tmp;
    // Longer than the 22 bytes of an end record, so the size alone can't rule it out. It is a
    // named variable because bytes_of only refers to its characters.
    const std::string broken = "not a zip archive at all, too long to be an end record";
    auto r = book::install_docs(bytes_of(broken), tmp.path() / "docs");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "invalid Zip archive: Could not find central directory end");
    // The folder exists despite the error: it is created before the archive is refused.
    EXPECT_TRUE(fs::is_directory(tmp.path() / "docs"));
}

// ---- opening ---------------------------------------------------------------

// Puts a folder first on PATH for the lifetime of the object.
class PathPrefix {
public:
    explicit PathPrefix(const fs::path& dir) {
        const char* old = std::getenv("PATH");
        // Copied at once, since the pointer from getenv may no longer be valid after setenv.
        if (old) old_ = old;
        const std::string path = old ? dir.string() + ":" + old_ : dir.string();
        ::setenv("PATH", path.c_str(), 1);
    }
    ~PathPrefix() { ::setenv("PATH", old_.c_str(), 1); }
    // A copy would restore PATH a second time, perhaps after someone else had changed it.
    PathPrefix(const PathPrefix&) = delete;
    PathPrefix& operator=(const PathPrefix&) = delete;

private:
    std::string old_;
};

TEST(OpenWithDefaultApplication, StartsXdgOpenWithThePathAsOneArgument) {
    TempFolder tmp;
    const auto bin = tmp.path() / "bin";
    fs::create_directories(bin);
    const auto record = tmp.path() / "record";
    {
        // Writes what it was given and how it was started, then renames the
        // record into place so that the test never reads half of it.
        std::ofstream script(bin / "xdg-open");
        // The sixth field of /proc/PID/stat is the session; it equals the shell's own process
        // number only if the opener was started in a new session. $$ keeps meaning the script's
        // shell inside $(...), so readlink looks at the right descriptors.
        script << "#!/bin/sh\n"
               << "read -r _ _ _ _ _ sid _ < /proc/$$/stat\n"
               << "[ \"$sid\" = \"$$\" ] && session=own || session=shared\n"
               << "f0=$(readlink /proc/$$/fd/0); f1=$(readlink /proc/$$/fd/1); f2=$(readlink /proc/$$/fd/2)\n"
               << "inherited=none\n"
               << "for fd in $TOV_TEST_FDS; do [ -e /proc/$$/fd/$fd ] && inherited=$fd; done\n"
               << "{\n"
               << "  echo \"argc=$#\"\n"
               << "  for a in \"$@\"; do echo \"arg=$a\"; done\n"
               << "  echo \"session=$session\"\n"
               << "  echo \"fd0=$f0 fd1=$f1 fd2=$f2\"\n"
               << "  echo \"inherited=$inherited\"\n"
               << "} > '" << record.string() << ".part'\n"
               << "mv '" << record.string() << ".part' '" << record.string() << "'\n";
    }
    // Done after the stream's block has ended: Linux refuses to run a file that is still open for
    // writing.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // A pipe like the one `$(tovarine-cli --docs)` reads: the opener must not
    // hold it open.
    int fds[2];
    // Plain pipe() sets no close-on-exec flag, so both ends would reach the opener unless the code
    // under test closes them. Their numbers go to the script through TOV_TEST_FDS.
    ASSERT_EQ(::pipe(fds), 0);
    const std::string fd_list = std::to_string(fds[0]) + " " + std::to_string(fds[1]);
    ::setenv("TOV_TEST_FDS", fd_list.c_str(), 1);
    // The file is never created; only the path counts, and its spaces would split it into several
    // arguments if a shell took it apart.
    const fs::path target = tmp.path() / "a folder with spaces" / "docs" / "index.html";
    {
        PathPrefix prefix(bin);
        auto r = platform::open_with_default_application(target);
        ASSERT_TRUE(r.ok()) << r.error().message;
    }
    ::close(fds[0]);
    ::close(fds[1]);
    ::unsetenv("TOV_TEST_FDS");
    // Waits at most 1000 times 10 ms, about ten seconds, and stops as soon as the record appears.
    for (int i = 0; i < 1000 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read_file(record), "argc=1\narg=" + target.string() +
                                     "\nsession=own\nfd0=/dev/null fd1=/dev/null fd2=/dev/null\ninherited=none\n");
}

// PATH is replaced here, not prefixed, as otherwise an xdg-open installed on the machine could be
// found.
TEST(OpenWithDefaultApplication, ReportsAMissingOpener) {
    TempFolder tmp;
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    ::setenv("PATH", tmp.path().c_str(), 1);
    auto r = platform::open_with_default_application(tmp.path() / "index.html");
    ::setenv("PATH", saved.c_str(), 1);
    // PATH is already restored at this point, because a failed ASSERT leaves the function at once.
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "could not start xdg-open: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tov
