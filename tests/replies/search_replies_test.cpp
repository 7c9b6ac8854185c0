// The replies of the search methods: lists of the shared objects, any
// length, read by the shared objects' own readers.
#include <gtest/gtest.h>

#include <string>

#include "reply_cases.hpp"

namespace {

using namespace replies_test;

// One artist, 55 bytes.
#define ARTIST R"({"name":"n","key":0,"runtime":1,"albums":[],"songs":[]})"
// These are macros because only string literals can be joined to their neighbours at compile time.
// The object has seven keys where the array form of a song has nine elements; the two that may be
// null there can be left out here.
#define SONG R"({"title":"t","key":0,"album":0,"runtime":1,"sample_rate":48000,"mime":"audio/mpeg","extension":"mp3"})"
#define ENTRY R"({"path":"/m/a.mp3","key_artist":1,"key_album":2,"key_song":3,"artist":"a","album":"b","song":"c"})"

// Missing lists are reported in the order artists, albums, songs, whatever else is absent: {}
// names artists, and with artists given the error names albums. The keys themselves may come in
// any order.
TEST(SearchReplies, Search) {
    // With one ARTIST the list opens at column 38 and the object fills 39 to 93, so the comma is
    // at 94 and the stray bracket after it at 95. Changing the length of ARTIST shifts these
    // columns and those of the cut-off bodies below.
    expect_results(Method::search, {
        {R"({"artists":[],"albums":[],"songs":[]})", "ok"},
        {R"({"songs":[],"artists":[],"albums":[]})", "ok"},
        {R"({"artists":[],"albums":[],"songs":[],"extra":1})", "ok"},
        {R"({"artists":[)" ARTIST "," ARTIST R"(],"albums":[],"songs":[)" SONG "," SONG "]}", "ok"},
        {"{}", "missing field `artists` at line 1 column 28"},
        {R"({"artists":[]})", "missing field `albums` at line 1 column 40"},
        {R"({"artists":[],"albums":[]})", "missing field `songs` at line 1 column 52"},
        {"[[],[],[]]", "ok"},
        {"[[],[]]", "invalid length 2, expected struct Search with 3 elements at line 1 column 33"},
        {"[[],[],[],[]]", "trailing characters at line 1 column 37"},
        {R"({"artists":[],"albums":[],"songs":[],"artists":[]})", "duplicate field `artists` at line 1 column 72"},
        {R"({"artists":null,"albums":[],"songs":[]})", "invalid type: null, expected a sequence at line 1 column 41"},
        {R"({"artists":[1],"albums":[],"songs":[]})", "invalid type: integer `1`, expected struct ArtistJson at line 1 column 39"},
        {R"({"artists":[],"albums":[null],"songs":[]})", "invalid type: null, expected struct AlbumJson at line 1 column 54"},
        {R"({"artists":[],"albums":[],"songs":["t"]})", R"(invalid type: string "t", expected struct SongJson at line 1 column 64)"},
        // A comma after the last artist object.
        {R"({"artists":[)" ARTIST R"(,],"albums":[],"songs":[]})", "trailing comma at line 1 column 95"},
        {R"({"artists":[)" ARTIST R"( )" ARTIST R"(],"albums":[],"songs":[]})", "expected `,` or `]` at line 1 column 95"},
        // An error inside an element is the shared object's own.
        {R"({"artists":[{"name":"n","key":0,"runtime":1,"albums":[]}],"albums":[],"songs":[]})",
         "missing field `songs` at line 1 column 82"},
    });
    // These bodies break off inside the list, so they can't go through result_body, which would
    // add the closing part. After the object, at column 93, a comma or bracket is due and the
    // error speaks of a list; after the comma, at 94, it speaks of a value.
    expect_bodies(Method::search, {
        {R"({"jsonrpc":"2.0","result":{"artists":[)" ARTIST, "EOF while parsing a list at line 1 column 93"},
        {R"({"jsonrpc":"2.0","result":{"artists":[)" ARTIST ",", "EOF while parsing a value at line 1 column 94"},
    });
}

TEST(SearchReplies, OneListEach) {
    // By position the outer brackets are the record and the inner ones its list, so [[]] is an
    // empty list and passes, while [] is a record without its one element.
    expect_results(Method::search_artist, {
        {"null", "invalid type: null, expected struct SearchArtist at line 1 column 30"},
        {"[]", "invalid length 0, expected struct SearchArtist with 1 element at line 1 column 28"},
        {"[[]]", "ok"},
        {"[[" ARTIST "]]", "ok"},
        {R"({"artists":[],"artists":[]})", "duplicate field `artists` at line 1 column 49"},
    });
    // A map in place of a list is reported before its brace is consumed, so the column is that of
    // the colon, 36, and not 37 where the brace stands. Null, in contrast, is reported at its last
    // byte.
    expect_results(Method::search_album, {
        {R"({"Albums":[]})", "missing field `albums` at line 1 column 39"},
        {R"({"albums":[["a",1,1,"2001",1,0,[],1,null,null]]})", "ok"},
        {R"({"albums":{}})", "invalid type: map, expected a sequence at line 1 column 36"},
    });
    // The artists key belongs to another search method's record; here it is an unknown key and is
    // skipped.
    expect_results(Method::search_song, {
        {R"({"songs":[],"artists":[]})", "ok"},
        {R"({"songs":[)" SONG "]}", "ok"},
        {"{}", "missing field `songs` at line 1 column 28"},
    });
    // The missing path is reported at column 117, the brace that closes the entry, not the end of
    // the list or of the record. A bare entry is not taken as a list of one.
    expect_results(Method::search_entry, {
        {R"({"entries":[)" ENTRY "]}", "ok"},
        // One entry object where the list belongs.
        {R"({"entries":)" ENTRY "}", "invalid type: map, expected a sequence at line 1 column 37"},
        {R"({"entries":[{"key_artist":1,"key_album":2,"key_song":3,"artist":"a","album":"b","song":"c"}]})",
         "missing field `path` at line 1 column 117"},
        {R"({"entries":[{"path":7}]})", "invalid type: integer `7`, expected path string at line 1 column 47"},
        {"[]", "invalid length 0, expected struct SearchEntry with 1 element at line 1 column 28"},
    });
}

#undef ARTIST
#undef SONG
#undef ENTRY

// None of these bodies has a result, so the lists that each method otherwise requires are not
// asked for.
TEST(SearchReplies, ErrorMemberPasses) {
    for (Method m : {Method::search, Method::search_artist, Method::search_album, Method::search_song, Method::search_entry})
        EXPECT_EQ(outcome(m, R"({"jsonrpc":"2.0","error":{"code":-32602,"message":"bad kind"},"id":0})"), "ok")
            << tov::method_name(m);
}

}  // namespace
