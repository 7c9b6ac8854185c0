// Reading a file that may hold a secret: only a regular file, only up to its
// limit, never waiting; and removing a folder that must be a folder.
#include "harness/process.hpp"
#include "platform/files.hpp"
#include "platform/read_limited.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What stands at the path before the read. The two link kinds show that the link's target decides,
// not the link: one to a regular file is read, one to a device is refused.
enum class Put { missing, text, folder, fifo, link_to_text, link_to_dev_zero };

struct ReadCase {
    const char* name;
    Put put;
    std::string_view text;
    // Inclusive: with a limit of 4, "abcd" is read and "abcde" fails.
    std::size_t limit;
    std::string_view content;  // on success
    // Empty means the read must succeed. The choice can't hang on content, because reading an
    // empty file succeeds with empty content.
    std::string_view error;    // or the failure
};

constexpr ReadCase kReadCases[] = {
    {"empty", Put::text, "", 4, "", ""},
    {"at the limit", Put::text, "abcd", 4, "abcd", ""},
    {"one byte past it", Put::text, "abcde", 4, "", "file larger than 4 bytes"},
    {"a link to a regular file", Put::link_to_text, "u:p\n", 1024, "u:p\n", ""},
    {"missing", Put::missing, "", 1024, "", "No such file or directory (os error 2)"},
    {"a folder", Put::folder, "", 1024, "", "Is a directory (os error 21)"},
    {"a named pipe", Put::fifo, "", 1024, "", "not a regular file"},
    {"a link to a device", Put::link_to_dev_zero, "", 1024, "", "not a regular file"},
};

TEST(ReadFileSecret, OnlyARegularFileUpToItsLimit) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so that what the last case put at "file" is not in the way
        // of mkfifo, create_directory or create_symlink.
        tov::test::TempDir dir;
        const std::string path = dir.join("file");
        switch (c.put) {
            case Put::missing: break;
            case Put::text: tov::test::write_file(path, c.text); break;
            case Put::folder: fs::create_directory(path); break;
            // Nobody opens the pipe for writing, so a plain blocking open for reading would hang
            // the test here.
            case Put::fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
            case Put::link_to_text:
                tov::test::write_file(dir.join("target"), c.text);
                fs::create_symlink(dir.join("target"), path);
                break;
            // This device yields bytes without end. The expected error names the kind of file and
            // not the size, so the refusal must not come from running into the 1024 byte limit.
            case Put::link_to_dev_zero: fs::create_symlink("/dev/zero", path); break;
        }
        // Text put in beforehand shows both rules for out: a good read appends to it, a failed one
        // leaves it as it was.
        tov::SecretString out("kept:");
        auto read = tov::platform::read_file_secret(path.c_str(), c.limit, out);
        if (c.error.empty()) {
            ASSERT_TRUE(read.ok()) << read.error().message;
            EXPECT_EQ(out.view(), "kept:" + std::string(c.content));
        } else {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error().message, c.error);
            // What was there before is all that is left.
            EXPECT_EQ(out.view(), "kept:");
        }
    }
}

// The reading itself, with the system's read replaced by a script: what
// each read gives, "!" for a read that fails. The file may change after its
// size was taken.
struct LimitedCase {
    const char* name;
    // The size taken before reading, which the script in reads may contradict in either direction.
    std::uint64_t size;
    // An empty piece is the end of the file. An empty list means that no read may happen at all,
    // as when the size alone is already over the limit.
    std::vector<std::string_view> reads;
    std::string_view content;  // on success
    std::string_view error;    // or the failure
};

TEST(ReadLimited, StopsAtTheLimitAndKeepsNothingOfAFailedRead) {
    const LimitedCase cases[] = {
        {"read whole", 4, {"ab", "cd", ""}, "abcd", ""},
        {"larger than it said", 2, {"abc", "de", ""}, "", "file larger than 4 bytes"},
        {"said too large", 5, {}, "", "file larger than 4 bytes"},
        {"smaller than it said", 4, {"a", ""}, "a", ""},
        {"a read fails", 4, {"ab", "!"}, "", "Input/output error (os error 5)"},
    };
    for (const LimitedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t next = 0;
        const auto read_some = [&](char* buffer, std::size_t n) -> tov::Result<std::size_t> {
            // The script has run out: the code read on after the end of the file, or read although
            // the size was already too large. ADD_FAILURE does not leave the function, so a count
            // of 0 follows to let the reading loop end.
            if (next == c.reads.size()) {
                ADD_FAILURE() << "read after the end";
                return std::size_t{0};
            }
            const std::string_view piece = c.reads[next++];
            if (piece == "!") return tov::fail("Input/output error (os error 5)");
            // The buffer must have room beyond the stated size and the limit. In "larger than it
            // said" the size is 2 but the first piece has 3 bytes. With those 3 held and a limit
            // of 4, the next read must still take 2, which makes 5 and shows that the file is too
            // large.
            EXPECT_LE(piece.size(), n);
            piece.copy(buffer, piece.size());
            return piece.size();
        };
        tov::SecretString out("kept:");
        auto read = tov::platform::detail::read_limited(c.size, 4, out, read_some);
        if (c.error.empty()) {
            ASSERT_TRUE(read.ok()) << read.error().message;
            EXPECT_EQ(out.view(), "kept:" + std::string(c.content));
        } else {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error().message, c.error);
            // In "a read fails" the bytes "ab" had already arrived before the error, and they must
            // not stay in out.
            EXPECT_EQ(out.view(), "kept:");
        }
    }
}

TEST(RemoveFolderTree, RemovesAFolderOrALinkButNotAFile) {
    tov::test::TempDir dir;
    const std::string folder = dir.join("folder");
    fs::create_directories(folder + "/inner");
    tov::test::write_file(folder + "/inner/file", "x");
    ASSERT_TRUE(tov::platform::remove_folder_tree(folder).ok());
    EXPECT_FALSE(fs::exists(folder));

    const std::string target = dir.join("target");
    fs::create_directory(target);
    tov::test::write_file(target + "/kept", "kept");
    const std::string link = dir.join("link");
    fs::create_directory_symlink(target, link);
    ASSERT_TRUE(tov::platform::remove_folder_tree(link).ok());
    EXPECT_FALSE(fs::is_symlink(link));
    // The link itself goes, but the removal must not follow it: the target folder and its file
    // survive.
    EXPECT_EQ(tov::test::read_file(target + "/kept"), "kept");

    const std::string file = dir.join("file");
    tov::test::write_file(file, "the user's");
    auto removed = tov::platform::remove_folder_tree(file);
    ASSERT_FALSE(removed.ok());
    // The path is checked to be a folder before anything is deleted, so a wrong path costs the
    // user no file.
    EXPECT_EQ(removed.error().message, "Not a directory (os error 20)");
    EXPECT_EQ(tov::test::read_file(file), "the user's");
}

}  // namespace
