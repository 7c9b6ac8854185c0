// The command-line parser: matches the words of a command line against a
// command definition (top-level options, then at most one subcommand with
// its own arguments) and stores each value through its parser.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "catalogue/command_def.hpp"
#include "support/result.hpp"

namespace tov::cli {

// Words of the user are kept here as they were typed; the texts that show
// them escape what a terminal would act on.
struct UsageError {
    enum class Kind {
        UnexpectedArgument,      // word = the argument
        UnrecognizedSubcommand,  // word, names = similar subcommands
        ArgumentRepeated,        // option
        ValueRequired,           // option
        ValueBeginsWithDash,     // word = the next word, option, flag = the option's long form
        InvalidValue,            // word = value, option, reason
        InvalidUtf8,
        UnexpectedValue,         // word = value given to a flag, option
        MissingRequired,         // names = the missing arguments as displayed
        SubcommandAfterLeaf,     // word = a word after `help NAME`, option = NAME, names = {word} if it names one
        ReadFailure,             // reason = the reader's message
    };
    Kind kind = Kind::UnexpectedArgument;
    // The command level whose usage the error shows: null for the top level.
    const args::SubcommandDef* subcommand = nullptr;
    std::string word;
    std::string option;
    std::string flag;
    std::string reason;
    std::vector<std::string> names;
};

// A help display the command line asked for.
struct HelpRequest {
    bool long_form = false;
    // Null: the program's own help.
    const args::SubcommandDef* subcommand = nullptr;
    // The help of the `help` subcommand itself (`help help`).
    bool of_help_command = false;
};

struct ParsedLine {
    args::Matches top;
    const args::SubcommandDef* subcommand = nullptr;
    args::Matches sub;
};

using ParseStop = std::variant<UsageError, HelpRequest>;

// Words are the command line after the program path, as the system gave them.
Result<ParsedLine, ParseStop> parse_words(const args::CommandDef& def, std::span<const std::string_view> words);

// The Jaro similarity of two texts, by Unicode scalar values (a byte that is
// not UTF-8 counts as one U+FFFD; the parser checks words before it asks).
double jaro_similarity(std::string_view a, std::string_view b);

}  // namespace tov::cli
