// Properties every rendering keeps, whatever the text and the width.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/long_help.hpp"
#include "catalogue/markdown_render.hpp"
#include "messages/method.hpp"
#include "platform/platform.hpp"

namespace {

// A help document in the shape of the built-in ones (CR LF line ends).
constexpr std::string_view kSampleDocument =
    "# key_artist\r\n"
    "\r\n"
    "#### \xF0\x9F\x9F\xA2 Stable\r\n"
    "This API is [stable](../../api-stability/marker.md) since `rarodozad v1.0.0`.\r\n"
    "\r\n"
    "---\r\n"
    "\r\n"
    "Retrieve an [`Artist`](../../common-objects/artist.md) by its [`key`](../../common-objects/key.md).\r\n"
    "\r\n"
    "#### Inputs\r\n"
    "\r\n"
    "| Field | Type | Description |\r\n"
    "|-------|------|-------------|\r\n"
    "| key   | unsigned integer | The key of the `Artist` to look up, as given by the `collection_*` methods |\r\n"
    "\r\n"
    "#### Outputs\r\n"
    "\r\n"
    "| Field  | Type   | Description |\r\n"
    "|--------|--------|-------------|\r\n"
    "| artist | `Artist` object | See [`Artist`](../../common-objects/artist.md) \xE2\x80\x94 **all** of its *members* |\r\n"
    "\r\n"
    "#### Example Request\r\n"
    "```bash\r\n"
    "tovarine-cli key_artist --key 65\r\n"
    "```\r\n"
    "```bash\r\n"
    "curl http://127.0.0.1:18425 -d '{\"jsonrpc\":\"2.0\",\"id\":0,\"method\":\"key_artist\",\"params\":{\"key\":65}}'\r\n"
    "```\r\n"
    "\r\n"
    "#### Example Response\r\n"
    "```json\r\n"
    "{\r\n"
    "  \"jsonrpc\": \"2.0\",\r\n"
    "  \"result\": {\r\n"
    "    \"artist\": {\r\n"
    "      \"name\": \"\xE3\x83\x8F\xE3\x83\xAB\xE3\x83\x88\xE3\x83\xA2\xE3\x83\x8B\xE3\x82\xA2\",\r\n"
    "      \"key\": 65,\r\n"
    "      \"runtime\": 7008,\r\n"
    "      \"albums\": [255, 256]\r\n"
    "    }\r\n"
    "  },\r\n"
    "  \"id\": 0\r\n"
    "}\r\n"
    "```\r\n";

// A CR goes only when an LF follows it directly; a lone CR stays, so "a\r\r\n" becomes "a\r\n".
std::string lf_form(std::string_view crlf) {
    std::string out;
    for (std::size_t i = 0; i < crlf.size(); ++i)
        if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')) out += crlf[i];
    return out;
}

// Drops the SGR sequences (ESC "[" ... "m").
std::string without_escapes(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The inner loop stops on the "m" and the outer ++i steps over it: in "\x1b[1mab" it stops
        // at index 3 and copying resumes at "a". A sequence without an "m" would swallow the rest
        // of the text.
        if (s[i] == '\x1b') {
            while (i < s.size() && s[i] != 'm') ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

// Columns of visible text, measured apart from the renderer: the help texts
// hold only narrow characters, combining accents, Japanese and colour emoji.
std::size_t columns(std::string_view s) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        // The length comes from the lead byte alone, with no check for stray continuation bytes,
        // so the count is right only for valid UTF-8.
        std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = b < 0x80 ? b : b < 0xE0 ? (b & 0x1F) : b < 0xF0 ? (b & 0x0F) : (b & 0x07);
        // Each continuation byte adds six bits. E3 83 8F starts as 3, becomes 0xC3 and then
        // 0x30CF, which falls in the wide range below and counts 2. The size test keeps a
        // cut-short character from reading past the end.
        for (std::size_t k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        i += len;
        // Combining accents, the emoji variation selector and the zero-width characters add
        // nothing, so an "e" with an accent after it stays one column.
        if ((cp >= 0x300 && cp <= 0x36F) || cp == 0xFE0F || (cp >= 0x200B && cp <= 0x200F)) continue;
        const bool wide = (cp >= 0x1F300 && cp <= 0x1FAFF) || (cp >= 0x3000 && cp <= 0x9FFF) ||
                          (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xFF00 && cp <= 0xFF60);
        width += wide ? 2 : 1;
    }
    return width;
}

// Returns views into s without their line feeds, so the string behind s must outlive the result.
std::vector<std::string_view> lines_of(std::string_view s) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    // After the loop `at` stands just past the last line feed. It equals the size when the text
    // ends in one, and also for an empty text, which yields no lines.
    for (std::size_t nl; (nl = s.find('\n', at)) != std::string_view::npos; at = nl + 1)
        lines.push_back(s.substr(at, nl - at));
    EXPECT_EQ(at, s.size()) << "the last line lacks its line feed";
    return lines;
}

// Renders the same text styled, plain and with LF line ends, and compares the results with each
// other, so it needs no expected text and works for any input.
void check_properties(std::string_view markdown, std::uint16_t width) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    const std::string styled = tov::render_markdown_help(markdown, width, true);
    const std::string plain = tov::render_markdown_help(markdown, width, false);
    EXPECT_EQ(styled.find('\r'), std::string::npos);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
    // Catches a renderer that lays text out differently when escapes are off, for instance by
    // counting escape bytes as columns.
    EXPECT_EQ(plain, without_escapes(styled)) << "refused escapes must keep every character";
    EXPECT_EQ(styled, tov::render_markdown_help(lf_form(markdown), width, true));
    // Below three columns text is not wrapped: "aaa bbb" at width 2 stays one line of 7 columns,
    // so the limit cannot be asked for there.
    if (width >= 3) {
        for (std::string_view line : lines_of(plain)) EXPECT_LE(columns(line), width) << "line: " << line;
    }
}

