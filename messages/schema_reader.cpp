// The one generic reader of result schemas. It validates only: nothing of
// the values is kept, strings without escapes are looked at where they lie,
// and members that a record does not have are skipped without being built.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include "messages/json_reader.hpp"
#include "messages/schema.hpp"
#include "support/text.hpp"

namespace tov::schema {

using json::Found;
using json::Number;
using json::Reader;
using json::Syntax;

std::string_view scalar_expecting(Tag tag) {
    switch (tag) {
    case Tag::Text: return "a string";
    case Tag::Path: return "path string";
    case Tag::Bool: return "a boolean";
    case Tag::U8: return "u8";
    case Tag::U16: return "u16";
    case Tag::U32: return "u32";
    case Tag::U64: return "u64";
    case Tag::Usize: return "usize";
    case Tag::I32: return "i32";
    case Tag::F32: return "f32";
    case Tag::F64: return "f64";
    case Tag::Ipv4: return "IPv4 address";
    case Tag::Unit: return "unit";
    case Tag::List:
    case Tag::Set: return "a sequence";
    case Tag::Map: return "a map";
    default: return {};
    }
}

std::string Record::expecting() const {
    std::string out(prefix);
    out += ' ';
    out += name;
    return out;
}

std::string Record::array_expecting() const {
    std::string out = expecting();
    out += " with ";
    out += std::to_string(count);
    out += count == 1 ? " element" : " elements";
    return out;
}

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Before each element of an array: 1 when an element starts at the cursor,
// 0 at the closing "]" (not consumed), -1 on failure.
int next_element(Reader& r, bool& first) {
    int c = r.skip_ws();
    if (c == ']') return 0;
    if (!first) {
        if (c != ',') return r.fail_next(c < 0 ? Syntax::EofList : Syntax::ExpectedListCommaOrEnd), -1;
        r.bump();
        c = r.skip_ws();
        if (c == ']') return r.fail_next(Syntax::TrailingComma), -1;
        if (c < 0) return r.fail_next(Syntax::EofValue), -1;
    } else if (c < 0) {
        return r.fail_next(Syntax::EofList), -1;
    }
    first = false;
    return 1;
}

// Before each member of an object: 1 when a member name starts (its opening
// quote is consumed), 0 at the closing "}" (not consumed), -1 on failure.
int next_member(Reader& r, bool& first) {
    int c = r.skip_ws();
    if (c == '}') return 0;
    if (!first) {
        if (c != ',') return r.fail_next(c < 0 ? Syntax::EofObject : Syntax::ExpectedObjectCommaOrEnd), -1;
        r.bump();
        c = r.skip_ws();
        if (c == '}') return r.fail_next(Syntax::TrailingComma), -1;
        if (c < 0) return r.fail_next(Syntax::EofValue), -1;
    } else if (c < 0) {
        return r.fail_next(Syntax::EofObject), -1;
    }
    first = false;
    if (c != '"') return r.fail_next(Syntax::KeyMustBeString), -1;
    r.bump();
    return 1;
}

// The general reading of an integer member: blanks, any number, the range
// and every failure.
[[gnu::noinline]] bool read_integer_general(Reader& r, Tag tag) {
    const int c = r.skip_ws();
    if (c < 0) return r.fail_next(Syntax::EofValue);
    if (c != '-' && !is_digit(c)) return r.invalid_type_here(scalar_expecting(tag));
    Number n;
    if (!r.read_number(n)) return false;
    std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    switch (tag) {
    case Tag::U8: max = 0xFF; break;
    case Tag::U16: max = 0xFFFF; break;
    case Tag::U32: max = 0xFFFFFFFF; break;
    case Tag::I32: max = 0x7FFFFFFF; break;
    default: break;
    }
    switch (n.cls) {
    case Number::Class::Unsigned:
        if (n.u <= max) {
            r.last_integer = static_cast<std::int64_t>(n.u);
            return true;
        }
        break;
    case Number::Class::Signed:
        if (tag == Tag::I32 && n.i >= std::numeric_limits<std::int32_t>::min()) {
            r.last_integer = n.i;
            return true;
        }
        break;
    case Number::Class::Float:
        return r.fail_now(json::invalid_type(Found::number(n), scalar_expecting(tag)));
    }
    return r.fail_now(json::invalid_value(Found::number(n), scalar_expecting(tag)));
}

// The largest value of each integer kind, from U8 to I32, and its digits.
constexpr std::uint64_t kIntegerMax[] = {0xFF, 0xFFFF, 0xFFFFFFFF, std::numeric_limits<std::uint64_t>::max(),
                                         std::numeric_limits<std::uint64_t>::max(), 0x7FFFFFFF};
constexpr std::size_t kIntegerMaxDigits[] = {3, 5, 10, 20, 20, 10};
static_assert(static_cast<int>(Tag::I32) - static_cast<int>(Tag::U8) + 1 == std::size(kIntegerMax));

// The end of a plain unsigned integer at p that is in the range of the kind
// (one from U8 to Usize), or nullptr for anything else, which the general
// reading takes. One with fewer digits than the kind's largest value is in
// range without being worked out.
inline const char* plain_integer_end(Tag tag, const char* p, const char* end) {
    const char* q = Reader::plain_digits(p, end);
    if (q == nullptr) return nullptr;
    const auto kind = static_cast<std::size_t>(tag) - static_cast<std::size_t>(Tag::U8);
    const auto digits = static_cast<std::size_t>(q - p);
    if (digits < kIntegerMaxDigits[kind]) return q;
    if (digits > kIntegerMaxDigits[kind]) return nullptr;
    std::uint64_t v = 0;
    for (const char* d = p; d != q; ++d) v = v * 10 + static_cast<unsigned>(*d - '0');
    return v <= kIntegerMax[kind] ? q : nullptr;
}

inline bool read_integer(Reader& r, Tag tag) {
    // A plain unsigned integer right at the cursor, as most are. The signed
    // kind, whose value the error object keeps, goes the general way.
    if (tag != Tag::I32) {
        if (const char* q = plain_integer_end(tag, r.cursor(), r.end())) {
            r.skip(static_cast<std::size_t>(q - r.cursor()));
            return true;
        }
    }
    return read_integer_general(r, tag);
}

bool read_float(Reader& r, Tag tag) {
    const int c = r.skip_ws();
    if (c < 0) return r.fail_next(Syntax::EofValue);
    if (c != '-' && !is_digit(c)) return r.invalid_type_here(scalar_expecting(tag));
    Number n;
    return r.read_number(n);
}

// Four decimal numbers from 0 to 255 joined by single dots, without signs or
// leading zeros, at most 15 bytes.
bool is_ipv4(std::string_view s) {
    if (s.size() > 15) return false;
    std::size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= s.size() || s[i] != '.') return false;
            ++i;
        }
        const std::size_t start = i;
        unsigned value = 0;
        while (i < s.size() && is_digit(s[i]) && i - start < 3) value = value * 10 + static_cast<unsigned>(s[i++] - '0');
        const std::size_t digits = i - start;
        if (digits == 0 || value > 255 || (digits > 1 && s[start] == '0')) return false;
    }
    return i == s.size();
}

