/*
 * Pins down how a JSON-RPC reply's envelope is read: which bodies pass, the exact error text and
 * column of those that fail, and the values that come out. Tables of bodies go through outcome
 * with the unit kind, so a result has to be null and the rest of each row is about the envelope.
 * Other tests call read_reply_null_result and look into the id and the error object it returns.
 * The last group drives the member readers by hand on a Reader, whose cursor is the state they
 * share: read_envelope_key stops right after a name, and the value readers start at the colon that
 * follows.
 */
#include <gtest/gtest.h>

#include <string>

#include "check.hpp"
#include "messages/envelope.hpp"

namespace {

using reader_test::Case;
using reader_test::outcome;

// Scalars of the wrong type are read whole and placed on their last byte, containers before they
// are entered: for "jsonrpc" a null ends at column 15, while a list is reported at the colon, 11.
// A second result or error is refused by name, before its value: null ends at column 30, the comma
// is 31, and "error" fills 32 to 38. A repeated "jsonrpc" or "id" is allowed. Only the line feed
// starts a new line, so the bodies with and without carriage returns give the same place, and
// column 0 means nothing was read on that line yet.
constexpr Case kNullResultCases[] = {
    {R"({"jsonrpc":"2.0","result":null,"id":"tovarine-cli"})", "ok"},
    {R"({"JSONRPC":"2.0","Result":null})", "ok"},
    {R"({"jsonrpc":"2.0","error":{"code":-32601,"message":"m"},"id":1})", "ok"},
    {R"({"jsonrpc":"2.0","result":null,"error":{"code":1,"message":"m"}})",
     "duplicate field `both result and error found` at line 1 column 38"},
    {R"({"jsonrpc":"2.0","result":null,"result":null})",
     "duplicate field `both result and error found` at line 1 column 39"},
    {R"({"jsonrpc":"2.0","error":{"code":1,"message":"m"},"result":null})",
     "duplicate field `both result and error found` at line 1 column 58"},
    {R"({"jsonrpc":"2.0","id":1})", "missing field `result/error` at line 1 column 24"},
    {R"({"result":null})", "missing field `jsonrpc` at line 1 column 15"},
    {R"({})", "missing field `jsonrpc + result/error` at line 1 column 2"},
    {R"({"id":1})", "missing field `jsonrpc + result/error` at line 1 column 8"},
    {R"({"jsonrpc":"2.1","result":null})",
     R"(invalid value: string "2.1", expected Identifier must be the exact string: "2.0" at line 1 column 16)"},
    {R"({"jsonrpc":2.0,"result":null})",
     R"(invalid type: floating point `2`, expected Identifier must be the exact string: "2.0" at line 1 column 14)"},
    {R"({"jsonrpc":null,"result":null})",
     R"(invalid type: null, expected Identifier must be the exact string: "2.0" at line 1 column 15)"},
    {R"({"jsonrpc":["2.0"],"result":null})",
     R"(invalid type: sequence, expected Identifier must be the exact string: "2.0" at line 1 column 11)"},
    {R"({"jsonrpc":"2.0","method":"x"})",
     "invalid value: string \"method\", expected Key field must be a string and one of the following values: "
     "['jsonrpc', 'result', 'error', 'id'] at line 1 column 25"},
    {R"({"jsonrpc":"2.0","json_rpc":"2.0"})",
     "invalid value: string \"json_rpc\", expected Key field must be a string and one of the following values: "
     "['jsonrpc', 'result', 'error', 'id'] at line 1 column 27"},
    // Blanks between a refused name and its colon are consumed first.
    {"{\"jsonrpc\":\"2.0\",\"ids\"  :1}",
     "invalid value: string \"ids\", expected Key field must be a string and one of the following values: "
     "['jsonrpc', 'result', 'error', 'id'] at line 1 column 24"},
    {R"({"jsonrpc":"2.0","jsonrpc":"2.0","result":null})", "ok"},
    {R"({"jsonrpc":"2.0","result":null,"id":1,"id":"a"})", "ok"},
    {R"({"eRRoR":{"code":1,"message":"m"},"JsonRpc":"2.0","ID":null})", "ok"},
    {"", "EOF while parsing a value at line 1 column 0"},
    {"  \n ", "EOF while parsing a value at line 2 column 1"},
    {"[]", "invalid type: sequence, expected JSON-RPC 2.0 Response at line 1 column 2"},
    {"[1]", "invalid type: sequence, expected JSON-RPC 2.0 Response at line 1 column 1"},
    {"[ , 1]", "invalid type: sequence, expected JSON-RPC 2.0 Response at line 1 column 4"},
    {"null", "invalid type: null, expected JSON-RPC 2.0 Response at line 1 column 4"},
    {R"("tovarine")", R"(invalid type: string "tovarine", expected JSON-RPC 2.0 Response at line 1 column 10)"},
    {"12", "invalid type: integer `12`, expected JSON-RPC 2.0 Response at line 1 column 2"},
    {"<html>", "expected value at line 1 column 1"},
    {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
    {"nul", "EOF while parsing a value at line 1 column 3"},
    {"{\"jsonrpc\":\"2.0\",\"result\":null}\n", "ok"},
    {"{\"jsonrpc\":\"2.0\",\"result\":null}\r\n\t ", "ok"},
    {R"({"jsonrpc":"2.0","result":null} x)", "trailing characters at line 1 column 33"},
    {R"({"jsonrpc":"2.0","result":null}{})", "trailing characters at line 1 column 32"},
    {R"({"jsonrpc":"2.0","result":{}})", "invalid type: map, expected unit at line 1 column 26"},
    {R"({"jsonrpc":"2.0","result":0})", "invalid type: integer `0`, expected unit at line 1 column 27"},
    {R"({"jsonrpc":"2.0","result":[1]})", "invalid type: sequence, expected unit at line 1 column 26"},
    {R"({"jsonrpc":"2.0","result":nul})", "expected ident at line 1 column 30"},
    {R"({"jsonrpc":"2.0","result":)", "EOF while parsing a value at line 1 column 26"},
    {R"({"jsonrpc":"2.0","result")", "EOF while parsing an object at line 1 column 25"},
    {R"({"jsonrpc":"2.0","result"null})", "expected `:` at line 1 column 26"},
    {R"({"jsonrpc":"2.0")", "EOF while parsing an object at line 1 column 16"},
    {"{\"jsonrpc\":\"2.0\",\n", "EOF while parsing a value at line 2 column 0"},
    {R"({"jsonrpc":"2.0" "result":null})", "expected `,` or `}` at line 1 column 18"},
    {R"({"jsonrpc":"2.0","result":null,})", "trailing comma at line 1 column 32"},
    {R"({,"jsonrpc":"2.0"})", "key must be a string at line 1 column 2"},
    {R"({"jsonrpc":"2.0",1:2})", "key must be a string at line 1 column 18"},
    {"{\n  \"jsonrpc\": \"2.0\"\n}", "missing field `result/error` at line 3 column 1"},
    {"{\r\n  \"jsonrpc\": \"2.0\"\r\n}", "missing field `result/error` at line 3 column 1"},
};

// Envelope names match in any case of their letters, and members may come in any order. When both
// required members are absent, one message names them together.
TEST(Envelope, NullResult) {
    // With kUnit only null is a valid result; an error reply passes as well, since it is a
    // well-formed reply, so "ok" here does not mean that the call succeeded.
    for (const auto& c : kNullResultCases) EXPECT_EQ(outcome(tov::schema::kUnit, c.body), c.outcome) << c.body;
}

// The id is read whole, then matched as an unsigned number or a string; the
// mismatch takes the place of the envelope's closing check.
constexpr Case kIdCases[] = {
    {R"({"jsonrpc":"2.0","result":null,"id":-1})", "data did not match any variant of untagged enum Id at line 1 column 39"},
    {R"({"jsonrpc":"2.0","result":null,"id":1.5})", "data did not match any variant of untagged enum Id at line 1 column 40"},
    {R"({"jsonrpc":"2.0","result":null,"id":1e3})", "data did not match any variant of untagged enum Id at line 1 column 40"},
    {R"({"jsonrpc":"2.0","result":null,"id":18446744073709551616})",
     "data did not match any variant of untagged enum Id at line 1 column 57"},
    {R"({"jsonrpc":"2.0","result":null,"id":true})", "data did not match any variant of untagged enum Id at line 1 column 41"},
    {R"({"jsonrpc":"2.0","result":null,"id":[1]})", "data did not match any variant of untagged enum Id at line 1 column 40"},
    {R"({"jsonrpc":"2.0","result":null,"id":{}})", "data did not match any variant of untagged enum Id at line 1 column 39"},
    {R"({"jsonrpc":"2.0","result":null,"id":{} })", "data did not match any variant of untagged enum Id at line 1 column 40"},
    {R"({"id":true,"jsonrpc":"1.0"})", "data did not match any variant of untagged enum Id at line 1 column 10"},
    {R"({"jsonrpc":"2.0","result":null,"id":[1,]})", "trailing comma at line 1 column 40"},
    {R"({"jsonrpc":"2.0","result":null,"id":nulx})", "expected ident at line 1 column 40"},
    {R"({"jsonrpc":"2.0","result":null,"id":)", "EOF while parsing a value at line 1 column 36"},
    {R"({"jsonrpc":"2.0","result":null,"id":1e999})", "number out of range at line 1 column 41"},
    {R"({"jsonrpc":"2.0","result":null,"id":18446744073709551615})", "ok"},
    {R"({"jsonrpc":"2.0","result":null,"id":null})", "ok"},
};

// Where a mismatch is placed depends on what follows the id. After -1 and a brace, the closing
// check takes the brace and the place is column 39; in the row that begins with "id", true ends at
// column 10 and a comma follows, which is not taken, so the place stays 10. That row also has a
// wrong version, which is not reported because the id comes first. The largest unsigned 64-bit
// number passes, and one more is a mismatch.
TEST(Envelope, Id) {
    // Syntax faults inside an id, such as "[1,]", come out with their own text, since the id must
    // be read before it can be matched.
    for (const auto& c : kIdCases) EXPECT_EQ(outcome(tov::schema::kUnit, c.body), c.outcome) << c.body;
}

// A repeated "id" is legal, and the last one counts, even when it is null: 7 followed by null
// leaves no id.
TEST(Envelope, IdValue) {
    // An empty optional stands both for an id of null and for no id member; the reply does not
    // tell the two apart.
    struct IdCase {
        std::string_view body;
        std::optional<tov::Id> id;
    };
    // String ids are compared after decoding: the body's escape for U+00E9 becomes the two UTF-8
    // bytes C3 A9.
    const IdCase cases[] = {
        {R"({"jsonrpc":"2.0","result":null,"id":18446744073709551615})", tov::Id::num(18446744073709551615ull)},
        {R"({"jsonrpc":"2.0","result":null,"id":"tovarine-cli"})", tov::Id::str("tovarine-cli")},
        {R"({"jsonrpc":"2.0","result":null,"id":"a\"\u00e9"})", tov::Id::str("a\"\xC3\xA9")},
        {R"({"jsonrpc":"2.0","result":null,"id":1,"id":"a"})", tov::Id::str("a")},
        {R"({"jsonrpc":"2.0","result":null,"id":7,"id":null})", std::nullopt},
        {R"({"jsonrpc":"2.0","result":null})", std::nullopt},
    };
    for (const auto& c : cases) {
        auto r = tov::read_reply_null_result(c.body);
        // Reading r->id needs a reply, so a failed read ends the test here instead of going on to
        // the comparison.
        ASSERT_TRUE(r.ok()) << c.body;
        EXPECT_EQ(r->id, c.id) << c.body;
    }
}

