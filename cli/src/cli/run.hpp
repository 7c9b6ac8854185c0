#pragma once

#include <optional>

#include "cli/src/cli/command_line.hpp"
#include "messages/params.hpp"
#include "support/result.hpp"

namespace tov::cli {

// What the command-line step hands the run sequence.
struct CommandLine {
    Cli cli;
    bool debug = false;    // --debug or --dry-run
    bool dry_run = false;  // --dry-run
};

// The command-line step: parse, read, and run the early action the line asks
// for. A help display, a usage error or an early action comes back as the
// `Stop` that ends the run.
Result<CommandLine, Stop> args_parse_command_line(int argc, char** argv);

// The program's whole run: parse, early actions, configuration, hand-off.
// Ends the process; the return value is only there for main's signature.
int run_main(int argc, char** argv);

}  // namespace tov::cli
