// A scriptable stand-in for the daemon: a thread with a listening socket on
// 127.0.0.1 (a free port) that plays one script per accepted connection:
// read the request, send raw bytes, wait, close, reset, or hang until the
// daemon stops. Every request's raw head and body are recorded.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tov::test {

struct Step {
    enum class Kind { ReadRequest, Send, Delay, Close, Reset, Hang };
    Kind kind = Kind::Close;
    std::string bytes;
    std::chrono::milliseconds delay{0};

    // Reads one request: the head up to the empty line, then as many body
    // bytes as its Content-Length announces.
    static Step read_request() { return {Kind::ReadRequest, {}, {}}; }
    static Step send(std::string raw) { return {Kind::Send, std::move(raw), {}}; }
    static Step wait(std::chrono::milliseconds ms) { return {Kind::Delay, {}, ms}; }
    static Step close() { return {Kind::Close, {}, {}}; }
    // Closes with a TCP reset instead of an orderly end.
    static Step reset() { return {Kind::Reset, {}, {}}; }
    // Keeps the connection open without a word until the daemon stops.
    static Step hang() { return {Kind::Hang, {}, {}}; }
};
using ConnectionScript = std::vector<Step>;

// The common script: read the request, answer with raw bytes, close.
ConnectionScript reply_with(std::string raw);
// A whole reply with a status line, header lines (each without line end)
// and a body; adds Content-Length unless `headers` has one, or when
// `add_length` is false.
std::string raw_reply(std::string_view status_line, const std::vector<std::string>& headers,
                      std::string_view body, bool add_length = true);
// "HTTP/1.1 200 OK" with a JSON body, as the daemon answers a request.
std::string ok_reply(std::string_view body);

// Bodies of the daemon's replies, with the program's default id: a null
// result, and a state_audio result that fits its result type.
inline const std::string kNullReply = R"({"jsonrpc":"2.0","result":null,"id":"tovarine-cli"})";
inline const std::string kStateAudioReply =
    R"({"jsonrpc":"2.0","result":{"queue":[],"queue_len":0,"queue_idx":null,"playing":false,"song_key":null,)"
    R"("elapsed":0,"runtime":0,"repeat":"off","volume":25,"song":null},"id":"tovarine-cli"})";

struct RecordedRequest {
    std::string head;  // up to and including the empty line
    std::string body;
};

class StandInDaemon {
public:
    explicit StandInDaemon(std::vector<ConnectionScript> scripts = {});
    ~StandInDaemon();
    StandInDaemon(const StandInDaemon&) = delete;
    StandInDaemon& operator=(const StandInDaemon&) = delete;

    // Queues the script of a later connection. A connection with no script
    // left is closed at once.
    void add(ConnectionScript script);

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:{port}"
    std::string url() const;
    std::vector<RecordedRequest> requests() const;
    std::size_t connections() const;

private:
    void run();
    void play(int fd, const ConnectionScript& script);
    bool wait_readable(int fd, int timeout_ms);  // false when stopping
    bool read_request(int fd);

    int listen_fd_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::deque<ConnectionScript> scripts_;
    std::vector<RecordedRequest> requests_;
    std::size_t connections_ = 0;
    std::thread thread_;
};

// A port on 127.0.0.1 whose accept queue is full: connection attempts to it
// get no answer at all, as from a host that drops them.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    std::uint16_t port() const { return port_; }
    std::string url() const;

private:
    int listen_fd_ = -1;
    std::vector<int> fillers_;
    std::uint16_t port_ = 0;
};

// A port on 127.0.0.1 where nothing listens, the same one for the whole
// test program.
std::uint16_t closed_port();

// The Content-Length an HTTP request head announces (the name in any case),
// 0 for none.
std::size_t content_length_of(const std::string& head);

// A listening TCP socket on 127.0.0.1 with a free port, which it stores in
// port; throws when the system refuses.
int listen_on_loopback(int backlog, std::uint16_t& port);

}  // namespace tov::test
