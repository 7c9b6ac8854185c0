/*
 * One background thread accepts connections one after another and plays a queued script on each,
 * while test threads add scripts and read the results. Scripts, recorded requests and the
 * connection count are shared under one mutex, which is not held while a script plays. Stopping
 * relies on a pipe: the destructor writes one byte that is never read, so the pipe stays readable
 * and ends any wait that watches it, whichever step the thread is in. Since connections are served
 * in turn, a script that hangs keeps the later ones waiting in the accept queue. The loopback and
 * reply helpers also serve other peers and tests.
 */
#include "harness/daemon.hpp"

#include "support/text.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tov::test {
namespace {

std::string lower(std::string s) {
    for (char& c : s) c = text::ascii_lower(c);
    return s;
}

}  // namespace

// Searches for the line break together with the name, so a header such as X-Content-Length does
// not match. A value without leading digits gives 0.
std::size_t content_length_of(const std::string& head) {
    std::string l = lower(head);
    std::size_t p = l.find("\r\ncontent-length:");
    if (p == std::string::npos) return 0;
    // 17 is the length of the searched text: two bytes of line end and the 15 of
    // "content-length:". For "Content-Length: 42" the loops below skip the space and compute 4,
    // then 4 * 10 + 2 = 42.
    p += 17;
    while (p < l.size() && l[p] == ' ') ++p;
    std::size_t n = 0;
    while (p < l.size() && l[p] >= '0' && l[p] <= '9') n = n * 10 + static_cast<std::size_t>(l[p++] - '0');
    return n;
}

