/*
 * Carries bytes over a TCP socket under an optional deadline and buffers input for the reply
 * reader. A host is resolved to addresses, and connecting to one of them yields a TcpStream. Its
 * reads and writes try the socket first and wait only when it can't proceed. BufferedStream
 * refills from a stream and keeps its unread bytes between begin_ and end_.
 */
#include "transport/http_stream.hpp"

#include <cstring>

namespace tov::transport {
namespace {

// A wait for the socket, bounded by the deadline: "timed out reading
// response" when the deadline had passed already, the system's time-out
// error when it ran out while waiting.
Result<void, IoError> wait_ready(platform::TcpSocket& socket, platform::WaitFor what, const Deadline& deadline) {
    auto waited = socket.wait(what, deadline);
    if (!waited) return fail(IoError::system(std::move(waited).error()));
    if (waited.value() == platform::WaitOutcome::DeadlinePassed) return fail(IoError::text(kTimedOutText));
    return {};
}

}  // namespace

// A deadline already passed fails the call even when bytes are ready to be read.
Result<std::size_t, IoError> TcpStream::read_some(char* buf, std::size_t n, Deadline deadline) {
    if (deadline && *deadline <= Clock::now()) return fail(IoError::text(kTimedOutText));
    for (;;) {
        auto got = socket_.read_some(buf, n);
        if (!got) return fail(IoError::system(std::move(got).error()));
        // An empty optional means nothing could be read yet, so the loop waits and tries again. A
        // count of 0 is still a value and is returned; the body and line readers take it as the
        // end of the stream.
        if (got.value()) return *got.value();
        auto ready = wait_ready(socket_, platform::WaitFor::Readable, deadline);
        if (!ready) return fail(std::move(ready).error());
    }
}

Result<void, IoError> TcpStream::write_all(std::string_view bytes, Deadline deadline) {
    if (deadline && *deadline <= Clock::now()) return fail(IoError::text(kTimedOutText));
    while (!bytes.empty()) {
        auto put = socket_.write_some(bytes);
        if (!put) return fail(IoError::system(std::move(put).error()));
        if (put.value()) {
            // The socket may take only part of the bytes; the rest goes round again, with no wait
            // until a write makes no progress.
            bytes.remove_prefix(*put.value());
            continue;
        }
        auto ready = wait_ready(socket_, platform::WaitFor::Writable, deadline);
        if (!ready) return fail(std::move(ready).error());
    }
    return {};
}

Result<std::vector<platform::SocketAddress>, platform::SocketError> resolve_host(std::string_view host,
                                                                                 std::uint16_t port) {
    // An IPv6 literal loses its URL brackets before the lookup: "[::1]" becomes "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return platform::resolve_tcp(host, port);
}

Result<std::unique_ptr<TcpStream>, IoError> connect_address(const platform::SocketAddress& addr, Clock::duration left) {
    if (left == Clock::duration::zero()) return fail(IoError::text(kZeroTimeoutText));
    // The time left becomes a fixed point in time, so that opening the socket and starting the
    // connect count against it too.
    const auto deadline = Clock::now() + left;
    auto socket = platform::TcpSocket::open(addr.family);
    if (!socket) return fail(IoError::system(std::move(socket).error()));
    auto started = socket->start_connect(addr);
    if (!started) return fail(IoError::system(std::move(started).error()));
    if (started.value() == platform::ConnectProgress::Pending) {
        // Running out of time, before or while waiting, reads as the
        // attempt's own time-out.
        auto waited = socket->wait(platform::WaitFor::Writable, deadline);
        // A time-out reported as a socket error falls through to the next check, which gives it
        // the same text as a passed deadline.
        if (!waited && waited.error().kind != platform::SocketErrorKind::TimedOut)
            return fail(IoError::system(std::move(waited).error()));
        if (!waited || waited.value() == platform::WaitOutcome::DeadlinePassed)
            return fail(IoError::text(kConnectTimedOutText));
        // A writable socket only means that the attempt has ended, perhaps in failure; the outcome
        // is fetched here.
        auto made = socket->finish_connect();
        if (!made) return fail(IoError::system(std::move(made).error()));
    }
    // Small writes go out at once: the head and the body are each one write.
    auto no_delay = socket->set_no_delay();
    if (!no_delay) return fail(IoError::system(std::move(no_delay).error()));
    return std::make_unique<TcpStream>(std::move(socket.value()));
}

// Adds new bytes behind the unread ones and returns how many came. Views from an earlier pending()
// must not be used afterwards, since the bytes may move.
Result<std::size_t, IoError> BufferedStream::fill(Deadline deadline) {
    if (!buf_) buf_.reset(new char[kCapacity]);
    if (begin_ == end_) {
        begin_ = end_ = 0;
    } else if (begin_ > 0) {
        // Unread bytes slide to the front to make room behind them: with begin_ 100 and end_ 150,
        // 50 bytes move and end_ becomes 50. The ranges may overlap, hence memmove.
        std::memmove(buf_.get(), buf_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    auto r = stream_->read_some(buf_.get() + end_, kCapacity - end_, deadline);
    if (r) end_ += r.value();
    return r;
}

}  // namespace tov::transport
