// The byte streams the HTTP client talks over. A plain TCP connection is the
// bottom layer; a proxy tunnel, a SOCKS handshake and TLS are layered over a
// Stream of their own, so the request and reply code sees only this
// interface. Every wait is bounded by an optional deadline on non-blocking
// sockets: the program needs no thread for its time limits.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/socket.hpp"
#include "transport/transport_error.hpp"
#include "support/result.hpp"

namespace tov::transport {

using Clock = std::chrono::steady_clock;
// No deadline: waits without limit.
using Deadline = platform::Deadline;

class Stream {
public:
    virtual ~Stream() = default;
    // Reads at least one byte, at most n; 0 means the peer ended the stream.
    // A deadline that has passed before the read gives "timed out reading
    // response"; one that passes while waiting, the system's time-out error.
    virtual Result<std::size_t, IoError> read_some(char* buf, std::size_t n, Deadline deadline) = 0;
    // Writes every byte or fails.
    virtual Result<void, IoError> write_all(std::string_view bytes, Deadline deadline) = 0;
};

class TcpStream final : public Stream {
public:
    explicit TcpStream(platform::TcpSocket socket) : socket_(std::move(socket)) {}

    Result<std::size_t, IoError> read_some(char* buf, std::size_t n, Deadline deadline) override;
    Result<void, IoError> write_all(std::string_view bytes, Deadline deadline) override;

private:
    platform::TcpSocket socket_;
};

// Resolves host (an IPv6 address may stand in brackets) and port with the
// system resolver, in the resolver's order.
Result<std::vector<platform::SocketAddress>, platform::SocketError> resolve_host(std::string_view host,
                                                                                 std::uint16_t port);

// One TCP connection attempt, bounded by `left`. Gives a connected
// non-blocking socket with TCP no-delay on. Failures: "connection timed
// out", "cannot set a 0 duration timeout" (nothing left) or the system
// error of the attempt.
Result<std::unique_ptr<TcpStream>, IoError> connect_address(const platform::SocketAddress& addr, Clock::duration left);

// A stream with a read buffer: the reply head is read line by line and the
// body continues from the bytes that came with the head.
class BufferedStream {
public:
    explicit BufferedStream(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}

    Stream& stream() { return *stream_; }
    // Bytes read but not consumed.
    std::string_view pending() const { return {buf_.get() + begin_, end_ - begin_}; }
    void consume(std::size_t n) { begin_ += n; }
    // Reads more bytes into the buffer; gives how many (0 at the end).
    Result<std::size_t, IoError> fill(Deadline deadline);

private:
    static constexpr std::size_t kCapacity = 64 * 1024;
    std::unique_ptr<Stream> stream_;
    // Made at the first fill and never zero-filled: each read writes the
    // bytes it gives, and a small reply touches only the memory it needs.
    std::unique_ptr<char[]> buf_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace tov::transport
