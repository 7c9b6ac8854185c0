/*
 * Compares the JSON-RPC request text, compact and indented, with expected text written out by
 * hand. A test puts a parameter record into a variant, req ties it by address to a method and an
 * id, and compact or pretty writes it and reports a failed write. The variant therefore has to
 * live as long as the request made from it. The later tests cover the pieces the writer draws on:
 * string escapes, id forms, the method table and the parsing of enumeration words.
 */
#include "messages/request.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace tov;
using namespace tov::params;

// A failed write is recorded but does not stop the test; the comparison in the caller then shows
// what was written.
std::string compact(const Request& r) {
    std::string out;
    auto res = write_request_compact(r, out);
    EXPECT_TRUE(res.ok());
    return out;
}

// The value is read only after a successful write. A failure gives an empty string, which then
// differs from the expected text in the caller.
std::string pretty(const Request& r) {
    auto res = write_request_pretty(r);
    EXPECT_TRUE(res.ok());
    return res.ok() ? res.value() : std::string();
}

// The Request keeps the address of p, so p must be a variant that outlives it. Passing a bare
// record would bind p to a temporary that is gone after the full expression, leaving a stored
// request with a dangling pointer.
Request req(Method m, const ParamsVariant& p, std::optional<Id> id = Id::str("tovarine-cli")) {
    return Request{m, &p, std::move(id)};
}

TEST(RequestWriter, StateAudioWithoutParams) {
    // A default-constructed variant stands for a method without parameters: "params" is left out
    // altogether, not written as null or {}.
    ParamsVariant p;
    auto r = req(Method::state_audio, p);
    EXPECT_EQ(compact(r), R"({"jsonrpc":"2.0","method":"state_audio","id":"tovarine-cli"})");
    EXPECT_EQ(pretty(r),
              "{\n"
              "  \"jsonrpc\": \"2.0\",\n"
              "  \"method\": \"state_audio\",\n"
              "  \"id\": \"tovarine-cli\"\n"
              "}");
}

TEST(RequestWriter, QueueAddKeySongWithAbsentIndex) {
    // An optional field without a value is still written, as null, so the member list of a method
    // keeps its shape.
    ParamsVariant p = QueueAddKeySong{123, Append::Back, false, true, std::nullopt};
    auto r = req(Method::queue_add_key_song, p, Id::num(0));
    EXPECT_EQ(compact(r),
              R"({"jsonrpc":"2.0","method":"queue_add_key_song","params":{"key":123,"append":"back","clear":false,"play":true,"index":null},"id":0})");
    EXPECT_EQ(pretty(r),
              "{\n"
              "  \"jsonrpc\": \"2.0\",\n"
              "  \"method\": \"queue_add_key_song\",\n"
              "  \"params\": {\n"
              "    \"key\": 123,\n"
              "    \"append\": \"back\",\n"
              "    \"clear\": false,\n"
              "    \"play\": true,\n"
              "    \"index\": null\n"
              "  },\n"
              "  \"id\": 0\n"
              "}");
}

TEST(RequestWriter, CollectionNewPaths) {
    ParamsVariant one = CollectionNew{Paths{"/home/user/Music/collection"}};
    auto r = req(Method::collection_new, one);
    EXPECT_EQ(compact(r),
              R"({"jsonrpc":"2.0","method":"collection_new","params":{"paths":["/home/user/Music/collection"]},"id":"tovarine-cli"})");
    EXPECT_EQ(pretty(r),
              "{\n"
              "  \"jsonrpc\": \"2.0\",\n"
              "  \"method\": \"collection_new\",\n"
              "  \"params\": {\n"
              "    \"paths\": [\n"
              "      \"/home/user/Music/collection\"\n"
              "    ]\n"
              "  },\n"
              "  \"id\": \"tovarine-cli\"\n"
              "}");

    // Absent paths and an empty list are different requests: the first is written as null, the
    // second, below, as [].
    ParamsVariant absent = CollectionNew{};
    EXPECT_EQ(compact(req(Method::collection_new, absent)),
              R"({"jsonrpc":"2.0","method":"collection_new","params":{"paths":null},"id":"tovarine-cli"})");
    EXPECT_NE(pretty(req(Method::collection_new, absent)).find("    \"paths\": null\n  },"), std::string::npos);

    ParamsVariant empty = CollectionNew{Paths{}};
    EXPECT_EQ(compact(req(Method::collection_new, empty)),
              R"({"jsonrpc":"2.0","method":"collection_new","params":{"paths":[]},"id":"tovarine-cli"})");
    // An empty array stays on one line in the indented form, while a filled one puts each element
    // on its own line.
    EXPECT_NE(pretty(req(Method::collection_new, empty)).find("    \"paths\": []\n  },"), std::string::npos);

    // The second path holds a single backslash. JSON doubles it, which reads as two in the raw
    // string below and as four in the ordinary literal of the indented form.
    ParamsVariant two = CollectionNew{Paths{"a", "C:\\Music"}};
    EXPECT_EQ(compact(req(Method::collection_new, two)),
              R"({"jsonrpc":"2.0","method":"collection_new","params":{"paths":["a","C:\\Music"]},"id":"tovarine-cli"})");
    EXPECT_EQ(pretty(req(Method::collection_new, two)),
              "{\n"
              "  \"jsonrpc\": \"2.0\",\n"
              "  \"method\": \"collection_new\",\n"
              "  \"params\": {\n"
              "    \"paths\": [\n"
              "      \"a\",\n"
              "      \"C:\\\\Music\"\n"
              "    ]\n"
              "  },\n"
              "  \"id\": \"tovarine-cli\"\n"
              "}");
}

