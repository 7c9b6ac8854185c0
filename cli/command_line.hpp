// The program's command line: the 14 top-level options, the reading of a
// parsed line into `Cli`, and the step that hands the run sequence its
// overrides, switches and method.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/command_def.hpp"
#include "cli/parser.hpp"
#include "config/links.hpp"
#include "messages/params.hpp"
#include "platform/platform.hpp"
#include "support/result.hpp"

namespace tov::cli {

namespace detail {

// Texts joined at compile time, for help texts that quote an address kept
// elsewhere.
template <const std::string_view&... Parts>
struct Join {
    static constexpr auto storage = [] {
        std::array<char, (Parts.size() + ... + 0) + 1> out{};
        std::size_t at = 0;
        ((std::copy(Parts.begin(), Parts.end(), out.begin() + at), at += Parts.size()), ...);
        return out;
    }();
    static constexpr std::string_view value{storage.data(), storage.size() - 1};
};

inline constexpr std::string_view kTopLevelUsageTail =
    " [--OPTIONS] <METHOD> [--PARAM <VALUE>]\n"
    "\n"
    "Arguments passed to `tovarine-cli` will always take\n"
    "priority over configuration options read from disk.";

inline constexpr std::string_view kIdHelpHead =
    "The `JSON-RPC 2.0` ID to send to `rarodozad`.\n\nSee below for more info:\n<";
inline constexpr std::string_view kAuthorizationHelpHead =
    "Authorization sent to `rarodozad`\n"
    "\n"
    "This matches the `authorization` config\n"
    "in `rarodozad`, see here for more info:\n"
    "<";
inline constexpr std::string_view kAuthorizationHelpTail =
    "/daemon/authorization/authorization.html>\n"
    "\n"
    "A `rarodozad` with `HTTPS` or `.onion` must be\n"
    "used or `tovarine-cli` will refuse to start.\n"
    "\n"
    "An empty string disables this feature.\n"
    "\n"
    "Alternatively, you can input an absolute PATH to a file\n"
    "`tovarine-cli` can access, containing the string, e.g:\n"
    "```\n"
    "authorization = \"/path/to/user_and_pass.txt\"\n"
    "```\n"
    "\n"
    "In this case, `tovarine-cli` will read the file and attempt\n"
    "to parse it with the same syntax, i.e, the file should contain:\n"
    "```\n"
    "my_user:xo_code\n"
    "```";
inline constexpr std::string_view kPathHelpHead =
    "Print the PATHs used by `tovarine-cli`\n\nAll data saved by `tovarine-cli` is saved in these "
    "directories.\nFor more information, see: <";
inline constexpr std::string_view kPathHelpTail = "/cli/disk.html>";
inline constexpr std::string_view kClose = ">";

}  // namespace detail

// The top-level usage, wherever the parser shows it for the program itself:
// the program's file name as the system has it ("tovarine-cli.exe" on
// Windows), whatever the command line's first word says.
inline constexpr std::string_view kTopLevelUsage = detail::Join<platform::kProgramName, detail::kTopLevelUsageTail>::value;

// The top-level options in the order of the help display.
inline constexpr std::array<args::ArgDef, 14> kTopLevelOptions = {{
    {"rarodozad", "rarodozad", 'u', "URL", args::Action::Value, args::ValueKind::Text, false,
     "URL of the `rarodozad` to connect to",
     "URL of the `rarodozad` to connect to\n\nThe protocol, IPv4 address, and port of the\n`rarodozad` that "
     "`tovarine-cli` will connect\nto by default.\n\nProtocol must be:\n  - http\n  - https\n\nIP address must be "
     "IPv4.\n\nDefault is: `http://127.0.0.1:18425`"},
    {"timeout", "timeout", 't', "SECONDS", args::Action::Value, args::ValueKind::Float, false,
     "Set a timeout for a non-responding `rarodozad`",
     "Set a timeout for a non-responding `rarodozad`\n\nIf `rarodozad` does not respond with _at least_\na basic "
     "HTTP header within this time (seconds),\n`tovarine-cli` will disconnect.\n\n0 means never disconnect."},
    {"id", "id", 'i', "ID", args::Action::Value, args::ValueKind::Text, false,
     "The `JSON-RPC 2.0` ID to send to `rarodozad`.",
     detail::Join<detail::kIdHelpHead, config::kJsonRpcAddress, detail::kClose>::value},
    {"authorization", "authorization", 'a', "USER:PASS or FILE", args::Action::Value, args::ValueKind::Text, false,
     "Authorization sent to `rarodozad`",
     detail::Join<detail::kAuthorizationHelpHead, config::kDocsSite, detail::kAuthorizationHelpTail>::value},
    {"proxy", "proxy", 'p', "PROXY", args::Action::Value, args::ValueKind::Text, false,
     "Route connections through a proxy",
     "Route connections through a proxy\n\nRequests/responses will be routed via this proxy.\n\nSupported proxies "
     "are: `HTTP`, `SOCKS4`, and `SOCKS5`.\n\nThe input must be:\n  - Proxy protocol (`http://`, `socks4://`, "
     "`socks5://`)\n  - Proxy IP\n  - Proxy port\n\nFor example: `tovarine-cli --proxy socks5://127.0.0.1:9050`"},
    {"debug", "debug", 'd', {}, args::Action::Flag, args::ValueKind::Switch, false,
     "Print debug information about the config/request/response", {}},
    {"confirm_no_tls_auth", "confirm-no-tls-auth", 0, {}, args::Action::Flag, args::ValueKind::Switch, false,
     "Allow `--authorization` even without TLS",
     "Allow `--authorization` even without TLS\n\nThis will let you set the authorization\nsetting even if TLS is "
     "disabled.\n\nThis means your `user:pass` will be sent in clear-text HTTP,\nunless you are wrapping HTTP in "
     "something else, like SSH\nport forwarding, or Tor."},
    {"dry_run", "dry-run", 0, {}, args::Action::Flag, args::ValueKind::Switch, false,
     "Print debug information, but don't actually connect to `rarodozad`",
     "Print debug information, but don't actually connect to `rarodozad`\n\nThis implies `--debug`."},
    {"docs", "docs", 0, {}, args::Action::Flag, args::ValueKind::Switch, false,
     "Open `tovarine-cli` documentation locally in browser", {}},
    {"delete", "delete", 0, {}, args::Action::Flag, args::ValueKind::Switch, false,
     "Delete all `tovarine-cli` files that are on disk",
     "Delete all `tovarine-cli` files that are on disk\n\nThis deletes all `cli` Tovarine folders.\nThe PATHs "
     "deleted will be printed on success."},
    {"path", "path", 0, {}, args::Action::Flag, args::ValueKind::Switch, false,
     "Print the PATHs used by `tovarine-cli`",
     detail::Join<detail::kPathHelpHead, config::kDocsSite, detail::kPathHelpTail>::value},
    {"reset_config", "reset-config", 'r', {}, args::Action::Flag, args::ValueKind::Switch, false,
     "Reset the current `tovarine-cli.toml` config file to the default",
     "Reset the current `tovarine-cli.toml` config file to the default\n\nExits with `0` if everything went ok, "
     "otherwise shows error."},
    {"methods", "methods", 'm', {}, args::Action::Flag, args::ValueKind::Switch, false,
     "Print all the JSON-RPC methods available", {}},
    {"version", "version", 'v', {}, args::Action::Flag, args::ValueKind::Switch, false, "Print version", {}},
}};

// The top-level values, in the order they are read.
struct Cli {
    std::optional<MethodCall> method;
    std::optional<std::string> rarodozad;
    std::optional<double> timeout;
    std::optional<std::string> id;
    std::optional<std::string> authorization;
    std::optional<std::string> proxy;
    bool debug = false;
    bool confirm_no_tls_auth = false;
    bool dry_run = false;
    bool docs = false;
    bool delete_folders = false;
    bool path = false;
    bool reset_config = false;
    bool methods = false;
    bool version = false;
};

// A run that ends inside the command-line step: its exit code and what is
// still to be written (help on standard output, errors on standard error).
struct Stop {
    int code = 0;
    std::string out;
    std::string err;
};

// The command with the group "Cli", the method subcommands, the 14 options
// and the usage attached.
args::CommandDef args_build_top_level_options(args::CommandDef command);

// Parses and reads a command line (the words after the program path) into
// `Cli`. Help displays and usage errors come back as the `Stop` that shows
// them; colour is decided per stream by `colour_for`.
Result<Cli, Stop> args_read_command_line(std::span<const std::string_view> words, std::string_view program,
                                         bool (*colour_for)(int fd));

}  // namespace tov::cli
