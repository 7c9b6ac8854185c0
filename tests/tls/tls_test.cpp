/*
 * Runs the command-line program against a local TLS server and judges it by its error text, output
 * and exit code. The release build must refuse the test certificates, whatever the environment
 * says, while the test-root build accepts the good ones and so can show how names, expiry, chains,
 * versions and groups are handled. Server options must be complete before the TlsServer is built
 * from them. What the server recorded, such as names, requests and the first offer, is read once
 * the run has ended.
 */
#include <gtest/gtest.h>

#include "tls/tls_support.hpp"

namespace tov::test {
namespace {

std::string url_of(const std::string& host, const TlsServer& s) {
    return "https://" + host + ":" + std::to_string(s.port());
}

// The program reports the URL with its root path, so "/" is added to the one the test passed. The
// tests then state only the last part of the message.
std::string init_failed(const std::string& url, const std::string& text) {
    return "tovarine-cli error: " + url + "/: Connection Failed: tls connection init failed: " + text + "\n";
}

// The test-root build accepts this same certificate for localhost in the Certificates test, so the
// refusal here comes from the set of roots and not from the server.
TEST(TlsRelease, RefusesTheTestRoot) {
    TlsServer server(server_with(test_certificates().good));
    const std::string url = url_of("localhost", server);
    RunResult r = run_play(Build::Release, url);
    EXPECT_EQ(r.err, init_failed(url, "invalid peer certificate: UnknownIssuer"));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exit_code, 1);
}

TEST(TlsRelease, IgnoresTheSystemsCertificateVariables) {
    TlsServer server(server_with(test_certificates().good));
    // A folder in the hashed form that OpenSSL's directory lookup reads.
    TempDir certs;
    RunOptions o;
    o.program = "/usr/bin/openssl";
    // OpenSSL's directory lookup finds a certificate by a file name made of its subject hash, so
    // the openssl tool is asked for that hash first.
    RunResult hash = run_program({"x509", "-hash", "-noout", "-in", test_certificates().root_pem}, o);
    ASSERT_EQ(hash.exit_code, 0);
    // The hash is printed as eight hex digits and a line end, which substr cuts off. The suffix
    // ".0" marks the first certificate under that hash.
    write_file(certs.join(hash.out.substr(0, 8) + ".0"), read_file(test_certificates().root_pem));

    const std::string url = url_of("127.0.0.1", server);
    RunOptions env;
    // Both variables lead to the root that signed the server's certificate. If the program
    // followed either one, the run would succeed, so UnknownIssuer shows that neither counts.
    env.env["SSL_CERT_FILE"] = test_certificates().root_pem;
    env.env["SSL_CERT_DIR"] = certs.path();
    RunResult r = run_play(Build::Release, url, {}, env);
    EXPECT_EQ(r.err, init_failed(url, "invalid peer certificate: UnknownIssuer"));
    EXPECT_EQ(r.exit_code, 1);
}

TEST(TlsRelease, SelfSignedCertificate) {
    TlsServer server(server_with(test_certificates().self_signed));
    const std::string url = url_of("localhost", server);
    EXPECT_EQ(run_play(Build::Release, url).err, init_failed(url, "invalid peer certificate: UnknownIssuer"));
}

struct CertificateCase {
    std::string cert;
    std::string host;
    std::string problem;  // empty: the run succeeds
};

TEST(TlsTestBuild, Certificates) {
    const auto& c = test_certificates();
    // The good certificate has to cover a DNS name and an IP address, as the host is checked in
    // both forms. The chain row and the last row belong together: the same kind of leaf is
    // accepted when the server sends the intermediate along.
    const CertificateCase cases[] = {
        {c.good, "localhost", ""},
        {c.good, "127.0.0.1", ""},
        {c.wrong_name, "localhost", "NotValidForName"},
        {c.wrong_name, "127.0.0.1", "NotValidForName"},
        {c.expired, "localhost", "Expired"},
        {c.self_signed, "localhost", "UnknownIssuer"},
        {c.chain, "localhost", ""},
        // Without its intermediate the leaf leads to no root.
        {c.below_intermediate, "localhost", "UnknownIssuer"},
    };
    for (const auto& k : cases) {
        // A server keeps its certificate for its lifetime, so each row starts its own.
        TlsServer server(server_with(k.cert));
        const std::string url = url_of(k.host, server);
        RunResult r = run_play(Build::TestRoot, url);
        if (k.problem.empty()) {
            EXPECT_EQ(r.err, "") << k.cert;
            EXPECT_EQ(r.out, kNullReply + "\n") << k.cert;
            EXPECT_EQ(r.exit_code, 0) << k.cert;
        } else {
            EXPECT_EQ(r.err, init_failed(url, "invalid peer certificate: " + k.problem)) << k.cert << " " << k.host;
            EXPECT_EQ(r.exit_code, 1);
        }
    }
}

TEST(TlsTestBuild, ServerNameAndRequest) {
    TlsServer server(server_with(test_certificates().good));
    // Both runs must have succeeded before the server's records are compared, since the checks
    // below count on exactly two requests in this order.
    ASSERT_EQ(run_play(Build::TestRoot, url_of("localhost", server)).exit_code, 0);
    ASSERT_EQ(run_play(Build::TestRoot, url_of("127.0.0.1", server)).exit_code, 0);
    // A name is sent as the server name; an address never is.
    EXPECT_EQ(server.server_names(), (std::vector<std::string>{"localhost", ""}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string port = std::to_string(server.port());
    // The request is compared byte for byte, so the order of the headers and the case of their
    // names matter too. The length 53 is that of the JSON body in the last line.
    EXPECT_EQ(requests[0],
              "POST / HTTP/1.1\r\nHost: localhost:" + port +
                  "\r\nUser-Agent: tovarine-cli/v1.0.0\r\nAccept: */*\r\nContent-Type: application/json\r\n"
                  "accept-encoding: gzip\r\nContent-Length: 53\r\n\r\n"
                  R"({"jsonrpc":"2.0","method":"play","id":"tovarine-cli"})");
}

TEST(TlsTestBuild, ClientHelloOffer) {
    TlsServer server(server_with(test_certificates().good));
    ASSERT_EQ(run_play(Build::TestRoot, url_of("localhost", server)).exit_code, 0);
    const TlsServer::Offer offer = server.first_offer();
    // TLS 1.3: AES-256-GCM, AES-128-GCM, ChaCha20; TLS 1.2: ECDHE-ECDSA then
    // ECDHE-RSA, each with AES-256-GCM, AES-128-GCM, ChaCha20; then the
    // renegotiation signal.
    EXPECT_EQ(offer.cipher_suites, (std::vector<int>{0x1302, 0x1301, 0x1303, 0xC02C, 0xC02B, 0xCCA9, 0xC030, 0xC02F,
                                                     0xCCA8, 0x00FF}));
    // X25519, secp256r1, secp384r1.
    EXPECT_EQ(offer.groups, (std::vector<int>{0x001D, 0x0017, 0x0018}));
    // TLS 1.3 (0x0304) is offered ahead of TLS 1.2 (0x0303). These comparisons include the order,
    // which states the client's preference.
    EXPECT_EQ(offer.versions, (std::vector<int>{0x0304, 0x0303}));
}

struct ServerCase {
    std::string what;
    std::function<void(TlsServerOptions&)> set;
    std::string problem;  // empty: success
};

TEST(TlsTestBuild, VersionsAndGroups) {
    // 0x0302, 0x0303 and 0x0304 stand for TLS 1.1, 1.2 and 1.3. P-384 comes last in the client's
    // offer but must still work when it is the server's only group. The missing group is tried
    // twice because TLS 1.2 settles the group along with the cipher suite, while TLS 1.3
    // negotiates it separately.
    const ServerCase cases[] = {
        {"TLS 1.2 only", [](TlsServerOptions& o) { o.max_version = 0x0303; }, ""},
        {"TLS 1.3 only", [](TlsServerOptions& o) { o.min_version = 0x0304; }, ""},
        {"P-384 only", [](TlsServerOptions& o) { o.groups = "P-384"; }, ""},
        {"TLS 1.1 only",
         [](TlsServerOptions& o) {
             o.min_version = 0x0302;
             o.max_version = 0x0302;
             // At OpenSSL 3's default security level a server can't complete TLS 1.1. Lowering the
             // level here and in the cipher list makes the server willing, so that the refusal is
             // about the version the client offers.
             o.security_level = 0;
             o.cipher_list = "DEFAULT@SECLEVEL=0";
         },
         "received fatal alert: ProtocolVersion"},
        {"no shared group", [](TlsServerOptions& o) { o.groups = "P-521:ffdhe2048"; },
         "received fatal alert: HandshakeFailure"},
        {"TLS 1.2 without a shared group",
         [](TlsServerOptions& o) {
             o.max_version = 0x0303;
             o.groups = "P-521";
         },
         "received fatal alert: HandshakeFailure"},
    };
    for (const auto& k : cases) {
        TlsServerOptions o = server_with(test_certificates().good);
        // Each row changes only what it names; the certificate and the reply stay those of
        // server_with.
        k.set(o);
        TlsServer server(o);
        const std::string url = url_of("localhost", server);
        RunResult r = run_play(Build::TestRoot, url);
        if (k.problem.empty()) {
            EXPECT_EQ(r.err, "") << k.what;
            EXPECT_EQ(r.exit_code, 0) << k.what;
        } else {
            EXPECT_EQ(r.err, init_failed(url, k.problem)) << k.what;
            EXPECT_EQ(r.exit_code, 1) << k.what;
        }
    }
}

TEST(TlsTestBuild, IgnoresTheSystemsOpenSslConfiguration) {
    // A configuration that would cap the client at TLS 1.2, against a
    // server of TLS 1.3 only: the program never reads it.
    TempDir dir;
    write_file(dir.join("openssl.cnf"),
               "openssl_conf = conf\n[conf]\nssl_conf = ssl\n[ssl]\nsystem_default = sys\n"
               "[sys]\nMaxProtocol = TLSv1.2\n");
    TlsServerOptions o = server_with(test_certificates().good);
    // With the client held at TLS 1.2 and the server starting at 1.3 there would be no common
    // version, so success shows that the file had no effect.
    o.min_version = 0x0304;
    TlsServer server(o);
    RunOptions env;
    env.env["OPENSSL_CONF"] = dir.join("openssl.cnf");
    RunResult r = run_play(Build::TestRoot, url_of("localhost", server), {}, env);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
}

// A body that runs to the end of the connection is whole only when the
// server ends TLS with its closing alert.
TEST(TlsTestBuild, BodyToTheEndOfTheConnection) {
    // Without a Content-Length only the end of the connection marks the end of the body.
    const std::string unframed = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n" + kNullReply;
    TlsServerOptions o = server_with(test_certificates().good);
    o.reply = unframed;
    {
        TlsServer server(o);
        RunResult r = run_play(Build::TestRoot, url_of("localhost", server));
        EXPECT_EQ(r.out, kNullReply + "\n");
        EXPECT_EQ(r.exit_code, 0);
    }
    // The server now sends the same bytes but drops the connection without the closing alert. The
    // client can't tell this from a reply that was cut off, so it must report an error even though
    // the JSON looks complete.
    o.close_without_alert = true;
    TlsServer server(o);
    RunResult r = run_play(Build::TestRoot, url_of("localhost", server));
    EXPECT_EQ(r.err, "tovarine-cli error: peer closed connection without sending TLS close_notify\n");
    EXPECT_EQ(r.exit_code, 1);
    // With a length the reply is whole before the connection ends.
    o.reply = http_reply(kNullReply);
    // The closing alert is still left out here; only the reply has changed, so the length alone
    // makes the difference.
    TlsServer framed(o);
    EXPECT_EQ(run_play(Build::TestRoot, url_of("localhost", framed)).exit_code, 0);
}

}  // namespace
}  // namespace tov::test