[[gnu::noinline]] bool read_text_general(Reader& r, Tag tag) {
    const int c = r.skip_ws();
    if (c < 0) return r.fail_next(Syntax::EofValue);
    if (c != '"') return r.invalid_type_here(scalar_expecting(tag));
    r.bump();
    if (!r.read_string(r.last_text)) return false;
    if (tag == Tag::Ipv4 && !is_ipv4(r.last_text)) return r.fail_now("invalid IPv4 address syntax");
    return true;
}

inline bool read_text(Reader& r, Tag tag) {
    // A string without escapes or multi-byte characters right at the
    // cursor, as most are.
    const char* p = r.cursor();
    if (tag != Tag::Ipv4 && p != r.end() && *p == '"') {
        if (const char* q = Reader::plain_string_end(p + 1, r.end())) {
            r.last_text = std::string_view(p + 1, static_cast<std::size_t>(q - p - 1));
            r.skip(static_cast<std::size_t>(q + 1 - p));
            return true;
        }
    }
    return read_text_general(r, tag);
}

bool read_bool(Reader& r) {
    const int c = r.skip_ws();
    if (c == 't') {
        r.bump();
        return r.parse_ident("rue");
    }
    if (c == 'f') {
        r.bump();
        return r.parse_ident("alse");
    }
    if (c < 0) return r.fail_next(Syntax::EofValue);
    return r.invalid_type_here("a boolean");
}

bool read_unit(Reader& r) {
    const int c = r.skip_ws();
    if (c < 0) return r.fail_next(Syntax::EofValue);
    if (c == 'n') {
        r.bump();
        return r.parse_ident("ull");
    }
    return r.invalid_type_here("unit");
}

