#include "support/text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tov::text {

// ==== integers ===========================================================

namespace {

constexpr const char* kIntEmpty = "cannot parse integer from empty string";
constexpr const char* kIntInvalid = "invalid digit found in string";
constexpr const char* kIntTooLarge = "number too large to fit in target type";
constexpr const char* kIntTooSmall = "number too small to fit in target type";

// One walk for every integer type. The digits are taken left to right and
// the first fault wins: a non-digit is reported even after an overflow that
// would only have shown at a later digit, and an overflow is reported before
// a bad character that follows it.
template <class T>
Result<T> parse_integer(std::string_view s) {
    if (s.empty()) return fail(kIntEmpty);
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
        // A lone sign is not a number; a "-" is a bad digit for unsigned types.
        if (s.empty() || (negative && !std::numeric_limits<T>::is_signed)) return fail(kIntInvalid);
    }
    T value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return fail(kIntInvalid);
        const T digit = static_cast<T>(c - '0');
        if (negative) {
            if (value < (std::numeric_limits<T>::min() + digit) / 10) return fail(kIntTooSmall);
            value = static_cast<T>(value * 10 - digit);
        } else {
            if (value > (std::numeric_limits<T>::max() - digit) / 10) return fail(kIntTooLarge);
            value = static_cast<T>(value * 10 + digit);
        }
    }
    return value;
}

}  // namespace

Result<std::uint64_t> parse_u64(std::string_view s) { return parse_integer<std::uint64_t>(s); }
Result<std::uint32_t> parse_u32(std::string_view s) { return parse_integer<std::uint32_t>(s); }
Result<std::uint8_t> parse_u8(std::string_view s) { return parse_integer<std::uint8_t>(s); }
Result<std::int64_t> parse_i64(std::string_view s) { return parse_integer<std::int64_t>(s); }

Result<std::int64_t> parse_i64_in_range(std::string_view s, std::int64_t lo, std::int64_t hi) {
    auto n = parse_i64(s);
    if (!n) return n;
    if (*n < lo || *n > hi) {
        return fail(std::to_string(*n) + " is not in " + std::to_string(lo) + "..=" + std::to_string(hi));
    }
    return n;
}

// ==== floats =============================================================

namespace {

constexpr const char* kFloatEmpty = "cannot parse float from empty string";
constexpr const char* kFloatInvalid = "invalid float literal";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Exponents beyond this already give zero or infinity for any digit count the
// program can hold, so larger ones are clamped instead of overflowing.
constexpr long kExponentClamp = 1'000'000'000;

}  // namespace

Result<double> parse_f64(std::string_view s) {
    if (s.empty()) return fail(kFloatEmpty);
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    const double sign = negative ? -1.0 : 1.0;
    if (equals_ignoring_ascii_case(s, "inf") || equals_ignoring_ascii_case(s, "infinity")) {
        return sign * std::numeric_limits<double>::infinity();
    }
    if (equals_ignoring_ascii_case(s, "nan")) return std::numeric_limits<double>::quiet_NaN();

    // digits [. digits] [(e|E) [sign] digits], at least one mantissa digit.
    std::size_t i = 0;
    const std::size_t int_begin = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    const std::string_view int_digits = s.substr(int_begin, i - int_begin);
    std::string_view frac_digits;
    if (i < s.size() && s[i] == '.') {
        const std::size_t frac_begin = ++i;
        while (i < s.size() && is_digit(s[i])) ++i;
        frac_digits = s.substr(frac_begin, i - frac_begin);
    }
    if (int_digits.empty() && frac_digits.empty()) return fail(kFloatInvalid);
    long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
        if (i == s.size() || !is_digit(s[i])) return fail(kFloatInvalid);
        while (i < s.size() && is_digit(s[i])) {
            if (exponent < kExponentClamp) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (exp_negative) exponent = -exponent;
    }
    if (i != s.size()) return fail(kFloatInvalid);

    // Where the first significant digit stands decides, when the value is out
    // of range, whether it ran over (infinity) or under (zero).
    long leading_exponent = 0;
    if (auto nz = int_digits.find_first_not_of('0'); nz != std::string_view::npos) {
        leading_exponent = static_cast<long>(int_digits.size() - nz) - 1;
    } else if (auto fz = frac_digits.find_first_not_of('0'); fz != std::string_view::npos) {
        leading_exponent = -static_cast<long>(fz) - 1;
    } else {
        return sign * 0.0;
    }

    // The checked text in one canonical form for the correctly rounded
    // conversion of the standard library.
    std::string canonical;
    canonical.reserve(int_digits.size() + frac_digits.size() + 16);
    canonical.append(int_digits.empty() ? std::string_view("0") : int_digits);
    if (!frac_digits.empty()) {
        canonical.push_back('.');
        canonical.append(frac_digits);
    }
    canonical.push_back('e');
    canonical.append(std::to_string(exponent));
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value,
                                           std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        value = leading_exponent + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || ptr != canonical.data() + canonical.size()) {
        return fail(kFloatInvalid);
    }
    return sign * value;
}

