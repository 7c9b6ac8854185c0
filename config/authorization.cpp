#include "config/authorization.hpp"

#include "config/config_file.hpp"
#include "config/daemon_url.hpp"
#include "platform/files.hpp"
#include "support/text.hpp"
#include "transport/credentials.hpp"

namespace tov::config {

namespace {

bool is_local(std::string_view host) { return host == "localhost" || host == "127.0.0.1"; }

bool is_onion(std::string_view host) { return host.size() >= 6 && host.ends_with(".onion"); }

// Whether the request, and the credential with it, can travel without TLS:
// to a daemon on this machine, or to an onion service, whose traffic is
// encrypted to the service. Through a proxy the request travels to the
// proxy first, in clear text unless it is on this machine too; only the
// SOCKS proxy that reaches an onion service keeps that traffic encrypted
// beyond it.
bool may_skip_tls(std::string_view host, const transport::ParsedProxy* proxy) {
    const bool onion = is_onion(host);
    if (!onion && !is_local(host)) return false;
    if (proxy == nullptr || is_local(proxy->server)) return true;
    return onion && proxy->protocol != transport::ProxyProtocol::HTTP;
}

// The first line of the file: up to the first line feed, without one
// carriage return right before it.
void keep_first_line(SecretString& text) {
    std::string_view v = text.view();
    std::size_t lf = v.find('\n');
    if (lf == std::string_view::npos) return;
    std::size_t end = lf > 0 && v[lf - 1] == '\r' ? lf - 1 : lf;
    text.truncate(end);
}

}  // namespace

SecretString make_basic_authorization(SecretString credential) {
    // Reserving the exact size keeps the encoder from reallocating, which
    // would leave a copy behind in freed memory.
    std::string encoded;
    encoded.reserve((credential.size() + 2) / 3 * 4);
    text::append_base64(encoded, credential.view());
    credential.release();
    constexpr std::string_view kScheme = "Basic ";
    SecretString header;
    header.reserve(kScheme.size() + encoded.size());
    header.append(kScheme);
    header.append(encoded);
    secure_wipe(encoded);
    return header;
}

Result<DaemonAuthorization, RunFailure> resolve_daemon_and_authorization(std::string_view url,
                                                                         std::optional<SecretString> authorization,
                                                                         bool confirm_no_tls_auth,
                                                                         const transport::ParsedProxy* proxy,
                                                                         const Notices& notices) {
    auto uri = parse_daemon_uri(url);
    if (!uri) {
        // The text goes to the HTTP client as it is, so its password is
        // hidden as the client would read it.
        return fail(reported_error("invalid [tovarined] URL: " +
                               transport::mask_credentials(url, transport::CredentialSyntax::url)));
    }

    std::string scheme = "http";
    if (!uri->scheme) {
        notices.note("missing [tovarined] URL protocol, defaulting to [http]\n");
    } else if (*uri->scheme == "http" || *uri->scheme == "https") {
        scheme = *uri->scheme;
    } else {
        return fail(reported_error("invalid [tovarined] URL protocol: " + *uri->scheme + ", must be HTTP or HTTPS"));
    }

    std::string host = "localhost";
    if (!uri->host) {
        notices.note("missing [tovarined] URL host, defaulting to [localhost]\n");
    } else {
        host = *uri->host;
    }

    if (!uri->port) {
        notices.note("missing [tovarined] URL Port, defaulting to [" + std::to_string(kDefaultDaemonPort) + "]\n");
    }

    DaemonAuthorization out;
    out.confirm_no_tls_auth = confirm_no_tls_auth;
    if (authorization) {
        SecretString credential;
        // The text may be the credential itself: it is only ever looked at
        // in place, and printed only once it has proved to be a file's path.
        std::string_view text = authorization->view();
        bool is_path = platform::is_absolute_path(text) && text.find('\0') == std::string_view::npos &&
                       platform::path_metadata_readable(authorization->c_str());
        if (is_path) {
            notices.note("reading file [" + std::string(text) + "] for [authorization]\n");
            auto read = platform::read_file_secret(authorization->c_str(), kMaxSettingsFileBytes, credential);
            if (!read) return fail(reported_error("[authorization] PATH read error: " + read.error().message));
            auto utf8 = text::validate_utf8(credential.view());
            if (!utf8) return fail(reported_error("[authorization] PATH read error: " + utf8.error().message));
            if (credential.empty()) return fail(reported_error("[authorization] PATH file is empty"));
            keep_first_line(credential);
        } else {
            notices.note("assuming [authorization] is a string, not a PATH\n");
            credential = std::move(*authorization);
        }
        authorization.reset();
        if (!credential.empty()) {
            if (credential.view().find(':') == std::string_view::npos) {
                return fail(reported_error("[authorization] field is not in `USERNAME:PASSWORD` format"));
            }
            out.authorization = make_basic_authorization(std::move(credential));
        }
    }

    if (may_skip_tls(host, proxy)) {
        notices.note("local/onion address detected, enabling [confirm_no_tls_auth]\n");
        out.confirm_no_tls_auth = true;
    }

    // Credentials written into the URL itself would travel in the clear
    // just like the configured ones, so the same rule covers them.
    bool sends_credentials = out.authorization.has_value() || uri->has_credentials;
    if (sends_credentials && !out.confirm_no_tls_auth && scheme != "https") {
        return fail(reported_error("[authorization] is enabled, but HTTPS is not"));
    }
    return out;
}

}  // namespace tov::config
