#include "transport/credentials.hpp"

#include "transport/http_url.hpp"
#include "transport/proxy.hpp"

namespace tov::transport {

std::optional<PasswordSpan> find_password(std::string_view text, CredentialSyntax syntax) {
    // The readers are the parsers' own, so that what is hidden is exactly
    // what the client would take for the password.
    return syntax == CredentialSyntax::url ? find_url_password(text) : find_proxy_password(text);
}

std::string mask_credentials(std::string_view text, CredentialSyntax syntax) {
    const std::optional<PasswordSpan> password = find_password(text, syntax);
    if (!password) return std::string(text);
    std::string out(text.substr(0, password->begin));
    out += kCredentialMask;
    out += text.substr(password->end);
    return out;
}

}  // namespace tov::transport
