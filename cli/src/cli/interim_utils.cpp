// Stand-ins for the text and platform utilities this branch needs until the
// utilities land; removed on that merge.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/platform.hpp"
#include "support/text.hpp"

namespace tov::text {

// An overflow only sets a flag and the scan goes on, so a bad character further along still
// decides the message: thirty nines followed by an x give the invalid digit error, not the too
// large one.
Result<std::uint64_t> parse_u64(std::string_view s) {
    if (s.empty()) return fail("cannot parse integer from empty string");
    std::size_t i = 0;
    if (s[0] == '+') {
        i = 1;
        if (s.size() == 1) return fail("invalid digit found in string");
    }
    std::uint64_t v = 0;
    bool overflow = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c < '0' || c > '9') return fail("invalid digit found in string");
        // The test comes before the multiplication, so v never wraps. With v at
        // 1844674407370955161, a final 5 lands exactly on the 64-bit maximum and passes, while a
        // final 6 lowers the limit to 1844674407370955160 and sets the flag.
        if (v > (std::numeric_limits<std::uint64_t>::max() - (c - '0')) / 10) overflow = true;
        else v = v * 10 + (c - '0');
    }
    if (overflow) return fail("number too large to fit in target type");
    return v;
}

Result<std::int64_t> parse_i64(std::string_view s) {
    if (s.empty()) return fail("cannot parse integer from empty string");
    bool neg = false;
    std::size_t i = 0;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
        if (s.size() == 1) return fail("invalid digit found in string");
    }
    std::uint64_t v = 0;
    bool overflow = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c < '0' || c > '9') return fail("invalid digit found in string");
        if (v > (std::numeric_limits<std::uint64_t>::max() - (c - '0')) / 10) overflow = true;
        else v = v * 10 + (c - '0');
    }
    if (neg) {
        // A negative number may have the magnitude 2^63, one more than a positive one. Negating it
        // in unsigned arithmetic gives 2^63 again, which the cast turns into the lowest int64
        // without a signed overflow.
        if (overflow || v > std::uint64_t(1) << 63) return fail("number too small to fit in target type");
        return static_cast<std::int64_t>(0 - v);
    }
    if (overflow || v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return fail("number too large to fit in target type");
    return static_cast<std::int64_t>(v);
}

Result<double> parse_f64(std::string_view s) {
    if (s.empty()) return fail("cannot parse float from empty string");
    std::string t(s);
    // strtod skips leading white space and stops at a NUL, so both are refused here first. Letters
    // pass because inf and nan are accepted spellings; other words fail at the end check below.
    for (char c : t)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' ||
              c == 'E' || std::isalpha(static_cast<unsigned char>(c))))
            return fail("invalid float literal");
    // strtod also reads hexadecimal floats such as 0x1p3, which are not accepted here.
    if (t.find_first_of("xXpP") != std::string::npos) return fail("invalid float literal");
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || t.empty()) return fail("invalid float literal");
    return v;
}

bool is_utf8(std::string_view b) {
    std::size_t i = 0;
    while (i < b.size()) {
        unsigned char c = b[i];
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Checking the length first keeps the continuation loop inside the view when a sequence is
        // cut short at the end.
        if (n == 0 || i + n > b.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(b[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

}  // namespace tov::text

namespace tov::platform {

// A write may take only part of the text, so the loop sends the rest. An interrupted call is
// repeated, a closed descriptor drops the output silently, and another error ends the process with
// 101.
static void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EBADF) return;
            std::_Exit(101);
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void print_stdout(std::string_view text) { write_all(1, text); }
void print_stderr(std::string_view text) { write_all(2, text); }
void init_process() {}
// _Exit runs no destructors or exit handlers and need not flush stdio; print_stdout and
// print_stderr write directly, so their text is already out.
[[noreturn]] void exit_process(int code) { std::_Exit(code); }
bool is_terminal(int fd) { return ::isatty(fd) == 1; }

std::string program_file_name(int argc, char** argv) {
    if (argc < 1 || !argv[0] || !*argv[0]) return "tovarine-cli";
    std::string_view p(argv[0]);
    auto slash = p.rfind('/');
    if (slash != std::string_view::npos) p.remove_prefix(slash + 1);
    if (p.empty() || !text::is_utf8(p)) return "tovarine-cli";
    return std::string(p);
}

Result<KnownFolders> known_folders() {
    const char* home = std::getenv("HOME");
    // HOME must be an absolute path even when both XDG variables are set. A relative XDG value is
    // ignored in favour of the folder under HOME.
    if (!home || home[0] != '/') return fail("User directories could not be found");
    KnownFolders f;
    const char* xc = std::getenv("XDG_CONFIG_HOME");
    const char* xd = std::getenv("XDG_DATA_HOME");
    f.config_home = (xc && xc[0] == '/') ? xc : std::string(home) + "/.config";
    f.data_home = (xd && xd[0] == '/') ? xd : std::string(home) + "/.local/share";
    return f;
}

}  // namespace tov::platform
