// TCP connections: the system resolver, sockets that never block, and waits
// bounded by a deadline, so that no thread is needed for time limits. Every
// failure is a value carrying the system's own text, "{description} (os
// error N)", and the one kind a caller acts on. What a deadline means to the
// user (which text a time-out reads as) is left to the caller.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.hpp"

namespace tov::platform {

// No deadline: waits without limit.
using Deadline = std::optional<std::chrono::steady_clock::time_point>;

enum class IpFamily : std::uint8_t { V4, V6 };

// One address with its port, as the resolver gave it.
struct SocketAddress {
    IpFamily family = IpFamily::V4;
    // Network byte order; an IPv4 address fills the first 4 bytes.
    std::array<unsigned char, 16> ip{};
    std::uint16_t port = 0;
    // The interface a link-local IPv6 address belongs to (0: none).
    std::uint32_t scope_id = 0;
};

enum class SocketErrorKind : std::uint8_t {
    TimedOut,  // a wait ran out at its deadline
    Other,
};

struct SocketError {
    SocketErrorKind kind = SocketErrorKind::Other;
    std::string text;
};

template <class T>
using SocketResult = Result<T, SocketError>;

// Resolves a host name or an address literal (IPv6 without brackets) and a
// port with the system resolver, for TCP, in the resolver's order. A failure
// reads as the resolver's description with its code, "... (os error N)", or
// as the system error behind it.
SocketResult<std::vector<SocketAddress>> resolve_tcp(std::string_view host, std::uint16_t port);

enum class ConnectProgress : std::uint8_t { Connected, Pending };
enum class WaitFor : std::uint8_t { Readable, Writable };
enum class WaitOutcome : std::uint8_t { Ready, DeadlinePassed };

// A TCP socket in non-blocking mode, closed with the object. It is not
// inherited by programs started later, and a write to a peer that has gone
// fails with an error instead of ending the process.
class TcpSocket {
public:
    TcpSocket() noexcept = default;
    ~TcpSocket() {
        if (handle_ != kNoSocket) close_handle(handle_);
    }
    TcpSocket(TcpSocket&& other) noexcept : handle_(std::exchange(other.handle_, kNoSocket)) {}
    TcpSocket& operator=(TcpSocket&& other) noexcept {
        if (this != &other) {
            if (handle_ != kNoSocket) close_handle(handle_);
            handle_ = std::exchange(other.handle_, kNoSocket);
        }
        return *this;
    }
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    static SocketResult<TcpSocket> open(IpFamily family);

    // Starts connecting. A pending connection is made once the socket turns
    // writable; finish_connect then gives its outcome.
    SocketResult<ConnectProgress> start_connect(const SocketAddress& to);
    // The outcome of a pending connection: the system's error of the attempt.
    SocketResult<void> finish_connect();
    // Sends small writes at once instead of gathering them.
    SocketResult<void> set_no_delay();

    // Waits until the socket is ready or the deadline passes. DeadlinePassed:
    // the deadline had passed already when a wait was to begin. A wait that
    // runs out gives the system's time-out error (kind TimedOut); an
    // interrupted one goes on with the time left.
    SocketResult<WaitOutcome> wait(WaitFor what, const Deadline& deadline);

    // Reads at most n bytes: how many (0: the peer ended the stream), or none
    // when nothing has arrived yet. Interrupted reads are retried.
    SocketResult<std::optional<std::size_t>> read_some(char* buf, std::size_t n);
    // Writes what the system takes now: how many bytes, or none when it takes
    // nothing yet. Interrupted writes are retried.
    SocketResult<std::optional<std::size_t>> write_some(std::string_view bytes);

private:
    // The system's handle, wide enough for every system's socket type.
    static constexpr std::intptr_t kNoSocket = -1;
    explicit TcpSocket(std::intptr_t handle) noexcept : handle_(handle) {}
    static void close_handle(std::intptr_t handle) noexcept;
    std::intptr_t handle_ = kNoSocket;
};

}  // namespace tov::platform
