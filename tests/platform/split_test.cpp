/*
 * Checks how one command line string is split into words under the Windows quoting rules. The
 * first word, the program path, follows simpler rules than the words after it, so each has its own
 * table.
 */
#include "platform/platform.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Each input is one word after the program path "prog".
struct WordCase {
    const char* word;
    Words expected;  // the words after "prog"
};
const WordCase kWordCases[] = {
    {R"("a b")", {"a b"}},
    {R"(a\"b)", {"a\"b"}},
    {R"("a""b")", {"a\"b"}},
    {R"(a\\b)", {R"(a\\b)"}},
    {R"(a\\"b c")", {R"(a\b c)"}},
    {R"("")", {""}},
    // Further rules of the same splitting.
    {R"(a\\\"b)", {R"(a\"b)"}},
    {R"(a\\\\"b")", {R"(a\\b)"}},
    {R"(a\)", {R"(a\)"}},
    {R"(a"b"c)", {"abc"}},
    {R"("abc)", {"abc"}},
    {R"(""")", {"\""}},
    {R"("a"" b")", {"a\" b"}},
    {R"("a" b)", {"a", "b"}},
    {"a\t\t b", {"a", "b"}},
    {R"("" x)", {"", "x"}},
    {"a   ", {"a"}},
    {R"(")", {""}},
    {R"(\"a b\")", {"\"a", "b\""}},
};

TEST(SplitCommandLine, WordsAfterTheProgramPath) {
    for (const auto& c : kWordCases) {
        Words expected = c.expected;
        expected.insert(expected.begin(), "prog");
        EXPECT_EQ(tov::platform::split_command_line(std::string("prog ") + c.word), expected) << c.word;
    }
}

struct LineCase {
    const char* line;
    Words expected;
};
const LineCase kLineCases[] = {
    // The program path: quotes toggle and vanish, backslashes stay.
    {R"("C:\Program Files\tc.exe" --debug)", {R"(C:\Program Files\tc.exe)", "--debug"}},
    {R"(C:\a\"b c"d e)", {R"(C:\a\b cd)", "e"}},
    {R"(C:\dir\ x)", {R"(C:\dir\)", "x"}},
    {"prog", {"prog"}},
    {"prog  \t ", {"prog"}},
    {" a", {"", "a"}},
    {"\"\"", {""}},
};

TEST(SplitCommandLine, TheProgramPathHasItsOwnRules) {
    for (const auto& c : kLineCases) EXPECT_EQ(tov::platform::split_command_line(c.line), c.expected) << c.line;
}

TEST(SplitCommandLine, AnEmptyLineIsTheExecutablePath) {
    // The second argument stands in only for an empty line. Without it the result is still one
    // word, an empty one.
    EXPECT_EQ(tov::platform::split_command_line("", "/usr/bin/tovarine-cli"), Words{"/usr/bin/tovarine-cli"});
    EXPECT_EQ(tov::platform::split_command_line(""), Words{""});
}

}  // namespace
