// The reply frame shared by every typed validator, on the result types of
// stop, state_runtime and collection_new.
#include <gtest/gtest.h>

#include <string>

#include "check.hpp"
#include "messages/schema.hpp"
#include "replies/result_types.hpp"

namespace {

using reader_test::Case;
using reader_test::outcome;

// Frame keys match in any case (`JSONRPC`, `Result`), but record fields do not, so `LEN` is
// skipped and `len` is missing. Repeating `jsonrpc` or `id` is accepted, while a second `result`,
// or an `error` beside it, is refused at the closing quote of the later key. Members are checked
// as they arrive: a bad `id` placed first wins over a wrong version after it. Rows that need real
// control bytes or a byte order mark use ordinary literals, because a raw string would keep the
// backslashes as text.
const Case kStopCases[] = {
    {R"({"jsonrpc":"2.0","result":{"len":207},"id":0})", "ok"},
    {R"({"JSONRPC":"2.0","Result":{"len":3}})", "ok"},
    {R"({"jsonrpc":"2.0","result":{"LEN":3}})", "missing field `len` at line 1 column 35"},
    {R"({"jsonrpc":"2.0","result":[5]})", "ok"},
    {R"({"jsonrpc":"2.0","result":{"len":1,"extra":[1,{"a":null}]}})", "ok"},
    {R"({"jsonrpc":"2.0","error":{"code":-32601,"message":"x"},"id":null})", "ok"},
    {R"({"jsonrpc":"2.0","jsonrpc":"2.0","result":{"len":1},"id":1,"id":"a"})", "ok"},
    {"{\"jsonrpc\":\"2.0\",\"result\":{\"len\":1}} \t\r\n", "ok"},
    {R"({"jsonrpc":"2.0","result":{"len":1}} x)", "trailing characters at line 1 column 38"},
    {"", "EOF while parsing a value at line 1 column 0"},
    {"\xEF\xBB\xBF{\"jsonrpc\":\"2.0\",\"result\":{\"len\":1}}", "expected value at line 1 column 1"},
    {"[]", "invalid type: sequence, expected JSON-RPC 2.0 Response at line 1 column 2"},
    {"null", "invalid type: null, expected JSON-RPC 2.0 Response at line 1 column 4"},
    {"{}", "missing field `jsonrpc + result/error` at line 1 column 2"},
    {R"({"jsonrpc":"2.0"})", "missing field `result/error` at line 1 column 17"},
    {R"({"result":{"len":1}})", "missing field `jsonrpc` at line 1 column 20"},
    {"{\n  \"jsonrpc\":\"2.0\"\n}", "missing field `result/error` at line 3 column 1"},
    {"{\r\n  \"jsonrpc\":\"2.0\"\r\n}", "missing field `result/error` at line 3 column 1"},
    {R"({"jsonrpc":"2.0")", "EOF while parsing an object at line 1 column 16"},
    {R"({"jsonrpc":"2.0","result":{"len":1},"error":{"code":1,"message":"m"}})",
     "duplicate field `both result and error found` at line 1 column 43"},
    {R"({"jsonrpc":"2.0","result":{"len":1},"result":{"len":2}})",
     "duplicate field `both result and error found` at line 1 column 44"},
    {R"({"jsonrpc":"2.0","result":{}})", "missing field `len` at line 1 column 28"},
    {R"({"jsonrpc":"2.0","result":{"len":1,"len":2}})", "duplicate field `len` at line 1 column 40"},
    {R"({"jsonrpc":"2.0","result":{"len":-1}})", "invalid value: integer `-1`, expected usize at line 1 column 35"},
    {R"({"jsonrpc":"2.0","result":{"len":1.0}})", "invalid type: floating point `1`, expected usize at line 1 column 36"},
    {R"({"jsonrpc":"2.0","result":{"len":"5"}})", R"(invalid type: string "5", expected usize at line 1 column 36)"},
    {R"({"jsonrpc":"2.0","result":{"len":[5]}})", "invalid type: sequence, expected usize at line 1 column 33"},
    {R"({"jsonrpc":"2.0","result":{"len":18446744073709551616}})",
     "invalid type: floating point `18446744073709552000`, expected usize at line 1 column 53"},
    {R"({"jsonrpc":"2.0","result":null})", "invalid type: null, expected struct Stop at line 1 column 30"},
    {R"({"jsonrpc":"2.0","result":[]})", "invalid length 0, expected struct Stop with 1 element at line 1 column 28"},
    {R"({"jsonrpc":"2.0","result":[1,2]})", "trailing characters at line 1 column 30"},
    {R"({"jsonrpc":"2.0","result":{"len":1},"foo":1})",
     "invalid value: string \"foo\", expected Key field must be a string and one of the following values: "
     "['jsonrpc', 'result', 'error', 'id'] at line 1 column 41"},
    {R"({"jsonrpc":"1.0","result":{"len":1}})",
     R"(invalid value: string "1.0", expected Identifier must be the exact string: "2.0" at line 1 column 16)"},
    {R"({"jsonrpc":2.0,"result":{"len":1}})",
     R"(invalid type: floating point `2`, expected Identifier must be the exact string: "2.0" at line 1 column 14)"},
    {R"({"jsonrpc":"2.0","result":{"len":1},"id":-1})", "data did not match any variant of untagged enum Id at line 1 column 44"},
    {R"({"id":true,"jsonrpc":"1.0"})", "data did not match any variant of untagged enum Id at line 1 column 10"},
    {"{\"jsonrpc\":\"2.0\",\n", "EOF while parsing a value at line 2 column 0"},
    {R"({"jsonrpc":"2.0","result":{"len":1,}})", "trailing comma at line 1 column 36"},
    {R"({"jsonrpc":"2.0" "result":{"len":1}})", "expected `,` or `}` at line 1 column 18"},
    // The array form's closing check: a "," is stepped over with the blanks
    // after it; only a "]" then makes it a trailing comma.
    {R"({"jsonrpc":"2.0","result":[5,)", "trailing characters at line 1 column 29"},
    {R"({"jsonrpc":"2.0","result":[5, )", "trailing characters at line 1 column 30"},
    {R"({"jsonrpc":"2.0","result":[5 )", "EOF while parsing a list at line 1 column 29"},
    {R"({"jsonrpc":"2.0","result":[5 x])", "trailing characters at line 1 column 30"},
    {R"({"jsonrpc":"2.0","result":[,5])", "expected value at line 1 column 28"},
    {R"({"jsonrpc":"2.0","result":[ ])", "invalid length 0, expected struct Stop with 1 element at line 1 column 29"},
    {"[,]", "invalid type: sequence, expected JSON-RPC 2.0 Response at line 1 column 2"},
    {"[\n]", "invalid type: sequence, expected JSON-RPC 2.0 Response at line 2 column 1"},
    // A repeated name is placed after the blanks that follow it.
    {R"({"jsonrpc":"2.0","result":{"len" :1,"len"  :2}})", "duplicate field `len` at line 1 column 43"},
};

TEST(Frame, Stop) {
    // The whole message is compared, position included, so adding or removing even one blank in a
    // body shifts the column its row must expect.
    for (const auto& c : kStopCases) EXPECT_EQ(outcome(tov::schema::kStop, c.body), c.outcome) << c.body;
    // The brackets are balanced, so depth is the one unusual thing about this body. They sit under
    // `x`, a field Stop does not declare, and the final "}}" closes the result and then the frame.
    const std::string deep = R"({"jsonrpc":"2.0","result":{"len":1,"x":)" + std::string(1000, '[') + std::string(1000, ']') + "}}";
    // Skipping an undeclared field has to cope with 1000 levels without a depth error; the limit
    // that applies to `id` and to error data, shown in the tests below, does not apply here.
    EXPECT_EQ(outcome(tov::schema::kStop, deep), "ok");
}

// A duplicate is noticed at its name, so the invalid `x` after the second `elapsed` is not
// reached. Number form matters for u32: 1.0 and -0 count as floating point and fail, although
// their values are whole. Overflow is an error in a declared field (1e400) but not in a skipped
// one (1e999). A result placed before `jsonrpc` is checked at once, so its -1 is reported rather
// than the missing version. Columns count bytes: the two-byte letter in the last row moves the
// error to 46, where counting characters would give 45. A line feed ends a line and resets the
// column to 0.
const Case kStateRuntimeCases[] = {
    {"   ", "EOF while parsing a value at line 1 column 3"},
    {"{\n  \"jsonrpc\":\"2.0\",\n  \"result\": [1, 2, \"x\"]\n}",
     "invalid length 3, expected struct StateRuntime with 4 elements at line 3 column 23"},
    {R"({"jsonrpc":"2.0","result":{}})", "missing field `elapsed` at line 1 column 28"},
    {R"({"jsonrpc":"2.0","result":{"elapsed":1,"runtime":2,"elapsed_readable":"a"}})",
     "missing field `runtime_readable` at line 1 column 74"},
    {R"({"jsonrpc":"2.0","result":{"runtime":2}})", "missing field `elapsed` at line 1 column 39"},
    {R"({"jsonrpc":"2.0","result":{"elapsed":1,"elapsed":x}})", "duplicate field `elapsed` at line 1 column 48"},
    {R"({"jsonrpc":"2.0","result":{"Elapsed":1,"runtime":2,"elapsed_readable":"a","runtime_readable":"b"}})",
     "missing field `elapsed` at line 1 column 97"},
    {R"({"jsonrpc":"2.0","result":{"elapsed":-1}})", "invalid value: integer `-1`, expected u32 at line 1 column 39"},
    {R"({"jsonrpc":"2.0","result":{"elapsed":4294967296}})", "invalid value: integer `4294967296`, expected u32 at line 1 column 47"},
    {R"({"jsonrpc":"2.0","result":{"elapsed":1.0}})", "invalid type: floating point `1`, expected u32 at line 1 column 40"},
    {R"({"jsonrpc":"2.0","result":{"elapsed":-0}})", "invalid type: floating point `-0`, expected u32 at line 1 column 39"},
    {R"({"jsonrpc":"2.0","result":{"elapsed":"12"}})", R"(invalid type: string "12", expected u32 at line 1 column 41)"},
    {R"({"jsonrpc":"2.0","result":{"elapsed":null}})", "invalid type: null, expected u32 at line 1 column 41"},
    {R"({"jsonrpc":"2.0","result":{"elapsed":[]}})", "invalid type: sequence, expected u32 at line 1 column 37"},
    {R"({"jsonrpc":"2.0","result":{"elapsed":01}})", "invalid number at line 1 column 39"},
    {R"({"jsonrpc":"2.0","result":{"elapsed":1e400}})", "number out of range at line 1 column 42"},
    {R"({"jsonrpc":"2.0","result":{"x":1e999,"elapsed":1,"runtime":2,"elapsed_readable":"a","runtime_readable":"b"}})", "ok"},
    {R"({"jsonrpc":"2.0","result":null})", "invalid type: null, expected struct StateRuntime at line 1 column 30"},
    {R"({"jsonrpc":"2.0","result":"x"})", R"(invalid type: string "x", expected struct StateRuntime at line 1 column 29)"},
    {R"({"jsonrpc":"2.0","result":true})", "invalid type: boolean `true`, expected struct StateRuntime at line 1 column 30"},
    {R"({"jsonrpc":"2.0","result":-5})", "invalid type: integer `-5`, expected struct StateRuntime at line 1 column 28"},
    {R"({"result":{"elapsed":-1}})", "invalid value: integer `-1`, expected u32 at line 1 column 23"},
    {R"({"result":[1,2,"a","b"]})", "missing field `jsonrpc` at line 1 column 24"},
    {R"({"jsonrpc":"2.0","result":[1,2,"a","b",3]})", "trailing characters at line 1 column 40"},
    {R"({"jsonrpc":"2.0","result":[1,2,"a","b",]})", "trailing comma at line 1 column 40"},
    {"{\"jsonrpc\":\"2.0\",\"result\":[1,2,\"a\n\",\"b\"]}",
     "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
    {"{\"jsonrpc\":\"2.0\",\"result\":{\"\xC3\xA9\":1,\"elapsed\":-1}}",
     "invalid value: integer `-1`, expected u32 at line 1 column 46"},
};

TEST(Frame, StateRuntime) {
    for (const auto& c : kStateRuntimeCases) EXPECT_EQ(outcome(tov::schema::kStateRuntime, c.body), c.outcome) << c.body;
    // The same nested text goes into both checks below, so the different outcomes come from where
    // it is placed and not from its depth.
    const std::string nested = std::string(500, '[') + std::string(500, ']');
    // Under the undeclared field `x`, 500 levels are skipped, and the four declared fields that
    // follow are still found and checked. This shows that the reader comes out of the skipped
    // value at the right byte.
    EXPECT_EQ(outcome(tov::schema::kStateRuntime,
                      R"({"jsonrpc":"2.0","result":{"x":)" + nested +
                          R"(,"elapsed":1,"runtime":2,"elapsed_readable":"a","runtime_readable":"b"}})"),
              "ok");
    // Under `id` the nesting is limited. The text before it is 45 bytes long, so the first bracket
    // is at column 46 and column 172 holds the 127th. With the frame's own object that makes 128
    // open levels, and the 128th is the one refused. A longer prefix would move the column by the
    // same number of bytes.
    EXPECT_EQ(outcome(tov::schema::kStateRuntime, R"({"jsonrpc":"2.0","result":[1,2,"a","b"],"id":)" + nested + "}"),
              "recursion limit exceeded at line 1 column 172");
}

const Case kCollectionNewCases[] = {
    {R"({"jsonrpc":"2.0","result":{"time":0.5,"empty":false,"timestamp":1,"count_artist":2,"count_album":3,"count_song":4,"count_art":5},"id":0} x)",
     "trailing characters at line 1 column 138"},
    {"{\"jsonrpc\":\"2.0\",\"result\":{\"time\":0.5,\"empty\":false,\"timestamp\":1,\"count_artist\":2,\"count_album\":3,"
     "\"count_song\":4,\"count_art\":5},\"id\":0}\r\n",
     "ok"},
    {R"({"JSONRPC":"2.0","Result":{"time":0.5,"empty":false,"timestamp":1,"count_artist":2,"count_album":3,"count_song":4,"count_art":5},"Id":7})", "ok"},
    {R"({"JSONRPC":"2.0","Result":{"Time":0.5,"empty":false,"timestamp":1,"count_artist":2,"count_album":3,"count_song":4,"count_art":5}})",
     "missing field `time` at line 1 column 128"},
    {R"({"jsonrpc":"2.0","result":{"\u0074ime":1,"empty":false,"timestamp":1,"count_artist":2,"count_album":3,"count_song":4,"count_art":5}})", "ok"},
    {R"({"jsonrpc":"2.0","result":null})", "invalid type: null, expected struct CollectionNew at line 1 column 30"},
    {R"({"jsonrpc":"2.0","result":{"empty":true}})", "missing field `time` at line 1 column 40"},
    {R"({"jsonrpc":"2.0","result":{"time":1,"time":2}})", "duplicate field `time` at line 1 column 42"},
    {R"({"jsonrpc":"2.0","result":[0.5,false,1,2,3,4,5]})", "ok"},
    {R"({"jsonrpc":"2.0","result":[0.5,false,1,2,3,4,5,6]})", "trailing characters at line 1 column 48"},
    {R"({"jsonrpc":"2.0","result":[0.5,false]})", "invalid length 2, expected struct CollectionNew with 7 elements at line 1 column 37"},
    {R"({"jsonrpc":"2.0","result":[]})", "invalid length 0, expected struct CollectionNew with 7 elements at line 1 column 28"},
    {R"({"jsonrpc":"2.0","result":{"time":"0.5"}})", R"(invalid type: string "0.5", expected f64 at line 1 column 39)"},
    {R"({"jsonrpc":"2.0","result":{"time":true}})", "invalid type: boolean `true`, expected f64 at line 1 column 38"},
    {R"({"jsonrpc":"2.0","result":[1,"no",1,2,3,4,5]})", R"(invalid type: string "no", expected a boolean at line 1 column 33)"},
};

TEST(Frame, CollectionNew) {
    for (const auto& c : kCollectionNewCases) EXPECT_EQ(outcome(tov::schema::kCollectionNew, c.body), c.outcome) << c.body;
    // 200 levels are enough to pass the limit of 128 where it applies, so the two checks below can
    // tell a skipped value from a limited one.
    const std::string nested = std::string(200, '[') + std::string(200, ']');
    // The skipped value raises no depth error, so what remains is the absent `time`, reported at
    // the brace that closes the result. The text before the brackets is 31 bytes long and the
    // brackets add 400, which puts that brace at column 432.
    EXPECT_EQ(outcome(tov::schema::kCollectionNew, R"({"jsonrpc":"2.0","result":{"x":)" + nested + "}}"),
              "missing field `time` at line 1 column 432");
    // Error data is limited like `id`, but one object deeper. The prefix is 56 bytes long, so
    // column 182 holds the 126th bracket; the frame and the error object add two levels, which
    // again makes the 128th the one refused. Compare the 127th bracket in the StateRuntime test,
    // where only the frame lies outside.
    EXPECT_EQ(outcome(tov::schema::kCollectionNew, R"({"jsonrpc":"2.0","error":{"code":1,"message":"m","data":)" + nested + "}}"),
              "recursion limit exceeded at line 1 column 182");
}

}  // namespace
