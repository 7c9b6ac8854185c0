// The replies of the playlist methods: additions (whether the playlist
// existed, its lengths), edits (optional members, playlist entries) and
// listings (one playlist, the names, every playlist by name).
#include <gtest/gtest.h>

#include "reply_cases.hpp"

namespace {

using namespace replies_test;

// ---- additions ----------------------------------------------------------------

TEST(PlaylistReplies, Addition) {
    expect_bodies(Method::playlist_add_key_artist, {
        {R"({"jsonrpc":"2.0","result":{"existed":false,"old_len":0,"new_len":15},"id":0})", "ok"},
        {R"({"jsonrpc":"2.0","result":{"existed":true,"old_len":3},"id":0})", "missing field `new_len` at line 1 column 54"},
        {R"({"jsonrpc":"2.0","result":{},"id":0})", "missing field `existed` at line 1 column 28"},
        {R"({"jsonrpc":"2.0","result":{"Existed":true,"old_len":3,"new_len":4},"id":0})",
         "missing field `existed` at line 1 column 66"},
        // As the long help lays a reply out, less the line of new_len.
        {"{\n"
         "  \"jsonrpc\": \"2.0\",\n"
         "  \"result\": {\n"
         "    \"existed\": false,\n"
         "    \"old_len\": 0\n"
         "  },\n"
         "  \"id\": 0\n"
         "}",
         "missing field `new_len` at line 6 column 3"},
        {R"({"jsonrpc":"2.0","result":{"existed":true,"existed":true,"old_len":3,"new_len":4},"id":0})",
         "duplicate field `existed` at line 1 column 51"},
        {R"({"jsonrpc":"2.0","result":{"existed":"true","old_len":3,"new_len":4},"id":0})",
         R"(invalid type: string "true", expected a boolean at line 1 column 43)"},
        {R"({"jsonrpc":"2.0","result":[1,3,4],"id":0})", "invalid type: integer `1`, expected a boolean at line 1 column 28"},
        {R"({"jsonrpc":"2.0","result":{"existed":true,"old_len":-1,"new_len":4},"id":0})",
         "invalid value: integer `-1`, expected usize at line 1 column 54"},
        {R"({"jsonrpc":"2.0","result":{"existed":true,"old_len":3.5,"new_len":4},"id":0})",
         "invalid type: floating point `3.5`, expected usize at line 1 column 55"},
        {R"({"jsonrpc":"2.0","result":[true,3,4,5],"id":0})", "trailing characters at line 1 column 37"},
        {R"({"jsonrpc":"2.0","result":[true,3,4,],"id":0})", "trailing comma at line 1 column 37"},
        {R"({"jsonrpc":"2.0","result":"0","id":0})",
         R"(invalid type: string "0", expected struct PlaylistAddKeyArtist at line 1 column 29)"},
    });
    // Member order is free and unknown members are skipped. The lengths are not compared with each
    // other or with the flag: a new_len below old_len passes. The limit is the size type:
    // 18446744073709551615 fits, while one more is read as a floating point number and refused as
    // a wrong type, at its last digit, column 72.
    expect_results(Method::playlist_add_key_artist, {
        {R"({"new_len":4,"old_len":3,"existed":true})", "ok"},
        {"[true,3,4]", "ok"},
        {R"({"existed":true,"old_len":3,"new_len":4,"added":1})", "ok"},
        {R"({"existed":false,"old_len":9,"new_len":2})", "ok"},
        {R"({"existed":true,"old_len":18446744073709551615,"new_len":4})", "ok"},
        {R"({"existed":true,"old_len":18446744073709551616,"new_len":4})",
         "invalid type: floating point `18446744073709552000`, expected usize at line 1 column 72"},
        {R"({"existed":null,"old_len":0,"new_len":0})", "invalid type: null, expected a boolean at line 1 column 41"},
    });
}

// All six additions share one shape, so valid replies cannot show which type a method reads. Only
// the struct name in an error text tells them apart.
TEST(PlaylistReplies, EachAdditionNamesItself) {
    // With [true,3] the third element is missing, which shows at the closing bracket, column 34.
    // The null cases reach the name by the other route, a result of the wrong type, reported at
    // the last letter of null, column 30.
    expect_method_results({
        {Method::playlist_add_key_artist, "[true,3]",
         "invalid length 2, expected struct PlaylistAddKeyArtist with 3 elements at line 1 column 34"},
        {Method::playlist_add_key_album, "[true,3]",
         "invalid length 2, expected struct PlaylistAddKeyAlbum with 3 elements at line 1 column 34"},
        {Method::playlist_add_key_song, "[true,3]",
         "invalid length 2, expected struct PlaylistAddKeySong with 3 elements at line 1 column 34"},
        {Method::playlist_add_map_artist, "[true,3]",
         "invalid length 2, expected struct PlaylistAddMapArtist with 3 elements at line 1 column 34"},
        {Method::playlist_add_map_album, "[true,3]",
         "invalid length 2, expected struct PlaylistAddMapAlbum with 3 elements at line 1 column 34"},
        {Method::playlist_add_map_song, "[true,3]",
         "invalid length 2, expected struct PlaylistAddMapSong with 3 elements at line 1 column 34"},
        {Method::playlist_add_key_artist, "null", "invalid type: null, expected struct PlaylistAddKeyArtist at line 1 column 30"},
        {Method::playlist_add_key_album, "null", "invalid type: null, expected struct PlaylistAddKeyAlbum at line 1 column 30"},
        {Method::playlist_add_key_song, "null", "invalid type: null, expected struct PlaylistAddKeySong at line 1 column 30"},
        {Method::playlist_add_map_artist, "null", "invalid type: null, expected struct PlaylistAddMapArtist at line 1 column 30"},
        {Method::playlist_add_map_album, "null", "invalid type: null, expected struct PlaylistAddMapAlbum at line 1 column 30"},
        {Method::playlist_add_map_song, "null", "invalid type: null, expected struct PlaylistAddMapSong at line 1 column 30"},
    });
}

// ---- edits ------------------------------------------------------------------------

TEST(PlaylistReplies, NewAndCloneHaveOptionalMembers) {
    // Both methods must give the same outcome for every case in the loop. The texts that carry a
    // type name differ between them and are therefore checked after it.
    for (Method m : {Method::playlist_new, Method::playlist_clone}) {
        // Because both members are optional, misspelt names such as "LEN" go unnoticed: they are
        // skipped and the real members count as absent. A null still counts as a first appearance,
        // so a second "len" is a duplicate. An object given for the list is reported at column 37,
        // one before its opening brace, because the reader has not yet stepped into it.
        expect_results(m, {
            {"{}", "ok"},
            {R"({"len":null,"entries":null})", "ok"},
            {R"({"len":3,"entries":null})", "ok"},
            {R"({"entries":[{"invalid":["a","b","c"]}]})", "ok"},
            {"[null,null]", "ok"},
            {R"({"LEN":1,"Entries":[]})", "ok"},
            {R"({"len":null,"len":null})", "duplicate field `len` at line 1 column 43"},
            {R"({"len":nul})", "expected ident at line 1 column 37"},
            {R"({"len":-1})", "invalid value: integer `-1`, expected usize at line 1 column 35"},
            {R"({"entries":{}})", "invalid type: map, expected a sequence at line 1 column 37"},
        });
        // A word cut off by the end of the body is an EOF at the last byte, column 35. In the list
        // above, nul is followed by a brace, so there the wrong character is what gets reported,
        // at column 37.
        expect_bodies(m, {
            {R"({"jsonrpc":"2.0","result":{"len":nu)", "EOF while parsing a value at line 1 column 35"},
        });
    }
    // Optional members may be left out of the object form only. The array form still needs both
    // elements, so [null,null] passes and [null] fails at its bracket, column 32.
    expect_method_results({
        {Method::playlist_new, "[null]", "invalid length 1, expected struct PlaylistNew with 2 elements at line 1 column 32"},
        {Method::playlist_clone, "[null]", "invalid length 1, expected struct PlaylistClone with 2 elements at line 1 column 32"},
        {Method::playlist_new, "0", "invalid type: integer `0`, expected struct PlaylistNew at line 1 column 27"},
        {Method::playlist_clone, "0", "invalid type: integer `0`, expected struct PlaylistClone at line 1 column 27"},
    });
}

// The member names are those of playlist_new and playlist_clone, but here neither may be missing
// or null. Replies those two accept, such as {} and [null,null] or misspelt names, have to fail
// for this method.
TEST(PlaylistReplies, RemoveHasRequiredMembers) {
    // When both members are missing, "len" is the one named. In {"len":1,"len" :x} the error is at
    // column 41, the blank behind the second name, so the x at column 43 is never reached. The
    // length 5 beside an empty list passes, as the two are not compared.
    expect_results(Method::playlist_remove, {
        {R"({"len":0,"entries":[]})", "ok"},
        {R"({"len":5,"entries":[]})", "ok"},
        {R"({"len":18446744073709551615,"entries":[]})", "ok"},
        {R"({"len":0})", "missing field `entries` at line 1 column 35"},
        {"{}", "missing field `len` at line 1 column 28"},
        {R"({"LEN":1,"Entries":[]})", "missing field `len` at line 1 column 48"},
        {R"({"len":null,"entries":[]})", "invalid type: null, expected usize at line 1 column 37"},
        {R"({"len":0,"entries":null})", "invalid type: null, expected a sequence at line 1 column 49"},
        // The repeated name fails before its value is looked at.
        {R"({"len":1,"len" :x})", "duplicate field `len` at line 1 column 41"},
        {"[0]", "invalid length 1, expected struct PlaylistRemove with 2 elements at line 1 column 29"},
        {"[null,[]]", "invalid type: null, expected usize at line 1 column 31"},
    });
    expect_bodies(Method::playlist_remove, {
        {"{\"jsonrpc\":\"2.0\",\"result\":{\"len\":1,\"entries\":[],\"len\"\n  :2}}", "duplicate field `len` at line 2 column 2"},
    });
}

// A missing entry and a null entry are both valid replies. An entry itself is an object with one
// member, "valid" or "invalid", whose value may again be in object or array form.
TEST(PlaylistReplies, GetAndRemoveIndexHaveAnOptionalEntry) {
    for (Method m : {Method::playlist_get_index, Method::playlist_remove_index}) {
        // The valid entry has three keys and three names, the invalid one only the three names.
        // Seeing null once is enough to make a second "entry" a duplicate, reported at its closing
        // quote, column 47.
        expect_results(m, {
            {"{}", "ok"},
            {R"({"entry":null})", "ok"},
            {"[null]", "ok"},
            {R"({"entry":{"valid":{"key_artist":1,"key_album":2,"key_song":3,"artist":"a","album":"b","song":"c"}}})", "ok"},
            {R"([{"invalid":["a","b","c"]}])", "ok"},
            {R"({"entry":null,"entry":null})", "duplicate field `entry` at line 1 column 47"},
        });
    }
    // An array must hold its one element even though the entry is optional: [null] passes above,
    // while [] has length 0 and fails. These texts name the type, so each method has its own
    // cases.
    expect_method_results({
        {Method::playlist_get_index, "[]", "invalid length 0, expected struct PlaylistGetIndex with 1 element at line 1 column 28"},
        {Method::playlist_remove_index, "[]",
         "invalid length 0, expected struct PlaylistRemoveIndex with 1 element at line 1 column 28"},
        {Method::playlist_get_index, "null", "invalid type: null, expected struct PlaylistGetIndex at line 1 column 30"},
        {Method::playlist_remove_index, "null", "invalid type: null, expected struct PlaylistRemoveIndex at line 1 column 30"},
    });
}

// ---- listings ------------------------------------------------------------------------

TEST(PlaylistReplies, Brief) {
    // A whole body with an id behind the result: the missing list is still reported at the
    // result's own closing brace, column 35, not at the end of the body.
    expect_bodies(Method::playlist_brief, {
        {R"({"jsonrpc":"2.0","result":{"len":0},"id":0})", "missing field `playlists` at line 1 column 35"},
    });
    // Names need be neither sorted nor unique, and "len" is not compared with the list. A wrong
    // element is reported at its own place, column 49 for the 1, while a string given for the
    // whole list is reported at its closing quote, column 50.
    expect_results(Method::playlist_brief, {
        {R"({"len":3,"playlists":[]})", "ok"},
        {R"({"len":0,"playlists":["b","a","a"]})", "ok"},
        {R"({"len":0,"playlists":[1]})", "invalid type: integer `1`, expected a string at line 1 column 49"},
        {R"({"len":0,"playlists":"a"})", R"(invalid type: string "a", expected a sequence at line 1 column 50)"},
        {"[0]", "invalid length 1, expected struct PlaylistBrief with 2 elements at line 1 column 29"},
        {"[0,[],1]", "trailing characters at line 1 column 33"},
        {"[0,[]]", "ok"},
    });
}

// The array form fixes the member order: name, flag, three counts, entries. Changing that order in
// the type would break the array cases while the object cases still passed.
TEST(PlaylistReplies, Single) {
    // Members are checked as they are read, so the first bad value wins over members still
    // missing: {"playlist":5} reports the integer, not the five absent members. With all but
    // "entries" present the error moves to the closing brace, column 103. In the last case the tab
    // behind the repeated name counts as one column, 55.
    expect_results(Method::playlist_single, {
        {R"(["p",true,0,0,0,[]])", "ok"},
        {R"(["p",true,7,0,0,[{"valid":[1,2,3,"a","b","c"]},{"invalid":["a","b","c"]}]])", "ok"},
        // The counts and the flag are not held against the entries.
        {R"({"playlist":"p","all_valid":true,"entry_len":7,"valid_len":0,"invalid_len":0,)"
         R"("entries":[{"valid":[1,2,3,"a","b","c"]},{"invalid":{"artist":"a","album":"b","song":"c"}}]})",
         "ok"},
        {R"({"playlist":5})", "invalid type: integer `5`, expected a string at line 1 column 39"},
        {R"({"playlist":"p","all_valid":true,"entry_len":-1})", "invalid value: integer `-1`, expected usize at line 1 column 73"},
        {R"({"playlist":"p","all_valid":1})", "invalid type: integer `1`, expected a boolean at line 1 column 55"},
        {R"({"playlist":"p","all_valid":true,"entry_len":0,"valid_len":0,"invalid_len":0})",
         "missing field `entries` at line 1 column 103"},
        {R"(["p",true,0,0,0])", "invalid length 5, expected struct PlaylistSingle with 6 elements at line 1 column 42"},
        {R"(true)", "invalid type: boolean `true`, expected struct PlaylistSingle at line 1 column 30"},
        // A repeated name is placed after the blanks behind it.
        {"{\"playlist\":\"p\",  \"playlist\"\t:\"q\"}", "duplicate field `playlist` at line 1 column 55"},
    });
}

// Here "playlists" is an object from playlist name to list of entries, where playlist_brief has a
// plain list of names under the same member name.
TEST(PlaylistReplies, Full) {
    // An array given for the map is reported at column 117, the colon before it, since its opening
    // bracket at 118 has not been consumed. With the wrongly named counts, the reader goes on to
    // the result's closing brace, column 112, before it finds valid_len missing.
    expect_bodies(Method::playlist_full, {
        {R"({"jsonrpc":"2.0","result":{"all_valid":true,"playlist_len":0,"entry_len":0,"valid_len":0,"invalid_len":0,"playlists":[]},"id":0})",
         "invalid type: sequence, expected a map at line 1 column 117"},
        // Counts named "valid" and "invalid" are members the type does not
        // have: they are skipped, and valid_len is missing.
        {R"({"jsonrpc":"2.0","result":{"all_valid":true,"playlist_len":0,"entry_len":0,"valid":0,"invalid":0,"playlists":{}},"id":0})",
         "missing field `valid_len` at line 1 column 112"},
        {R"({"jsonrpc":"2.0","result":{"all_valid":true,"playlist_len":0,"entry_len":0,"valid_len":0,"invalid_len":0,"playlists":{}},"id":0})",
         "ok"},
    });
    // Playlist names are data, not members of a type, so the duplicate rule does not apply: "a"
    // may come twice, and an empty name, an escaped null character and any order pass. The map
    // opens at column 41, so a key that is no string fails at 42. A null for one playlist ends at
    // 49 and is refused as no list; a null for the whole map ends at 44 and is refused as no map.
    expect_results(Method::playlist_full, {
        {"[true,0,0,0,0,{}]", "ok"},
        {R"([true,0,0,0,0,{"":[]}])", "ok"},
        {R"([true,0,0,0,0,{"a":[],"a":[{"invalid":["x","y","z"]}]}])", "ok"},
        {R"([true,0,0,0,0,{"b":[],"a\u0000":[],"a":[]}])", "ok"},
        {R"([true,0,0,0,0,{"a":[],}])", "trailing comma at line 1 column 49"},
        {R"([true,0,0,0,0,{"a":[] "b":[]}])", "expected `,` or `}` at line 1 column 49"},
        {R"([true,0,0,0,0,{"a" []}])", "expected `:` at line 1 column 46"},
        {R"([true,0,0,0,0,{1:[]}])", "key must be a string at line 1 column 42"},
        {R"([true,0,0,0,0,{,"a":[]}])", "key must be a string at line 1 column 42"},
        {R"([true,0,0,0,0,{"a":null}])", "invalid type: null, expected a sequence at line 1 column 49"},
        {R"([true,0,0,0,0,null])", "invalid type: null, expected a map at line 1 column 44"},
        {R"([true,0,0,0,0])", "invalid length 5, expected struct PlaylistFull with 6 elements at line 1 column 40"},
    });
    // What a cut body reports depends on what the reader was waiting for. After a name or a
    // finished list it is still inside the object; after the colon it needs a value. The column is
    // that of the last byte, 47, 44 and 45.
    expect_bodies(Method::playlist_full, {
        {R"({"jsonrpc":"2.0","result":[true,0,0,0,0,{"a":[])", "EOF while parsing an object at line 1 column 47"},
        {R"({"jsonrpc":"2.0","result":[true,0,0,0,0,{"a")", "EOF while parsing an object at line 1 column 44"},
        {R"({"jsonrpc":"2.0","result":[true,0,0,0,0,{"a":)", "EOF while parsing a value at line 1 column 45"},
    });
}

// ---- playlist entries in lists and maps -------------------------------------------------

// An entry's own failures keep their texts wherever the entry stands; the
// bare variant name, which has no place of its own, takes that of the
// list or record around it.
TEST(PlaylistReplies, EntryTextsInListsAndMaps) {
    // The inner list opens at column 43 and "valid" ends at 50. The error lands on the closing
    // bracket, 51, or, where another entry follows, behind the comma and its blank, at 53. An
    // unknown variant name has a place of its own: the closing quote of "Valid", column 51. A null
    // or an empty object holds no variant name, so only a value is asked for.
    expect_results(Method::playlist_single, {
        {R"(["p",true,0,0,0,["valid"]])", "invalid type: unit variant, expected struct variant at line 1 column 51"},
        {R"(["p",true,0,0,0,["valid" , {"invalid":["a","b","c"]}]])",
         "invalid type: unit variant, expected struct variant at line 1 column 53"},
        {R"(["p",true,0,0,0,[{"Valid":{}}]])", "unknown variant `Valid`, expected `valid` or `invalid` at line 1 column 51"},
        {R"(["p",true,0,0,0,[null]])", "expected value at line 1 column 44"},
        {R"(["p",true,0,0,0,[{}]])", "expected value at line 1 column 45"},
    });
    // The same entry failures one level deeper, inside a named playlist. The list opens at column
    // 46, so "valid" ends at 53 and its error stands at 54, or 55 with a blank before the bracket.
    // An entry takes exactly one variant: the second member "x" is refused at 70, just before its
    // comma. In the long case playlist "a" is read without error, and the failure comes from the 7
    // in playlist "b", column 129.
    expect_results(Method::playlist_full, {
        {R"([true,0,0,0,0,{"a":["valid"]}])", "invalid type: unit variant, expected struct variant at line 1 column 54"},
        {R"([true,0,0,0,0,{"a":["valid" ]}])", "invalid type: unit variant, expected struct variant at line 1 column 55"},
        {R"([true,0,0,0,0,{"a":["nope"]}])", "unknown variant `nope`, expected `valid` or `invalid` at line 1 column 52"},
        {R"([true,0,0,0,0,{"a":[{"Valid":{}}]}])", "unknown variant `Valid`, expected `valid` or `invalid` at line 1 column 54"},
        {R"([true,0,0,0,0,{"a":[null]}])", "expected value at line 1 column 47"},
        {R"([true,0,0,0,0,{"a":{"valid":[1,2,3,"a","b","c"]}}])", "invalid type: map, expected a sequence at line 1 column 45"},
        {R"([true,0,0,0,0,{"a":[{"valid":[1,2,3,"a","b"]}]}])",
         "invalid length 5, expected struct variant EntryJson::Valid with 6 elements at line 1 column 70"},
        {R"([true,0,0,0,0,{"a":[{"valid":null}]}])",
         "invalid type: null, expected struct variant EntryJson::Valid at line 1 column 59"},
        {R"([true,0,0,0,0,{"a":[{"invalid":{"artist":"a","album":"b"}}]}])", "missing field `song` at line 1 column 83"},
        {R"([true,0,0,0,0,{"a":[{"invalid":["a","b","c"]},{"valid":[1,2,3,"a","b","c"]}],"b":[{"invalid":["a","b",7]}]}])",
         "invalid type: integer `7`, expected a string at line 1 column 129"},
        {R"([true,0,0,0,0,{"a":[{"invalid":["a","b","c"],"x":1}]}])", "expected value at line 1 column 70"},
        // A repeated name inside an entry is placed after the blanks behind it.
        {R"([true,0,0,0,0,{"a":[{"invalid":{"artist":"x","artist"  :"y"}}]}])",
         "duplicate field `artist` at line 1 column 81"},
    });
    // Here the record around the entry gives the bare name its place. In {"entry":"valid"} that is
    // the closing brace, column 43. With a blank and a further member it is the blank, 45, and the
    // comma at 46 is not passed, whereas a list goes on behind its comma. An unknown name keeps
    // its own place, the closing quote at 41.
    expect_results(Method::playlist_get_index, {
        {R"({"entry":"valid"})", "invalid type: unit variant, expected struct variant at line 1 column 43"},
        {R"({"entry":"invalid" ,"x":1})", "invalid type: unit variant, expected struct variant at line 1 column 45"},
        {R"(["valid"])", "invalid type: unit variant, expected struct variant at line 1 column 35"},
        {R"({"entry":"nope"})", "unknown variant `nope`, expected `valid` or `invalid` at line 1 column 41"},
        {R"({"entry":{"valid":{"key_artist":1,"key_album":2,"key_song":3,"artist":"a","album":"b","song":"c"},"x":1}})",
         "expected value at line 1 column 123"},
    });
    // The names array is complete at column 70, but the object that holds the "invalid" variant is
    // still open, so the text speaks of an object although a list surrounds it.
    expect_bodies(Method::playlist_remove, {
        {R"({"jsonrpc":"2.0","result":{"len":1,"entries":[{"invalid":["a","b","c"])", "EOF while parsing an object at line 1 column 70"},
    });
}

// An error reply carries no result, so the result type is never applied and even the methods with
// required members must accept it.
TEST(PlaylistReplies, ErrorMemberPasses) {
    // The loop runs from playlist_new to the end of the enumeration, so it relies on the
    // declaration order of Method: a method added behind playlist_new is covered without a change
    // here, one declared before it is not. The method name is streamed because the assertion alone
    // would not show which index failed.
    for (std::size_t i = static_cast<std::size_t>(Method::playlist_new); i < tov::kMethodCount; ++i)
        EXPECT_EQ(outcome(static_cast<Method>(i),
                          R"({"jsonrpc":"2.0","error":{"code":-32602,"message":"index out of bounds"},"id":0})"),
                  "ok")
            << tov::method_name(static_cast<Method>(i));
}

}  // namespace
