#include "messages/json_reader.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <limits>
#include <system_error>

#include "messages/member_key.hpp"
#include "support/text.hpp"

namespace tov {

std::string ReaderError::display() const {
    if (line == 0) return message;
    std::string out = message;
    out += " at line ";
    out += std::to_string(line);
    out += " column ";
    out += std::to_string(column);
    return out;
}

namespace json {

namespace {

constexpr std::array<std::string_view, 20> kSyntaxTexts = {
    "EOF while parsing a value",
    "EOF while parsing an object",
    "EOF while parsing a list",
    "EOF while parsing a string",
    "expected `:`",
    "expected `,` or `}`",
    "expected `,` or `]`",
    "expected ident",
    "expected value",
    "key must be a string",
    "trailing comma",
    "trailing characters",
    "invalid escape",
    "invalid number",
    "number out of range",
    "invalid unicode code point",
    "control character (\\u0000-\\u001F) found while parsing a string",
    "lone leading surrogate in hex escape",
    "unexpected end of hex escape",
    "recursion limit exceeded",
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

static_assert(std::endian::native == std::endian::little, "the string scan reads words low byte first");

std::string describe(const Found& f) {
    switch (f.kind) {
    case Found::Kind::String: {
        std::string out = "string ";
        text::append_debug_quoted(out, f.text);
        return out;
    }
    case Found::Kind::Unsigned: return "integer `" + std::to_string(f.u) + "`";
    case Found::Kind::Signed: return "integer `" + std::to_string(f.i) + "`";
    case Found::Kind::Float: return "floating point `" + text::format_shortest(f.f) + "`";
    case Found::Kind::Bool: return f.b ? "boolean `true`" : "boolean `false`";
    case Found::Kind::Null: return "null";
    case Found::Kind::Sequence: return "sequence";
    case Found::Kind::Map: return "map";
    case Found::Kind::UnitVariant: return "unit variant";
    }
    return {};
}

}  // namespace

std::string_view syntax_text(Syntax s) { return kSyntaxTexts[static_cast<std::size_t>(s)]; }

Found Found::number(const Number& n) {
    Found x;
    switch (n.cls) {
    case Number::Class::Unsigned: x.kind = Kind::Unsigned; x.u = n.u; break;
    case Number::Class::Signed: x.kind = Kind::Signed; x.i = n.i; break;
    case Number::Class::Float: x.kind = Kind::Float; x.f = n.f; break;
    }
    return x;
}

std::string invalid_type(const Found& found, std::string_view expecting) {
    std::string out = "invalid type: ";
    out += describe(found);
    out += ", expected ";
    out += expecting;
    return out;
}

std::string invalid_value(const Found& found, std::string_view expecting) {
    std::string out = "invalid value: ";
    out += describe(found);
    out += ", expected ";
    out += expecting;
    return out;
}

std::string invalid_length(std::size_t read, std::string_view expecting) {
    std::string out = "invalid length ";
    out += std::to_string(read);
    out += ", expected ";
    out += expecting;
    return out;
}

std::string missing_field(std::string_view name) {
    std::string out = "missing field `";
    out += name;
    out += '`';
    return out;
}

std::string duplicate_field(std::string_view name) {
    std::string out = "duplicate field `";
    out += name;
    out += '`';
    return out;
}

std::string unknown_variant(std::string_view name, const std::string_view* names, std::size_t count) {
    std::string quoted;
    text::append_debug_quoted(quoted, name);
    std::string out = "unknown variant `";
    // The debug quoting encloses the text in double quotes; the message uses
    // backquotes instead.
    out.append(quoted, 1, quoted.size() - 2);
    out += "`, expected ";
    if (count >= 3) out += "one of ";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += count == 2 ? " or " : ", ";
        out += '`';
        out += names[i];
        out += '`';
    }
    return out;
}

// ---- failures -------------------------------------------------------------

bool Reader::fail_next(Syntax s) {
    failed_ = true;
    positioned_ = true;
    syntax_ = true;
    code_ = s;
    error_at_ = p_ == end_ ? index() : index() + 1;
    return false;
}

bool Reader::fail_here(Syntax s) {
    failed_ = true;
    positioned_ = true;
    syntax_ = true;
    code_ = s;
    error_at_ = index();
    return false;
}

bool Reader::fail_later(std::string message) {
    failed_ = true;
    positioned_ = false;
    syntax_ = false;
    message_ = std::move(message);
    return false;
}

ReaderError Reader::error() const {
    ReaderError e;
    e.message = syntax_ ? std::string(syntax_text(code_)) : message_;
    if (!positioned_) return e;
    std::uint64_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < error_at_; ++i) {
        if (begin_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    e.line = line;
    e.column = error_at_ - line_start;
    return e;
}

// ---- tokens -----------------------------------------------------------------

bool Reader::parse_ident(const char* rest) {
    for (; *rest != '\0'; ++rest) {
        if (p_ == end_) return fail_here(Syntax::EofValue);
        const char c = *p_++;
        if (c != *rest) return fail_here(Syntax::ExpectedIdent);
    }
    return true;
}

bool Reader::read_string_rest(std::string_view& out, const char* p, bool decode) {
    const char* start = p_;
    for (;;) {
        p_ = p;
        if (p == end_) return fail_here(Syntax::EofString);
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"') {
            out = std::string_view(start, static_cast<std::size_t>(p - start));
            p_ = p + 1;
            return true;
        }
        if (c == '\\') return read_string_slow(out, start, decode);
        if (c < 0x20) {
            ++p_;
            return fail_here(Syntax::ControlCharacter);
        }
        // A run of multi-byte characters is checked without going back to
        // the word scan between them.
        do {
            if (!check_utf8()) return false;
        } while (p_ != end_ && static_cast<unsigned char>(*p_) >= 0x80);
        p = plain_run(p_, end_);
    }
}

// The rest of a string from its first escape on (the cursor is at the
// backslash); with decode, the text goes into the scratch buffer.
bool Reader::read_string_slow(std::string_view& out, const char* start, bool decode) {
    if (decode) {
        scratch_.clear();
        scratch_.append(start, static_cast<std::size_t>(p_ - start));
    }
    for (;;) {
        if (p_ == end_) return fail_here(Syntax::EofString);
        const unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            ++p_;
            if (decode) out = scratch_;
            return true;
        }
        if (c == '\\') {
            ++p_;
            if (!read_escape(decode)) return false;
            continue;
        }
        if (c < 0x20) {
            ++p_;
            return fail_here(Syntax::ControlCharacter);
        }
        if (c >= 0x80) {
            const char* from = p_;
            if (!check_utf8()) return false;
            if (decode) scratch_.append(from, static_cast<std::size_t>(p_ - from));
            continue;
        }
        if (decode) scratch_ += static_cast<char>(c);
        ++p_;
    }
}

bool Reader::read_hex4(std::uint16_t& out) {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        if (p_ == end_) return fail_here(Syntax::EofString);
        const int h = text::hex_digit_value(static_cast<unsigned char>(*p_++));
        if (h < 0) return fail_here(Syntax::InvalidEscape);
        value = value * 16 + static_cast<unsigned>(h);
    }
    out = static_cast<std::uint16_t>(value);
    return true;
}

