// Byte-exact renderings of the long-help dialect.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/markdown_render.hpp"

namespace {

#define ESC "\x1b["
// Styled pieces as the terminal receives them.
#define H1 ESC "38;2;255;187;0m" ESC "1m" ESC "4m"
#define HN ESC "38;2;255;187;0m" ESC "4m"
#define RESET ESC "0m"
#define CODE ESC "48;5;235m" ESC "38;5;249m"
#define UNCOLOUR ESC "49m" ESC "39m"
#define BOLD ESC "38;5;11m" ESC "1m"
#define ITALIC ESC "48;2;30;30;40m" ESC "38;5;13m" ESC "3m"
#define BOLD_ITALIC ESC "48;2;30;30;40m" ESC "38;5;11m" ESC "1m" ESC "3m"
#define STRIKE ESC "9m"
#define BAR ESC "38;5;239m" "\u2502" ESC "39m"
#define TB(s) ESC "38;5;239m" s ESC "39m"
#define BULLET ESC "38;5;11m" "\u27E1" ESC "39m"
#define QUOTE ESC "38;5;11m" ESC "1m" "\u2590" ESC "0m"

struct Case {
    std::string_view markdown;
    std::uint16_t width;
    std::string_view expected;
};

template <std::size_t N>
void check_all(const Case (&cases)[N], bool escapes) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "markdown: \"" << c.markdown << "\" width " << c.width);
        EXPECT_EQ(tov::render_markdown_help(c.markdown, c.width, escapes), c.expected);
    }
}

TEST(MarkdownRender, LinesAndLineEnds) {
    constexpr Case kCases[] = {
        {"", 80, ""},
        {"a", 80, "a\n"},
        {"a\n", 80, "a\n"},
        {"\n", 80, "\n"},
        {"a\n\nb", 80, "a\n\nb\n"},
        {"a\r\n\r\nb\r\n", 80, "a\n\nb\n"},
        {"a\r", 80, "a\n"},
        {"a\r\r\n|\r\r\n", 80, "a\n" BAR "\n"},
        {"\r\n\r\n", 80, "\n\n"},
    };
    check_all(kCases, true);
}

TEST(MarkdownRender, Headers) {
    constexpr Case kCases[] = {
        // (80 - 4) / 2 plain spaces before a level-1 header 4 columns wide.
        {"# Test", 80,
         "                                      " H1 "Test" RESET "\n"},
        {"# abc\r\n", 10, "   " H1 "abc" RESET "\n"},
        {"# Test", 4, H1 "Test" RESET "\n"},
        {"# Test", 2, H1 "Test" RESET "\n"},
        // Each wrapped line is centred on its own.
        {"# aaaa bbbbbb", 8, "  " H1 "aaaa" RESET "\n" " " H1 "bbbbbb" RESET "\n"},
        {"#### Inputs", 80, HN "Inputs" RESET "\n"},
        {"######## eight", 80, HN "eight" RESET "\n"},
        {"## a `b`", 80, HN "a " RESET CODE ESC "4m" "b" RESET "\n"},
        {"######### nine", 80, "######### nine\n"},
        {"#x", 80, "#x\n"},
        {"# ", 80, "# \n"},
        {"#", 80, "#\n"},
    };
    check_all(kCases, true);
}

TEST(MarkdownRender, InlineMarks) {
    constexpr Case kCases[] = {
        // The inner run takes bold's yellow over italic's magenta and keeps
        // italic's background.
        {"**a *b* c**", 80, BOLD "a " RESET BOLD_ITALIC "b" RESET BOLD " c" RESET "\n"},
        {"*i*", 80, ITALIC "i" RESET "\n"},
        {"~~s~~ a~b", 80, STRIKE "s" RESET " a~b\n"},
        {"`x*y*`", 80, CODE "x*y*" UNCOLOUR "\n"},
        {"a `open", 80, "a " CODE "open" UNCOLOUR "\n"},
        {"**a** b **c", 80, BOLD "a" RESET " b " BOLD "c" RESET "\n"},
        {"a****b", 80, "ab\n"},
        {R"(\*a\* \\ \` \| \~ \x \_)", 80, R"(*a* \ ` | ~ \x \_)" "\n"},
        {"**\u2026**", 80, "\u2026\n"},
        {"[stable](../../api-stability/marker.md) key_artist", 80,
         "[stable](../../api-stability/marker.md) key_artist\n"},
        {"~~`c`~~", 80, CODE ESC "9m" "c" RESET "\n"},
    };
    check_all(kCases, true);
}

