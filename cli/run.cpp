/*
 * Drives a run from the raw arguments to the hand-off of the method request.
 * args_parse_command_line yields either a CommandLine or a Stop; run_main writes out a Stop and
 * exits, or resolves the configuration with the overrides and dispatches the method. A failure
 * exits on the spot, so a later step can rely on the earlier ones having succeeded.
 */
#include "cli/run.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "cli/colour.hpp"
#include "cli/early_actions.hpp"
#include "config/run_config.hpp"
#include "cli/dispatch.hpp"
#include "cli/standard_streams.hpp"
#include "platform/platform.hpp"
#include "support/secret.hpp"

namespace tov::cli {

namespace {

[[noreturn]] void finish(Output& output, const Stop& stop) {
    if (!stop.out.empty()) output.out(stop.out);
    if (!stop.err.empty()) output.err(stop.err);
    platform::exit_process(stop.code);
}

}  // namespace

std::optional<config::ConfigBuilder> overrides_from(Cli& cli) {
    // The test has to name each option copied below: one left out here would be dropped when given
    // alone.
    if (!cli.rarodozad && !cli.timeout && !cli.proxy && !cli.id && !cli.authorization && !cli.confirm_no_tls_auth)
        return std::nullopt;
    config::ConfigBuilder b;
    b.rarodozad = std::move(cli.rarodozad);
    b.timeout = cli.timeout;
    b.proxy = std::move(cli.proxy);
    b.id = std::move(cli.id);
    if (cli.authorization) {
        b.authorization.emplace(*cli.authorization);
        // The text is already copied into the builder. Wiping comes before the reset, which frees
        // the string without overwriting it.
        secure_wipe(*cli.authorization);
        cli.authorization.reset();
    }
    if (cli.confirm_no_tls_auth) b.confirm_no_tls_auth = true;
    return b;
}

Result<CommandLine, Stop> args_parse_command_line(int argc, char** argv, Output& output) {
    const std::vector<std::string> line_words = platform::command_line_words(argc, argv);
    std::vector<std::string_view> words;
    // Index 0 is the program path. The views point into line_words, which must stay alive and
    // unchanged while they are read.
    for (std::size_t i = 1; i < line_words.size(); ++i) words.emplace_back(line_words[i]);
    const std::string program = platform::program_file_name(line_words.empty() ? "" : line_words.front());
    auto cli = args_read_command_line(words, program, colour_for_stream);
    if (!cli.ok()) return fail(std::move(cli).error());

    // The action has written its own output, so the Stop carries only the exit code.
    if (auto code = run_early_action(*cli, output)) return fail(Stop{*code, {}, {}});

    CommandLine line;
    line.debug = cli->debug || cli->dry_run;
    line.dry_run = cli->dry_run;
    line.method = std::move(cli->method);
    line.overrides = overrides_from(*cli);
    return line;
}

int run_main(int argc, char** argv) {
    platform::init_process();
    Output& output = standard_streams();
    auto parsed = args_parse_command_line(argc, argv, output);
    if (!parsed.ok()) finish(output, parsed.error());
    CommandLine line = std::move(parsed).value();

    // The file, the merge, the banner and the resolution with its notices.
    auto config = config::load_and_resolve_config(std::move(line.overrides), line.debug, output);
    if (!config.ok()) platform::exit_process(config::write_failure(output, config.error()));

    // Only now, so that a first run without a method still creates the file
    // and a configuration error is reported before a missing method.
    if (!line.method) {
        write_error_line(output, "missing method");
        platform::exit_process(1);
    }
    cli::dispatch_method_request(std::move(config).value(), line.debug, line.dry_run, std::move(*line.method));
}

}  // namespace tov::cli
