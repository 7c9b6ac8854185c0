// The last checks of the resolution: the daemon URL, the authorization
// header value, and the rule that a credential only travels over HTTPS
// unless the user allows otherwise or the daemon is local or an onion
// service (and no proxy on another machine stands in between).
#pragma once

#include <optional>
#include <string_view>

#include "config/config.hpp"
#include "support/secret.hpp"
#include "transport/proxy.hpp"

namespace tov::config {

// The default port the notice names when the URL gives none.
inline constexpr std::uint16_t kDefaultDaemonPort = 18425;

struct DaemonAuthorization {
    std::optional<SecretString> authorization;  // the header value
    bool confirm_no_tls_auth = false;
};

// The authorization text is either the credential "USER:PASS" or the
// absolute path of a file whose first line is the credential. A local or
// onion daemon switches the confirm flag on; with a proxy (null: none) whose
// own host is not local, only an onion daemon reached through SOCKS does.
Result<DaemonAuthorization, RunFailure> resolve_daemon_and_authorization(std::string_view url,
                                                                         std::optional<SecretString> authorization,
                                                                         bool confirm_no_tls_auth,
                                                                         const transport::ParsedProxy* proxy,
                                                                         const Notices& notices);

// "Basic " and the Base64 of the credential; the credential and the
// encoding are wiped on the way.
SecretString make_basic_authorization(SecretString credential);

}  // namespace tov::config