TEST(MarkdownRender, CodeBlocks) {
    constexpr Case kCases[] = {
        // Two fenced blocks with only their fences between them form one
        // block: both lines are as wide as the wider one.
        {"```bash\r\n0123456789\r\n```\r\n```bash\r\n01234567890123456789\r\n```\r\n", 50,
         CODE "0123456789" UNCOLOUR CODE "          " UNCOLOUR "\n" CODE "01234567890123456789" UNCOLOUR "\n"},
        // The same inside one fence, at a width that the wider line fills.
        {"```\n0123456789\n01234567890123456789\n```\n", 20,
         CODE "0123456789" UNCOLOUR CODE "          " UNCOLOUR "\n" CODE "01234567890123456789" UNCOLOUR "\n"},
        {"    indented\n\tab", 80, CODE "indented" UNCOLOUR "\n" CODE "ab" UNCOLOUR CODE "      " UNCOLOUR "\n"},
        {"```\n\nab\n```", 80, CODE "  " UNCOLOUR "\n" CODE "ab" UNCOLOUR "\n"},
        {"```\n\n```", 80, "\n"},
        {"```json\n**a** `b` | c\n```", 80, CODE "**a** `b` | c" UNCOLOUR "\n"},
        // A fence never closed turns every later line into code.
        {"```\n# x\n| y |", 80, CODE "# x" UNCOLOUR CODE "  " UNCOLOUR "\n" CODE "| y |" UNCOLOUR "\n"},
        {"```\na\tb\n```", 80, CODE "a   b" UNCOLOUR "\n"},
        {"```\n0123456789ab\n```", 5,
         CODE "01234" UNCOLOUR "\n" CODE "56789" UNCOLOUR "\n" CODE "ab" UNCOLOUR CODE "   " UNCOLOUR "\n"},
        {"```\n0123 5678\n```", 2, CODE "0123 5678" UNCOLOUR "\n"},
    };
    check_all(kCases, true);
}

TEST(MarkdownRender, HorizontalRules) {
    constexpr Case kCases[] = {
        {"---", 7, ESC "38;5;238m" "\u2015\u2015\u2015\u2015\u2015\u2015\u2015" ESC "39m" "\n"},
        {"-----\r\n", 1, ESC "38;5;238m" "\u2015" ESC "39m" "\n"},
        {"---", 0, "\n"},
        {"- item", 7, "- item\n"},
        {"--", 7, "--\n"},
        {"--- ", 7, "--- \n"},
        {R"(\---)", 7, R"(\---)" "\n"},
    };
    check_all(kCases, true);
}

TEST(MarkdownRender, ListsAndQuotes) {
    constexpr Case kCases[] = {
        {"* a\n * b\n  * c\n   * d", 50, BULLET " a\n" " " BULLET " b\n" "  " BULLET " c\n" "   " BULLET " d\n"},
        {"    * e", 50, CODE "* e" UNCOLOUR "\n"},
        {"*a*", 50, ITALIC "a" RESET "\n"},
        {"* **b**", 50, BULLET " " BOLD "b" RESET "\n"},
        {"> hi", 50, QUOTE " hi\n"},
        {">", 50, QUOTE " \n"},
        {">x", 50, ">x\n"},
    };
    check_all(kCases, true);
}

TEST(MarkdownRender, Tables) {
    constexpr Case kCases[] = {
        // The heading row's rule is an inner line of its table; the last
        // row lacks its closing bar and still ends in one.
        {"| a | bb |\r\n|---|:-:|\r\n| ccc | d\r\n", 50,
         BAR "a  " BAR "bb" BAR "\n"
         TB("\u251C") TB("\u2500\u2500\u2500") TB("\u253C") TB("\u2500\u2500") TB("\u2524") "\n"
         BAR "ccc" BAR "d " BAR "\n"},
        {"| `k` | **b** |", 50, BAR CODE "k" UNCOLOUR BAR BOLD "b" RESET BAR "\n"},
    };
    check_all(kCases, true);
}

