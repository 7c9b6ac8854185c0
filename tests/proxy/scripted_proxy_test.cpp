// Byte-level rows of the proxy steps, against a scripted stand-in proxy,
// through the client's send.
#include <gtest/gtest.h>

#include <regex>

#include "transport/proxy_http.hpp"
#include "transport/proxy_socks.hpp"
#include "harness/daemon.hpp"
#include "harness/peers.hpp"
#include "http/http_test_support.hpp"

namespace tov::test {
namespace {

using namespace std::chrono_literals;
using transport::ProxyProtocol;

// A complete JSON-RPC reply; getting it back unchanged shows that no handshake byte was left in
// front of the HTTP reply.
const std::string kNullBody = R"({"jsonrpc":"2.0","result":null,"id":"tovarine-cli"})";
const std::string kReply = raw_reply("HTTP/1.1 200 OK", {}, kNullBody);

// The daemon's URL the proxy is asked for; nothing listens there.
const std::string kHttpTarget = "http://127.0.0.1:18425";
// The same port by name, for the rows where the client has to resolve the name or pass it on.
const std::string kNameTarget = "http://localhost:18425";
// With an https URL an HTTP proxy is asked for a CONNECT tunnel instead of being sent the request
// itself.
const std::string kHttpsTarget = "https://localhost:18425";
// 18425 in network order.
constexpr int kPortHi = 0x47, kPortLo = 0xF9;

// Absent and empty credentials are different cases: nullopt means none were given, while "" is a
// value that the SOCKS5 checks refuse and the CONNECT header accepts.
std::shared_ptr<transport::HttpAgent> via(ProxyProtocol protocol, const ScriptedPeer& proxy,
                                    std::optional<std::string> user = std::nullopt,
                                    std::optional<std::string> password = std::nullopt) {
    auto agent = make_agent();
    // The parsed form is set directly, so these tests do not depend on how a proxy URL is read.
    agent->proxy = transport::ParsedProxy{protocol, "127.0.0.1", proxy.port(), std::move(user), std::move(password)};
    return agent;
}

// The send's outcome: the reply body, or "error: " and the error text.
std::string outcome(const std::string& url, std::shared_ptr<transport::HttpAgent> agent) {
    auto r = post(url, "{}", std::move(agent));
    // A failure before the reply's head gives "error: ", one while reading the body gives "body
    // error: ", so a test cannot mistake one for the other.
    if (!r) return "error: " + r.error().display();
    auto body = transport::http_read_body_string(std::move(r.value()));
    return body ? body.value() : "body error: " + body.error().display();
}

std::string connect_error(const std::string& url, const std::string& text) {
    return "error: " + url + "/: Connection Failed: Connect error: " + text;
}

// ---- SOCKS4 and SOCKS4A -----------------------------------------------------

const std::string kGranted4 = bytes({0, 90, 0, 0, 0, 0, 0, 0});

TEST(Socks4, AddressRequestThenTheExchange) {
    // The outer list holds connections, the inner one the steps of a connection in order. Nine
    // bytes are the whole request: version, command, two of port, four of address and the zero
    // that ends an empty user id.
    ScriptedPeer proxy({{PeerStep::read(9), PeerStep::send(kGranted4), PeerStep::read_request(), PeerStep::send(kReply)}});
    EXPECT_EQ(outcome(kHttpTarget, via(ProxyProtocol::SOCKS4, proxy)), kNullBody);
    const std::string sent = proxy.received().at(0);
    // Version 4, command 1 (connect), the port before the address, then the empty user id.
    EXPECT_EQ(sent.substr(0, 9), bytes({4, 1, kPortHi, kPortLo, 127, 0, 0, 1, 0}));
    // Behind the handshake, the request as to the daemon itself.
    EXPECT_EQ(sent.substr(9, 16), "POST / HTTP/1.1\r");
}

TEST(Socks4, NameIsResolvedToItsFirstIpv4Address) {
    // "localhost" may resolve to ::1 first; SOCKS4 gets 127.0.0.1 all the same.
    ScriptedPeer proxy({{PeerStep::read(9), PeerStep::send(kGranted4), PeerStep::read_request(), PeerStep::send(kReply)}});
    EXPECT_EQ(outcome(kNameTarget, via(ProxyProtocol::SOCKS4, proxy)), kNullBody);
    // The same nine bytes as for the address target: the name itself does not appear on the wire.
    EXPECT_EQ(proxy.received().at(0).substr(0, 9), bytes({4, 1, kPortHi, kPortLo, 127, 0, 0, 1, 0}));
}

TEST(Socks4a, NameForm) {
    // 19 bytes: the nine of the address form, the nine letters of "localhost" and a closing zero.
    ScriptedPeer proxy(
        {{PeerStep::read(19), PeerStep::send(kGranted4), PeerStep::read_request(), PeerStep::send(kReply)}});
    EXPECT_EQ(outcome(kNameTarget, via(ProxyProtocol::SOCKS4A, proxy)), kNullBody);
    EXPECT_EQ(proxy.received().at(0).substr(0, 19),
              bytes({4, 1, kPortHi, kPortLo, 0, 0, 0, 1, 0}) + "localhost" + std::string(1, '\0'));
}

TEST(Socks4a, AddressStaysAnAddress) {
    // With a literal address there is nothing to resolve, so SOCKS4A sends the plain SOCKS4 form
    // and nine bytes suffice.
    ScriptedPeer proxy({{PeerStep::read(9), PeerStep::send(kGranted4), PeerStep::read_request(), PeerStep::send(kReply)}});
    EXPECT_EQ(outcome(kHttpTarget, via(ProxyProtocol::SOCKS4A, proxy)), kNullBody);
    EXPECT_EQ(proxy.received().at(0).substr(0, 9), bytes({4, 1, kPortHi, kPortLo, 127, 0, 0, 1, 0}));
}

// Shared by the SOCKS and CONNECT rows. For SOCKS the text is only the detail, which connect_error
// completes; for CONNECT it is the whole outcome.
struct ReplyCase {
    std::string reply;  // what the proxy answers, then it closes
    std::string text;
};

TEST(Socks4, ReplyRows) {
    // The reply's version byte must be 0, not the 4 of the request, so the first row fails
    // although its code is 90. Only 90 grants; 91 to 93 have texts of their own and other codes
    // share one. The last two rows close before the eight bytes are complete.
    const ReplyCase cases[] = {
        {bytes({4, 90, 0, 0, 0, 0, 0, 0}), "invalid response version"},
        {bytes({0, 91, 0, 0, 0, 0, 0, 0}), "request rejected or failed"},
        {bytes({0, 92, 0, 0, 0, 0, 0, 0}),
         "request rejected because SOCKS server cannot connect to idnetd on the client"},
        {bytes({0, 93, 0, 0, 0, 0, 0, 0}),
         "request rejected because the client program and identd report different user-ids"},
        {bytes({0, 94, 0, 0, 0, 0, 0, 0}), "invalid response code"},
        {bytes({0, 0, 0, 0, 0, 0, 0, 0}), "invalid response code"},
        {bytes({0, 90, 0}), "failed to fill whole buffer"},
        {"", "failed to fill whole buffer"},
    };
    for (auto protocol : {ProxyProtocol::SOCKS4, ProxyProtocol::SOCKS4A})
        for (const auto& c : cases) {
            // The target is an address, so both protocols send the same nine bytes and one script
            // fits both.
            ScriptedPeer proxy({{PeerStep::read(9), PeerStep::send(c.reply), PeerStep::close()}});
            EXPECT_EQ(outcome(kHttpTarget, via(protocol, proxy)), connect_error(kHttpTarget, c.text))
                << static_cast<int>(protocol) << " " << c.text;
        }
}

TEST(Socks4, NoIpv6) {
    ScriptedPeer proxy({{PeerStep::hang()}});
    EXPECT_EQ(outcome("http://[::1]:18425", via(ProxyProtocol::SOCKS4, proxy)),
              connect_error("http://[::1]:18425", "SOCKS4 does not support IPv6"));
}

TEST(Socks4, UnknownName) {
    ScriptedPeer proxy({{PeerStep::hang()}});
    // The top-level name "invalid" is reserved and never resolves.
    const std::string url = "http://no-such-host.invalid:18425";
    const std::string text = outcome(url, via(ProxyProtocol::SOCKS4, proxy));
    // Only the start and the end are compared, because the resolver's wording in between can
    // differ between systems. rfind with position 0 finds the text at the very start or not at
    // all.
    EXPECT_EQ(text.rfind(connect_error(url, "DNS failure: "), 0), 0u) << text;
    EXPECT_TRUE(text.ends_with(")."));
}

// ---- SOCKS5 -------------------------------------------------------------------

const std::string kNoAuthChosen = bytes({5, 0});
// Success, followed by a bound address of type 1 (IPv4) and a port. The client has no use for
// their values but must read all ten bytes, or the rest would be taken for the start of the HTTP
// reply.
const std::string kSucceeded5 = bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x12, 0x34});
// The connect request for 127.0.0.1:18425.
const std::string kConnect5Ipv4 = bytes({5, 1, 0, 1, 127, 0, 0, 1, kPortHi, kPortLo});

