// Stand-ins until the platform layer and the text utilities land.
#include <cstring>
#include <string>

#include "platform/platform.hpp"
#include "support/text.hpp"

namespace tov {
namespace platform {
// Weak, so an ordinary definition of the same function linked into the program takes its place
// without a duplicate symbol error. The same holds for the functions below.
__attribute__((weak)) std::string os_error_text(int errnum) {
    return std::string(std::strerror(errnum)) + " (os error " + std::to_string(errnum) + ")";
}
}  // namespace platform
namespace text {
__attribute__((weak)) bool is_utf8(std::string_view b) {
    for (unsigned char c : b)
        if (c >= 0x80) return false;
    return true;
}
__attribute__((weak)) std::string utf8_lossy(std::string_view b) {
    std::string out;
    // Works byte by byte, so a two-byte character becomes two replacement characters.
    for (unsigned char c : b) {
        if (c < 0x80) out += static_cast<char>(c);
        else out += "\xEF\xBF\xBD";
    }
    return out;
}
__attribute__((weak)) void append_base64(std::string& out, std::string_view bytes) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    // Three bytes become four characters of six bits each: Man is 0x4D616E, split into 19, 22, 5
    // and 46, which gives TWFu.
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += k[v >> 18 & 63]; out += k[v >> 12 & 63]; out += k[v >> 6 & 63]; out += k[v & 63];
    }
    // Padding fills the last group to four characters: M alone gives TQ== and Ma gives TWE=. The
    // output therefore grows by exactly (n + 2) / 3 * 4 characters.
    if (i + 1 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16;
        out += k[v >> 18 & 63]; out += k[v >> 12 & 63]; out += "==";
    } else if (i + 2 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += k[v >> 18 & 63]; out += k[v >> 12 & 63]; out += k[v >> 6 & 63]; out += '=';
    }
}
}  // namespace text
}  // namespace tov
