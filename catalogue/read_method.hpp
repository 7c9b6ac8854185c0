// Turning a matched method subcommand into the method value with its record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalogue/command_def.hpp"
#include "messages/params.hpp"
#include "support/result.hpp"

namespace tov::catalogue {

struct ReadError {
    enum class Kind {
        MissingSubcommand,       // "A subcommand is required but one was not provided."
        UnrecognizedSubcommand,  // "The subcommand '{name}' wasn't recognized"
        MissingRequired,         // "The following required argument was not provided: {id}"
        Mismatch,                // a stored value of another type than its field: a fault of the program
    };
    Kind kind;
    std::string message;
};

// Fills the method's record from the matches, field by field in declared
// order, taking each field's entry out of the matches by its name.
Result<MethodCall, ReadError> args_read_method(std::optional<std::string_view> name, args::Matches&& matches);

}  // namespace tov::catalogue