bool read_list(Reader& r, const Kind& element, std::string_view expecting) {
    const int c = r.skip_ws();
    if (c < 0) return r.fail_next(Syntax::EofValue);
    if (c != '[') return r.invalid_type_here(expecting);
    if (!r.enter()) return false;
    r.bump();
    // Lists of keys are the commonest: their elements skip the dispatch.
    const bool integers = element.tag >= Tag::U8 && element.tag <= Tag::I32;
    bool first = true;
    for (;;) {
        const int e = next_element(r, first);
        if (e == 0) break;
        if (e < 0 || !(integers ? read_integer(r, element.tag) : read_kind(r, element))) {
            r.leave();
            r.close_seq_after_error();
            return false;
        }
    }
    r.leave();
    return r.end_seq();
}

bool read_map(Reader& r, const Kind& value) {
    const int c = r.skip_ws();
    if (c < 0) return r.fail_next(Syntax::EofValue);
    if (c != '{') return r.invalid_type_here("a map");
    if (!r.enter()) return false;
    r.bump();
    bool first = true;
    for (;;) {
        const int m = next_member(r, first);
        if (m == 0) break;
        if (m < 0 || !r.skip_string() || !r.parse_colon() || !read_kind(r, value)) {
            r.leave();
            r.close_map_after_error();
            return false;
        }
    }
    r.leave();
    return r.end_map();
}

// The head of a name read from the body: one load when eight bytes are
// there to read.
inline std::uint64_t head_of(const Reader& r, std::string_view name) {
    const std::string_view body = r.body();
    const auto at = reinterpret_cast<std::uintptr_t>(name.data());
    const auto begin = reinterpret_cast<std::uintptr_t>(body.data());
    // A decoded name lies in the scratch buffer, where only its own bytes
    // may be read.
    if (at >= begin && at - begin + 8 <= body.size()) {
        const char* p = name.data();
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        return name.size() >= 8 ? x : x & ((std::uint64_t{1} << (8 * name.size())) - 1);
    }
    return name_head(name);
}

inline bool same_name(const Field& f, std::string_view name, std::uint64_t head) {
    return f.head == head && f.name.size() == name.size() &&
           (name.size() <= 8 || std::memcmp(f.name.data() + 8, name.data() + 8, name.size() - 8) == 0);
}

std::size_t find_field(const Reader& r, const Record& rec, std::string_view name, std::size_t hint) {
    const std::uint64_t head = head_of(r, name);
    // Members mostly come in declared order: try the one after the last.
    if (hint < rec.count && same_name(rec.fields[hint], name, head)) return hint;
    for (std::size_t i = 0; i < rec.count; ++i)
        if (same_name(rec.fields[i], name, head)) return i;
    return rec.count;
}

// The member at the cursor when it is `"name":` of the given field, without
// blanks or escapes and, unless it is the first, right after the "," before
// it, as replies mostly write their members: the bytes are compared where
// they stand and the cursor moves past the colon. Anything else is left to
// the general path, which would read those bytes the same way.
inline bool match_member_key(Reader& r, const Field& f, bool first) {
    const char* p = r.cursor();
    if (f.key.size == 0 || r.end() - p < 17) return false;
    if (!first) {
        if (*p != ',') return false;
        ++p;
    }
    if (!f.key.matches(p)) return false;
    r.skip(static_cast<std::size_t>(p - r.cursor()) + f.key.size);
    return true;
}

// One member value: the scalars most records are made of without the
// dispatch of read_kind.
inline bool read_member_value(Reader& r, const Kind& kind) {
    switch (kind.tag) {
    case Tag::Text: return read_text(r, Tag::Text);
    case Tag::U8:
    case Tag::U16:
    case Tag::U32:
    case Tag::U64:
    case Tag::Usize:
    case Tag::I32: return read_integer(r, kind.tag);
    default: return read_kind(r, kind);
    }
}

// The end of a plain value of the kind at p: a string without escapes or
// multi-byte characters, or an unsigned integer in range; nullptr for
// anything else, which the general reading of the kind takes.
inline const char* plain_value_end(Tag tag, const char* p, const char* end) {
    switch (tag) {
    case Tag::Text:
    case Tag::Path: {
        if (*p != '"') return nullptr;
        const char* q = Reader::plain_string_end(p + 1, end);
        return q != nullptr ? q + 1 : nullptr;
    }
    case Tag::U8:
    case Tag::U16:
    case Tag::U32:
    case Tag::U64:
    case Tag::Usize: return plain_integer_end(tag, p, end);
    default: return nullptr;
    }
}

