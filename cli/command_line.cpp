/*
 * Turns the words of a command line into a filled `Cli`, or into a `Stop` with an exit code and
 * its text. The definition is built first and the words are parsed against it; then a named method
 * is read from its subcommand's matches, and the top-level values and flags are fetched by id.
 * Help ends with code 0, usage and reading errors with 2, and a stored value of an unexpected type
 * with 101.
 */
#include "cli/command_line.hpp"

#include <type_traits>
#include <utility>

#include "catalogue/read_method.hpp"
#include "catalogue/subcommands.hpp"
#include "cli/help.hpp"
#include "support/text.hpp"

namespace tov::cli {

namespace {

Stop internal_failure(std::string message) { return Stop{101, {}, std::move(message) + "\n"}; }

std::string mismatch(std::string_view id, std::string_view type) {
    return "Mismatch between definition and access of `" + std::string(id) + "`. Could not downcast to " +
           std::string(type);
}

// Moves an option's value out of the matches; absent stays absent.
template <class T>
Result<void, Stop> take_value(args::Matches& m, std::string_view id, std::optional<T>& out) {
    auto* e = m.find(id);
    if (!e) return {};
    auto* v = std::get_if<T>(&e->value);
    // The callers use only double and std::string, so two type names are enough; a further T would
    // be reported as "String" until it gets its own name.
    if (!v) return fail(internal_failure(mismatch(id, std::is_same_v<T, double> ? "f64" : "String")));
    out = std::move(*v);
    return {};
}

}  // namespace

args::CommandDef args_build_top_level_options(args::CommandDef command) {
    command.group = "Cli";
    command = catalogue::args_add_method_subcommands(command);
    // Set after the subcommands are attached, so these replace whatever options and usage the
    // returned definition carries.
    command.options = kTopLevelOptions;
    command.usage = kTopLevelUsage;
    return command;
}

Result<Cli, Stop> args_read_command_line(std::span<const std::string_view> words, std::string_view program,
                                         bool (*colour_for)(int fd)) {
    // The program name comes from the command line too: shown in usages and
    // tips, it is escaped like the user's other words.
    const std::string shown_program = text::debug_escaped(program);
    // From here on the view points into the local string, which lives until the function returns;
    // the `Stop` texts own their characters and do not depend on it.
    program = shown_program;
    auto def = args_build_top_level_options(args::CommandDef{"tovarine-cli", {}, {}, {}, {}});
    auto parsed = parse_words(def, words);
    if (!parsed.ok()) {
        auto& stop = parsed.error();
        if (auto* help = std::get_if<HelpRequest>(&stop))
            return fail(Stop{0, render_help(def, *help, program, Paint{colour_for(1)}), {}});
        return fail(Stop{2, {}, render_usage_error(def, std::get<UsageError>(stop), program, Paint{colour_for(2)})});
    }
    auto& line = parsed.value();

    // A reading failure is shown like a usage error, with the program's usage.
    auto reading_error = [&](std::string message) {
        UsageError e;
        e.kind = UsageError::Kind::ReadFailure;
        e.reason = std::move(message);
        return Stop{2, {}, render_usage_error(def, e, program, Paint{colour_for(2)})};
    };

    Cli cli;
    // A subcommand whose name is no method leaves `cli.method` empty, and its matches are not
    // read.
    if (line.subcommand && method_from_name(line.subcommand->name)) {
        auto call = catalogue::args_read_method(line.subcommand->name, std::move(line.sub));
        if (!call.ok()) {
            auto& err = call.error();
            if (err.kind == catalogue::ReadError::Kind::Mismatch) return fail(internal_failure(err.message));
            return fail(reading_error(err.message));
        }
        cli.method = std::move(call).value();
    }
    // The braced list makes all five moves before the first status is looked at; if several fail,
    // the earliest in the list is reported.
    for (auto status : {take_value(line.top, "rarodozad", cli.rarodozad), take_value(line.top, "timeout", cli.timeout),
                        take_value(line.top, "id", cli.id), take_value(line.top, "authorization", cli.authorization),
                        take_value(line.top, "proxy", cli.proxy)})
        if (!status.ok()) return fail(std::move(status).error());

    // Each id must equal the one in `kTopLevelOptions`, or the lookup below fails. `delete` is a
    // C++ keyword, so that id fills `delete_folders`.
    const std::pair<std::string_view, bool Cli::*> flags[] = {
        {"debug", &Cli::debug},           {"confirm_no_tls_auth", &Cli::confirm_no_tls_auth},
        {"dry_run", &Cli::dry_run},       {"docs", &Cli::docs},
        {"delete", &Cli::delete_folders}, {"path", &Cli::path},
        {"reset_config", &Cli::reset_config}, {"methods", &Cli::methods},
        {"version", &Cli::version},
    };
    for (const auto& [id, member] : flags) {
        // The parser stores false for a flag not given, so a flag is never
        // missing in a sound build.
        const auto* e = line.top.find(id);
        if (!e) return fail(reading_error("The following required argument was not provided: " + std::string(id)));
        const auto* v = std::get_if<bool>(&e->value);
        if (!v) return fail(internal_failure(mismatch(id, "bool")));
        cli.*member = *v;
    }
    return cli;
}

}  // namespace tov::cli