// The cursor is just after a backslash.
bool Reader::read_escape(bool decode) {
    if (p_ == end_) return fail_here(Syntax::EofString);
    const char c = *p_++;
    char plain;
    switch (c) {
    case '"': plain = '"'; break;
    case '\\': plain = '\\'; break;
    case '/': plain = '/'; break;
    case 'b': plain = '\b'; break;
    case 'f': plain = '\f'; break;
    case 'n': plain = '\n'; break;
    case 'r': plain = '\r'; break;
    case 't': plain = '\t'; break;
    case 'u': {
        std::uint16_t first;
        if (!read_hex4(first)) return false;
        std::uint32_t cp = first;
        if (first >= 0xDC00 && first <= 0xDFFF) return fail_here(Syntax::LoneLeadingSurrogate);
        if (first >= 0xD800 && first <= 0xDBFF) {
            if (p_ == end_) return fail_here(Syntax::EofString);
            if (*p_++ != '\\') return fail_here(Syntax::UnexpectedEndOfHexEscape);
            if (p_ == end_) return fail_here(Syntax::EofString);
            if (*p_++ != 'u') return fail_here(Syntax::UnexpectedEndOfHexEscape);
            std::uint16_t second;
            if (!read_hex4(second)) return false;
            if (second < 0xDC00 || second > 0xDFFF) return fail_here(Syntax::LoneLeadingSurrogate);
            cp = 0x10000 + ((static_cast<std::uint32_t>(first) - 0xD800) << 10) + (second - 0xDC00u);
        }
        if (decode) text::append_utf8(scratch_, cp);
        return true;
    }
    default: return fail_here(Syntax::InvalidEscape);
    }
    if (decode) scratch_ += plain;
    return true;
}