TEST(Socks5, WithoutCredentials) {
    // Three bytes of greeting (version, one method, method 0), then ten of connect request: four
    // fixed, four of address, two of port.
    ScriptedPeer proxy({{PeerStep::read(3), PeerStep::send(kNoAuthChosen), PeerStep::read(10), PeerStep::send(kSucceeded5),
                         PeerStep::read_request(), PeerStep::send(kReply)}});
    EXPECT_EQ(outcome(kHttpTarget, via(ProxyProtocol::SOCKS5, proxy)), kNullBody);
    EXPECT_EQ(proxy.received().at(0).substr(0, 13), bytes({5, 1, 0}) + kConnect5Ipv4);
}

TEST(Socks5, NameFormAndPassword) {
    // Address type 3 puts a length byte before the name, here 9, and no zero after it: 5 + 9 + 2 =
    // 16 bytes.
    const std::string name_request = bytes({5, 1, 0, 3, 9}) + "localhost" + bytes({kPortHi, kPortLo});
    // The reads follow the client's three messages: a greeting with two methods (4), the
    // credentials with a length byte before each (1 + 1 + 5 + 1 + 6 = 14) and the request (16).
    // The final reply carries a name as bound address, so its size must come from its own length
    // byte.
    ScriptedPeer proxy({{PeerStep::read(4), PeerStep::send(bytes({5, 2})), PeerStep::read(14),
                         PeerStep::send(bytes({1, 0})), PeerStep::read(16),
                         PeerStep::send(bytes({5, 0, 0, 3, 4, 'h', 'o', 's', 't', 0, 80})), PeerStep::read_request(),
                         PeerStep::send(kReply)}});
    EXPECT_EQ(outcome(kNameTarget, via(ProxyProtocol::SOCKS5, proxy, "alice", "s3cret")), kNullBody);
    // 34 is the sum of the three messages, 4 + 14 + 16. The password message starts with its own
    // version, 1, not 5.
    EXPECT_EQ(proxy.received().at(0).substr(0, 34),
              bytes({5, 2, 0, 2}) + bytes({1, 5}) + "alice" + bytes({6}) + "s3cret" + name_request);
}

