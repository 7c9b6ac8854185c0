/*
 * Turns the process arguments into one run: the words are parsed, an early action is carried out
 * if one was asked for, and otherwise the method call is handed on. Whatever ends the run during
 * parsing travels back as a Stop, so that run_main has one place to print it and exit. The paths
 * out of run_main end in functions that do not return, which is why it has no return statement.
 */
#include "cli/src/cli/run.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "cli/src/cli/colour.hpp"
#include "cli/src/cli/early_actions.hpp"
#include "platform/platform.hpp"

namespace tov::cli {

namespace {

constexpr std::string_view kConfigInfoBanner = "=================================================> Config Info\n";

[[noreturn]] void finish(const Stop& stop) {
    if (!stop.out.empty()) platform::print_stdout(stop.out);
    if (!stop.err.empty()) platform::print_stderr(stop.err);
    platform::exit_process(stop.code);
}

[[noreturn]] void fail_line(std::string_view message) {
    platform::print_stderr("tovarine-cli error: " + std::string(message) + "\n");
    platform::exit_process(1);
}

// The hand-off to the dispatcher plugs in here; it never returns.
[[noreturn]] void dispatch_method_request(bool /*debug*/, bool /*dry_run*/, MethodCall /*method*/) {
    fail_line("the request was not sent: this build has no transport");
}

}  // namespace

Result<CommandLine, Stop> args_parse_command_line(int argc, char** argv) {
    std::vector<std::string_view> words;
    // The words are views into argv, which outlives the parse; the program name at index 0 is left
    // out.
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    const std::string program = platform::program_file_name(argc, argv);
    auto cli = args_read_command_line(words, program, colour_for_stream);
    if (!cli.ok()) return fail(std::move(cli).error());

    if (auto action = pick_early_action(*cli)) {
        auto code = run_early_action(*action);
        if (!code.ok()) return fail(Stop{101, {}, code.error().display() + "\n"});
        return fail(Stop{*code, {}, {}});
    }
    CommandLine line;
    // The flags are read before the next statements move cli away.
    line.debug = cli->debug || cli->dry_run;
    line.dry_run = cli->dry_run;
    line.cli = std::move(cli).value();
    return line;
}

int run_main(int argc, char** argv) {
    platform::init_process();
    auto parsed = args_parse_command_line(argc, argv);
    if (!parsed.ok()) finish(parsed.error());
    CommandLine line = std::move(parsed).value();

    if (line.debug) platform::print_stderr(kConfigInfoBanner);

    // A line without a method parses successfully, so the optional has to be checked here before
    // it is dereferenced below.
    if (!line.cli.method) fail_line("missing method");
    dispatch_method_request(line.debug, line.dry_run, std::move(*line.cli.method));
}

}  // namespace tov::cli
