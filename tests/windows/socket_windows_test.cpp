// Windows Sockets behind platform/socket.hpp: resolving, a non-blocking
// connection to a listener of this test on the loopback, waits bounded by a
// deadline, and the system's texts of refused connections and time-outs.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/socket.hpp"
#include "windows/system_texts.hpp"

namespace tov::platform {
namespace {

using namespace std::chrono_literals;
using testing::AnyOfArray;

// Turns a span into a point in time, which is what wait() takes. The steady clock is not moved by
// changes to the system's time, and a negative span gives a deadline that has already passed.
std::chrono::steady_clock::time_point in(std::chrono::milliseconds ms) { return std::chrono::steady_clock::now() + ms; }

// A listening socket on 127.0.0.1, made with the plain Winsock calls.
class Listener {
public:
    Listener() {
        WSADATA data{};
        // Winsock calls fail until the process has started Winsock, and this class uses them
        // directly, possibly before any platform code has run.
        WSAStartup(MAKEWORD(2, 2), &data);
        s_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof a;
        // The port in the address is still 0, so bind lets the system choose a free one, and
        // getsockname then writes the chosen port back into a. The chain stops at the first
        // failure, so the reported error belongs to that call.
        if (bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s_, 4) != 0 ||
            getsockname(s_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            ADD_FAILURE() << "listener: " << WSAGetLastError();
        }
        port_ = ntohs(a.sin_port);
    }
    ~Listener() { close(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    std::uint16_t port() const { return port_; }
    // Waits until a client is there. The system completes connections for a listening socket on
    // its own, so a client can finish connecting before this is called on the same thread.
    SOCKET accept_one() { return accept(s_, nullptr, nullptr); }
    void close() {
        if (s_ != INVALID_SOCKET) closesocket(s_);
        s_ = INVALID_SOCKET;
    }

private:
    SOCKET s_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
};

SocketAddress loopback(std::uint16_t port) {
    SocketAddress a;
    a.ip[0] = 127;
    a.ip[3] = 1;
    a.port = port;
    return a;
}

// A socket connected to the address, or a failed test.
TcpSocket connected(const SocketAddress& to) {
    auto s = TcpSocket::open(to.family);
    EXPECT_TRUE(s.ok()) << s.error().text;
    auto started = s->start_connect(to);
    EXPECT_TRUE(started.ok()) << started.error().text;
    // A non-blocking connection may be done at once or still be under way. In the second case,
    // writable only says that the attempt has ended, and finish_connect tells how.
    if (started.ok() && *started == ConnectProgress::Pending) {
        auto waited = s->wait(WaitFor::Writable, in(5000ms));
        EXPECT_TRUE(waited.ok()) << waited.error().text;
        auto finished = s->finish_connect();
        EXPECT_TRUE(finished.ok()) << finished.error().text;
    }
    return std::move(s).value();
}

TEST(Resolve, GivesTheAddressesOfLiteralsAndNames) {
    auto v4 = resolve_tcp("127.0.0.1", 8080);
    ASSERT_TRUE(v4.ok()) << v4.error().text;
    ASSERT_EQ(v4->size(), 1u);
    EXPECT_EQ(v4->front().family, IpFamily::V4);
    EXPECT_EQ(v4->front().ip[0], 127);
    EXPECT_EQ(v4->front().ip[3], 1);
    EXPECT_EQ(v4->front().port, 8080);

    auto v6 = resolve_tcp("::1", 443);
    ASSERT_TRUE(v6.ok()) << v6.error().text;
    ASSERT_EQ(v6->size(), 1u);
    EXPECT_EQ(v6->front().family, IpFamily::V6);
    EXPECT_EQ(v6->front().ip[15], 1);

    auto name = resolve_tcp("localhost", 18425);
    ASSERT_TRUE(name.ok()) << name.error().text;
    // The name may stand for an IPv4 address, an IPv6 address or both, so neither the number nor
    // the family is checked.
    EXPECT_FALSE(name->empty());
}

TEST(TcpSocket, ExchangesBytesAndWaitsWithinADeadline) {
    Listener listener;
    TcpSocket client = connected(loopback(listener.port()));
    ASSERT_TRUE(client.set_no_delay().ok());
    const SOCKET server = listener.accept_one();
    ASSERT_NE(server, INVALID_SOCKET);

    // Nothing has come: the wait runs out at its deadline with the system's
    // time-out text.
    const auto start = std::chrono::steady_clock::now();
    auto waited = client.wait(WaitFor::Readable, in(200ms));
    ASSERT_FALSE(waited.ok());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_EQ(waited.error().kind, SocketErrorKind::TimedOut);
    EXPECT_THAT(waited.error().text, AnyOfArray(test::system_error_texts(10060)));
    // A deadline that has passed before the wait begins is no error but an outcome of its own,
    // unlike the time-out above.
    auto none = client.wait(WaitFor::Readable, in(-1ms));
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(*none, WaitOutcome::DeadlinePassed);

    auto wrote = client.write_some("ping");
    ASSERT_TRUE(wrote.ok()) << wrote.error().text;
    // Two layers: the result of the call, and inside it an optional holding the number of bytes.
    EXPECT_EQ(**wrote, 4u);
    char got[16] = {};
    EXPECT_EQ(recv(server, got, sizeof got, 0), 4);
    EXPECT_EQ(std::string(got, 4), "ping");

    send(server, "pong", 4, 0);
    ASSERT_TRUE(client.wait(WaitFor::Readable, in(5000ms)).ok());
    char buffer[16];
    auto read = client.read_some(buffer, sizeof buffer);
    ASSERT_TRUE(read.ok()) << read.error().text;
    ASSERT_TRUE(read->has_value());
    EXPECT_EQ(std::string(buffer, **read), "pong");

    // The peer ends the stream: a read of 0 bytes.
    closesocket(server);
    ASSERT_TRUE(client.wait(WaitFor::Readable, in(5000ms)).ok());
    auto end = client.read_some(buffer, sizeof buffer);
    ASSERT_TRUE(end.ok()) << end.error().text;
    // An empty optional would turn into 99 and fail, so only a real read of 0 bytes passes as the
    // end of the stream.
    EXPECT_EQ(end->value_or(99), 0u);
}

TEST(TcpSocket, AConnectionRefusedIsTheSystemsError) {
    std::uint16_t port = 0;
    {
        Listener gone;
        // The port is kept while the listener closes at the end of this block, which leaves a port
        // where nobody listens.
        port = gone.port();
    }
    auto s = TcpSocket::open(IpFamily::V4);
    ASSERT_TRUE(s.ok());
    auto started = s->start_connect(loopback(port));
    std::string text;
    // The refusal may come at once or only after waiting, so both ways are followed and lead to
    // the same check of the text.
    if (!started.ok()) {
        text = started.error().text;
    } else {
        ASSERT_EQ(*started, ConnectProgress::Pending);
        // The wait itself must succeed although the connection fails: it reports that the attempt
        // is over, and finish_connect brings the error.
        ASSERT_TRUE(s->wait(WaitFor::Writable, in(10000ms)).ok());
        auto finished = s->finish_connect();
        ASSERT_FALSE(finished.ok());
        text = finished.error().text;
    }
    EXPECT_THAT(text, AnyOfArray(test::system_error_texts(10061)));
}

}  // namespace
}  // namespace tov::platform
