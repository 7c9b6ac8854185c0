// The process-level services of the Windows platform: texts between UTF-8
// and UTF-16, the program's file name, the standard streams on pipes and
// missing handles, and the system's error texts.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.hpp"
#include "platform/text_windows.hpp"
#include "windows/system_texts.hpp"

namespace tov {
namespace {

using testing::AnyOfArray;

// ---- texts ----------------------------------------------------------------

struct NarrowCase {
    std::wstring_view wide;
    std::string_view utf8;
};
const NarrowCase kNarrowCases[] = {
    {L"abc", "abc"},
    {L"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
    {L"\u20ac", "\xe2\x82\xac"},
    {L"\U0001F600", "\xf0\x9f\x98\x80"},
    // Unpaired halves keep their 3-byte forms, and come back as they were.
    {std::wstring_view(L"a\xD800" L"b", 3), "a\xed\xa0\x80" "b"},
    {std::wstring_view(L"\xDFFF", 1), "\xed\xbf\xbf"},
    {std::wstring_view(L"\xDC00\xD800", 2), "\xed\xb0\x80\xed\xa0\x80"},
};

TEST(WindowsText, NarrowsAndWidensBothWays) {
    for (const auto& c : kNarrowCases) {
        EXPECT_EQ(platform::narrow(c.wide), c.utf8);
        EXPECT_EQ(platform::widen(c.utf8), c.wide);
    }
}

struct WidenCase {
    std::string_view utf8;
    std::wstring_view wide;          // widen
    std::wstring_view for_display;  // widen_for_display
};
const WidenCase kWidenCases[] = {
    {"a\xff" "b", L"a\uFFFDb", L"a\uFFFDb"},
    // One U+FFFD for each part that could have begun a sequence.
    {"\xe2\x82", L"\uFFFD", L"\uFFFD"},
    {"\xe2\x82z", L"\uFFFDz", L"\uFFFDz"},
    {"\xc0\xaf", L"\uFFFD\uFFFD", L"\uFFFD\uFFFD"},
    {"\xf4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
    // A surrogate's form is no UTF-8, so it is not shown as one.
    {"\xed\xa0\x80", std::wstring_view(L"\xD800", 1), L"\uFFFD\uFFFD\uFFFD"},
};

TEST(WindowsText, ReplacesWhatIsNotUtf8) {
    for (const auto& c : kWidenCases) {
        EXPECT_EQ(platform::widen(c.utf8), c.wide);
        EXPECT_EQ(platform::widen_for_display(c.utf8), c.for_display);
    }
}

// ---- program name ---------------------------------------------------------

struct NameCase {
    const char* path;
    const char* name;
};
constexpr NameCase kNames[] = {
    {"C:\\Program Files\\Tovarine\\tovarine-cli.exe", "tovarine-cli.exe"},
    {"tc.exe", "tc.exe"},
    {"C:tc.exe", "tc.exe"},
    {"dir/tc.exe", "tc.exe"},
    {"dir\\tc\\", "tc"},
    {"dir\\tc\\.", "tc"},
    {"\\\\?\\C:\\bin\\tc.exe", "tc.exe"},
    {"\\\\server\\share\\tc.exe", "tc.exe"},
    {"C:\\bin\\\xc3\xa9t\xc3\xa9.exe", "\xc3\xa9t\xc3\xa9.exe"},
    {"", "tovarine-cli"},
    {"C:", "tovarine-cli"},
    {"C:\\", "tovarine-cli"},
    {"dir\\..", "tovarine-cli"},
    // An unpaired surrogate in the name: no Unicode, so the command's name.
    {"C:\\bin\\t\xed\xa0\x80.exe", "tovarine-cli"},
};

TEST(ProgramFileName, IsTheLastComponentOfTheFirstWord) {
    for (const auto& c : kNames) EXPECT_EQ(platform::program_file_name(c.path), c.name) << c.path;
}

TEST(PlatformNames, NameThisSystem) {
    EXPECT_EQ(platform::kPlatformName, "Windows x64");
    EXPECT_EQ(platform::kProgramName, "tovarine-cli.exe");
}

TEST(CommandLineWords, StartWithTheRunningProgram) {
    const std::vector<std::string> words = platform::command_line_words(0, nullptr);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(platform::program_file_name(words.front()), "test_windows.exe");
}

// ---- standard streams -------------------------------------------------------

// Puts a pipe in the place of a standard stream for the test's lifetime.
class StreamOnPipe {
public:
    explicit StreamOnPipe(DWORD which) : which_(which), saved_(GetStdHandle(which)) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
        if (!CreatePipe(&read_, &write_, &sa, 1 << 16)) ADD_FAILURE() << "CreatePipe: " << GetLastError();
        SetStdHandle(which_, write_);
    }
    ~StreamOnPipe() {
        SetStdHandle(which_, saved_);
        CloseHandle(read_);
        if (write_ != nullptr) CloseHandle(write_);
    }
    StreamOnPipe(const StreamOnPipe&) = delete;
    StreamOnPipe& operator=(const StreamOnPipe&) = delete;

    // What arrived so far.
    std::string read_available() {
        std::string out;
        DWORD waiting = 0;
        while (PeekNamedPipe(read_, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
            std::string chunk(waiting, '\0');
            DWORD got = 0;
            if (!ReadFile(read_, chunk.data(), waiting, &got, nullptr)) break;
            out.append(chunk, 0, got);
        }
        return out;
    }

private:
    DWORD which_;
    HANDLE saved_;
    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
};

TEST(Streams, PipesGetTheBytesAsTheyAre) {
    {
        StreamOnPipe err(STD_ERROR_HANDLE);
        platform::print_stderr("a\nb\r\nc");
        EXPECT_EQ(err.read_available(), "a\nb\r\nc");
        EXPECT_FALSE(platform::is_terminal(2));
    }
    {
        StreamOnPipe out(STD_OUTPUT_HANDLE);
        platform::print_stdout("line\n\xff\xfe partial");
        EXPECT_EQ(out.read_available(), "line\n");
        platform::print_stdout(" end\n");
        EXPECT_EQ(out.read_available(), "\xff\xfe partial end\n");
        EXPECT_FALSE(platform::is_terminal(1));
    }
}

TEST(Streams, AStreamTheProcessDoesNotHaveSwallowsTheText) {
    const HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
    // A failed write would end this program with exit code 101.
    platform::print_stderr("nowhere\n");
    EXPECT_FALSE(platform::is_terminal(2));
    SetStdHandle(STD_ERROR_HANDLE, saved);
}

// ---- system errors ------------------------------------------------------------

TEST(OsErrorText, IsTheSystemsTextAndTheCode) {
    for (int code : {2, 3, 183, 10061}) EXPECT_THAT(platform::os_error_text(code), AnyOfArray(test::system_error_texts(code)));
}

TEST(OsErrorText, SaysWhenTheSystemHasNoText) {
    EXPECT_EQ(platform::os_error_text(65535), "OS Error 65535 (FormatMessageW() returned error 317) (os error 65535)");
}

}  // namespace
}  // namespace tov
