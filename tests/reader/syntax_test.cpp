// The messages about the JSON text and their places, in a value read by
// typed reading and in a member value that a record skips.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "check.hpp"
#include "messages/schema.hpp"

namespace syntax {
using namespace tov::schema;
TOV_RECORD(Open, ("o", optional<kU32>))
}  // namespace syntax

namespace {

using reader_test::Case;
using reader_test::outcome;

struct ValueCase {
    std::string_view value;
    std::string_view outcome;
};

// As any JSON value, the whole result: columns count the 26 bytes before it.
const ValueCase kTypedCases[] = {
    {R"("\x")", "invalid escape at line 1 column 29"},
    {R"("\u12G4")", "invalid escape at line 1 column 32"},
    {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 33"},
    {R"("\uD800x")", "unexpected end of hex escape at line 1 column 34"},
    {R"("\uD800\x")", "unexpected end of hex escape at line 1 column 35"},
    {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 39"},
    {R"("\uD83D\uDE00 \u00e9 \/\b\f\n\r\t\"\\")", "ok"},
    {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 29"},
    {"\"\xFF\"", "invalid unicode code point at line 1 column 28"},
    {"\"\xC3(\"", "invalid unicode code point at line 1 column 29"},
    {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 29"},
    {"\"\xF0\x9F\x98\x80\"", "ok"},
    {"01", "invalid number at line 1 column 28"},
    {"-x", "invalid number at line 1 column 28"},
    {"1.x", "invalid number at line 1 column 29"},
    {"1e+x", "invalid number at line 1 column 30"},
    {"1ex", "invalid number at line 1 column 29"},
    {"1e400", "number out of range at line 1 column 31"},
    {"-1e400", "number out of range at line 1 column 32"},
    {"1e-400", "ok"},
    {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001", "ok"},
    {"123456789012345678901234567890", "ok"},
    {"1E308", "ok"},
    {"tru}", "expected ident at line 1 column 30"},
    {"nulL", "expected ident at line 1 column 30"},
    {"@", "expected value at line 1 column 27"},
    {"[1 2]", "expected `,` or `]` at line 1 column 30"},
    {R"({"a" 1})", "expected `:` at line 1 column 32"},
    {"{1:2}", "key must be a string at line 1 column 28"},
    {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 34"},
};

TEST(Syntax, TypedValue) {
    for (const auto& c : kTypedCases) {
        const std::string body = std::string(R"({"jsonrpc":"2.0","result":)") + std::string(c.value) + "}";
        EXPECT_EQ(outcome(tov::schema::kAny, body), c.outcome) << c.value;
    }
}

// As the value of a member the record does not have: columns count the 31
// bytes before it. Skipping takes no nesting budget and does not look at
// the size of numbers, but strings follow the full rules.
const ValueCase kSkippedCases[] = {
    {"[1,]", "expected value at line 1 column 35"},
    {R"({"a":1,})", "key must be a string at line 1 column 39"},
    {"{,}", "key must be a string at line 1 column 33"},
    {"[1 2]", "expected `,` or `]` at line 1 column 35"},
    {R"({"a":1 2})", "expected `,` or `}` at line 1 column 39"},
    {R"({"a" 1})", "expected `:` at line 1 column 37"},
    {"[[[]]", "expected `,` or `]` at line 1 column 37"},
    {"1e999", "ok"},
    {"-0", "ok"},
    {"01", "invalid number at line 1 column 33"},
    {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 38"},
    {R"(["\q"])", "invalid escape at line 1 column 35"},
    {"@", "expected value at line 1 column 32"},
    {"tru}", "expected ident at line 1 column 35"},
    {R"([{"a":[1,{"b":null}],"c":"d"},[],{},-1.5e-3,"\u00e9"])", "ok"},
};

TEST(Syntax, SkippedValue) {
    for (const auto& c : kSkippedCases) {
        const std::string body = std::string(R"({"jsonrpc":"2.0","result":{"x":)") + std::string(c.value) + "}}";
        EXPECT_EQ(outcome(syntax::kOpen, body), c.outcome) << c.value;
    }
}

// A skipped list of objects of one form: after two of them, a third that
// differs in one place is read as any other, with the same messages and
// places. Columns count the 77 bytes before the third object.
const ValueCase kLikeObjectCases[] = {
    {R"({"name":"ghi","n":6})", "ok"},
    {R"({"name":"ghi","n":6.5})", "ok"},
    {R"({"name":"ghi","m":6})", "ok"},
    {R"({"name":"ghi","n":12345678901234567})", "ok"},
    {R"({"name":"ghi","n":06})", "invalid number at line 1 column 97"},
    {R"({"name":"g\u00","n":6})", "invalid escape at line 1 column 92"},
    {R"({"name":"ghi","n":6,})", "key must be a string at line 1 column 98"},
    {R"({"name":"ghi" "n":6})", "expected `,` or `}` at line 1 column 92"},
    {"{\"name\":\"gh\ti\",\"n\":6}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 89"},
    {"{\"name\":\"gh\xFF\",\"n\":6}", "invalid unicode code point at line 1 column 89"},
    {R"({"name":"ghi","n":6}})", "expected `,` or `]` at line 1 column 98"},
};

TEST(Syntax, SkippedListOfLikeObjects) {
    for (const auto& c : kLikeObjectCases) {
        const std::string body = std::string(R"({"jsonrpc":"2.0","result":{"x":[{"name":"abc","n":12},{"name":"def","n":345},)") +
                                 std::string(c.value) + "]}}";
        EXPECT_EQ(outcome(syntax::kOpen, body), c.outcome) << c.value;
    }
}

// A body that ends right after a member name of that form, one of sixteen
// bytes, is read from a buffer of exactly its size, so that the sanitizers
// see any byte read beyond it.
const Case kLikeObjectAtEndCases[] = {
    {R"({"jsonrpc":"2.0","result":{"x":[{"abcdefghijklm":"x"},{"abcdefghijklm":"y"},{"abcdefghijklm":)",
     "EOF while parsing a value at line 1 column 93"},
    {R"({"jsonrpc":"2.0","result":{"x":[{"abcdefghijklm":1},{"abcdefghijklm":2},{"abcdefghijklm":)",
     "EOF while parsing a value at line 1 column 89"},
};

TEST(Syntax, SkippedLikeObjectAtTheEndOfTheBody) {
    for (const auto& c : kLikeObjectAtEndCases) {
        const auto bytes = std::make_unique<char[]>(c.body.size());
        std::memcpy(bytes.get(), c.body.data(), c.body.size());
        EXPECT_EQ(outcome(syntax::kOpen, std::string_view(bytes.get(), c.body.size())), c.outcome) << c.body;
    }
}

const Case kEndOfBodyCases[] = {
    {R"({"jsonrpc":"2.0","result":{"x":[)", "EOF while parsing a list at line 1 column 32"},
    {R"({"jsonrpc":"2.0","result":{"x":[1,)", "EOF while parsing a value at line 1 column 34"},
    {R"({"jsonrpc":"2.0","result":{"x":{)", "EOF while parsing an object at line 1 column 32"},
    {R"({"jsonrpc":"2.0","result":{"x":{"a")", "EOF while parsing an object at line 1 column 35"},
    {R"({"jsonrpc":"2.0","result":{"x":{"a":)", "EOF while parsing a value at line 1 column 36"},
    {R"({"jsonrpc":"2.0","result":{"x":-)", "EOF while parsing a value at line 1 column 32"},
    {R"({"jsonrpc":"2.0","result":{"x":1.)", "EOF while parsing a value at line 1 column 33"},
    {R"({"jsonrpc":"2.0","result":{"x":1e)", "EOF while parsing a value at line 1 column 33"},
    {R"({"jsonrpc":"2.0","result":{"x":"\u00)", "EOF while parsing a string at line 1 column 36"},
    {R"({"jsonrpc":"2.0","result":{"x":"\uD800)", "EOF while parsing a string at line 1 column 38"},
    {R"({"jsonrpc":"2.0","result":{"x":"\)", "EOF while parsing a string at line 1 column 33"},
    {R"({"jsonrpc":"2.0","result":{"x":[1])", "EOF while parsing an object at line 1 column 34"},
};

TEST(Syntax, EndOfBody) {
    for (const auto& c : kEndOfBodyCases) EXPECT_EQ(outcome(syntax::kOpen, c.body), c.outcome) << c.body;
}

// Skipping keeps the open brackets as bits, so nesting without limit passes
// and costs no stack.
TEST(Syntax, SkipsAMillionLevels) {
    constexpr std::size_t kDepth = 1'000'000;
    std::string body = R"({"jsonrpc":"2.0","result":{"x":)";
    for (std::size_t i = 0; i < kDepth; ++i) body += i % 2 ? R"({"k":)" : "[";
    body += "0";
    for (std::size_t i = kDepth; i-- > 0;) body += i % 2 ? "}" : "]";
    body += "}}";
    EXPECT_EQ(outcome(syntax::kOpen, body), "ok");

    std::string broken = R"({"jsonrpc":"2.0","result":{"x":)" + std::string(kDepth, '[') + "@";
    EXPECT_EQ(outcome(syntax::kOpen, broken), "expected value at line 1 column 1000032");
}

}  // namespace
