// The strict JSON reader under every reply validator: a cursor over the body
// bytes, one scratch buffer, and the nesting budget. Its messages and
// positions are what the user sees when a reply does not fit, so each one is
// fixed to the byte.
//
// Readers return true on success. On failure they record the one error of
// the reading in the reader and return false; the first failure ends the
// whole reading, so callers only pass the false upwards (after the closing
// check of a container, which may still move an unpositioned error).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tov {

// The error of a reply that does not fit: the message, and the line (from 1)
// and byte column of the place where reading stopped. Line 0 means no
// position.
struct ReaderError {
    std::string message;
    std::uint64_t line = 0;
    std::uint64_t column = 0;

    // "{message} at line L column C", or the message alone without position.
    std::string display() const;
    bool operator==(const ReaderError&) const = default;
};

namespace json {

// The fixed messages about the JSON text itself.
enum class Syntax : std::uint8_t {
    EofValue,
    EofObject,
    EofList,
    EofString,
    ExpectedColon,
    ExpectedObjectCommaOrEnd,
    ExpectedListCommaOrEnd,
    ExpectedIdent,
    ExpectedValue,
    KeyMustBeString,
    TrailingComma,
    TrailingCharacters,
    InvalidEscape,
    InvalidNumber,
    NumberOutOfRange,
    InvalidCodePoint,
    ControlCharacter,
    LoneLeadingSurrogate,
    UnexpectedEndOfHexEscape,
    RecursionLimit,
};
std::string_view syntax_text(Syntax s);

// A number as JSON classifies it: a non-negative integer that fits 64
// unsigned bits, a negative one that fits 64 signed bits (never -0), or
// anything else read as a double.
struct Number {
    enum class Class : std::uint8_t { Unsigned, Signed, Float };
    Class cls = Class::Unsigned;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
};

// What was found where another kind was expected, for the content messages.
struct Found {
    enum class Kind : std::uint8_t { String, Unsigned, Signed, Float, Bool, Null, Sequence, Map, UnitVariant };
    Kind kind = Kind::Null;
    std::string_view text;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
    bool b = false;

    static Found string(std::string_view s) { Found x; x.kind = Kind::String; x.text = s; return x; }
    static Found number(const Number& n);
    static Found of(Kind k) { Found x; x.kind = k; return x; }
};

// The content messages.
std::string invalid_type(const Found& found, std::string_view expecting);
std::string invalid_value(const Found& found, std::string_view expecting);
std::string invalid_length(std::size_t read, std::string_view expecting);
std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);
// "unknown variant `{name}`, expected {names}"; the name comes from the
// daemon and is escaped like a found string so that it stays on one line.
std::string unknown_variant(std::string_view name, const std::string_view* names, std::size_t count);

class Reader {
public:
    static constexpr std::uint8_t kNestingBudget = 128;

    explicit Reader(std::string_view body)
        : begin_(body.data()), p_(body.data()), end_(body.data() + body.size()) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // ---- cursor ----------------------------------------------------------
    bool at_end() const { return p_ == end_; }
    // The next byte, or -1 at the end of the body.
    int peek() const { return p_ == end_ ? -1 : static_cast<unsigned char>(*p_); }
    void bump() { ++p_; }
    std::size_t index() const { return static_cast<std::size_t>(p_ - begin_); }
    std::string_view body() const { return {begin_, static_cast<std::size_t>(end_ - begin_)}; }
    // The cursor and the end of the body, for readers that match bytes where
    // they stand, and the move past bytes so matched.
    const char* cursor() const { return p_; }
    const char* end() const { return end_; }
    void skip(std::size_t n) { p_ += n; }