TEST(MarkdownRender, TablesWithoutEscapes) {
    constexpr Case kCases[] = {
        {"|-|-|\n|a|b|\n|-|-|", 50, "┌─┬─┐\n│a│b│\n└─┴─┘\n"},
        {"|--:|\n|a|\n|bbb|", 50, "┌───┐\n│  a│\n│bbb│\n"},
        {"|:-|:-:|-:|\n|a|b|c|\n|aaaa|bbbb|cccc|", 50, "┌────┬────┬────┐\n│a   │ b  │   c│\n│aaaa│bbbb│cccc│\n"},
        {R"(| a\|b | `c\|d` | \\|)", 50, "│a|b│c|d│\\│\n"},
        {"| a | b |\n|---|---|\n| c |", 50, "│a│b│\n├─┼─┤\n│c│ │\n"},
        {"| a | | b |", 50, "│a││b│\n"},
        {"|", 50, "│\n"},
        {"| - | x |", 50, "│-│x│\n"},
        {"| a |\n| **-:** |\n| b |", 50, "│a│\n├─┤\n│b│\n"},
        {"| aaa |\n| \\--- |\n| b |", 50, "│aaa │\n│\\---│\n│b   │\n"},
        {"| a |\ntext\n| b |", 50, "│a│\ntext\n│b│\n"},
        // Narrowed to the width: the widest column gives way and wraps.
        {"| Field | Description |\n|---|---|\n| key | The key of the artist to look up |", 20,
         "│Field│Description │\n"
         "├─────┼────────────┤\n"
         "│key  │The key of  │\n"
         "│     │the artist  │\n"
         "│     │to look up  │\n"},
        // Too narrow for one character per column: one column, cell by cell.
        {"| a | b |\n|---|---|\n| c | d |", 4, "│a │\n│b │\n├──┤\n│c │\n│d │\n"},
        {"| a | b |", 2, "│a│b│\n"},
    };
    check_all(kCases, false);
}

TEST(MarkdownRender, Wrapping) {
    constexpr Case kCases[] = {
        {"aaa bbb ccc", 7, "aaa bbb\nccc\n"},
        {"abcdefghij", 4, "abcd\nefgh\nij\n"},
        {"a  b", 3, "a\nb\n"},
        {"ab  ", 3, "ab \n"},
        {"  ab cd", 4, "  ab\ncd\n"},
        {"   abcdef", 4, "   a\nbcde\nf\n"},
        {"   ", 2, "   \n"},
        {"   ", 3, "   \n"},
        {"   x", 3, "   \nx\n"},
        {"aaa bbb", 1, "aaa bbb\n"},
        {"aaa bbb", 2, "aaa bbb\n"},
        {"x abcdefgh", 4, "x\nabcd\nefgh\n"},
        {"#### \U0001F7E2 Stable", 4, "\U0001F7E2\nStab\nle\n"},
        {"* aaa bbb", 6, "\u27E1 aaa\n  bbb\n"},
        {"   * aaa bbb", 8, "   \u27E1 aaa\n     bbb\n"},
        // The indent gives way on a screen too narrow for it.
        {"   * ab", 3, "\u27E1 a\n  b\n"},
        {"> aaa bbb", 6, "\u2590 aaa\n\u2590 bbb\n"},
        // A character wider than the whole line is shown as an ellipsis.
        {"* \U0001F7E2", 3, "\u27E1 \u2026\n"},
        {"e\u0301e\u0301e\u0301", 2, "e\u0301e\u0301e\u0301\n"},
        {"e\u0301e\u0301e\u0301", 3, "e\u0301e\u0301e\u0301\n"},
        {"e\u0301e\u0301e\u0301e\u0301", 3, "e\u0301e\u0301e\u0301\ne\u0301\n"},
    };
    check_all(kCases, false);
}

TEST(MarkdownRender, ControlCharactersAndBadBytes) {
    constexpr Case kCases[] = {
        {"a\tb\x01" "c", 80, "a bc\n"},
        {"\x1b[31mred", 80, "[31mred\n"},
        {"a\rb", 80, "ab\n"},
        {"a\xff" "b", 80, "a\uFFFDb\n"},
        {"```\na\x1b" "b\n```", 80, "ab\n"},
    };
    check_all(kCases, false);
}

// With escapes refused the help keeps all of its text: each styled piece is
// written as its text alone.
TEST(MarkdownRender, EscapesOff) {
    constexpr Case kCases[] = {
        {"# key_artist\r\n\r\n#### \U0001F7E2 Stable\r\nSince `v1.0.0`, **very *much* so**.\r\n\r\n---\r\n", 20,
         "     key_artist\n"
         "\n"
         "\U0001F7E2 Stable\n"
         "Since v1.0.0, very\n"
         "much so.\n"
         "\n"
         "――――――――――――――――――――\n"},
        {"```bash\nab\n```\n```bash\nabcd\n```", 50, "ab  \nabcd\n"},
        {"* a\n> b\n>", 50, "\u27E1 a\n\u2590 b\n\u2590 \n"},
    };
    check_all(kCases, false);
}

}  // namespace