TEST(RequestWriter, PathThatIsNotUtf8IsRefusedByBothForms) {
    // The length of 4 takes in the byte 0xFF, which can never occur in UTF-8. The bad path comes
    // second, so the writer meets a good one before it has to refuse.
    ParamsVariant p = CollectionNew{Paths{"ok", std::string("bad\xff", 4)}};
    auto r = req(Method::collection_new, p);
    auto pr = write_request_pretty(r);
    ASSERT_FALSE(pr.ok());
    EXPECT_EQ(pr.error().message, "path contains invalid UTF-8 characters");
    // The text put in beforehand shows that a refused request leaves the caller's string as it
    // was, with no half-written JSON in it.
    std::string out = "kept";
    auto cr = write_request_compact(r, out);
    ASSERT_FALSE(cr.ok());
    EXPECT_EQ(cr.error().message, "path contains invalid UTF-8 characters");
    EXPECT_EQ(out, "kept");
}

// One row per request form: every member list the records have.
struct FormCase {
    // Has to be the method that the record in params belongs to; the two are given separately and
    // nothing in this struct ties them together.
    Method method;
    ParamsVariant params;
    std::string_view params_text;  // compact "params" value, empty for none
};

// The array has static storage, so the addresses that req takes from its rows stay valid. In the
// optional places {} means no value and is expected as null, whereas an index of 0 is a real value
// and must appear as 0.
const FormCase kForms[] = {
    {Method::playlist_full, NoParams{}, ""},
    {Method::collection_new, CollectionNew{Paths{"/m"}}, R"({"paths":["/m"]})"},
    {Method::key_other_entries, KeyOtherEntries{7}, R"({"key":7})"},
    {Method::map_artist_entries, MapArtistEntriesOwned{"A"}, R"({"artist":"A"})"},
    {Method::map_album, MapAlbumOwned{"A", "B"}, R"({"artist":"A","album":"B"})"},
    {Method::map_entry, MapEntryOwned{"A", "B", "C"}, R"({"artist":"A","album":"B","song":"C"})"},
    {Method::search_song, SearchSongOwned{"x", SearchKind::Top25}, R"({"input":"x","kind":"top25"})"},
    {Method::previous, Previous{}, R"({"threshold":null})"},
    {Method::clear, Clear{true}, R"({"playback":true})"},
    {Method::seek, Seek{SeekKind::Absolute, 90}, R"({"kind":"absolute","second":90})"},
    {Method::skip, Skip{2}, R"({"skip":2})"},
    {Method::back, Back{3}, R"({"back":3})"},
    {Method::repeat, Repeat{RepeatMode::Off}, R"({"mode":"off"})"},
    {Method::volume, Volume{100}, R"({"volume":100})"},
    {Method::volume_up, VolumeUp{255}, R"({"up":255})"},
    {Method::volume_down, VolumeDown{0}, R"({"down":0})"},
    {Method::queue_add_key_album, QueueAddKeyAlbum{1, Append::Index, true, false, 4, 5},
     R"({"key":1,"append":"index","clear":true,"play":false,"index":4,"offset":5})"},
    {Method::queue_add_key_song, QueueAddKeySong{1, Append::Front, false, false, {}},
     R"({"key":1,"append":"front","clear":false,"play":false,"index":null})"},
    {Method::queue_add_map_artist, QueueAddMapArtistOwned{"A", Append::Back, false, true, {}, 2},
     R"({"artist":"A","append":"back","clear":false,"play":true,"index":null,"offset":2})"},
    {Method::queue_add_map_album, QueueAddMapAlbumOwned{"A", "B", Append::Back, false, true, {}, {}},
     R"({"artist":"A","album":"B","append":"back","clear":false,"play":true,"index":null,"offset":null})"},
    {Method::queue_add_map_song, QueueAddMapSongOwned{"A", "B", "C", Append::Front, true, true, 0},
     R"({"artist":"A","album":"B","song":"C","append":"front","clear":true,"play":true,"index":0})"},
    {Method::queue_add_rand_album, QueueAddRandAlbum{Append::Back, false, false, {}, {}},
     R"({"append":"back","clear":false,"play":false,"index":null,"offset":null})"},
    {Method::queue_add_rand_entry, QueueAddRandEntry{Append::Back, false, false, {}},
     R"({"append":"back","clear":false,"play":false,"index":null})"},
    {Method::queue_add_playlist, QueueAddPlaylistOwned{"P", Append::Back, false, false, {}, {}},
     R"({"playlist":"P","append":"back","clear":false,"play":false,"index":null,"offset":null})"},
    {Method::queue_set_index, QueueSetIndex{0}, R"({"index":0})"},
    {Method::queue_remove_range, QueueRemoveRange{1, 3, true}, R"({"start":1,"end":3,"skip":true})"},
    {Method::playlist_single, PlaylistSingleOwned{"P"}, R"({"playlist":"P"})"},
    {Method::playlist_clone, PlaylistCloneOwned{"P", "Q"}, R"({"from":"P","to":"Q"})"},
    {Method::playlist_remove_index, PlaylistRemoveIndexOwned{"P", 9}, R"({"playlist":"P","index":9})"},
    {Method::playlist_add_key_artist, PlaylistAddKeyArtistOwned{"P", 1, Append::Back, {}},
     R"({"playlist":"P","key":1,"append":"back","index":null})"},
    {Method::playlist_add_map_artist, PlaylistAddMapArtistOwned{"P", "A", Append::Index, 1},
     R"({"playlist":"P","artist":"A","append":"index","index":1})"},
    {Method::playlist_add_map_album, PlaylistAddMapAlbumOwned{"P", "A", "B", Append::Front, {}},
     R"({"playlist":"P","artist":"A","album":"B","append":"front","index":null})"},
    {Method::playlist_add_map_song, PlaylistAddMapSongOwned{"P", "A", "B", "C", Append::Front, {}},
     R"({"playlist":"P","artist":"A","album":"B","song":"C","append":"front","index":null})"},
};

