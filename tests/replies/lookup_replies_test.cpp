// The replies of the lookups by key, by name, of the current song and at
// random: each method reads its result as its own type (one shared object
// under one member, or a count beside a list of them), and the shared
// objects inside keep their own rules and texts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "replies/result_types.hpp"
#include "reply_cases.hpp"

namespace {

using tov::Method;
using replies_test::MethodCase;
using replies_test::outcome;

// Valid shared objects, one of each, in object form.
#define SONG                                                                                                    \
    R"({"title":"Low Tide Radio","key":4,"album":2,"runtime":251,"sample_rate":44100,"track":1,"disc":null,)" \
    R"("mime":"audio/ogg","extension":"ogg"})"
#define ALBUM                                                                                                 \
    R"({"title":"Quiet Static","key":2,"artist":1,"release":"2019","runtime":433,"song_count":2,"songs":[4,5],)" \
    R"("discs":1,"art":null,"genre":null})"
#define ARTIST R"({"name":"Cedar Row","key":1,"runtime":433,"albums":[2],"songs":[4,5]})"
#define ENTRY                                                                                            \
    R"({"path":"/music/low_tide_radio.ogg","key_artist":1,"key_album":2,"key_song":4,"artist":"Cedar Row",)" \
    R"("album":"Quiet Static","song":"Low Tide Radio"})"

// A whole reply around a result; the result starts at column 27.
#define REPLY(result) R"({"jsonrpc":"2.0","result":)" result R"(,"id":0})"

// ---- every lookup method by its own type ------------------------------------

struct Lookup {
    Method method;
    std::string_view type;
    std::string_view member;  // the object's member, or the list's
    std::string_view object;  // SongJson, AlbumJson, ArtistJson, EntryJson
    bool counted;             // "len" and a list, or the one object
    int null_member_column;   // where {"member":null} (after "len":0, for a list) is refused
};

constexpr Lookup kLookups[] = {
    {Method::key_artist, "KeyArtist", "artist", "ArtistJson", false, 40},
    {Method::key_album, "KeyAlbum", "album", "AlbumJson", false, 39},
    {Method::key_song, "KeySong", "song", "SongJson", false, 38},
    {Method::key_entry, "KeyEntry", "entry", "EntryJson", false, 39},
    {Method::key_artist_albums, "KeyArtistAlbums", "albums", "AlbumJson", true, 48},
    {Method::key_artist_songs, "KeyArtistSongs", "songs", "SongJson", true, 47},
    {Method::key_artist_entries, "KeyArtistEntries", "entries", "EntryJson", true, 49},
    {Method::key_album_artist, "KeyAlbumArtist", "artist", "ArtistJson", false, 40},
    {Method::key_album_songs, "KeyAlbumSongs", "songs", "SongJson", true, 47},
    {Method::key_album_entries, "KeyAlbumEntries", "entries", "EntryJson", true, 49},
    {Method::key_song_artist, "KeySongArtist", "artist", "ArtistJson", false, 40},
    {Method::key_song_album, "KeySongAlbum", "album", "AlbumJson", false, 39},
    {Method::key_other_albums, "KeyOtherAlbums", "albums", "AlbumJson", true, 48},
    {Method::key_other_songs, "KeyOtherSongs", "songs", "SongJson", true, 47},
    {Method::key_other_entries, "KeyOtherEntries", "entries", "EntryJson", true, 49},
    {Method::map_artist, "MapArtist", "artist", "ArtistJson", false, 40},
    {Method::map_album, "MapAlbum", "album", "AlbumJson", false, 39},
    {Method::map_song, "MapSong", "song", "SongJson", false, 38},
    {Method::map_entry, "MapEntry", "entry", "EntryJson", false, 39},
    {Method::map_artist_albums, "MapArtistAlbums", "albums", "AlbumJson", true, 48},
    {Method::map_artist_songs, "MapArtistSongs", "songs", "SongJson", true, 47},
    {Method::map_artist_entries, "MapArtistEntries", "entries", "EntryJson", true, 49},
    {Method::map_album_songs, "MapAlbumSongs", "songs", "SongJson", true, 47},
    {Method::map_album_entries, "MapAlbumEntries", "entries", "EntryJson", true, 49},
    {Method::current_artist, "CurrentArtist", "artist", "ArtistJson", false, 40},
    {Method::current_album, "CurrentAlbum", "album", "AlbumJson", false, 39},
    {Method::current_song, "CurrentSong", "song", "SongJson", false, 38},
    {Method::current_entry, "CurrentEntry", "entry", "EntryJson", false, 39},
    {Method::rand_artist, "RandArtist", "artist", "ArtistJson", false, 40},
    {Method::rand_album, "RandAlbum", "album", "AlbumJson", false, 39},
    {Method::rand_song, "RandSong", "song", "SongJson", false, 38},
    {Method::rand_entry, "RandEntry", "entry", "EntryJson", false, 39},
};

std::string_view valid_object(std::string_view object) {
    if (object == "SongJson") return SONG;
    if (object == "AlbumJson") return ALBUM;
    if (object == "ArtistJson") return ARTIST;
    return ENTRY;
}

std::string reply(std::string_view result) { return replies_test::result_body(result); }

TEST(LookupReplies, EveryMethodReadsItsOwnType) {
    ASSERT_EQ(std::size(kLookups), 32u);
    for (const Lookup& l : kLookups) {
        SCOPED_TRACE(tov::method_name(l.method));
        const std::string member = "\"" + std::string(l.member) + "\":";
        const std::string object(valid_object(l.object));
        const std::string type(l.type);
        // The value in each of its forms, with other members around it.
        const std::string object_form = l.counted ? "{\"len\":1," + member + "[" + object + "]}" : "{" + member + object + "}";
        const std::string array_form = l.counted ? "[1,[" + object + "]]" : "[" + object + "]";
        EXPECT_EQ(outcome(l.method, reply(object_form)), "ok");
        EXPECT_EQ(outcome(l.method, reply(array_form)), "ok");
        EXPECT_EQ(outcome(l.method, reply("{\"extra\":1," + object_form.substr(1, object_form.size() - 2) +
                                          ",\"more\":[1,{\"a\":null}]}")),
                  "ok");
        EXPECT_EQ(outcome(l.method, R"({"jsonrpc":"2.0","error":{"code":-32602,"message":"no such key"},"id":0})"), "ok");

        // The type's own texts.
        EXPECT_EQ(outcome(l.method, reply("null")), "invalid type: null, expected struct " + type + " at line 1 column 30");
        EXPECT_EQ(outcome(l.method, reply("5")), "invalid type: integer `5`, expected struct " + type + " at line 1 column 27");
        EXPECT_EQ(outcome(l.method, reply("{}")),
                  "missing field `" + std::string(l.counted ? "len" : l.member) + "` at line 1 column 28");
        EXPECT_EQ(outcome(l.method, reply("[]")),
                  "invalid length 0, expected struct " + type + (l.counted ? " with 2 elements" : " with 1 element") +
                      " at line 1 column 28");
        // The member admits no null.
        EXPECT_EQ(outcome(l.method, reply(l.counted ? "{\"len\":0," + member + "null}" : "{" + member + "null}")),
                  std::string("invalid type: null, expected ") +
                      (l.counted ? "a sequence" : "struct " + std::string(l.object)) + " at line 1 column " +
                      std::to_string(l.null_member_column));
    }
}

// ---- one object under one member ----------------------------------------------

constexpr MethodCase kSingleObjectCases[] = {
    // Another name, one that differs only in case included, is skipped.
    {Method::current_album, REPLY(R"({"Album":)" ALBUM "}"), "missing field `album` at line 1 column 173"},
    {Method::map_artist, REPLY(R"({"Artist":{}})"), "missing field `artist` at line 1 column 39"},
    {Method::key_album_artist, REPLY(R"({"album":)" ALBUM "}"), "missing field `artist` at line 1 column 173"},
    {Method::key_album_artist, REPLY(R"({"artist":)" ARTIST "}"), "ok"},
    // A second member of the name is refused at its name, whatever follows.
    {Method::key_album, REPLY(R"({"album":)" ALBUM R"(,"album":7})"), "duplicate field `album` at line 1 column 180"},
    {Method::rand_album, REPLY(R"({"album":)" ALBUM R"(,"album"})"), "duplicate field `album` at line 1 column 181"},
    {Method::current_album, REPLY("[" ALBUM "," ALBUM "]"), "trailing characters at line 1 column 166"},
    {Method::key_song, REPLY("[" SONG ",]"), "trailing comma at line 1 column 166"},
    {Method::rand_artist, REPLY("[,]"), "expected value at line 1 column 28"},
    {Method::key_song, R"({"jsonrpc":"2.0","result":{"song":)", "EOF while parsing a value at line 1 column 34"},
    // The object is its reader's: its own texts, its array form.
    {Method::map_album, REPLY(R"({"album":{}})"), "missing field `title` at line 1 column 37"},
    {Method::current_album, REPLY(R"([["Quiet Static",2,1,"2019",433,2,[4,5],1,null,null]])"), "ok"},
    {Method::rand_song, REPLY(R"({"song":["a",4,2,251,44100,null,null,"audio/ogg"]})"),
     "invalid length 8, expected struct SongJson with 9 elements at line 1 column 75"},
    {Method::key_song_artist, REPLY(R"({"artist":"Cedar Row"})"),
     "invalid type: string \"Cedar Row\", expected struct ArtistJson at line 1 column 47"},
    {Method::current_artist, REPLY(R"({"artist":{"name":"a","key":1,"runtime":433,"albums":[2],"songs":[-4]}})"),
     "invalid value: integer `-4`, expected usize at line 1 column 94"},
    // No member is held against the request or against another.
    {Method::key_album, REPLY(R"({"album":{"title":"t","key":12,"artist":237,"release":"","runtime":0,"song_count":9,)"
                              R"("songs":[],"discs":0}})"),
     "ok"},
};

TEST(LookupReplies, SingleObject) { replies_test::expect_method_bodies(kSingleObjectCases); }

// ---- the entry ----------------------------------------------------------------

constexpr MethodCase kEntryCases[] = {
    {Method::map_entry,
     REPLY(R"({"entry":{"song":"c","album":"b","artist":"a","key_song":4,"key_album":2,"key_artist":1,"path":"p",)"
           R"("extra":[]}})"),
     "ok"},
    {Method::rand_entry, REPLY(R"([["p",1,2,4,"a","b","c"]])"), "ok"},
    {Method::key_entry, REPLY(R"({"entry":["",1,2,4,"a","b","c"]})"), "ok"},
    // Names are compared once their escapes are decoded.
    {Method::current_entry, REPLY(R"({"entr\u0079":)" ENTRY "}"), "ok"},
    {Method::map_entry, REPLY(R"({"Entry":)" ENTRY "}"), "missing field `entry` at line 1 column 182"},
    {Method::key_entry, REPLY(R"({"entry":)" ENTRY R"(,"entry":]})"), "duplicate field `entry` at line 1 column 189"},
    {Method::rand_entry, REPLY("[" ENTRY "," ENTRY "]"), "trailing characters at line 1 column 175"},
    {Method::key_entry, REPLY(R"({"entry":{}})"), "missing field `path` at line 1 column 37"},
    {Method::map_entry,
     REPLY(R"({"entry":{"path":"p","key_artist":1,"key_song":4,"artist":"a","album":"b","song":"c"}})"),
     "missing field `key_album` at line 1 column 111"},
    {Method::current_entry, REPLY(R"({"entry":["p",1,2,4,"a","b"]})"),
     "invalid length 6, expected struct EntryJson with 7 elements at line 1 column 54"},
    {Method::current_entry, REPLY(R"({"entry":["p",1,2,4,"a","b","c","d"]})"), "trailing characters at line 1 column 59"},
    {Method::rand_entry,
     REPLY(R"({"entry":{"path":5,"key_artist":1,"key_album":2,"key_song":4,"artist":"a","album":"b","song":"c"}})"),
     "invalid type: integer `5`, expected path string at line 1 column 44"},
    {Method::key_entry, REPLY(R"({"entry":["p",1,2,-1,"a","b","c"]})"),
     "invalid value: integer `-1`, expected usize at line 1 column 46"},
};

TEST(LookupReplies, Entry) { replies_test::expect_method_bodies(kEntryCases); }

// ---- a count and a list ---------------------------------------------------------

constexpr MethodCase kCountedListCases[] = {
    // The count is the daemon's: never held against the list.
    {Method::map_artist_albums, REPLY(R"({"len":3,"albums":[]})"), "ok"},
    {Method::key_other_albums, REPLY(R"({"len":0,"albums":[)" ALBUM "," ALBUM "]}"), "ok"},
    {Method::map_artist_albums, REPLY(R"({"albums":[],"len":0,"count":1})"), "ok"},
    {Method::key_album_songs, REPLY("[0,[]]"), "ok"},
    {Method::map_album_entries, REPLY(R"([2,[["p",1,2,4,"a","b","c"],)" ENTRY "]]"), "ok"},
    // Missing and repeated members, "len" first.
    {Method::key_album_songs, REPLY(R"({"songs":[]})"), "missing field `len` at line 1 column 38"},
    {Method::map_artist_albums, REPLY(R"({"len":0})"), "missing field `albums` at line 1 column 35"},
    {Method::key_artist_songs, REPLY(R"({"len":0,"albums":[]})"), "missing field `songs` at line 1 column 47"},
    {Method::key_album_songs, REPLY(R"({"len":0,"len":0,"songs":[]})"), "duplicate field `len` at line 1 column 40"},
    {Method::map_artist_entries, REPLY(R"({"len":0,"entries":[],"entries":{})"),
     "duplicate field `entries` at line 1 column 57"},
    // The array form takes exactly two elements.
    {Method::key_artist_entries, REPLY("[0]"), "invalid length 1, expected struct KeyArtistEntries with 2 elements at line 1 column 29"},
    {Method::key_album_songs, REPLY("[0,[],1]"), "trailing characters at line 1 column 33"},
    // The count is a size.
    {Method::key_artist_albums, REPLY(R"({"len":-1,"albums":[]})"), "invalid value: integer `-1`, expected usize at line 1 column 35"},
    {Method::map_artist_songs, REPLY(R"({"len":1.0,"songs":[]})"), "invalid type: floating point `1`, expected usize at line 1 column 36"},
    {Method::map_album_songs, REPLY(R"({"len":"2","songs":[]})"), "invalid type: string \"2\", expected usize at line 1 column 36"},
    {Method::key_other_songs, REPLY(R"({"len":18446744073709551616,"songs":[]})"),
     "invalid type: floating point `18446744073709552000`, expected usize at line 1 column 53"},
    // The list is a list: no null, no object.
    {Method::map_artist_albums, REPLY(R"({"len":0,"albums":null})"), "invalid type: null, expected a sequence at line 1 column 48"},
    {Method::map_artist_albums, REPLY(R"({"len":0,"albums":{}})"), "invalid type: map, expected a sequence at line 1 column 44"},
    // Each element is its object's.
    {Method::map_artist_albums, REPLY(R"({"len":1,"albums":[5]})"), "invalid type: integer `5`, expected struct AlbumJson at line 1 column 46"},
    {Method::key_other_songs, REPLY(R"({"len":3,"songs":[)" SONG "," SONG R"(,{"title":"x"}]})"),
     "missing field `key` at line 1 column 333"},
    // A song is no entry: its "album" is a key where an entry has a title.
    {Method::key_album_entries, REPLY(R"({"len":1,"entries":[)" SONG "]}"), "invalid type: integer `2`, expected a string at line 1 column 89"},
    // A song whose key is named "map" has no key.
    {Method::map_album_songs,
     REPLY(R"({"len":0,"songs":[{"title":"a","map":4,"album":2,"runtime":1,"sample_rate":44100,"track":1,"disc":null,)"
           R"("mime":"audio/ogg","extension":"ogg"}]})"),
     "missing field `key` at line 1 column 166"},
    {Method::map_artist_songs,
     "{\n  \"jsonrpc\": \"2.0\",\n  \"result\": {\n    \"len\": 1,\n    \"songs\": [\n      {\n"
     "        \"title\": \"Static Bloom\",\n        \"map\": 5,\n        \"album\": 2,\n        \"runtime\": 182,\n"
     "        \"sample_rate\": 44100,\n        \"track\": 2,\n        \"disc\": null,\n"
     "        \"mime\": \"audio/ogg\",\n        \"extension\": \"ogg\"\n      }\n    ]\n  },\n  \"id\": 0\n}",
     "missing field `key` at line 16 column 7"},
    // Where the reading stops: after the blanks behind a repeated name, at
    // the bracket that closes too early, at the end of a cut reply.
    {Method::key_other_songs, REPLY(R"({"len":0,"len"  :0,"songs":[]})"), "duplicate field `len` at line 1 column 42"},
    {Method::map_artist_songs, REPLY("[0 ]"), "invalid length 1, expected struct MapArtistSongs with 2 elements at line 1 column 30"},
    {Method::key_artist_albums, REPLY("[0 ,\t]"), "trailing comma at line 1 column 32"},
    {Method::key_artist_entries, REPLY("[,]"), "expected value at line 1 column 28"},
    {Method::map_album_entries, R"({"jsonrpc":"2.0","result":[0,[])", "EOF while parsing a list at line 1 column 31"},
};

TEST(LookupReplies, CountedList) { replies_test::expect_method_bodies(kCountedListCases); }

}  // namespace
