// The main road of the program, state_audio with --debug, through the built
// program and a stand-in daemon: every block on standard error and the reply
// on standard output, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "harness/daemon.hpp"
#include "harness/process.hpp"

namespace tov::test {
namespace {

// A reply as the daemon writes it, indented over several lines.
const std::string kAudioReply =
    "{\n"
    "  \"jsonrpc\": \"2.0\",\n"
    "  \"result\": {\n"
    "    \"queue\": [0, 1, 2, 3],\n"
    "    \"queue_len\": 4,\n"
    "    \"queue_idx\": 1,\n"
    "    \"playing\": true,\n"
    "    \"song_key\": 1,\n"
    "    \"elapsed\": 62,\n"
    "    \"runtime\": 187,\n"
    "    \"repeat\": \"off\",\n"
    "    \"volume\": 25,\n"
    "    \"song\": {\n"
    "      \"title\": \"Northbound\",\n"
    "      \"key\": 1,\n"
    "      \"album\": 0,\n"
    "      \"runtime\": 187,\n"
    "      \"sample_rate\": 44100,\n"
    "      \"track\": 2,\n"
    "      \"disc\": 1,\n"
    "      \"mime\": \"audio/mpeg\",\n"
    "      \"extension\": \"mp3\"\n"
    "    }\n"
    "  },\n"
    "  \"id\": \"tovarine-cli\"\n"
    "}";

TEST(StateAudioProgram, DebugRunThroughTheStandIn) {
    StandInDaemon d({reply_with(raw_reply("HTTP/1.1 200 OK", {"Content-Type: application/json"}, kAudioReply))});
    const auto r = run_program({"--debug", "--rarodozad", d.url(), "state_audio"});
    EXPECT_EQ(r.exit_code, 0);
    // The body comes out with its own indentation and line breaks, not laid out anew, and with one
    // newline added after it.
    EXPECT_EQ(r.out, kAudioReply + "\n");
    EXPECT_EQ(r.err,
              "=================================================> Config Info\n"
              "missing config [timeout], using default [None]\n"
              "assuming [authorization] is a string, not a PATH\n"
              "local/onion address detected, enabling [confirm_no_tls_auth]\n"
              "\n"
              "=================================================> Config\n"
              "{\n"
              "  \"rarodozad\": \"" + d.url() + "\",\n"
              "  \"timeout\": null,\n"
              "  \"id\": \"tovarine-cli\",\n"
              "  \"authorization\": null,\n"
              "  \"proxy\": null,\n"
              "  \"confirm_no_tls_auth\": true\n"
              "}\n"
              "\n"
              "=================================================> Request\n"
              "{\n"
              "  \"jsonrpc\": \"2.0\",\n"
              "  \"method\": \"state_audio\",\n"
              "  \"id\": \"tovarine-cli\"\n"
              "}\n"
              "\n"
              "=================================================> Response Info\n"
              "{\n"
              "  \"content-type\": \"application/json\",\n"
              "  \"content-length\": \"471\",\n"
              "  \"status\": \"200\",\n"
              "  \"status-text\": \"OK\",\n"
              "  \"url\": \"" + d.url() + "/\"\n"
              "}\n"
              "\n"
              "=================================================> Response\n");
    // ASSERT rather than EXPECT: the next line indexes the first request, which must exist. It
    // also pins that one run sends one request.
    ASSERT_EQ(d.requests().size(), 1u);
    // The request goes over the wire in compact form, although the Request block above shows it
    // indented.
    EXPECT_EQ(d.requests()[0].body, R"({"jsonrpc":"2.0","method":"state_audio","id":"tovarine-cli"})");
}

// The same road with a reply that does not fit: the body goes to standard
// error after the banners, and the error line ends the run.
TEST(StateAudioProgram, ReplyThatDoesNotFit) {
    // 256 is one more than a u8 can hold. The 26 bytes up to the result, 12 for the opening brace
    // and the queue member, 9 for the volume name with its colon and 3 digits give column 50 in
    // the error line.
    const std::string body = R"({"jsonrpc":"2.0","result":{"queue":[],"volume":256},"id":"tovarine-cli"})";
    StandInDaemon d({reply_with(raw_reply("HTTP/1.1 200 OK", {"Content-Type: application/json"}, body))});
    const auto r = run_program({"--debug", "--rarodozad", d.url(), "state_audio"});
    EXPECT_EQ(r.exit_code, 1);
    // A reply that fails validation leaves standard output empty, so a caller reading it gets no
    // partial result.
    EXPECT_EQ(r.out, "");
    // Only the end of the text is compared, since the earlier blocks are pinned in the test above.
    // The full text is printed if the comparison fails.
    EXPECT_TRUE(r.err.ends_with("=================================================> Response\n"
                                "=================================================> Error Response\n" +
                                body +
                                "\n"
                                "tovarine-cli error: invalid value: integer `256`, expected u8 at line 1 column 50\n"))
        << r.err;
}

}  // namespace
}  // namespace tov::test