bool read_record_object(Reader& r, const Record& rec, const FieldSink* sink) {
    static_assert(sizeof(std::uint64_t) * 8 * 2 >= kMaxFields);
    if (!r.enter()) return false;
    r.bump();
    std::uint64_t seen[2] = {0, 0};
    std::size_t hint = 0;
    // While every member so far came in declared order, none from hint on
    // has been seen.
    bool in_order = true;
    bool first = true;
    bool ok = true;
    for (;;) {
        if (sink == nullptr) {
            // Members in declared order, each `"name":` right after the one
            // before, with plain values, as replies mostly write them: read
            // with the cursor in a register, the name compared as bytes and
            // the value by its kind's plain form. A member that is not plain
            // in its value has that read the general way; anything else ends
            // this run and goes to the general path below.
            const char* p = r.cursor();
            const char* const end = r.end();
            while (hint < rec.count && (in_order || (seen[hint / 64] & (std::uint64_t{1} << (hint % 64))) == 0) &&
                   end - p >= 18) {
                const Field& f = rec.fields[hint];
                const char* q = p;
                if (!first) {
                    if (*q != ',') break;
                    ++q;
                }
                if (f.key.size == 0 || !f.key.matches(q)) break;
                q += f.key.size;
                seen[hint / 64] |= std::uint64_t{1} << (hint % 64);
                ++hint;
                first = false;
                if (const char* v = plain_value_end(f.plain_tag, q, end)) {
                    p = v;
                    continue;
                }
                r.skip(static_cast<std::size_t>(q - r.cursor()));
                if (!read_member_value(r, *f.kind)) {
                    ok = false;
                    break;
                }
                p = r.cursor();
            }
            if (!ok) break;
            r.skip(static_cast<std::size_t>(p - r.cursor()));
        }
        std::size_t i = hint;
        if (sink != nullptr && hint < rec.count && (seen[hint / 64] & (std::uint64_t{1} << (hint % 64))) == 0 &&
            match_member_key(r, rec.fields[hint], first)) {
            first = false;
        } else {
            const int m = next_member(r, first);
            if (m == 0) break;
            std::string_view name;
            if (m < 0 || !r.read_string(name)) {
                ok = false;
                break;
            }
            i = find_field(r, rec, name, hint);
            in_order = in_order && i == hint;
            if (i == rec.count) {
                if (!r.parse_colon() || !r.skip_value()) {
                    ok = false;
                    break;
                }
                continue;
            }
            if (seen[i / 64] & (std::uint64_t{1} << (i % 64))) {
                ok = r.fail_later(json::duplicate_field(rec.fields[i].name));
                break;
            }
            if (!r.parse_colon()) {
                ok = false;
                break;
            }
        }
        seen[i / 64] |= std::uint64_t{1} << (i % 64);
        hint = i + 1;
        if (sink == nullptr) {
            if (!read_member_value(r, *rec.fields[i].kind)) {
                ok = false;
                break;
            }
        } else {
            r.skip_ws();
            const std::size_t begin = r.index();
            if (!read_kind(r, *rec.fields[i].kind)) {
                ok = false;
                break;
            }
            sink->on_field(sink->context, i, r, begin);
        }
    }
    if (ok) {
        // The first required field in declared order that was not seen.
        for (std::size_t w = 0; w < 2; ++w) {
            const std::uint64_t missing = rec.required[w] & ~seen[w];
            if (missing != 0) {
                ok = r.fail_later(json::missing_field(rec.fields[w * 64 + __builtin_ctzll(missing)].name));
                break;
            }
        }
    }
    r.leave();
    if (!ok) {
        r.close_map_after_error();
        return false;
    }
    return r.end_map();
}

bool read_record_array(Reader& r, const Record& rec, const FieldSink* sink) {
    if (!r.enter()) return false;
    r.bump();
    bool first = true;
    bool ok = true;
    for (std::size_t i = 0; i < rec.count; ++i) {
        const int e = next_element(r, first);
        if (e == 0) {
            ok = r.fail_later(json::invalid_length(i, rec.array_expecting()));
            break;
        }
        if (e < 0) {
            ok = false;
            break;
        }
        const std::size_t begin = r.index();
        if (!read_kind(r, *rec.fields[i].kind)) {
            ok = false;
            break;
        }
        if (sink != nullptr) sink->on_field(sink->context, i, r, begin);
    }
    r.leave();
    if (!ok) {
        r.close_seq_after_error();
        return false;
    }
    return r.end_seq();
}

