// Lookup replies through the whole program, against the stand-in daemon: a
// reply that fits its method's type is printed as it came, one that does not
// ends the run with the reader's error line and exit code 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/daemon.hpp"
#include "harness/process.hpp"

namespace tov::test {
namespace {

struct ProgramCase {
    std::vector<std::string> method_args;
    std::string body;
    int exit_code;
    std::string out;
    std::string err;
};

TEST(LookupRepliesProgram, ReplyFitsOrEndsTheRun) {
    const std::string kEntries = R"({"jsonrpc":"2.0","result":{"len":0,"entries":[]},"id":0})";
    const std::string kNoSuchSong = R"({"jsonrpc":"2.0","error":{"code":-32602,"message":"no song is set"},"id":0})";
    const ProgramCase cases[] = {
        {{"key_artist", "--key", "0"},
         R"({"jsonrpc":"2.0","result":{},"id":0})",
         1,
         "",
         "tovarine-cli error: missing field `artist` at line 1 column 28\n"},
        {{"key_artist_entries", "--key", "7"}, kEntries, 0, kEntries + "\n", ""},
        {{"map_album_songs", "--artist", "Cedar Row", "--album", "Quiet Static"},
         R"({"jsonrpc":"2.0","result":{"len":1,"songs":[{"title":"a","map":4,"album":2,"runtime":1,)"
         R"("sample_rate":44100,"track":1,"disc":null,"mime":"audio/ogg","extension":"ogg"}]},"id":0})",
         1,
         "",
         "tovarine-cli error: missing field `key` at line 1 column 166\n"},
        {{"current_entry"}, kNoSuchSong, 0, kNoSuchSong + "\n", ""},
        {{"rand_album"},
         R"({"jsonrpc":"2.0","result":null,"id":0})",
         1,
         "",
         "tovarine-cli error: invalid type: null, expected struct RandAlbum at line 1 column 30\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method_args.front());
        StandInDaemon d({reply_with(raw_reply("HTTP/1.1 200 OK", {"Content-Type: application/json"}, c.body))});
        std::vector<std::string> args = {"--rarodozad", d.url()};
        args.insert(args.end(), c.method_args.begin(), c.method_args.end());
        const auto r = run_program(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.describe();
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        ASSERT_EQ(d.requests().size(), 1u);
        EXPECT_NE(d.requests()[0].body.find("\"method\":\"" + c.method_args.front() + "\""), std::string::npos)
            << d.requests()[0].body;
    }
}

}  // namespace
}  // namespace tov::test
