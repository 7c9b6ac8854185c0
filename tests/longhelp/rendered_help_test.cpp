// The rendered long help as the built program prints it: laid out to the
// console's width (50 columns when there is none to measure) and free of
// escape sequences when written to a pipe.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/display_width.hpp"
#include "harness/process.hpp"

namespace {

using tov::test::run_program;
using tov::test::RunOptions;

// The widest line of the text, in terminal columns; `line` is set to it.
std::size_t widest_line(std::string_view text, std::string* line) {
    std::size_t widest = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view l = text.substr(start, end - start);
        if (std::size_t w = tov::display_width(l); w > widest) {
            widest = w;
            *line = std::string(l);
        }
        start = end + 1;
    }
    return widest;
}

std::string rule(std::size_t columns) {
    std::string out;
    for (std::size_t i = 0; i < columns; ++i) out += "―";
    return out;
}

// The text without its escape sequences (ESC "[", parameters, a final
// byte from "@" to "~"), as the terminal shows it.
std::string without_escapes(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            i += 2;
            while (i < text.size() && !(text[i] >= '@' && text[i] <= '~')) ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The rendered document stands before the usage; the parser's own usage and
// option lines that follow are not wrapped to the console.
constexpr std::string_view kUsage = "\n\nUsage: tovarine-cli key_artist --key <KEY>\n";

// The display as shown, at `columns` columns.
void expect_laid_out_at(const std::string& shown, std::size_t columns) {
    EXPECT_EQ(shown.find('\r'), std::string::npos);
    const std::size_t usage = shown.find(kUsage);
    ASSERT_NE(usage, std::string::npos) << shown;
    std::string line;
    EXPECT_EQ(widest_line(std::string_view(shown).substr(0, usage), &line), columns) << line;
    // The horizontal rule under the stability marker spans the whole width.
    EXPECT_NE(shown.find("\n" + rule(columns) + "\n"), std::string::npos);
}

void expect_plain_success(const tov::test::RunResult& r) {
    EXPECT_EQ(r.exit_code, 0) << r.describe();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "an escape sequence on a pipe";
}

TEST(RenderedHelp, WithoutATerminalIs50ColumnsWide) {
    const auto r = run_program({"key_artist", "--help"});
    expect_plain_success(r);
    expect_laid_out_at(r.out, 50);
    // The usage and option lines fit as well.
    std::string line;
    EXPECT_LE(widest_line(r.out, &line), 50u) << line;
}

TEST(RenderedHelp, FollowsTheTerminalsWidth) {
    for (std::uint16_t columns : {std::uint16_t{72}, std::uint16_t{34}, std::uint16_t{120}}) {
        SCOPED_TRACE(columns);
        RunOptions o;
        o.terminal_columns = columns;  // the terminal is measured; the help still goes to a pipe
        const auto r = run_program({"key_artist", "--help"}, o);
        expect_plain_success(r);
        expect_laid_out_at(r.out, columns);
    }
}

TEST(RenderedHelp, OnTheTerminalItselfIsStyledAndFitsItsWidth) {
    RunOptions o;
    o.terminal_columns = 64;
    o.stdout_mode = tov::test::StreamMode::Terminal;
    const auto r = run_program({"key_artist", "--help"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.describe();
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.terminal.find("\x1b["), std::string::npos) << "a terminal gets the styles";
    expect_laid_out_at(without_escapes(r.terminal), 64);
}

}  // namespace