// A variant name: a string compared with the names (a string for the bare
// form, or the member name of the one-member object form). Gives the index.
bool read_variant_name(Reader& r, const std::string_view* names, std::size_t count, bool fold_case,
                       std::size_t& index) {
    std::string_view name;
    if (!r.read_string(name)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (fold_case ? text::equals_ignoring_ascii_case(names[i], name) : names[i] == name) {
            index = i;
            return true;
        }
    }
    return r.fail_now(json::unknown_variant(name, names, count));
}

// The name right after the "{" of the one-member object form, then ":".
bool read_variant_member(Reader& r, const std::string_view* names, std::size_t count, bool fold_case,
                         std::string_view identifier_expecting, std::size_t& index) {
    const int c = r.skip_ws();
    if (c < 0) return r.fail_next(Syntax::EofValue);
    if (c != '"') return r.invalid_type_here(identifier_expecting);
    r.bump();
    return read_variant_name(r, names, count, fold_case, index) && r.parse_colon();
}

// The "}" that closes a one-member object form; its failures name the place
// before the offending byte.
bool close_variant_object(Reader& r) {
    const int c = r.skip_ws();
    if (c == '}') {
        r.bump();
        return true;
    }
    return r.fail_here(c < 0 ? Syntax::EofObject : Syntax::ExpectedValue);
}

bool read_enum(Reader& r, const Enumeration& e) {
    const int c = r.skip_ws();
    if (c < 0) return r.fail_next(Syntax::EofValue);
    std::size_t index = 0;
    if (c == '"') {
        r.bump();
        return read_variant_name(r, e.names, e.count, e.fold_case, index);
    }
    if (c != '{') return r.fail_next(Syntax::ExpectedValue);
    if (!r.enter()) return false;
    r.bump();
    if (!read_variant_member(r, e.names, e.count, e.fold_case, e.identifier_expecting, index) || !read_unit(r))
        return false;
    r.leave();
    return close_variant_object(r);
}

bool read_union(Reader& r, const Union& u) {
    const int c = r.skip_ws();
    if (c < 0) return r.fail_next(Syntax::EofValue);
    std::size_t index = 0;
    if (c == '"') {
        r.bump();
        if (!read_variant_name(r, u.tags, u.count, false, index)) return false;
        // Every variant has fields, so a bare name never fits; the enclosing
        // container gives this error its place.
        return r.fail_later(json::invalid_type(Found::of(Found::Kind::UnitVariant), "struct variant"));
    }
    if (c != '{') return r.fail_next(Syntax::ExpectedValue);
    if (!r.enter()) return false;
    r.bump();
    if (!read_variant_member(r, u.tags, u.count, false, u.identifier_expecting, index) ||
        !read_record(r, *u.records[index], nullptr))
        return false;
    r.leave();
    return close_variant_object(r);
}

}  // namespace

bool read_record(Reader& r, const Record& rec, const FieldSink* sink) {
    const int c = r.skip_ws();
    if (c == '{') return read_record_object(r, rec, sink);
    if (c == '[') return read_record_array(r, rec, sink);
    if (c < 0) return r.fail_next(Syntax::EofValue);
    return r.invalid_type_here(rec.expecting());
}

bool read_kind(Reader& r, const Kind& kind) {
    switch (kind.tag) {
    case Tag::Text:
    case Tag::Path:
    case Tag::Ipv4: return read_text(r, kind.tag);
    case Tag::Bool: return read_bool(r);
    case Tag::U8:
    case Tag::U16:
    case Tag::U32:
    case Tag::U64:
    case Tag::Usize:
    case Tag::I32: return read_integer(r, kind.tag);
    case Tag::F32:
    case Tag::F64: return read_float(r, kind.tag);
    case Tag::Any: return r.read_any();
    case Tag::Unit: return read_unit(r);
    case Tag::Optional:
        if (r.skip_ws() == 'n') {
            r.bump();
            return r.parse_ident("ull");
        }
        return read_kind(r, *kind.inner);
    case Tag::List:
    case Tag::Set: return read_list(r, *kind.inner, "a sequence");
    case Tag::Map: return read_map(r, *kind.inner);
    case Tag::Record: return read_record(r, *kind.record, nullptr);
    case Tag::Enum: return read_enum(r, *kind.enumeration);
    case Tag::Union: return read_union(r, *kind.variants);
    }
    return false;
}

}  // namespace tov::schema