namespace {

// Lays out the shortest scientific digits ("d.ddde±x") as a plain decimal.
template <class F>
std::string plain_decimal(F v) {
    if (v != v) return "NaN";
    if (v == std::numeric_limits<F>::infinity()) return "inf";
    if (v == -std::numeric_limits<F>::infinity()) return "-inf";
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific);
    const std::string_view sci(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));

    std::string out;
    std::size_t i = 0;
    if (sci[i] == '-') {
        out.push_back('-');
        ++i;
    }
    std::string digits;
    for (; i < sci.size() && sci[i] != 'e'; ++i) {
        if (sci[i] != '.') digits.push_back(sci[i]);
    }
    int exponent = 0;
    std::from_chars(sci.data() + i + 1 + (sci[i + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

    const int point = exponent + 1;  // digits standing before the decimal point
    const int count = static_cast<int>(digits.size());
    if (point <= 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-point), '0');
        out.append(digits);
    } else if (point >= count) {
        out.append(digits);
        out.append(static_cast<std::size_t>(point - count), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(point));
    }
    return out;
}

}  // namespace

std::string format_shortest(double v) { return plain_decimal(v); }
std::string format_shortest(float v) { return plain_decimal(v); }

std::string format_with_point(double v) {
    std::string out = plain_decimal(v);
    const bool finite = v == v && v != std::numeric_limits<double>::infinity() &&
                        v != -std::numeric_limits<double>::infinity();
    if (finite && out.find('.') == std::string::npos) out.append(".0");
    return out;
}

// ==== UTF-8 ==============================================================

namespace {

struct Utf8Fault {
    std::size_t index;   // first byte of the faulty sequence
    std::size_t length;  // 0: the text ended inside a sequence
};

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Reads the sequence starting at i: true with *len set, or false with the
// fault. The second byte's range depends on the first so that overlong
// forms, surrogates and values above U+10FFFF fail at the second byte.
bool decode_step(std::string_view s, std::size_t i, std::size_t* len, Utf8Fault* fault) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        *len = 1;
        return true;
    }
    std::size_t width = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        width = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        width = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        width = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        *fault = {i, 1};
        return false;
    }
    for (std::size_t k = 1; k < width; ++k) {
        if (i + k >= s.size()) {
            *fault = {i, 0};
            return false;
        }
        const auto b = static_cast<unsigned char>(s[i + k]);
        const bool ok = k == 1 ? (b >= lo && b <= hi) : is_continuation(b);
        if (!ok) {
            *fault = {i, k};
            return false;
        }
    }
    *len = width;
    return true;
}

// Decodes the sequence at i (already known to be valid) into a code point.
char32_t decode_valid(std::string_view s, std::size_t i, std::size_t len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (len == 1) return b0;
    char32_t cp = b0 & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

constexpr char32_t kReplacement = 0xFFFD;

// Replies and command lines are mostly ASCII: whole blocks of it are passed
// over at once, from i to the block holding the next other byte.
std::size_t skip_ascii_words(std::string_view s, std::size_t i) {
#if defined(__SSE2__)
    // Sixteen bytes a load (SSE2 is part of every x86-64), two loads a step.
    for (; i + 32 <= s.size(); i += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i + 16));
        if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0) break;
    }
#endif
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        if (w & kHighBits) break;
    }
    return i;
}

}  // namespace

Utf8Char decode_utf8(std::string_view text, std::size_t at) {
    std::size_t len = 0;
    Utf8Fault fault{};
    if (!decode_step(text, at, &len, &fault)) return {};
    return {decode_valid(text, at, len), static_cast<std::uint8_t>(len), true};
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

Result<void> validate_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        i = skip_ascii_words(bytes, i);
        if (i == bytes.size()) break;
        std::size_t len = 0;
        Utf8Fault fault{};
        if (!decode_step(bytes, i, &len, &fault)) {
            if (fault.length == 0) {
                return fail("incomplete utf-8 byte sequence from index " + std::to_string(fault.index));
            }
            return fail("invalid utf-8 sequence of " + std::to_string(fault.length) + " bytes from index " +
                        std::to_string(fault.index));
        }
        i += len;
    }
    return {};
}

