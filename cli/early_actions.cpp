#include "cli/early_actions.hpp"

#include <string>

#include "catalogue/method_list.hpp"
#include "book/docs.hpp"
#include "config/actions.hpp"
#include "platform/platform.hpp"
#include "support/result.hpp"

namespace tov::cli {

namespace {

int run_docs_action() {
    auto done = book::extract_and_open_docs();
    if (done.ok()) return 0;
    // Only the outermost message: the causes stay with the error.
    platform::print_stderr("tovarine-cli error: Could not create docs: " + done.error().message + "\n");
    return 1;
}

int run_methods_action() {
    catalogue::print_method_list();
    return 0;
}

struct EarlyRow {
    bool Cli::*flag;
    EarlyAction action;
    int (*run)();
};

// The order is the precedence: the first flag given decides.
constexpr EarlyRow kEarlyActions[] = {
    {&Cli::version, EarlyAction::Version, config::run_version_action},
    {&Cli::path, EarlyAction::Path, config::run_path_action},
    {&Cli::methods, EarlyAction::Methods, run_methods_action},
    {&Cli::reset_config, EarlyAction::ResetConfig, config::run_reset_config_action},
    {&Cli::docs, EarlyAction::Docs, run_docs_action},
    {&Cli::delete_folders, EarlyAction::Delete, config::run_delete_action},
};

}  // namespace

std::optional<EarlyAction> pick_early_action(const Cli& cli) {
    for (const auto& row : kEarlyActions)
        if (cli.*(row.flag)) return row.action;
    return std::nullopt;
}

int run_early_action(EarlyAction action) {
    for (const auto& row : kEarlyActions)
        if (row.action == action) return row.run();
    return 0;
}

}  // namespace tov::cli
