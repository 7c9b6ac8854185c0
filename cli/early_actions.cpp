#include "cli/early_actions.hpp"

#include <string>

#include "catalogue/method_list.hpp"
#include "book/docs.hpp"
#include "config/actions.hpp"
#include "config/folders.hpp"
#include "support/output.hpp"
#include "support/result.hpp"

namespace tov::cli {

namespace {

int docs_failure(Output& output, const Error& error) {
    // Only the outermost message: the causes stay with the error.
    write_error_line(output, "Could not create docs: " + error.message);
    return 1;
}

int run_docs_action(Output& output) {
    // The data folder, then "cli", then "docs".
    auto folder = config::fs_get_docs_folder();
    if (!folder) return docs_failure(output, folder.error());
    auto done = book::extract_and_open_docs(*folder);
    if (!done) return docs_failure(output, done.error());
    return 0;
}

int run_methods_action(Output& output) {
    output.out(catalogue::method_list_text());
    return 0;
}

struct EarlyRow {
    bool Cli::*flag;
    int (*run)(Output&);
};

// The order is the precedence: the first flag given decides.
constexpr EarlyRow kEarlyActions[] = {
    {&Cli::version, config::run_version_action},
    {&Cli::path, config::run_path_action},
    {&Cli::methods, run_methods_action},
    {&Cli::reset_config, config::run_reset_config_action},
    {&Cli::docs, run_docs_action},
    {&Cli::delete_folders, config::run_delete_action},
};

}  // namespace

std::optional<int> run_early_action(const Cli& cli, Output& output) {
    for (const auto& row : kEarlyActions)
        if (cli.*(row.flag)) return row.run(output);
    return std::nullopt;
}

}  // namespace tov::cli
