/*
 * Runs the other ends that tests talk to: a plain TCP peer driven by byte scripts, a TLS server
 * that answers one HTTP request per connection, and a real program started as a child process. The
 * two servers work alike: one thread takes connections in turn, records what it saw under a mutex
 * for the test to read, and ends when the destructor writes to a wake pipe. The certificates for
 * TLS tests are made once per test program by running the openssl tool. A child process gets a
 * port that was just free, and counts as ready only when the kernel's tables show that it holds
 * the listening socket itself; otherwise another port is tried.
 */
#include "harness/peers.hpp"

#include "harness/daemon.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

// Without the test build there is no test root to sign with.
#ifndef TOVARINE_TEST_ROOT_DIR
#define TOVARINE_TEST_ROOT_DIR ""
#define TOVARINE_TESTROOT_BINARY ""
#endif

namespace tov::test {
namespace {


// Waits for a connection or the wake pipe; -1 when stopping.
int accept_or_stop(int listen_fd, int wake_fd) {
    pollfd fds[2] = {{listen_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    for (;;) {
        int r = ::poll(fds, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        // The wake pipe is tested before the listening socket, so a queued connection does not
        // delay the stop.
        if (r < 0 || (fds[1].revents & POLLIN)) return -1;
        if (fds[0].revents & POLLIN) return ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    }
}

// Whether `got` holds a whole HTTP request.
bool whole_request(const std::string& got) {
    const std::size_t end = got.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    // The 4 takes in the empty line itself. A head of 60 bytes with it, announcing 10 body bytes,
    // is whole at 70; without a Content-Length the head alone is enough.
    return got.size() >= end + 4 + content_length_of(got.substr(0, end + 4));
}

// Loops because send may take only a part. A failure ends the writing quietly: a client that has
// closed early is a normal case for a script, which then goes on with its next step.
void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

// ---- ScriptedPeer ----

ScriptedPeer::ScriptedPeer(std::vector<PeerScript> scripts) {
    for (auto& s : scripts) scripts_.push_back(std::move(s));
    listen_fd_ = listen_on_loopback(16, port_);
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Started last, since run() uses the scripts, the socket and the pipe set up above.
    thread_ = std::thread([this] { run(); });
}

ScriptedPeer::~ScriptedPeer() {
    (void)!::write(wake_[1], "x", 1);
    // Joined before the descriptors are closed, because the thread still polls them until it sees
    // the byte.
    thread_.join();
    ::close(listen_fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::vector<std::string> ScriptedPeer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

bool ScriptedPeer::wait_readable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
        int r = ::poll(fds, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        // Only the wake pipe or a failed poll gives false. A connection closed by the client
        // counts as readable, and the recv that follows reports its end.
        if (r < 0 || (fds[1].revents & POLLIN)) return false;
        return true;
    }
}

void ScriptedPeer::run() {
    for (;;) {
        int fd = accept_or_stop(listen_fd_, wake_[0]);
        if (fd < 0) return;
        PeerScript script;
        std::size_t index = 0;
        {
            std::lock_guard lock(mutex_);
            if (!scripts_.empty()) {
                script = std::move(scripts_.front());
                scripts_.pop_front();
            }
            // Each accepted connection gets its own entry before anything is read, so received()
            // also shows connections that sent nothing, in the order they were accepted.
            index = received_.size();
            received_.emplace_back();
        }
        play(fd, script, index);
        ::close(fd);
    }
}

void ScriptedPeer::play(int fd, const PeerScript& script, std::size_t index) {
    // Lives across the steps: bytes that arrive beyond what one step needs are left for the next.
    // If 10 bytes come at once and a Read step wants 4, the following step starts with the other
    // 6.
    std::string got;  // what this step has read
    auto read_more = [&]() {
        char buf[4096];
        if (!wait_readable(fd)) return false;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        got.append(buf, static_cast<std::size_t>(n));
        // received_ gets every byte as it comes and keeps it, while got shrinks as steps consume
        // it. A test can therefore see partial input even when the script ends in the middle of a
        // step.
        std::lock_guard lock(mutex_);
        received_[index].append(buf, static_cast<std::size_t>(n));
        return true;
    };
    for (const auto& step : script) {
        switch (step.kind) {
            case PeerStep::Kind::Read:
                while (got.size() < step.count)
                    if (!read_more()) return;
                got.erase(0, step.count);
                break;
            case PeerStep::Kind::ReadUntil: {
                std::size_t at;
                // Searches the whole of got after each read, so a marker split between two reads
                // is still found.
                while ((at = got.find(step.bytes)) == std::string::npos)
                    if (!read_more()) return;
                got.erase(0, at + step.bytes.size());
                break;
            }
            case PeerStep::Kind::ReadRequest:
                while (!whole_request(got))
                    if (!read_more()) return;
                // Drops everything read so far, including bytes beyond the request; a later step
                // begins with new input.
                got.clear();
                break;
            case PeerStep::Kind::Send: write_all(fd, step.bytes); break;
            // The count is in milliseconds here. This sleep does not watch the wake pipe, so the
            // destructor waits until it is over.
            case PeerStep::Kind::Pause: std::this_thread::sleep_for(std::chrono::milliseconds(step.count)); break;
            case PeerStep::Kind::Hang: {
                // Watches the wake pipe alone, so neither data nor a close by the client ends the
                // hang.
                pollfd w{wake_[0], POLLIN, 0};
                while (::poll(&w, 1, -1) < 0 && errno == EINTR) {
                }
                return;
            }
            case PeerStep::Kind::Close: return;
        }
    }
}

// ---- TlsServer ----

namespace {

// Reads big-endian pairs: the bytes 13 01 13 02 (hexadecimal) give 0x1301 and 0x1302. A single
// byte left at the end is ignored.
std::vector<int> u16_list(const unsigned char* p, std::size_t n) {
    std::vector<int> out;
    for (std::size_t i = 0; i + 1 < n; i += 2) out.push_back(p[i] << 8 | p[i + 1]);
    return out;
}

// OpenSSL calls this when the ClientHello has arrived, before it settles on a version or cipher
// suite, so the offer is recorded even if the handshake then fails. An extension the client did
// not send leaves its list empty.
int note_client_hello(SSL* ssl, int*, void* arg) {
    TlsServer::Offer offer;
    const unsigned char* p = nullptr;
    std::size_t n = SSL_client_hello_get0_ciphers(ssl, &p);
    offer.cipher_suites = u16_list(p, n);
    // Both lists carry their own length first: two bytes for the groups,
    // one for the versions.
    if (SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_supported_groups, &p, &n) == 1 && n >= 2)
        offer.groups = u16_list(p + 2, n - 2);
    if (SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_supported_versions, &p, &n) == 1 && n >= 1)
        offer.versions = u16_list(p + 1, n - 1);
    static_cast<TlsServer*>(arg)->record_offer(std::move(offer));
    // Lets the handshake continue as if there were no callback.
    return SSL_CLIENT_HELLO_SUCCESS;
}

}  // namespace

void TlsServer::record_offer(Offer offer) {
    std::lock_guard lock(mutex_);
    offers_.push_back(std::move(offer));
}

TlsServer::Offer TlsServer::first_offer() const {
    std::lock_guard lock(mutex_);
    // An offer with empty lists stands for "no ClientHello seen yet".
    return offers_.empty() ? Offer{} : offers_.front();
}

TlsServer::TlsServer(TlsServerOptions options) : options_(std::move(options)) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) throw std::runtime_error("SSL_CTX_new failed");
    // A negative level keeps the library's default. It is set before the certificate is loaded,
    // because OpenSSL checks the key's strength against the level at that point.
    if (options_.security_level >= 0) SSL_CTX_set_security_level(ctx, options_.security_level);
    SSL_CTX_set_min_proto_version(ctx, options_.min_version);
    SSL_CTX_set_max_proto_version(ctx, options_.max_version);
    if (!options_.groups.empty() && SSL_CTX_set1_groups_list(ctx, options_.groups.c_str()) != 1)
        throw std::runtime_error("bad groups");
    // This list governs TLS 1.2 and older; OpenSSL configures the TLS 1.3 suites separately.
    if (!options_.cipher_list.empty() && SSL_CTX_set_cipher_list(ctx, options_.cipher_list.c_str()) != 1)
        throw std::runtime_error("bad cipher list");
    if (SSL_CTX_use_certificate_chain_file(ctx, options_.cert_file.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, options_.key_file.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("cannot load the server's certificate");
    // Passes this object as the callback's argument, through which note_client_hello reaches
    // record_offer().
    SSL_CTX_set_client_hello_cb(ctx, note_client_hello, this);
    ctx_ = ctx;
    listen_fd_ = listen_on_loopback(16, port_);
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    thread_ = std::thread([this] { run(); });
}

TlsServer::~TlsServer() {
    (void)!::write(wake_[1], "x", 1);
    thread_.join();
    ::close(listen_fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    // Freed only after the join, since serve() creates its connections from this context.
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

std::vector<std::string> TlsServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> TlsServer::server_names() const {
    std::lock_guard lock(mutex_);
    return names_;
}

void TlsServer::run() {
    for (;;) {
        int fd = accept_or_stop(listen_fd_, wake_[0]);
        if (fd < 0) return;
        serve(fd);
        ::close(fd);
    }
}

void TlsServer::serve(int fd) {
    // A client that stops talking must not stop the server for long.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
    // The SSL object does not take over the descriptor: SSL_free leaves it open and run() closes
    // it.
    SSL_set_fd(ssl, fd);
    // A failed handshake adds neither a name nor a request; only the offer noted by the callback
    // remains.
    if (SSL_accept(ssl) == 1) {
        const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
        std::string got;
        char buf[4096];
        while (!whole_request(got)) {
            int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        {
            // Name and request are added under one lock, so equal positions in server_names() and
            // requests() belong to the same connection. This happens before the reply is sent, so
            // a client that has its answer finds its request recorded.
            std::lock_guard lock(mutex_);
            // The name is null when the client sent no server name; an empty entry keeps the two
            // lists in step.
            names_.push_back(name ? name : "");
            requests_.push_back(got);
        }
        if (whole_request(got)) {
            SSL_write(ssl, options_.reply.data(), static_cast<int>(options_.reply.size()));
            // SSL_shutdown sends the close_notify alert. Without it the client sees the TCP
            // connection end with no TLS ending, as if the reply had been cut off.
            if (!options_.close_without_alert) SSL_shutdown(ssl);
        }
    }
    SSL_free(ssl);
    // OpenSSL's error queue belongs to the thread, so errors left by this connection could
    // otherwise be taken for errors of the next one.
    ERR_clear_error();
}

// ---- certificates ----

namespace {

// Runs in cwd, so the relative file names in args are found there. A failure throws with the
// tool's error output, which would otherwise be lost.
void openssl(const std::vector<std::string>& args, const std::string& cwd) {
    RunOptions o;
    o.program = "/usr/bin/openssl";
    o.cwd = cwd;
    RunResult r = run_program(args, o);
    if (r.exit_code != 0) throw std::runtime_error("openssl failed: " + r.err);
}

// Signs a new leaf for `names` (a subjectAltName value) with the test root.
void make_leaf(const std::string& dir, const std::string& name, const std::string& san, bool expired) {
    const std::string root_dir = TOVARINE_TEST_ROOT_DIR;
    write_file(dir + "/" + name + ".ext",
               "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
               "extendedKeyUsage=serverAuth\nsubjectAltName=" + san + "\n");
    // Every leaf uses the same leaf.key, so one key file fits all the certificates. The key must
    // exist before make_leaf is called.
    openssl({"req", "-new", "-key", "leaf.key", "-subj", "/CN=" + name, "-out", name + ".csr"}, dir);
    if (!expired) {
        // The serial is decimal text read as hexadecimal: "good" has 4 letters and gives 0x1004,
        // "wrong" gives 0x1005. Names of equal length would get the same serial from the same
        // root.
        openssl({"x509", "-req", "-in", name + ".csr", "-CA", root_dir + "/root.pem", "-CAkey", root_dir + "/root.key",
                 "-set_serial", "0x" + std::to_string(1000 + name.size()), "-days", "30", "-sha256", "-extfile",
                 name + ".ext", "-out", name + ".pem"},
                dir);
        return;
    }
    // `openssl ca` takes explicit dates: valid through 2020, expired since.
    write_file(dir + "/ca.cnf",
               "[ca]\ndefault_ca = test_ca\n[test_ca]\ndatabase = index.txt\nnew_certs_dir = .\nserial = serial\n"
               "default_md = sha256\npolicy = any\nunique_subject = no\n[any]\ncommonName = supplied\n");
    // `openssl ca` needs its database and serial files to exist before it signs; an empty database
    // means nothing has been issued yet.
    write_file(dir + "/index.txt", "");
    write_file(dir + "/serial", "10\n");
    // -batch answers the tool's questions, which nobody is there to confirm, and -notext keeps the
    // output to the PEM block.
    openssl({"ca", "-batch", "-notext", "-config", "ca.cnf", "-cert", root_dir + "/root.pem", "-keyfile",
             root_dir + "/root.key", "-startdate", "20200101000000Z", "-enddate", "20210101000000Z", "-extfile",
             name + ".ext", "-in", name + ".csr", "-out", name + ".pem"},
            dir);
}

}  // namespace

const TestCertificates& test_certificates() {
    // Made on the first call and then shared. The directory belongs to the static object, so the
    // files stay until the program ends. If a step throws, the next call starts again from the
    // beginning.
    static const TestCertificates certs = [] {
        TestCertificates c;
        const std::string& d = c.dir.path();
        c.root_pem = std::string(TOVARINE_TEST_ROOT_DIR) + "/root.pem";
        openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", "leaf.key"}, d);
        c.key = d + "/leaf.key";
        make_leaf(d, "good", "DNS:localhost,IP:127.0.0.1", false);
        make_leaf(d, "wrong", "DNS:wrong.example", false);
        make_leaf(d, "expired", "DNS:localhost,IP:127.0.0.1", true);
        write_file(d + "/self.ext", "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
        // -x509 makes the tool issue a certificate signed with its own key instead of a request,
        // so no chain leads from it to the test root.
        openssl({"req", "-x509", "-key", "leaf.key", "-subj", "/CN=localhost", "-days", "30", "-addext",
                 "subjectAltName=DNS:localhost,IP:127.0.0.1", "-out", "self.pem"},
                d);
        // An intermediate authority under the test root, and a leaf under it.
        write_file(d + "/inter.ext",
                   "basicConstraints=critical,CA:TRUE,pathlen:0\nkeyUsage=critical,keyCertSign,cRLSign\n");
        // The intermediate also uses leaf.key, which is why the leaf below it is signed with
        // -CAkey leaf.key.
        openssl({"req", "-new", "-key", "leaf.key", "-subj", "/CN=tovarine-cli test intermediate", "-out", "inter.csr"}, d);
        openssl({"x509", "-req", "-in", "inter.csr", "-CA", c.root_pem, "-CAkey", std::string(TOVARINE_TEST_ROOT_DIR) + "/root.key",
                 "-set_serial", "0x77", "-days", "30", "-sha256", "-extfile", "inter.ext", "-out", "inter.pem"},
                d);
        write_file(d + "/below.ext",
                   "basicConstraints=critical,CA:FALSE\nextendedKeyUsage=serverAuth\n"
                   "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
        openssl({"req", "-new", "-key", "leaf.key", "-subj", "/CN=below", "-out", "below.csr"}, d);
        openssl({"x509", "-req", "-in", "below.csr", "-CA", "inter.pem", "-CAkey", "leaf.key", "-set_serial", "0x78",
                 "-days", "30", "-sha256", "-extfile", "below.ext", "-out", "below.pem"},
                d);
        // The server's own certificate has to come first and its issuer after it, the order
        // SSL_CTX_use_certificate_chain_file expects.
        write_file(d + "/chain.pem", read_file(d + "/below.pem") + read_file(d + "/inter.pem"));
        c.chain = d + "/chain.pem";
        // The same leaf without its intermediate, for a server that sends an incomplete chain.
        c.below_intermediate = d + "/below.pem";
        c.good = d + "/good.pem";
        c.wrong_name = d + "/wrong.pem";
        c.expired = d + "/expired.pem";
        c.self_signed = d + "/self.pem";
        return c;
    }();
    return certs;
}

std::string testroot_program_path() { return TOVARINE_TESTROOT_BINARY; }

// ---- BackgroundProcess ----

namespace {

// A port that was free a moment ago; the program that binds it may find it
// taken (see BackgroundProcess).
std::uint16_t free_port() {
    std::uint16_t port = 0;
    int fd = listen_on_loopback(16, port);
    ::close(fd);
    return port;
}

// The inode of the socket that listens on 127.0.0.1:port, 0 for none. The
// kernel's table writes the address and port as hexadecimal numbers, the
// address in memory order.
unsigned long listening_inode(std::uint16_t port) {
    char wanted[16];
    // Port 8080 gives "0100007F:1F90": the bytes 7F 00 00 01 read as a little-endian number, then
    // the port in four hexadecimal digits.
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        // The queue pair and the timer pair are each joined by a colon, so each is read as one
        // word and the inode is the tenth.
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        // 0A is the listening state. The test is needed because accepted connections show the same
        // local address and port.
        if (local == wanted && state == "0A") return inode;
    }
    return 0;
}

bool holds_socket(pid_t pid, unsigned long inode) {
    // Links in /proc/PID/fd to sockets read like "socket:[12345]", with the inode in the brackets.
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    std::error_code ec;
    // With an error code, a process that has already gone gives an empty listing and so false, not
    // an exception.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code link_ec;
        if (std::filesystem::read_symlink(fd.path(), link_ec).string() == wanted) return true;
    }
    return false;
}

}  // namespace

BackgroundProcess::BackgroundProcess(const Command& command, const std::string& log_path) {
    for (int attempt = 0; attempt < 8 && !ready_; ++attempt) {
        // A new port for each attempt, as the last one may have been taken between free_port() and
        // the program's own bind.
        port_ = free_port();
        const Start start = start_on(command, log_path);
        if (start == Start::Listening) {
            ready_ = true;
        } else {
            // Ends and reaps a child that is still running before the next attempt replaces pid_;
            // for one already reaped it does nothing.
            stop();
            // A program that neither listens nor exits in five seconds is
            // not waiting for a port; its log tells why.
            if (start == Start::NotListening) return;
        }
    }
}

BackgroundProcess::Start BackgroundProcess::start_on(const Command& command, const std::string& log_path) {
    // Built before the fork and kept in this function, because args points into these strings. The
    // child of a program with several threads should not allocate memory before its exec.
    std::vector<std::string> argv = command(port_);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // Closed by the exec: until then the child holds every socket of the
    // test program, whose ownership it must not be taken for.
    int exec_done[2];
    if (::pipe2(exec_done, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
        // Truncated at every attempt, so the log shows only the last start.
        int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = ::open("/dev/null", O_RDONLY);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        if (null >= 0) ::dup2(null, 0);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(exec_done[1]);
    char byte;
    // Returns 0 once no write end is left: the parent has just closed its own, and the child's
    // goes with a successful exec or with _exit(127).
    while (::read(exec_done[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(exec_done[0]);
    // 200 rounds of 25 ms make the five seconds of waiting.
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // Most often it could not bind its port.
            pid_ = -1;
            return Start::PortTaken;
        }
        // An inode of 0 means nobody listens there yet, and the loop waits for the next round.
        if (const unsigned long inode = listening_inode(port_)) {
            // A listening socket that is not the program's own holds the
            // port: the program's bind fails, or has failed.
            return holds_socket(pid_, inode) ? Start::Listening : Start::PortTaken;
        }
        ::usleep(25'000);
    }
    return Start::NotListening;
}

void BackgroundProcess::stop() {
    // Besides making a second call harmless, this guards the kill: with a pid of -1 it would
    // signal every process the user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Waits without a limit for the child to exit, so that no zombie remains and its port is given
    // up before the caller goes on.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

BackgroundProcess::~BackgroundProcess() { stop(); }

}  // namespace tov::test