TEST(RequestWriter, EveryRequestForm) {
    for (const auto& c : kForms) {
        std::string name(method_name(c.method));
        std::string expected = R"({"jsonrpc":"2.0","method":")" + name + "\"";
        // Without this test a method that takes no parameters would be expected to carry a
        // "params" member with nothing after the colon.
        if (!c.params_text.empty()) expected += ",\"params\":" + std::string(c.params_text);
        expected += R"(,"id":1})";
        auto r = req(c.method, c.params, Id::num(1));
        EXPECT_EQ(compact(r), expected) << name;
        // The indented form carries the same tokens; stripping its layout
        // whitespace (none of these texts hold blanks) gives the compact text.
        std::string squeezed;
        // The string returned by pretty is kept alive until the loop ends, so it needs no variable
        // of its own.
        for (char ch : pretty(r))
            if (ch != ' ' && ch != '\n') squeezed.push_back(ch);
        EXPECT_EQ(squeezed, expected) << name;
    }
}

TEST(RequestWriter, StringEscapes) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"\t\n\r\b\f", R"("\t\n\r\b\f")"},
        {std::string_view("\x00\x1f\x1b", 3), R"("\u0000\u001f\u001b")"},
        {"/ \x7f caf\xc3\xa9", "\"/ \x7f caf\xc3\xa9\""},
        {"123", R"("123")"},
    };
    for (const auto& c : cases) {
        std::string out;
        write_json_string(c.in, out);
        EXPECT_EQ(out, c.out);
    }
}

TEST(RequestWriter, IdForms) {
    ParamsVariant p;
    // No id and a null id differ: the first leaves the member out, the second writes "id":null.
    EXPECT_EQ(compact(req(Method::play, p, std::nullopt)), R"({"jsonrpc":"2.0","method":"play"})");
    EXPECT_EQ(compact(req(Method::play, p, Id::null())), R"({"jsonrpc":"2.0","method":"play","id":null})");
    // The largest 64-bit value must come out digit for digit; passing through a double would round
    // it to 18446744073709551616.
    EXPECT_EQ(compact(req(Method::play, p, Id::num(std::numeric_limits<std::uint64_t>::max()))),
              R"({"jsonrpc":"2.0","method":"play","id":18446744073709551615})");
    // A text id that looks like a number stays quoted, so it cannot be confused with the number
    // 42.
    EXPECT_EQ(compact(req(Method::play, p, Id::str("42"))), R"({"jsonrpc":"2.0","method":"play","id":"42"})");
    // With no id the method is the last member, so no comma may follow it.
    EXPECT_EQ(pretty(req(Method::play, p, std::nullopt)), "{\n  \"jsonrpc\": \"2.0\",\n  \"method\": \"play\"\n}");
}

