// The local actions that end a run before the configuration is read.
#pragma once

#include <optional>

#include "cli/command_line.hpp"
#include "support/output.hpp"

namespace tov::cli {

enum class EarlyAction { Version, Path, Methods, ResetConfig, Docs, Delete };

// The first action the command line asks for, in their fixed precedence.
std::optional<EarlyAction> pick_early_action(const Cli& cli);

// Runs the action, writing its own output; gives the exit code the run ends
// with (101 after an internal failure it has reported).
int run_early_action(EarlyAction action, Output& output);

}  // namespace tov::cli