// The cursor is at a byte of 0x80 or more inside a string: one UTF-8
// character must start there. The reply text is UTF-8 by the time it is
// read, so this only guards the reader against raw bytes.
bool Reader::check_utf8() {
    const unsigned char c = static_cast<unsigned char>(*p_);
    int more;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        ++p_;
        return fail_here(Syntax::InvalidCodePoint);
    }
    ++p_;
    for (int i = 0; i < more; ++i) {
        if (p_ == end_) return fail_here(Syntax::EofString);
        const unsigned char d = static_cast<unsigned char>(*p_++);
        if (d < lo || d > hi) return fail_here(Syntax::InvalidCodePoint);
        lo = 0x80;
        hi = 0xBF;
    }
    return true;
}

// ---- numbers ----------------------------------------------------------------



// One number from "-" or a digit. Without out only the syntax is checked, so
// the size of a skipped number does not matter.
bool Reader::scan_number(Number* out) {
    // A local cursor: a byte read through the member could alias it.
    const char* const start = p_;
    const char* const end = end_;
    const char* p = start;
    auto fail_at = [&](const char* at, Syntax code, bool next) {
        p_ = at;
        return next ? fail_next(code) : fail_here(code);
    };
    const bool negative = *p == '-';
    if (negative) ++p;
    if (p == end) return fail_at(p, Syntax::EofValue, false);
    std::uint64_t significand = 0;
    bool too_long = false;
    const char* const int_begin = p;
    if (*p == '0') {
        ++p;
        if (p != end && is_digit(*p)) return fail_at(p, Syntax::InvalidNumber, true);
    } else if (*p >= '1' && *p <= '9') {
        // Nineteen digits always fit 64 bits; only longer numbers are checked.
        const char* const safe_end = end - p > 19 ? p + 19 : end;
        for (; p != safe_end && is_digit(*p); ++p) significand = significand * 10 + static_cast<unsigned>(*p - '0');
        for (; p != end && is_digit(*p); ++p) {
            const unsigned digit = static_cast<unsigned>(*p - '0');
            too_long |= __builtin_mul_overflow(significand, 10u, &significand);
            too_long |= __builtin_add_overflow(significand, digit, &significand);
        }
    } else {
        return fail_at(p + 1, Syntax::InvalidNumber, false);
    }
    const char* const int_end = p;
    bool is_float = too_long;
    if (p != end && *p == '.') {
        ++p;
        if (p == end) return fail_at(p, Syntax::EofValue, true);
        if (!is_digit(*p)) return fail_at(p, Syntax::InvalidNumber, true);
        while (p != end && is_digit(*p)) ++p;
        is_float = true;
    }
    const char* const mantissa_end = p;
    std::int64_t exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool exp_negative = false;
        if (p != end && (*p == '+' || *p == '-')) exp_negative = *p++ == '-';
        if (p == end) return fail_at(p, Syntax::EofValue, false);
        if (!is_digit(*p)) return fail_at(p + 1, Syntax::InvalidNumber, false);
        for (; p != end && is_digit(*p); ++p)
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (*p - '0');
        if (exp_negative) exponent = -exponent;
        is_float = true;
    }
    p_ = p;
    if (out == nullptr) return true;

    if (!is_float) {
        if (!negative) {
            out->cls = Number::Class::Unsigned;
            out->u = significand;
            return true;
        }
        constexpr std::uint64_t kMinMagnitude = 9223372036854775808ull;
        if (significand != 0 && significand <= kMinMagnitude) {
            out->cls = Number::Class::Signed;
            out->i = significand == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                                                  : -static_cast<std::int64_t>(significand);
            return true;
        }
    }
    out->cls = Number::Class::Float;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(start, p, value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // The library reports both overflow and underflow; only overflow is
        // an error, a number too small for a double reads as zero.
        std::int64_t magnitude = exponent;
        const char* first_nonzero = nullptr;
        for (const char* q = int_begin; q != mantissa_end; ++q)
            if (is_digit(*q) && *q != '0') {
                first_nonzero = q;
                break;
            }
        if (first_nonzero != nullptr) {
            if (first_nonzero < int_end) {
                magnitude += int_end - first_nonzero - 1;
            } else {
                magnitude -= first_nonzero - int_end;  // counts the "." too
            }
        }
        if (magnitude > 0) return fail_here(Syntax::NumberOutOfRange);
        value = negative ? -0.0 : 0.0;
    }
    out->f = value;
    return true;
}

