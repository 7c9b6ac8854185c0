// The Type column of every Outputs table, held against the example
// responses of the same document: each documented member of the result has,
// in every example, a value of the documented type, and every type written
// there is one of the few that the documents use. The shared objects
// (song, album, artist, entry, playlist entry) carry exactly their members.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/long_help.hpp"
#include "doc_reading.hpp"
#include "json_tree.hpp"

namespace {

using namespace longhelp_test;
using tov::Method;

// ---- values -------------------------------------------------------------

bool is_unsigned(const Json& v) {
    // Looks at the number as written, so -7, 7.5 and 1e3 all fail. Leading zeros need no test,
    // since parse_json refuses them, and no upper limit is applied.
    return v.kind == Json::Kind::Number && !v.text.empty() &&
           std::all_of(v.text.begin(), v.text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool is_string(const Json& v) { return v.kind == Json::Kind::String; }
bool is_bool(const Json& v) { return v.kind == Json::Kind::Bool; }
bool is_number(const Json& v) { return v.kind == Json::Kind::Number; }

bool is_ipv4(const Json& v) {
    if (!is_string(v)) return false;
    int parts = 0, digits = 0;
    for (char c : v.text + ".") {
        if (c == '.') {
            if (digits == 0 || digits > 3) return false;
            ++parts;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 4;
}

using Check = bool (*)(const Json&);

// The element check is a template argument, so array_of<is_song> is itself a plain Check: it can
// stand in kTypeWords or be the element of another check. An empty array fits.
template <Check element>
bool array_of(const Json& v) {
    return v.kind == Json::Kind::Array && std::all_of(v.items.begin(), v.items.end(), element);
}

// ---- the shared objects --------------------------------------------------

enum class Value { Text, Unsigned, Keys };
// `optional` means that the member may be null or be left out; `fits` handles the first case and
// `object_with` the second.
struct Member {
    std::string_view name;
    Value value;
    bool optional;
};

// Judges only a member that is present. The switch covers all three kinds of value, and the return
// after it is there for an enumeration value outside them.
bool fits(const Json& v, const Member& m) {
    if (m.optional && v.kind == Json::Kind::Null) return true;
    switch (m.value) {
        case Value::Text: return is_string(v);
        case Value::Unsigned: return is_unsigned(v);
        case Value::Keys: return array_of<is_unsigned>(v);
    }
    return false;
}

// The array is taken by reference so that its length is deduced and the tables need no count.
// There are two passes: the first refuses unknown or unfitting members, the second refuses missing
// ones. An artist with an "extra" member fails in the first, and one without "songs" in the
// second.
template <std::size_t N>
bool object_with(const Json& v, const Member (&members)[N]) {
    if (v.kind != Json::Kind::Object) return false;
    for (const auto& [name, value] : v.members) {
        auto m = std::find_if(std::begin(members), std::end(members), [&](const Member& m) { return m.name == name; });
        // The end test has to come first, because an unknown name has no table row to dereference.
        if (m == std::end(members) || !fits(value, *m)) return false;
    }
    return std::all_of(std::begin(members), std::end(members),
                       [&](const Member& m) { return m.optional || v.find(m.name) != nullptr; });
}

// "album" is a number here, the key of the album, while the entry tables below use the same name
// for a text. Only "track" and "disc" may be null or absent.
constexpr Member kSong[] = {
    {"title", Value::Text, false},        {"key", Value::Unsigned, false},  {"album", Value::Unsigned, false},
    {"runtime", Value::Unsigned, false},  {"sample_rate", Value::Unsigned, false},
    {"track", Value::Unsigned, true},     {"disc", Value::Unsigned, true},  {"mime", Value::Text, false},
    {"extension", Value::Text, false},
};
// "songs" is a list of numbers, not of song objects, so checking an album never goes into is_song.
// Only "art" and "genre" may be null or absent.
constexpr Member kAlbum[] = {
    {"title", Value::Text, false},       {"key", Value::Unsigned, false},        {"artist", Value::Unsigned, false},
    {"release", Value::Text, false},     {"runtime", Value::Unsigned, false},    {"song_count", Value::Unsigned, false},
    {"songs", Value::Keys, false},       {"discs", Value::Unsigned, false},      {"art", Value::Unsigned, true},
    {"genre", Value::Text, true},
};
constexpr Member kArtist[] = {
    {"name", Value::Text, false},   {"key", Value::Unsigned, false}, {"runtime", Value::Unsigned, false},
    {"albums", Value::Keys, false}, {"songs", Value::Keys, false},
};
constexpr Member kEntry[] = {
    {"path", Value::Text, false},   {"key_artist", Value::Unsigned, false}, {"key_album", Value::Unsigned, false},
    {"key_song", Value::Unsigned, false}, {"artist", Value::Text, false},   {"album", Value::Text, false},
    {"song", Value::Text, false},
};
// The members of kEntry without "path": since unknown members are refused, a playlist entry that
// carries a path does not fit.
constexpr Member kValidEntry[] = {
    {"key_artist", Value::Unsigned, false}, {"key_album", Value::Unsigned, false},
    {"key_song", Value::Unsigned, false},   {"artist", Value::Text, false},
    {"album", Value::Text, false},          {"song", Value::Text, false},
};
// The three texts only. An "invalid" entry that still carries a key is refused.
constexpr Member kInvalidEntry[] = {
    {"artist", Value::Text, false}, {"album", Value::Text, false}, {"song", Value::Text, false}};

bool is_song(const Json& v) { return object_with(v, kSong); }
bool is_album(const Json& v) { return object_with(v, kAlbum); }
bool is_artist(const Json& v) { return object_with(v, kArtist); }
bool is_entry(const Json& v) { return object_with(v, kEntry); }
bool is_playlist_entry(const Json& v) {
    // The object must be a wrapper with exactly one member. The size test also guards the
    // members[0] below against an empty object.
    if (v.kind != Json::Kind::Object || v.members.size() != 1) return false;
    const auto& [tag, body] = v.members[0];
    // The tag decides which table applies, so a "valid" entry with only the three texts fails for
    // want of its keys. Any other tag fits neither side.
    return (tag == "valid" && object_with(body, kValidEntry)) || (tag == "invalid" && object_with(body, kInvalidEntry));
}
bool is_repeat_mode(const Json& v) {
    return is_string(v) && (v.text == "off" || v.text == "song" || v.text == "queue");
}
// The member names are the playlists' own names, so they are not checked. An empty map fits, and
// so does a playlist with no entries.
bool is_playlist_map(const Json& v) {
    return v.kind == Json::Kind::Object && std::all_of(v.members.begin(), v.members.end(), [](const auto& m) {
               return array_of<is_playlist_entry>(m.second);
           });
}

// ---- the type words of the Outputs tables --------------------------------

struct TypeWord {
    std::string_view text;
    Check check;
};
// A type cell must equal one of these texts in full, so the order of the rows does not matter, but
// a changed word or link in a document needs a change here. "float" takes any number, so 7 fits it
// as well as 7.5, and a PATH string is checked only for being a string.
constexpr TypeWord kTypeWords[] = {
    {"unsigned integer", is_unsigned},
    {"boolean", is_bool},
    {"string", is_string},
    {"float", is_number},
    {"PATH string", is_string},
    {"string, one of `off`, `song`, `queue`", is_repeat_mode},
    {"array of strings", array_of<is_string>},
    {"array of PATH strings", array_of<is_string>},
    {"array of IPv4 address strings", array_of<is_ipv4>},
    {"array of `Song` keys (unsigned integers)", array_of<is_unsigned>},
    {"`Song` key (unsigned integer)", is_unsigned},
    {"[`Song`](../../common-objects/song.md) object", is_song},
    {"[`Album`](../../common-objects/album.md) object", is_album},
    {"[`Artist`](../../common-objects/artist.md) object", is_artist},
    {"[`Entry`](../../common-objects/entry.md) object", is_entry},
    {"[`Playlist Entry`](../../common-objects/playlist.md) object", is_playlist_entry},
    {"array of [`Song`](../../common-objects/song.md) objects", array_of<is_song>},
    {"array of [`Album`](../../common-objects/album.md) objects", array_of<is_album>},
    {"array of [`Artist`](../../common-objects/artist.md) objects", array_of<is_artist>},
    {"array of [`Entry`](../../common-objects/entry.md) objects", array_of<is_entry>},
    {"array of [`Playlist Entry`](../../common-objects/playlist.md) objects", array_of<is_playlist_entry>},
    {"map of playlist names to arrays of [`Playlist Entry`](../../common-objects/playlist.md) objects",
     is_playlist_map},
};
// The blank at the end belongs to the prefix; without it the rest would begin with a blank and
// equal none of the words.
constexpr std::string_view kOptional = "optional (maybe-null) ";

// Whether `value` has the type `type` names; false with `known` cleared
// when the type is none of the words above.
bool has_type(const Json& value, std::string_view type, bool& known) {
    bool optional = false;
    // substr cuts the count down to the text's length, so a type shorter than the prefix simply
    // compares unequal.
    if (type.substr(0, kOptional.size()) == kOptional) {
        optional = true;
        type.remove_prefix(kOptional.size());
    }
    for (const TypeWord& w : kTypeWords) {
        if (w.text != type) continue;
        known = true;
        // Null is let through only when the prefix was there: for "unsigned integer" it fails, and
        // for "optional (maybe-null) unsigned integer" it fits.
        return (optional && value.kind == Json::Kind::Null) || w.check(value);
    }
    known = false;
    return false;
}

// The helpers themselves, on values written here.
TEST(OutputTypeWords, Values) {
    struct Case {
        std::string_view json;
        std::string_view type;
        bool fits;
    };
    // The two song cases cover both forms of an optional member, "track" left out and "track"
    // given as null. The artist cases cover a missing member and an extra one, one for each pass
    // of object_with.
    const Case cases[] = {
        {"7", "unsigned integer", true},
        {"-7", "unsigned integer", false},
        {"7.5", "unsigned integer", false},
        {"7.5", "float", true},
        {"null", "unsigned integer", false},
        {"null", "optional (maybe-null) unsigned integer", true},
        {R"("queue")", "string, one of `off`, `song`, `queue`", true},
        {R"("Queue")", "string, one of `off`, `song`, `queue`", false},
        {R"(["127.0.0.1"])", "optional (maybe-null) array of IPv4 address strings", true},
        {R"(["localhost"])", "optional (maybe-null) array of IPv4 address strings", false},
        {R"({"name":"A","key":0,"runtime":1,"albums":[0],"songs":[0,1]})",
         "[`Artist`](../../common-objects/artist.md) object", true},
        {R"({"name":"A","key":0,"runtime":1,"albums":[0]})", "[`Artist`](../../common-objects/artist.md) object",
         false},
        {R"({"name":"A","key":0,"runtime":1,"albums":[0],"songs":[],"extra":1})",
         "[`Artist`](../../common-objects/artist.md) object", false},
        {R"({"title":"S","key":3,"album":1,"runtime":60,"sample_rate":44100,"mime":"audio/mpeg","extension":"mp3"})",
         "[`Song`](../../common-objects/song.md) object", true},
        {R"({"title":"S","key":3,"album":1,"runtime":60,"sample_rate":44100,"track":null,"disc":1,"mime":"a","extension":"b"})",
         "[`Song`](../../common-objects/song.md) object", true},
        {R"({"invalid":{"artist":"A","album":"B","song":"C"}})",
         "[`Playlist Entry`](../../common-objects/playlist.md) object", true},
        {R"({"valid":{"artist":"A","album":"B","song":"C"}})",
         "[`Playlist Entry`](../../common-objects/playlist.md) object", false},
    };
    for (const Case& c : cases) {
        auto v = parse_json(c.json);
        ASSERT_TRUE(v) << c.json;
        bool known = false;
        EXPECT_EQ(has_type(*v, c.type, known), c.fits) << c.json << " as " << c.type;
        EXPECT_TRUE(known) << c.type;
    }
    // Starts as true, the opposite of the loop above, so the check shows that has_type really
    // clears it.
    bool known = true;
    has_type(Json{}, "a thing", known);
    EXPECT_FALSE(known);
}

// ---- every document ------------------------------------------------------

struct Row {
    std::string field, type;
};

// The body rows of the Outputs table: field name and type text.
std::vector<Row> output_rows(const std::vector<std::string>& lines) {
    std::vector<Row> rows;
    for (const std::string& line : lines) {
        const std::vector<std::string> cells = table_cells(line);
        // A row needs both a name and a type cell, so lines with fewer cells are passed over, and
        // so is the header row, known by its first cell.
        if (cells.size() < 2 || cells[0] == "Field") continue;
        std::string field = cells[0];
        // Strips the backticks so that the name can be looked up in the JSON reply. The type cell
        // keeps its own, because the texts in kTypeWords contain them.
        field.erase(std::remove(field.begin(), field.end(), '`'), field.end());
        rows.push_back({field, cells[1]});
    }
    return rows;
}

class LongHelpOutputs : public ::testing::TestWithParam<std::size_t> {
protected:
    Method method() const { return static_cast<Method>(GetParam()); }
    std::string_view doc() const { return tov::long_help_markdown(method()); }
};

TEST_P(LongHelpOutputs, ExampleValuesHaveTheDocumentedTypes) {
    const auto secs = sections(split_lines(doc()));
    auto out = std::find_if(secs.begin(), secs.end(), [](const Section& s) { return s.heading == "#### Outputs"; });
    ASSERT_NE(out, secs.end());
    const std::vector<Row> rows = output_rows(out->lines);
    for (const Row& row : rows) {
        bool known = false;
        // The null value is only a filler and the result is ignored: this pass asks whether the
        // type text is known. It runs before the examples, so a misspelled type is reported by
        // itself.
        has_type(Json{}, row.type, known);
        EXPECT_TRUE(known) << row.field << ": the type \"" << row.type << "\" is none of the documents' types";
    }
    if (rows.empty()) return;
    for (const auto& example : example_responses(doc())) {
        SCOPED_TRACE(example.heading);
        auto reply = parse_json(example.body);
        ASSERT_TRUE(reply);
        const Json* result = reply->find("result");
        ASSERT_TRUE(result);
        // Holds pointers into `reply`, which lives until the end of this round of the loop. The
        // table describes each element of an array result, otherwise the result itself; an empty
        // array leaves nothing to check here.
        std::vector<const Json*> objects;
        if (result->kind == Json::Kind::Array) {
            for (const Json& item : result->items) objects.push_back(&item);
        } else {
            objects.push_back(result);
        }
        for (const Json* object : objects) {
            for (const Row& row : rows) {
                const Json* value = object->find(row.field);
                // Every documented field must be written out in the example, optional ones too,
                // with null if need be. This is stricter than object_with, which lets an optional
                // member of a nested object be absent.
                ASSERT_TRUE(value) << row.field;
                bool known = false;
                EXPECT_TRUE(has_type(*value, row.type, known)) << row.field << " is not " << row.type;
            }
        }
    }
}

// The prefix is the same as for the LongHelp suite; the full test names still differ, because the
// suite's name is part of them.
INSTANTIATE_TEST_SUITE_P(AllMethods, LongHelpOutputs, ::testing::Range<std::size_t>(0, tov::kMethodCount),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(tov::method_name(static_cast<Method>(info.param)));
                         });

}  // namespace
