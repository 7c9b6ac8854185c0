// The texts the parser shows: help displays, usage lines and usage errors,
// styled or plain.
#pragma once

#include <string>
#include <string_view>

#include "catalogue/command_def.hpp"
#include "cli/parser.hpp"

namespace tov::cli {

// ANSI styles of the parser's texts; with `on` false every piece is written
// as it is.
struct Paint {
    bool on = false;

    std::string header(std::string_view t) const { return wrap(t, "\x1b[1m\x1b[4m"); }
    std::string literal(std::string_view t) const { return wrap(t, "\x1b[1m"); }
    std::string error(std::string_view t) const { return wrap(t, "\x1b[1m\x1b[31m"); }
    std::string valid(std::string_view t) const { return wrap(t, "\x1b[32m"); }
    std::string invalid(std::string_view t) const { return wrap(t, "\x1b[33m"); }

private:
    std::string wrap(std::string_view t, std::string_view open) const {
        if (!on || t.empty()) return std::string(t);
        std::string out(open);
        out += t;
        out += "\x1b[0m";
        return out;
    }
};

// The usage after "Usage: ": the command's own for the top level, generated
// for a subcommand ("{program} {name} [OPTIONS] --flag <VALUE>...").
std::string render_usage(const args::CommandDef& def, const args::SubcommandDef* sub, std::string_view program,
                         const Paint& paint);

// The whole text of a usage error for standard error, final line break included.
std::string render_usage_error(const args::CommandDef& def, const UsageError& error, std::string_view program,
                               const Paint& paint);

// The whole text of a help display for standard output.
std::string render_help(const args::CommandDef& def, const HelpRequest& request, std::string_view program,
                        const Paint& paint);

}  // namespace tov::cli
