// Files and folders through the Win32 API: paths as the program writes them
// (UTF-8, long ones included), the bytes of files, folder trees and links.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/files.hpp"
#include "windows/system_texts.hpp"
#include "windows/temp_folder.hpp"

namespace tov {
namespace {

using test::TempFolder;
using testing::AnyOfArray;

bool exists_wide(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string read_back(const std::string& path) {
    SecretString content;
    auto r = platform::read_file_secret(path.c_str(), content);
    EXPECT_TRUE(r.ok()) << r.error().message;
    return std::string(content.view());
}

// ---- paths ------------------------------------------------------------------

struct AbsoluteCase {
    const char* path;
    bool absolute;
};
constexpr AbsoluteCase kAbsolute[] = {
    {"C:\\Users", true},      {"c:/Users", true}, {"C:\\", true},  {"\\\\server\\share\\x", true},
    {"\\\\?\\C:\\x", true},    {"C:Users", false}, {"C:", false},   {"\\Users", false},
    {"/home/user", false},     {"Users", false},   {"", false},
};

TEST(Paths, AbsoluteMeansADriveWithItsRootOrAShare) {
    for (const auto& c : kAbsolute) EXPECT_EQ(platform::is_absolute_path(c.path), c.absolute) << c.path;
}

TEST(Paths, JoinWithABackslash) {
    EXPECT_EQ(platform::join_path("C:\\a", "b"), "C:\\a\\b");
    EXPECT_EQ(platform::join_path("C:\\a\\", "b"), "C:\\a\\b");
    EXPECT_EQ(platform::join_path("C:/a/", "b"), "C:/a/b");
}

// ---- folders and files ----------------------------------------------------------

TEST(Folders, AreCreatedWithTheirParentsAndMayExist) {
    TempFolder tmp;
    const std::string deep = tmp.join("a\\b/c");
    ASSERT_TRUE(platform::create_folder_all(deep).ok());
    EXPECT_TRUE(exists_wide(tmp.wjoin(L"a\\b\\c")));
    EXPECT_TRUE(platform::create_folder_all(deep).ok());
    EXPECT_TRUE(platform::create_folder_all(deep + "\\").ok());
}

TEST(Folders, AFileInTheWayIsTheSystemsError) {
    TempFolder tmp;
    ASSERT_TRUE(platform::write_file(tmp.join("file"), "x").ok());
    auto r = platform::create_folder_all(tmp.join("file\\sub"));
    ASSERT_FALSE(r.ok());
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
    EXPECT_EQ(read_back(path), "short");
}

TEST(Files, NamesAreUtf8) {
    TempFolder tmp;
    // "é 😀" as UTF-8, and the same name as the system stores it.
    ASSERT_TRUE(platform::create_folder_all(tmp.join("\xc3\xa9 \xf0\x9f\x98\x80")).ok());
    EXPECT_TRUE(exists_wide(tmp.wjoin(L"\u00e9 \U0001F600")));
    ASSERT_TRUE(platform::write_file(tmp.join("\xc3\xa9 \xf0\x9f\x98\x80\\\xe2\x82\xac.txt"), "euro").ok());
    EXPECT_TRUE(exists_wide(tmp.wjoin(L"\u00e9 \U0001F600\\\u20ac.txt")));
}

TEST(Files, ReadingAMissingFileIsTheSystemsError) {
    TempFolder tmp;
    SecretString content;
    auto r = platform::read_file_secret(tmp.join("missing.txt").c_str(), content);
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error().message, AnyOfArray(test::system_error_texts(2)));
}

TEST(Files, LongPathsWork) {
    TempFolder tmp;
    std::string deep = tmp.path();
    for (int i = 0; i < 12; ++i) deep += "\\folder-with-a-rather-long-name-" + std::to_string(i);
    ASSERT_GT(deep.size(), 400u);
    ASSERT_TRUE(platform::create_folder_all(deep).ok());
    const std::string file = deep + "\\file.txt";
    ASSERT_TRUE(platform::write_file(file, "deep").ok());
    EXPECT_EQ(read_back(file), "deep");
    EXPECT_TRUE(*platform::path_exists(file));
    ASSERT_TRUE(platform::remove_tree(tmp.join("folder-with-a-rather-long-name-0")).ok());
    EXPECT_FALSE(*platform::path_exists(file));
}

TEST(PathExists, TellsNothingThereFromAFailure) {
    TempFolder tmp;
    ASSERT_TRUE(platform::write_file(tmp.join("file"), "x").ok());
    EXPECT_TRUE(*platform::path_exists(tmp.path()));
    EXPECT_TRUE(*platform::path_exists(tmp.join("file")));
    EXPECT_FALSE(*platform::path_exists(tmp.join("missing")));
    EXPECT_FALSE(*platform::path_exists(tmp.join("missing\\below")));
    EXPECT_TRUE(platform::path_metadata_readable(tmp.join("file").c_str()));
    EXPECT_FALSE(platform::path_metadata_readable(tmp.join("missing").c_str()));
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
    ASSERT_TRUE(file->close().ok());
    EXPECT_EQ(read_back(path), "new\r\n");
}

// A symbolic link, when the system lets this user make one.
bool make_link(const std::wstring& link, const std::wstring& target, bool folder) {
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | kUnprivileged;
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), flags)) return false;
    // A system that made the link as a plain copy made no link.
    const DWORD attributes = GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

TEST(OutputFile, NeverWritesThroughALink) {
    TempFolder tmp;
    ASSERT_TRUE(platform::write_file(tmp.join("kept.txt"), "kept").ok());
    if (!make_link(tmp.wjoin(L"link.txt"), tmp.wjoin(L"kept.txt"), false)) GTEST_SKIP() << "no symbolic links here";
    auto file = platform::OutputFile::create_no_follow(tmp.join("link.txt"));
    ASSERT_FALSE(file.ok());
    EXPECT_THAT(file.error().message, AnyOfArray(test::system_error_texts(681)));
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
    ASSERT_TRUE(SetFileAttributesW(tmp.wjoin(L"tree\\read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    auto r = platform::remove_tree(root);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_FALSE(exists_wide(tmp.wjoin(L"tree")));
    EXPECT_TRUE(exists_wide(tmp.wide()));
}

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
    if (!make_link(tmp.wjoin(L"tree\\to-outside"), tmp.wjoin(L"outside"), true)) GTEST_SKIP() << "no symbolic links here";
    ASSERT_TRUE(platform::remove_tree(tmp.join("tree")).ok());
    EXPECT_FALSE(exists_wide(tmp.wjoin(L"tree")));
    EXPECT_EQ(read_back(tmp.join("outside\\kept.txt")), "kept");
}

}  // namespace
}  // namespace tov
