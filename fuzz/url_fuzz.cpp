// libFuzzer target: the URL parser, on its own and relative to a base URL
// that has every part. Checks that a parsed URL's serialisation parses back
// to the same serialisation, that the display form never shows a password,
// and that the credential mask hides exactly the password the parser reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "transport/credentials.hpp"
#include "transport/http_url.hpp"
#include "fuzz/fuzz_checks.hpp"

namespace {

using tov::transport::CredentialSyntax;
using tov::transport::kCredentialMask;

void check(const tov::transport::Url& url) {
    const std::string text = url.serialize();
    auto again = tov::transport::parse_url(text);
    fuzz::require(again.ok(), "a serialised URL parses");
    fuzz::require(again.value().serialize() == text, "a serialised URL parses back to itself");
    if (url.password.empty()) return;
    auto shown = tov::transport::parse_url(url.serialize_for_display());
    fuzz::require(shown.ok() && shown.value().password == kCredentialMask, "the display form masks the password");
}

// The mask on the text as given: a URL with a password reads back with the
// mask in its place and every other part unchanged; one without is left as
// it is.
void check_mask(std::string_view input) {
    auto url = tov::transport::parse_url(input);
    if (!url.ok()) return;
    const std::string shown = tov::transport::mask_credentials(input, CredentialSyntax::url);
    if (url.value().password.empty()) {
        fuzz::require(shown == input, "a URL without a password is shown as it is");
        return;
    }
    auto again = tov::transport::parse_url(shown);
    fuzz::require(again.ok(), "a masked URL parses");
    const tov::transport::Url& a = url.value();
    const tov::transport::Url& b = again.value();
    fuzz::require(b.password == kCredentialMask, "the mask stands where the parser reads the password");
    fuzz::require(a.scheme == b.scheme && a.username == b.username && a.host == b.host && a.port == b.port &&
                      a.path_and_query() == b.path_and_query() && a.fragment == b.fragment,
                  "the mask changes nothing but the password");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto url = tov::transport::parse_url(input); url.ok()) check(url.value());
    check_mask(input);
    static const tov::transport::Url base = tov::transport::parse_url("http://user:pw@example.com:8080/a/b/c?q=1#f").value();
    if (auto url = tov::transport::parse_url(input, &base); url.ok()) check(url.value());
    return 0;
}