// ---- whole values -------------------------------------------------------------

namespace {

// The members of an object whose every member is `"name":` (without blanks,
// of a name short enough for two words) with a plain string or a plain
// number, as the objects of a long list mostly are; the list's objects are
// then compared with it byte for byte.
struct ObjectShape {
    static constexpr std::size_t kMaxMembers = 16;
    struct Member {
        MemberKey key;
        bool text;  // a string, else a number
    };
    std::size_t count = 0;  // 0: no shape
    Member members[kMaxMembers];
};

// The end of the plain string (from its opening quote) or the plain number
// at q, or nullptr when no value of that kind stands there in its plain form.
const char* plain_scalar_end(bool text, const char* q, const char* end) {
    if (!text) return Reader::plain_digits(q, end);
    if (q == end || *q != '"') return nullptr;
    const char* e = Reader::plain_string_end(q + 1, end);
    return e != nullptr ? e + 1 : nullptr;
}

// The end of the object at p when it has exactly the shape: the same names
// in the same order, values of the same kinds in their plain forms, nothing
// between. Bytes equal to names that were read before are names that read
// the same way, and plain values are valid by their form, so the object is
// valid whenever this finds its end; anything else gives nullptr.
const char* object_of_shape(const ObjectShape& shape, const char* p, const char* end) {
    const char* q = p + 1;
    for (std::size_t i = 0; i < shape.count; ++i) {
        const ObjectShape::Member& m = shape.members[i];
        if (i > 0) {
            if (q == end || *q != ',') return nullptr;
            ++q;
        }
        if (end - q < 16 || !m.key.matches(q)) return nullptr;
        q = plain_scalar_end(m.text, q + m.key.size, end);
        if (q == nullptr) return nullptr;
    }
    if (q == end || *q != '}') return nullptr;
    return q + 1;
}

// The shape of the valid object at p (end is the end of the body), or none
// (count 0) when it has another form.
void learn_shape(ObjectShape& shape, const char* p, const char* end) {
    shape.count = 0;
    const char* q = p + 1;
    std::size_t n = 0;
    while (q != end && *q != '}') {
        if (n == ObjectShape::kMaxMembers) return;
        if (n > 0) {
            if (*q != ',') return;
            ++q;
        }
        if (q == end || *q != '"') return;
        const char* name_end = Reader::plain_string_end(q + 1, end);
        if (name_end == nullptr || end - name_end < 2 || name_end[1] != ':') return;
        ObjectShape::Member& m = shape.members[n];
        m.key = MemberKey(std::string_view(q + 1, static_cast<std::size_t>(name_end - q - 1)));
        if (m.key.size == 0 || end - q < 16) return;
        q += m.key.size;
        m.text = q != end && *q == '"';
        q = plain_scalar_end(m.text, q, end);
        if (q == nullptr) return;
        ++n;
    }
    if (q == end) return;
    shape.count = n;
}

}  // namespace

bool Reader::skip_value() {
    // The open brackets, one bit each (1 for an object): the first 64 in a
    // word, deeper ones in the scratch buffer, so any depth passes.
    std::size_t depth = 0;
    std::uint64_t near = 0;
    scratch_.clear();
    auto push = [&](bool object) {
        if (depth < 64) {
            near = object ? near | (std::uint64_t{1} << depth) : near & ~(std::uint64_t{1} << depth);
        } else {
            const std::size_t i = depth - 64;
            if (i / 8 >= scratch_.size()) scratch_ += '\0';
            const auto bit = static_cast<unsigned char>(1u << (i % 8));
            auto& byte = reinterpret_cast<unsigned char&>(scratch_[i / 8]);
            byte = object ? static_cast<unsigned char>(byte | bit) : static_cast<unsigned char>(byte & ~bit);
        }
        ++depth;
    };
    auto top_is_object = [&] {
        const std::size_t i = depth - 1;
        if (i < 64) return (near >> i & 1u) != 0;
        return (static_cast<unsigned char>(scratch_[(i - 64) / 8]) >> ((i - 64) % 8) & 1u) != 0;
    };
    // The cursor lives in a register; p_ follows it before every call and
    // every failure, which name their place through it.
    const char* p = p_;
    const char* const end = end_;
    // The shapes of the last objects read member by member in a list, and
    // the object now read so that its shape can be taken when it ends.
    // Objects of other forms stop the learning after a few in a row.
    ObjectShape shapes[2];
    std::size_t next_shape = 0;
    const char* shape_from = nullptr;
    std::size_t shape_depth = 0;
    int shapeless_in_a_row = 0;
    // The next byte that is not a blank, or -1 at the end.
    auto next = [&]() -> int {
        if (p != end && static_cast<unsigned char>(*p) > ' ') return static_cast<unsigned char>(*p);
        while (p != end) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c > ' ' || (c != ' ' && c != '\n' && c != '\t' && c != '\r')) return c;
            ++p;
        }
        return -1;
    };
    auto fail_at_next = [&](Syntax code) {
        p_ = p;
        return fail_next(code);
    };
    // With p just after an opening quote: past the closing one.
    auto skip_text = [&]() {
        if (const char* q = plain_string_end(p, end)) {
            p = q + 1;
            return true;
        }
        p_ = p;
        std::string_view ignored;
        const bool ok = read_string_rest(ignored, plain_run(p, end), false);
        p = p_;
        return ok;
    };

    int c;
