// The program through real proxies from the system's packages: tinyproxy
// (forward and CONNECT, with and without basic authorization), danted
// (SOCKS4 and SOCKS5) and microsocks (SOCKS5 with user and password). Each
// runs as a child of the test on a port of 127.0.0.1 with a configuration
// made here (never the system's files or services: a packaged server on its
// usual port does not matter), and is stopped by its process id.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "harness/daemon.hpp"
#include "harness/peers.hpp"
#include "tls/tls_support.hpp"

namespace tov::test {
namespace {

// A proxy program with its folder, port and process.
struct ProxyRun {
    // Members are destroyed in reverse order, so the process goes first and the folder with its
    // configuration and log outlives it.
    TempDir dir;
    // Null until start has run; url reads the port from it, so start must come first.
    std::unique_ptr<BackgroundProcess> process;

    std::string url(const std::string& scheme, const std::string& credentials = "") const {
        return scheme + "://" + credentials + "127.0.0.1:" + std::to_string(process->port());
    }
    // The command is a function of the port, because the port is chosen by BackgroundProcess and
    // can change when a start is repeated. It has to build everything that names the port anew on
    // each call.
    void start(const std::string& name, const BackgroundProcess::Command& command) {
        process = std::make_unique<BackgroundProcess>(command, dir.join("log"));
        // ASSERT_TRUE contains a bare return, so it can stand in this void method but not in the
        // factories below, which return a pointer. The log is added since it holds the proxy's own
        // reason for not starting.
        ASSERT_TRUE(process->ready()) << name << " did not start: " << read_file(dir.join("log"));
    }
};

std::unique_ptr<ProxyRun> tinyproxy(bool with_auth) {
    auto p = std::make_unique<ProxyRun>();
    const std::string conf = p->dir.join("tinyproxy.conf");
    // The file is written inside the callback, where the port is known; a second attempt
    // overwrites it with the new port.
    p->start("tinyproxy", [&](std::uint16_t port) {
        std::string text = "Port " + std::to_string(port) +
                           "\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\nLogLevel Info\nAllow 127.0.0.1\n";
        // With this line tinyproxy answers 407 to forwarded requests and to CONNECT alike unless
        // the credentials come with them.
        if (with_auth) text += "BasicAuth alice s3cret\n";
        write_file(conf, text);
        // The -d flag keeps tinyproxy in the foreground, so the child process is the server itself
        // and its process id is the one to stop.
        return std::vector<std::string>{"/usr/bin/tinyproxy", "-d", "-c", conf};
    });
    return p;
}

std::unique_ptr<ProxyRun> danted() {
    auto p = std::make_unique<ProxyRun>();
    const std::string conf = p->dir.join("danted.conf");
    p->start("danted", [&](std::uint16_t port) {
        write_file(conf, "logoutput: stderr\ninternal: 127.0.0.1 port = " + std::to_string(port) +
                             "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n" +
                             // Only a server started by root can switch users.
                             std::string(::geteuid() == 0 ? "user.privileged: root\nuser.unprivileged: nobody\n" : "") +
                             "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
                             "socks pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  command: connect\n}\n");
        // Its own process-id file: the system's belongs to a packaged server.
        return std::vector<std::string>{"/usr/sbin/danted", "-f", conf, "-p", p->dir.join("danted.pid")};
    });
    return p;
}

std::unique_ptr<ProxyRun> microsocks() {
    auto p = std::make_unique<ProxyRun>();
    // There is no configuration file: the port and the one accepted user and password are all
    // arguments.
    p->start("microsocks", [](std::uint16_t port) {
        return std::vector<std::string>{"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(port),
                                        "-u", "bob", "-P", "pw"};
    });
    return p;
}

// Scripts a single connection, so the tests let at most one run get through to each instance; the
// loops over hosts make a new one every time.
std::unique_ptr<StandInDaemon> null_daemon() {
    return std::make_unique<StandInDaemon>(std::vector<ConnectionScript>{reply_with(raw_reply("HTTP/1.1 200 OK", {}, kNullReply))});
}

// The host is a parameter because an address and a name take different paths through the SOCKS
// requests, though both reach the same daemon.
std::string daemon_url(const StandInDaemon& d, const std::string& host) {
    return "http://" + host + ":" + std::to_string(d.port());
}

// Uses the name rather than the address, so the certificate is checked against "localhost".
std::string tls_url(const TlsServer& s) { return "https://localhost:" + std::to_string(s.port()); }

// These are EXPECT checks, so a failed run reports its error text, output and exit code together.
// The program ends the printed reply with one newline.
void expect_success(const RunResult& r, const std::string& what) {
    EXPECT_EQ(r.err, "") << what;
    EXPECT_EQ(r.out, kNullReply + "\n") << what;
    EXPECT_EQ(r.exit_code, 0) << what;
}

// Compares the whole of stderr, so an extra warning fails the test as well as a wrong text.
void expect_error(const RunResult& r, const std::string& text, const std::string& what) {
    EXPECT_EQ(r.err, "tovarine-cli error: " + text + "\n") << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(r.exit_code, 1) << what;
}

// Compared as exact bytes, so the order of the keys and the absence of spaces count.
const std::string kRequestBody = R"({"jsonrpc":"2.0","method":"play","id":"tovarine-cli"})";

TEST(Tinyproxy, ForwardsPlainHttp) {
    auto proxy = tinyproxy(false);
    auto d = null_daemon();
    expect_success(run_play(Build::Release, daemon_url(*d, "127.0.0.1"), {"--proxy", proxy->url("http")}), "forward");
    // Must stop the test on failure, since the next line reads element 0.
    ASSERT_EQ(d->requests().size(), 1u);
    EXPECT_EQ(d->requests()[0].body, kRequestBody);
}

TEST(Tinyproxy, ForwardWithAuthorizationNeedsCredentialsTheClientDoesNotSend) {
    auto proxy = tinyproxy(true);
    auto d = null_daemon();
    const std::string url = daemon_url(*d, "127.0.0.1");
    // For an http URL the 407 comes back as the reply to the request itself, so it is reported as
    // a plain status code under the daemon's URL, not as a proxy error.
    expect_error(run_play(Build::Release, url, {"--proxy", proxy->url("http", "alice:s3cret@")}),
                 url + "/: status code 407", "forward with auth");
    EXPECT_EQ(d->requests().size(), 0u);
}

TEST(Tinyproxy, ConnectTunnel) {
    auto proxy = tinyproxy(false);
    TlsServer server(server_with(test_certificates().good));
    expect_success(run_play(Build::TestRoot, tls_url(server), {"--proxy", proxy->url("http")}), "tunnel");
    // The same server and proxy, but a build without the test root: the certificate is refused
    // inside the tunnel, which shows that TLS runs end to end. This run sends no HTTP request, so
    // the server counts only one below.
    expect_error(run_play(Build::Release, tls_url(server), {"--proxy", proxy->url("http")}),
                 tls_url(server) + "/: Connection Failed: tls connection init failed: invalid peer certificate: UnknownIssuer",
                 "tunnel, release roots");
    // Inside the tunnel the request keeps the absolute target.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].substr(0, server.requests()[0].find("\r\n")),
              "POST " + tls_url(server) + "/ HTTP/1.1");
}

TEST(Tinyproxy, ConnectTunnelWithAuthorization) {
    auto proxy = tinyproxy(true);
    TlsServer server(server_with(test_certificates().good));
    // Unlike the forwarded request above, CONNECT does carry the credentials.
    expect_success(run_play(Build::TestRoot, tls_url(server), {"--proxy", proxy->url("http", "alice:s3cret@")}),
                   "right credentials");
    expect_error(run_play(Build::TestRoot, tls_url(server), {"--proxy", proxy->url("http", "alice:wrong@")}),
                 tls_url(server) + "/: Provided proxy credentials are incorrect", "wrong credentials");
    // Missing credentials end in the same text as wrong ones, because the client tells them apart
    // only by the proxy's status.
    expect_error(run_play(Build::TestRoot, tls_url(server), {"--proxy", proxy->url("http")}),
                 tls_url(server) + "/: Provided proxy credentials are incorrect", "no credentials");
}

TEST(Danted, Socks4) {
    auto proxy = danted();
    // SOCKS4 carries only an address, so the client resolves "localhost" itself; both rounds ask
    // the proxy for 127.0.0.1.
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        auto d = null_daemon();
        expect_success(run_play(Build::Release, daemon_url(*d, host), {"--proxy", proxy->url("socks4")}), host);
    }
}