TEST(Socks5, ProxyMayChooseNoAuthenticationWhenCredentialsAreOffered) {
    // The greeting has four bytes because two methods are offered. After the proxy picks 0 the
    // next read is the connect request: a password message sent anyway would land in it.
    ScriptedPeer proxy({{PeerStep::read(4), PeerStep::send(kNoAuthChosen), PeerStep::read(10), PeerStep::send(kSucceeded5),
                         PeerStep::read_request(), PeerStep::send(kReply)}});
    EXPECT_EQ(outcome(kHttpTarget, via(ProxyProtocol::SOCKS5, proxy, "alice", "s3cret")), kNullBody);
}

TEST(Socks5, OnlyAUserOffersNoAuthentication) {
    // A user without a password does not count as credentials, so the greeting is the three-byte
    // one.
    ScriptedPeer proxy({{PeerStep::read(3), PeerStep::send(kNoAuthChosen), PeerStep::read(10), PeerStep::send(kSucceeded5),
                         PeerStep::read_request(), PeerStep::send(kReply)}});
    EXPECT_EQ(outcome(kHttpTarget, via(ProxyProtocol::SOCKS5, proxy, "alice")), kNullBody);
    EXPECT_EQ(proxy.received().at(0).substr(0, 3), bytes({5, 1, 0}));
}

