#include <gtest/gtest.h>

#include "http/http_test_support.hpp"

namespace tov::test {
namespace {

// The expected Host lines and redirect addresses contain the port, which is known only from the
// daemon object.
std::string port_of(const StandInDaemon& d) { return std::to_string(d.port()); }

constexpr std::string_view kKeyArtistBody =
    R"({"jsonrpc":"2.0","method":"key_artist","params":{"key":123},"id":"tovarine-cli"})";

TEST(RequestWire, PostHeadAndBody) {
    StandInDaemon d({reply_with(raw_reply("HTTP/1.1 200 OK", {}, "{}"))});
    // Guards the literal "Content-Length: 80" below: an edit to the body constant stops here, not
    // in a confusing head mismatch.
    ASSERT_EQ(kKeyArtistBody.size(), 80u);
    auto r = post(d.url(), kKeyArtistBody);
    ASSERT_TRUE(r) << r.error().display();
    auto reqs = d.requests();
    ASSERT_EQ(reqs.size(), 1u);
    // The head is compared as one text, so the order, letter case and spacing of its lines are
    // fixed along with their values.
    EXPECT_EQ(reqs[0].head,
              "POST / HTTP/1.1\r\n"
              "Host: 127.0.0.1:" + port_of(d) + "\r\n"
              "User-Agent: tovarine-cli/v1.0.0\r\n"
              "Accept: */*\r\n"
              "Content-Type: application/json\r\n"
              "accept-encoding: gzip\r\n"
              "Content-Length: 80\r\n"
              "\r\n");
    EXPECT_EQ(reqs[0].body, kKeyArtistBody);
}

TEST(RequestWire, AuthorizationStandsBeforeContentType) {
    StandInDaemon d({reply_with(raw_reply("HTTP/1.1 200 OK", {}, "{}"))});
    // The request is built by hand because post() sets Content-Type itself and has no way to put
    // another header before it.
    auto req = transport::http_post(make_agent(), d.url());
    transport::http_set_header(req, "authorization", "Basic dXNlcjpwYXNz");
    transport::http_set_header(req, "Content-Type", "application/json");
    auto r = transport::http_send(std::move(req), "{}");
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(d.requests().at(0).head,
              "POST / HTTP/1.1\r\n"
              "Host: 127.0.0.1:" + port_of(d) + "\r\n"
              "User-Agent: tovarine-cli/v1.0.0\r\n"
              "Accept: */*\r\n"
              "authorization: Basic dXNlcjpwYXNz\r\n"
              "Content-Type: application/json\r\n"
              "accept-encoding: gzip\r\n"
              "Content-Length: 2\r\n"
              "\r\n");
}

TEST(RequestWire, ContentLengthCountsBytes) {
    StandInDaemon d({reply_with(raw_reply("HTTP/1.1 200 OK", {}, "{}"))});
    std::string_view body = "{\"a\":\"caf\xC3\xA9\"}";  // 13 bytes, 12 characters
    ASSERT_TRUE(post(d.url(), body));
    auto req = d.requests().at(0);
    // The line breaks on both sides make this match a whole line. A count of 12 characters would
    // leave the closing brace outside the declared body.
    EXPECT_NE(req.head.find("\r\nContent-Length: 13\r\n"), std::string::npos) << req.head;
    EXPECT_EQ(req.body, body);
}

TEST(RequestWire, QueryIsPartOfTheTarget) {
    StandInDaemon d({reply_with(raw_reply("HTTP/1.1 200 OK", {}, "{}"))});
    ASSERT_TRUE(post(d.url() + "/rpc?a=1"));
    EXPECT_EQ(d.requests().at(0).head.substr(0, 22), "POST /rpc?a=1 HTTP/1.1");
}

struct SetHeaderCase {
    std::vector<std::pair<std::string_view, std::string_view>> sets;
    std::vector<std::string_view> lines;
};

TEST(RequestWire, SetHeaderReplacesTheExactNameOnly) {
    // A name set again in the same letter case loses its old line, and the new one goes to the
    // end: A, B, A leaves B: 2, A: 3. A name in another case is a separate header. Names starting
    // with X- or x- are added each time and replace nothing.
    const SetHeaderCase cases[] = {
        {{{"A", "1"}, {"A", "2"}}, {"A: 2"}},
        {{{"A", "1"}, {"a", "2"}}, {"A: 1", "a: 2"}},
        {{{"X-A", "1"}, {"X-A", "2"}}, {"X-A: 1", "X-A: 2"}},
        {{{"x-a", "1"}, {"x-a", "2"}}, {"x-a: 1", "x-a: 2"}},
        {{{"A", "1"}, {"B", "2"}, {"A", "3"}}, {"B: 2", "A: 3"}},
    };
    for (const auto& c : cases) {
        // Nothing is sent here; the header list is read straight from the request. The views in
        // got point into that list, so req must stay unchanged until the comparison.
        auto req = transport::http_post(make_agent(), "http://h");
        for (auto [n, v] : c.sets) transport::http_set_header(req, n, v);
        std::vector<std::string_view> got;
        for (const auto& h : req.headers) got.push_back(h.line);
        EXPECT_EQ(got, c.lines);
    }
}

// The client's own lines step aside for headers the request already holds
// (names compared without regard to case); values are sent trimmed.
TEST(RequestWire, HeadersTheRequestAlreadyHolds) {
    struct Case {
        std::vector<std::pair<std::string_view, std::string_view>> sets;
        std::string_view head;  // {port} stands for the daemon's port
    };
    // A Range header also keeps the client from adding accept-encoding, although the caller set
    // none. A content-length from the caller stays at its place among the caller's headers, and
    // the client adds no second one.
    const Case cases[] = {
        {{{"host", "elsewhere"}, {"user-agent", "other/1"}, {"ACCEPT", "text/plain"}},
         "POST / HTTP/1.1\r\nhost: elsewhere\r\nuser-agent: other/1\r\nACCEPT: text/plain\r\n"
         "accept-encoding: gzip\r\nContent-Length: 2\r\n\r\n"},
        {{{"Accept-Encoding", "identity"}}, "POST / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                                            "User-Agent: tovarine-cli/v1.0.0\r\nAccept: */*\r\n"
                                            "Accept-Encoding: identity\r\nContent-Length: 2\r\n\r\n"},
        {{{"Range", "bytes=0-"}}, "POST / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                                  "User-Agent: tovarine-cli/v1.0.0\r\nAccept: */*\r\n"
                                  "Range: bytes=0-\r\nContent-Length: 2\r\n\r\n"},
        {{{"content-length", "2"}, {"X-A", " \t v \t "}}, "POST / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                                                           "User-Agent: tovarine-cli/v1.0.0\r\nAccept: */*\r\n"
                                                           "content-length: 2\r\nX-A: v\r\n"
                                                           "accept-encoding: gzip\r\n\r\n"},
    };
    for (const auto& c : cases) {
        StandInDaemon d({reply_with(raw_reply("HTTP/1.1 200 OK", {}, "{}"))});
        auto req = transport::http_post(make_agent(), d.url());
        for (auto [n, v] : c.sets) transport::http_set_header(req, n, v);
        ASSERT_TRUE(transport::http_send(std::move(req), "{}"));
        std::string expected(c.head);
        // The 6 is the length of "{port}". The first case brings its own host and has no
        // placeholder, so the search may find nothing.
        if (auto p = expected.find("{port}"); p != std::string::npos) expected.replace(p, 6, port_of(d));
        EXPECT_EQ(d.requests().at(0).head, expected);
    }
}

TEST(RequestWire, RedirectBecomesGetWithoutBodyOrCredential) {
    StandInDaemon d;
    // The Set-Cookie of this reply must not come back as a Cookie line in the second request, nor
    // may the Cookie set by the caller.
    d.add(reply_with(raw_reply("HTTP/1.1 302 Found", {"Location: /next?q=1", "Set-Cookie: a=1"}, "")));
    d.add(reply_with(raw_reply("HTTP/1.1 200 OK", {}, "{}")));
    auto req = transport::http_post(make_agent(), d.url());
    transport::http_set_header(req, "authorization", "Basic c2VjcmV0");
    transport::http_set_header(req, "Content-Type", "application/json");
    transport::http_set_header(req, "Cookie", "c=1");
    auto r = transport::http_send(std::move(req), "{\"x\":1}");
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->url, d.url() + "/next?q=1");
    // The history holds the address that was left, with the "/" path filled in; the final address
    // is in url.
    EXPECT_EQ(r->history, std::vector<std::string>{d.url() + "/"});
    auto reqs = d.requests();
    ASSERT_EQ(reqs.size(), 2u);
    // The follow-up keeps Content-Type although it has no body, but loses authorization, Cookie
    // and Content-Length.
    EXPECT_EQ(reqs[1].head,
              "GET /next?q=1 HTTP/1.1\r\n"
              "Host: 127.0.0.1:" + port_of(d) + "\r\n"
              "User-Agent: tovarine-cli/v1.0.0\r\n"
              "Accept: */*\r\n"
              "Content-Type: application/json\r\n"
              "accept-encoding: gzip\r\n"
              "\r\n");
    EXPECT_EQ(reqs[1].body, "");
}

TEST(RequestWire, RedirectMethodByStatus) {
    struct Case {
        std::string_view status_line;
        int final_status;
        std::size_t requests;
    };
    const Case cases[] = {
        {"HTTP/1.1 301 Moved Permanently", 200, 2},
        {"HTTP/1.1 303 See Other", 200, 2},
        {"HTTP/1.1 307 Temporary Redirect", 307, 1},  // a POST is not repeated
        {"HTTP/1.1 308 Permanent Redirect", 308, 1},
        {"HTTP/1.1 300 Multiple Choices", 300, 1},
        {"HTTP/1.1 304 Not Modified", 304, 1},
        {"HTTP/1.1 399 Odd", 399, 1},
    };
    for (const auto& c : cases) {
        StandInDaemon d;
        d.add(reply_with(raw_reply(c.status_line, {"Location: /next"}, "")));
        // Queued for each case, even where it should stay unused: a redirect followed by mistake
        // would then show as status 200 and two requests.
        d.add(reply_with(raw_reply("HTTP/1.1 200 OK", {}, "{}")));
        auto r = post(d.url());
        ASSERT_TRUE(r) << r.error().display();
        EXPECT_EQ(r->status, c.final_status) << c.status_line;
        EXPECT_EQ(d.requests().size(), c.requests) << c.status_line;
    }
}

// With no Location there is nowhere to go, so the 302 itself is returned as a successful send.
TEST(RequestWire, RedirectWithoutLocationIsTheReply) {
    StandInDaemon d({reply_with(raw_reply("HTTP/1.1 302 Found", {}, "{}"))});
    auto r = post(d.url());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 302);
}

TEST(RequestWire, FourRedirectsThenAReply) {
    StandInDaemon d;
    for (int i = 1; i <= 4; ++i)
        d.add(reply_with(raw_reply("HTTP/1.1 302 Found", {"Location: /r" + std::to_string(i)}, "")));
    d.add(reply_with(raw_reply("HTTP/1.1 200 OK", {}, "{}")));
    auto r = post(d.url());
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(r->url, d.url() + "/r4");
    // Four addresses were left behind, and the fifth request, to /r4, gave the reply.
    EXPECT_EQ(r->history.size(), 4u);
}

TEST(RequestWire, RedirectTargetWithUserinfoGetsBasicAuthorization) {
    StandInDaemon d;
    d.add(reply_with(raw_reply("HTTP/1.1 302 Found", {"Location: http://u:p@127.0.0.1:" + port_of(d) + "/in"}, "")));
    d.add(reply_with(raw_reply("HTTP/1.1 200 OK", {}, "{}")));
    ASSERT_TRUE(post(d.url()));
    auto head = d.requests().at(1).head;
    // The value dTpw is the Base64 form of "u:p" from the Location. Index 1 is the follow-up
    // request; the first one carried no credentials.
    EXPECT_NE(head.find("\r\nAuthorization: Basic dTpw\r\n"), std::string::npos) << head;
}

TEST(RequestWire, HttpProxyGetsTheAbsoluteTarget) {
    struct Case {
        std::string_view url;
        std::string_view first_lines;
    };
    // Names under .invalid are reserved and never resolve, so a reply proves that the client
    // connected to the proxy and left the host name to it. The default port 80 is dropped from
    // both the target and Host, while 18425 stays in both. A URL without a path gets "/".
    const Case cases[] = {
        {"http://daemon.invalid:18425", "POST http://daemon.invalid:18425/ HTTP/1.1\r\nHost: daemon.invalid:18425\r\n"},
        {"http://daemon.invalid:80/rpc", "POST http://daemon.invalid/rpc HTTP/1.1\r\nHost: daemon.invalid\r\n"},
    };
    for (const auto& c : cases) {
        StandInDaemon proxy({reply_with(raw_reply("HTTP/1.1 200 OK", {}, "{}"))});
        auto agent = make_agent();
        // The agent is made anew for each case, as the proxy's port belongs to that case's daemon.
        agent->proxy = transport::ParsedProxy{transport::ProxyProtocol::HTTP, "127.0.0.1", proxy.port(), "u", "p"};
        auto r = post(std::string(c.url), "{}", agent);
        ASSERT_TRUE(r) << r.error().display();
        const std::string head = proxy.requests().at(0).head;
        // Only the request line and Host are compared; the prefix length comes from the case
        // itself.
        EXPECT_EQ(head.substr(0, c.first_lines.size()), c.first_lines);
        // The proxy's credentials are for tunnels only.
        EXPECT_EQ(head.find("Proxy-Authorization"), std::string::npos);
    }
}

TEST(RequestWire, CredentialTextIsWiped) {
    std::string secret = "Basic c2VjcmV0";
    // The space is reserved before data() is read, because growing the string later could move it
    // and leave the pointer stale.
    secret.reserve(64);
    const char* data = secret.data();
    const std::size_t cap = secret.capacity();
    tov::secure_wipe(secret);
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(secret.data(), data);  // the same buffer, now zeros
    for (std::size_t i = 0; i < cap; ++i) EXPECT_EQ(data[i], '\0');
}

}  // namespace
}  // namespace tov::test
