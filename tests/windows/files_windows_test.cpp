// Files and folders through the Win32 API: paths as the program writes them
// (UTF-8, long ones included), the bytes of files, folder trees and links.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "windows/system_texts.hpp"
#include "windows/temp_folder.hpp"

namespace tov {
namespace {

using test::TempFolder;
using testing::AnyOfArray;

// Asks the system itself with a wide path, not the platform code under test, so a wrong conversion
// from UTF-8 in that code cannot hide itself. The tests below call a platform function with a
// UTF-8 path and then look here for the same entry by its wide name. An entry that is missing and
// one whose attributes cannot be read both come out as false.
bool exists_wide(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string read_back(const std::string& path) {
    // A fresh SecretString matters, because read_file_secret adds to what the string already
    // holds. A file over 1 MiB (1 << 20 bytes) would fail the expectation.
    SecretString content;
    auto r = platform::read_file_secret(path.c_str(), 1 << 20, content);
    EXPECT_TRUE(r.ok()) << r.error().message;
    // Copied out, since the view points into content, which ends with this function.
    return std::string(content.view());
}

// ---- paths ------------------------------------------------------------------

struct AbsoluteCase {
    const char* path;
    bool absolute;
};
// A drive letter alone is not enough: "C:Users" depends on the current folder of drive C, and
// "\Users" on the current drive. Only paths that mean the same place whatever the current folder
// is count as absolute.
constexpr AbsoluteCase kAbsolute[] = {
    {"C:\\Users", true},      {"c:/Users", true}, {"C:\\", true},  {"\\\\server\\share\\x", true},
    {"\\\\?\\C:\\x", true},    {"C:Users", false}, {"C:", false},   {"\\Users", false},
    {"/home/user", false},     {"Users", false},   {"", false},
};

TEST(Paths, AbsoluteMeansADriveWithItsRootOrAShare) {
    for (const auto& c : kAbsolute) EXPECT_EQ(platform::is_absolute_path(c.path), c.absolute) << c.path;
}

// A separator is added only when the first part does not end with one. A forward slash counts as
// one and is kept, so "C:/a/" and "b" give "C:/a/b", not "C:/a/\b".
TEST(Paths, JoinWithABackslash) {
    EXPECT_EQ(platform::join_path("C:\\a", "b"), "C:\\a\\b");
    EXPECT_EQ(platform::join_path("C:\\a\\", "b"), "C:\\a\\b");
    EXPECT_EQ(platform::join_path("C:/a/", "b"), "C:/a/b");
}

// ---- folders and files ----------------------------------------------------------

TEST(Folders, AreCreatedWithTheirParentsAndMayExist) {
    TempFolder tmp;
    // Both kinds of slash in one path, and neither "a" nor "b" exists yet, so three folders have
    // to be made by the one call.
    const std::string deep = tmp.join("a\\b/c");
    ASSERT_TRUE(platform::create_folder_all(deep).ok());
    EXPECT_TRUE(exists_wide(tmp.wjoin(L"a\\b\\c")));
    EXPECT_TRUE(platform::create_folder_all(deep).ok());
    // The trailing separator leaves an empty last part, which must not be taken for one more
    // folder to make.
    EXPECT_TRUE(platform::create_folder_all(deep + "\\").ok());
}

TEST(Folders, AFileInTheWayIsTheSystemsError) {
    TempFolder tmp;
    ASSERT_TRUE(platform::write_file(tmp.join("file"), "x").ok());
    auto r = platform::create_folder_all(tmp.join("file\\sub"));
    ASSERT_FALSE(r.ok());
    // The expected texts are looked up by the system's error code, and matching any one of them is
    // enough.
    EXPECT_THAT(r.error().message, AnyOfArray(test::system_error_texts(183)));
}

TEST(Files, KeepTheirBytesAsWritten) {
    TempFolder tmp;
    const std::string path = tmp.join("bytes.txt");
    const std::string bytes("line\nwindows line\r\nnul \0 and \xff\xfe", 33);
    ASSERT_TRUE(platform::write_file(path, bytes).ok());
    EXPECT_EQ(read_back(path), bytes);
    // Written again: emptied first, not overwritten in place.
    ASSERT_TRUE(platform::write_file(path, "short").ok());
    // read_back returns the whole file, so a tail left over from the longer first content would
    // show up here.
    EXPECT_EQ(read_back(path), "short");
}

TEST(Files, NamesAreUtf8) {
    TempFolder tmp;
    // "é 😀" as UTF-8, and the same name as the system stores it.
    ASSERT_TRUE(platform::create_folder_all(tmp.join("\xc3\xa9 \xf0\x9f\x98\x80")).ok());
    // The emoji lies beyond U+FFFF: four bytes in UTF-8 (f0 9f 98 80), but two wide units, a
    // surrogate pair, in the system's name. A conversion that handles one unit at a time would
    // fail here.
    EXPECT_TRUE(exists_wide(tmp.wjoin(L"\u00e9 \U0001F600")));
    // The file goes into the folder just made, so folder and file name are both converted within
    // one path. The bytes e2 82 ac are U+20AC, the euro sign looked for below.
    ASSERT_TRUE(platform::write_file(tmp.join("\xc3\xa9 \xf0\x9f\x98\x80\\\xe2\x82\xac.txt"), "euro").ok());
    EXPECT_TRUE(exists_wide(tmp.wjoin(L"\u00e9 \U0001F600\\\u20ac.txt")));
}

TEST(Files, ReadingAMissingFileIsTheSystemsError) {
    TempFolder tmp;
    SecretString content;
    auto r = platform::read_file_secret(tmp.join("missing.txt").c_str(), 1 << 20, content);
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error().message, AnyOfArray(test::system_error_texts(2)));
}

TEST(Files, LongPathsWork) {
    TempFolder tmp;
    std::string deep = tmp.path();
    // Each round adds 33 characters, or 34 for the numbers 10 and 11, so the twelve rounds add 10
    // * 33 + 2 * 34 = 398 to the temporary folder's own path. That is far beyond the classic
    // MAX_PATH of 260, while every single name stays short enough for the file system.
    for (int i = 0; i < 12; ++i) deep += "\\folder-with-a-rather-long-name-" + std::to_string(i);
    ASSERT_GT(deep.size(), 400u);
    ASSERT_TRUE(platform::create_folder_all(deep).ok());
    const std::string file = deep + "\\file.txt";
    ASSERT_TRUE(platform::write_file(file, "deep").ok());
    EXPECT_EQ(read_back(file), "deep");
    EXPECT_TRUE(*platform::path_exists(file));
    // Starts at the topmost of the twelve folders, so the removal has to build the long paths
    // below it by itself.
    ASSERT_TRUE(platform::remove_tree(tmp.join("folder-with-a-rather-long-name-0")).ok());
    EXPECT_FALSE(*platform::path_exists(file));
}

TEST(PathExists, TellsNothingThereFromAFailure) {
    TempFolder tmp;
    ASSERT_TRUE(platform::write_file(tmp.join("file"), "x").ok());
    EXPECT_TRUE(*platform::path_exists(tmp.path()));
    EXPECT_TRUE(*platform::path_exists(tmp.join("file")));
    EXPECT_FALSE(*platform::path_exists(tmp.join("missing")));
    // A missing parent is answered like a missing file: a plain false, not an error.
    EXPECT_FALSE(*platform::path_exists(tmp.join("missing\\below")));
    EXPECT_TRUE(platform::path_metadata_readable(tmp.join("file").c_str()));
    EXPECT_FALSE(platform::path_metadata_readable(tmp.join("missing").c_str()));
    // The explicit length of 3 keeps the nul inside the name. Passed on as a C string, the path
    // would end after "a" and the question would be about another file, so an error is expected
    // instead of an answer.
    auto nul = platform::path_exists(tmp.join(std::string("a\0b", 3)));
    ASSERT_FALSE(nul.ok());
    EXPECT_THAT(nul.error().message, AnyOfArray(test::system_error_texts(123)));
}

// ---- output files ---------------------------------------------------------------

TEST(OutputFile, CreatesOrEmptiesAndWrites) {
    TempFolder tmp;
    const std::string path = tmp.join("out.txt");
    ASSERT_TRUE(platform::write_file(path, "old content that is longer").ok());
    auto file = platform::OutputFile::create_no_follow(path);
    ASSERT_TRUE(file.ok()) << file.error().message;
    ASSERT_TRUE(file->write_all("new\r\n").ok());
    // Closed before reading back, so that the file is no longer held open for writing; close gives
    // a result of its own, which is checked as well.
    ASSERT_TRUE(file->close().ok());
    // The 5 new bytes replace the 26 old ones completely, and "\r\n" arrives untranslated.
    EXPECT_EQ(read_back(path), "new\r\n");
}

// A symbolic link, when the system lets this user make one.
bool make_link(const std::wstring& link, const std::wstring& target, bool folder) {
    // Without this flag, making a link needs a special privilege; with it, a system in developer
    // mode also allows it to ordinary users.
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    // Windows keeps links to files and links to folders apart, so the caller has to say which kind
    // the target is.
    const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | kUnprivileged;
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), flags)) return false;
    // A system that made the link as a plain copy made no link.
    const DWORD attributes = GetFileAttributesW(link.c_str());
    // The first test is needed: INVALID_FILE_ATTRIBUTES has all bits set, so a failed query would
    // otherwise look like a reparse point.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