bool is_utf8(std::string_view bytes) { return validate_utf8(bytes).ok(); }

void Utf8Check::add(std::string_view bytes) {
    std::size_t i = checked_;
    while (!broken_ && i < bytes.size()) {
        i = skip_ascii_words(bytes, i);
        if (i == bytes.size()) break;
        std::size_t len = 0;
        Utf8Fault fault{};
        if (!decode_step(bytes, i, &len, &fault)) {
            // Cut off by the end of what has arrived: the next piece decides.
            if (fault.length == 0) break;
            broken_ = true;
            break;
        }
        i += len;
    }
    checked_ = i;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t len = 0;
        Utf8Fault fault{};
        if (decode_step(bytes, i, &len, &fault)) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            append_utf8(out, kReplacement);
            i += fault.length == 0 ? bytes.size() - i : fault.length;
        }
    }
    return out;
}

// ==== debug quoting ======================================================

namespace {

struct CodeRange {
    char32_t first, last;
};

// Characters that the debug text shows as \u{...}: those that can't be
// seen on their own and those that would merge into the character before
// them. Sorted, for the binary search.
constexpr CodeRange kEscaped[] = {
#define ESCAPED(first, last) {first, last},
#include "support/debug_escapes.def"
#undef ESCAPED
};

bool is_escaped(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return false;
    const auto* it = std::upper_bound(std::begin(kEscaped), std::end(kEscaped), cp,
                                      [](char32_t c, const CodeRange& r) { return c < r.first; });
    return it != std::begin(kEscaped) && cp <= (it - 1)->last;
}

}  // namespace

namespace {

// The one escaping rule of text the program did not write. `quoted`: the text
// stands between double quotation marks, so those and the backslash are
// escaped as well.
void append_escaped(std::string& out, std::string_view text, bool quoted) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t len = 0;
        Utf8Fault fault{};
        if (!decode_step(text, i, &len, &fault)) {
            // Each byte of a sequence that is not UTF-8, as it was.
            len = fault.length == 0 ? text.size() - i : fault.length;
            for (std::size_t k = 0; k < len; ++k) {
                const auto b = static_cast<unsigned char>(text[i + k]);
                out.append("\\x");
                out.push_back(kHex[b >> 4]);
                out.push_back(kHex[b & 0xF]);
            }
            i += len;
            continue;
        }
        const char32_t cp = decode_valid(text, i, len);
        switch (cp) {
            case '"':
            case '\\':
                if (quoted) out.push_back('\\');
                out.push_back(static_cast<char>(cp));
                break;
            case '\t': out.append("\\t"); break;
            case '\r': out.append("\\r"); break;
            case '\n': out.append("\\n"); break;
            case '\0': out.append("\\0"); break;
            default:
                if (is_escaped(cp)) {
                    out.append("\\u{");
                    bool started = false;
                    for (int shift = 20; shift >= 0; shift -= 4) {
                        const unsigned nibble = (cp >> shift) & 0xF;
                        if (nibble != 0 || started || shift == 0) {
                            out.push_back(kHex[nibble]);
                            started = true;
                        }
                    }
                    out.push_back('}');
                } else {
                    out.append(text.substr(i, len));
                }
        }
        i += len;
    }
}

}  // namespace

void append_debug_quoted(std::string& out, std::string_view text) {
    out.push_back('"');
    append_escaped(out, text, true);
    out.push_back('"');
}

std::string debug_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text, false);
    return out;
}

// ==== control characters =================================================

void append_control_escaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7F) {
            out.append("\\u00");
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 0xF]);
        } else {
            out.push_back(c);
        }
    }
}

// ==== decimal ============================================================

void append_decimal(std::string& out, std::uint64_t v) {
    char buf[20];  // the digits of 2^64 - 1
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// ==== Base64 =============================================================

void append_base64(std::string& out, std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Reserving first means no reallocation happens once encoded bytes are in
    // the buffer, so a caller that wipes `out` afterwards wipes every copy.
    out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16 |
                                static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back(kAlphabet[n & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(n >> 6) & 63] : '=');
        out.push_back('=');
    }
}

}  // namespace tov::text
