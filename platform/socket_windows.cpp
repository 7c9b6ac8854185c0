/*
 * Opens and drives non-blocking TCP connections over Windows Sockets. resolve_tcp turns a host and
 * port into addresses, and TcpSocket::open makes a socket for one address family. start_connect
 * begins the attempt; while it is pending, the caller waits for the socket and then asks
 * finish_connect how it ended. After that read_some and write_some move bytes, and an empty
 * optional from them means "wait, then try again". resolve_tcp and open start the socket library
 * themselves; the other methods need a socket that is already open.
 */
#include "platform/socket.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <mutex>
#include <utility>

#include "platform/platform.hpp"
#include "platform/socket_addresses.hpp"

namespace tov::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

Failure<SocketError> system_failure(int code) { return fail(SocketError{SocketErrorKind::Other, os_error_text(code)}); }

// Windows Sockets are started once per process, before the first use, and
// left to the process's end.
int start_sockets() {
    static std::once_flag once;
    static int result = 0;
    // Threads that arrive during the first start wait here, so each reads a finished result. A
    // failed start is kept too: later callers get the same code, with no second try.
    std::call_once(once, [] {
        WSADATA data{};
        result = WSAStartup(MAKEWORD(2, 2), &data);
    });
    return result;
}

SOCKET socket_of(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

// A time for select, rounded up so that a wait never ends early.
timeval select_time(SteadyClock::duration left) {
    // 1500.2 microseconds become 1501. Rounded down, the last fraction of a microsecond would be a
    // zero time, and wait would spin on select until the deadline.
    auto us = std::chrono::ceil<std::chrono::microseconds>(left).count();
    if (us < 0) us = 0;
    // tv_sec is a 32-bit long on Windows, so longer waits are cut to INT_MAX seconds; the loop in
    // wait then goes round again for what is left.
    constexpr long long kLongest = static_cast<long long>(INT_MAX) * 1'000'000;
    if (us > kLongest) us = kLongest;
    timeval tv{};
    tv.tv_sec = static_cast<long>(us / 1'000'000);
    tv.tv_usec = static_cast<long>(us % 1'000'000);
    return tv;
}

// recv and send take an int length. A larger request is cut to INT_MAX, and the count they return
// tells the caller how much was moved.
int io_size(std::size_t n) { return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

}  // namespace

SocketResult<std::vector<SocketAddress>> resolve_tcp(std::string_view host, std::uint16_t port) {
    if (const int started = start_sockets(); started != 0) return system_failure(started);
    const std::string name(host);
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the resolver would list an address once for each type it supports.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    // The resolver's failures are Windows Sockets error codes, with the
    // system's texts.
    if (const int rc = ::getaddrinfo(name.c_str(), service.c_str(), &hints, &list); rc != 0) return system_failure(rc);
    std::vector<SocketAddress> out = detail::socket_addresses_of(list);
    ::freeaddrinfo(list);
    return out;
}

void TcpSocket::close_handle(std::intptr_t handle) noexcept { ::closesocket(socket_of(handle)); }

SocketResult<TcpSocket> TcpSocket::open(IpFamily family) {
    if (const int started = start_sockets(); started != 0) return system_failure(started);
    const int domain = family == IpFamily::V4 ? AF_INET : AF_INET6;
    // Not inherited by programs started later; overlapped, as sockets are.
    const SOCKET s = ::WSASocketW(domain, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                  WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return system_failure(::WSAGetLastError());
    // Owned from here on, so that a failure below closes it.
    TcpSocket socket(static_cast<std::intptr_t>(s));
    u_long non_blocking = 1;
    // The error code is read before the return destroys the socket, so closing the handle can't
    // replace it.
    if (::ioctlsocket(s, FIONBIO, &non_blocking) != 0) return system_failure(::WSAGetLastError());
    return socket;
}

SocketResult<ConnectProgress> TcpSocket::start_connect(const SocketAddress& to) {
    const detail::NativeAddress address = detail::native_address_of(to);
    if (::connect(socket_of(handle_), address.get(), address.length) == 0)
        return ConnectProgress::Connected;
    const int err = ::WSAGetLastError();
    // The usual answer of a non-blocking connect: the attempt goes on in the background.
    if (err == WSAEWOULDBLOCK || err == WSAEINPROGRESS) return ConnectProgress::Pending;
    return system_failure(err);
}

SocketResult<void> TcpSocket::finish_connect() {
    int err = 0;
    int len = sizeof err;
    // SO_ERROR holds the error of a failed attempt, and 0 if there is none. It is also 0 while the
    // attempt is still running, so call this only after wait has returned Ready.
    if (::getsockopt(socket_of(handle_), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0)
        return system_failure(::WSAGetLastError());
    if (err != 0) return system_failure(err);
    return {};
}

SocketResult<void> TcpSocket::set_no_delay() {
    const BOOL one = TRUE;
    if (::setsockopt(socket_of(handle_), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one) != 0)
        return system_failure(::WSAGetLastError());
    return {};
}

SocketResult<WaitOutcome> TcpSocket::wait(WaitFor what, const Deadline& deadline) {
    const SOCKET s = socket_of(handle_);
    for (;;) {
        // select takes a length of time, not a point in time, so it is worked out anew on each
        // pass. Without a deadline the null pointer waits without limit.
        timeval limit{};
        timeval* timeout = nullptr;
        if (deadline) {
            auto left = *deadline - SteadyClock::now();
            if (left <= SteadyClock::duration::zero()) return WaitOutcome::DeadlinePassed;
            limit = select_time(left);
            timeout = &limit;
        }
        // select rather than WSAPoll: a connection attempt that fails shows
        // in the exception set, where some versions of WSAPoll never report it.
        fd_set ready;
        fd_set failed;
        // select overwrites the sets with its answer, so they are filled again on each pass.
        FD_ZERO(&ready);
        FD_ZERO(&failed);
        FD_SET(s, &ready);
        FD_SET(s, &failed);
        // Windows ignores the first argument. A socket in the exception set counts in r as well,
        // so Ready can also mean a failed connection attempt.
        const int r = what == WaitFor::Readable ? ::select(0, &ready, nullptr, &failed, timeout)
                                                : ::select(0, nullptr, &ready, &failed, timeout);
        if (r > 0) return WaitOutcome::Ready;
        if (r == 0) {
            if (deadline && SteadyClock::now() >= *deadline)
                return fail(SocketError{SocketErrorKind::TimedOut, os_error_text(WSAETIMEDOUT)});
            continue;
        }
        return system_failure(::WSAGetLastError());
    }
}

SocketResult<std::optional<std::size_t>> TcpSocket::read_some(char* buf, std::size_t n) {
    const int r = ::recv(socket_of(handle_), buf, io_size(n), 0);
    // A count of 0 means the peer has closed its sending side (or n was 0); it is not the same as
    // the empty optional below, which means no data yet.
    if (r >= 0) return std::optional<std::size_t>(static_cast<std::size_t>(r));
    const int err = ::WSAGetLastError();
    if (err == WSAEWOULDBLOCK) return std::optional<std::size_t>();
    return system_failure(err);
}

SocketResult<std::optional<std::size_t>> TcpSocket::write_some(std::string_view bytes) {
    const int r = ::send(socket_of(handle_), bytes.data(), io_size(bytes.size()), 0);
    // The count may be less than was given; the caller sends the rest.
    if (r >= 0) return std::optional<std::size_t>(static_cast<std::size_t>(r));
    const int err = ::WSAGetLastError();
    if (err == WSAEWOULDBLOCK) return std::optional<std::size_t>();
    return system_failure(err);
}

}  // namespace tov::platform
