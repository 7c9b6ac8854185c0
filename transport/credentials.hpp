// Showing a text that may carry a credential: the one mask, and the one
// function that puts it where the HTTP client itself reads a password.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tov::transport {

// Stands for a credential wherever one could be shown: one fixed text, so
// that not even the secret's length shows.
inline constexpr std::string_view kCredentialMask = "********";

// Where a reader found a password in a text: the bytes [begin, end).
struct PasswordSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The two syntaxes in which the client reads a "user:password@": the URL
// (the daemon URL, every URL it shows) and the proxy syntax.
enum class CredentialSyntax : std::uint8_t { url, proxy };

// Where the client reads the password out of the text in that syntax; the
// readers are the parsers' own. Nothing when it reads none, or an empty one
// from a URL (the URL parser keeps none then).
std::optional<PasswordSpan> find_password(std::string_view text, CredentialSyntax syntax);

// The text with the password that the client reads out of it in that syntax
// replaced by kCredentialMask; the user stays as it is. A text from which no
// password is read comes back unchanged; so does a URL whose password is
// empty, since the URL parser keeps none then.
std::string mask_credentials(std::string_view text, CredentialSyntax syntax);

}  // namespace tov::transport
