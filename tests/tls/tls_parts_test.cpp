// The TLS layer's own pieces: the built-in root set and its index, the
// names of certificate problems and alerts, server names, and handshake
// failures that a scripted peer provokes.
#include <gtest/gtest.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "transport/root_store.hpp"
#include "transport/tls_stream.hpp"
#include "harness/peers.hpp"
#include "http/http_test_support.hpp"

namespace tov::test {
namespace {

using namespace std::chrono_literals;

// An entry is only an offset and a length into one block of DER bytes. d2i_X509 moves the pointer
// it is given, hence the local copy. The caller owns the returned certificate and must free it;
// bad bytes give null.
X509* decode(const transport::roots::RootEntry& e) {
    const unsigned char* p = transport::roots::kRootDer + e.offset;
    return d2i_X509(nullptr, &p, e.length);
}

// The name comes out as one line such as "/C=.../O=.../CN=...", cut off if it doesn't fit the
// buffer. The tests below match on the end of that line.
std::string subject_of(X509* cert) {
    char buf[512];
    X509_NAME_oneline(X509_get_subject_name(cert), buf, sizeof buf);
    return buf;
}

TEST(RootStore, EveryEntryDecodesUnderItsOwnSubjectHash) {
    const auto index = transport::roots::root_index();
    // The committed bundle of the public web's roots.
    EXPECT_EQ(index.size(), 144u);
    for (std::size_t i = 0; i < index.size(); ++i) {
        // The index must be in ascending order of hash, as a binary search would need. Equal
        // neighbours are allowed, because two subjects may share a hash.
        if (i > 0) {
            EXPECT_LE(index[i - 1].subject_hash, index[i].subject_hash);
        }
        X509* cert = decode(index[i]);
        ASSERT_NE(cert, nullptr) << i;
        int ok = 0;
        // The hash is computed anew from the decoded certificate, so an entry filed under a stale
        // or foreign hash fails here. The cast cuts OpenSSL's unsigned long to the 32 bits that
        // the index stores.
        EXPECT_EQ(static_cast<std::uint32_t>(X509_NAME_hash_ex(X509_get_subject_name(cert), nullptr, nullptr, &ok)),
                  index[i].subject_hash);
        // Roots are their own issuers.
        EXPECT_EQ(X509_NAME_cmp(X509_get_subject_name(cert), X509_get_issuer_name(cert)), 0) << subject_of(cert);
        X509_free(cert);
    }
}

TEST(RootStore, HoldsWellKnownRoots) {
    std::vector<std::string> subjects;
    for (const auto& e : transport::roots::root_index()) {
        X509* cert = decode(e);
        subjects.push_back(subject_of(cert));
        X509_free(cert);
    }
    // Each name is compared with the end of the subject, so country and organisation don't matter.
    // The leading "/CN=" makes the common name match from its first character.
    for (std::string_view name : {"/CN=ISRG Root X1", "/CN=DigiCert Global Root G2", "/CN=GlobalSign",
                                  "/CN=Baltimore CyberTrust Root", "/CN=Entrust Root Certification Authority - G2",
                                  "/CN=COMODO RSA Certification Authority"}) {
        EXPECT_TRUE(std::any_of(subjects.begin(), subjects.end(), [&](const std::string& s) { return s.ends_with(name); }))
            << name;
    }
}

TEST(RootStore, DecodesOnlyTheCandidatesOnce) {
    // A certificate issued by a built-in root: here the root itself.
    X509* isrg = nullptr;
    for (const auto& e : transport::roots::root_index()) {
        X509* cert = decode(e);
        if (subject_of(cert).ends_with("/CN=ISRG Root X1")) {
            // The match leaves the loop before the free below, so isrg keeps the certificate until
            // the end of the test.
            isrg = cert;
            break;
        }
        X509_free(cert);
    }
    ASSERT_NE(isrg, nullptr);
    X509_STORE* store = X509_STORE_new();
    // A root names itself as issuer, so looking for its issuer finds the same root: the first call
    // adds 1. The second adds 0, because the store already holds it.
    EXPECT_EQ(transport::roots::add_issuer_candidates(store, isrg), 1u);
    EXPECT_EQ(transport::roots::add_issuer_candidates(store, isrg), 0u);
    // This pointer still belongs to the store and must not be freed or used after X509_STORE_free.
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
    EXPECT_EQ(sk_X509_OBJECT_num(objects), 1);
    X509_STORE_free(store);
    X509_free(isrg);
}

TEST(RootStore, UnknownIssuerDecodesNothing) {
    X509* cert = X509_new();
    X509_NAME* name = X509_NAME_new();
    // The first -1 lets OpenSSL measure the string, the second appends the entry at the end, and 0
    // starts a new name component.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("nobody's root"), -1, -1, 0);
    // OpenSSL copies the name into the certificate, which is why the test frees both.
    X509_set_issuer_name(cert, name);
    X509_STORE* store = X509_STORE_new();
    EXPECT_EQ(transport::roots::add_issuer_candidates(store, cert), 0u);
    EXPECT_EQ(sk_X509_OBJECT_num(X509_STORE_get0_objects(store)), 0);
    X509_STORE_free(store);
    X509_NAME_free(name);
    X509_free(cert);
}

TEST(CertificateProblems, Names) {
    struct Case {
        long result;
        std::string_view name;
    };
    // Several OpenSSL results share one name: a missing issuer, a self-signed leaf and a
    // self-signed certificate in the chain all mean that no known root was reached.
    const Case cases[] = {
        {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, "UnknownIssuer"},
        {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, "UnknownIssuer"},
        {X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, "UnknownIssuer"},
        {X509_V_ERR_HOSTNAME_MISMATCH, "NotValidForName"},
        {X509_V_ERR_IP_ADDRESS_MISMATCH, "NotValidForName"},
        {X509_V_ERR_CERT_HAS_EXPIRED, "Expired"},
        {X509_V_ERR_CERT_NOT_YET_VALID, "NotValidYet"},
        {X509_V_ERR_CERT_REVOKED, "Revoked"},
        {X509_V_ERR_CERT_SIGNATURE_FAILURE, "BadSignature"},
        {X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD, "BadEncoding"},
        {X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION, "UnhandledCriticalExtension"},
        {X509_V_ERR_INVALID_PURPOSE, "InvalidPurpose"},
        {X509_V_ERR_APPLICATION_VERIFICATION, "ApplicationVerificationFailure"},
    };
    for (const auto& c : cases) EXPECT_EQ(transport::certificate_problem_name(c.result), c.name) << c.result;
}

TEST(TlsAlerts, Names) {
    struct Case {
        int code;
        std::string_view name;
    };
    // 200 has no name among the TLS alerts, so the number itself must show up in the text.
    const Case cases[] = {
        {40, "HandshakeFailure"}, {70, "ProtocolVersion"}, {48, "UnknownCA"},
        {112, "UnrecognisedName"}, {0, "CloseNotify"},     {200, "Unknown(200)"},
    };
    for (const auto& c : cases) EXPECT_EQ(transport::tls_alert_name(c.code), c.name);
}

TEST(ServerNames, Validity) {
    struct Case {
        std::string_view name;
        bool valid;
    };
    // Names and bare IP addresses are accepted, also with an underscore or one final dot. Labels
    // may not be empty or have a hyphen at either end, and an IPv6 address must come without the
    // brackets it has in a URL. The explicit length 3 keeps the zero byte inside the last name.
    const Case cases[] = {
        {"localhost", true},   {"daemon.example.org", true}, {"host-1.example", true}, {"_srv.example", true},
        {"example.org.", true}, {"127.0.0.1", true},         {"::1", true},            {"fe80::1", true},
        {"a..b", false},       {"", false},                  {"-a.example", false},    {"a-.example", false},
        {"a b", false},        {"[::1]", false},             {std::string_view("x\0y", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(transport::valid_server_name(c.name), c.valid) << c.name;
    // A DNS label holds at most 63 characters, so 63 passes and 64 fails.
    EXPECT_TRUE(transport::valid_server_name(std::string(63, 'a') + ".example"));
    EXPECT_FALSE(transport::valid_server_name(std::string(64, 'a') + ".example"));
}

// ---- handshake failures against a scripted peer -----------------------------

std::string handshake_failure(PeerScript script, std::optional<transport::TimeLimit> limit = std::nullopt) {
    // The peer plays one script. Its port is part of the URL, so the URL is cut from the front of
    // the message and the tests can compare fixed text. A message that doesn't start with it is
    // returned whole, so the failed comparison shows it.
    ScriptedPeer peer({std::move(script)});
    const std::string url = "https://127.0.0.1:" + std::to_string(peer.port());
    std::string text = send_error(url, make_agent(limit));
    const std::string prefix = url + "/: ";
    return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
}

TEST(TlsHandshake, ServerClosesDuringTheHandshake) {
    // Five bytes are the length of a TLS record header. Waiting for them makes sure that the
    // client has begun its handshake before the peer closes.
    EXPECT_EQ(handshake_failure({PeerStep::read(5), PeerStep::close()}),
              "Connection Failed: tls connection init failed: unexpected end of file");
}

TEST(TlsHandshake, TimeLimitDuringTheHandshake) {
    // The peer keeps the connection open and stays silent, so only the limit can end the attempt.
    // 110 is the Linux number for a connection timeout.
    EXPECT_EQ(handshake_failure({PeerStep::read(5), PeerStep::hang()}, transport::TimeLimit{0, 200'000'000}),
              "Connection Failed: tls connection init failed: Connection timed out (os error 110)");
}

TEST(TlsHandshake, ServerAnswersInPlainHttp) {
    // The client reads the "H" of the reply as the type byte of a TLS record. 0x48 is no such
    // type, so the message is refused at its first byte.
    EXPECT_EQ(handshake_failure({PeerStep::read(5), PeerStep::send("HTTP/1.1 400 Bad Request\r\n\r\n"), PeerStep::close()}),
              "Connection Failed: tls connection init failed: received corrupt message of type InvalidContentType");
}

// In the bytes, 15 is the alert type, 03 03 the version, 00 02 the length, and 02 28 the alert
// itself, 0x28 being 40. The string needs its explicit length of 7, or it would end at the zero
// byte.
TEST(TlsHandshake, ServerSendsAFatalAlert) {
    // A TLS 1.2 alert record: level fatal (2), handshake_failure (40).
    EXPECT_EQ(handshake_failure({PeerStep::read(5), PeerStep::send(std::string("\x15\x03\x03\x00\x02\x02\x28", 7)),
                                 PeerStep::close()}),
              "Connection Failed: tls connection init failed: received fatal alert: HandshakeFailure");
}

}  // namespace
}  // namespace tov::test
