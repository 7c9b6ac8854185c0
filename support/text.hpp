// Text utilities shared by the command line, the configuration and the reader.
// Each failure text is part of the program's user interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tov::text {

// ---- integers -----------------------------------------------------------
// Decimal digits with at most one leading "+" (a "-" too for signed types).
// Reasons: "cannot parse integer from empty string", "invalid digit found in
// string", "number too large to fit in target type", "number too small to
// fit in target type".
Result<std::uint64_t> parse_u64(std::string_view s);
Result<std::uint32_t> parse_u32(std::string_view s);
Result<std::uint8_t> parse_u8(std::string_view s);
Result<std::int64_t> parse_i64(std::string_view s);

// ---- floats -------------------------------------------------------------
// The 64-bit float grammar of the command line and the configuration:
// optional sign, digits with optional fraction and exponent, or inf,
// infinity, nan in any letter case. Reasons: "invalid float literal",
// "cannot parse float from empty string".
Result<double> parse_f64(std::string_view s);

// The shortest plain decimal that reads back as the same double: never an
// exponent, no trailing ".0" (2.0 -> "2", 1e20 -> "100000000000000000000",
// -1e-7 -> "-0.0000001", -0.0 -> "-0", "inf", "-inf", "NaN").
std::string format_shortest(double v);
// The same for a 32-bit float (shortest digits that read back as that float).
std::string format_shortest(float v);

// ---- UTF-8 --------------------------------------------------------------
// Checks that the bytes are UTF-8. Reasons: "invalid utf-8 sequence of {n}
// bytes from index {i}", "incomplete utf-8 byte sequence from index {i}".
Result<void> validate_utf8(std::string_view bytes);
bool is_utf8(std::string_view bytes);
// Replaces each invalid sequence by U+FFFD (maximal subparts).
std::string utf8_lossy(std::string_view bytes);

// ---- debug quoting ------------------------------------------------------
// Appends the text between double quotation marks with the escapes of the
// program's debug text: \" \\ \n \r \t \0, other control characters and
// non-printable characters as \u{hex}.
void append_debug_quoted(std::string& out, std::string_view text);

// ---- Base64 -------------------------------------------------------------
// Standard alphabet, padded with "=". Appends to out.
void append_base64(std::string& out, std::string_view bytes);

}  // namespace tov::text