namespace {

// A TCP socket bound to a free port of 127.0.0.1, which it stores in port.
int bind_on_loopback(bool reuse_address, std::uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    int one = 1;
    if (reuse_address) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    // The port field stays 0 from the initialization, which asks the kernel to choose a free port;
    // getsockname then tells which one it chose.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("bind failed");
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

int listen_on_loopback(int backlog, std::uint16_t& port) {
    int fd = bind_on_loopback(true, port);
    if (::listen(fd, backlog) != 0) throw std::runtime_error("listen failed");
    return fd;
}

ConnectionScript reply_with(std::string raw) {
    return {Step::read_request(), Step::send(std::move(raw)), Step::close()};
}

std::string raw_reply(std::string_view status_line, const std::vector<std::string>& headers, std::string_view body,
                      bool add_length) {
    std::string out(status_line);
    out += "\r\n";
    bool has_length = false;
    for (const auto& h : headers) {
        out += h;
        out += "\r\n";
        // rfind with position 0 can match only at the start of the line, so this is a prefix test
        // that looks at no later text.
        if (lower(h).rfind("content-length:", 0) == 0) has_length = true;
    }
    // With a body of "abc" this adds "Content-Length: 3". A header given by the caller wins even
    // if its number differs from the body's size, so a test can announce a wrong length.
    if (add_length && !has_length) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

std::string ok_reply(std::string_view body) { return raw_reply("HTTP/1.1 200 OK", {"Content-Type: application/json"}, body); }

// The thread starts last because run() uses the listening socket and the pipe at once. The socket
// already listens when the constructor returns, so a client may connect before the thread reaches
// accept.
StandInDaemon::StandInDaemon(std::vector<ConnectionScript> scripts) {
    for (auto& s : scripts) scripts_.push_back(std::move(s));
    listen_fd_ = listen_on_loopback(16, port_);
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    thread_ = std::thread([this] { run(); });
}

StandInDaemon::~StandInDaemon() {
    char b = 1;
    (void)!::write(wake_[1], &b, 1);
    // The thread must have ended before the descriptors it polls are closed.
    thread_.join();
    ::close(listen_fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void StandInDaemon::add(ConnectionScript script) {
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(script));
}

std::string StandInDaemon::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Returns a copy made under the lock, so the caller can inspect it while the thread records more
// requests.
std::vector<RecordedRequest> StandInDaemon::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t StandInDaemon::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool StandInDaemon::wait_readable(int fd, int timeout_ms) {
    pollfd pfds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
        int r = ::poll(pfds, 2, timeout_ms);
        if (r < 0 && errno == EINTR) continue;
        // The stop signal is tested first, so it wins over data or a connection that is ready too.
        // The byte is left in the pipe for the next wait to see.
        if (pfds[1].revents) return false;
        return true;
    }
}

void StandInDaemon::run() {
    for (;;) {
        if (!wait_readable(listen_fd_, -1)) return;
        int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Stays empty when no script is left; play() then goes straight to closing the connection.
        ConnectionScript script;
        {
            // Released before play(), because read_request() locks the same mutex and because
            // add() must not wait for a script to finish.
            std::lock_guard lock(mutex_);
            ++connections_;
            if (!scripts_.empty()) {
                script = std::move(scripts_.front());
                scripts_.pop_front();
            }
        }
        play(fd, script);
    }
}

// Returns false only on stop. If the client ends early, what arrived is still recorded and the
// script goes on.
bool StandInDaemon::read_request(int fd) {
    std::string data;
    std::size_t head_end = std::string::npos;
    std::size_t need = 0;
    char buf[16384];
    for (;;) {
        if (head_end == std::string::npos) {
            head_end = data.find("\r\n\r\n");
            if (head_end != std::string::npos) {
                head_end += 4;
                // A head of 80 bytes that announces 5 body bytes gives need = 85; reading goes on
                // until data has that many.
                need = head_end + content_length_of(data.substr(0, head_end));
            }
        }
        if (head_end != std::string::npos && data.size() >= need) break;
        if (!wait_readable(fd, -1)) return false;
        ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        if (r <= 0) break;
        data.append(buf, static_cast<std::size_t>(r));
    }
    RecordedRequest req;
    // Without an empty line there is no boundary to split at, so everything received is kept as
    // the head.
    if (head_end == std::string::npos) {
        req.head = data;
    } else {
        req.head = data.substr(0, head_end);
        req.body = data.substr(head_end);
    }
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(req));
    return true;
}

void StandInDaemon::play(int fd, const ConnectionScript& script) {
    for (const Step& step : script) {
        switch (step.kind) {
            case Step::Kind::ReadRequest:
                if (!read_request(fd)) goto done;
                break;
            case Step::Kind::Send: {
                std::string_view rest = step.bytes;
                while (!rest.empty()) {
                    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
                    // write to a closed connection into an error instead of a SIGPIPE that would
                    // end the test program.
                    ssize_t w = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
                    if (w <= 0) goto done;
                    rest.remove_prefix(static_cast<std::size_t>(w));
                }
                break;
            }
            case Step::Kind::Delay: {
                // Sleeps while watching only the stop signal.
                pollfd p{wake_[0], POLLIN, 0};
                // A result of 0 means the delay has passed and the script continues; a positive
                // one means stop.
                if (::poll(&p, 1, static_cast<int>(step.delay.count())) > 0) goto done;
                break;
            }
            case Step::Kind::Close:
                goto done;
            case Step::Kind::Reset: {
                // Lingering switched on with a time of 0 makes the close below drop unsent data
                // and send a reset.
                linger l{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                goto done;
            }
            case Step::Kind::Hang: {
                pollfd p{wake_[0], POLLIN, 0};
                while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
                }
                goto done;
            }
        }
    }
done:
    ::close(fd);
}

SilentListener::SilentListener() {
    listen_fd_ = listen_on_loopback(0, port_);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port_);
    // Connections that complete fill the accept queue; the first one that
    // does not complete at once shows that later SYNs are dropped.
    for (int i = 0; i < 64; ++i) {
        // Non-blocking, so that a connect whose SYN is dropped returns at once with EINPROGRESS
        // instead of blocking the constructor.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // Kept open until the destructor: these connections are what holds the queue full.
        fillers_.push_back(fd);
        int r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        if (r != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            // Not writable after 200 ms means the handshake got no answer, so the queue is full.
            if (::poll(&p, 1, 200) == 0) break;
        }
    }
}

SilentListener::~SilentListener() {
    for (int fd : fillers_) ::close(fd);
    ::close(listen_fd_);
}

std::string SilentListener::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::uint16_t closed_port() {
    // A socket bound to the port that never listens: a connection attempt
    // is refused, and no other socket can take the port while the test
    // program runs (a port closed again could be bound by a parallel test);
    // without SO_REUSEADDR, not even one that sets it.
    static const std::uint16_t port = [] {
        std::uint16_t bound = 0;
        bind_on_loopback(false, bound);
        return bound;
    }();
    return port;
}

}  // namespace tov::test
