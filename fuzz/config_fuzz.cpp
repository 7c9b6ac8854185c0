// libFuzzer target: the configuration file's text through its reading (the
// UTF-8 check, the nesting limit, the TOML document, the six keys) and the
// error display of a file that does not read. Checks the shape of the
// display, that a line setting the authorization never shows its value, that
// no byte of the file that would act on a terminal reaches it, and that even
// an enormous line makes a small display. A document nested past what the
// reader can take shows as a stack overflow.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_file.hpp"
#include "fuzz/fuzz_checks.hpp"

namespace {

// The longest shown line or caret line: a window of 160 characters, each at
// most ten bytes when escaped, or a whole line of up to 256 bytes, with the
// masks and the cut marks.
constexpr std::size_t kMaxShownBytes = 8192;

// The authorization key at the start of a displayed line, as the file may
// spell it.
bool sets_authorization(std::string_view line) {
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    for (std::string_view key : {"authorization", "\"authorization\"", "'authorization'"}) {
        if (!line.starts_with(key)) continue;
        const std::size_t eq = line.find_first_not_of(" \t", key.size());
        return eq != std::string_view::npos && line[eq] == '=';
    }
    return false;
}

void check_display(std::string_view text) {
    fuzz::require(!text.empty() && text.back() == '\n', "an error display ends with a line feed");
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        fuzz::require(!((b < 0x20 && c != '\n' && c != '\t') || b == 0x7F), "no control byte reaches the terminal");
    }
    if (!text.starts_with("TOML parse error at line ")) {
        fuzz::require(text.find('\n') == text.size() - 1, "a UTF-8 failure is one line");
        return;
    }
    // The heading, the gutter, "N | " and the line, the gutter with the
    // carets, then the reason.
    std::size_t at = text.find('\n') + 1;
    const std::size_t gutter_end = text.find('\n', at);
    fuzz::require(gutter_end != std::string_view::npos, "the display has its gutter line");
    const std::string_view gutter = text.substr(at, gutter_end - at);
    fuzz::require(gutter.size() >= 3 && gutter.back() == '|', "the gutter ends in a bar");
    at = gutter_end + 1;
    const std::size_t shown_start = at + gutter.size() - 1 + 2;  // the number, " | "
    const std::size_t shown_end = text.find('\n', at);
    fuzz::require(shown_end != std::string_view::npos && shown_end >= shown_start, "the display shows the line");
    const std::string_view shown = text.substr(shown_start, shown_end - shown_start);
    fuzz::require(shown.size() <= kMaxShownBytes, "the shown line is small");
    if (sets_authorization(shown)) {
        const std::string_view value = shown.substr(shown.find('=') + 1);
        fuzz::require(value.find_first_not_of(" \t*") == std::string_view::npos,
                      "the authorization value is masked");
    }
    at = shown_end + 1;
    const std::size_t carets_end = text.find('\n', at);
    fuzz::require(carets_end != std::string_view::npos, "the display has its caret line");
    const std::string_view carets = text.substr(at, carets_end - at);
    fuzz::require(carets.size() <= kMaxShownBytes, "the caret line is small");
    fuzz::require(carets.starts_with(gutter) && carets.find('^') != std::string_view::npos,
                  "the caret line marks at least one character");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = tov::config::parse_config_text(text);
    if (read.ok()) return 0;
    const std::string display = read.error().display();
    check_display(display);
    const std::string message = tov::config::invalid_config_file_message(display);
    fuzz::require(message.ends_with("\ntip: use `tovarine-cli --reset-config` to reset it"),
                  "the invalid-file message ends with its tip");
    return 0;
}