TEST(MarkdownProperties, SampleDocumentAtEveryWidth) {
    // Starts at 0 so that the widths too small for wrapping are run as well; the call after the
    // loop adds the largest value a uint16_t holds.
    for (std::uint16_t width = 0; width <= 160; ++width) check_properties(kSampleDocument, width);
    check_properties(kSampleDocument, 65535);
}

TEST(MarkdownProperties, SampleDocumentAtFiftyColumns) {
    const std::string plain = tov::render_markdown_help(kSampleDocument, 50, false);
    // The title has 10 columns, so (50 - 10) / 2 = 20 blanks come before it. With its two line
    // feeds that makes the 32 bytes compared.
    EXPECT_EQ(plain.substr(0, 32), std::string(20, ' ') + "key_artist\n\n");
    EXPECT_NE(plain.find("\xE2\x94\x9C"), std::string::npos);  // the heading rule
}

TEST(MarkdownProperties, EveryLongHelpDocument) {
    constexpr std::uint16_t kWidths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 20, 25, 30, 40, 50, 64, 80, 100, 132, 200};
    for (std::size_t m = 0; m < tov::kMethodCount; ++m) {
        // The cast relies on the methods being numbered from 0 without gaps up to kMethodCount.
        const auto method = static_cast<tov::Method>(m);
        SCOPED_TRACE(tov::method_name(method));
        const std::string_view markdown = tov::long_help_markdown(method);
        for (std::uint16_t width : kWidths) check_properties(markdown, width);
        // One faulty document would fail at many widths; stopping after it keeps the report
        // readable, and the trace names the method.
        if (testing::Test::HasFailure()) break;
    }
}

TEST(MarkdownProperties, OneMethodAtTheConsoleWidth) {
    const std::string_view markdown = tov::long_help_markdown(tov::Method::key_artist);
    // The expected text is rendered at the width measured here, so the test holds on any console.
    // The fixed layout is checked separately at 50 columns.
    EXPECT_EQ(tov::render_method_long_help(tov::Method::key_artist, false),
              tov::render_markdown_help(markdown, tov::platform::console_width(), false));
    const std::string fifty = tov::render_markdown_help(markdown, 50, false);
    EXPECT_EQ(fifty.substr(0, 32), std::string(20, ' ') + "key_artist\n\n");
}

// Texts drawn from the characters that mean something to the renderer.
TEST(MarkdownProperties, RandomTexts) {
    // "\n" is listed twice to make line breaks more frequent, since many of the marks have a
    // meaning only at the start of a line.
    constexpr std::string_view kPieces[] = {
        "#",  "# ",  "#### ", "* ", " * ",  "   * ", "> ", ">", "|", "| ", "---", "-",  "```", "    ", "\t",
        "*",  "**",  "~~",    "~",  "`",    "\\",   "\\|", " ", "  ", "a", "bc",  "defghijklmnop",
        "\xF0\x9F\x94\xB4", "e\xCC\x81", "\xE3\x83\x8F", "\xE2\x80\xA6", "\r\n", "\n", "\n", "\r"};
    // A fixed seed makes a failing round come back on the next run with the same standard library.
    std::mt19937 random(20261221);
    // Both bounds of the distribution are inclusive, hence the - 1; without it pick could index
    // one past the table.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<std::size_t> length(0, 80);
    // Starts at 3 so that the line-width check in check_properties applies in every round.
    std::uniform_int_distribution<int> width(3, 40);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        // A length of 0 leaves the text empty, which is a case worth drawing too.
        for (std::size_t n = length(random); n > 0; --n) text += kPieces[pick(random)];
        SCOPED_TRACE(testing::Message() << "text: \"" << text << "\"");
        check_properties(text, static_cast<std::uint16_t>(width(random)));
        if (testing::Test::HasFailure()) break;
    }
}

}  // namespace