TEST(Socks5, DomainNameTooLong) {
    // Five labels of 50 bytes, four dots and two bytes more: 256 bytes.
    const std::string label(50, 'a');
    const std::string host = label + "." + label + "." + label + "." + label + "." + label + "bb";
    ASSERT_EQ(host.size(), 256u);
    ScriptedPeer proxy({{PeerStep::hang()}});
    const std::string url = "http://" + host + ":18425";
    // 256 does not fit the single length byte, so the client must give up rather than send a
    // length that has wrapped to 0.
    EXPECT_EQ(outcome(url, via(ProxyProtocol::SOCKS5, proxy)), connect_error(url, "domain name too long"));
    // One byte shorter still fits the length byte.
    const std::string fits = host.substr(1);
    // Four fixed bytes and the length byte, the 255 of the name and two of port make 262.
    // Answering with code 5 shows that the request was sent in full: the error is now the proxy's
    // refusal, not the length.
    ScriptedPeer proxy2({{PeerStep::read(3), PeerStep::send(kNoAuthChosen), PeerStep::read(5 + 255 + 2),
                          PeerStep::send(bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})), PeerStep::close()}});
    const std::string url2 = "http://" + fits + ":18425";
    EXPECT_EQ(outcome(url2, via(ProxyProtocol::SOCKS5, proxy2)), connect_error(url2, "connection refused"));
}

TEST(Socks5, Ipv6Target) {
    // 22 bytes: four fixed, sixteen of address and two of port.
    ScriptedPeer proxy({{PeerStep::read(3), PeerStep::send(kNoAuthChosen), PeerStep::read(22), PeerStep::send(kSucceeded5),
                         PeerStep::read_request(), PeerStep::send(kReply)}});
    EXPECT_EQ(outcome("http://[::1]:18425", via(ProxyProtocol::SOCKS5, proxy)), kNullBody);
    // Skips the three-byte greeting. Type 4 is IPv6, and the brackets of the URL are gone: the
    // address goes out as raw bytes.
    EXPECT_EQ(proxy.received().at(0).substr(3, 22),
              bytes({5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, kPortHi, kPortLo}));
}

TEST(Socks5, GreetingRows) {
    // 0xFF is the proxy's way to refuse every offered method. Method 2 is an error here because no
    // credentials were given and so it was not offered; the same reply is accepted in the password
    // tests.
    const ReplyCase cases[] = {
        {bytes({4, 0}), "invalid response version"},
        {bytes({5, 0xFF}), "no acceptable auth methods"},
        {bytes({5, 2}), "unknown auth method"},
        {bytes({5, 1}), "unknown auth method"},
        {bytes({5}), "failed to fill whole buffer"},
    };
    for (const auto& c : cases) {
        ScriptedPeer proxy({{PeerStep::read(3), PeerStep::send(c.reply), PeerStep::close()}});
        EXPECT_EQ(outcome(kHttpTarget, via(ProxyProtocol::SOCKS5, proxy)), connect_error(kHttpTarget, c.text)) << c.text;
    }
}

