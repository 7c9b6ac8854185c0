// The configuration: what the file and the command line give (ConfigBuilder),
// and what the request is sent with once every value is resolved and checked
// (Config).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "messages/id.hpp"
#include "support/output.hpp"
#include "support/result.hpp"
#include "support/secret.hpp"
#include "transport/proxy.hpp"
#include "transport/time_limit.hpp"

namespace tov::config {

// Every field optional: absent means "not given" here, so that command-line
// values can be laid over file values field by field.
struct ConfigBuilder {
#define CONFIG_FIELD(name, type, kind, expected, fallback) std::optional<type> name;
#include "config/config_fields.def"
};

// The built-in defaults, the values the template writes.
namespace defaults {
#define CONFIG_FIELD(name, type, kind, expected, fallback) inline constexpr auto name = fallback;
#include "config/config_fields.def"
}  // namespace defaults

// The built-in defaults: every field present, with the template's values.
ConfigBuilder make_default_config_builder();

// Each field given on the command line replaces the file's; the others keep
// the file's value, present or absent.
ConfigBuilder merge_config_builders(ConfigBuilder file, std::optional<ConfigBuilder> command_line);

// A configured proxy: the text, which only the debug display shows, and the
// parsed form the HTTP client takes over.
struct Proxy {
    std::string string;  // the text as configured
    transport::ParsedProxy proxy;
};

struct Config {
    // The daemon URL exactly as configured (or the default); never rebuilt
    // from the parts the checks look at.
    std::string rarodozad;
    std::optional<transport::TimeLimit> timeout;
    Id id;
    // The header value "Basic ..."; wiped when released.
    std::optional<SecretString> authorization;
    std::optional<Proxy> proxy;
    bool confirm_no_tls_auth = false;
};

// How a run that cannot go on ends, as a value: an error whose message goes
// out as the error line (exit code 1), or an internal failure (exit code
// 101). Only the run writes it.
struct RunFailure {
    enum class Kind : std::uint8_t { reported, internal };
    Kind kind = Kind::reported;
    std::string message;
    int exit_code() const { return kind == Kind::reported ? 1 : 101; }
};
RunFailure reported_error(std::string message);
RunFailure internal_failure(const Error& error);

// Writes the failure on standard error: the error line, or
// "tovarine-cli: internal failure: {message}\n". Gives its exit code.
int write_failure(Output& output, const RunFailure& failure);

// Where the resolution's debug notices go. Nothing is written unless debug
// is on.
class Notices {
public:
    Notices(bool debug, Output& output) : debug_(debug), output_(&output) {}
    bool debug() const { return debug_; }
    void note(std::string_view text) const;

private:
    bool debug_;
    Output* output_;
};

// Id text to Id: digits (one leading "+" allowed, leading zeros too) up to
// 2^64 - 1 are a number; "null", "Null" and "NULL" are null; anything else
// is the text itself.
Id parse_id_text(std::string text);

// Seconds to a time limit, exactly rounded to the nearest nanosecond (ties
// to even). Only for 0 <= seconds < 2^64.
transport::TimeLimit time_limit_from_seconds(double seconds);

// Resolution and checks of the merged configuration, in their fixed order,
// with the notices on the way. The failure is the error to report.
Result<Config, RunFailure> resolve_config(ConfigBuilder merged, const Notices& notices);

}  // namespace tov::config
