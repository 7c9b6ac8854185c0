#include "transport/tls_stream.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>

#include "transport/ip_literal.hpp"
#include "transport/root_store.hpp"

namespace tov::transport {
namespace {

// The client's offer, in order of preference.
enum class TlsVersion : std::uint8_t { Tls13, Tls12 };
struct CipherSuite {
    std::string_view name;     // the suite's standard name
    std::string_view openssl;  // OpenSSL's name for it
    TlsVersion version;
};
constexpr CipherSuite kCipherSuites[] = {
    {"TLS_AES_256_GCM_SHA384", "TLS_AES_256_GCM_SHA384", TlsVersion::Tls13},
    {"TLS_AES_128_GCM_SHA256", "TLS_AES_128_GCM_SHA256", TlsVersion::Tls13},
    {"TLS_CHACHA20_POLY1305_SHA256", "TLS_CHACHA20_POLY1305_SHA256", TlsVersion::Tls13},
    {"TLS_ECDHE_ECDSA_WITH_AES_256_GCM_SHA384", "ECDHE-ECDSA-AES256-GCM-SHA384", TlsVersion::Tls12},
    {"TLS_ECDHE_ECDSA_WITH_AES_128_GCM_SHA256", "ECDHE-ECDSA-AES128-GCM-SHA256", TlsVersion::Tls12},
    {"TLS_ECDHE_ECDSA_WITH_CHACHA20_POLY1305_SHA256", "ECDHE-ECDSA-CHACHA20-POLY1305", TlsVersion::Tls12},
    {"TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384", "ECDHE-RSA-AES256-GCM-SHA384", TlsVersion::Tls12},
    {"TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256", "ECDHE-RSA-AES128-GCM-SHA256", TlsVersion::Tls12},
    {"TLS_ECDHE_RSA_WITH_CHACHA20_POLY1305_SHA256", "ECDHE-RSA-CHACHA20-POLY1305", TlsVersion::Tls12},
};
// Key-exchange groups, in order: X25519, secp256r1, secp384r1.
constexpr std::string_view kGroups[] = {"X25519", "P-256", "P-384"};

std::string suite_list(TlsVersion version) {
    std::string out;
    for (const auto& s : kCipherSuites) {
        if (s.version != version) continue;
        if (!out.empty()) out += ':';
        out += s.openssl;
    }
    return out;
}

// Problems with a server's certificate, by OpenSSL's verification result.
// Results that mean "no path to a built-in root" all read UnknownIssuer.
struct CertificateProblem {
    long result;
    std::string_view name;
};
constexpr CertificateProblem kCertificateProblems[] = {
    {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT, "UnknownIssuer"},
    {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, "UnknownIssuer"},
    {X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE, "UnknownIssuer"},
    {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, "UnknownIssuer"},
    {X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, "UnknownIssuer"},
    {X509_V_ERR_CERT_CHAIN_TOO_LONG, "UnknownIssuer"},
    {X509_V_ERR_INVALID_CA, "UnknownIssuer"},
    {X509_V_ERR_PATH_LENGTH_EXCEEDED, "UnknownIssuer"},
    {X509_V_ERR_PERMITTED_VIOLATION, "UnknownIssuer"},
    {X509_V_ERR_EXCLUDED_VIOLATION, "UnknownIssuer"},
    {X509_V_ERR_HOSTNAME_MISMATCH, "NotValidForName"},
    {X509_V_ERR_IP_ADDRESS_MISMATCH, "NotValidForName"},
    {X509_V_ERR_CERT_HAS_EXPIRED, "Expired"},
    {X509_V_ERR_CERT_NOT_YET_VALID, "NotValidYet"},
    {X509_V_ERR_CERT_REVOKED, "Revoked"},
    {X509_V_ERR_CERT_SIGNATURE_FAILURE, "BadSignature"},
    {X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE, "BadSignature"},
    {X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY, "BadEncoding"},
    {X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD, "BadEncoding"},
    {X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD, "BadEncoding"},
    {X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION, "UnhandledCriticalExtension"},
    {X509_V_ERR_INVALID_PURPOSE, "InvalidPurpose"},
};

// TLS alerts by their code, with their standard names in upper camel case.
struct Alert {
    int code;
    std::string_view name;
};
constexpr Alert kAlerts[] = {
    {0, "CloseNotify"},
    {10, "UnexpectedMessage"},
    {20, "BadRecordMac"},
    {21, "DecryptionFailed"},
    {22, "RecordOverflow"},
    {30, "DecompressionFailure"},
    {40, "HandshakeFailure"},
    {41, "NoCertificate"},
    {42, "BadCertificate"},
    {43, "UnsupportedCertificate"},
    {44, "CertificateRevoked"},
    {45, "CertificateExpired"},
    {46, "CertificateUnknown"},
    {47, "IllegalParameter"},
    {48, "UnknownCA"},
    {49, "AccessDenied"},
    {50, "DecodeError"},
    {51, "DecryptError"},
    {60, "ExportRestriction"},
    {70, "ProtocolVersion"},
    {71, "InsufficientSecurity"},
    {80, "InternalError"},
    {86, "InappropriateFallback"},
    {90, "UserCanceled"},
    {100, "NoRenegotiation"},
    {109, "MissingExtension"},
    {110, "UnsupportedExtension"},
    {111, "CertificateUnobtainable"},
    {112, "UnrecognisedName"},
    {113, "BadCertificateStatusResponse"},
    {114, "BadCertificateHashValue"},
    {115, "UnknownPSKIdentity"},
    {116, "CertificateRequired"},
    {120, "NoApplicationProtocol"},
};

// What the client itself found wrong with the server's messages, by
// OpenSSL's reason code.
struct LocalFailure {
    int reason;
    std::string_view text;
};
constexpr LocalFailure kLocalFailures[] = {
    {SSL_R_UNSUPPORTED_PROTOCOL, "peer is incompatible: ServerTlsVersionIsDisabledByOurConfig"},
    {SSL_R_WRONG_SSL_VERSION, "peer is incompatible: ServerTlsVersionIsDisabledByOurConfig"},
    {SSL_R_NO_SHARED_CIPHER, "peer is incompatible: NoCipherSuitesInCommon"},
    {SSL_R_WRONG_CIPHER_RETURNED, "peer misbehaved: SelectedUnofferedCipherSuite"},
    {SSL_R_WRONG_CURVE, "peer misbehaved: SelectedUnofferedKxGroup"},
    {SSL_R_BAD_KEY_SHARE, "peer misbehaved: InvalidKeyShare"},
    {SSL_R_WRONG_VERSION_NUMBER, "received corrupt message of type InvalidContentType"},
    {SSL_R_PACKET_LENGTH_TOO_LONG, "received corrupt message of type MessageTooLarge"},
    {SSL_R_DECRYPTION_FAILED_OR_BAD_RECORD_MAC, "cannot decrypt peer's message"},
    {SSL_R_NO_CERTIFICATES_RETURNED, "peer sent no certificates"},
    {SSL_R_UNEXPECTED_EOF_WHILE_READING, "unexpected end of file"},
};

constexpr std::string_view kNoCloseNotify = "peer closed connection without sending TLS close_notify";

// The text of the failure OpenSSL has queued for `ssl`; empties the queue.
std::string tls_error_text(SSL* ssl) {
    unsigned long err = 0;
    for (unsigned long e; (e = ERR_get_error()) != 0;)
        if (err == 0 && ERR_GET_LIB(e) == ERR_LIB_SSL) err = e;
    if (err == 0) return "handshake not complete";
    const int reason = ERR_GET_REASON(err);
    if (reason == SSL_R_CERTIFICATE_VERIFY_FAILED && ssl)
        return "invalid peer certificate: " + std::string(certificate_problem_name(SSL_get_verify_result(ssl)));
    // A fatal alert from the server is queued as its code above this offset.
    if (reason > SSL_AD_REASON_OFFSET && reason < SSL_AD_REASON_OFFSET + 256)
        return "received fatal alert: " + tls_alert_name(reason - SSL_AD_REASON_OFFSET);
    for (const auto& f : kLocalFailures)
        if (f.reason == reason) return std::string(f.text);
    const char* own = ERR_reason_error_string(err);
    return own ? std::string(own) : "handshake not complete";
}

// Verification against the built-in roots: before the chain is built, the
// roots that may have issued a certificate the server sent are decoded and
// put into the store, and only those.
int verify_with_builtin_roots(X509_STORE_CTX* ctx, void*) {
    X509_STORE* store = X509_STORE_CTX_get0_store(ctx);
    if (X509* leaf = X509_STORE_CTX_get0_cert(ctx)) roots::add_issuer_candidates(store, leaf);
    if (STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(ctx))
        for (int i = 0; i < sk_X509_num(sent); ++i) roots::add_issuer_candidates(store, sk_X509_value(sent, i));
    return X509_verify_cert(ctx);
}

// The process-wide client configuration, built on the first HTTPS
// connection. A run of plain HTTP never builds it.
struct SharedTls {
    SSL_CTX* ctx = nullptr;
    std::string error;
};

SharedTls build_shared_tls() {
    SharedTls s;
    // No configuration file of the system: nothing outside the program
    // changes its versions, suites, groups or trust.
    OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    auto failed = [&] {
        s.error = tls_error_text(nullptr);
        if (ctx) SSL_CTX_free(ctx);
        return s;
    };
    if (!ctx) return failed();
    std::string groups;
    for (auto g : kGroups) groups.append(groups.empty() ? "" : ":").append(g);
    if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION) != 1 ||
        SSL_CTX_set_ciphersuites(ctx, suite_list(TlsVersion::Tls13).c_str()) != 1 ||
        SSL_CTX_set_cipher_list(ctx, suite_list(TlsVersion::Tls12).c_str()) != 1 ||
        SSL_CTX_set1_groups_list(ctx, groups.c_str()) != 1)
        return failed();
    SSL_CTX_set_security_level(ctx, 2);
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
    // The store starts empty and is never pointed at the system's files:
    // its only certificates are the built-in roots the callback adds.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(ctx, verify_with_builtin_roots, nullptr);
    s.ctx = ctx;
    return s;
}

