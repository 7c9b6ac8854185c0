// Result schemas as data. A result type is described once, as constexpr
// tables (records with their fields in declared order, unit enumerations,
// struct-variant unions, and the value kinds of the fields), and one generic
// routine (read_kind) validates a reply's value against any of them.
//
// Declaring a record:
//
//     TOV_RECORD(SongJson,
//                ("title", kText),
//                ("track", optional<kU32>),
//                ...)
//
// defines kSongJsonFields, kSongJsonRecord and the kind kSongJson. A field is
// required unless its kind is optional<X>, which also accepts null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "messages/member_key.hpp"
#include "support/for_each.hpp"

namespace tov::json {
class Reader;
}

namespace tov::schema {

enum class Tag : std::uint8_t {
    Text,      // a JSON string, "a string"
    Path,      // a JSON string taken as a file path, "path string"
    Bool,      // "a boolean"
    U8,
    U16,
    U32,
    U64,
    Usize,
    I32,
    F32,       // any number; no range check of its own
    F64,
    Ipv4,      // a string holding a dotted quad, "IPv4 address"
    Any,       // any JSON value, read by typed reading
    Unit,      // JSON null, "unit" (the null result)
    Optional,  // null or the inner kind; an optional field may be left out
    List,      // "a sequence" of the inner kind
    Set,       // an ordered set, validated like a list
    Map,       // "a map" from text to the inner kind
    Record,    // a record in object or array form
    Enum,      // a unit enumeration: a name, or {name: null}
    Union,     // a union of struct variants: {tag: record}
};

struct Kind;

// The first eight bytes of a name, zero-padded, low byte first: most names
// are matched by this one number and their length.
constexpr std::uint64_t name_head(std::string_view name) {
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < name.size() && i < 8; ++i)
        head |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    return head;
}

struct Field {
    std::string_view name;
    const Kind* kind;
    std::uint64_t head;
    json::MemberKey key;
    // The tag of the kind, or of the kind inside an optional one: what a
    // plain value of the member is, kept beside the key for the reading of
    // plain members.
    Tag plain_tag;

    constexpr Field(std::string_view n, const Kind* k);
};

// The most fields a record may have (the bits of Record::required).
inline constexpr std::size_t kMaxFields = 128;

struct Record {
    // The expecting texts are "{prefix} {name}" and, for the array form,
    // "{prefix} {name} with {count} elements" ("element" for one).
    std::string_view prefix;
    std::string_view name;
    const Field* fields;
    std::size_t count;
    // One bit per required field, in declared order.
    std::uint64_t required[2];

    std::string expecting() const;
    std::string array_expecting() const;
};

struct Enumeration {
    const std::string_view* names;
    std::size_t count;
    // Whether names match with ASCII letters compared without regard to case.
    bool fold_case;
    // The expecting text of a name that is no string in the object form.
    std::string_view identifier_expecting;
};

// A union of struct variants, each written {tag: record}.
struct Union {
    const std::string_view* tags;
    const Record* const* records;
    std::size_t count;
    // The expecting text of a tag that is no string.
    std::string_view identifier_expecting;
};

struct Kind {
    Tag tag;
    const Kind* inner = nullptr;
    const Record* record = nullptr;
    const Enumeration* enumeration = nullptr;
    const Union* variants = nullptr;
};

constexpr Field::Field(std::string_view n, const Kind* k)
    : name(n), kind(k), head(name_head(n)), key(n), plain_tag(k->tag == Tag::Optional ? k->inner->tag : k->tag) {}

// The expecting text of a scalar kind ("u32", "a string", ...).
std::string_view scalar_expecting(Tag tag);

inline constexpr Kind kText{Tag::Text};
inline constexpr Kind kPath{Tag::Path};
inline constexpr Kind kBool{Tag::Bool};
inline constexpr Kind kU8{Tag::U8};
inline constexpr Kind kU16{Tag::U16};
inline constexpr Kind kU32{Tag::U32};
inline constexpr Kind kU64{Tag::U64};
inline constexpr Kind kUsize{Tag::Usize};
inline constexpr Kind kI32{Tag::I32};
inline constexpr Kind kF32{Tag::F32};
inline constexpr Kind kF64{Tag::F64};
inline constexpr Kind kIpv4{Tag::Ipv4};
inline constexpr Kind kAny{Tag::Any};
inline constexpr Kind kUnit{Tag::Unit};

template <const Kind& K>
inline constexpr Kind optional{Tag::Optional, &K};
template <const Kind& K>
inline constexpr Kind list{Tag::List, &K};
template <const Kind& K>
inline constexpr Kind set{Tag::Set, &K};
template <const Kind& K>
inline constexpr Kind map{Tag::Map, &K};

constexpr bool is_required(const Field& f) { return f.kind->tag != Tag::Optional; }

template <std::size_t N>
constexpr std::uint64_t required_bits(const Field (&fields)[N], std::size_t word) {
    static_assert(N <= kMaxFields, "a record has at most 128 fields");
    std::uint64_t bits = 0;
    for (std::size_t i = word * 64; i < N && i < word * 64 + 64; ++i)
        if (is_required(fields[i])) bits |= std::uint64_t{1} << (i % 64);
    return bits;
}

// A hook that sees each field of one record right after its value was read
// (by index in declared order); used where a reader keeps values, as the
// envelope's error object does. Most readings pass none.
struct FieldSink {
    void (*on_field)(void* context, std::size_t field, json::Reader& reader, std::size_t value_begin);
    void* context;
};

// Reads one value of the kind at the cursor (blanks before it skipped).
bool read_kind(json::Reader& reader, const Kind& kind);
// Reads one record, reporting its fields to the sink.
bool read_record(json::Reader& reader, const Record& record, const FieldSink* sink);

}  // namespace tov::schema

#define TOV_SCHEMA_FIELD(name, kind) ::tov::schema::Field{name, &(kind)},

// TOV_RECORD_WITH(prefix, Id, "Name", (field, kind)...): the general form;
// TOV_RECORD(Name, ...) is a plain record named like its identifier.
#define TOV_RECORD_WITH(prefix, Id, name, ...)                                                         \
    inline constexpr ::tov::schema::Field k##Id##Fields[] = {TOV_FOR_EACH(TOV_SCHEMA_FIELD, __VA_ARGS__)}; \
    inline constexpr ::tov::schema::Record k##Id##Record{                                              \
        prefix, name, k##Id##Fields, std::size(k##Id##Fields),                                         \
        {::tov::schema::required_bits(k##Id##Fields, 0), ::tov::schema::required_bits(k##Id##Fields, 1)}}; \
    inline constexpr ::tov::schema::Kind k##Id{::tov::schema::Tag::Record, nullptr, &k##Id##Record};

#define TOV_RECORD(Name, ...) TOV_RECORD_WITH("struct", Name, #Name, __VA_ARGS__)

// TOV_ENUM(Id, fold_case, "identifier expecting", "Name", ...): a unit
// enumeration, read from its name or from {name: null}.
#define TOV_ENUM(Id, fold_case, identifier_expecting, ...)                                            \
    inline constexpr std::string_view k##Id##Names[] = {__VA_ARGS__};                                  \
    inline constexpr ::tov::schema::Enumeration k##Id##Enumeration{k##Id##Names, std::size(k##Id##Names), \
                                                                    fold_case, identifier_expecting};   \
    inline constexpr ::tov::schema::Kind k##Id{::tov::schema::Tag::Enum, nullptr, nullptr, &k##Id##Enumeration};
