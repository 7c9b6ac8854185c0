/*
 * Checks the text helpers of tov::text with tables of input and expected output: UTF-8 validation,
 * decoding and repair, escaping for display, Base64 and decimal digits. The append functions are
 * called on a string that already holds text, which shows that they add to it and don't replace
 * it. The case-folding and hex helpers are checked by static_assert, so a wrong result there stops
 * the build instead of failing a run.
 */
#include "support/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// ---- UTF-8 --------------------------------------------------------------

struct Utf8Case {
    // A view made from a plain literal ends at the first zero byte, so rows that contain one use
    // the sv suffix.
    std::string_view bytes;
    const char* error;  // nullptr: valid
};
// "Invalid" means that a byte can't stand where it is, and the count covers the bytes that were
// still a good start: in "a\xe2\x82x" the x breaks a sequence of 2 bytes begun at index 1.
// "Incomplete" means that the input ended while the sequence could still become valid. "\xe0\x80"
// ends early too, but 80 can never follow E0, so it is invalid with 1 byte. Some literals are
// split because a hex escape would swallow the hex digits after it.
constexpr Utf8Case kUtf8[] = {
    {"", nullptr},
    {"abc", nullptr},
    {"\0"sv, nullptr},
    {"\xc3\xa9", nullptr},              // U+00E9
    {"\xe2\x82\xac", nullptr},          // U+20AC
    {"\xef\xbf\xbf", nullptr},          // U+FFFF
    {"\xf0\x9f\x98\x80", nullptr},      // U+1F600
    {"\xf4\x8f\xbf\xbf", nullptr},      // U+10FFFF
    {"\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
    {"ab\xff", "invalid utf-8 sequence of 1 bytes from index 2"},
    {"\xc0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},       // overlong
    {"\xc1\xbf", "invalid utf-8 sequence of 1 bytes from index 0"},       // overlong
    {"\xe0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},   // overlong
    {"\xed\xa0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},   // surrogate
    {"\xf0\x8f\xbf\xbf", "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong
    {"\xf4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // above U+10FFFF
    {"\xf5\x80\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
    {"\xe2x", "invalid utf-8 sequence of 1 bytes from index 0"},
    {"a\xe2\x82x", "invalid utf-8 sequence of 2 bytes from index 1"},
    {"\xf0\x9f\x98x", "invalid utf-8 sequence of 3 bytes from index 0"},
    {"\xe0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
    {"\xc2", "incomplete utf-8 byte sequence from index 0"},
    {"a\xe2\x82", "incomplete utf-8 byte sequence from index 1"},
    {"\xc3\xa9\xf0\x9f\x98", "incomplete utf-8 byte sequence from index 2"},
    // Runs of ASCII longer than a machine word, before and after the fault.
    {"0123456789abcdefg\xff", "invalid utf-8 sequence of 1 bytes from index 17"},
    {"01234567\xc3\xa9" "89abcdef\xc3", "incomplete utf-8 byte sequence from index 18"},
    {"0123456789abcdef\xe6\x97\xa5" "0123456789abcdef", nullptr},
};

TEST(Utf8, ValidationNamesTheFaultAndItsIndex) {
    for (const auto& c : kUtf8) {
        auto r = tov::text::validate_utf8(c.bytes);
        // The yes-or-no function must agree with the one that explains the fault, on each row.
        EXPECT_EQ(tov::text::is_utf8(c.bytes), c.error == nullptr);
        if (c.error == nullptr) {
            EXPECT_TRUE(r.ok()) << r.error().message;
        } else {
            ASSERT_FALSE(r.ok()) << c.error;
            EXPECT_EQ(r.error().message, c.error);
        }
    }
}

// A fault is reported as code 0 and length 1, so a caller that steps by length still moves on and
// looks at the next byte by itself.
struct DecodeCase {
    std::string_view bytes;
    char32_t code;
    unsigned length;
    bool valid;
};
constexpr DecodeCase kDecodes[] = {
    {"a", U'a', 1, true},
    {"\xc3\xa9", 0xE9, 2, true},
    {"\xe6\x97\xa5", 0x65E5, 3, true},
    {"\xf0\x9f\x98\x80", 0x1F600, 4, true},
    {"\xff", 0, 1, false},
    {"\xc0\xaf", 0, 1, false},          // overlong
    {"\xed\xa0\x80", 0, 1, false},      // surrogate
    {"\xf4\x90\x80\x80", 0, 1, false},  // above U+10FFFF
    {"\xe6\x97", 0, 1, false},          // cut short
};

TEST(Utf8, DecodingReadsOneCharacterOrOneFaultyByte) {
    for (const auto& c : kDecodes) {
        const auto got = tov::text::decode_utf8(c.bytes, 0);
        EXPECT_EQ(got.code, c.code) << c.bytes;
        EXPECT_EQ(got.length, c.length) << c.bytes;
        EXPECT_EQ(got.valid, c.valid) << c.bytes;
        // Only valid rows can make the way back: encoding the character must give the same bytes.
        if (c.valid) {
            std::string encoded;
            tov::text::append_utf8(encoded, c.code);
            EXPECT_EQ(encoded, c.bytes);
        }
    }
}

struct LossyCase {
    std::string_view bytes;
    std::string_view text;
};
// The replacement is U+FFFD, the bytes EF BF BD. A good start that breaks off is replaced as one:
// E2 82 before x gives a single mark. ED A0 80 gives three, since A0 can't follow ED and neither
// A0 nor 80 can begin a character. This differs from decode_utf8, which steps over a faulty
// sequence byte by byte.
constexpr LossyCase kLossy[] = {
    {"plain \xc3\xa9", "plain \xc3\xa9"},
    {"a\xff" "b", "a\xef\xbf\xbd" "b"},
    {"\xe2\x82x", "\xef\xbf\xbdx"},
    {"\xf0\x9f\x98", "\xef\xbf\xbd"},
    {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"\xc3\xa9\xc3", "\xc3\xa9\xef\xbf\xbd"},
};

TEST(Utf8, LossyReplacesEachMaximalFaultySequence) {
    for (const auto& c : kLossy) EXPECT_EQ(tov::text::utf8_lossy(c.bytes), c.text);
}

// ---- debug quoting ------------------------------------------------------

struct QuoteCase {
    std::string_view text;
    std::string_view quoted;
};
constexpr QuoteCase kQuotes[] = {
    {"tovarine-cli", R"("tovarine-cli")"},
    {"", R"("")"},
    {"a\"b", R"("a\"b")"},
    {"a\\b", R"("a\\b")"},
    {"'", R"("'")"},
    {"\t\r\n", R"("\t\r\n")"},
    {"\0"sv, R"("\0")"},
    {"\x01", R"("\u{1}")"},
    {"\x1b[1m", R"("\u{1b}[1m")"},
    {"\x7f", R"("\u{7f}")"},
    {"\xc2\x85", R"("\u{85}")"},
    {"a b", R"("a b")"},
    {"\xc2\xa0", R"("\u{a0}")"},
    {"\xc2\xad", R"("\u{ad}")"},
    {"\xe2\x80\x8b", R"("\u{200b}")"},
    {"\xe2\x80\xa8", R"("\u{2028}")"},
    {"\xe2\x80\xae", R"("\u{202e}")"},
    {"\xef\xbb\xbf", R"("\u{feff}")"},
    {"\xee\x80\x80", R"("\u{e000}")"},
    {"\xef\xbf\xbe", R"("\u{fffe}")"},
    {"\xf3\xa0\x80\x81", R"("\u{e0001}")"},
    {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},
    {"\xe6\x97\xa5\xe6\x9c\xac", "\"\xe6\x97\xa5\xe6\x9c\xac\""},
    {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
    {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
    {"e\xcc\x81", R"("e\u{301}")"},               // combining acute accent
    {"\xe2\x80\x8c", R"("\u{200c}")"},              // zero-width non-joiner
    {"\xef\xb8\x8f", R"("\u{fe0f}")"},              // variation selector
    {"\xcd\xb8", R"("\u{378}")"},                   // unassigned
    {"\xe3\x80\x80", R"("\u{3000}")"},              // ideographic space
    {"\xe2\x82\xac~", "\"\xe2\x82\xac~\""},
    // Bytes that are not UTF-8, each as it was.
    {"a\x8b" "b", R"("a\x8bb")"},
    {"\xe2\x82x", R"("\xe2\x82x")"},
    {"\xed\xa0\x80", R"("\xed\xa0\x80")"},
    {"\xc3", R"("\xc3")"},
};

TEST(DebugQuoted, EscapesQuotesBackslashesAndWhatCannotBeSeen) {
    for (const auto& c : kQuotes) {
        std::string out = "Str(";
        tov::text::append_debug_quoted(out, c.text);
        EXPECT_EQ(out, "Str(" + std::string(c.quoted)) << c.quoted;
    }
}

// The same escapes inside a message: no quotes around, quotes and
// backslashes as they are.
struct EscapeCase {
    std::string_view text;
    std::string_view shown;
};
// Since backslashes stay single, this form can't be turned back: a tab and the two characters \t
// look the same in it. U+009B is a control character that terminals may take for ESC [, and U+202E
// reverses the direction of the text after it, so both must be shown as escapes.
constexpr EscapeCase kEscapes[] = {
    {"plain", "plain"},
    {"", ""},
    {"C:\\dir \"x\" 'y'", "C:\\dir \"x\" 'y'"},
    {"\x1b[2J", R"(\u{1b}[2J)"},
    {"a\tb\r\n\0"sv, R"(a\tb\r\n\0)"},
    {"\xc2\x9b" "1m", R"(\u{9b}1m)"},
    {"\xe2\x80\xae" "evil", R"(\u{202e}evil)"},
    {"\x8b", R"(\x8b)"},
    {"-\xff\xfe", R"(-\xff\xfe)"},
    {"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80", "\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80"},
};

TEST(DebugEscaped, EscapesWhatCannotBeSeenAndKeepsTheRest) {
    for (const auto& c : kEscapes) EXPECT_EQ(tov::text::debug_escaped(c.text), c.shown) << c.shown;
}

// ---- Base64 -------------------------------------------------------------

struct Base64Case {
    std::string_view bytes;
    std::string_view encoded;
};
// The rows from "f" to "foobar" go through the three possible remainders of the length by 3, which
// give two, one or no padding signs. The bytes FB FF give the six-bit groups 62, 63 and 60, thus
// "+/8" and one "="; this pins the two characters in which the URL-safe alphabet differs.
constexpr Base64Case kBase64[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"user:pass", "dXNlcjpwYXNz"},
    {"my_username:Qm7tLx!#&Rbe*@", "bXlfdXNlcm5hbWU6UW03dEx4ISMmUmJlKkA="},
    {"\0"sv, "AA=="},
    {"\xff\xfe\xfd", "//79"},
    {"\xfb\xff", "+/8="},
    {"\xc3\xa9", "w6k="},
};

TEST(Base64, StandardAlphabetWithPadding) {
    for (const auto& c : kBase64) {
        // The six characters already in the string must not count towards the groups of three or
        // the padding.
        std::string out = "Basic ";
        tov::text::append_base64(out, c.bytes);
        EXPECT_EQ(out, "Basic " + std::string(c.encoded));
    }
}


struct DecimalCase {
    std::uint64_t value;
    std::string_view text;
};
// Zero must still give one digit, and the last row is the 64-bit maximum with its 20 digits.
constexpr DecimalCase kDecimals[] = {
    {0, "0"},
    {7, "7"},
    {1000, "1000"},
    {18446744073709551615ull, "18446744073709551615"},
};

TEST(Decimal, AppendsTheDigits) {
    for (const auto& c : kDecimals) {
        std::string out = "id ";
        tov::text::append_decimal(out, c.value);
        EXPECT_EQ(out, "id " + std::string(c.text));
    }
}

}  // namespace

// Only ASCII letters fold: "É" and "é" stay different.
static_assert(tov::text::equals_ignoring_ascii_case("Content-Type", "content-type"));
static_assert(tov::text::equals_ignoring_ascii_case("%2E", "%2e"));
// The last bytes, 89 and A9, differ by 0x20 just as "A" and "a" do. A fold that set this bit on
// any byte would wrongly take the two as equal.
static_assert(!tov::text::equals_ignoring_ascii_case("\xc3\x89", "\xc3\xa9"));
// Equality needs the same length; a shared beginning is not enough.
static_assert(!tov::text::equals_ignoring_ascii_case("inf", "infinity"));
static_assert(tov::text::starts_with_ignoring_ascii_case("HTTPS://host", "https://"));
// A text shorter than the prefix gives false and must not be read past its end.
static_assert(!tov::text::starts_with_ignoring_ascii_case("http", "http://"));

static_assert(tov::text::hex_digit_value('0') == 0);
static_assert(tov::text::hex_digit_value('9') == 9);
static_assert(tov::text::hex_digit_value('a') == 10 && tov::text::hex_digit_value('F') == 15);
// These are the neighbours of the accepted ranges: "g" follows "f", and "/" comes just before "0".
static_assert(tov::text::hex_digit_value('g') == -1 && tov::text::hex_digit_value('/') == -1);
static_assert(tov::text::hex_digit_value(-1) == -1);