// Missing members are reported at the object's closing brace, "code" before "message" when both
// are absent: with only a code, the 1 is column 34 and the brace 35. Names here are matched
// exactly, unlike the envelope's, so "Code" is an unknown member that is skipped and does not
// clash with "code". A "data" of null still counts as seen, so a second one is a duplicate. The
// array form needs its three elements, with null for no data; a fourth is refused at its first
// byte, column 38.
constexpr Case kErrorObjectCases[] = {
    {R"({"jsonrpc":"2.0","error":{"code":1}})", "missing field `message` at line 1 column 35"},
    {R"({"jsonrpc":"2.0","error":{"message":"m"}})", "missing field `code` at line 1 column 40"},
    {R"({"jsonrpc":"2.0","error":{}})", "missing field `code` at line 1 column 27"},
    {R"({"jsonrpc":"2.0","error":{"code":2147483648,"message":"m"}})",
     "invalid value: integer `2147483648`, expected i32 at line 1 column 43"},
    {R"({"jsonrpc":"2.0","error":{"code":-2147483649,"message":"m"}})",
     "invalid value: integer `-2147483649`, expected i32 at line 1 column 44"},
    {R"({"jsonrpc":"2.0","error":{"code":-2147483648,"message":"m"}})", "ok"},
    {R"({"jsonrpc":"2.0","error":{"code":"1","message":"m"}})", R"(invalid type: string "1", expected i32 at line 1 column 36)"},
    {R"({"jsonrpc":"2.0","error":{"code":1.0,"message":"m"}})", "invalid type: floating point `1`, expected i32 at line 1 column 36"},
    {R"({"jsonrpc":"2.0","error":{"code":1,"message":2}})", "invalid type: integer `2`, expected a string at line 1 column 46"},
    {R"({"jsonrpc":"2.0","error":{"code":1,"code":2,"message":"m"}})", "duplicate field `code` at line 1 column 41"},
    {R"({"jsonrpc":"2.0","error":{"code":1,"message":"m","data":null,"data":1}})",
     "duplicate field `data` at line 1 column 67"},
    {R"({"jsonrpc":"2.0","error":{"code":1,"message":"m","x":[1,{"a":2}]}})", "ok"},
    {R"({"jsonrpc":"2.0","error":{"Code":1,"code":1,"message":"m"}})", "ok"},
    {R"({"jsonrpc":"2.0","error":[1,"m",null]})", "ok"},
    {R"({"jsonrpc":"2.0","error":[1,"m",{"a":[true]}]})", "ok"},
    {R"({"jsonrpc":"2.0","error":[1,"m"]})", "invalid length 2, expected struct ErrorObject with 3 elements at line 1 column 32"},
    {R"({"jsonrpc":"2.0","error":[]})", "invalid length 0, expected struct ErrorObject with 3 elements at line 1 column 27"},
    {R"({"jsonrpc":"2.0","error":[1,"m",null,4]})", "trailing characters at line 1 column 38"},
    {R"({"jsonrpc":"2.0","error":[1,"m",null,]})", "trailing comma at line 1 column 38"},
    {R"({"jsonrpc":"2.0","error":null})", "invalid type: null, expected struct ErrorObject at line 1 column 29"},
    {R"({"jsonrpc":"2.0","error":"m"})", R"(invalid type: string "m", expected struct ErrorObject at line 1 column 28)"},
    {R"({"jsonrpc":"2.0","error"})", "expected `:` at line 1 column 25"},
};

