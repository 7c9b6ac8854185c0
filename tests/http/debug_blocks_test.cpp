#include <gtest/gtest.h>

#include "cli/debug_blocks.hpp"
#include "http/http_test_support.hpp"

namespace tov::test {
namespace {

TEST(DebugBlocks, Banners) {
    EXPECT_EQ(tov::banner(tov::DebugTitle::Response), "=================================================> Response\n");
    EXPECT_EQ(tov::banner(tov::DebugTitle::Response).size(), 60u);
    EXPECT_EQ(tov::banner(tov::DebugTitle::ErrorResponse).size(), 66u);
    EXPECT_EQ(tov::banner(tov::DebugTitle::DryRun),
              "=================================================> Aborting due to dry run\n");
    EXPECT_EQ(cli::error_response_block("<html>"),
              "=================================================> Error Response\n<html>\n");
}

TEST(DebugBlocks, RequestBlock) {
    EXPECT_EQ(cli::request_block("{\n  \"jsonrpc\": \"2.0\",\n  \"method\": \"state_audio\",\n  \"id\": \"tovarine-cli\"\n}"),
              "=================================================> Request\n"
              "{\n"
              "  \"jsonrpc\": \"2.0\",\n"
              "  \"method\": \"state_audio\",\n"
              "  \"id\": \"tovarine-cli\"\n"
              "}\n"
              "\n");
}

std::string info_for(std::string raw_head) {
    StandInDaemon d({reply_with(std::move(raw_head))});
    auto r = post(d.url());
    if (!r) return r.error().display();
    std::string block = cli::response_info_block(r.value());
    const std::string url = d.url() + "/";
    for (std::size_t p; (p = block.find(url)) != std::string::npos;) block.replace(p, url.size(), "{url}");
    return block;
}

TEST(DebugBlocks, ResponseInfo) {
    struct Case {
        std::string head;
        std::string block;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 0\r\n\r\n",
         "=================================================> Response Info\n"
         "{\n"
         "  \"content-type\": \"application/json\",\n"
         "  \"content-length\": \"0\",\n"
         "  \"status\": \"200\",\n"
         "  \"status-text\": \"OK\",\n"
         "  \"url\": \"{url}\"\n"
         "}\n"
         "\n"},
        {"HTTP/1.1 200\r\n\r\n",
         "=================================================> Response Info\n"
         "{\n"
         "  \"status\": \"200\",\n"
         "  \"status-text\": \"\",\n"
         "  \"url\": \"{url}\"\n"
         "}\n"
         "\n"},
        {"HTTP/1.1 099 Low\r\nETag: \"abc\"\r\nServer: Caf\xC3\xA9\r\nX-B: \ta\tb \r\n\r\n",
         "=================================================> Response Info\n"
         "{\n"
         "  \"etag\": \"\"abc\"\",\n"
         "  \"server\": \"\",\n"
         "  \"x-b\": \"a\tb\",\n"
         "  \"status\": \"99\",\n"
         "  \"status-text\": \"Low\",\n"
         "  \"url\": \"{url}\"\n"
         "}\n"
         "\n"},
        {"HTTP/1.1 200 O\x1b[2JK\x07\tnow\x7f\r\n\r\n",
         "=================================================> Response Info\n"
         "{\n"
         "  \"status\": \"200\",\n"
         "  \"status-text\": \"O\\u001b[2JK\\u0007\tnow\\u007f\",\n"
         "  \"url\": \"{url}\"\n"
         "}\n"
         "\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(info_for(c.head), c.block) << c.head;
}

// After a followed redirect the block shows the last reply and the URL
// that gave it.
TEST(DebugBlocks, ResponseInfoAfterARedirect) {
    StandInDaemon d;
    d.add(reply_with(raw_reply("HTTP/1.1 302 Found", {"Location: /x", "X-First: 1"}, "")));
    d.add(reply_with("HTTP/1.1 200 Fine\r\nX-Last: 2\r\n\r\n"));
    auto r = post(d.url());
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(cli::response_info_block(r.value()),
              "=================================================> Response Info\n"
              "{\n"
              "  \"x-last\": \"2\",\n"
              "  \"status\": \"200\",\n"
              "  \"status-text\": \"Fine\",\n"
              "  \"url\": \"" + d.url() + "/x\"\n"
              "}\n"
              "\n");
}

// A 3xx reply that is not followed is shown with its own code.
TEST(DebugBlocks, ResponseInfoOfAnUnfollowedRedirect) {
    EXPECT_EQ(info_for("HTTP/1.1 308 Permanent Redirect\r\nLocation: /x\r\n\r\n"),
              "=================================================> Response Info\n"
              "{\n"
              "  \"location\": \"/x\",\n"
              "  \"status\": \"308\",\n"
              "  \"status-text\": \"Permanent Redirect\",\n"
              "  \"url\": \"{url}\"\n"
              "}\n"
              "\n");
}

// Every header line the listing keeps, up to the limit of 100, is shown.
TEST(DebugBlocks, ResponseInfoListsAHundredHeaders) {
    std::string head = "HTTP/1.1 200 OK\r\n";
    std::string lines;
    for (int i = 0; i < 100; ++i) {
        head += "H" + std::to_string(i) + ": v" + std::to_string(i) + "\r\n";
        lines += "  \"h" + std::to_string(i) + "\": \"v" + std::to_string(i) + "\",\n";
    }
    EXPECT_EQ(info_for(head + "\r\n"), "=================================================> Response Info\n{\n" + lines +
                                            "  \"status\": \"200\",\n  \"status-text\": \"OK\",\n"
                                            "  \"url\": \"{url}\"\n}\n\n");
}

}  // namespace
}  // namespace tov::test