TEST(Socks5, PasswordRows) {
    // The password step has version 1 and any status other than 0 is tested here as a failure. The
    // pair {5, 0}, right for the greeting, is wrong at this point.
    const ReplyCase cases[] = {
        {bytes({1, 1}), "password authentication failed"},
        {bytes({5, 0}), "invalid response version"},
        {bytes({1}), "failed to fill whole buffer"},
    };
    for (const auto& c : cases) {
        // With user "a" and password "b" the message is five bytes: 1, 1, 'a', 1, 'b'.
        ScriptedPeer proxy(
            {{PeerStep::read(4), PeerStep::send(bytes({5, 2})), PeerStep::read(5), PeerStep::send(c.reply), PeerStep::close()}});
        EXPECT_EQ(outcome(kHttpTarget, via(ProxyProtocol::SOCKS5, proxy, "a", "b")), connect_error(kHttpTarget, c.text))
            << c.text;
    }
}

TEST(Socks5, CredentialChecks) {
    struct Case {
        std::string user, password, text;
    };
    // Each length must fit one byte and may not be zero, so 1 to 255 is the valid range; the rows
    // try 0 and 256 for each field while the other one is valid.
    const Case cases[] = {
        {"", "pw", "invalid username"},
        {std::string(256, 'u'), "pw", "invalid username"},
        {"bob", "", "invalid password"},
        {"bob", std::string(256, 'p'), "invalid password"},
    };
    for (const auto& c : cases) {
        // No step answers, so the text cannot be the outcome of an authentication by the proxy.
        ScriptedPeer proxy({{PeerStep::hang()}});
        EXPECT_EQ(outcome(kHttpTarget, via(ProxyProtocol::SOCKS5, proxy, c.user, c.password)),
                  connect_error(kHttpTarget, c.text));
    }
}

TEST(Socks5, ConnectReplyRows) {
    // The rows go through the reply byte by byte: version, codes 1 to 8 with a text each, an
    // unassigned code, the reserved byte and the address type. The last two end early: six bytes
    // of ten, and a name announced with 10 bytes of which two come.
    const ReplyCase cases[] = {
        {bytes({4, 0, 0, 1, 0, 0, 0, 0, 0, 0}), "invalid response version"},
        {bytes({5, 1, 0, 1, 0, 0, 0, 0, 0, 0}), "general SOCKS server failure"},
        {bytes({5, 2, 0, 1, 0, 0, 0, 0, 0, 0}), "connection not allowed by ruleset"},
        {bytes({5, 3, 0, 1, 0, 0, 0, 0, 0, 0}), "network unreachable"},
        {bytes({5, 4, 0, 1, 0, 0, 0, 0, 0, 0}), "host unreachable"},
        {bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0}), "connection refused"},
        {bytes({5, 6, 0, 1, 0, 0, 0, 0, 0, 0}), "TTL expired"},
        {bytes({5, 7, 0, 1, 0, 0, 0, 0, 0, 0}), "command not supported"},
        {bytes({5, 8, 0, 1, 0, 0, 0, 0, 0, 0}), "address kind not supported"},
        {bytes({5, 9, 0, 1, 0, 0, 0, 0, 0, 0}), "unknown error"},
        {bytes({5, 0, 1, 1, 0, 0, 0, 0, 0, 0}), "invalid reserved byte"},
        {bytes({5, 0, 0, 2, 0, 0, 0, 0, 0, 0}), "unsupported address type"},
        {bytes({5, 0, 0, 1, 0, 0}), "failed to fill whole buffer"},
        {bytes({5, 0, 0, 3, 10, 'a', 'b'}), "failed to fill whole buffer"},
    };
    for (const auto& c : cases) {
        // Each reply comes after the full ten-byte request, so every row tests this last step and
        // not the greeting.
        ScriptedPeer proxy({{PeerStep::read(3), PeerStep::send(kNoAuthChosen), PeerStep::read(10), PeerStep::send(c.reply),
                             PeerStep::close()}});
        EXPECT_EQ(outcome(kHttpTarget, via(ProxyProtocol::SOCKS5, proxy)), connect_error(kHttpTarget, c.text)) << c.text;
    }
}

