// Reading UTF-8 and counting the terminal columns of help text.
#include <gtest/gtest.h>

#include <string_view>

#include "catalogue/display_width.hpp"
#include "support/text.hpp"

namespace {

// Valid rows must give the code point and the byte count; the invalid ones cover stray, overlong,
// surrogate, out-of-range and cut-short input.
TEST(DecodeUtf8, Table) {
    struct Case {
        std::string_view bytes;
        char32_t code;  // meaningful only when valid
        unsigned length;
        bool valid;
    };
    // The invalid rows expect length 1 even when more bytes follow, so a reader that advances by
    // length passes one bad byte and tries again at the next.
    constexpr Case kCases[] = {
        {"a", U'a', 1, true},
        {"\xC3\xA9", 0xE9, 2, true},
        {"\xE2\x9F\xA1", 0x27E1, 3, true},
        {"\xF0\x9F\x9F\xA2", 0x1F7E2, 4, true},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
        {"\x80", 0, 1, false},          // a continuation byte alone
        {"\xC0\x80", 0, 1, false},      // overlong
        {"\xE0\x80\x80", 0, 1, false},  // overlong
        {"\xED\xA0\x80", 0, 1, false},  // a surrogate
        {"\xF4\x90\x80\x80", 0, 1, false},
        {"\xF5\x80\x80\x80", 0, 1, false},
        {"\xE2\x9F", 0, 1, false},  // cut short
        {"\xE2" "a\xA1", 0, 1, false},
    };
    for (const Case& c : kCases) {
        const tov::text::Utf8Char got = tov::text::decode_utf8(c.bytes, 0);
        EXPECT_EQ(got.valid, c.valid) << testing::PrintToString(c.bytes);
        EXPECT_EQ(got.length, c.length) << testing::PrintToString(c.bytes);
        if (c.valid) {
            EXPECT_EQ(static_cast<unsigned>(got.code), static_cast<unsigned>(c.code)) << testing::PrintToString(c.bytes);
        }
    }
}

TEST(CharWidth, Table) {
    struct Case {
        char32_t code;
        int width;
    };
    // Control characters, combining marks, the joiner, the variation selector and the skin-tone
    // modifier take no column; Chinese, Korean and full-width characters and the colour emoji take
    // two.
    constexpr Case kCases[] = {
        {U'a', 1},     {0x1B, 0},     {0x7F, 0},     {0x9F, 0},     {0xA0, 1},
        {0x0301, 0},   {0x200D, 0},   {0xFE0F, 0},   {0x1F3FB, 0},
        {0x2026, 1},   {0x2015, 1},   {0x2500, 1},   {0x2590, 1},   {0x27E1, 1},
        {0x4E2D, 2},   {0xAC00, 2},   {0xFF01, 2},   {0x20000, 2},
        {0x1F7E2, 2},  {0x1F7E1, 2},  {0x1F534, 2},  {0x2705, 2},
    };
    for (const Case& c : kCases) EXPECT_EQ(tov::char_width(c.code), c.width) << std::hex << static_cast<unsigned>(c.code);
}

TEST(DisplayWidth, Table) {
    struct Case {
        std::string_view text;
        std::size_t width;
    };
    // The green circle counts 2, the blank 1 and "Stable" 6, which makes 9. A byte that cannot be
    // decoded counts one column, so the cut-short pair E2 9F gives 2, in step with the length of 1
    // that decode_utf8 reports for it.
    constexpr Case kCases[] = {
        {"", 0},
        {"key_artist", 10},
        {"\U0001F7E2 Stable", 9},
        {"e\u0301", 1},
        {"\u4E2D\u6587", 4},
        {"a\xFF" "b", 3},
        {"\xE2\x9F", 2},
    };
    for (const Case& c : kCases) EXPECT_EQ(tov::display_width(c.text), c.width) << c.text;
}

}  // namespace
