// Text utilities shared by the command line, the configuration and the reader.
// Each failure text is part of the program's user interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tov::text {

// ---- ASCII letter case --------------------------------------------------
// Protocol words (schemes, header names, "inf") ignore the case of ASCII
// letters only; every other byte must match as it is.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}
constexpr bool starts_with_ignoring_ascii_case(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equals_ignoring_ascii_case(s.substr(0, prefix.size()), prefix);
}

// ---- hexadecimal --------------------------------------------------------
// The value of a hexadecimal digit in either case, -1 for any other
// character (an int, so that a reader's end-of-input marker passes too).
constexpr int hex_digit_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ---- integers -----------------------------------------------------------
// Decimal digits with at most one leading "+" (a "-" too for signed types).
// The characters are read from left to right and the first fault decides.
// Reasons: "cannot parse integer from empty string", "invalid digit found in
// string" (also a lone sign), "number too large to fit in target type",
// "number too small to fit in target type".
Result<std::uint64_t> parse_u64(std::string_view s);
Result<std::uint32_t> parse_u32(std::string_view s);
Result<std::uint8_t> parse_u8(std::string_view s);
Result<std::int64_t> parse_i64(std::string_view s);

// A signed 64-bit integer that must lie in lo..=hi: the reasons above, or
// "{n} is not in {lo}..={hi}" (for instance "101 is not in 0..=100").
Result<std::int64_t> parse_i64_in_range(std::string_view s, std::int64_t lo, std::int64_t hi);

// Appends the decimal digits of v, without allocating.
void append_decimal(std::string& out, std::uint64_t v);

// ---- floats -------------------------------------------------------------
// The 64-bit float grammar of the command line and the configuration:
// optional "+" or "-", then digits with an optional fraction (".5" and "5."
// count, "." alone does not) and an optional exponent ("e" or "E", optional
// sign, at least one digit), or one of inf, infinity, nan in any letter case.
// No blanks anywhere. Values beyond the range become infinity or zero.
// Reasons: "invalid float literal", "cannot parse float from empty string".
Result<double> parse_f64(std::string_view s);

// The shortest plain decimal that reads back as the same double: never an
// exponent, no trailing ".0" (2.0 -> "2", 1e20 -> "100000000000000000000",
// -1e-7 -> "-0.0000001", -0.0 -> "-0", "inf", "-inf", "NaN").
std::string format_shortest(double v);
// The same for a 32-bit float (shortest digits that read back as that float).
std::string format_shortest(float v);
// format_shortest with ".0" added when a finite value shows no decimal point
// (2.0 -> "2.0", 0.5 -> "0.5", inf -> "inf"), as the reader names a float it
// found.
std::string format_with_point(double v);

// ---- UTF-8 --------------------------------------------------------------
// Checks that the bytes are UTF-8. Reasons: "invalid utf-8 sequence of {n}
// bytes from index {i}", "incomplete utf-8 byte sequence from index {i}",
// where {i} is the index of the first byte of the faulty sequence and {n}
// the length of its longest start that could still have been valid (1 to 3).
Result<void> validate_utf8(std::string_view bytes);
bool is_utf8(std::string_view bytes);
// Replaces each invalid sequence by U+FFFD (maximal subparts).
std::string utf8_lossy(std::string_view bytes);

// The check of bytes that arrive in pieces, each piece looked at once, as it
// is added and still in the cache. A sequence cut off at the end of what has
// arrived waits for the rest of it.
class Utf8Check {
public:
    // `bytes` is everything so far; earlier calls were given a prefix of it.
    void add(std::string_view bytes);
    // Whether `bytes`, once all have arrived, are UTF-8.
    bool valid(std::string_view bytes) const { return !broken_ && checked_ == bytes.size(); }

private:
    std::size_t checked_ = 0;
    bool broken_ = false;
};

// One character read from UTF-8. An invalid or truncated sequence reads as
// one byte with `valid` false, so a scan always moves on.
struct Utf8Char {
    char32_t code = 0;
    std::uint8_t length = 1;
    bool valid = false;
};
Utf8Char decode_utf8(std::string_view text, std::size_t at);
// Appends the UTF-8 form of a code point (at most U+10FFFF).
void append_utf8(std::string& out, char32_t cp);

// ---- debug quoting ------------------------------------------------------
// Appends the text between double quotation marks with the escapes of the
// program's debug text: \" \\ \n \r \t \0, and as \u{hex} (lower case) the
// other characters that can't be seen on their own (control, format,
// private-use and unassigned characters, separators other than the space)
// or that would merge into the one before them (combining marks); see
// support/debug_escapes.def. Each byte of a sequence that is not UTF-8 shows
// as \x and two hexadecimal digits (lower case).
void append_debug_quoted(std::string& out, std::string_view text);
// The same escapes for text shown inside a message rather than quoted: no
// quotation marks around it, and " and \ stay as they are.
std::string debug_escaped(std::string_view text);

// ---- control characters -------------------------------------------------
// Appends the text with each control character but the tab (U+0000 to
// U+001F, U+007F) written as \u and four hexadecimal digits (lower case), so
// that text a peer sent can't drive the terminal; every other byte as it is.
void append_control_escaped(std::string& out, std::string_view text);

// ---- Base64 -------------------------------------------------------------
// Standard alphabet, padded with "=". Appends to out.
void append_base64(std::string& out, std::string_view bytes);

}  // namespace tov::text
