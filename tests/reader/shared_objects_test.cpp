/*
 * Checks the readers of songs, albums, artists, path entries, playlist entries and repeat modes
 * against accepted and rejected JSON. A table row pairs a value with its expected outcome;
 * check_values wraps the value as the result of a reply and runs it through the schema. Records
 * are tried in object form and in array form. The last test calls the reader functions directly,
 * because there the final cursor position matters and not the reply around the value.
 */
#include <gtest/gtest.h>

#include <string>

#include "check.hpp"
#include "messages/shared_objects.hpp"

namespace {

using reader_test::outcome;
using namespace tov::schema;

// Each value stands as the result of {"jsonrpc":"2.0","result":VALUE}, so
// columns count the 26 bytes before it.
struct ValueCase {
    // Raw JSON that goes into the body unchecked, so it may be broken or cut short on purpose.
    std::string_view value;
    // Either `ok` or the whole error text with its place, compared exactly.
    std::string_view outcome;
};

// The closing brace belongs to the reply object. Where a value is cut short, as in `{"art":-1`, it
// closes the value instead, which does no harm because the error comes before it.
std::string result_body(std::string_view value) {
    return std::string(R"({"jsonrpc":"2.0","result":)") + std::string(value) + "}";
}

void check_values(const Kind& kind, std::initializer_list<ValueCase> cases) {
    for (const auto& c : cases) EXPECT_EQ(outcome(kind, result_body(c.value)), c.outcome) << c.value;
}

// Object form may leave out track and disc or give them as null, but array form is positional:
// nine elements must be there, and a tenth is an error at its own place, 26 + 47 = column 73. A
// u32 ends at 4294967295. A repeated name is an error even when its first value was null.
TEST(SharedObjects, SongJson) {
    check_values(kSongJson, {
        {R"({"title":"t","key":0,"album":0,"runtime":1,"sample_rate":48000,"mime":"audio/mpeg","extension":"mp3"})", "ok"},
        {R"({"title":"t","key":0,"album":0,"runtime":1,"sample_rate":48000,"track":null,"disc":null,"mime":"audio/mpeg","extension":"mp3"})", "ok"},
        {R"({"title":"t","key":0,"album":0,"runtime":1,"sample_rate":48000,"mime":"audio/mpeg","extension":"mp3","path":"x"})", "ok"},
        {R"({"Title":"t","key":0,"album":0,"runtime":1,"sample_rate":48000,"mime":"audio/mpeg","extension":"mp3"})",
         "missing field `title` at line 1 column 127"},
        {R"(["t",0,0,1,48000,null,null,"audio/mpeg","mp3"])", "ok"},
        {R"(["t",0,0,1,48000,3,1,"audio/mpeg","mp3"])", "ok"},
        {R"(["t",0,0,1,48000])", "invalid length 5, expected struct SongJson with 9 elements at line 1 column 43"},
        {R"(["t",0,0,1,48000,null,null,"audio/mpeg","mp3",1])", "trailing characters at line 1 column 73"},
        {R"({"title":"t","key":0,"album":0,"runtime":-1)", "invalid value: integer `-1`, expected u32 at line 1 column 69"},
        {R"({"title":"t","key":0,"album":0,"runtime":4294967296)",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 77"},
        {R"({"title":"t","key":0,"album":0,"runtime":1.5)", "invalid type: floating point `1.5`, expected u32 at line 1 column 70"},
        {R"({"title":"t","key":null)", "invalid type: null, expected usize at line 1 column 49"},
        {R"({"title":"t","title":"u"})", "duplicate field `title` at line 1 column 46"},
        {R"({"track":null,"track":1})", "duplicate field `track` at line 1 column 47"},
        {"null", "invalid type: null, expected struct SongJson at line 1 column 30"},
        {"7", "invalid type: integer `7`, expected struct SongJson at line 1 column 27"},
    });
}

// With both key and songs absent, the message names key, the earlier one in declared order. A
// wrong element is reported as soon as it is read, so `{"songs":[1,-2]` complains about -2 and not
// about the missing title.
TEST(SharedObjects, AlbumJson) {
    check_values(kAlbumJson, {
        {R"({"title":"a","key":1,"artist":1,"release":"2001","runtime":1,"song_count":0,"songs":[],"discs":1})", "ok"},
        {R"({"title":"a","key":1,"artist":1,"release":"2001","runtime":1,"song_count":2,"songs":[4,5],"discs":1,"art":18446744073709551615,"genre":"g"})", "ok"},
        {R"({"title":"a","key":1,"artist":1,"release":"2001","runtime":1,"song_count":0,"songs":[],"discs":1,"art":null,"genre":null})", "ok"},
        {R"({"title":"a","artist":1,"release":"2001","runtime":1,"song_count":0,"discs":1})",
         "missing field `key` at line 1 column 104"},
        {R"({"title":"a","key":1,"artist":1,"release":"2001","runtime":1,"song_count":0,"songs":null)",
         "invalid type: null, expected a sequence at line 1 column 114"},
        {R"({"songs":[1,-2])", "invalid value: integer `-2`, expected usize at line 1 column 40"},
        {R"({"songs":[1,"2"])", R"(invalid type: string "2", expected usize at line 1 column 41)"},
        {R"({"art":-1)", "invalid value: integer `-1`, expected u64 at line 1 column 35"},
        {R"(["a",1,1,"2001",1,0,[],1,null,null])", "ok"},
        {R"(["a",1,1,"2001",1,0,[],1])", "invalid length 8, expected struct AlbumJson with 10 elements at line 1 column 51"},
    });
}

// A container of the wrong kind is reported at the byte before its opening brace: in
// `{"name":"n","albums":{` the brace is byte 22, column 48, and the message says 47. A wrong
// number or null is reported at its last byte.
TEST(SharedObjects, ArtistJson) {
    check_values(kArtistJson, {
        {R"({"name":"n","key":1,"runtime":2,"albums":[],"songs":[1,2]})", "ok"},
        {R"(["n",1,2,[],[]])", "ok"},
        {R"({"name":"n","key":1,"runtime":2,"albums":[]})", "missing field `songs` at line 1 column 70"},
        {R"({"name":"n","albums":{})", "invalid type: map, expected a sequence at line 1 column 47"},
        {R"(["n",1,2,[]])", "invalid length 4, expected struct ArtistJson with 5 elements at line 1 column 38"},
    });
}

// An empty path passes; just its type is checked, with the wording `path string`.
TEST(SharedObjects, EntryJson) {
    check_values(kEntryJson, {
        {R"({"path":"/m/a.flac","key_artist":1,"key_album":2,"key_song":3,"artist":"a","album":"b","song":"c"})", "ok"},
        {R"({"path":"","key_artist":1,"key_album":2,"key_song":3,"artist":"a","album":"b","song":"c"})", "ok"},
        {R"({"path":7)", "invalid type: integer `7`, expected path string at line 1 column 35"},
        {R"({})", "missing field `path` at line 1 column 28"},
        {R"(["p",1,2,3,"a","b"])", "invalid length 6, expected struct EntryJson with 7 elements at line 1 column 45"},
    });
}

// The value is an object with exactly one member, whose name picks the variant and whose value
// holds the fields in object or array form. Anything but the closing brace after that value is
// reported one place early: the comma before `"x"` is at column 115 and the message says 114.
TEST(SharedObjects, PlaylistEntry) {
    check_values(kPlaylistEntry, {
        {R"({"valid":{"key_artist":1,"key_album":2,"key_song":3,"artist":"a","album":"b","song":"c"}})", "ok"},
        {R"({"invalid":["a","b","c"]})", "ok"},
        {R"( { "invalid" : { "artist":"a","album":"b","song":"c" } } )", "ok"},
        {R"({"invalid":{"artist":"a","album":"b"}})", "missing field `song` at line 1 column 63"},
        {R"({"invalid":["a","b"]})", "invalid length 2, expected struct variant EntryJson::Invalid with 3 elements at line 1 column 46"},
        {R"({"valid":[1,2,3,"a","b"]})", "invalid length 5, expected struct variant EntryJson::Valid with 6 elements at line 1 column 50"},
        {R"({"valid":null})", "invalid type: null, expected struct variant EntryJson::Valid at line 1 column 39"},
        {R"({"Valid":{}})", "unknown variant `Valid`, expected `valid` or `invalid` at line 1 column 34"},
        {R"({"valid":{"key_artist":1,"key_album":2,"key_song":3,"artist":"a","album":"b","song":"c"},"x":1})",
         "expected value at line 1 column 114"},
        {R"({"valid":{"key_artist":1,"key_album":2,"key_song":3,"artist":"a","album":"b","song":"c"} x})",
         "expected value at line 1 column 115"},
        {R"({})", "expected value at line 1 column 28"},
        {R"({1:{}})", "invalid type: integer `1`, expected variant identifier at line 1 column 28"},
        {R"({"valid"{}})", "expected `:` at line 1 column 35"},
        {"2", "expected value at line 1 column 27"},
    });
    // A bare tag names no variant with fields; the enclosing list places it.
    check_values(list<kPlaylistEntry>, {
        {R"(["valid"])", "invalid type: unit variant, expected struct variant at line 1 column 35"},
        {R"(["nope"])", "unknown variant `nope`, expected `valid` or `invalid` at line 1 column 33"},
        {R"([{}])", "expected value at line 1 column 29"},
        {R"([null])", "expected value at line 1 column 28"},
        {R"([{"invalid":["a","b","c"]},{"valid":[1,2,3,"a","b","c"]}])", "ok"},
    });
    // The daemon's text stays on one line in the message.
    check_values(kPlaylistEntry, {
        {R"({"a\nb\u001b[31m":{}})", R"(unknown variant `a\nb\u{1b}[31m`, expected `valid` or `invalid` at line 1 column 43)"},
    });
    // result_body would add a brace that closes this object, so the body is written out in full to
    // let it end early.
    EXPECT_EQ(outcome(kPlaylistEntry, R"({"jsonrpc":"2.0","result":{"invalid":["a","b","c"])"),
              "EOF while parsing an object at line 1 column 50");
}

// These variants carry no fields, so a bare string and an object with a null value both pass. The
// word null is matched byte by byte: `nil` fails at its second letter, column 35.
TEST(SharedObjects, RepeatMode) {
    check_values(kRepeatMode, {
        {R"("off")", "ok"},
        {R"({"off":null})", "ok"},
        {R"({ "song" : null })", "ok"},
        {R"("Off")", "unknown variant `Off`, expected one of `song`, `queue`, `off` at line 1 column 31"},
        {R"({"off":1})", "invalid type: integer `1`, expected unit at line 1 column 34"},
        {R"({"off":nil})", "expected ident at line 1 column 35"},
        {R"({"off":null,"song":null})", "expected value at line 1 column 37"},
        {R"({1:null})", "invalid type: integer `1`, expected variant identifier at line 1 column 28"},
        {R"({})", "expected value at line 1 column 28"},
        {"2", "expected value at line 1 column 27"},
        {"null", "expected value at line 1 column 27"},
        {"[]", "expected value at line 1 column 27"},
    });
}

}  // namespace

namespace {

// The readers on their own: blanks before the value are skipped and the
// cursor is left just after it.
TEST(SharedObjects, ReadersLeaveTheCursorAfterTheValue) {
    struct ReaderCase {
        // The six readers share this signature, so one table can drive them.
        bool (*read)(tov::json::Reader&);
        std::string_view text;
        // A byte offset counted from 0, unlike the columns in messages, which start at 1.
        std::size_t end;
    };
    // In the first row one blank and 35 bytes of array give 36; the blank and the comma behind
    // them stay unread.
    const ReaderCase cases[] = {
        {tov::json::read_song_json, R"( ["t",0,0,1,48000,null,null,"m","e"] ,)", 36},
        {tov::json::read_album_json, R"(	["a",1,1,"r",1,0,[],1,null,null],)", 33},
        {tov::json::read_artist_json, "\n[\"n\",1,2,[],[]]]", 16},
        {tov::json::read_entry_json, R"(["p",1,2,3,"a","b","c"]})", 23},
        {tov::json::read_playlist_entry, R"( {"invalid":["a","b","c"]} ,)", 26},
        {tov::json::read_repeat_mode, R"( "song" ,)", 7},
        {tov::json::read_repeat_mode, R"({"off":null}])", 12},
    };
    for (const auto& c : cases) {
        tov::json::Reader r(c.text);
        EXPECT_TRUE(c.read(r)) << c.text;
        EXPECT_EQ(r.index(), c.end) << c.text;
    }
    // Without a reply around it, columns start at the value itself: 13 is its closing brace.
    tov::json::Reader r(R"({"title":"t"})");
    EXPECT_FALSE(tov::json::read_song_json(r));
    EXPECT_EQ(r.error().display(), "missing field `key` at line 1 column 13");
}

}  // namespace
