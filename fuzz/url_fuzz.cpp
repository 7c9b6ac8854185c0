// libFuzzer target: the URL parser, on its own and relative to a base URL
// that has every part. Checks that a parsed URL's serialisation parses back
// to the same serialisation, and that the display form never shows a
// password.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "transport/http_url.hpp"
#include "fuzz/fuzz_checks.hpp"

namespace {

void check(const tov::transport::Url& url) {
    const std::string text = url.serialize();
    auto again = tov::transport::parse_url(text);
    fuzz::require(again.ok(), "a serialised URL parses");
    fuzz::require(again.value().serialize() == text, "a serialised URL parses back to itself");
    if (url.password.empty()) return;
    auto shown = tov::transport::parse_url(url.serialize_for_display());
    fuzz::require(shown.ok() && shown.value().password == "****", "the display form masks the password");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto url = tov::transport::parse_url(input); url.ok()) check(url.value());
    static const tov::transport::Url base = tov::transport::parse_url("http://user:pw@example.com:8080/a/b/c?q=1#f").value();
    if (auto url = tov::transport::parse_url(input, &base); url.ok()) check(url.value());
    return 0;
}