value:  // A value must start here.
    c = next();
    if (c == '"') {
        ++p;
        if (!skip_text()) return false;
        goto after_value;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
        if (const char* q = plain_digits(p, end)) {
            p = q;
            goto after_value;
        }
        p_ = p;
        if (!scan_number(nullptr)) return false;
        p = p_;
        goto after_value;
    }
    switch (c) {
    case -1: return fail_at_next(Syntax::EofValue);
    case 'n':
    case 't':
    case 'f':
        p_ = p + 1;
        if (!parse_ident(c == 'n' ? "ull" : c == 't' ? "rue" : "alse")) return false;
        p = p_;
        goto after_value;
    case '{':
        if (depth > 0 && !top_is_object()) {
            // An object in a list: mostly of the shape of one before it.
            for (const ObjectShape& shape : shapes) {
                if (shape.count == 0) continue;
                if (const char* e = object_of_shape(shape, p, end)) {
                    p = e;
                    goto after_value;
                }
            }
            if (shape_from == nullptr && shapeless_in_a_row < 8) {
                shape_from = p;
                shape_depth = depth + 1;
            }
        }
        push(true);
        ++p;
        c = next();
        if (c == '}') {
            ++p;
            --depth;
            goto after_value;
        }
        if (c < 0) return fail_at_next(Syntax::EofObject);
        goto member_name;
    case '[':
        push(false);
        ++p;
        c = next();
        if (c == ']') {
            ++p;
            --depth;
            goto after_value;
        }
        if (c < 0) return fail_at_next(Syntax::EofList);
        goto value;
    default: return fail_at_next(Syntax::ExpectedValue);
    }

after_value:  // After a whole value: a "," or the closing bracket of each open one.
    if (depth == 0) {
        p_ = p;
        return true;
    }
    c = next();
    if (top_is_object()) {
        if (c == ',') {
            ++p;
            // The next name mostly follows the comma at once.
            if (p != end && *p == '"') {
                ++p;
                goto member_name_text;
            }
            goto member_name;
        }
        if (c == '}') {
            ++p;
            if (depth == shape_depth && shape_from != nullptr) {
                ObjectShape learnt;
                learn_shape(learnt, shape_from, end);
                if (learnt.count != 0) {
                    shapes[next_shape] = learnt;
                    next_shape = (next_shape + 1) % std::size(shapes);
                    shapeless_in_a_row = 0;
                } else {
                    ++shapeless_in_a_row;
                }
                shape_from = nullptr;
            }
            --depth;
            goto after_value;
        }
        return fail_at_next(c < 0 ? Syntax::EofObject : Syntax::ExpectedObjectCommaOrEnd);
    }
    if (c == ',') {
        ++p;
        goto value;
    }
    if (c == ']') {
        ++p;
        --depth;
        goto after_value;
    }
    return fail_at_next(c < 0 ? Syntax::EofList : Syntax::ExpectedListCommaOrEnd);

member_name:
    c = next();
    if (c != '"') return fail_at_next(c < 0 ? Syntax::EofObject : Syntax::KeyMustBeString);
    ++p;
member_name_text: {
    // The colon mostly follows the name at once.
    const char* q = plain_string_end(p, end);
    if (q != nullptr && end - q >= 2 && q[1] == ':') {
        p = q + 2;
        goto value;
    }
}
    if (!skip_text()) return false;
    if (next() != ':') {
        p_ = p;
        return fail_next(p == end ? Syntax::EofObject : Syntax::ExpectedColon);
    }
    ++p;
    goto value;
}