const SharedTls& shared_tls() {
    static const SharedTls shared = build_shared_tls();
    return shared;
}

class TlsStream final : public Stream {
public:
    TlsStream(std::unique_ptr<Stream> inner, SSL* ssl) : inner_(std::move(inner)), ssl_(ssl) {
        rbio_ = BIO_new(BIO_s_mem());
        wbio_ = BIO_new(BIO_s_mem());
        SSL_set_bio(ssl_, rbio_, wbio_);
    }
    ~TlsStream() override { SSL_free(ssl_); }
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    Result<void, IoError> handshake(Deadline deadline) {
        for (;;) {
            ERR_clear_error();
            const int r = SSL_do_handshake(ssl_);
            if (r == 1) return flush(deadline);
            const int e = SSL_get_error(ssl_, r);
            if (e != SSL_ERROR_WANT_READ) {
                std::string text = tls_error_text(ssl_);
                // The alert the client sends with its failure goes out if it can.
                (void)flush(deadline);
                return fail(IoError::text(text));
            }
            if (auto sent = flush(deadline); !sent) return sent;
            auto more = feed(deadline);
            if (!more) return fail(std::move(more).error());
            if (!more.value()) return fail(IoError::eof());
        }
    }

    Result<std::size_t, IoError> read_some(char* buf, std::size_t n, Deadline deadline) override {
        for (;;) {
            ERR_clear_error();
            std::size_t got = 0;
            const int r = SSL_read_ex(ssl_, buf, n, &got);
            if (r == 1) return got;
            const int e = SSL_get_error(ssl_, r);
            if (e == SSL_ERROR_ZERO_RETURN) return std::size_t{0};
            if (e != SSL_ERROR_WANT_READ) return fail(IoError::text(tls_error_text(ssl_)));
            if (auto sent = flush(deadline); !sent) return fail(std::move(sent).error());
            auto more = feed(deadline);
            if (!more) return fail(std::move(more).error());
            // A server that ends the stream without its closing alert may
            // have had the rest of the reply cut off.
            if (!more.value()) return fail(IoError::text(kNoCloseNotify));
        }
    }

