// One table over all 109 methods: a result of the right shape, written from
// the method's own result schema by a generator, passes the method's
// validator; a result of the wrong shape is refused with the method's own
// type in the message.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "reply_cases.hpp"

namespace {

using namespace replies_test;
using tov::schema::Kind;
using tov::schema::Tag;

// How the generator writes a value. Every style gives a value that fits.
struct Style {
    bool arrays;  // records in array form, optional members as null
    bool sparse;  // optional members left out, lists and maps empty
};

constexpr Style kStyles[] = {
    {false, false},  // every member, every list with two elements
    {false, true},   // only what is required
    {true, false},   // array forms all the way down
};

void write_value(const Kind& k, Style s, std::string& out);

void write_record(const tov::schema::Record& rec, Style s, std::string& out) {
    out += s.arrays ? '[' : '{';
    bool first = true;
    for (std::size_t i = 0; i < rec.count; ++i) {
        const auto& f = rec.fields[i];
        const bool optional = f.kind->tag == Tag::Optional;
        if (s.sparse && optional) continue;
        if (!first) out += ',';
        first = false;
        if (!s.arrays) {
            out += '"';
            out += f.name;
            out += "\":";
        }
        write_value(*f.kind, s, out);
    }
    out += s.arrays ? ']' : '}';
}

void write_value(const Kind& k, Style s, std::string& out) {
    switch (k.tag) {
    // Scalars at the top of their ranges.
    case Tag::Text: out += R"("t\u00e9xt")"; return;
    case Tag::Path: out += R"("/music/a.flac")"; return;
    case Tag::Bool: out += "false"; return;
    case Tag::U8: out += "255"; return;
    case Tag::U16: out += "65535"; return;
    case Tag::U32: out += "4294967295"; return;
    case Tag::U64:
    case Tag::Usize: out += "18446744073709551615"; return;
    case Tag::I32: out += "-2147483648"; return;
    case Tag::F32:
    case Tag::F64: out += "-0.5e1"; return;
    case Tag::Ipv4: out += R"("192.168.1.255")"; return;
    case Tag::Any: out += R"({"any":[1,null]})"; return;
    case Tag::Unit: out += "null"; return;
    case Tag::Optional:
        if (s.arrays) {
            out += "null";
        } else {
            write_value(*k.inner, s, out);
        }
        return;
    case Tag::List:
    case Tag::Set:
        out += '[';
        if (!s.sparse) {
            write_value(*k.inner, s, out);
            out += ',';
            write_value(*k.inner, s, out);
        }
        out += ']';
        return;
    case Tag::Map:
        out += '{';
        if (!s.sparse) {
            out += R"("a":)";
            write_value(*k.inner, s, out);
            out += R"(,"":)";
            write_value(*k.inner, s, out);
        }
        out += '}';
        return;
    case Tag::Record: write_record(*k.record, s, out); return;
    case Tag::Enum: {
        // A name, or the one-member object that names the last variant.
        const auto& e = *k.enumeration;
        if (s.arrays) {
            out += "{\"";
            out += e.names[e.count - 1];
            out += "\":null}";
        } else {
            out += '"';
            out += e.names[0];
            out += '"';
        }
        return;
    }
    case Tag::Union: {
        const auto& u = *k.variants;
        const std::size_t v = s.arrays ? u.count - 1 : 0;
        out += "{\"";
        out += u.tags[v];
        out += "\":";
        write_record(*u.records[v], s, out);
        out += '}';
        return;
    }
    }
}

// The method's own type as its messages name it: the record named after
// the method, written by hand where the result is another record or a
// list of records.
struct OwnType {
    Method method;
    std::string_view wrong;     // a result of the wrong shape
    std::string_view expected;  // what the message says was expected
    std::string_view column;    // where it is placed
};

constexpr OwnType kOwnTypes[] = {
#define TOV_OWN_typed(name, Camel) {Method::name, "true", "struct " #Camel, "30"},
#define TOV_OWN_null_result(name, Camel) {Method::name, "true", "unit", "30"},
#define METHOD(name, Camel, Record, result) TOV_OWN_##result(name, Camel)
#include "messages/methods.def"
#undef METHOD
#undef TOV_OWN_null_result
#undef TOV_OWN_typed
};

constexpr OwnType kOtherTypes[] = {
    {Method::collection_full, "true", "struct CollectionJson", "30"},
    {Method::daemon_remove_cache, "[true]", "struct DaemonRemoveCacheInner", "31"},
    {Method::daemon_seen_ips, "[true]", "struct DaemonSeenIpsInner", "31"},
};

OwnType own_type(Method m) {
    for (const auto& t : kOtherTypes)
        if (t.method == m) return t;
    return kOwnTypes[static_cast<std::size_t>(m)];
}

class EveryMethod : public ::testing::TestWithParam<std::size_t> {
protected:
    Method method() const { return static_cast<Method>(GetParam()); }
};

TEST_P(EveryMethod, ARightShapePasses) {
    for (const Style s : kStyles) {
        std::string result;
        write_value(tov::replies::result_schema(method()), s, result);
        EXPECT_EQ(outcome(method(), result_body(result)), "ok") << result;
    }
}

TEST_P(EveryMethod, AWrongShapeNamesTheMethodsOwnType) {
    const OwnType t = own_type(method());
    EXPECT_EQ(outcome(method(), result_body(t.wrong)),
              "invalid type: boolean `true`, expected " + std::string(t.expected) + " at line 1 column " +
                  std::string(t.column));
}

INSTANTIATE_TEST_SUITE_P(AllMethods, EveryMethod, ::testing::Range<std::size_t>(0, tov::kMethodCount),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(tov::method_name(static_cast<Method>(info.param)));
                         });

}  // namespace
