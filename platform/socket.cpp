/*
 * Carries TCP connections over POSIX descriptors that stay in non-blocking mode from creation to
 * close. An address from resolve_tcp decides the family given to open and then goes to
 * start_connect. When that gives Pending, the caller waits for Writable and asks finish_connect
 * for the outcome. Afterwards read_some and write_some move bytes, and an empty optional from
 * either sends the caller back to wait. Apart from waiting, only name resolution can block, and no
 * deadline bounds it.
 */
#include "platform/socket.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "platform/platform.hpp"
#include "platform/socket_addresses.hpp"

namespace tov::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

Failure<SocketError> system_failure(int errnum) {
    return fail(SocketError{SocketErrorKind::Other, os_error_text(errnum)});
}

// A resolver failure that is really a system call failure carries the
// system's own code; the others have the resolver's own description.
std::string resolver_error_text(int gai_code, int saved_errno) {
    if (gai_code == EAI_SYSTEM) return os_error_text(saved_errno);
    std::string out = gai_strerror(gai_code);
    out += " (os error ";
    out += std::to_string(gai_code);
    out += ')';
    return out;
}

// Milliseconds for poll, rounded up so that a wait never ends early.
int poll_millis(SteadyClock::duration left) {
    // With 0.3 ms left this gives 1; rounded down to 0, poll would return at once and wait would
    // spin until the deadline.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    // A longer wait is cut to INT_MAX ms, about 24 days; wait then sees that the deadline is still
    // ahead and polls again.
    if (ms > INT_MAX) return INT_MAX;
    return static_cast<int>(ms < 0 ? 0 : ms);
}

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

SocketResult<std::vector<SocketAddress>> resolve_tcp(std::string_view host, std::uint16_t port) {
    const std::string name(host);
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(name.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        // Read before the error text is built, since later calls may overwrite errno.
        const int saved_errno = errno;
        return fail(SocketError{SocketErrorKind::Other, resolver_error_text(rc, saved_errno)});
    }
    std::vector<SocketAddress> out = detail::socket_addresses_of(list);
    ::freeaddrinfo(list);
    return out;
}

void TcpSocket::close_handle(std::intptr_t handle) noexcept { ::close(fd_of(handle)); }

SocketResult<TcpSocket> TcpSocket::open(IpFamily family) {
    const int domain = family == IpFamily::V4 ? AF_INET : AF_INET6;
    // Both flags are set as the descriptor is created, so a program started by another thread at
    // that moment can't inherit it.
    const int fd = ::socket(domain, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return system_failure(errno);
    return TcpSocket(fd);
}

SocketResult<ConnectProgress> TcpSocket::start_connect(const SocketAddress& to) {
    const detail::NativeAddress address = detail::native_address_of(to);
    if (::connect(fd_of(handle_), address.get(), address.length) == 0)
        return ConnectProgress::Connected;
    // An interrupted connect goes on in the background, as a pending one does.
    if (errno == EINPROGRESS || errno == EINTR) return ConnectProgress::Pending;
    return system_failure(errno);
}

SocketResult<void> TcpSocket::finish_connect() {
    int err = 0;
    socklen_t len = sizeof err;
    // SO_ERROR reads 0 while the attempt is still running, so wait must have reported Writable
    // first. Reading it also clears it: a second call would no longer show the failure.
    if (::getsockopt(fd_of(handle_), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return system_failure(errno);
    if (err != 0) return system_failure(err);
    return {};
}

SocketResult<void> TcpSocket::set_no_delay() {
    int one = 1;
    if (::setsockopt(fd_of(handle_), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) return system_failure(errno);
    return {};
}

SocketResult<WaitOutcome> TcpSocket::wait(WaitFor what, const Deadline& deadline) {
    const short events = what == WaitFor::Readable ? POLLIN : POLLOUT;
    for (;;) {
        int timeout = -1;
        if (deadline) {
            auto left = *deadline - SteadyClock::now();
            // Checked before each poll, so a passed deadline wins even over a socket that is
            // ready.
            if (left <= SteadyClock::duration::zero()) return WaitOutcome::DeadlinePassed;
            timeout = poll_millis(left);
        }
        pollfd pfd{fd_of(handle_), events, 0};
        const int r = ::poll(&pfd, 1, timeout);
        // Errors and hang-ups count as ready too: the next call on the socket brings out the
        // failure.
        if (r > 0) return WaitOutcome::Ready;
        if (r == 0) {
            if (deadline && SteadyClock::now() >= *deadline)
                return fail(SocketError{SocketErrorKind::TimedOut, os_error_text(ETIMEDOUT)});
            continue;
        }
        if (errno != EINTR) return system_failure(errno);
    }
}

SocketResult<std::optional<std::size_t>> TcpSocket::read_some(char* buf, std::size_t n) {
    for (;;) {
        const ssize_t r = ::recv(fd_of(handle_), buf, n, 0);
        // A count of 0 means end of stream only when n is above 0, as an empty buffer gives 0 as
        // well.
        if (r >= 0) return std::optional<std::size_t>(static_cast<std::size_t>(r));
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return std::optional<std::size_t>();
        return system_failure(errno);
    }
}

SocketResult<std::optional<std::size_t>> TcpSocket::write_some(std::string_view bytes) {
    for (;;) {
        const ssize_t r = ::send(fd_of(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // The count may be short: if 4096 of 10000 bytes are taken, the caller must send the other
        // 5904.
        if (r >= 0) return std::optional<std::size_t>(static_cast<std::size_t>(r));
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return std::optional<std::size_t>();
        return system_failure(errno);
    }
}

}  // namespace tov::platform