    Result<void, IoError> write_all(std::string_view bytes, Deadline deadline) override {
        while (!bytes.empty()) {
            ERR_clear_error();
            std::size_t put = 0;
            if (SSL_write_ex(ssl_, bytes.data(), bytes.size(), &put) != 1)
                return fail(IoError::text(tls_error_text(ssl_)));
            bytes.remove_prefix(put);
        }
        return flush(deadline);
    }

private:
    // Sends what OpenSSL has written into its output buffer.
    Result<void, IoError> flush(Deadline deadline) {
        std::array<char, 16 * 1024> buf;
        while (BIO_ctrl_pending(wbio_) > 0) {
            const int n = BIO_read(wbio_, buf.data(), static_cast<int>(buf.size()));
            if (n <= 0) break;
            auto sent = inner_->write_all(std::string_view(buf.data(), static_cast<std::size_t>(n)), deadline);
            if (!sent) return sent;
        }
        return {};
    }

    // Hands OpenSSL the next bytes from the server; false at the end.
    Result<bool, IoError> feed(Deadline deadline) {
        std::array<char, 16 * 1024> buf;
        auto got = inner_->read_some(buf.data(), buf.size(), deadline);
        if (!got) return fail(std::move(got).error());
        if (got.value() == 0) return false;
        BIO_write(rbio_, buf.data(), static_cast<int>(got.value()));
        return true;
    }