TEST(Socks, ProxyThatNeverAnswers) {
    for (auto protocol : {ProxyProtocol::SOCKS4, ProxyProtocol::SOCKS4A, ProxyProtocol::SOCKS5}) {
        ScriptedPeer proxy({{PeerStep::hang()}});
        auto agent = via(protocol, proxy);
        agent->connect_limit = 300ms;
        // A whole-request time limit does not shorten the set-up limit.
        agent->timeout = transport::TimeLimit{0, 50'000'000};
        // A steady clock, so that a change of the system time cannot spoil the measurement.
        const auto start = std::chrono::steady_clock::now();
        const std::string text = outcome(kHttpTarget, agent);
        // Had the 50 ms of the request limit applied, the failure would come well before this
        // bound.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
        std::smatch m;
        // The address in the text is the target's, not the proxy's. The number of milliseconds can
        // vary a little from run to run, so it is captured and checked as a range.
        ASSERT_TRUE(std::regex_match(text, m,
                                     std::regex("error: http://127.0.0.1:18425/: Connection Failed: Connect error: "
                                                "SOCKS proxy: 127.0.0.1:18425 timed out connecting after ([0-9]+)ms.")))
            << text;
        EXPECT_LE(std::stoi(m[1]), 300);
        EXPECT_GE(std::stoi(m[1]), 250);
    }
}

TEST(Socks, NothingListensAtTheProxy) {
    auto agent = make_agent();
    // The failure comes before any handshake, so the text is the system's own; 111 is Linux's
    // number for a refused connection.
    agent->proxy = transport::ParsedProxy{ProxyProtocol::SOCKS5, "127.0.0.1", closed_port(), {}, {}};
    EXPECT_EQ(outcome(kHttpTarget, agent), connect_error(kHttpTarget, "Connection refused (os error 111)"));
}

// A configured proxy port above 65535 names no port: the resolution fails
// rather than the number wrapping round to the stand-in's own port.
TEST(ProxyPort, AboveTheRangeIsNoPort) {
    for (ProxyProtocol protocol : {ProxyProtocol::HTTP, ProxyProtocol::SOCKS5}) {
        ScriptedPeer proxy({{PeerStep::read_request(), PeerStep::send(kReply)}});
        auto agent = make_agent();
        const std::uint32_t port = 65536u + proxy.port();
        agent->proxy = transport::ParsedProxy{protocol, "127.0.0.1", port, {}, {}};
        EXPECT_EQ(outcome(kHttpTarget, agent), "error: " + kHttpTarget + "/: Dns Failed: resolve dns name '127.0.0.1:" +
                                                   std::to_string(port) + "': invalid port value");
    }
}

// ---- the CONNECT tunnel -----------------------------------------------------

TEST(Tunnel, RequestBytes) {
    struct Case {
        std::optional<std::string> user, password;
        // Holds its own line end, so the case without credentials adds nothing at all to the
        // expected head.
        std::string auth_line;
    };
    // An empty password still produces the header; only absent credentials leave it out.
    const Case cases[] = {
        {std::nullopt, std::nullopt, ""},
        {"alice", "s3cret", "Proxy-Authorization: basic YWxpY2U6czNjcmV0\r\n"},
        {"alice", "", "Proxy-Authorization: basic YWxpY2U6\r\n"},
    };
    for (const auto& c : cases) {
        // Any refusal will do: it ends the exchange once the request has been recorded.
        ScriptedPeer proxy({{PeerStep::read_until("\r\n\r\n"), PeerStep::send("HTTP/1.1 403 Forbidden\r\n\r\n")}});
        // The outcome is dropped, as the reply rows below check it; this test is about what was
        // sent.
        outcome(kHttpsTarget, via(ProxyProtocol::HTTP, proxy, c.user, c.password));
        // Compares everything received, so the order of the headers counts and nothing may follow
        // the blank line before the proxy has answered.
        EXPECT_EQ(proxy.received().at(0),
                  "CONNECT localhost:18425 HTTP/1.1\r\nHost: localhost:18425\r\nUser-Agent: tovarine-cli/v1.0.0\r\n"
                  "Proxy-Connection: Keep-Alive\r\n" +
                      c.auth_line + "\r\n");
    }
}

