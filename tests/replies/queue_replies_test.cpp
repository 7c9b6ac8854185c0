// The replies of the queue methods that return a record: what was added at
// random, and the outcome of setting the index or removing a range.
#include <gtest/gtest.h>

#include "reply_cases.hpp"

namespace {

using namespace replies_test;

// The record can be given by key or, as an array, by position. Key names are case-sensitive and
// unknown keys are skipped. No field is checked against another, so index 123 with a queue_len of
// 0 passes.
TEST(QueueReplies, SetIndex) {
    // A wrong scalar is reported at its last byte: the result begins at column 27, so null in
    // out_of_bounds fills 44 to 47 and the error says 47. The index goes up to
    // 18446744073709551615, which is 2^64 - 1; one more is read as a floating point number and
    // refused, as is 1e2 although it is whole.
    expect_results(Method::queue_set_index, {
        {R"({"out_of_bounds":true,"index":123,"queue_len":0})", "ok"},
        {"[true,123,0]", "ok"},
        {"[true,123]", "invalid length 2, expected struct QueueSetIndex with 3 elements at line 1 column 36"},
        {"[true,1,2,3]", "trailing characters at line 1 column 37"},
        {"[true,1,2,]", "trailing comma at line 1 column 37"},
        {"{}", "missing field `out_of_bounds` at line 1 column 28"},
        {R"({"index":1,"index":2})", "duplicate field `index` at line 1 column 44"},
        {R"({"out_of_bounds":1,"index":0,"queue_len":0})", "invalid type: integer `1`, expected a boolean at line 1 column 44"},
        {R"({"out_of_bounds":false,"index":-1,"queue_len":0})", "invalid value: integer `-1`, expected usize at line 1 column 59"},
        {R"({"out_of_bounds":false,"index":"5","queue_len":9})", R"(invalid type: string "5", expected usize at line 1 column 60)"},
        {R"({"out_of_bounds":null,"index":0,"queue_len":0})", "invalid type: null, expected a boolean at line 1 column 47"},
        {R"("x")", R"(invalid type: string "x", expected struct QueueSetIndex at line 1 column 29)"},
        {R"({"out_of_bounds":false,"index":18446744073709551615,"queue_len":0})", "ok"},
        {R"({"out_of_bounds":false,"index":18446744073709551616,"queue_len":0})",
         "invalid type: floating point `18446744073709552000`, expected usize at line 1 column 77"},
        {R"({"out_of_bounds":false,"index":1e2,"queue_len":0})",
         "invalid type: floating point `100`, expected usize at line 1 column 60"},
        {R"({"Out_Of_Bounds":true,"index":1,"queue_len":2})", "missing field `out_of_bounds` at line 1 column 72"},
        {R"({"out_of_bounds":true,"index":4,"queue_len":10,"note":[1,{"a":null}]})", "ok"},
    });
}

// A start past the end, 5 and 2, passes, since the fields are checked only for presence and type.
// A repeated end is refused even with the same value, at the closing quote of the second key,
// column 86.
TEST(QueueReplies, RemoveRange) {
    expect_results(Method::queue_remove_range, {
        {R"({"out_of_bounds":false,"start":2,"queue_len":5})", "missing field `end` at line 1 column 73"},
        {R"({"out_of_bounds":false,"start":5,"end":2,"queue_len":5})", "ok"},
        {"[false,0,1,2]", "ok"},
        {"[false,0,1]", "invalid length 3, expected struct QueueRemoveRange with 4 elements at line 1 column 37"},
        {R"({"out_of_bounds":false,"start":0,"end":1,"queue_len":2,"end":1})", "duplicate field `end` at line 1 column 86"},
    });
}

TEST(QueueReplies, RandomAdditions) {
    // The short song fails at its own closing bracket, column 51, not at the end of the record.
    // Its sixth and seventh elements may be null.
    expect_results(Method::queue_add_rand_song, {
        {"null", "invalid type: null, expected struct QueueAddRandSong at line 1 column 30"},
        {R"({"song":["t",0,0,1,48000,null,null,"audio/mpeg","mp3"]})", "ok"},
        {R"({"song":["t",0,0,1,48000]})", "invalid length 5, expected struct SongJson with 9 elements at line 1 column 51"},
    });
    // The doubled brackets are needed: the outer array is the record with its one element, the
    // inner one the entry by position.
    expect_results(Method::queue_add_rand_entry, {
        {"[]", "invalid length 0, expected struct QueueAddRandEntry with 1 element at line 1 column 28"},
        {R"([["/m/a.mp3",1,2,3,"a","b","c"]])", "ok"},
    });
    // The second artist is 1, which would be a type error, yet the duplicate is what gets
    // reported: the key is refused before its value is read.
    expect_results(Method::queue_add_rand_artist, {
        {R"({"artist":null})", "invalid type: null, expected struct ArtistJson at line 1 column 40"},
        {R"([{"name":"n","key":0,"runtime":1,"albums":[0],"songs":[0,1]}])", "ok"},
        {R"({"artist":{"name":"n","key":0,"runtime":1,"albums":[0],"songs":[0,1]}})", "ok"},
        {R"({"artist":{"name":"n","key":0,"runtime":1,"albums":[0],"songs":[0,1]},"artist":1})",
         "duplicate field `artist` at line 1 column 104"},
    });
    // The missing discs is reported at column 122, the brace that closes the album; the record's
    // own brace is at 123.
    expect_results(Method::queue_add_rand_album, {
        {"{}", "missing field `album` at line 1 column 28"},
        {R"({"album":{"title":"a","key":1,"artist":1,"release":"2001","runtime":1,"song_count":0,"songs":[],"discs":1}})", "ok"},
        {R"({"album":{"title":"a","key":1,"artist":1,"release":"2001","runtime":1,"song_count":0,"songs":[]}})",
         "missing field `discs` at line 1 column 122"},
    });
}

// An error reply has no result to hold against a type, so it passes for each of these methods.
TEST(QueueReplies, ErrorMemberPasses) {
    for (Method m : {Method::queue_add_rand_artist, Method::queue_add_rand_album, Method::queue_add_rand_song,
                     Method::queue_add_rand_entry, Method::queue_set_index, Method::queue_remove_range})
        EXPECT_EQ(outcome(m, R"({"jsonrpc":"2.0","error":{"code":-32603,"message":"empty collection"},"id":0})"), "ok")
            << tov::method_name(m);
}

}  // namespace
