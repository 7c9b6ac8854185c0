#include "cli/src/cli/early_actions.hpp"

#include <string>

#include "catalogue/method_list.hpp"
#include "platform/platform.hpp"

namespace tov::cli {

namespace {

// Extracts the built-in documentation and opens it; the archive and its
// reader plug in here.
Result<void> extract_and_open_docs() { return fail("the documentation is not built into this program"); }

Result<int> docs_action() {
    auto done = extract_and_open_docs();
    if (done.ok()) return 0;
    // Only the outermost message: the causes stay with the error.
    platform::print_stderr("tovarine-cli error: Could not create docs: " + done.error().message + "\n");
    return 1;
}

Result<int> methods_action() {
    catalogue::print_method_list();
    return 0;
}

Result<int> not_yet(const char* what) { return fail(std::string(what) + " is not available in this build"); }

struct EarlyRow {
    bool Cli::*flag;
    EarlyAction action;
};

// The order is the precedence: the first flag given decides.
constexpr EarlyRow kEarlyActions[] = {
    {&Cli::version, EarlyAction::Version},         {&Cli::path, EarlyAction::Path},
    {&Cli::methods, EarlyAction::Methods},         {&Cli::reset_config, EarlyAction::ResetConfig},
    {&Cli::docs, EarlyAction::Docs},               {&Cli::delete_folders, EarlyAction::Delete},
};

}  // namespace

std::optional<EarlyAction> pick_early_action(const Cli& cli) {
    for (const auto& row : kEarlyActions)
        if (cli.*(row.flag)) return row.action;
    return std::nullopt;
}

Result<int> run_early_action(EarlyAction action) {
    switch (action) {
        case EarlyAction::Version: return not_yet("--version");
        case EarlyAction::Path: return not_yet("--path");
        case EarlyAction::Methods: return methods_action();
        case EarlyAction::ResetConfig: return not_yet("--reset-config");
        case EarlyAction::Docs: return docs_action();
        case EarlyAction::Delete: return not_yet("--delete");
    }
    return 0;
}

}  // namespace tov::cli
