/*
 * Builds the text of the default configuration file at compile time. A table of rows is walked
 * twice by the same function: the first walk adds up the size, the second fills an array of
 * exactly that size. On the way each row has its address placeholders expanded, box rows are
 * padded and closed, and every row gets its line ending. At run time the text is only handed out,
 * as a view of the array or as a copy.
 */
#include "config/config_template.hpp"

#include <array>

#include "config/links.hpp"

namespace tov::config {

namespace {

// How a row becomes its line.
enum class Layout : unsigned char {
    plain,  // the text as it stands
    box,    // "# " + text, padded with spaces to the box's width and closed by "#"
};

// The text carries no line ending; the walk adds it. It may hold placeholders, which are expanded
// in both layouts, so a plain row containing one gets no realignment afterwards.
struct Row {
    Layout layout;
    std::string_view text;
};

// Lines of the box at the top are this wide, "#" at both ends.
constexpr std::size_t kBoxWidth = 66;

// "{docs}", "{toml}" and "{jsonrpc}" stand for the addresses of links.hpp.
constexpr Row kRows[] = {
    {Layout::plain, "#===================#"},
    {Layout::plain, "# tovarine-cli.toml #"},
    {Layout::plain, "#================================================================#"},
    {Layout::plain, "# This is `tovarine-cli`'s config file.                          #"},
    {Layout::box, "This file uses the TOML ({toml}) format."},
    {Layout::plain, "#                                                                #"},
    {Layout::plain, "# Values will be loaded from this file on startup.               #"},
    {Layout::plain, "# If overlapping `--command-flags` are provided,                 #"},
    {Layout::plain, "# they will be used instead.                                     #"},
    {Layout::plain, "#                                                                #"},
    {Layout::plain, "# For full documentation on config options, see:                 #"},
    {Layout::box, "<{docs}/cli/config.html>"},
    {Layout::plain, "#================================================================#"},
    {Layout::plain, ""},
    {Layout::plain, ""},
    {Layout::plain, "#----------------------------------------------------------#"},
    {Layout::plain, "#                         NETWORK                          #"},
    {Layout::plain, "#----------------------------------------------------------#"},
    {Layout::plain, "# The protocol, IPv4 address, and port of the"},
    {Layout::plain, "# `rarodozad` that `tovarine-cli` will connect"},
    {Layout::plain, "# to by default."},
    {Layout::plain, "#"},
    {Layout::plain, "# Protocol must be:"},
    {Layout::plain, "#   - http"},
    {Layout::plain, "#   - https"},
    {Layout::plain, "#"},
    {Layout::plain, "# IP address must be IPv4."},
    {Layout::plain, "#"},
    {Layout::plain, "# DEFAULT | \"http://127.0.0.1:18425\""},
    {Layout::plain, "# EXAMPLE | \"https://192.168.1.20:8080\", \"http://203.0.113.7:80\""},
    {Layout::plain, "# TYPE    | string"},
    {Layout::plain, "rarodozad = \"http://127.0.0.1:18425\""},
    {Layout::plain, ""},
    {Layout::plain, "# Set a timeout for a non-responding `rarodozad`"},
    {Layout::plain, "#"},
    {Layout::plain, "# If the request & response time to/from `rarodozad`"},
    {Layout::plain, "# takes up more than this amount of seconds,"},
    {Layout::plain, "# `tovarine-cli` will disconnect."},
    {Layout::plain, "#"},
    {Layout::plain, "# 0 means never disconnect."},
    {Layout::plain, "#"},
    {Layout::plain, "# DEFAULT | 0"},
    {Layout::plain, "# VALUES  | 2.5, 5, 10.111, 60"},
    {Layout::plain, "# TYPE    | integer or non-negative float"},
    {Layout::plain, "timeout = 0"},
    {Layout::plain, ""},
    {Layout::plain, "# Route connections through a proxy"},
    {Layout::plain, "#"},
    {Layout::plain, "# Requests/responses will be routed via this proxy."},
    {Layout::plain, "#"},
    {Layout::plain, "# Supported proxies are: `HTTP`, `SOCKS4`, and `SOCKS5`."},
    {Layout::plain, "#"},
    {Layout::plain, "# The input must be:"},
    {Layout::plain, "#   - Proxy protocol (`http://`, `socks4://`, `socks5://`)"},
    {Layout::plain, "#   - Proxy IP"},
    {Layout::plain, "#   - Proxy port"},
    {Layout::plain, "#"},
    {Layout::plain, "# DEFAULT | \"\" (disabled)"},
    {Layout::plain, "# EXAMPLE | \"socks5://127.0.0.1:9050\", \"http://127.0.0.1:9049\""},
    {Layout::plain, "# TYPE    | string (URL)"},
    {Layout::plain, "proxy = \"\""},
    {Layout::plain, ""},
    {Layout::plain, ""},
    {Layout::plain, "#----------------------------------------------------------#"},
    {Layout::plain, "#                        JSON-RPC                          #"},
    {Layout::plain, "#----------------------------------------------------------#"},
    {Layout::plain, "# The `JSON-RPC 2.0` ID to send to `rarodozad`."},
    {Layout::plain, "# See below for more info:"},
    {Layout::plain, "# <{jsonrpc}>"},
    {Layout::plain, "#"},
    {Layout::plain, "# DEFAULT | \"tovarine-cli\""},
    {Layout::plain, "# VALUES  | 0, 1, \"1\", \"Hello\""},
    {Layout::plain, "# TYPE    | unsigned integer, string, or null (commented out)"},
    {Layout::plain, "id = \"tovarine-cli\""},
    {Layout::plain, ""},
    {Layout::plain, ""},
    {Layout::plain, "#----------------------------------------------------------#"},
    {Layout::plain, "#                      AUTHORIZATION                       #"},
    {Layout::plain, "#----------------------------------------------------------#"},
    {Layout::plain, "# Authorization sent to `rarodozad`."},
    {Layout::plain, "#"},
    {Layout::plain, "# This matches the `authorization` config"},
    {Layout::plain, "# in `rarodozad`, see here for more info:"},
    {Layout::plain, "# <{docs}/daemon/authorization/authorization.html>"},
    {Layout::plain, "#"},
    {Layout::plain, "# A `rarodozad` with `HTTPS` or `.onion` must be"},
    {Layout::plain, "# used or `tovarine-cli` will refuse to start."},
    {Layout::plain, "#"},
    {Layout::plain, "# An empty string disables this feature."},
    {Layout::plain, "#"},
    {Layout::plain, "# Alternatively, you can input an absolute PATH to a file"},
    {Layout::plain, "# `tovarine-cli` can access, containing the string, e.g:"},
    {Layout::plain, "# ```"},
    {Layout::plain, "# authorization = \"/path/to/user_and_pass.txt\""},
    {Layout::plain, "# ```"},
    {Layout::plain, "#"},
    {Layout::plain, "# In this case, `tovarine-cli` will read the file and attempt"},
    {Layout::plain, "# to parse it with the same syntax, i.e, the file should contain:"},
    {Layout::plain, "# ```"},
    {Layout::plain, "# my_user:xo_code"},
    {Layout::plain, "# ```"},
    {Layout::plain, "#"},
    {Layout::plain, "# DEFAULT | \"\" (disabled)"},
    {Layout::plain, "# EXAMPLE | \"my_username:xo_hushtalk\", \"my_username:Qm7tLx!#&Rbe*@\", \"/path/to/file\""},
    {Layout::plain, "# TYPE    | string or PATH to file"},
    {Layout::plain, "authorization = \"\""},
    {Layout::plain, ""},
    {Layout::plain, "# Allow authorization even without TLS"},
    {Layout::plain, "#"},
    {Layout::plain, "# This will let you set the authorization"},
    {Layout::plain, "# setting even if TLS is disabled."},
    {Layout::plain, "#"},
    {Layout::plain, "# This means your `user:pass` will be sent in clear-text HTTP,"},
    {Layout::plain, "# unless you are wrapping HTTP in something else, like SSH"},
    {Layout::plain, "# port forwarding, or Tor."},
    {Layout::plain, "#"},
    {Layout::plain, "# This setting is automatically enabled if connecting"},
    {Layout::plain, "# to a `rarodozad` via an `.onion` service."},
    {Layout::plain, "#"},
    {Layout::plain, "# DEFAULT | false"},
    {Layout::plain, "# VALUES  | true, false"},
    {Layout::plain, "# TYPE    | boolean"},
    {Layout::plain, "confirm_no_tls_auth = false"},
};
// One row is one line, so this pins the line count that the header states. Adding or removing a
// row means changing both. The default values in the rows are plain text, not taken from the
// defaults in config.hpp, so a changed default has to be changed here as well.
static_assert(std::size(kRows) == 123);

// The name includes its braces, since expand compares it with the text starting at the "{".
struct Placeholder {
    std::string_view name;
    std::string_view value;
};
// Tried in this order and the first match wins, so no name should be the beginning of a later one.
// The values must be constants, because the whole template is computed at compile time.
constexpr Placeholder kPlaceholders[] = {
    {"{docs}", kDocsSite},
    {"{toml}", kTomlAddress},
    {"{jsonrpc}", kJsonRpcAddress},
};

// Hands the row's text to out piece by piece, each placeholder as its value.
template <class Out>
constexpr void expand(std::string_view text, Out& out) {
    // Each round either returns or removes at least one character, so the loop ends. An empty row
    // never enters it and yields just its line ending. For "<{docs}/cli/config.html>" the pieces
    // are "<", the address, and then "/cli/config.html>".
    while (!text.empty()) {
        const std::size_t brace = text.find('{');
        // Without a brace the count is npos, which substr cuts to the length, so the whole
        // remaining text goes out before the return.
        out(text.substr(0, brace));
        if (brace == std::string_view::npos) return;
        text.remove_prefix(brace);
        bool replaced = false;
        for (const Placeholder& p : kPlaceholders) {
            if (text.starts_with(p.name)) {
                // The value goes straight to out and is not searched again, so a brace inside an
                // address would stay as it is.
                out(p.value);
                text.remove_prefix(p.name.size());
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            // A brace that starts no known placeholder is ordinary text. Passing on just that one
            // character lets the search go on right behind it.
            out(text.substr(0, 1));
            text.remove_prefix(1);
        }
    }
}

constexpr std::string_view kSpaces = "                                                                  ";
// The padding is a slice of this constant, so it must be at least as long as the longest gap. That
// is 63 spaces, for a box row with empty text: 66 less the "# " and the closing "#".
static_assert(kSpaces.size() == kBoxWidth);

// The whole template, piece by piece: the one walk both measures it and
// writes it.
template <class Out>
constexpr void walk_template(Out&& out) {
    for (const Row& row : kRows) {
        // Counts bytes of the expanded row, which matches the columns on screen only while the
        // text and the addresses are ASCII.
        std::size_t width = 0;
        // Wraps out so that the pieces coming from expand are measured as they pass. The length of
        // a box row is known only after its placeholders are replaced, so the padding has to
        // follow the text.
        auto put = [&](std::string_view piece) {
            out(piece);
            width += piece.size();
        };
        if (row.layout == Layout::box) put("# ");
        expand(row.text, put);
        if (row.layout == Layout::box) {
            // One column is kept for the closing "#". A row that has reached 42 bytes gets 66 - 1
            // - 42 = 23 spaces, and the "#" makes it 66. From 65 bytes on there is no padding, and
            // a longer row simply sticks out of the box. The test also keeps the unsigned
            // subtraction from wrapping around.
            if (width + 1 < kBoxWidth) out(kSpaces.substr(0, kBoxWidth - 1 - width));
            out("#");
        }
        // Written after the last row too, so the file ends with a line ending.
        out("\r\n");
    }
}

// A separate constant because the array's length must be known before the array can be filled.
constexpr std::size_t kTemplateSize = [] {
    std::size_t size = 0;
    walk_template([&](std::string_view piece) { size += piece.size(); });
    return size;
}();

// Made at compile time: a run that only reads the file compares it with
// these bytes and builds nothing.
constexpr std::array<char, kTemplateSize> kTemplate = [] {
    std::array<char, kTemplateSize> text{};
    std::size_t at = 0;
    walk_template([&](std::string_view piece) {
        // The write position runs across all pieces. Both walks must produce the same bytes: a
        // longer second walk would write past the array, which the compiler rejects in a constant
        // expression, and a shorter one would leave zero bytes at the end.
        for (char c : piece) text[at++] = c;
    });
    return text;
}();

}  // namespace

// The view points into a constant that lives as long as the program, so callers may keep it. The
// array has no terminating zero, so the size must go along with the pointer.
std::string_view config_template_text() { return {kTemplate.data(), kTemplate.size()}; }

// Copies the text on each call; for comparing or writing, the view is enough.
std::string config_template() { return std::string(config_template_text()); }

}  // namespace tov::config