    // Skips space, tab, line feed and carriage return; gives the next byte or
    // -1 at the end.
    int skip_ws() {
        // A local cursor: a byte read through the member could alias it.
        const char* p = p_;
        const char* const end = end_;
        for (; p != end; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c > ' ' || (c != ' ' && c != '\n' && c != '\t' && c != '\r')) {
                p_ = p;
                return c;
            }
        }
        p_ = p;
        return -1;
    }

    // ---- failures --------------------------------------------------------
    // A syntax error at the next character: the byte at the cursor is named
    // (or the last byte of the body at its end).
    bool fail_next(Syntax s);
    // A syntax error after the consumed text.
    bool fail_here(Syntax s);
    // A content error that takes its position later (fix_position).
    bool fail_later(std::string message);
    // A content error positioned after the consumed text at once.
    bool fail_now(std::string message) {
        fail_later(std::move(message));
        fix_position();
        return false;
    }
    // Gives an error still without position the current index.
    void fix_position() {
        if (!positioned_) {
            positioned_ = true;
            error_at_ = index();
        }
    }
    bool failed() const { return failed_; }
    ReaderError error() const;

    // ---- nesting budget ----------------------------------------------------
    // Takes one level at the bracket under the cursor, before it is consumed.
    bool enter() {
        if (--budget_ == 0) return fail_next(Syntax::RecursionLimit);
        return true;
    }
    void leave() { ++budget_; }

    // ---- tokens ------------------------------------------------------------
    // Checks the remaining letters of true, false or null (the first one is
    // consumed by the caller).
    bool parse_ident(const char* rest);
    // Skips blanks and consumes ":".
    bool parse_colon() {
        if (skip_ws() == ':') {
            ++p_;
            return true;
        }
        return fail_next(p_ == end_ ? Syntax::EofObject : Syntax::ExpectedColon);
    }
    // With the cursor just after an opening quote: reads the string to its
    // closing quote. The text is the body itself when there is no escape,
    // else the decoded copy in the scratch buffer (valid until the next
    // string is read).
    bool read_string(std::string_view& out) {
        if (const char* q = plain_string_end(p_, end_)) {
            out = std::string_view(p_, static_cast<std::size_t>(q - p_));
            p_ = q + 1;
            return true;
        }
        return read_string_rest(out, plain_run(p_, end_), true);
    }
    // The same, checking the syntax only.
    bool skip_string() {
        if (const char* q = plain_string_end(p_, end_)) {
            p_ = q + 1;
            return true;
        }
        std::string_view ignored;
        return read_string_rest(ignored, plain_run(p_, end_), false);
    }
    // With the cursor at "-" or a digit: reads one number whole.
    bool read_number(Number& out) {
        // Most numbers are plain unsigned integers.
        std::uint64_t v;
        if (const char* q = plain_unsigned(p_, end_, v)) {
            p_ = q;
            out.cls = Number::Class::Unsigned;
            out.u = v;
            return true;
        }
        return scan_number(&out);
    }
    // The end of a number at p, without its value, when it is an integer of
    // at most fifteen digits without a leading zero (0 itself passes) and no
    // ".", "e" or "E" follows, with two words of the body to read there;
    // nullptr for anything else.
    static const char* plain_digits(const char* p, const char* end) {
        if (end - p < 16) return nullptr;
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        std::uint64_t non_digit = digit_mask(x ^ 0x3030303030303030ull);
        const char* q = p;
        if (non_digit == 0) {
            std::memcpy(&x, p + 8, 8);
            non_digit = digit_mask(x ^ 0x3030303030303030ull);
            if (non_digit == 0) return nullptr;
            q += 8;
        }
        const int at = __builtin_ctzll(non_digit);
        q += at / 8;
        // The byte after the digits, taken from the word already loaded.
        const auto c = static_cast<char>(x >> (at & ~7));
        if (q == p || (*p == '0' && q - p > 1) || c == '.' || c == 'e' || c == 'E') return nullptr;
        return q;
    }
    // A plain unsigned integer at p, as most numbers in replies are: "0", or
    // a digit from 1 to 9 and up to 15 more digits, ending at a byte other
    // than ".", "e" and "E", with enough of the body after it to read it a
    // word at a time. Gives the end of the number and its value, or nullptr
    // for anything else, which the general reading of numbers takes.
    static const char* plain_unsigned(const char* p, const char* end, std::uint64_t& value) {
        if (end - p < 17) return nullptr;
        auto ends_number = [](char c) { return c != '.' && c != 'e' && c != 'E' && (c < '0' || c > '9'); };
        if (*p == '0') {
            if (!ends_number(p[1])) return nullptr;
            value = 0;
            return p + 1;
        }
        if (*p < '1' || *p > '9') return nullptr;
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        const std::uint64_t y = x ^ 0x3030303030303030ull;
        const std::uint64_t non_digit = digit_mask(y);
        const char* q;
        std::uint64_t v;
        if (non_digit != 0) {
            const int n = __builtin_ctzll(non_digit) / 8;
            v = eight_digits(y << (8 * (8 - n)));
            q = p + n;
        } else {
            std::uint64_t x2;
            std::memcpy(&x2, p + 8, 8);
            const std::uint64_t y2 = x2 ^ 0x3030303030303030ull;
            const std::uint64_t non_digit2 = digit_mask(y2);
            if (non_digit2 == 0) return nullptr;
            const int n = __builtin_ctzll(non_digit2) / 8;
            v = eight_digits(y);
            if (n > 0) v = v * kPowersOfTen[n] + eight_digits(y2 << (8 * (8 - n)));
            q = p + 8 + n;
        }
        if (!ends_number(*q)) return nullptr;
        value = v;
        return q;
    }
    // One whole value of any kind, checked for syntax only; takes no nesting
    // budget and keeps the open brackets on a bit stack, so any depth passes.
    bool skip_value();
    // One whole value of any kind by typed reading: containers take nesting
    // levels and their closing checks are those of typed reading.
    bool read_any();
    // The value at the cursor is of the wrong kind: reads a scalar whole (an
    // array or object is not entered) and fails with "invalid type", placed at
    // once; a byte that starts no value gives "expected value".
    bool invalid_type_here(std::string_view expecting);

    // ---- closing checks ----------------------------------------------------
    // With the members read up to the "}" (not consumed) or the elements up
    // to their end: consumes the bracket or fails.
    bool end_map();
    bool end_seq();
    // After a failed container: the movement of the closing check alone,
    // whose own complaint is dropped, then the pending error takes its
    // position.
    void close_map_after_error();
    void close_seq_after_error();

    // The last text and the last signed 32-bit integer that the schema
    // reader read, for the readers that keep a value (the error object).
    std::string_view last_text;
    std::int64_t last_integer = 0;

    // With p just after an opening quote: the closing quote when the string
    // holds no escape, no control byte and no multi-byte character, as most
    // do, and sixteen bytes can be read at a time up to it; nullptr for
    // anything else, which plain_run and the general reading take. Which
    // byte stopped the scan is told by the masks, not by loading it again.
    static const char* plain_string_end(const char* p, const char* end) {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i space = _mm_set1_epi8(0x20);
        while (end - p >= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, quote)));
            const auto others = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, backslash), _mm_cmplt_epi8(x, space))));
            if (quotes != 0) {
                // Plain when nothing else stands before the first quote.
                if ((others & (quotes ^ (quotes - 1))) != 0) return nullptr;
                return p + __builtin_ctz(quotes);
            }
            if (others != 0) return nullptr;
            p += 16;
        }
        return nullptr;
