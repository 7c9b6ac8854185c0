// libFuzzer target: the terminal renderer of the long help, on any text at
// any width, with and without escape sequences. The first two bytes are the
// width, the rest is the markdown. Checks that every line ends in a line
// feed, that no line is wider than the width (from 3 columns on), that no
// control byte of the input reaches the output, and that the plain
// rendering is the styled one without its SGR sequences.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/display_width.hpp"
#include "catalogue/markdown_render.hpp"
#include "fuzz/fuzz_checks.hpp"

namespace {

// Drops the SGR sequences: ESC "[", digits and semicolons, "m".
std::string without_sgr(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\x1b') {
            out += s[i];
            continue;
        }
        fuzz::require(i + 1 < s.size() && s[i + 1] == '[', "an escape starts an SGR sequence");
        std::size_t j = i + 2;
        while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
        fuzz::require(j < s.size() && s[j] == 'm', "an SGR sequence ends in m");
        i = j;
    }
    return out;
}

// The C1 controls U+0080 to U+009F; the output is UTF-8 throughout.
bool has_c1_control(std::string_view s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '\xC2' && static_cast<unsigned char>(s[i + 1]) >= 0x80 && static_cast<unsigned char>(s[i + 1]) <= 0x9F)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Widths up to a little beyond the widest terminals, most of them small.
    const auto width = static_cast<std::uint16_t>((data[0] | data[1] << 8) % 512);
    const std::string_view markdown(reinterpret_cast<const char*>(data + 2), size - 2);

    const std::string styled = tov::render_markdown_help(markdown, width, true);
    const std::string plain = tov::render_markdown_help(markdown, width, false);
    fuzz::require(plain == without_sgr(styled), "the plain rendering is the styled one without its escapes");
    fuzz::require(!fuzz::has_control_byte(plain) && !has_c1_control(plain), "no control character reaches the output");
    fuzz::require(plain.empty() || plain.back() == '\n', "every line ends in a line feed");
    if (width < 3) return 0;
    std::size_t at = 0;
    for (std::size_t lf; (lf = plain.find('\n', at)) != std::string::npos; at = lf + 1) {
        fuzz::require(tov::display_width(std::string_view(plain).substr(at, lf - at)) <= width,
                      "no line is wider than the width");
    }
    return 0;
}