TEST(OutputFile, NeverWritesThroughALink) {
    TempFolder tmp;
    ASSERT_TRUE(platform::write_file(tmp.join("kept.txt"), "kept").ok());
    if (!make_link(tmp.wjoin(L"link.txt"), tmp.wjoin(L"kept.txt"), false)) GTEST_SKIP() << "no symbolic links here";
    // The link's target exists and could be written, so only the link itself can be the reason for
    // the refusal.
    auto file = platform::OutputFile::create_no_follow(tmp.join("link.txt"));
    ASSERT_FALSE(file.ok());
    EXPECT_THAT(file.error().message, AnyOfArray(test::system_error_texts(681)));
    // Opening with truncation and only then noticing the link would already have emptied the
    // target; this catches that.
    EXPECT_EQ(read_back(tmp.join("kept.txt")), "kept");
}

// ---- removing trees -------------------------------------------------------------

TEST(RemoveTree, RemovesEverythingBelowAndTheFolder) {
    TempFolder tmp;
    const std::string root = tmp.join("tree");
    ASSERT_TRUE(platform::create_folder_all(root + "\\a\\b").ok());
    ASSERT_TRUE(platform::create_folder_all(root + "\\empty").ok());
    ASSERT_TRUE(platform::write_file(root + "\\a\\b\\f.txt", "f").ok());
    ASSERT_TRUE(platform::write_file(root + "\\top.txt", "t").ok());
    ASSERT_TRUE(platform::write_file(root + "\\read-only.txt", "r").ok());
    // DeleteFileW by itself refuses a read-only file, so the tree cannot be removed by plain
    // deletes alone.
    ASSERT_TRUE(SetFileAttributesW(tmp.wjoin(L"tree\\read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    auto r = platform::remove_tree(root);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_FALSE(exists_wide(tmp.wjoin(L"tree")));
    // The removal stops at the given root: the folder that holds it stays.
    EXPECT_TRUE(exists_wide(tmp.wide()));
}

// Unlike remove_folder_tree, which refuses a file at the path, remove_tree takes one, and it
// reports a missing path as an error instead of treating it as already done.
TEST(RemoveTree, RemovesAFileAtThePathAndReportsAMissingOne) {
    TempFolder tmp;
    ASSERT_TRUE(platform::write_file(tmp.join("file"), "x").ok());
    ASSERT_TRUE(platform::remove_tree(tmp.join("file")).ok());
    EXPECT_FALSE(exists_wide(tmp.wjoin(L"file")));
    auto r = platform::remove_tree(tmp.join("missing"));
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error().message, AnyOfArray(test::system_error_texts(2)));
}

TEST(RemoveTree, RemovesLinksAsLinks) {
    TempFolder tmp;
    ASSERT_TRUE(platform::create_folder_all(tmp.join("outside")).ok());
    ASSERT_TRUE(platform::write_file(tmp.join("outside\\kept.txt"), "kept").ok());
    ASSERT_TRUE(platform::create_folder_all(tmp.join("tree")).ok());
    // The link sits inside the tree and leads out of it. A removal that walked into it as if it
    // were a folder would delete outside\kept.txt.
    if (!make_link(tmp.wjoin(L"tree\\to-outside"), tmp.wjoin(L"outside"), true)) GTEST_SKIP() << "no symbolic links here";
    ASSERT_TRUE(platform::remove_tree(tmp.join("tree")).ok());
    EXPECT_FALSE(exists_wide(tmp.wjoin(L"tree")));
    EXPECT_EQ(read_back(tmp.join("outside\\kept.txt")), "kept");
}

TEST(RemoveFolderTree, RemovesAFolderWithWhatItHolds) {
    TempFolder tmp;
    ASSERT_TRUE(platform::create_folder_all(tmp.join("docs\\inner")).ok());
    ASSERT_TRUE(platform::write_file(tmp.join("docs\\inner\\page.html"), "page").ok());
    auto r = platform::remove_folder_tree(tmp.join("docs"));
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_FALSE(exists_wide(tmp.wjoin(L"docs")));
}

// A file standing where the folder is expected is refused with an error and keeps its content.
TEST(RemoveFolderTree, LeavesAFileWhereTheFolderBelongs) {
    TempFolder tmp;
    ASSERT_TRUE(platform::write_file(tmp.join("docs"), "the user's own file").ok());
    auto r = platform::remove_folder_tree(tmp.join("docs"));
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error().message, AnyOfArray(test::system_error_texts(267)));
    EXPECT_EQ(read_back(tmp.join("docs")), "the user's own file");
}

TEST(RemoveFolderTree, RemovesALinkAsALink) {
    TempFolder tmp;
    ASSERT_TRUE(platform::create_folder_all(tmp.join("elsewhere")).ok());
    ASSERT_TRUE(platform::write_file(tmp.join("elsewhere\\kept.txt"), "kept").ok());
    // Here the link is the root of the removal itself, not an entry found on the way down as in
    // the RemoveTree test.
    if (!make_link(tmp.wjoin(L"docs"), tmp.wjoin(L"elsewhere"), true)) GTEST_SKIP() << "no symbolic links here";
    ASSERT_TRUE(platform::remove_folder_tree(tmp.join("docs")).ok());
    EXPECT_FALSE(exists_wide(tmp.wjoin(L"docs")));
    EXPECT_EQ(read_back(tmp.join("elsewhere\\kept.txt")), "kept");
}

// ---- reading a file that may hold a secret ----------------------------------------

// A named pipe whose server never answers: a client reading from it would
// wait for ever. Closing it early ends such a wait.
class SilentPipe {
public:
    SilentPipe() {
        static unsigned counter = 0;
        // The process id keeps test programs that run at the same time apart, and the counter
        // keeps apart the pipes made one after another in this process.
        name_ = "\\\\.\\pipe\\tovarine-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        const std::wstring wide = platform::widen(name_);
        // Not waiting, so that asking whether a client came does not wait.
        server_ = CreateNamedPipeW(wide.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 4096, 4096, 0,
                                   nullptr);
        EXPECT_NE(server_, INVALID_HANDLE_VALUE) << "CreateNamedPipeW: " << GetLastError();
    }
    ~SilentPipe() { close(); }
    // A copy would close the same handle a second time.
    SilentPipe(const SilentPipe&) = delete;
    SilentPipe& operator=(const SilentPipe&) = delete;

    const std::string& name() const { return name_; }
    // Whether a client has opened the pipe (and perhaps closed it again).
    bool opened() const {
        if (ConnectNamedPipe(server_, nullptr)) return true;
        // On a pipe that does not wait, ERROR_PIPE_LISTENING means no client has come yet. A
        // client that is connected, or that came and left, gives a different error, so even a
        // brief opening is noticed.
        return GetLastError() != ERROR_PIPE_LISTENING;
    }
    // May be called more than once: the test closes early to end a stuck read, and the destructor
    // closes again.
    void close() {
        if (server_ != INVALID_HANDLE_VALUE) CloseHandle(server_);
        server_ = INVALID_HANDLE_VALUE;
    }

private:
    std::string name_;
    HANDLE server_ = INVALID_HANDLE_VALUE;
};

// What stands at the path that is read.
enum class Put {
    text,
    text_by_verbatim_path,  // a file, named in the \\?\ form
    folder,
    link_to_text,
    link_to_folder,
    silent_pipe,
    silent_pipe_by_machine_name,  // \\localhost\pipe\...
    device,
    device_name_in_folder,
};

struct ReadCase {
    const char* name;
    Put put;
    // The file's bytes, or the device's name.
    std::string_view text;
    // The largest size still accepted: with 4, "abcd" is read and "abcde" is refused.
    std::size_t limit;
    // What was read; or the program's own refusal; or the system's error.
    std::string_view content;
    // A row sets at most one of error and system_code. With neither set, the read must succeed,
    // even when content is empty, as in the first row.
    std::string_view error;
    int system_code;
};

constexpr ReadCase kReadCases[] = {
    {"empty", Put::text, "", 4, "", "", 0},
    {"at the limit", Put::text, "abcd", 4, "abcd", "", 0},
    {"one byte past it", Put::text, "abcde", 4, "", "file larger than 4 bytes", 0},
    {"a file named in the verbatim form", Put::text_by_verbatim_path, "abcd", 4, "abcd", "", 0},
    {"a link to a regular file", Put::link_to_text, "u:p\r\n", 1024, "u:p\r\n", "", 0},
    {"a folder", Put::folder, "", 1024, "", "", 5},
    {"a link to a folder", Put::link_to_folder, "", 1024, "", "", 5},
    {"a named pipe whose server never answers", Put::silent_pipe, "", 1024, "", "not a regular file", 0},
    {"a named pipe by the name of its machine", Put::silent_pipe_by_machine_name, "", 1024, "", "not a regular file",
     0},
    {"the null device", Put::device, "\\\\.\\NUL", 1024, "", "not a regular file", 0},
    {"a device's name in a folder", Put::device_name_in_folder, "NUL", 1024, "", "not a regular file", 0},
    {"the console's input", Put::device, "CONIN$", 1024, "", "not a regular file", 0},
    {"a drive's volume", Put::device, "\\\\.\\C:", 1024, "", "not a regular file", 0},
};

TEST(ReadFileSecret, OnlyARegularFileUpToItsLimitAndNothingWaits) {
    // Each row gets its own folder and pipe. A failed ASSERT leaves the whole test, while a failed
    // EXPECT lets the later rows run.
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        std::string path = tmp.join("file");
        SilentPipe pipe;
        switch (c.put) {
            case Put::text: ASSERT_TRUE(platform::write_file(path, c.text).ok()); break;
            case Put::text_by_verbatim_path:
                ASSERT_TRUE(platform::write_file(path, c.text).ok());
                path = "\\\\?\\" + path;
                break;
            case Put::folder: ASSERT_TRUE(platform::create_folder_all(path).ok()); break;
            case Put::link_to_text:
                ASSERT_TRUE(platform::write_file(tmp.join("target"), c.text).ok());
                // Where links cannot be made, only this row is passed over; GTEST_SKIP would drop
                // the rows after it too.
                if (!make_link(tmp.wjoin(L"file"), tmp.wjoin(L"target"), false)) continue;
                break;
            case Put::link_to_folder:
                ASSERT_TRUE(platform::create_folder_all(tmp.join("target")).ok());
                if (!make_link(tmp.wjoin(L"file"), tmp.wjoin(L"target"), true)) continue;
                break;
            case Put::silent_pipe: path = pipe.name(); break;
            // Dropping the first three characters of "\\.\pipe\..." leaves "\pipe\...", so the
            // result is "\\localhost\pipe\...", another name for the same pipe.
            case Put::silent_pipe_by_machine_name: path = "\\\\localhost" + pipe.name().substr(3); break;
            case Put::device: path = c.text; break;
            case Put::device_name_in_folder: path = tmp.join(c.text); break;
        }
        // Filled beforehand, to show that a read adds after the old content and that a failed one
        // leaves it untouched.
        SecretString out("kept:");
        // On a thread of its own, so that a read that waits fails the test
        // instead of hanging it.
        auto reading =
            std::async(std::launch::async, [&] { return platform::read_file_secret(path.c_str(), c.limit, out); });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the read is still waiting after 10 s";
            // Needed before get() below: closing the server's end breaks a client's read from the
            // pipe, which would otherwise never return.
            pipe.close();
        }
        // Also the point from which out may be looked at, since until then the other thread may
        // still write to it.
        auto read = reading.get();
        if (c.put == Put::silent_pipe || c.put == Put::silent_pipe_by_machine_name) {
            EXPECT_FALSE(pipe.opened()) << "a pipe is refused before it is opened";
        }
        if (c.error.empty() && c.system_code == 0) {
            ASSERT_TRUE(read.ok()) << read.error().message;
            // The limit counts the file's bytes only: "kept:abcd" is 9 characters long although
            // the limit of that row is 4.
            EXPECT_EQ(out.view(), "kept:" + std::string(c.content));
            continue;
        }
        ASSERT_FALSE(read.ok());
        if (c.system_code != 0) {
            EXPECT_THAT(read.error().message, AnyOfArray(test::system_error_texts(c.system_code)));
        } else {
            EXPECT_EQ(read.error().message, c.error);
        }
        // What was there before is all that is left.
        EXPECT_EQ(out.view(), "kept:");
    }
}

}  // namespace
}  // namespace tov