TEST(Envelope, ErrorObject) {
    // An error object that reads well gives "ok", whatever its code; the codes and their kinds are
    // looked at in the tests below.
    for (const auto& c : kErrorObjectCases) EXPECT_EQ(outcome(tov::schema::kUnit, c.body), c.outcome) << c.body;
}

// Checks what is kept of an error object: the message is decoded, while the data stays as JSON
// text.
TEST(Envelope, ErrorObjectValue) {
    auto r = tov::read_reply_null_result(R"({"jsonrpc":"2.0","error":{"code":-32601,"message":"no \"x\"","data":[1, 2]}})");
    ASSERT_TRUE(r.ok());
    // Has to hold before the std::get below, which throws if the payload holds the result instead.
    ASSERT_TRUE(r->is_error());
    const auto& e = std::get<tov::ErrorObject>(r->payload);
    // The extra parentheses keep the macro from taking the comma inside the braces as the end of
    // its argument.
    EXPECT_EQ(e.code, (tov::ErrorCode{tov::ErrorCodeKind::MethodNotFound, -32601}));
    EXPECT_EQ(e.message, "no \"x\"");
    // The blank after the comma is still there, so the data is the reply's own text and not a
    // value written out again.
    EXPECT_EQ(e.data, std::optional<std::string_view>("[1, 2]"));

    // The same object in its array form, where the third place cannot be left out and null stands
    // for no data.
    auto n = tov::read_reply_null_result(R"({"jsonrpc":"2.0","error":[7,"m",null]})");
    ASSERT_TRUE(n.ok());
    const auto& e2 = std::get<tov::ErrorObject>(n->payload);
    // A code without a kind of its own falls under ServerError and keeps its number, so 7 is not
    // lost.
    EXPECT_EQ(e2.code, (tov::ErrorCode{tov::ErrorCodeKind::ServerError, 7}));
    EXPECT_EQ(e2.data, std::nullopt);
}

