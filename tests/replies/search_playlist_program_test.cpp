// Replies of the search, playback, queue and playlist methods through the
// whole program: a reply that fits its method's result type is printed as it
// came with exit code 0; one that does not is reported with exit code 1 and
// nothing on standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply_cases.hpp"

namespace {

struct ProgramCase {
    std::vector<std::string> command;
    std::string reply;
    std::string error;  // empty: the reply is printed
};

TEST(SearchPlaylistProgram, RepliesByTheirMethodsType) {
    const ProgramCase cases[] = {
        {{"stop"}, R"({"jsonrpc":"2.0","result":{"len":207},"id":"tovarine-cli"})", ""},
        {{"stop"}, R"({"jsonrpc":"2.0","result":null,"id":"tovarine-cli"})",
         "invalid type: null, expected struct Stop at line 1 column 30"},
        {{"repeat", "--mode", "song"}, R"({"jsonrpc":"2.0","result":{"previous":{"off":null},"current":"song"},"id":"tovarine-cli"})", ""},
        {{"volume_up", "--up", "10"}, R"({"jsonrpc":"2.0","result":{"previous":250,"current":256},"id":"tovarine-cli"})",
         "invalid value: integer `256`, expected u8 at line 1 column 55"},
        // Nothing in the reply is held against the request.
        {{"queue_set_index", "--index", "2"},
         R"({"jsonrpc":"2.0","result":{"out_of_bounds":true,"index":123,"queue_len":0},"id":"tovarine-cli"})", ""},
        {{"search_entry", "--input", "Tidewater", "--kind", "top1"},
         R"({"jsonrpc":"2.0","result":{"entries":{"path":"/a.mp3","key_artist":0,"key_album":0,"key_song":0,"artist":"a","album":"b","song":"c"}},"id":"tovarine-cli"})",
         "invalid type: map, expected a sequence at line 1 column 37"},
        {{"search", "--input", "moons", "--kind", "top1"},
         R"({"jsonrpc":"2.0","error":{"code":-32602,"message":"invalid params"},"id":"tovarine-cli"})", ""},
        {{"playlist_get_index", "--playlist", "Road Trip", "--index", "0"}, R"({"jsonrpc":"2.0","result":{"entry":null},"id":"tovarine-cli"})", ""},
        {{"playlist_full"},
         R"({"jsonrpc":"2.0","result":{"all_valid":true,"playlist_len":0,"entry_len":0,"valid":0,"invalid":0,"playlists":{}},"id":0})",
         "missing field `valid_len` at line 1 column 112"},
        {{"playlist_add_map_song", "--playlist", "Road Trip", "--artist", "Luna Vale", "--album", "Harbour Lights", "--song",
          "Tidewater", "--append", "back"},
         R"({"jsonrpc":"2.0","result":[true,3],"id":"tovarine-cli"})",
         "invalid length 2, expected struct PlaylistAddMapSong with 3 elements at line 1 column 34"},
    };
    for (const auto& c : cases) replies_test::expect_program_reply(c.command, c.reply, c.error);
}

}  // namespace
