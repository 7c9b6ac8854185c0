// The local actions that end a run before the configuration is read.
#pragma once

#include <optional>

#include "cli/src/cli/command_line.hpp"
#include "support/result.hpp"

namespace tov::cli {

enum class EarlyAction { Version, Path, Methods, ResetConfig, Docs, Delete };

// The first action the command line asks for, in their fixed precedence.
std::optional<EarlyAction> pick_early_action(const Cli& cli);

// Runs the action, writing its output; gives the exit code, or the internal
// failure that ends the run with 101.
Result<int> run_early_action(EarlyAction action);

}  // namespace tov::cli
