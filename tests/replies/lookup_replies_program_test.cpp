// Lookup replies through the whole program, against the stand-in daemon: a
// reply that fits its method's type is printed as it came, one that does not
// ends the run with the reader's error line and exit code 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply_cases.hpp"

namespace {

struct ProgramCase {
    std::vector<std::string> command;
    std::string body;
    std::string error;  // empty: the reply is printed
};

TEST(LookupRepliesProgram, ReplyFitsOrEndsTheRun) {
    const std::string kEntries = R"({"jsonrpc":"2.0","result":{"len":0,"entries":[]},"id":0})";
    const std::string kNoSuchSong = R"({"jsonrpc":"2.0","error":{"code":-32602,"message":"no song is set"},"id":0})";
    const ProgramCase cases[] = {
        {{"key_artist", "--key", "0"}, R"({"jsonrpc":"2.0","result":{},"id":0})",
         "missing field `artist` at line 1 column 28"},
        {{"key_artist_entries", "--key", "7"}, kEntries, ""},
        {{"map_album_songs", "--artist", "Cedar Row", "--album", "Quiet Static"},
         R"({"jsonrpc":"2.0","result":{"len":1,"songs":[{"title":"a","map":4,"album":2,"runtime":1,)"
         R"("sample_rate":44100,"track":1,"disc":null,"mime":"audio/ogg","extension":"ogg"}]},"id":0})",
         "missing field `key` at line 1 column 166"},
        {{"current_entry"}, kNoSuchSong, ""},
        {{"rand_album"}, R"({"jsonrpc":"2.0","result":null,"id":0})",
         "invalid type: null, expected struct RandAlbum at line 1 column 30"},
    };
    for (const auto& c : cases) replies_test::expect_program_reply(c.command, c.body, c.error);
}

}  // namespace
