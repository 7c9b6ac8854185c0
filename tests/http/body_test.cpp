#include <gtest/gtest.h>
#include <zlib.h>

#include <thread>

#include "harness/compress.hpp"
#include "http/http_test_support.hpp"

namespace tov::test {
namespace {

using namespace std::chrono_literals;

std::string gzip(std::string_view data) { return zlib_deflate(data, Z_BEST_SPEED, 16 + MAX_WBITS); }

const std::string kJson = R"({"jsonrpc":"2.0","result":null,"id":"tovarine-cli"})";

std::string body_for(std::string raw) {
    StandInDaemon d({reply_with(std::move(raw))});
    return body_of(d.url());
}

struct BodyCase {
    std::string raw;  // the whole reply; the connection closes after it
    std::string body;  // or "error: " and the read's failure text
};

TEST(ReplyBody, FramingRows) {
    const BodyCase cases[] = {
        {"HTTP/1.1 204 No Content\r\n\r\nignored", ""},
        {"HTTP/1.1 304 Not Modified\r\nContent-Length: 3\r\n\r\nabc", ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello, and more", "hello"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ""},
        {"HTTP/1.1 200 OK\r\n\r\nuntil the end", "until the end"},
        {"HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\nuntil the end", "until the end"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", "error: response body closed before all bytes were read"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\n\r\n",
         "hello world"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\nX-Trailer: 1\r\n\r\n", "0123456789"},
        {"HTTP/1.1 200 OK\r\ntransfer-encoding: gzip\r\nContent-Length: 3\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "abc"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n", "error: Error while decoding chunks"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", "error: Error while decoding chunks"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloX\r\n0\r\n\r\n", "error: Error while decoding chunks"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "error: Error while decoding chunks"},
        {"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "3\r\nabc\r\n0\r\n\r\n"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\nContent-Length: 2\r\n\r\nabc", "ab"},
        {"HTTP/1.1 100 Continue\r\n\r\nafter", "after"},
        {"HTTP/1.1 200 OK\r\n\r\na\xFF" "b\xE2\x82", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        {"HTTP/1.1 200 OK\r\n\r\n\xEF\xBB\xBF{}", "\xEF\xBB\xBF{}"},
    };
    for (const auto& c : cases) EXPECT_EQ(body_for(c.raw), c.body) << c.raw;
}

std::string gzip_reply(std::string_view encoding, std::string_view compressed) {
    return raw_reply("HTTP/1.1 200 OK", {"Content-Encoding: " + std::string(encoding)}, compressed);
}

TEST(ReplyBody, GzipRows) {
    const std::string good = gzip(kJson);
    std::string bad_header = good;
    bad_header[0] = 0x1e;
    std::string bad_method = good;
    bad_method[2] = 7;
    std::string bad_checksum = good;
    bad_checksum[bad_checksum.size() - 6] ^= 0x55;
    std::string bad_length = good;
    bad_length[bad_length.size() - 2] ^= 0x01;
    std::string bad_deflate = good.substr(0, 10) + std::string("\xff\xff\xff\xff\xff\xff", 6) + good.substr(16);
    std::string truncated = good.substr(0, good.size() / 2);
    std::string named = good.substr(0, 3) + '\x08' + good.substr(4, 6) + "file.json" + '\0' + good.substr(10);
    std::string long_name = good.substr(0, 3) + '\x08' + good.substr(4, 6) + std::string(70000, 'n') + '\0' + good.substr(10);

    const BodyCase cases[] = {
        {gzip_reply("gzip", good), kJson},
        {gzip_reply("x-gzip", good), kJson},
        {gzip_reply("gzip", named), kJson},
        {gzip_reply("gzip", bad_header), "error: invalid gzip header"},
        {gzip_reply("gzip", bad_method), "error: invalid gzip header"},
        {gzip_reply("gzip", good.substr(0, 5)), "error: invalid gzip header"},
        {gzip_reply("gzip", long_name), "error: gzip header field too long"},
        {gzip_reply("gzip", bad_deflate), "error: corrupt deflate stream"},
        {gzip_reply("gzip", truncated), "error: corrupt deflate stream"},
        {gzip_reply("gzip", bad_checksum), "error: corrupt gzip stream does not have a matching checksum"},
        {gzip_reply("gzip", bad_length), "error: corrupt gzip stream does not have a matching checksum"},
        {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
             [&] {
                 char size[16];
                 std::snprintf(size, sizeof size, "%zx", good.size());
                 return std::string(size) + "\r\n" + good + "\r\n0\r\n\r\n";
             }(),
         kJson},
    };
    for (const auto& c : cases) EXPECT_EQ(body_for(c.raw), c.body) << c.raw.substr(0, 60);
}

TEST(ReplyBody, OtherCodingsPassUndecoded) {
    // The magic bytes 1F 8B arrive as 1F and a replacement character.
    for (std::string_view coding : {"GZIP", "deflate", "gzip, identity"}) {
        std::string body = body_for(gzip_reply(coding, gzip(kJson)));
        EXPECT_EQ(body.substr(0, 5), "\x1F\xEF\xBF\xBD\x08") << coding;
    }
}

TEST(ReplyBody, SizeLimit) {
    const std::size_t limit = 10485760;
    std::string exact(limit, 'a');
    std::string over(limit + 1, 'a');
    EXPECT_EQ(body_for(raw_reply("HTTP/1.1 200 OK", {}, exact)).size(), limit);
    EXPECT_EQ(body_for(raw_reply("HTTP/1.1 200 OK", {}, over)), "error: response too big for into_string");
    EXPECT_EQ(body_for(raw_reply("HTTP/1.1 200 OK", {}, over, false)), "error: response too big for into_string");
    // Small on the wire, too big once decoded.
    const std::string packed = gzip(over);
    ASSERT_LT(packed.size(), 100000u);
    EXPECT_EQ(body_for(gzip_reply("gzip", packed)), "error: response too big for into_string");
    EXPECT_EQ(body_for(gzip_reply("gzip", gzip(exact))).size(), limit);
}

TEST(ReplyBody, DeadlinePassedBeforeTheRead) {
    StandInDaemon d({{Step::read_request(), Step::send("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n"), Step::hang()}});
    auto r = post(d.url(), "{}", make_agent(transport::TimeLimit{0, 150'000'000}));
    ASSERT_TRUE(r) << r.error().display();
    // Waits for the reply's own deadline to pass, however long the send took.
    ASSERT_TRUE(r.value().deadline.has_value());
    const auto deadline = *r.value().deadline;
    while (transport::Clock::now() <= deadline) std::this_thread::sleep_until(deadline + 1ms);
    auto body = transport::http_read_body_string(std::move(r.value()));
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().display(), "timed out reading response");
}

TEST(ReplyBody, DeadlinePassesWhileReading) {
    StandInDaemon d({{Step::read_request(), Step::send("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\npart"), Step::hang()}});
    auto r = post(d.url(), "{}", make_agent(transport::TimeLimit{0, 200'000'000}));
    ASSERT_TRUE(r) << r.error().display();
    auto body = transport::http_read_body_string(std::move(r.value()));
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().display(), "Connection timed out (os error 110)");
}

TEST(ReplyBody, ResetWhileReading) {
    StandInDaemon d({{Step::read_request(), Step::send("HTTP/1.1 200 OK\r\n\r\npart"), Step::wait(50ms), Step::reset()}});
    auto r = post(d.url());
    ASSERT_TRUE(r) << r.error().display();
    auto body = transport::http_read_body_string(std::move(r.value()));
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().display(), "Connection reset by peer (os error 104)");
}

TEST(ReplyBody, SlowPiecesArriveWhole) {
    StandInDaemon d({{Step::read_request(), Step::send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab"),
                      Step::wait(30ms), Step::send("c\r\n"), Step::wait(30ms), Step::send("2\r\nde\r\n0\r\n\r\n"),
                      Step::close()}});
    EXPECT_EQ(body_of(d.url()), "abcde");
}

}  // namespace
}  // namespace tov::test