    std::unique_ptr<Stream> inner_;
    SSL* ssl_;
    BIO* rbio_ = nullptr;
    BIO* wbio_ = nullptr;
};

bool is_ip_address(std::string_view name) {
    return parse_ipv4_literal(name).has_value() || parse_ipv6_literal(name).has_value();
}

bool valid_dns_name(std::string_view name) {
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    if (name.empty() || name.size() > 253) return false;
    while (!name.empty()) {
        const auto dot = name.find('.');
        const std::string_view label = name.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '_';
            if (!ok) return false;
        }
        if (dot == std::string_view::npos) break;
        name.remove_prefix(dot + 1);
    }
    return true;
}

std::string without_brackets(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return std::string(host);
}

}  // namespace

bool valid_server_name(std::string_view name) {
    return is_ip_address(name) || valid_dns_name(name);
}

std::string_view certificate_problem_name(long verify_result) {
    for (const auto& p : kCertificateProblems)
        if (p.result == verify_result) return p.name;
    return "ApplicationVerificationFailure";
}

std::string tls_alert_name(int alert) {
    for (const auto& a : kAlerts)
        if (a.code == alert) return std::string(a.name);
    return "Unknown(" + std::to_string(alert) + ")";
}

Result<std::unique_ptr<Stream>, TransportError> start_tls(std::unique_ptr<Stream> inner, std::string_view host,
                                                          Deadline deadline, const std::string& request_url) {
    // The URL writes an IPv6 address in brackets; the server name is the
    // address itself.
    std::string name = without_brackets(host);
    if (!valid_server_name(name))
        return fail(TransportError{request_url, ErrorKind::DnsFailed, "parsing '" + std::string(host) + "'",
                                   std::string("invalid dns name")});
    auto creation_failed = [&](std::string text) {
        return fail(TransportError{request_url, ErrorKind::Io, std::string("tls connection creation failed"),
                                   std::move(text)});
    };
    const SharedTls& shared = shared_tls();
    if (!shared.ctx) return creation_failed(shared.error);
    ERR_clear_error();
    SSL* ssl = SSL_new(shared.ctx);
    if (!ssl) return creation_failed(tls_error_text(nullptr));
    auto stream = std::make_unique<TlsStream>(std::move(inner), ssl);

    bool named = false;
    if (is_ip_address(name)) {
        // An address is checked against the certificate's addresses and is
        // never sent as a server name.
        named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), name.c_str()) == 1;
    } else {
        if (name.back() == '.') name.pop_back();
        named = SSL_set_tlsext_host_name(ssl, name.c_str()) == 1 && SSL_set1_host(ssl, name.c_str()) == 1;
        SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    }
    if (!named) return creation_failed(tls_error_text(nullptr));
    SSL_set_connect_state(ssl);

    auto done = stream->handshake(deadline);
    if (!done)
        return fail(TransportError{request_url, ErrorKind::ConnectionFailed, std::string("tls connection init failed"),
                                   done.error().display()});
    return std::unique_ptr<Stream>(std::move(stream));
}

}  // namespace tov::transport