// ErrorCode::from gives five codes a kind of their own; the last two rows show that other numbers,
// 0 among them, become ServerError.
TEST(Envelope, ErrorCodeKinds) {
    struct CodeCase {
        std::int32_t code;
        tov::ErrorCodeKind kind;
    };
    constexpr CodeCase cases[] = {
        {-32700, tov::ErrorCodeKind::ParseError},    {-32600, tov::ErrorCodeKind::InvalidRequest},
        {-32601, tov::ErrorCodeKind::MethodNotFound}, {-32602, tov::ErrorCodeKind::InvalidParams},
        {-32603, tov::ErrorCodeKind::InternalError},  {-32000, tov::ErrorCodeKind::ServerError},
        {0, tov::ErrorCodeKind::ServerError},
    };
    // Compares kind and number together, so a conversion that dropped the original code would fail
    // too.
    for (const auto& c : cases) EXPECT_EQ(tov::ErrorCode::from(c.code), (tov::ErrorCode{c.kind, c.code}));
}

TEST(Envelope, IdMismatchHasNoPosition) {
    const auto e = tov::build_id_mismatch_error();
    EXPECT_EQ(e.display(), "data did not match any variant of untagged enum Id");
    EXPECT_EQ(e.line, 0u);
}

// The envelope, the error object and 125 arrays in its data make the 127
// levels that may be open at once.
TEST(Envelope, NestingBudget) {
    // The arrays hold nothing but each other, so the number passed is exactly the depth they add
    // to the two objects around them.
    auto body = [](int arrays) {
        return R"({"jsonrpc":"2.0","error":{"code":1,"message":"m","data":)" + std::string(arrays, '[') +
               std::string(arrays, ']') + "}}";
    };
    EXPECT_EQ(outcome(tov::schema::kUnit, body(125)), "ok");
    // The text before the first bracket is 56 bytes, so the 126th bracket, the one that would open
    // level 128, is column 182.
    EXPECT_EQ(outcome(tov::schema::kUnit, body(126)), "recursion limit exceeded at line 1 column 182");
    // The same depth in a member the error object does not have is skipped.
    const std::string skipped =
        R"({"jsonrpc":"2.0","error":{"code":1,"message":"m","x":)" + std::string(500, '[') + std::string(500, ']') + "}}";
    // 500 arrays are far beyond the budget, so this passes only if skipping a member does not
    // count levels.
    EXPECT_EQ(outcome(tov::schema::kUnit, skipped), "ok");
}

}  // namespace

