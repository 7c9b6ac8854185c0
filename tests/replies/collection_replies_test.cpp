// The replies of the 13 collection methods, each read by its method's own
// result type: at the validator for most cases, through the program against
// the stand-in daemon for a few of each kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "replies/result_types.hpp"
#include "reply_cases.hpp"

namespace {

using tov::Method;
using replies_test::MethodCase;
using replies_test::outcome;

// Each result stands in {"jsonrpc":"2.0","result":RESULT,"id":0}, so a
// column counts the 26 bytes before the result.
constexpr std::size_t kHeadColumns = 26;

// Short name for the wrapper that puts the head counted by kHeadColumns before the result and the
// id after it.
std::string reply(std::string_view result) { return replies_test::result_body(result); }

// Builds the expected text for bodies of one line. Columns count bytes from 1, so a result of n
// bytes ends at column 26 + n: `null` ends at 30 and `[]` at 28.
std::string at(std::string_view message, std::size_t column) {
    return std::string(message) + " at line 1 column " + std::to_string(column);
}

// ---- every method has its own type -----------------------------------------

struct TypeCase {
    Method method;
    // The name that the message gives after `expected struct`. It need not follow the method's
    // name, as CollectionJson for collection_full shows.
    std::string_view type;
    // Number of elements that array form must supply, as the message for a short array states it.
    std::size_t members;
};

// A wrong row in the result table shows up here by type name or by member count. Types with the
// same count, such as the listings with 2, are told apart by name alone.
const TypeCase kTypes[] = {
    {Method::collection_new, "CollectionNew", 7},
    {Method::collection_brief, "CollectionBrief", 6},
    {Method::collection_full, "CollectionJson", 51},
    {Method::collection_brief_artists, "CollectionBriefArtists", 2},
    {Method::collection_brief_albums, "CollectionBriefAlbums", 2},
    {Method::collection_brief_songs, "CollectionBriefSongs", 2},
    {Method::collection_full_artists, "CollectionFullArtists", 2},
    {Method::collection_full_albums, "CollectionFullAlbums", 2},
    {Method::collection_full_songs, "CollectionFullSongs", 2},
    {Method::collection_entries, "CollectionEntries", 2},
    {Method::collection_perf, "CollectionPerf", 3},
    {Method::collection_health, "CollectionHealth", 4},
    {Method::collection_resource_size, "CollectionResourceSize", 2},
};

// The type's name and member count reach the texts; the error member passes
// whatever the type.
TEST(CollectionReplies, EachMethodReadsItsOwnType) {
    for (const TypeCase& t : kTypes) {
        // The assertions below are shared by the methods, so the trace is what names the failing
        // one.
        SCOPED_TRACE(tov::method_name(t.method));
        // A string_view cannot be joined to a literal with `+`, so the name is copied into a
        // string first.
        const std::string type(t.type);
        // Scalars are reported at their last byte: null takes columns 27 to 30. The empty array
        // fails at its closing bracket, column 28, because not until there is it known to be too
        // short.
        EXPECT_EQ(outcome(t.method, reply("null")), at("invalid type: null, expected struct " + type, 30));
        EXPECT_EQ(outcome(t.method, reply("true")), at("invalid type: boolean `true`, expected struct " + type, 30));
        EXPECT_EQ(outcome(t.method, reply("[]")),
                  at("invalid length 0, expected struct " + type + " with " + std::to_string(t.members) + " elements",
                     28));
        // An error reply must be readable no matter what the method returns on success, so it is
        // tried with each type.
        EXPECT_EQ(outcome(t.method, R"({"jsonrpc":"2.0","error":{"code":-32603,"message":"busy"},"id":0})"), "ok");
    }
}

// ---- counts and measures ---------------------------------------------------

constexpr std::string_view kNew =
    R"({"time":0.5,"empty":false,"timestamp":1,"count_artist":2,"count_album":3,"count_song":4,"count_art":5})";
// The members of kNew without time, so that the pair can be crossed: collection_brief passes kNew
// and skips its time, while collection_new rejects kBrief at its closing brace, column 26 + 91 =
// 117.
constexpr std::string_view kBrief =
    R"({"empty":false,"timestamp":1,"count_artist":2,"count_album":3,"count_song":4,"count_art":5})";

// An f64 takes an integer such as `1`, but a u64 takes no number written as a float, not even
// `1.0` or `1e3`. 18446744073709551615 is the largest u64; one more is read as a float and then
// rejected by type, with the float's shortest decimal form in the text. `-0` is read as a float as
// well, since an integer has no negative zero.
const MethodCase kMeasureCases[] = {
    {Method::collection_new, kNew, "ok"},
    {Method::collection_new,
     R"({"time":1,"empty":true,"timestamp":0,"count_artist":0,"count_album":0,"count_song":0,"count_art":0})", "ok"},
    {Method::collection_new, R"({"time":"0.5"})", R"(invalid type: string "0.5", expected f64 at line 1 column 39)"},
    {Method::collection_new, R"({"time":true})", "invalid type: boolean `true`, expected f64 at line 1 column 38"},
    {Method::collection_new, R"({"time":1,"empty":true,"timestamp":-1})",
     "invalid value: integer `-1`, expected u64 at line 1 column 63"},
    {Method::collection_new, R"({"time":1,"empty":true,"timestamp":1.0})",
     "invalid type: floating point `1`, expected u64 at line 1 column 64"},
    {Method::collection_new, R"({"time":1,"empty":true,"timestamp":1e3})",
     "invalid type: floating point `1000`, expected u64 at line 1 column 64"},
    {Method::collection_new, R"({"time":1,"empty":true,"timestamp":-0})",
     "invalid type: floating point `-0`, expected u64 at line 1 column 63"},
    {Method::collection_new, "[0.5,false,1,2,3,4,18446744073709551615]", "ok"},
    {Method::collection_new, "[0.5,false,1,2,3,4,18446744073709551616]",
     "invalid type: floating point `18446744073709552000`, expected u64 at line 1 column 65"},
    {Method::collection_new, R"({"time":1,"empty":0})", "invalid type: integer `0`, expected a boolean at line 1 column 45"},
    {Method::collection_new, R"({"time":1,"empty":null})", "invalid type: null, expected a boolean at line 1 column 48"},
    {Method::collection_new, R"({"time":1,"empty":tru})", "expected ident at line 1 column 48"},
    {Method::collection_new, "[0.5,false,1,2,3,4,5]", "ok"},
    {Method::collection_new, "[0.5,false,1,2,3,4,5,6]", "trailing characters at line 1 column 48"},
    {Method::collection_new, "[0.5,false]", "invalid length 2, expected struct CollectionNew with 7 elements at line 1 column 37"},
    {Method::collection_new, R"({"empty":true})", "missing field `time` at line 1 column 40"},
    {Method::collection_new, R"({"time":1,"time":2})", "duplicate field `time` at line 1 column 42"},
    // A brief result lacks the time; a new one has a member that brief skips.
    {Method::collection_new, kBrief, "missing field `time` at line 1 column 117"},
    {Method::collection_brief, kBrief, "ok"},
    {Method::collection_brief, kNew, "ok"},
    {Method::collection_brief, "[false,1,2,3,4,5]", "ok"},
    {Method::collection_brief, "[0.5,false,1,2,3,4]", "invalid type: floating point `0.5`, expected a boolean at line 1 column 30"},
    {Method::collection_perf, R"({"bytes":2847,"user":0.0412,"sys":0.0087})", "ok"},
    {Method::collection_perf, R"({"bytes":1,"user":1e39,"sys":-1e39})", "ok"},
    {Method::collection_perf, R"({"bytes":1,"user":1e400,"sys":0})", "number out of range at line 1 column 49"},
    {Method::collection_perf, R"({"bytes":1,"user":"x"})", R"(invalid type: string "x", expected f32 at line 1 column 47)"},
    {Method::collection_perf, R"({"bytes":1.5})", "invalid type: floating point `1.5`, expected u64 at line 1 column 38"},
    {Method::collection_perf, R"({"user":0.5,"sys":0.5})", "missing field `bytes` at line 1 column 48"},
    {Method::collection_perf, R"({"bytes":1,"sys":0.5})", "missing field `user` at line 1 column 47"},
    {Method::collection_perf, "[1,0.5,0.5]", "ok"},
    {Method::collection_perf, R"("collection")",
     R"(invalid type: string "collection", expected struct CollectionPerf at line 1 column 38)"},
    {Method::collection_resource_size, R"({"audio":29811264,"art":349856})", "ok"},
    {Method::collection_resource_size, R"({"audio":1,"art":-5})", "invalid value: integer `-5`, expected usize at line 1 column 45"},
    {Method::collection_resource_size, R"({"audio":-5,"art":1})", "invalid value: integer `-5`, expected u64 at line 1 column 37"},
    {Method::collection_resource_size, R"([1,"1"])", R"(invalid type: string "1", expected usize at line 1 column 32)"},
    {Method::collection_resource_size, R"(["1",1])", R"(invalid type: string "1", expected u64 at line 1 column 30)"},
    {Method::collection_resource_size, "[1,2]", "ok"},
    {Method::collection_resource_size, "[1]", "invalid length 1, expected struct CollectionResourceSize with 2 elements at line 1 column 29"},
    {Method::collection_resource_size, "[1,2,3]", "trailing characters at line 1 column 32"},
};

// The f32 members are not held to the range of an f32: 1e39 is beyond its largest value, about
// 3.4e38, yet passes, while 1e400 does not fit a double and fails. In collection_resource_size
// audio is u64 and art is usize, so the rows put -5 and "1" in both places to show which type name
// the text gives.
TEST(CollectionReplies, CountsAndMeasures) { replies_test::expect_method_results(kMeasureCases); }

// ---- the full collection ---------------------------------------------------

// The 51 members in declared order, with the texts that a value of the
// wrong kind names.
struct FullMember {
    // The name as it stands in the JSON, without quotes.
    std::string_view name;
    // The text after `expected` in a type error. For a list it is just `a sequence`; what the
    // elements must be is decided by index in the member kind test.
    std::string_view expecting;
};
// The order carries meaning: index 0 is the boolean, 1 to 5 are u64, 6 to 8 are lists of artist,
// album and song objects, and 9 to 50 are lists of usize keys. full_members and the member kind
// test choose by these ranges.
constexpr FullMember kFull[] = {
    {"empty", "a boolean"},
    {"timestamp", "u64"},
    {"count_artist", "u64"},
    {"count_album", "u64"},
    {"count_song", "u64"},
    {"count_art", "u64"},
    {"artists", "a sequence"},
    {"albums", "a sequence"},
    {"songs", "a sequence"},
    {"sort_artist_lexi", "a sequence"},
    {"sort_artist_lexi_rev", "a sequence"},
    {"sort_artist_album_count", "a sequence"},
    {"sort_artist_album_count_rev", "a sequence"},
    {"sort_artist_song_count", "a sequence"},
    {"sort_artist_song_count_rev", "a sequence"},
    {"sort_artist_runtime", "a sequence"},
    {"sort_artist_runtime_rev", "a sequence"},
    {"sort_artist_name", "a sequence"},
    {"sort_artist_name_rev", "a sequence"},
    {"sort_album_release_artist_lexi", "a sequence"},
    {"sort_album_release_artist_lexi_rev", "a sequence"},
    {"sort_album_release_rev_artist_lexi", "a sequence"},
    {"sort_album_release_rev_artist_lexi_rev", "a sequence"},
    {"sort_album_lexi_artist_lexi", "a sequence"},
    {"sort_album_lexi_artist_lexi_rev", "a sequence"},
    {"sort_album_lexi_rev_artist_lexi", "a sequence"},
    {"sort_album_lexi_rev_artist_lexi_rev", "a sequence"},
    {"sort_album_lexi", "a sequence"},
    {"sort_album_lexi_rev", "a sequence"},
    {"sort_album_release", "a sequence"},
    {"sort_album_release_rev", "a sequence"},
    {"sort_album_runtime", "a sequence"},
    {"sort_album_runtime_rev", "a sequence"},
    {"sort_album_title", "a sequence"},
    {"sort_album_title_rev", "a sequence"},
    {"sort_song_album_release_artist_lexi", "a sequence"},
    {"sort_song_album_release_artist_lexi_rev", "a sequence"},
    {"sort_song_album_release_rev_artist_lexi", "a sequence"},
    {"sort_song_album_release_rev_artist_lexi_rev", "a sequence"},
    {"sort_song_album_lexi_artist_lexi", "a sequence"},
    {"sort_song_album_lexi_artist_lexi_rev", "a sequence"},
    {"sort_song_album_lexi_rev_artist_lexi", "a sequence"},
    {"sort_song_album_lexi_rev_artist_lexi_rev", "a sequence"},
    {"sort_song_lexi", "a sequence"},
    {"sort_song_lexi_rev", "a sequence"},
    {"sort_song_release", "a sequence"},
    {"sort_song_release_rev", "a sequence"},
    {"sort_song_runtime", "a sequence"},
    {"sort_song_runtime_rev", "a sequence"},
    {"sort_song_title", "a sequence"},
    {"sort_song_title_rev", "a sequence"},
};
// Catches a gained or lost row at compile time, before the index ranges used below point at the
// wrong members.
static_assert(std::size(kFull) == 51);

using Members = std::vector<std::pair<std::string, std::string>>;

// FULL: every member once, empty true, the integers 0, every list [].
Members full_members() {
    // A vector of pairs keeps the order of the members and allows a repeated name. The tests need
    // both, and a map would lose both.
    Members m;
    // Index 0 gives `true`, 1 to 5 give `0`, and 6 to 50 give `[]`, which suits lists of objects
    // and lists of keys alike because there is no element to check.
    for (std::size_t i = 0; i < std::size(kFull); ++i)
        m.emplace_back(std::string(kFull[i].name), i == 0 ? "true" : i < 6 ? "0" : "[]");
    return m;
}

// Names and values are written as they come, with no escaping. That lets a test put in a JSON
// escape or a broken value such as `tru`.
std::string object(const Members& members) {
    std::string out = "{";
    for (const auto& [name, value] : members) {
        // A length of 1 means that just the opening brace is there, so no comma goes before the
        // first member. An empty list of members gives `{}`.
        if (out.size() > 1) out += ',';
        out += '"' + name + "\":" + value;
    }
    return out + '}';
}

// Takes the list by value, so the caller's list keeps its contents. The new value is moved into
// the match, which is why the name should stand in the list once; without a match the list comes
// back unchanged.
Members with(Members m, std::string_view name, std::string value) {
    for (auto& member : m)
        if (member.first == name) member.second = std::move(value);
    return m;
}

// Works on a copy too, so calls can be nested to drop two members. A name that is not in the list
// changes nothing.
Members without(Members m, std::string_view name) {
    std::erase_if(m, [&](const auto& member) { return member.first == name; });
    return m;
}

// Fixes the method, so that the tests of the full collection differ in the result text alone.
std::string full_outcome(const std::string& result) { return outcome(Method::collection_full, reply(result)); }

// The column of the result's last byte (its closing brace or bracket).
std::size_t closing_column(const std::string& result) { return kHeadColumns + result.size(); }

// Shows what object form leaves open, namely order, unknown members and escapes in names, and then
// which member the message names when one is missing or repeated.
TEST(CollectionReplies, FullCollectionObjectForm) {
    const Members full = full_members();
    EXPECT_EQ(full_outcome(object(full)), "ok");
    // Reverse iterators put the last declared member first: members are matched by name and not by
    // position.
    EXPECT_EQ(full_outcome(object(Members(full.rbegin(), full.rend()))), "ok");

    Members extra = full;
    // The nested value under an unknown name must be skipped whole, or reading would go on in the
    // middle of it.
    extra.emplace_back("len", R"({"x":[1,null]})");
    EXPECT_EQ(full_outcome(object(extra)), "ok");

    Members escaped = full;
    escaped[0].first = "\\u0065mpty";
    EXPECT_EQ(full_outcome(object(escaped)), "ok");

    Members upper = full;
    // Matching is case-sensitive: `Empty` is skipped as unknown, and the real member is then
    // missing.
    upper[0].first = "Empty";
    EXPECT_EQ(full_outcome(object(upper)), at("missing field `empty`", closing_column(object(upper))));

    // timestamp has index 1 and sort_song_title_rev index 50. With both gone, the message names
    // just the earlier one in declared order.
    const std::string two_missing = object(without(without(full, "timestamp"), "sort_song_title_rev"));
    EXPECT_EQ(full_outcome(two_missing), at("missing field `timestamp`", closing_column(two_missing)));

    // Each member left out is the one named, at the result's closing brace.
    for (const FullMember& m : kFull) {
        // The names differ in length, so the column is computed from this text and not written as
        // a number.
        const std::string result = object(without(full, m.name));
        EXPECT_EQ(full_outcome(result), at("missing field `" + std::string(m.name) + "`", closing_column(result)));
    }

    // A repeated name fails before its value, even a broken one, is read.
    Members repeated = full;
    repeated.emplace_back("sort_artist_lexi", "tru");
    const std::string repeated_text = object(repeated);
    // Going back over the five bytes `:tru}` from the closing brace leads to the closing quote of
    // the repeated name, which is where the duplicate is noticed.
    EXPECT_EQ(full_outcome(repeated_text),
              at("duplicate field `sort_artist_lexi`", closing_column(repeated_text) - std::string_view(":tru}").size()));

    // Nothing ties the counts to the lists, nor the keys to anything.
    EXPECT_EQ(full_outcome(object(with(full, "count_song", "7"))), "ok");
    // Repeated keys pass, and so does a key beyond the empty song list. A reply that passes
    // therefore says nothing about whether its keys can be used as indexes.
    EXPECT_EQ(full_outcome(object(with(full, "sort_song_lexi", "[5,5,99]"))), "ok");
    // The largest u64, 2^64 - 1.
    EXPECT_EQ(full_outcome(object(with(full, "timestamp", "18446744073709551615"))), "ok");
}

// A value of the wrong kind for each member, and a wrong element in each
// list, in the object form: the message names what the member holds.
TEST(CollectionReplies, FullCollectionMemberKinds) {
    const Members full = full_members();
    for (std::size_t i = 0; i < std::size(kFull); ++i) {
        SCOPED_TRACE(kFull[i].name);
        // The member is moved to the front so that its place is easy to tell.
        Members front = without(full, kFull[i].name);
        // A string is a kind that none of the 51 members accepts, so one value serves them all.
        front.insert(front.begin(), {std::string(kFull[i].name), R"("x")"});
        // Adds up the 26 bytes of the head, the opening brace, the name with its 2 quotes, the
        // colon and the 3 bytes of `"x"`. For timestamp that is 26 + 1 + 9 + 2 + 1 + 3 = 42, the
        // closing quote of the value.
        const std::size_t after_x = kHeadColumns + 1 + kFull[i].name.size() + 2 + 1 + 3;
        EXPECT_EQ(full_outcome(object(front)),
                  at(R"(invalid type: string "x", expected )" + std::string(kFull[i].expecting), after_x));
        // The first six members are scalars and have no elements to test.
        if (i < 6) continue;
        // The list starts where `"x"` stood, so after_x stays useful as a fixed point: it is the
        // third byte of the new value.
        front[0].second = "[1]";
        // The empty string marks the 42 key lists, whose elements are numbers and have no struct
        // name.
        std::string element = i == 6 ? "struct ArtistJson" : i == 7 ? "struct AlbumJson" : i == 8 ? "struct SongJson" : "";
        if (element.empty()) {
            // In `[-1]` the number ends at the third byte, after_x itself; in `[1.5]` it ends at
            // the fourth, one further. A negative integer is an invalid value, a fraction an
            // invalid type.
            front[0].second = "[-1]";
            EXPECT_EQ(full_outcome(object(front)), at("invalid value: integer `-1`, expected usize", after_x));
            front[0].second = "[1.5]";
            EXPECT_EQ(full_outcome(object(front)), at("invalid type: floating point `1.5`, expected usize", after_x + 1));
        } else {
            // In `[1]` the number is the second byte, one before after_x.
            EXPECT_EQ(full_outcome(object(front)), at("invalid type: integer `1`, expected " + element, after_x - 1));
        }
    }
}

// Members are checked as they are read, so a wrong value is reported before members that are still
// missing: `{"artists":[{}]}` names the artist's missing name and not the collection's empty. The
// array row with nine values ends at column 51 because its text has 25 bytes; that this equals the
// member count is chance.
const MethodCase kFullCases[] = {
    {Method::collection_full, "{}", "missing field `empty` at line 1 column 28"},
    {Method::collection_full, R"({"empty":true,"empty":false})", "duplicate field `empty` at line 1 column 47"},
    {Method::collection_full, R"({"empty":true,"timestamp":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 54"},
    {Method::collection_full, R"({"empty":true,"timestamp":18446744073709551616})",
     "invalid type: floating point `18446744073709552000`, expected u64 at line 1 column 72"},
    {Method::collection_full, R"({"empty":0})", "invalid type: integer `0`, expected a boolean at line 1 column 36"},
    {Method::collection_full, R"({"timestamp":"1"})", R"(invalid type: string "1", expected u64 at line 1 column 42)"},
    {Method::collection_full, R"({"sort_album_lexi":null})", "invalid type: null, expected a sequence at line 1 column 49"},
    {Method::collection_full, R"({"artists":[{}]})", "missing field `name` at line 1 column 40"},
    {Method::collection_full, R"({"albums":[["a",0,0,"2001",1,0,[],1,null]]})",
     "invalid length 9, expected struct AlbumJson with 10 elements at line 1 column 67"},
    {Method::collection_full, R"({"songs":[{"title":"t","key":0,"album":0,"runtime":1,"sample_rate":1,"mime":"m"}]})",
     "missing field `extension` at line 1 column 106"},
    {Method::collection_full, R"("x")", R"(invalid type: string "x", expected struct CollectionJson at line 1 column 29)"},
    {Method::collection_full, "[true,0,0,0,0,0,[],[],[]]",
     "invalid length 9, expected struct CollectionJson with 51 elements at line 1 column 51"},
    {Method::collection_full, "[0]", "invalid type: integer `0`, expected a boolean at line 1 column 28"},
};

// The rows with nested albums and songs show that the inner record's name and length reach the
// message: an album of nine values is short of its ten, and the column is that of the album's
// closing bracket, not the collection's.
TEST(CollectionReplies, FullCollection) { replies_test::expect_method_results(kFullCases); }

TEST(CollectionReplies, FullCollectionArrayForm) {
    std::string values = "true,0,0,0,0,0";
    // 45 lists after the 6 scalars make 51. The comma leads each piece, so there is no separator
    // to trim at the end.
    for (int i = 0; i < 45; ++i) values += ",[]";
    const std::string full = "[" + values + "]";
    EXPECT_EQ(full_outcome(full), "ok");
    // The surplus 7 is the byte just before the closing bracket, and the message points at it.
    const std::string surplus = "[" + values + ",7]";
    EXPECT_EQ(full_outcome(surplus), at("trailing characters", closing_column(surplus) - 1));
    // A comma with nothing behind it is a different error from a surplus value, and it is placed
    // at the bracket and not at the comma.
    const std::string trailing_comma = "[" + values + ",]";
    EXPECT_EQ(full_outcome(trailing_comma), at("trailing comma", closing_column(trailing_comma)));
    // Cuts off the last `,[]`, three bytes, which leaves 50 values. Unlike in object form, the
    // message gives a count and names no member.
    const std::string short_one = "[" + values.substr(0, values.size() - 3) + "]";
    EXPECT_EQ(full_outcome(short_one),
              at("invalid length 50, expected struct CollectionJson with 51 elements", closing_column(short_one)));
}

// ---- object listings ---------------------------------------------------------

#define ARTIST R"({"name":"a","key":0,"runtime":1,"albums":[],"songs":[]})"
// These are macros because adjacent string literals join at compile time, which a string_view
// constant could not do inside a row. ENTRY is 96 bytes long and ARTIST 55; a change to either
// text shifts the columns in the rows that place an error behind it.
#define ENTRY R"({"path":"/a.flac","key_artist":0,"key_album":0,"key_song":0,"artist":"a","album":"b","song":"c"})"

// len is checked as a usize but not compared with the list, so 7 with two artists passes. Columns
// behind a macro include its length: the second artist, which lacks its key, ends at 26 + 20 + 55
// + 1 + 12 = 114, for the head, the text up to the list, ARTIST, the comma and `{"name":"b"}`.
const MethodCase kObjectListingCases[] = {
    {Method::collection_full_artists, R"({"len":0,"artists":[]})", "ok"},
    {Method::collection_full_artists, R"({"artists":[)" ARTIST "," ARTIST R"(],"len":7})", "ok"},
    {Method::collection_full_artists, "[1,[" ARTIST "]]", "ok"},
    {Method::collection_full_artists, R"({"len":1,"artists":[["a",0,1,[],[]]]})", "ok"},
    {Method::collection_full_artists, R"({"len":1,"artists":[)" ARTIST R"(],"extra":{"x":[1,null]}})", "ok"},
    {Method::collection_full_artists, R"({"len":18446744073709551615,"artists":[]})", "ok"},
    {Method::collection_full_artists, R"({"LEN":1,"artists":[]})", "missing field `len` at line 1 column 48"},
    {Method::collection_full_artists, "{}", "missing field `len` at line 1 column 28"},
    {Method::collection_full_artists, R"({"artists":[]})", "missing field `len` at line 1 column 40"},
    {Method::collection_full_artists, R"({"len":1})", "missing field `artists` at line 1 column 35"},
    {Method::collection_full_artists, R"({"len":1,"len":1,"artists":[]})", "duplicate field `len` at line 1 column 40"},
    {Method::collection_full_artists, "[1]", "invalid length 1, expected struct CollectionFullArtists with 2 elements at line 1 column 29"},
    {Method::collection_full_artists, "[1,[],2]", "trailing characters at line 1 column 33"},
    {Method::collection_full_artists, R"({"len":-1,"artists":[]})", "invalid value: integer `-1`, expected usize at line 1 column 35"},
    {Method::collection_full_artists, R"({"len":1,"artists":null})", "invalid type: null, expected a sequence at line 1 column 49"},
    {Method::collection_full_artists, R"({"len":1,"artists":{}})", "invalid type: map, expected a sequence at line 1 column 45"},
    {Method::collection_full_artists, R"({"len":1,"artists":[null]})", "invalid type: null, expected struct ArtistJson at line 1 column 50"},
    {Method::collection_full_artists, R"({"len":1,"artists":[{"name":"a","key":0,"runtime":1,"albums":[]}]})",
     "missing field `songs` at line 1 column 90"},
    {Method::collection_full_artists, R"({"len":2,"artists":[)" ARTIST R"(,{"name":"b"}]})",
     "missing field `key` at line 1 column 114"},
    {Method::collection_full_artists, R"({"len":1,"artists":[["a",0,1,[]]]})",
     "invalid length 4, expected struct ArtistJson with 5 elements at line 1 column 58"},
    {Method::collection_full_artists, R"({"len":0,"artists":[,]})", "expected value at line 1 column 47"},
    {Method::collection_full_artists, R"({"len":0,"artists":[["a",0,1,[],[]],]})", "trailing comma at line 1 column 63"},
    {Method::collection_full_artists, R"({"len":0,"artists":[)" ARTIST R"( )" ARTIST R"(]})",
     "expected `,` or `]` at line 1 column 103"},

    {Method::collection_full_albums,
     R"({"len":2,"albums":[{"title":"a","key":0,"artist":0,"release":"2001","runtime":1,"song_count":0,"songs":[],"discs":1},)"
     R"({"title":"b","key":1,"artist":0,"release":"","runtime":1,"song_count":1,"songs":[1],"discs":0,"art":null,"genre":null}]})",
     "ok"},
    {Method::collection_full_albums, R"({"len":1,"albums":[["a",0,0,"2001",1,0,[],1,3,"Rock"]]})", "ok"},
    {Method::collection_full_albums, R"({"len":1,"albums":[1]})", "invalid type: integer `1`, expected struct AlbumJson at line 1 column 46"},
    {Method::collection_full_albums, R"({"len":1,"albums":[[]]})",
     "invalid length 0, expected struct AlbumJson with 10 elements at line 1 column 47"},
    {Method::collection_full_albums, R"({"len":1,"artists":[]})", "missing field `albums` at line 1 column 48"},
    {Method::collection_full_albums, "[1]", "invalid length 1, expected struct CollectionFullAlbums with 2 elements at line 1 column 29"},

    {Method::collection_full_songs,
     R"({"len":1,"songs":[{"title":"t","key":0,"album":0,"runtime":1,"sample_rate":44100,"mime":"audio/ogg","extension":"ogg"}]})",
     "ok"},
    {Method::collection_full_songs, R"({"len":1,"songs":[["t",0,0,1,44100,null,null,"audio/ogg","ogg"]]})", "ok"},
    {Method::collection_full_songs, R"({"len":1,"songs":[[]]})",
     "invalid length 0, expected struct SongJson with 9 elements at line 1 column 46"},
    {Method::collection_full_songs, R"({"len":1,"songs":[{"title":"t","key":0,"album":0,"runtime":4294967296}]})",
     "invalid value: integer `4294967296`, expected u32 at line 1 column 95"},
    {Method::collection_full_songs, R"({"len":1,"artists":[]})", "missing field `songs` at line 1 column 48"},

    {Method::collection_entries, R"({"len":1,"entries":[)" ENTRY R"(]})", "ok"},
    {Method::collection_entries, R"({"len":1,"entries":[["/a.flac",0,0,0,"a","b","c"]]})", "ok"},
    {Method::collection_entries, "[" ENTRY "]", "invalid type: map, expected usize at line 1 column 27"},
    {Method::collection_entries, R"({"len":1,"entries":[[]]})",
     "invalid length 0, expected struct EntryJson with 7 elements at line 1 column 48"},
    {Method::collection_entries, R"({"len":1,"entries":[{"path":1}]})", "invalid type: integer `1`, expected path string at line 1 column 55"},
    {Method::collection_entries, R"({"len":1,"entries":[{}]})", "missing field `path` at line 1 column 48"},
    {Method::collection_entries, R"({"len":1,"artists":[]})", "missing field `entries` at line 1 column 48"},
};

// Three separator faults give three texts: `[,]` lacks a value, a comma before the bracket is a
// trailing comma, and two objects with just a blank between them lack a comma. A bare array of
// entries is taken as the array form of the struct, so its first object stands where len should be
// and fails as a map at column 27.
TEST(CollectionReplies, ObjectListings) { replies_test::expect_method_results(kObjectListingCases); }

// ---- name listings -----------------------------------------------------------

const MethodCase kNameListingCases[] = {
    {Method::collection_brief_artists, R"({"len":0,"artists":[]})", "ok"},
    {Method::collection_brief_artists, R"({"artists":["b","a","a"],"len":7})", "ok"},
    {Method::collection_brief_artists, R"([2,["a","b"]])", "ok"},
    {Method::collection_brief_artists, R"({"len":1,"artists":["a"],"extra":{"x":[1,null]}})", "ok"},
    {Method::collection_brief_artists, R"({"l\u0065n":1,"artists":[]})", "ok"},
    {Method::collection_brief_artists, R"({"len":18446744073709551615,"artists":[""]})", "ok"},
    {Method::collection_brief_artists, R"({"len":18446744073709551616,"artists":[]})",
     "invalid type: floating point `18446744073709552000`, expected usize at line 1 column 53"},
    {Method::collection_brief_artists, R"({"LEN":1,"artists":[]})", "missing field `len` at line 1 column 48"},
    {Method::collection_brief_artists, R"({"artists":[]})", "missing field `len` at line 1 column 40"},
    {Method::collection_brief_artists, R"({"len":1})", "missing field `artists` at line 1 column 35"},
    {Method::collection_brief_artists, R"({"len":1,"len":2,"artists":[]})", "duplicate field `len` at line 1 column 40"},
    {Method::collection_brief_artists, "[1]", "invalid length 1, expected struct CollectionBriefArtists with 2 elements at line 1 column 29"},
    {Method::collection_brief_artists, "[1,[],2]", "trailing characters at line 1 column 33"},
    {Method::collection_brief_artists, R"("x")", R"(invalid type: string "x", expected struct CollectionBriefArtists at line 1 column 29)"},
    {Method::collection_brief_artists, R"({"len":-1,"artists":[]})", "invalid value: integer `-1`, expected usize at line 1 column 35"},
    {Method::collection_brief_artists, R"({"len":1.5,"artists":[]})", "invalid type: floating point `1.5`, expected usize at line 1 column 36"},
    {Method::collection_brief_artists, R"({"len":"3","artists":[]})", R"(invalid type: string "3", expected usize at line 1 column 36)"},
    {Method::collection_brief_artists, R"({"len":1,"artists":null})", "invalid type: null, expected a sequence at line 1 column 49"},
    {Method::collection_brief_artists, R"({"len":1,"artists":"a"})", R"(invalid type: string "a", expected a sequence at line 1 column 48)"},
    {Method::collection_brief_artists, R"({"len":1,"artists":["a",5]})", "invalid type: integer `5`, expected a string at line 1 column 51"},
    {Method::collection_brief_artists, R"({"len":1,"artists":["a",null]})", "invalid type: null, expected a string at line 1 column 54"},
    {Method::collection_brief_artists, R"({"len":1,"artists":["a",]})", "trailing comma at line 1 column 51"},
    {Method::collection_brief_artists, R"({"len":1,"artists":[,"a"]})", "expected value at line 1 column 47"},
    {Method::collection_brief_artists, R"({"len":1,"artists":["a" "b"]})", "expected `,` or `]` at line 1 column 51"},
    {Method::collection_brief_artists, R"({"len":1,"artists":["\uD83C\uDFB5"]})", "ok"},
    {Method::collection_brief_artists, R"({"len":1,"artists":["\u0000"]})", "ok"},
    {Method::collection_brief_artists, R"({"len":1,"artists":["\uDC00"]})", "lone leading surrogate in hex escape at line 1 column 53"},
    {Method::collection_brief_artists, R"({"len":1,"artists":["\uD800"]})", "unexpected end of hex escape at line 1 column 54"},
    {Method::collection_brief_artists, R"({"len":1,"artists":["\q"]})", "invalid escape at line 1 column 49"},
    {Method::collection_brief_artists, "{\"len\":1,\"artists\":[\"a\tb\"]}",
     "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 49"},

    {Method::collection_brief_albums, R"({"len":3,"albums":["Harbour Lights","Paper Moons","Quiet Static"]})", "ok"},
    {Method::collection_brief_albums, R"({"len":1,"artists":[]})", "missing field `albums` at line 1 column 48"},
    {Method::collection_brief_albums, R"({"len":1,"albums":[5]})", "invalid type: integer `5`, expected a string at line 1 column 46"},
    {Method::collection_brief_albums, "[1]", "invalid length 1, expected struct CollectionBriefAlbums with 2 elements at line 1 column 29"},

    {Method::collection_brief_songs, R"({"len":1,"songs":["Tidewater"]})", "ok"},
    {Method::collection_brief_songs, R"({"len":1,"albums":[]})", "missing field `songs` at line 1 column 47"},
    {Method::collection_brief_songs, R"({"len":1,"songs":[["a"]]})", "invalid type: sequence, expected a string at line 1 column 44"},
    {Method::collection_brief_songs, "[1]", "invalid length 1, expected struct CollectionBriefSongs with 2 elements at line 1 column 29"},
};

// The names are plain strings with no rule about their content: unsorted and repeated names, an
// empty one and an escaped zero byte pass. A low surrogate alone fails at its last hex digit,
// column 53, and a high one at the byte after it, column 54, where a second escape should begin. A
// listing with another method's list fails because that list is skipped as unknown.
TEST(CollectionReplies, NameListings) { replies_test::expect_method_results(kNameListingCases); }

// ---- collection health -------------------------------------------------------

const MethodCase kHealthCases[] = {
    {Method::collection_health, R"({"all_ok":true,"song_len":0,"missing_len":0,"missing":[]})", "ok"},
    {Method::collection_health, R"({"all_ok":true,"song_len":1,"missing_len":5,"missing":[)" ENTRY "," ENTRY "]}", "ok"},
    {Method::collection_health, "[false,3,1,[" ENTRY "]]", "ok"},
    {Method::collection_health, R"([false,3,1,[["/a.flac",0,0,0,"a","b","c"]]])", "ok"},
    {Method::collection_health, R"({"missing":[],"missing_len":0,"song_len":2,"all_ok":true,"note":"x"})", "ok"},
    {Method::collection_health, R"({"song_len":0,"missing_len":0,"missing":[]})", "missing field `all_ok` at line 1 column 69"},
    {Method::collection_health, R"({"all_ok":true})", "missing field `song_len` at line 1 column 41"},
    {Method::collection_health, R"({"all_ok":true,"song_len":0})", "missing field `missing_len` at line 1 column 54"},
    {Method::collection_health, R"({"all_ok":true,"song_len":0,"missing_len":0})", "missing field `missing` at line 1 column 70"},
    {Method::collection_health, "{}", "missing field `all_ok` at line 1 column 28"},
    {Method::collection_health, R"({"all_ok":true,"all_ok":false,"song_len":0,"missing_len":0,"missing":[]})",
     "duplicate field `all_ok` at line 1 column 49"},
    {Method::collection_health, R"({"All_ok":true,"song_len":0,"missing_len":0,"missing":[]})", "missing field `all_ok` at line 1 column 83"},
    {Method::collection_health, R"({"all_ok":1,"song_len":0,"missing_len":0,"missing":[]})",
     "invalid type: integer `1`, expected a boolean at line 1 column 37"},
    {Method::collection_health, R"({"all_ok":"true","song_len":0,"missing_len":0,"missing":[]})",
     R"(invalid type: string "true", expected a boolean at line 1 column 42)"},
    {Method::collection_health, R"({"all_ok":tru})", "expected ident at line 1 column 40"},
    {Method::collection_health, R"({"all_ok":true,"song_len":-2,"missing_len":0,"missing":[]})",
     "invalid value: integer `-2`, expected usize at line 1 column 54"},
    {Method::collection_health, R"({"all_ok":true,"song_len":0,"missing_len":0.5,"missing":[]})",
     "invalid type: floating point `0.5`, expected usize at line 1 column 71"},
    {Method::collection_health, R"({"all_ok":true,"song_len":0,"missing_len":0,"missing":null})",
     "invalid type: null, expected a sequence at line 1 column 84"},
    {Method::collection_health, R"({"all_ok":true,"song_len":0,"missing_len":0,"missing":{}})",
     "invalid type: map, expected a sequence at line 1 column 80"},
    {Method::collection_health, R"({"all_ok":false,"song_len":1,"missing_len":1,"missing":[{}]})", "missing field `path` at line 1 column 84"},
    {Method::collection_health, R"({"all_ok":false,"song_len":1,"missing_len":1,"missing":[)" ENTRY ",null]}",
     "invalid type: null, expected struct EntryJson at line 1 column 183"},
    {Method::collection_health, "[true,0,0]", "invalid length 3, expected struct CollectionHealth with 4 elements at line 1 column 36"},
    {Method::collection_health, "[true,0,0,[],0]", "trailing characters at line 1 column 40"},
};

// The four members are read independently: all_ok true with a missing_len of 5 and two entries
// passes. The null behind ENTRY ends at 26 + 56 + 96 + 1 + 4 = 183, counting the head, the text up
// to the list, the entry, the comma and the word.
TEST(CollectionReplies, Health) { replies_test::expect_method_results(kHealthCases); }

#undef ARTIST
#undef ENTRY

// ---- through the program -------------------------------------------------------

struct ProgramCase {
    // Handed to the program as an argument, so it is the method's name as text and not the enum
    // value.
    std::string_view method;
    // The complete reply body, where the tables above hold the result alone. A row can thus leave
    // out the id, carry an error member or spread over several lines.
    std::string_view body;
    std::string_view error;  // empty: the reply passes
};

const ProgramCase kProgramCases[] = {
    {"collection_new", R"({"jsonrpc":"2.0","result":[0.417,false,1734775200,2,3,6,2],"id":0})", ""},
    {"collection_new", R"({"jsonrpc":"2.0","result":{"empty":true}})", "missing field `time` at line 1 column 40"},
    {"collection_brief", R"({"jsonrpc":"2.0","result":{"time":0.5,"empty":false,"timestamp":1,"count_artist":2,"count_album":3,"count_song":4,"count_art":5},"id":0})", ""},
    {"collection_perf", R"({"jsonrpc":"2.0","result":{"bytes":1,"user":1e400,"sys":0},"id":0})", "number out of range at line 1 column 49"},
    {"collection_resource_size", R"({"jsonrpc":"2.0","result":{"audio":1,"art":-5},"id":0})",
     "invalid value: integer `-5`, expected usize at line 1 column 45"},
    {"collection_full", R"({"jsonrpc":"2.0","result":{},"id":0})", "missing field `empty` at line 1 column 28"},
    {"collection_full", R"({"jsonrpc":"2.0","result":[true,0,0,0,0,0,[],[],[]],"id":0})",
     "invalid length 9, expected struct CollectionJson with 51 elements at line 1 column 51"},
    {"collection_full_artists", R"({"jsonrpc":"2.0","result":{"len":1,"artists":null},"id":0})",
     "invalid type: null, expected a sequence at line 1 column 49"},
    {"collection_entries",
     R"({"jsonrpc":"2.0","result":[{"path":"/a.flac","key_artist":0,"key_album":0,"key_song":0,"artist":"a","album":"b","song":"c"}],"id":0})",
     "invalid type: map, expected usize at line 1 column 27"},
    {"collection_brief_artists", R"({"jsonrpc":"2.0","result":{"len":1,"artists":["a",5]},"id":0})",
     "invalid type: integer `5`, expected a string at line 1 column 51"},
    {"collection_brief_songs", R"({"jsonrpc":"2.0","result":{"len":2,"songs":["Tidewater","\u00c9t\u00e9"]},"id":0})", ""},
    {"collection_health", R"({"jsonrpc":"2.0","result":{"all_ok":true},"id":0})", "missing field `song_len` at line 1 column 41"},
    {"collection_health", "{\n  \"jsonrpc\": \"2.0\",\n  \"result\": {\n    \"all_ok\": true\n  },\n  \"id\": 0\n}",
     "missing field `song_len` at line 5 column 3"},
    {"collection_health", R"({"jsonrpc":"2.0","error":{"code":-32603,"message":"no collection"},"id":0})", ""},
};

TEST(CollectionRepliesProgram, AgainstTheStandIn) {
    // The inner braces build an argument list with the method as its single element.
    for (const ProgramCase& c : kProgramCases) replies_test::expect_program_reply({std::string(c.method)}, c.body, c.error);
}

}  // namespace
