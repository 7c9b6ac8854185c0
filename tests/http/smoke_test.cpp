#include <gtest/gtest.h>

#include "http/http_test_support.hpp"

namespace tov::test {

TEST(HttpSmoke, PostAndReadBody) {
    StandInDaemon d({reply_with(raw_reply("HTTP/1.1 200 OK", {"Content-Type: application/json"}, "{\"a\":1}"))});
    auto r = post(d.url(), "{\"x\":2}");
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(r->status, 200);
    // The daemon's address has no path, so the client fills in "/".
    EXPECT_EQ(r->url, d.url() + "/");
    auto body = rpc::http_read_body_string(std::move(r.value()));
    ASSERT_TRUE(body);
    EXPECT_EQ(body.value(), "{\"a\":1}");
    auto reqs = d.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].body, "{\"x\":2}");
    std::cerr << reqs[0].head;
}

}  // namespace tov::test