TEST(Danted, Socks5) {
    auto proxy = danted();
    // With SOCKS5 the name is sent as it stands and danted resolves it.
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        auto d = null_daemon();
        expect_success(run_play(Build::Release, daemon_url(*d, host), {"--proxy", proxy->url("socks5")}), host);
    }
    TlsServer server(server_with(test_certificates().good));
    expect_success(run_play(Build::TestRoot, tls_url(server), {"--proxy", proxy->url("socks5")}), "https");
    // The TLS server takes a second connection here; the handshake does not depend on which SOCKS
    // version opened the way.
    expect_success(run_play(Build::TestRoot, tls_url(server), {"--proxy", proxy->url("socks4")}), "https socks4");
}

// Another program takes the chosen port before the proxy binds it: the
// proxy cannot listen there, and is started again on another port.
TEST(BackgroundProcess, StartsAgainWhenItsPortIsTaken) {
    TempDir dir;
    std::vector<std::uint16_t> ports;
    int squatter = -1;
    BackgroundProcess proxy(
        [&](std::uint16_t port) {
            // Records every port offered, so the test can count the attempts afterwards.
            ports.push_back(port);
            // Only the first attempt is disturbed; the second finds its port free.
            if (ports.size() == 1) {
                // Without SOCK_CLOEXEC the started proxy would inherit this socket and keep the
                // port taken itself.
                squatter = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in addr{};
                addr.sin_family = AF_INET;
                addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                addr.sin_port = htons(port);
                EXPECT_EQ(::bind(squatter, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
                // Once it listens, the port also accepts connections, so a readiness check that
                // merely connects would take this socket for the proxy.
                EXPECT_EQ(::listen(squatter, 4), 0);
            }
            return std::vector<std::string>{"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(port)};
        },
        dir.join("log"));
    ::close(squatter);
    ASSERT_TRUE(proxy.ready()) << read_file(dir.join("log"));
    // Exactly one repeat is expected, and ports[1] must exist before it is read.
    ASSERT_EQ(ports.size(), 2u);
    // The port reported must be that of the last attempt, as url builds on it.
    EXPECT_EQ(proxy.port(), ports[1]);
    EXPECT_NE(ports[0], ports[1]);
}

TEST(Microsocks, Socks5WithUserAndPassword) {
    auto proxy = microsocks();
    auto d = null_daemon();
    const std::string url = daemon_url(*d, "localhost");
    // One daemon is enough for three runs, since the two that follow fail at the proxy and never
    // reach it.
    expect_success(run_play(Build::Release, url, {"--proxy", proxy->url("socks5", "bob:pw@")}), "right password");
    expect_error(run_play(Build::Release, url, {"--proxy", proxy->url("socks5", "bob:nope@")}),
                 url + "/: Connection Failed: Connect error: password authentication failed", "wrong password");
    // Without credentials the client offers only "no authentication", so the proxy turns down the
    // greeting; a wrong password fails one step later, hence the different text.
    expect_error(run_play(Build::Release, url, {"--proxy", proxy->url("socks5")}),
                 url + "/: Connection Failed: Connect error: no acceptable auth methods", "no credentials");
    TlsServer server(server_with(test_certificates().good));
    // The scheme without a number must mean SOCKS5, the only version microsocks speaks.
    expect_success(run_play(Build::TestRoot, tls_url(server), {"--proxy", proxy->url("socks", "bob:pw@")}), "https");
}

}  // namespace
}  // namespace tov::test
