// The shapes of the command-line definition: options, subcommands and the
// values the parser stores for them. The definition itself is constant data
// (the top-level options in cli/, the method subcommands here); the parser
// walks it and nothing builds it at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "messages/params.hpp"

namespace tov::args {

// How an argument takes its values.
enum class Action : std::uint8_t {
    Value,  // exactly one value, given at most once
    List,   // one value per occurrence, repeatable, kept in order
    Flag,   // no value; true when given
};

// Which parser turns an argument's text into its stored value.
enum class ValueKind : std::uint8_t {
    Text,        // any UTF-8 text, empty included
    Float,       // 64-bit float of the decimal grammar (and inf/nan)
    Unsigned64,  // decimal digits after at most one "+", whole u64 range
    Ranged32,    // signed decimal, then 0..=4294967295
    Percent,     // signed decimal, then 0..=100, kept as one byte
    Path,        // any non-empty value, bytes as the system gave them
    Switch,      // presence of a flag
    Append,
    RepeatMode,
    SeekKind,
    SearchKind,
};

// One option or subcommand argument. `id` is the field name for method
// arguments (and their long flag); top-level options name their long flag
// separately since theirs are in kebab case.
struct ArgDef {
    std::string_view id;
    std::string_view long_flag;
    char short_flag = 0;
    // Shown in usage and errors inside "<" ">". Empty: the id in upper case.
    std::string_view value_name;
    Action action = Action::Value;
    ValueKind kind = ValueKind::Text;
    bool required = false;
    std::string_view help;
    // Shown by the long display; empty: the help line stands for it.
    std::string_view long_help;
};

enum class Stability : std::uint8_t { Stable, Incomplete, Unstable };

// The heading of a method's long help that marks how settled its output is.
constexpr std::string_view stability_marker(Stability s) {
    switch (s) {
        case Stability::Stable: return "🟢 Stable";
        case Stability::Incomplete: return "🟡 Incomplete";
        case Stability::Unstable: return "🔴 Unstable";
    }
    return {};
}

struct SubcommandDef {
    std::string_view name;
    // The argument group: the record's name, or the method's name in upper
    // camel case when it takes no parameters. Its members are `args`.
    std::string_view group;
    std::string_view about;
    Stability stability = Stability::Stable;
    std::span<const ArgDef> args;
};

struct CommandDef {
    std::string_view name;
    std::string_view group;
    // Shown after "Usage: " wherever the top-level usage is printed.
    std::string_view usage;
    std::span<const SubcommandDef> subcommands;
    std::span<const ArgDef> options;
};

// A value as its parser stored it.
using Value = std::variant<bool, double, std::uint64_t, std::uint32_t, std::uint8_t, std::string,
                           std::vector<std::string>, Append, RepeatMode, SeekKind, SearchKind>;

// The values matched for one command level, in the order first given.
struct Matches {
    struct Entry {
        const ArgDef* arg;
        Value value;
    };
    std::vector<Entry> entries;

    const Entry* find(std::string_view id) const {
        for (const auto& e : entries)
            if (e.arg->id == id) return &e;
        return nullptr;
    }
    Entry* find(std::string_view id) {
        for (auto& e : entries)
            if (e.arg->id == id) return &e;
        return nullptr;
    }
};

// The value name an argument shows: its explicit one, else its id in upper
// case. Built only when a usage, an error or a help needs it.
inline std::string value_name(const ArgDef& arg) {
    if (!arg.value_name.empty()) return std::string(arg.value_name);
    std::string out(arg.id);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The long flag as typed: "--" and the long name (the id when none is set).
inline std::string long_form(const ArgDef& arg) {
    std::string out = "--";
    out += arg.long_flag.empty() ? arg.id : arg.long_flag;
    return out;
}

// The argument as errors and help write it: "--key <KEY>", "--debug".
inline std::string arg_display(const ArgDef& arg) {
    std::string out = long_form(arg);
    if (arg.action != Action::Flag) {
        out += " <";
        out += value_name(arg);
        out += '>';
    }
    return out;
}

}  // namespace tov::args
