// The local actions that end a run before the configuration is read.
#pragma once

#include <optional>

#include "cli/command_line.hpp"
#include "support/output.hpp"

namespace tov::cli {

// Runs the first action the command line asks for, in their fixed
// precedence, writing its own output; gives the exit code the run ends with
// (101 after an internal failure it has reported), none when the line asks
// for no action.
std::optional<int> run_early_action(const Cli& cli, Output& output);

}  // namespace tov::cli