TEST(RequestWriter, IdDebugText) {
    EXPECT_EQ(write_id_debug(Id::null()), "Null");
    EXPECT_EQ(write_id_debug(Id::num(7)), "Num(7)");
    EXPECT_EQ(write_id_debug(Id::str("tovarine-cli")), R"(Str("tovarine-cli"))");
    // Quotes, backslashes and tabs are escaped in this form too, so the tab appears as the two
    // characters \t.
    EXPECT_EQ(write_id_debug(Id::str("a\"b\\c\td")), R"(Str("a\"b\\c\td"))");
}

TEST(MethodTable, NamesAndDiscriminants) {
    // Names are checked at scattered positions, including the last, 108. A method inserted or
    // removed in the middle shifts those after it, which one of these lines can then show.
    EXPECT_EQ(method_name(static_cast<Method>(0)), "collection_new");
    EXPECT_EQ(method_name(static_cast<Method>(18)), "daemon_save");
    EXPECT_EQ(method_name(static_cast<Method>(22)), "state_audio");
    EXPECT_EQ(method_name(static_cast<Method>(62)), "search");
    EXPECT_EQ(method_name(static_cast<Method>(78)), "repeat");
    EXPECT_EQ(method_name(static_cast<Method>(87)), "queue_add_map_song");
    EXPECT_EQ(method_name(static_cast<Method>(108)), "playlist_full");
    // Compares each pair once, 109 * 108 / 2 = 5886 in all. Two equal names would leave
    // method_from_name unable to tell the methods apart.
    for (std::size_t i = 0; i < kMethodCount; ++i)
        for (std::size_t j = i + 1; j < kMethodCount; ++j) EXPECT_NE(kMethodNames[i], kMethodNames[j]);
    EXPECT_EQ(method_from_name("search"), Method::search);
    // The lookup respects case, and an unknown name gives no value instead of some default method.
    EXPECT_EQ(method_from_name("Search"), std::nullopt);
    std::size_t nulls = 0;
    // Each flag adds 0 or 1, so the sum is the number of methods marked true.
    for (bool b : kMethodNullResult) nulls += b;
    EXPECT_EQ(nulls, 17u);
}

TEST(ParamEnums, ParsersAcceptOnlyTheExactTexts) {
    EXPECT_EQ(parse_enum<Append>("front").value(), Append::Front);
    EXPECT_EQ(parse_enum<Append>("back").value(), Append::Back);
    EXPECT_EQ(parse_enum<Append>("index").value(), Append::Index);
    EXPECT_EQ(parse_enum<RepeatMode>("song").value(), RepeatMode::Song);
    EXPECT_EQ(parse_enum<RepeatMode>("queue").value(), RepeatMode::Queue);
    EXPECT_EQ(parse_enum<RepeatMode>("off").value(), RepeatMode::Off);
    EXPECT_EQ(parse_enum<SeekKind>("forward").value(), SeekKind::Forward);
    EXPECT_EQ(parse_enum<SeekKind>("backward").value(), SeekKind::Backward);
    EXPECT_EQ(parse_enum<SeekKind>("absolute").value(), SeekKind::Absolute);
    // The order matters: the loop below expects each word to parse to its own position, so "top25"
    // must give the value 4.
    const char* kinds[] = {"all", "sim60", "sim70", "sim80", "top25", "top5", "top1"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(static_cast<int>(parse_enum<SearchKind>(kinds[i]).value()), i);

    // Tries wrong case, blanks on either side, an empty text, a mere beginning of "index" and a
    // number; none of them may be trimmed, folded or completed into a match.
    for (const char* bad : {"Front", "BACK", " back", "back ", "", "ind", "0"}) {
        auto r = parse_enum<Append>(bad);
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.error().message, "Matching variant not found");
    }
    // Near misses on both sides: "top2" is a beginning of "top25", and "sim600" runs on past
    // "sim60", so neither a prefix match nor a loose number match would pass.
    for (const char* bad : {"sim50", "sim", "top", "top10", "top2", "All", "sim600"})
        EXPECT_FALSE(parse_enum<SearchKind>(bad).ok()) << bad;
    // "back" is a word of Append; here the word is "backward", and a shortened form is not
    // accepted.
    EXPECT_FALSE(parse_enum<SeekKind>("back").ok());
}

}  // namespace
