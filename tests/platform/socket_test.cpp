/*
 * Runs the TCP socket wrapper against real connections on the loopback address, plus address
 * lookup with literals that need no name server. connect_to takes a socket through opening,
 * connecting and switching off the send delay, and hands back the first error as text, so a test
 * can compare it with "" or with the expected failure. The exchange test then uses the connected
 * socket with a peer that follows a fixed script, first for data and then for silence.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "harness/daemon.hpp"
#include "harness/peers.hpp"
#include "platform/socket.hpp"

namespace tov::platform {
namespace {

using namespace std::chrono_literals;
using test::PeerStep;

// A negative span gives a deadline that has already passed, which the exchange test uses on
// purpose.
std::chrono::steady_clock::time_point in(std::chrono::milliseconds ms) { return std::chrono::steady_clock::now() + ms; }

SocketAddress loopback(std::uint16_t port) {
    SocketAddress a;
    a.ip[0] = 127;
    a.ip[3] = 1;
    a.port = port;
    return a;
}

TEST(Resolve, GivesTheAddressesOfLiterals) {
    auto v4 = resolve_tcp("127.0.0.1", 8080);
    ASSERT_TRUE(v4.ok()) << v4.error().text;
    ASSERT_EQ(v4->size(), 1u);
    EXPECT_EQ(v4->front().family, IpFamily::V4);
    EXPECT_EQ(v4->front().ip, loopback(0).ip);
    EXPECT_EQ(v4->front().port, 8080);

    auto v6 = resolve_tcp("::1", 443);
    ASSERT_TRUE(v6.ok()) << v6.error().text;
    ASSERT_EQ(v6->size(), 1u);
    EXPECT_EQ(v6->front().family, IpFamily::V6);
    std::array<unsigned char, 16> one{};
    one[15] = 1;
    EXPECT_EQ(v6->front().ip, one);
    EXPECT_EQ(v6->front().port, 443);
}

// Connects to 127.0.0.1 at the port; the error text of the first step that
// fails, or "" when the connection is made.
std::string connect_to(TcpSocket& socket, std::uint16_t port) {
    auto opened = TcpSocket::open(IpFamily::V4);
    if (!opened) return opened.error().text;
    socket = std::move(opened.value());
    auto started = socket.start_connect(loopback(port));
    if (!started) return started.error().text;
    // A connect that does not block may still be under way. The socket turns writable when the
    // attempt ends, whether it worked or not, so finish_connect has to be asked for the outcome. A
    // refusal can thus show up in start_connect or here, and both paths return its text.
    if (started.value() == ConnectProgress::Pending) {
        auto waited = socket.wait(WaitFor::Writable, in(5000ms));
        if (!waited) return waited.error().text;
        if (waited.value() != WaitOutcome::Ready) return "deadline passed";
        if (auto made = socket.finish_connect(); !made) return made.error().text;
    }
    if (auto no_delay = socket.set_no_delay(); !no_delay) return no_delay.error().text;
    return "";
}

TEST(TcpSocket, ExchangesBytesAndWaitsWithinADeadline) {
    // The peer answers only after it has got 4 bytes, then keeps the connection open without
    // sending, so the later reads meet silence and not the end of the stream.
    test::ScriptedPeer peer({{PeerStep::read(4), PeerStep::send("pong"), PeerStep::hang()}});
    TcpSocket socket;
    ASSERT_EQ(connect_to(socket, peer.port()), "");

    auto put = socket.write_some("ping");
    ASSERT_TRUE(put.ok()) << put.error().text;
    EXPECT_EQ(put.value(), std::optional<std::size_t>(4));

    std::string got;
    // TCP may deliver "pong" in pieces, and a read may find nothing even after a wait said Ready.
    // Both cases go round again.
    while (got.size() < 4) {
        auto ready = socket.wait(WaitFor::Readable, in(5000ms));
        ASSERT_TRUE(ready.ok()) << ready.error().text;
        ASSERT_EQ(ready.value(), WaitOutcome::Ready);
        char buf[16];
        auto read = socket.read_some(buf, sizeof buf);
        ASSERT_TRUE(read.ok()) << read.error().text;
        if (read.value()) got.append(buf, *read.value());
    }
    EXPECT_EQ(got, "pong");

    // The peer now stays silent.
    char buf[16];
    auto nothing = socket.read_some(buf, sizeof buf);
    ASSERT_TRUE(nothing.ok()) << nothing.error().text;
    // No value means that nothing has arrived yet, which is not an error.
    EXPECT_EQ(nothing.value(), std::nullopt);
    // A deadline that lies in the past when wait is called is an ordinary outcome, while one that
    // runs out during the wait, as below, is an error of kind TimedOut.
    auto passed = socket.wait(WaitFor::Readable, in(-1ms));
    ASSERT_TRUE(passed.ok()) << passed.error().text;
    EXPECT_EQ(passed.value(), WaitOutcome::DeadlinePassed);
    auto ran_out = socket.wait(WaitFor::Readable, in(30ms));
    ASSERT_FALSE(ran_out.ok());
    EXPECT_EQ(ran_out.error().kind, SocketErrorKind::TimedOut);
    EXPECT_EQ(ran_out.error().text, "Connection timed out (os error 110)");
}

TEST(TcpSocket, AConnectionRefusedIsTheSystemsError) {
    TcpSocket socket;
    EXPECT_EQ(connect_to(socket, test::closed_port()), "Connection refused (os error 111)");
}

}  // namespace
}  // namespace tov::platform