TEST(Tunnel, DefaultPortIsWritten) {
    ScriptedPeer proxy({{PeerStep::read_until("\r\n\r\n"), PeerStep::close()}});
    // CONNECT needs a port in its target even when the URL leaves it out; for https that is 443.
    outcome("https://localhost", via(ProxyProtocol::HTTP, proxy));
    const std::string expected = "CONNECT localhost:443 HTTP/1.1\r\nHost: localhost:443\r\n";
    EXPECT_EQ(proxy.received().at(0).substr(0, expected.size()), expected);
}

TEST(Tunnel, ReplyRows) {
    const std::string refused = "error: https://localhost:18425/: Proxy failed to connect";
    const std::string unauthorized = "error: https://localhost:18425/: Provided proxy credentials are incorrect";
    // Both 401 and 407 mean bad credentials, and more than one space before the code is allowed.
    // Another refusal code, a missing code and an empty reply all end in the general text. The
    // last two rows carry 200 yet fail, as a status alone is not enough without the end of the
    // head.
    const ReplyCase cases[] = {
        {"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", unauthorized},
        {"HTTP/1.0 401 Unauthorized\r\nX: y\r\n\r\n", unauthorized},
        {"HTTP/1.1   407\r\n\r\n", unauthorized},
        {"HTTP/1.1 403 Forbidden\r\n\r\n", refused},
        {"HTTP/1.1 502 Bad Gateway\r\n\r\n", refused},
        {"HTTP/1.1\r\n\r\n", refused},
        {"\r\n\r\n", refused},
        {"", refused},
        // A head that never ends does not open the tunnel.
        {"HTTP/1.1 200 Connection established\r\n", refused},
        // Nor one that runs past the bound of the head.
        {"HTTP/1.1 200 Connection established\r\nX-Long: " + std::string(transport::kTunnelHeadLimit, 'a'), refused},
    };
    for (const auto& c : cases) {
        // The whole request is read before the reply goes out, so closing does not cut off a
        // client that is still writing.
        ScriptedPeer proxy({{PeerStep::read_until("\r\n\r\n"), PeerStep::send(c.reply), PeerStep::close()}});
        EXPECT_EQ(outcome(kHttpsTarget, via(ProxyProtocol::HTTP, proxy)), c.text) << c.reply;
    }
}

// After the head, the client starts TLS in the tunnel: the stand-in takes
// the first bytes of the handshake and closes.
std::string tunnel_then_tls(PeerScript reply, std::string* after_head = nullptr) {
    // Builds one connection: the CONNECT request, the steps of the caller, then five bytes, the
    // size of a TLS record header, and the close.
    PeerScript script = {PeerStep::read_until("\r\n\r\n")};
    for (auto& s : reply) script.push_back(std::move(s));
    script.push_back(PeerStep::read(5));
    script.push_back(PeerStep::close());
    ScriptedPeer proxy({std::move(script)});
    std::string text = outcome(kHttpsTarget, via(ProxyProtocol::HTTP, proxy));
    if (after_head) {
        // The recording starts with the CONNECT request, so the first blank line is its end, and
        // the four bytes skipped are that line's own.
        const std::string got = proxy.received().at(0);
        *after_head = got.substr(got.find("\r\n\r\n") + 4);
    }
    return text;
}

// This text proves the tunnel was opened: the end of file is met in the TLS handshake, after the
// reply was accepted.
const std::string kTlsEof =
    "error: https://localhost:18425/: Connection Failed: tls connection init failed: unexpected end of file";

TEST(Tunnel, ReplyOfExactlyTheOldBufferSize) {
    std::string head = "HTTP/1.1 200 Connection established\r\nX-Pad: ";
    // The head so far has 44 bytes and the blank line takes 4, so 208 letters fill it up to 256.
    head += std::string(256 - head.size() - 4, 'p') + "\r\n\r\n";
    ASSERT_EQ(head.size(), 256u);
    std::string after;
    // The blank line ends exactly at byte 256, so it must be noticed there without waiting for
    // another byte.
    EXPECT_EQ(tunnel_then_tls({PeerStep::send(head)}, &after), kTlsEof);
    // A TLS handshake record.
    EXPECT_EQ(after.substr(0, 2), bytes({0x16, 0x03}));
}