#else
        const char* q = plain_run(p, end);
        return q != end && *q == '"' ? q : nullptr;
#endif
    }

    // Gives the first byte from p that is a quote, a backslash, a control
    // byte or the start of a multi-byte character, or the end.
    static const char* plain_run(const char* p, const char* end) {
#if defined(__SSE2__)
        // Sixteen bytes at a time (SSE2 is part of every x86-64). As signed
        // bytes, the control bytes and those of 0x80 or more are exactly the
        // ones below 0x20.
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i space = _mm_set1_epi8(0x20);
        auto stops = [&](const char* at) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                                              _mm_cmplt_epi8(x, space));
            return static_cast<unsigned>(_mm_movemask_epi8(stop));
        };
        while (end - p >= 16) {
            const unsigned mask = stops(p);
            if (mask != 0) return p + __builtin_ctz(mask);
            p += 16;
        }
#endif
        // Eight bytes at a time: a mask marks each byte that may be one of
        // them; a false alarm can only follow a true one, so the lowest
        // marked byte is exact.
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHighs = 0x8080808080808080ull;
        while (end - p >= 8) {
            std::uint64_t x;
            std::memcpy(&x, p, 8);
            const std::uint64_t quote = x ^ (kOnes * '"');
            const std::uint64_t backslash = x ^ (kOnes * '\\');
            const std::uint64_t t = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                                    ((x - kOnes * 0x20) & ~x) | x;
            const std::uint64_t mask = t & kHighs;
            if (mask != 0) return p + __builtin_ctzll(mask) / 8;
            p += 8;
        }
        for (; p != end; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) return p;
        }
        return p;
    }

private:
    static constexpr std::uint64_t kPowersOfTen[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    // Of a word whose bytes were xor-ed with "0", the high bit of each byte
    // that was no digit.
    static std::uint64_t digit_mask(std::uint64_t y) { return ((y + 0x7676767676767676ull) | y) & 0x8080808080808080ull; }
    // The value of eight digit bytes (0 to 9 each, the first digit in the
    // lowest byte).
    static std::uint64_t eight_digits(std::uint64_t v) {
        v = (v * 10) + (v >> 8);
        return (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
                (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
               32;
    }
    bool read_string_rest(std::string_view& out, const char* p, bool decode);
    bool read_string_slow(std::string_view& out, const char* start, bool decode);
    bool read_escape(bool decode);
    bool read_hex4(std::uint16_t& out);
    bool check_utf8();
    bool scan_number(Number* out);

    const char* begin_;
    const char* p_;
    const char* end_;
    std::string scratch_;
    std::uint8_t budget_ = kNestingBudget;

    bool failed_ = false;
    bool positioned_ = false;
    bool syntax_ = false;
    Syntax code_ = Syntax::EofValue;
    std::size_t error_at_ = 0;
    std::string message_;
};

}  // namespace json
}  // namespace tov
