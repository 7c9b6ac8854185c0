#include "transport/http_stream.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace tov::transport {
namespace {

// Milliseconds for poll, rounded up so that a wait never ends early.
int poll_millis(Clock::duration left) {
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    if (ms > INT_MAX) return INT_MAX;
    return static_cast<int>(ms < 0 ? 0 : ms);
}

// Waits until fd is ready for events. Gives an error when the deadline
// passes first: "timed out reading response" when it had passed already,
// the system's time-out error when it ran out while waiting.
Result<void, IoError> wait_ready(int fd, short events, const Deadline& deadline) {
    for (;;) {
        int timeout = -1;
        if (deadline) {
            auto left = *deadline - Clock::now();
            if (left <= Clock::duration::zero()) return fail(IoError::text(kTimedOutText));
            timeout = poll_millis(left);
        }
        pollfd pfd{fd, events, 0};
        int r = ::poll(&pfd, 1, timeout);
        if (r > 0) return {};
        if (r == 0) {
            if (deadline && Clock::now() >= *deadline) return fail(IoError::system(ETIMEDOUT));
            continue;
        }
        if (errno != EINTR) return fail(IoError::system(errno));
    }
}

}  // namespace

TcpStream::~TcpStream() {
    if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t, IoError> TcpStream::read_some(char* buf, std::size_t n, Deadline deadline) {
    if (deadline && *deadline <= Clock::now()) return fail(IoError::text(kTimedOutText));
    for (;;) {
        ssize_t r = ::recv(fd_, buf, n, 0);
        if (r >= 0) return static_cast<std::size_t>(r);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return fail(IoError::system(errno));
        auto ready = wait_ready(fd_, POLLIN, deadline);
        if (!ready) return fail(std::move(ready).error());
    }
}

Result<void, IoError> TcpStream::write_all(std::string_view bytes, Deadline deadline) {
    if (deadline && *deadline <= Clock::now()) return fail(IoError::text(kTimedOutText));
    while (!bytes.empty()) {
        ssize_t r = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (r >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(r));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return fail(IoError::system(errno));
        auto ready = wait_ready(fd_, POLLOUT, deadline);
        if (!ready) return fail(std::move(ready).error());
    }
    return {};
}

Result<std::vector<SocketAddress>, ResolveFailure> resolve_host(std::string_view host, std::uint16_t port) {
    std::string name(host);
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    std::string service = std::to_string(port);
    int rc = ::getaddrinfo(name.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) return fail(ResolveFailure{rc, errno});
    std::vector<SocketAddress> out;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
        SocketAddress a;
        std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
        a.length = ai->ai_addrlen;
        out.push_back(a);
    }
    ::freeaddrinfo(list);
    return out;
}

Result<std::unique_ptr<TcpStream>, IoError> connect_address(const SocketAddress& addr, Clock::duration left) {
    if (left == Clock::duration::zero()) return fail(IoError::text(kZeroTimeoutText));
    const auto deadline = Clock::now() + left;
    int fd = ::socket(addr.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return fail(IoError::system(errno));
    auto stream = std::make_unique<TcpStream>(fd);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr.storage), addr.length) != 0) {
        if (errno != EINPROGRESS && errno != EINTR) return fail(IoError::system(errno));
        for (;;) {
            auto rest = deadline - Clock::now();
            if (rest <= Clock::duration::zero()) return fail(IoError::text(kConnectTimedOutText));
            pollfd pfd{fd, POLLOUT, 0};
            int r = ::poll(&pfd, 1, poll_millis(rest));
            if (r > 0) break;
            if (r < 0 && errno != EINTR) return fail(IoError::system(errno));
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return fail(IoError::system(errno));
        if (err != 0) return fail(IoError::system(err));
    }
    // Small writes go out at once: the head and the body are each one write.
    int one = 1;
    if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) return fail(IoError::system(errno));
    return stream;
}

Result<std::size_t, IoError> BufferedStream::fill(Deadline deadline) {
    if (pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
    } else if (pos_ > 0 && pos_ >= buf_.size() / 2) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    constexpr std::size_t kChunk = 64 * 1024;
    std::size_t old = buf_.size();
    buf_.resize(old + kChunk);
    auto r = stream_->read_some(buf_.data() + old, kChunk, deadline);
    buf_.resize(old + (r ? r.value() : 0));
    return r;
}

}  // namespace tov::transport
