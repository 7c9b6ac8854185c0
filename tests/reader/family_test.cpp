// Examples of the result families that exercise the shared machinery: the
// repeat mode, small integers, and maps of playlist entries, on records
// shaped like the results they come from.
#include <gtest/gtest.h>

#include "check.hpp"
#include "messages/shared_objects.hpp"

namespace family {
using namespace tov::schema;
// The field order here carries meaning twice: it is the element order of the array form, so
// `["song","off"]` reads as previous, then current, and it decides which absent field an error
// names first. The record name also reaches the messages, as in "expected struct Repeat with 2
// elements", and with a k in front it is the schema the tests pass, so renaming a record changes
// expected outcomes.
TOV_RECORD(Repeat, ("previous", kRepeatMode), ("current", kRepeatMode))
TOV_RECORD(Volume, ("previous", kU8), ("current", kU8))
TOV_RECORD(PlaylistFull, ("all_valid", kBool), ("playlist_len", kUsize), ("entry_len", kUsize), ("valid_len", kUsize),
           ("invalid_len", kUsize), ("playlists", map<list<kPlaylistEntry>>))
TOV_RECORD(PlaylistSingle, ("playlist", kText), ("all_valid", kBool), ("entry_len", kUsize), ("valid_len", kUsize),
           ("invalid_len", kUsize), ("entries", list<kPlaylistEntry>))
}  // namespace family

namespace {

using reader_test::Case;
using reader_test::outcome;

// A mode may be a bare string or a one-key object holding null, and its name must match in case.
// Worked column for "Off": the result opens at 27, `"previous"` ends at 37, the colon is 38, and
// the string fills 39 to 43, so the error sits on its closing quote. A number or null cannot start
// a mode at all, hence "expected value" and not a type error.
const Case kRepeatCases[] = {
    {R"({"jsonrpc":"2.0","result":{"previous":"off","current":"song"},"id":0})", "ok"},
    {R"({"jsonrpc":"2.0","result":{"previous":{"off":null},"current":"queue"}})", "ok"},
    {R"({"jsonrpc":"2.0","result":["song","off"]})", "ok"},
    {R"({"jsonrpc":"2.0","result":{"previous":"Off","current":"song"}})",
     "unknown variant `Off`, expected one of `song`, `queue`, `off` at line 1 column 43"},
    {R"({"jsonrpc":"2.0","result":{"previous":"off"}})", "missing field `current` at line 1 column 44"},
    {R"({"jsonrpc":"2.0","result":{"current":"off"}})", "missing field `previous` at line 1 column 43"},
    {R"({"jsonrpc":"2.0","result":{"previous":1,"current":"off"}})", "expected value at line 1 column 39"},
    {R"({"jsonrpc":"2.0","result":{"previous":null,"current":"off"}})", "expected value at line 1 column 39"},
    {R"({"jsonrpc":"2.0","result":{"previous":{"off":5},"current":"off"}})",
     "invalid type: integer `5`, expected unit at line 1 column 46"},
    {R"({"jsonrpc":"2.0","result":["song"]})", "invalid length 1, expected struct Repeat with 2 elements at line 1 column 34"},
};

TEST(Family, Repeat) {
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every bad row; the
    // streamed body tells which row it was, since they all share this line.
    for (const auto& c : kRepeatCases) EXPECT_EQ(outcome(family::kRepeat, c.body), c.outcome) << c.body;
}

// 255 and 256 sit on either side of the u8 limit. The repeated `current` is refused at the closing
// quote of its second name, column 61, before its value is read.
const Case kVolumeCases[] = {
    {R"({"jsonrpc":"2.0","result":{"previous":0,"current":255}})", "ok"},
    {R"({"jsonrpc":"2.0","result":{"previous":0,"current":256}})", "invalid value: integer `256`, expected u8 at line 1 column 53"},
    {R"({"jsonrpc":"2.0","result":{"previous":-1,"current":0}})", "invalid value: integer `-1`, expected u8 at line 1 column 40"},
    {R"({"jsonrpc":"2.0","result":{"previous":1.5,"current":0}})", "invalid type: floating point `1.5`, expected u8 at line 1 column 41"},
    {R"({"jsonrpc":"2.0","result":{"previous":null,"current":0}})", "invalid type: null, expected u8 at line 1 column 42"},
    {R"({"jsonrpc":"2.0","result":{"previous":1,"current":2,"current":3}})", "duplicate field `current` at line 1 column 61"},
    {R"({"jsonrpc":"2.0","result":[1 2]})", "expected `,` or `]` at line 1 column 30"},
    {R"({"jsonrpc":"2.0","result":[1,2,3]})", "trailing characters at line 1 column 32"},
};

TEST(Family, Volume) {
    for (const auto& c : kVolumeCases) EXPECT_EQ(outcome(family::kVolume, c.body), c.outcome) << c.body;
}

// The second row uses `valid` and `invalid` as keys: they are skipped as unknown, so `valid_len`,
// the first declared field still absent, is reported. A playlist name may repeat within the map.
const Case kPlaylistFullCases[] = {
    {R"({"jsonrpc":"2.0","result":{"all_valid":true,"playlist_len":0,"entry_len":0,"valid_len":0,"invalid_len":0,"playlists":[]},"id":0})",
     "invalid type: sequence, expected a map at line 1 column 117"},
    {R"({"jsonrpc":"2.0","result":{"all_valid":true,"playlist_len":0,"entry_len":0,"valid":0,"invalid":0,"playlists":{}},"id":0})",
     "missing field `valid_len` at line 1 column 112"},
    {R"({"jsonrpc":"2.0","result":[true,0,0,0,0,{}]})", "ok"},
    {R"({"jsonrpc":"2.0","result":[true,0,0,0,0,{"a":[],"a":[{"invalid":["x","y","z"]}]}]})", "ok"},
    {R"({"jsonrpc":"2.0","result":[true,0,0,0,0,{"a":[],}]})", "trailing comma at line 1 column 49"},
};

TEST(Family, PlaylistFull) {
    for (const auto& c : kPlaylistFullCases) EXPECT_EQ(outcome(family::kPlaylistFull, c.body), c.outcome) << c.body;
}

// The counts are not compared with the list: entry_len 7 passes with two entries.
const Case kPlaylistSingleCases[] = {
    {R"({"jsonrpc":"2.0","result":["p",true,0,0,0,[]]})", "ok"},
    {R"({"jsonrpc":"2.0","result":["p",true,7,0,0,[{"valid":[1,2,3,"a","b","c"]},{"invalid":["a","b","c"]}]]})", "ok"},
    {R"({"jsonrpc":"2.0","result":["p",true,0,0,0,["valid"]]})",
     "invalid type: unit variant, expected struct variant at line 1 column 51"},
    {R"({"jsonrpc":"2.0","result":["p",true,0,0,0,[{"Valid":{}}]]})",
     "unknown variant `Valid`, expected `valid` or `invalid` at line 1 column 51"},
    {R"({"jsonrpc":"2.0","result":["p",true,0,0,0,[null]]})", "expected value at line 1 column 44"},
};

TEST(Family, PlaylistSingle) {
    for (const auto& c : kPlaylistSingleCases) EXPECT_EQ(outcome(family::kPlaylistSingle, c.body), c.outcome) << c.body;
}

}  // namespace
