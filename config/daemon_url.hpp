// The daemon URL as the configuration checks see it: a URI reference that
// is an absolute URI ("http://127.0.0.1:18425"), an authority alone
// ("host:port"), or a path ("/"). Only the scheme, host, port and whether
// credentials are written into it are of interest; the request itself goes
// to the URL text as configured.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tov::config {

struct DaemonUri {
    // As written, except that http and https in any letter case read as
    // "http" and "https".
    std::optional<std::string> scheme;
    std::optional<std::string> host;
    std::optional<std::uint16_t> port;
    // A user or password before an "@" in the authority.
    bool has_credentials = false;
};

// Fails (without a reason of its own) when the text is not a URI reference
// of one of the three forms.
Result<DaemonUri> parse_daemon_uri(std::string_view text);

}  // namespace tov::config
