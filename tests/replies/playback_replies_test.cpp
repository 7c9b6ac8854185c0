// The replies of the playback methods whose result is not null: the queue
// length of stop and clear, the two repeat modes, the two volumes.
#include <gtest/gtest.h>

#include "reply_cases.hpp"

namespace {

using namespace replies_test;

// The expected columns count bytes of the whole body, not of the result. The envelope up to
// "result": takes 26 columns, so the result starts at column 27, and any change to the envelope
// moves every column expected here.
TEST(PlaybackReplies, StopAndClear) {
    expect_bodies(Method::stop, {
        {R"({"jsonrpc":"2.0","result":{"len":207},"id":0})", "ok"},
        {R"({"jsonrpc":"2.0","result":[18446744073709551615]})", "ok"},
        {R"({"jsonrpc":"2.0","result":{"len":1,"len":2}})", "duplicate field `len` at line 1 column 40"},
        // A repeated name is placed after the blanks behind it, up to the
        // end of the body.
        {R"({"jsonrpc":"2.0","result":{"len":1,"len" :2}})", "duplicate field `len` at line 1 column 41"},
        {"{\"jsonrpc\":\"2.0\",\"result\":{\"len\":1,\"len\"  ", "duplicate field `len` at line 1 column 42"},
        {"{\"jsonrpc\":\"2.0\",\"result\":{\"len\":1,\"len\"\r\n", "duplicate field `len` at line 2 column 0"},
        {R"({"jsonrpc":"2.0","result":null})", "invalid type: null, expected struct Stop at line 1 column 30"},
    });
    // An empty array and an empty object both fail on their closing bracket, column 28, but with
    // different texts: the array lacks an element, the object a named member. For -3 the error
    // falls on the last digit, column 35.
    expect_bodies(Method::clear, {
        {R"({"jsonrpc":"2.0","result":{"len":0}})", "ok"},
        {R"({"jsonrpc":"2.0","result":[]})", "invalid length 0, expected struct Clear with 1 element at line 1 column 28"},
        {R"({"jsonrpc":"2.0","result":{}})", "missing field `len` at line 1 column 28"},
        {R"({"jsonrpc":"2.0","result":null})", "invalid type: null, expected struct Clear at line 1 column 30"},
        {R"({"jsonrpc":"2.0","result":{"len":-3}})", "invalid value: integer `-3`, expected usize at line 1 column 35"},
    });
}

// A repeat mode is read in two forms, as a bare name or as an object whose single member is that
// name with the value null. Both forms work in the object and in the array form of the result.
TEST(PlaybackReplies, Repeat) {
    // A mode that is neither a string nor an object fails before its type is considered: null in
    // columns 39 to 42 gives "expected value" at its first character, 39, while a volume of null
    // is a type error at its last, 42. A second variant in one mode object is refused at column
    // 49, just before the comma that leads to it.
    expect_bodies(Method::repeat, {
        {R"({"jsonrpc":"2.0","result":{"previous":"off","current":"song"},"id":0})", "ok"},
        {R"({"jsonrpc":"2.0","result":{"previous":{"off":null},"current":"queue"}})", "ok"},
        {R"({"jsonrpc":"2.0","result":["song","off"]})", "ok"},
        {R"({"jsonrpc":"2.0","result":[{ "queue" : null },"song"]})", "ok"},
        {R"({"jsonrpc":"2.0","result":{"previous":"Off","current":"song"}})",
         "unknown variant `Off`, expected one of `song`, `queue`, `off` at line 1 column 43"},
        {R"({"jsonrpc":"2.0","result":{"previous":"off"}})", "missing field `current` at line 1 column 44"},
        {R"({"jsonrpc":"2.0","result":{"current":"off"}})", "missing field `previous` at line 1 column 43"},
        {R"({"jsonrpc":"2.0","result":{"previous":1,"current":"off"}})", "expected value at line 1 column 39"},
        {R"({"jsonrpc":"2.0","result":{"previous":null,"current":"off"}})", "expected value at line 1 column 39"},
        {R"({"jsonrpc":"2.0","result":{"previous":{"off":5},"current":"off"}})",
         "invalid type: integer `5`, expected unit at line 1 column 46"},
        {R"({"jsonrpc":"2.0","result":{"previous":{"off":null,"song":null},"current":"off"}})",
         "expected value at line 1 column 49"},
        {R"({"jsonrpc":"2.0","result":{"previous":{1:null},"current":"off"}})",
         "invalid type: integer `1`, expected variant identifier at line 1 column 40"},
        {R"({"jsonrpc":"2.0","result":["song"]})", "invalid length 1, expected struct Repeat with 2 elements at line 1 column 34"},
        {R"({"jsonrpc":"2.0","result":"off"})", R"(invalid type: string "off", expected struct Repeat at line 1 column 31)"},
    });
}

// Volumes are bounded by their type alone: the reader takes 150 and 255 and stops at 256, which no
// longer fits eight bits.
TEST(PlaybackReplies, Volume) {
    // A whole number out of range is an "invalid value", a fraction or null an "invalid type". A
    // surplus third element is reported where it starts, column 32, not as a wrong length.
    expect_bodies(Method::volume, {
        {R"({"jsonrpc":"2.0","result":{"previous":0,"current":15}})", "ok"},
        {R"({"jsonrpc":"2.0","result":{"previous":0,"current":150}})", "ok"},
        {R"({"jsonrpc":"2.0","result":{"previous":0,"current":255}})", "ok"},
        {R"({"jsonrpc":"2.0","result":{"previous":0,"current":256}})", "invalid value: integer `256`, expected u8 at line 1 column 53"},
        {R"({"jsonrpc":"2.0","result":{"previous":-1,"current":0}})", "invalid value: integer `-1`, expected u8 at line 1 column 40"},
        {R"({"jsonrpc":"2.0","result":{"previous":1.5,"current":0}})", "invalid type: floating point `1.5`, expected u8 at line 1 column 41"},
        {R"({"jsonrpc":"2.0","result":{"previous":null,"current":0}})", "invalid type: null, expected u8 at line 1 column 42"},
        {R"({"jsonrpc":"2.0","result":{"previous":1,"current":2,"current":3}})", "duplicate field `current` at line 1 column 61"},
        {R"({"jsonrpc":"2.0","result":[1 2]})", "expected `,` or `]` at line 1 column 30"},
        {R"({"jsonrpc":"2.0","result":[1,2,3]})", "trailing characters at line 1 column 32"},
    });
    // The reply's id may be a string as well as a number, or be absent, without changing the
    // outcome.
    expect_bodies(Method::volume_up, {
        {R"({"jsonrpc":"2.0","result":{"previous":15,"current":20},"id":"tovarine-cli"})", "ok"},
        {R"({"jsonrpc":"2.0","result":{"current":50}})", "missing field `previous` at line 1 column 40"},
    });
    // The missing second element is noticed at the closing bracket: 10 fills columns 28 and 29,
    // the bracket is column 30.
    expect_bodies(Method::volume_down, {
        {R"({"jsonrpc":"2.0","result":[10]})", "invalid length 1, expected struct VolumeDown with 2 elements at line 1 column 30"},
    });
}

// Types of one shape are told apart by their own names.
TEST(PlaybackReplies, EachTypeNamesItself) {
    // Only the result text is given here, and the columns still count from 27, as within a whole
    // body. Each type is named both by the length error and by the type error, so two methods
    // wired to each other's type would fail here although their shapes match.
    expect_method_results({
        {Method::stop, "[]", "invalid length 0, expected struct Stop with 1 element at line 1 column 28"},
        {Method::clear, "[]", "invalid length 0, expected struct Clear with 1 element at line 1 column 28"},
        {Method::volume, "[7]", "invalid length 1, expected struct Volume with 2 elements at line 1 column 29"},
        {Method::volume_up, "[7]", "invalid length 1, expected struct VolumeUp with 2 elements at line 1 column 29"},
        {Method::volume_down, "[7]", "invalid length 1, expected struct VolumeDown with 2 elements at line 1 column 29"},
        {Method::repeat, "[]", "invalid length 0, expected struct Repeat with 2 elements at line 1 column 28"},
        {Method::stop, "true", "invalid type: boolean `true`, expected struct Stop at line 1 column 30"},
        {Method::clear, "true", "invalid type: boolean `true`, expected struct Clear at line 1 column 30"},
        {Method::volume, "1", "invalid type: integer `1`, expected struct Volume at line 1 column 27"},
        {Method::volume_up, "1", "invalid type: integer `1`, expected struct VolumeUp at line 1 column 27"},
        {Method::volume_down, "1", "invalid type: integer `1`, expected struct VolumeDown at line 1 column 27"},
    });
}

}  // namespace
