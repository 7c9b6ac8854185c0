// Every value kind of the result types, each read as the whole result of
// {"jsonrpc":"2.0","result":VALUE}: columns count the 26 bytes before it.
#include <gtest/gtest.h>

#include <string>

#include "check.hpp"
#include "messages/shared_objects.hpp"
#include "replies/result_types.hpp"

namespace kinds {
using namespace tov::schema;
// These small types exist for the wording of messages, which depends on how many names there are:
// one is given alone, two are joined with "or", and longer lists, such as the log levels below,
// start with "one of". The record with a single field brings out the singular "1 element".
TOV_ENUM(Single, false, "variant identifier", "only")
TOV_ENUM(Pair, false, "variant identifier", "left", "right")
TOV_RECORD(One, ("only", kBool))
}  // namespace kinds

namespace {

using reader_test::outcome;
using namespace tov::schema;

// One row: a kind, the JSON text to read as the result, and the expected outcome, either "ok" or
// the full error message.
struct KindCase {
    // Not owned. The table points at kinds that live at namespace scope, so they outlast the test
    // run; a pointer to a local kind would dangle.
    const Kind* kind;
    // Only the value, without the frame. Its first byte is at column 27, so an error on its nth
    // byte is at column 26 + n.
    std::string_view value;
    std::string_view outcome;
};

// Scalars of the wrong type are reported at their last byte, but a list or map in the wrong place
// is reported just before its opening bracket, hence column 26. An integer too large for 64 bits
// turns into floating point: -9223372036854775808 is still an "integer" error for u64, and one
// less is a "floating point" one. Underflow to 0 is accepted for f64, overflow is not, and f32
// accepts 1e39 although that exceeds its range. IPv4 parts may not have leading zeros. Sets and
// maps accept repeats. An optional reports errors in the words of its inner kind.
const KindCase kKindCases[] = {
    {&kU8, "255", "ok"},
    {&kU8, "256", "invalid value: integer `256`, expected u8 at line 1 column 29"},
    {&kU8, "-1", "invalid value: integer `-1`, expected u8 at line 1 column 28"},
    {&kU16, "65535", "ok"},
    {&kU16, "65536", "invalid value: integer `65536`, expected u16 at line 1 column 31"},
    {&kU16, "80.5", "invalid type: floating point `80.5`, expected u16 at line 1 column 30"},
    {&kU32, "4294967295", "ok"},
    {&kU64, "18446744073709551615", "ok"},
    {&kU64, "-9223372036854775808", "invalid value: integer `-9223372036854775808`, expected u64 at line 1 column 46"},
    {&kU64, "-9223372036854775809", "invalid type: floating point `-9223372036854776000`, expected u64 at line 1 column 46"},
    {&kUsize, "1e2", "invalid type: floating point `100`, expected usize at line 1 column 29"},
    {&kUsize, "1E+2", "invalid type: floating point `100`, expected usize at line 1 column 30"},
    {&kUsize, "1e-400", "invalid type: floating point `0`, expected usize at line 1 column 32"},
    {&kUsize, "1e20", "invalid type: floating point `100000000000000000000`, expected usize at line 1 column 30"},
    {&kUsize, "false", "invalid type: boolean `false`, expected usize at line 1 column 31"},
    {&kUsize, "{}", "invalid type: map, expected usize at line 1 column 26"},
    {&kI32, "-2147483648", "ok"},
    {&kI32, "2147483647", "ok"},
    {&kF64, "1", "ok"},
    {&kF64, "-0", "ok"},
    {&kF64, "-1.5e-400", "ok"},
    {&kF64, "1e400", "number out of range at line 1 column 31"},
    {&kF64, "\"0.5\"", R"(invalid type: string "0.5", expected f64 at line 1 column 31)"},
    {&kF32, "1e39", "ok"},
    {&kF32, "7", "ok"},
    {&kF32, "null", "invalid type: null, expected f32 at line 1 column 30"},
    {&kBool, "true", "ok"},
    {&kBool, "false", "ok"},
    {&kBool, "tru}", "expected ident at line 1 column 30"},
    {&kBool, "null", "invalid type: null, expected a boolean at line 1 column 30"},
    {&kBool, "1", "invalid type: integer `1`, expected a boolean at line 1 column 27"},
    {&kText, R"("a\"b")", "ok"},
    {&kText, "1", "invalid type: integer `1`, expected a string at line 1 column 27"},
    {&kText, R"("\t\u0001")", "ok"},
    {&kPath, R"("C:\\m\\a.flac")", "ok"},
    {&kPath, "[1]", "invalid type: sequence, expected path string at line 1 column 26"},
    {&kIpv4, R"("127.0.0.1")", "ok"},
    {&kIpv4, R"("0.0.0.0")", "ok"},
    {&kIpv4, R"("255.255.255.255")", "ok"},
    {&kIpv4, R"("127.0.0.01")", "invalid IPv4 address syntax at line 1 column 38"},
    {&kIpv4, R"("010.0.0.1")", "invalid IPv4 address syntax at line 1 column 37"},
    {&kIpv4, R"("1.2.3")", "invalid IPv4 address syntax at line 1 column 33"},
    {&kIpv4, R"("1.2.3.4.5")", "invalid IPv4 address syntax at line 1 column 37"},
    {&kIpv4, R"("256.1.1.1")", "invalid IPv4 address syntax at line 1 column 37"},
    {&kIpv4, R"("1.2.3.4 ")", "invalid IPv4 address syntax at line 1 column 36"},
    {&kIpv4, R"("1.2.3.4444444444")", "invalid IPv4 address syntax at line 1 column 44"},
    {&kIpv4, R"("1..2.3")", "invalid IPv4 address syntax at line 1 column 34"},
    {&kIpv4, R"("\u0031.2.3.4")", "ok"},
    {&kIpv4, "1", "invalid type: integer `1`, expected IPv4 address at line 1 column 27"},
    {&optional<kU32>, "null", "ok"},
    {&optional<kU32>, "1", "ok"},
    {&optional<kU32>, "nul}", "expected ident at line 1 column 30"},
    {&optional<kU32>, R"("x")", R"(invalid type: string "x", expected u32 at line 1 column 29)"},
    {&list<kU32>, "[]", "ok"},
    {&list<kU32>, " [ 1 , 2 ] ", "ok"},
    {&list<kU32>, "[1,]", "trailing comma at line 1 column 30"},
    {&list<kU32>, "[1 2]", "expected `,` or `]` at line 1 column 30"},
    {&list<kU32>, "[,1]", "expected value at line 1 column 28"},
    {&list<kU32>, "[1,,2]", "expected value at line 1 column 30"},
    {&list<kU32>, "[1,-1]", "invalid value: integer `-1`, expected u32 at line 1 column 31"},
    {&list<kU32>, "null", "invalid type: null, expected a sequence at line 1 column 30"},
    {&set<kIpv4>, R"(["1.2.3.4","1.2.3.4","0.0.0.0"])", "ok"},
    {&set<kIpv4>, "[1]", "invalid type: integer `1`, expected IPv4 address at line 1 column 28"},
    {&set<kText>, R"({"a":1})", "invalid type: map, expected a sequence at line 1 column 26"},
    {&optional<set<kText>>, "null", "ok"},
    {&map<kU32>, "{}", "ok"},
    {&map<kU32>, R"({"a":1,"a":2,"":3})", "ok"},
    {&map<kU32>, R"({"a":"x"})", R"(invalid type: string "x", expected u32 at line 1 column 34)"},
    {&map<kU32>, "[]", "invalid type: sequence, expected a map at line 1 column 26"},
    {&map<kU32>, "{1:1}", "key must be a string at line 1 column 28"},
    {&map<kU32>, R"({"a":1,})", "trailing comma at line 1 column 34"},
    {&map<kU32>, R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 34"},
    {&map<kU32>, R"({"a"1})", "expected `:` at line 1 column 31"},
    {&tov::schema::kLogLevel, R"("TRACE")", "ok"},
    {&tov::schema::kLogLevel, R"("trace")", "ok"},
    {&tov::schema::kLogLevel, R"("Trace")", "ok"},
    {&tov::schema::kLogLevel, R"({"INFO":null})", "ok"},
    {&tov::schema::kLogLevel, R"({ "info" : null })", "ok"},
    {&tov::schema::kLogLevel, R"("VERBOSE")",
     "unknown variant `VERBOSE`, expected one of `OFF`, `ERROR`, `WARN`, `INFO`, `DEBUG`, `TRACE` at line 1 column 35"},
    {&tov::schema::kLogLevel, R"("INFO ")",
     "unknown variant `INFO `, expected one of `OFF`, `ERROR`, `WARN`, `INFO`, `DEBUG`, `TRACE` at line 1 column 33"},
    {&tov::schema::kLogLevel, "3", "expected value at line 1 column 27"},
    {&tov::schema::kLogLevel, "null", "expected value at line 1 column 27"},
    {&tov::schema::kLogLevel, R"({"INFO":0})", "invalid type: integer `0`, expected unit at line 1 column 35"},
    {&tov::schema::kLogLevel, R"({"INFO":nul})", "expected ident at line 1 column 38"},
    {&tov::schema::kLogLevel, "{}", "expected value at line 1 column 28"},
    {&tov::schema::kLogLevel, "{1:null}", "invalid type: integer `1`, expected log level filter at line 1 column 28"},
    {&tov::schema::kLogLevel, R"({"INFO" null})", "expected `:` at line 1 column 35"},
    {&tov::schema::kLogLevel, R"({"INFO":null,"x":1})", "expected value at line 1 column 38"},
    {&kinds::kSingle, R"("other")", "unknown variant `other`, expected `only` at line 1 column 33"},
    {&kinds::kPair, R"("other")", "unknown variant `other`, expected `left` or `right` at line 1 column 33"},
    {&kinds::kOne, "[true]", "ok"},
    {&kinds::kOne, "[]", "invalid length 0, expected struct One with 1 element at line 1 column 28"},
    {&kAny, "null", "ok"},
    {&kAny, R"([1,{"a":[],"b":{"c":"\ud83d\ude00"}},-0.5e3,true])", "ok"},
    {&kAny, "[1,]", "trailing comma at line 1 column 30"},
    {&kAny, R"({"a":1,})", "trailing comma at line 1 column 34"},
    {&list<kSongJson>, "[]", "ok"},
    {&list<kSongJson>, R"([["t",0,0,1,48000,null,null,"audio/mpeg","mp3"]])", "ok"},
    {&list<kSongJson>, "{}", "invalid type: map, expected a sequence at line 1 column 26"},
    {&list<kSongJson>, "[null]", "invalid type: null, expected struct SongJson at line 1 column 31"},
};

TEST(Kinds, Values) {
    for (const auto& c : kKindCases) {
        // The value is converted to a string first because a std::string and a string_view cannot
        // simply be added before C++26. The closing brace is always appended, so a value cut short
        // meets `}` and not the end of the input: `tru` could not be tested for end of body here.
        const std::string body = std::string(R"({"jsonrpc":"2.0","result":)") + std::string(c.value) + "}";
        // Streaming the value names the failing row, as the loop gives every row the same source
        // line.
        EXPECT_EQ(outcome(*c.kind, body), c.outcome) << c.value;
    }
}

// Bodies that end inside the value.
TEST(Kinds, EndOfBody) {
    // This type carries whole bodies, unlike KindCase, because the missing closing brace is the
    // point of these rows.
    struct EofCase {
        const Kind* kind;
        std::string_view body;
        std::string_view outcome;
    };
    // The message depends on what the reader was waiting for. After a complete element it wants a
    // comma or a bracket, so `[1` ends "a list"; after the comma it wants another element, so
    // `[1,` ends "a value". Maps behave alike: a key without its colon ends "an object", and a
    // trailing comma ends "a value". A lone opening bracket differs by kind: a list reports "a
    // list", but a log level still needs its name and reports "a value". The column is the length
    // of the body: `[1` adds 2 bytes to 26 and gives 28.
    const EofCase cases[] = {
        {&list<kU32>, R"({"jsonrpc":"2.0","result":[1)", "EOF while parsing a list at line 1 column 28"},
        {&list<kU32>, R"({"jsonrpc":"2.0","result":[1,)", "EOF while parsing a value at line 1 column 29"},
        {&list<kU32>, R"({"jsonrpc":"2.0","result":[)", "EOF while parsing a list at line 1 column 27"},
        {&map<kU32>, R"({"jsonrpc":"2.0","result":{"a")", "EOF while parsing an object at line 1 column 30"},
        {&map<kU32>, R"({"jsonrpc":"2.0","result":{"a":1,)", "EOF while parsing a value at line 1 column 33"},
        {&tov::schema::kLogLevel, R"({"jsonrpc":"2.0","result":{"INFO")", "EOF while parsing an object at line 1 column 33"},
        {&tov::schema::kLogLevel, R"({"jsonrpc":"2.0","result":{)", "EOF while parsing a value at line 1 column 27"},
        {&tov::schema::kLogLevel, R"({"jsonrpc":"2.0","result":{"INFO":)", "EOF while parsing a value at line 1 column 34"},
        {&tov::schema::kLogLevel, R"({"jsonrpc":"2.0","result":{"INFO":null)", "EOF while parsing an object at line 1 column 38"},
        {&kText, R"({"jsonrpc":"2.0","result":"abc)", "EOF while parsing a string at line 1 column 30"},
        {&kBool, R"({"jsonrpc":"2.0","result":fal)", "EOF while parsing a value at line 1 column 29"},
        {&kSongJson, R"({"jsonrpc":"2.0","result":{"title")", "EOF while parsing an object at line 1 column 34"},
        {&kSongJson, R"({"jsonrpc":"2.0","result":["t")", "EOF while parsing a list at line 1 column 30"},
    };
    // The full body is streamed here, as many rows differ only in where the text stops.
    for (const auto& c : cases) EXPECT_EQ(outcome(*c.kind, c.body), c.outcome) << c.body;
}

}  // namespace
