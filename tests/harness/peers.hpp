// Peers for the proxy and TLS tests: a scripted byte-level peer (a stand-in
// proxy whose every answer is written by the test), a small TLS server
// with chosen versions and groups, certificates made with the openssl
// command, and real proxy programs run as child processes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harness/process.hpp"

namespace tov::test {

// A string of the bytes given as numbers, for the binary messages of a
// protocol (SOCKS5).
inline std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// One step of a scripted peer's connection.
struct PeerStep {
    enum class Kind { Read, ReadUntil, ReadRequest, Send, Pause, Hang, Close };
    Kind kind = Kind::Close;
    std::size_t count = 0;
    std::string bytes;

    // Reads exactly n bytes.
    static PeerStep read(std::size_t n) { return {Kind::Read, n, {}}; }
    // Reads up to and including `end`.
    static PeerStep read_until(std::string end) { return {Kind::ReadUntil, 0, std::move(end)}; }
    // Reads an HTTP request: the head to its empty line and the body its
    // Content-Length announces.
    static PeerStep read_request() { return {Kind::ReadRequest, 0, {}}; }
    static PeerStep send(std::string raw) { return {Kind::Send, 0, std::move(raw)}; }
    static PeerStep pause(std::chrono::milliseconds ms) { return {Kind::Pause, static_cast<std::size_t>(ms.count()), {}}; }
    // Stays silent until the peer stops.
    static PeerStep hang() { return {Kind::Hang, 0, {}}; }
    static PeerStep close() { return {Kind::Close, 0, {}}; }
};
using PeerScript = std::vector<PeerStep>;

// Listens on 127.0.0.1 (a free port) and plays one script per accepted
// connection, recording every byte it read.
class ScriptedPeer {
public:
    explicit ScriptedPeer(std::vector<PeerScript> scripts);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    std::uint16_t port() const { return port_; }
    // The bytes read on each connection so far, in order.
    std::vector<std::string> received() const;

private:
    void run();
    void play(int fd, const PeerScript& script, std::size_t index);
    bool wait_readable(int fd);

    int listen_fd_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::deque<PeerScript> scripts_;
    std::vector<std::string> received_;
    std::thread thread_;
};

// TLS server settings; versions are OpenSSL's constants (TLS1_2_VERSION...).
struct TlsServerOptions {
    std::string cert_file;  // PEM: the leaf, then any intermediates
    std::string key_file;
    int min_version = 0x0303;  // TLS 1.2
    int max_version = 0x0304;  // TLS 1.3
    std::string groups;        // empty: OpenSSL's defaults
    std::string cipher_list;   // TLS 1.2 and below; empty: defaults
    int security_level = -1;   // -1: OpenSSL's default
    // Sent after each request has been read.
    std::string reply;
    // Ends each connection without the closing alert.
    bool close_without_alert = false;
};

// Serves TLS connections one after another on 127.0.0.1: the handshake,
// one HTTP request, the reply, the closing alert.
class TlsServer {
public:
    explicit TlsServer(TlsServerOptions options);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    std::uint16_t port() const { return port_; }
    // The requests read (head and body), one per successful handshake.
    std::vector<std::string> requests() const;
    // The server name each client sent ("" for none), one per handshake.
    std::vector<std::string> server_names() const;

    // What the first client offered in its hello, as code points of the
    // TLS registries.
    struct Offer {
        std::vector<int> cipher_suites;
        std::vector<int> groups;
        std::vector<int> versions;
    };
    Offer first_offer() const;
    // Called by the server's hello callback.
    void record_offer(Offer offer);

private:
    void run();
    void serve(int fd);

    TlsServerOptions options_;
    void* ctx_ = nullptr;  // SSL_CTX
    int listen_fd_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<std::string> names_;
    std::vector<Offer> offers_;
    std::thread thread_;
};

// Certificates for the TLS tests, made once per test program with the
// openssl command: leaves signed by the test root of the test build (its
// key lies in the build folder), and a self-signed one.
struct TestCertificates {
    TempDir dir;
    std::string root_pem;
    std::string key;          // the key of every leaf
    std::string good;         // localhost and 127.0.0.1
    std::string wrong_name;   // only wrong.example
    std::string expired;      // localhost and 127.0.0.1, expired in 2021
    std::string self_signed;  // localhost and 127.0.0.1, its own issuer
    // A leaf for localhost and 127.0.0.1 under an intermediate authority:
    // with the intermediate after it, and alone.
    std::string chain;
    std::string below_intermediate;
};
const TestCertificates& test_certificates();

// The test build of the program, whose built-in roots hold the test root.
std::string testroot_program_path();

// A program run in the background (a proxy) on a port of 127.0.0.1 that it
// binds itself, stopped by its process id. A port can only be chosen before
// the program binds it, and another test (or anything else on the machine)
// may take it in between; so the program counts as started only once the
// socket that listens on its port is the program's own, and one that exits
// or finds its port taken is started again on another port.
class BackgroundProcess {
public:
    // `command` gives the program's argv (argv[0] a path) for a port; it may
    // write a configuration file for that port first. The output goes to
    // `log_path`.
    using Command = std::function<std::vector<std::string>(std::uint16_t port)>;
    BackgroundProcess(const Command& command, const std::string& log_path);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;
    bool ready() const { return ready_; }
    std::uint16_t port() const { return port_; }

private:
    enum class Start { Listening, PortTaken, NotListening };
    Start start_on(const Command& command, const std::string& log_path);
    void stop();

    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    bool ready_ = false;
};

}  // namespace tov::test