TEST(Tunnel, ReplySplitAcrossPackets) {
    std::string after;
    // The cuts fall inside a word and between the two line ends that form the blank line, so the
    // end must be recognized across separate reads. The pauses keep the pieces from arriving
    // together.
    EXPECT_EQ(tunnel_then_tls({PeerStep::send("HTTP/1.1 200 Conn"), PeerStep::pause(50ms),
                               PeerStep::send("ection established\r\n"), PeerStep::pause(50ms), PeerStep::send("\r\n")},
                              &after),
              kTlsEof);
    EXPECT_EQ(after.substr(0, 2), bytes({0x16, 0x03}));
}

TEST(Tunnel, ReplyWithBareLineFeeds) {
    // Two line feeds without carriage returns also end the head, and a version 1.0 reply opens the
    // tunnel.
    EXPECT_EQ(tunnel_then_tls({PeerStep::send("HTTP/1.0 200 OK\n\n")}), kTlsEof);
}

TEST(Tunnel, TimeLimitWhileWaitingForTheReply) {
    ScriptedPeer proxy({{PeerStep::read_until("\r\n\r\n"), PeerStep::hang()}});
    auto agent = via(ProxyProtocol::HTTP, proxy);
    // 200 ms, given in nanoseconds. Unlike in the SOCKS set-up above, the whole-request limit does
    // apply to this wait, and the error is a network error rather than a connect error.
    agent->timeout = transport::TimeLimit{0, 200'000'000};
    EXPECT_EQ(outcome(kHttpsTarget, agent), "error: https://localhost:18425/: Network Error: Connection timed out (os error 110)");
}

TEST(Tunnel, ServerNameThatIsNoDnsName) {
    ScriptedPeer proxy({{PeerStep::read_until("\r\n\r\n"), PeerStep::send("HTTP/1.1 200 OK\r\n\r\n"), PeerStep::hang()}});
    EXPECT_EQ(outcome("https://a..b:18425", via(ProxyProtocol::HTTP, proxy)),
              "error: https://a..b:18425/: Dns Failed: parsing 'a..b': invalid dns name");
}

// With an http URL the request itself goes to the proxy, in absolute form,
// without the proxy's credentials.
TEST(ForwardProxy, AbsoluteTargetWithoutCredentials) {
    ScriptedPeer proxy({{PeerStep::read_request(), PeerStep::send(kReply)}});
    EXPECT_EQ(outcome(kHttpTarget, via(ProxyProtocol::HTTP, proxy, "alice", "s3cret")), kNullBody);
    const std::string got = proxy.received().at(0);
    EXPECT_EQ(got.substr(0, got.find("\r\n")), "POST http://127.0.0.1:18425/ HTTP/1.1");
    // The first letter is left out so that the search finds the header with a capital or a small
    // "p".
    EXPECT_EQ(got.find("roxy-Authorization"), std::string::npos);
}

// ---- the handshake bytes ------------------------------------------------------

TEST(Socks4Request, Forms) {
    const unsigned char addr[4] = {10, 0, 0, 7};
    const unsigned char name_follows[4] = {0, 0, 0, 1};
    // Port 80 becomes the bytes 0 and 80, and without a name the request stops after the empty
    // user id.
    EXPECT_EQ(transport::socks4_request(80, addr), bytes({4, 1, 0, 80, 10, 0, 0, 7, 0}));
    // 443 is 1 * 256 + 187. The zero before 'e' ends the user id and the last one ends the name,
    // so both are needed.
    EXPECT_EQ(transport::socks4_request(443, name_follows, "ex"), bytes({4, 1, 1, 187, 0, 0, 0, 1, 0, 'e', 'x', 0}));
}

}  // namespace
}  // namespace tov::test