namespace {

using tov::json::EnvelopeKey;
using tov::json::Reader;

// The member readers on their own: where each leaves the cursor.
TEST(EnvelopeReaders, MemberNames) {
    // "end" is the cursor after the call, a zero-based index of the next byte to read, unlike the
    // one-based columns of the error texts. In the first row two blanks and a name of nine bytes
    // give 11, with the blank before the colon left unread.
    struct KeyCase {
        std::string_view text;
        bool first;
        EnvelopeKey key;
        std::size_t end;
    };
    const KeyCase cases[] = {
        {R"(  "jsonrpc" :)", true, EnvelopeKey::Jsonrpc, 11},
        {R"(, "ID":)", false, EnvelopeKey::Id, 6},
        {R"(,"eRRoR")", false, EnvelopeKey::Error, 8},
        {"\t}", false, EnvelopeKey::End, 1},
        {"}", true, EnvelopeKey::End, 0},
    };
    for (const auto& c : cases) {
        Reader r(c.text);
        // A copy, because the reader changes the flag through a reference and the row is const.
        bool first = c.first;
        EnvelopeKey key{};
        ASSERT_TRUE(tov::json::read_envelope_key(r, first, key)) << c.text;
        EXPECT_EQ(key, c.key) << c.text;
        // At the end of the members the cursor stays on the brace: blanks before it are passed, as
        // in the tab row, but the brace is left for the caller.
        EXPECT_EQ(r.index(), c.end) << c.text;
        // The end of the members leaves the flag alone: nothing follows.
        if (c.key != EnvelopeKey::End) {
            // Once a name has been read the flag is down, which makes the next call look for a
            // comma before the name.
            EXPECT_FALSE(first) << c.text;
        }
    }
    // With the flag up a comma is not a separator but stands where a name is due, so it is refused
    // at column 1.
    Reader r(R"(,"id")");
    bool first = true;
    EnvelopeKey key{};
    EXPECT_FALSE(tov::json::read_envelope_key(r, first, key));
    // The call itself only returns false; the message and its place are kept in the reader.
    EXPECT_EQ(r.error().display(), "key must be a string at line 1 column 1");
}

// Each value reader takes the colon, the blanks around it and the value, then stops, leaving what
// follows for the next key.
TEST(EnvelopeReaders, MemberValues) {
    {
        Reader r(R"( : "2.0" ,)");
        EXPECT_TRUE(tov::json::read_envelope_version(r));
        // The blank, the colon and another blank are bytes 0 to 2 and the version is 3 to 7, so
        // the cursor is 8, before the blank and the comma.
        EXPECT_EQ(r.index(), 8u);
    }
    {
        Reader r(R"(:[1,"m",null]})");
        tov::ErrorObject e;
        EXPECT_TRUE(tov::json::read_error_object(r, e));
        // The colon is byte 0 and the array is 1 to 12; the brace at 13 belongs to the envelope
        // and is not taken.
        EXPECT_EQ(r.index(), 13u);
        EXPECT_EQ(e.code, (tov::ErrorCode{tov::ErrorCodeKind::ServerError, 1}));
        EXPECT_EQ(e.message, "m");
    }
    struct IdCase {
        std::string_view text;
        std::optional<tov::Id> id;
        std::size_t end;
    };
    const IdCase ids[] = {
        {": null,", std::nullopt, 6},
        {R"(:"a"})", tov::Id::str("a"), 4},
        {": 7 }", tov::Id::num(7), 3},
    };
    for (const auto& c : ids) {
        Reader r(c.text);
        // Starts with an id that no row expects, so the null row shows that the reader clears an
        // earlier id and does not just leave it alone.
        std::optional<tov::Id> id = tov::Id::num(99);
        ASSERT_TRUE(tov::json::read_envelope_id(r, id)) << c.text;
        EXPECT_EQ(id, c.id) << c.text;
        EXPECT_EQ(r.index(), c.end) << c.text;
    }
}

}  // namespace