bool Reader::read_any() {
    const int c = skip_ws();
    switch (c) {
    case -1: return fail_next(Syntax::EofValue);
    case 'n': ++p_; return parse_ident("ull");
    case 't': ++p_; return parse_ident("rue");
    case 'f': ++p_; return parse_ident("alse");
    case '"': ++p_; return skip_string();
    case '[': {
        if (!enter()) return false;
        ++p_;
        bool first = true;
        for (;;) {
            int d = skip_ws();
            if (d == ']') break;
            if (!first) {
                if (d == ',') {
                    ++p_;
                    d = skip_ws();
                } else {
                    return fail_next(d < 0 ? Syntax::EofList : Syntax::ExpectedListCommaOrEnd);
                }
            } else if (d < 0) {
                return fail_next(Syntax::EofList);
            }
            first = false;
            if (d == ']') return fail_next(Syntax::TrailingComma);
            if (d < 0) return fail_next(Syntax::EofValue);
            if (!read_any()) return false;
        }
        leave();
        ++p_;
        return true;
    }
    case '{': {
        if (!enter()) return false;
        ++p_;
        bool first = true;
        for (;;) {
            int d = skip_ws();
            if (d == '}') break;
            if (!first) {
                if (d == ',') {
                    ++p_;
                    d = skip_ws();
                } else {
                    return fail_next(d < 0 ? Syntax::EofObject : Syntax::ExpectedObjectCommaOrEnd);
                }
            } else if (d < 0) {
                return fail_next(Syntax::EofObject);
            }
            first = false;
            if (d == '}') return fail_next(Syntax::TrailingComma);
            if (d != '"') return fail_next(d < 0 ? Syntax::EofValue : Syntax::KeyMustBeString);
            ++p_;
            if (!skip_string() || !parse_colon() || !read_any()) return false;
        }
        leave();
        ++p_;
        return true;
    }
    default:
        if (c == '-' || (c >= '0' && c <= '9')) {
            Number n;
            return scan_number(&n);
        }
        return fail_next(Syntax::ExpectedValue);
    }
}

bool Reader::invalid_type_here(std::string_view expecting) {
    const int c = peek();
    Found found;
    switch (c) {
    case 'n':
        ++p_;
        if (!parse_ident("ull")) return false;
        found = Found::of(Found::Kind::Null);
        break;
    case 't':
        ++p_;
        if (!parse_ident("rue")) return false;
        found = Found::of(Found::Kind::Bool);
        found.b = true;
        break;
    case 'f':
        ++p_;
        if (!parse_ident("alse")) return false;
        found = Found::of(Found::Kind::Bool);
        break;
    case '"': {
        ++p_;
        std::string_view s;
        if (!read_string(s)) return false;
        found = Found::string(s);
        break;
    }
    case '[': found = Found::of(Found::Kind::Sequence); break;
    case '{': found = Found::of(Found::Kind::Map); break;
    default:
        if (c == '-' || (c >= '0' && c <= '9')) {
            Number n;
            if (!scan_number(&n)) return false;
            found = Found::number(n);
            break;
        }
        return fail_next(Syntax::ExpectedValue);
    }
    return fail_now(invalid_type(found, expecting));
}

// ---- closing checks ---------------------------------------------------------------

bool Reader::end_map() {
    const int c = skip_ws();
    if (c == '}') {
        ++p_;
        return true;
    }
    if (c == ',') return fail_next(Syntax::TrailingComma);
    return fail_next(c < 0 ? Syntax::EofObject : Syntax::TrailingCharacters);
}

bool Reader::end_seq() {
    int c = skip_ws();
    if (c == ']') {
        ++p_;
        return true;
    }
    if (c == ',') {
        ++p_;
        c = skip_ws();
        return fail_next(c == ']' ? Syntax::TrailingComma : Syntax::TrailingCharacters);
    }
    return fail_next(c < 0 ? Syntax::EofList : Syntax::TrailingCharacters);
}

void Reader::close_map_after_error() {
    if (positioned_) return;
    if (skip_ws() == '}') ++p_;
    fix_position();
}

void Reader::close_seq_after_error() {
    if (positioned_) return;
    const int c = skip_ws();
    if (c == ']') {
        ++p_;
    } else if (c == ',') {
        ++p_;
        skip_ws();
    }
    fix_position();
}

}  // namespace json
}  // namespace tov
