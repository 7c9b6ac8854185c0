// Corners of the reply reader that the other tables leave out: where a body
// that ends inside a number is placed, how found values are described, and
// the member readers of the envelope at the end of the body.
#include <gtest/gtest.h>

#include <string>

#include "check.hpp"
#include "messages/shared_objects.hpp"

namespace {

using reader_test::outcome;
using namespace tov::schema;

// A row of this file's tables. Unlike reader_test::Case it also carries the kind the result is
// read as, so that one table can mix numbers, records, lists and tagged values.
struct KindCase {
    // check dereferences this without a test, so a row must not leave it null. The rows point at
    // named kinds such as kU32 or at instances such as list<kSongJson>, which outlive the table.
    const Kind* kind;
    std::string_view body;
    std::string_view outcome;
};

// Runs each row through reader_test::outcome and compares the whole text, position included, so a
// change of wording and a change of column both fail. The braced list lives until the call
// returns, which is as long as the loop needs it.
void check(std::initializer_list<KindCase> cases) {
    // The free function outcome and the member c.outcome share a name: the first is what the
    // reader says, the second what the row expects. EXPECT rather than ASSERT lets the later rows
    // run after a failure, and the body printed tells which row it was.
    for (const auto& c : cases) EXPECT_EQ(outcome(*c.kind, c.body), c.outcome) << c.body;
}

// After "-" and inside an exponent the place is the last byte read; after
// "." it is the byte awaited, which at the end of the body is the last one.
TEST(Edges, NumbersCutShort) {
    // The envelope up to the colon after "result" is 26 bytes, so the first byte of a value is
    // column 27. In "1." the dot is column 28 and the body ends there, hence 28; in "1.}" the
    // brace at column 29 stands where a digit is awaited, and the fault becomes an invalid number
    // at 29. A bare "-" has no envelope before it and is column 1. The last two rows show that a
    // syntax fault inside a value of the wrong type is reported instead of the type.
    check({
        {&kU32, R"({"jsonrpc":"2.0","result":-)", "EOF while parsing a value at line 1 column 27"},
        {&kU32, R"({"jsonrpc":"2.0","result":1.)", "EOF while parsing a value at line 1 column 28"},
        {&kU32, R"({"jsonrpc":"2.0","result":1.})", "invalid number at line 1 column 29"},
        {&kU32, R"({"jsonrpc":"2.0","result":1e)", "EOF while parsing a value at line 1 column 28"},
        {&kU32, R"({"jsonrpc":"2.0","result":1e-)", "EOF while parsing a value at line 1 column 29"},
        {&kUnit, "-", "EOF while parsing a value at line 1 column 1"},
        {&kBool, R"({"jsonrpc":"2.0","result":t)", "EOF while parsing a value at line 1 column 27"},
        {&optional<kU32>, R"({"jsonrpc":"2.0","result":n)", "EOF while parsing a value at line 1 column 27"},
        {&kText, R"({"jsonrpc":"2.0","result":"\u12)", "EOF while parsing a string at line 1 column 31"},
        // Describing a value of the wrong kind reads it, with its faults.
        {&kBool, R"({"jsonrpc":"2.0","result":1e400})", "number out of range at line 1 column 31"},
        {&kU32, R"({"jsonrpc":"2.0","result":"\q"})", "invalid escape at line 1 column 29"},
    });
}

// A number's value comes from all its digits and its exponent together;
// only a value beyond the largest double is out of range.
TEST(Edges, NumberMagnitudes) {
    // Puts 26 bytes before the value and one brace after it, so a fault placed on the last byte of
    // the value has the column 26 plus the value's length.
    auto body = [](const std::string& value) { return R"({"jsonrpc":"2.0","result":)" + value + "}"; };
    // Holds its text in a std::string, where KindCase has a view, because some values are put
    // together at run time from hundreds of zeros; a view of such a temporary would dangle once
    // the table is built.
    struct MagnitudeCase {
        std::string value;
        std::string_view outcome;
    };
    // Neither the digits nor the exponent may be judged alone. "0." with 400 zeros and then
    // "1e400" is 10 to the -401 times 10 to the 400, so 0.1, and its 407 bytes end at column 433.
    // A 1 with 300 zeros and "e-300" is plain 1. A zero stays zero under an exponent too long for
    // any integer type, while a 1 with the same exponent is out of range. The last row lies just
    // above the largest double, 1.7976931348623157e308, too far to round down to it.
    const MagnitudeCase cases[] = {
        {"1" + std::string(400, '0'), "number out of range at line 1 column 427"},
        {"0." + std::string(400, '0') + "1e400", "invalid type: floating point `0.1`, expected u32 at line 1 column 433"},
        {"1" + std::string(300, '0') + "e-300", "invalid type: floating point `1`, expected u32 at line 1 column 332"},
        {"18446744073709551615.0", "invalid type: floating point `18446744073709552000`, expected u32 at line 1 column 48"},
        {"0.1e-2147483648", "invalid type: floating point `0`, expected u32 at line 1 column 41"},
        {"-1e-400", "invalid type: floating point `-0`, expected u32 at line 1 column 33"},
        {"0e99999999999999999999", "invalid type: floating point `0`, expected u32 at line 1 column 48"},
        {"1e99999999999999999999", "number out of range at line 1 column 48"},
        {"1.7976931348623159e308", "number out of range at line 1 column 48"},
    };
    // The string that body returns lasts until the end of this statement, and outcome returns a
    // string of its own, so the view passed in does not outlive its text. No row is a plain
    // integer in the u32 range, so "ok" is never expected.
    for (const auto& c : cases) EXPECT_EQ(outcome(kU32, body(c.value)), c.outcome) << c.value;
}

// Floats in the fewest digits, without exponent or ".0"; strings decoded,
// then escaped as the debug text of an id.
TEST(Edges, FoundValues) {
    check({
        {&kU32, R"({"jsonrpc":"2.0","result":123456789012345678901234567890})",
         "invalid type: floating point `123456789012345680000000000000`, expected u32 at line 1 column 56"},
        {&kU32, R"({"jsonrpc":"2.0","result":-0.0})", "invalid type: floating point `-0`, expected u32 at line 1 column 30"},
        {&kU32, R"({"jsonrpc":"2.0","result":0.1e1})", "invalid type: floating point `1`, expected u32 at line 1 column 31"},
        {&kU32, R"({"jsonrpc":"2.0","result":2.50})", "invalid type: floating point `2.5`, expected u32 at line 1 column 30"},
        {&kU32, R"({"jsonrpc":"2.0","result":-1e-7})",
         "invalid type: floating point `-0.0000001`, expected u32 at line 1 column 31"},
        {&kU32, R"({"jsonrpc":"2.0","result":"a\u0000\u007f\u00ad\u0301é"})",
         R"(invalid type: string "a\0\u{7f}\u{ad}\u{301}é", expected u32 at line 1 column 55)"},
        {&kUnit, "true", "invalid type: boolean `true`, expected JSON-RPC 2.0 Response at line 1 column 4"},
        {&kUnit, "1.5", "invalid type: floating point `1.5`, expected JSON-RPC 2.0 Response at line 1 column 3"},
        {&kUnit, "[ ]", "invalid type: sequence, expected JSON-RPC 2.0 Response at line 1 column 3"},
        {&kUnit, R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
        {&kUnit, R"({"jsonrpc":"2.0","a\nb":1})",
         "invalid value: string \"a\\nb\", expected Key field must be a string and one of the following values: "
         "['jsonrpc', 'result', 'error', 'id'] at line 1 column 23"},
        // Only A to Z fold: a capital I with a dot is no "i".
        {&kUnit, R"({"jsonrpc":"2.0","\u0130d":1})",
         "invalid value: string \"\xC4\xB0" "d\", expected Key field must be a string and one of the following values: "
         "['jsonrpc', 'result', 'error', 'id'] at line 1 column 26"},
        {&kUnit, R"({"jsonrpc":"2.0\u0000"})",
         R"(invalid value: string "2.0\0", expected Identifier must be the exact string: "2.0" at line 1 column 22)"},
        {&kRepeatMode, R"({"jsonrpc":"2.0","result":{"x\ty":null}})",
         R"(unknown variant `x\ty`, expected one of `song`, `queue`, `off` at line 1 column 33)"},
    });
}

// Names and values of the envelope's members are decoded before they are
// compared; the colon and the value follow the same rules for each member.
TEST(Edges, EnvelopeMembers) {
    // A second "error" is refused at the end of its name, before its value is read: the first
    // error array ends at column 37, the comma is 38, and the name fills 39 to 45. A blank moves a
    // fault that is placed on the closing brace: the id -1 ends at column 38, the blank is 39, and
    // the mismatch is reported at the brace, 40. An id with broken syntax keeps its own message
    // and place instead of the mismatch text.
    check({
        {&kUnit, R"({"jsonrpc":"2.0","re\u0073ult":null})", "ok"},
        {&kUnit, R"({"jsonrpc":"2\u002e0","RESULT":null})", "ok"},
        {&kUnit, R"({"jsonrpc":"2.0","error":{"code":1,"message":"m"}, "id" : "x" })", "ok"},
        {&kUnit, R"({"jsonrpc":)", "EOF while parsing a value at line 1 column 11"},
        {&kUnit, R"({"jsonrpc")", "EOF while parsing an object at line 1 column 10"},
        {&kUnit, R"({"jsonrpc" 1)", "expected `:` at line 1 column 12"},
        {&kUnit, R"({"jsonrpc":"2.0",,})", "key must be a string at line 1 column 18"},
        {&kUnit, R"({"jsonrpc":"2.0","error")", "EOF while parsing an object at line 1 column 24"},
        {&kUnit, R"({"jsonrpc":"2.0","error":)", "EOF while parsing a value at line 1 column 25"},
        {&kUnit, R"({"jsonrpc":"2.0","id")", "EOF while parsing an object at line 1 column 21"},
        {&kUnit, R"({"jsonrpc":"2.0","id" 1)", "expected `:` at line 1 column 23"},
        {&kUnit, R"({"jsonrpc":"2.0","result":null,"id":nu)", "EOF while parsing a value at line 1 column 38"},
        {&kUnit, R"({"jsonrpc":"2.0","result":null,"id":"\uD800"})", "unexpected end of hex escape at line 1 column 44"},
        {&kUnit, R"({"jsonrpc":"2.0","result":null,"id":[1,2 })", "expected `,` or `]` at line 1 column 42"},
        {&kUnit, R"({"jsonrpc":"2.0","result":null,"id":1 , })", "trailing comma at line 1 column 41"},
        {&kUnit, R"({"jsonrpc":"2.0","result":null,"id":-1 })",
         "data did not match any variant of untagged enum Id at line 1 column 40"},
        {&kUnit, R"({"jsonrpc":"2.0","error":[1,"m",null],"error":[1,"m",null]})",
         "duplicate field `both result and error found` at line 1 column 45"},
    });
}

// The error object's members: "data" is read as a typed value, a member of
// another name only for its syntax.
TEST(Edges, ErrorObjectMembers) {
    // The pair with 1e999 shows the difference between a typed and a skipped member: in "data" the
    // number is converted and found out of range at column 61, in "x" only its form is checked and
    // the reply passes. A code must be written as an integer, so "-0" and "1e2" are refused as
    // floating point although their values would fit. In the array form a short list is reported
    // at its closing bracket, column 32, not at the envelope's brace.
    check({
        {&kUnit, R"({"jsonrpc":"2.0","error":{"code":-0,"message":"m"}})",
         "invalid type: floating point `-0`, expected i32 at line 1 column 35"},
        {&kUnit, R"({"jsonrpc":"2.0","error":{"code":1e2,"message":"m"}})",
         "invalid type: floating point `100`, expected i32 at line 1 column 36"},
        {&kUnit, R"({"jsonrpc":"2.0","error":{"code":1,"message":null}})",
         "invalid type: null, expected a string at line 1 column 49"},
        {&kUnit, R"({"jsonrpc":"2.0","error":{"code":1,"message":"m","message":"n"}})",
         "duplicate field `message` at line 1 column 58"},
        {&kUnit, R"({"jsonrpc":"2.0","error":["1","m",null]})", R"(invalid type: string "1", expected i32 at line 1 column 29)"},
        {&kUnit, R"({"jsonrpc":"2.0","error":[1,"m"] })",
         "invalid length 2, expected struct ErrorObject with 3 elements at line 1 column 32"},
        {&kUnit, R"({"jsonrpc":"2.0","error":[1,"m", ]})", "trailing comma at line 1 column 34"},
        {&kUnit, R"({"jsonrpc":"2.0","error":[1, "m")", "EOF while parsing a list at line 1 column 32"},
        {&kUnit, R"({"jsonrpc":"2.0","error":{"code":1,"message":"m","data":{"a":1,}}})", "trailing comma at line 1 column 64"},
        {&kUnit, R"({"jsonrpc":"2.0","error":{"code":1,"message":"m","data":1e999}})", "number out of range at line 1 column 61"},
        {&kUnit, R"({"jsonrpc":"2.0","error":{"code":1,"message":"m","x":1e999}})", "ok"},
    });
}

// The shared objects' corners beyond their own tables.
TEST(Edges, SharedObjects) {
    // A tagged value holds one member, so a comma after it is not called trailing: in the
    // "invalid" row the list ends at column 50 and the fault stays there, before the comma. With
    // "off" the two blanks up to column 39 are passed but the "x" at 40 is not. A null still
    // counts as a value seen, so a second "art" is a duplicate. In the list rows the empty record
    // closes at column 29 and is reported there, though the list's bracket comes at 31.
    check({
        // A bare tag is placed by what encloses it: here the envelope's brace.
        {&kPlaylistEntry, R"({"jsonrpc":"2.0","result":"valid"})",
         "invalid type: unit variant, expected struct variant at line 1 column 34"},
        {&kPlaylistEntry, R"({"jsonrpc":"2.0","result":"valid" } )",
         "invalid type: unit variant, expected struct variant at line 1 column 35"},
        {&kPlaylistEntry, R"({"jsonrpc":"2.0","result":{"valid" )", "EOF while parsing an object at line 1 column 35"},
        {&kPlaylistEntry, R"({"jsonrpc":"2.0","result":{null:{}}})",
         "invalid type: null, expected variant identifier at line 1 column 31"},
        {&kPlaylistEntry, R"({"jsonrpc":"2.0","result":{"invalid":["a","b","c"],})", "expected value at line 1 column 50"},
        {&kPlaylistEntry, R"({"jsonrpc":"2.0","result":{"invalid":7}})",
         "invalid type: integer `7`, expected struct variant EntryJson::Invalid at line 1 column 38"},
        {&kRepeatMode, R"({"jsonrpc":"2.0","result":{"off":null)", "EOF while parsing an object at line 1 column 37"},
        {&kRepeatMode, R"({"jsonrpc":"2.0","result":{"off")", "EOF while parsing an object at line 1 column 32"},
        {&kRepeatMode, R"({"jsonrpc":"2.0","result":{"off" 1})", "expected `:` at line 1 column 34"},
        {&kRepeatMode, R"({"jsonrpc":"2.0","result":{"off":null  x})", "expected value at line 1 column 39"},
        {&kRepeatMode, R"({"jsonrpc":"2.0","result":{null:null}})",
         "invalid type: null, expected variant identifier at line 1 column 31"},
        {&kSongJson,
         R"({"jsonrpc":"2.0","result":{"title":"t","key":0,"album":0,"runtime":1,"sample_rate":48000,"mime":"audio/mpeg"}})",
         "missing field `extension` at line 1 column 109"},
        {&kAlbumJson, R"({"jsonrpc":"2.0","result":{"art":null,"art":1}})", "duplicate field `art` at line 1 column 43"},
        {&kAlbumJson, R"({"jsonrpc":"2.0","result":{"art":1.5}})", "invalid type: floating point `1.5`, expected u64 at line 1 column 36"},
        {&kAlbumJson, R"({"jsonrpc":"2.0","result":{"genre":1}})", "invalid type: integer `1`, expected a string at line 1 column 36"},
        {&kAlbumJson, R"({"jsonrpc":"2.0","result":{"songs":[1,]}})", "trailing comma at line 1 column 39"},
        {&kAlbumJson, R"({"jsonrpc":"2.0","result":{"songs":[1.5]}})",
         "invalid type: floating point `1.5`, expected usize at line 1 column 39"},
        {&kEntryJson, R"({"jsonrpc":"2.0","result":{"path":null}})", "invalid type: null, expected path string at line 1 column 38"},
        // A record inside a list places its own failure; the list adds nothing.
        {&list<kSongJson>, R"({"jsonrpc":"2.0","result":[{} ]})", "missing field `title` at line 1 column 29"},
        {&list<kSongJson>, R"({"jsonrpc":"2.0","result":[["t"] ]})", "invalid length 1, expected struct SongJson with 9 elements at line 1 column 32"},
        {&list<kSongJson>, R"({"jsonrpc":"2.0","result":[{"title":"a","title":"b"} ]})", "duplicate field `title` at line 1 column 47"},
    });
}

}  // namespace
