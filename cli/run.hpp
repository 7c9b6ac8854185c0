#pragma once

#include <optional>

#include "cli/command_line.hpp"
#include "config/config.hpp"
#include "messages/params.hpp"
#include "support/output.hpp"
#include "support/result.hpp"

namespace tov::cli {

// What the command-line step hands the run sequence.
struct CommandLine {
    // Exactly the configuration options given; absent when none was.
    std::optional<config::ConfigBuilder> overrides;
    bool debug = false;    // --debug or --dry-run
    bool dry_run = false;  // --dry-run
    std::optional<MethodCall> method;
};

// The configuration options of the command line as a builder: absent when
// none of the six was given; `confirm_no_tls_auth` only ever set to true.
// Moves the authorization text out of `cli`.
std::optional<config::ConfigBuilder> overrides_from(Cli& cli);

// The command-line step: parse, read, and run the early action the line asks
// for, which writes to `output`. A help display, a usage error or an early
// action comes back as the `Stop` that ends the run.
Result<CommandLine, Stop> args_parse_command_line(int argc, char** argv, Output& output);

// The program's whole run: parse, early actions, configuration, hand-off.
// Ends the process; the return value is only there for main's signature.
int run_main(int argc, char** argv);

}  // namespace tov::cli
