// The dispatcher: the last stretch of every run that names a method. It
// shows the configuration when debugging, prepares the POST, shows and
// sends the request (or stops on a dry run), shows the reply's head, reads
// and validates the body, and prints it.
#pragma once

#include <string>
#include <string_view>

#include "config/config.hpp"
#include "messages/params.hpp"
#include "support/output.hpp"

namespace tov::cli {

// The "Config" block: an empty line, the banner, the configuration as
// indented JSON with the credentials masked, and an empty line.
std::string config_block(const config::Config& config);

// The whole sequence; gives the exit code (0 or 1). The configuration's
// copy of the authorization is wiped before any request is formed.
int run_method_request(config::Config config, bool debug, bool dry_run, MethodCall method, Output& output);

// The program's hand-off: runs the sequence on the standard streams and
// ends the process with its exit code.
[[noreturn]] void dispatch_method_request(config::Config config, bool debug, bool dry_run, MethodCall method);

}  // namespace tov::cli
