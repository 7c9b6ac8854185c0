// The 109 method subcommands, built at compile time from the method table,
// the parameter records and the help table. Nothing of it runs at start-up.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "catalogue/command_def.hpp"
#include "messages/method.hpp"
#include "messages/params.hpp"

namespace tov::catalogue {

namespace detail {

// The primary template has no Inner, so make_arg may name it only inside the branch that has
// already tested value.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
    using Inner = T;
};

// Callers unwrap an optional first, because an optional type would fall through to the
// static_assert. Its condition depends on T, so it fires only when an unhandled type is really
// used, and a new field type stops the build here.
template <class T>
constexpr args::ValueKind kind_of() {
    using args::ValueKind;
    if constexpr (std::is_same_v<T, bool>) return ValueKind::Switch;
    else if constexpr (std::is_same_v<T, std::uint64_t>) return ValueKind::Unsigned64;
    else if constexpr (std::is_same_v<T, std::uint32_t>) return ValueKind::Ranged32;
    // Every one-byte field is a volume, which the daemon takes as a percentage.
    else if constexpr (std::is_same_v<T, std::uint8_t>) return ValueKind::Percent;
    else if constexpr (std::is_same_v<T, std::string>) return ValueKind::Text;
    else if constexpr (std::is_same_v<T, params::Paths>) return ValueKind::Path;
    else if constexpr (std::is_same_v<T, Append>) return ValueKind::Append;
    else if constexpr (std::is_same_v<T, RepeatMode>) return ValueKind::RepeatMode;
    else if constexpr (std::is_same_v<T, SeekKind>) return ValueKind::SeekKind;
    else if constexpr (std::is_same_v<T, SearchKind>) return ValueKind::SearchKind;
    else static_assert(!sizeof(T), "no command-line parser for this field type");
}

// The value names the enumerations show: the choices, in the order the
// help lists them.
constexpr std::string_view enum_value_name(args::ValueKind k) {
    switch (k) {
        case args::ValueKind::Append: return "front|back|index";
        case args::ValueKind::RepeatMode: return "off|song|queue";
        case args::ValueKind::SeekKind: return "forward|backward|absolute";
        case args::ValueKind::SearchKind: return "all|sim60|sim70|sim80|top25|top5|top1";
        default: return {};
    }
}

// An empty value_name hands the choice to make_arg, which then falls back to the enumeration's own
// choices.
struct ArgHelp {
    std::string_view help;
    std::string_view value_name = {};
};

struct MethodHelp {
    Method method;
    args::Stability stability;
    std::string_view about;
    std::size_t arg_count;
};

// The trailing comma lets the expansions of successive rows run together into one flat initialiser
// list.
#define TOV_ARG_HELP(...) ArgHelp{__VA_ARGS__},
// Counts by text: a row with three help entries expands to 0 +1 +1 +1, which is 3. The leading 0
// keeps the expression valid for a row without entries.
#define TOV_COUNT_ONE(...) +1

inline constexpr MethodHelp kMethodHelps[] = {
#define HELP(method_, stability_, about_, ...) \
    {Method::method_, args::Stability::stability_, about_, 0 TOV_FOR_EACH(TOV_COUNT_ONE, __VA_ARGS__)},
#include "catalogue/method_help.def"
#undef HELP
};

// The second pass over the same help rows, this time keeping the entries and dropping the row
// borders. An entry is tied to its field by position alone.
inline constexpr ArgHelp kArgHelps[] = {
#define HELP(method_, stability_, about_, ...) TOV_FOR_EACH(TOV_ARG_HELP, __VA_ARGS__)
#include "catalogue/method_help.def"
#undef HELP
};

#undef TOV_COUNT_ONE
#undef TOV_ARG_HELP

// Uses only the type of the tuple that fields() returns, so nothing is called.
template <class Record>
inline constexpr std::size_t kFieldCount = std::tuple_size_v<decltype(Record::fields())>;

inline constexpr std::array<std::size_t, kMethodCount> kFieldCounts = {
#define METHOD(name, Camel, Record, result) kFieldCount<params::Record>,
#include "messages/methods.def"
#undef METHOD
};

inline constexpr std::size_t kArgTotal = [] {
    std::size_t n = 0;
    for (auto c : kFieldCounts) n += c;
    return n;
}();

static_assert(std::size(kMethodHelps) == kMethodCount, "one help row per method");
static_assert(std::size(kArgHelps) == kArgTotal, "one help line per record field");
// Equal totals do not prove equal rows: help counts of 2 and 1 against field counts of 1 and 2
// both add up to 3, yet the second field would get the wrong text. Comparing row by row catches
// that, and also ties each row's index to its Method value, which the indexing by method below
// relies on.
static_assert([] {
    for (std::size_t i = 0; i < kMethodCount; ++i) {
        if (kMethodHelps[i].method != static_cast<Method>(i)) return false;
        if (kMethodHelps[i].arg_count != kFieldCounts[i]) return false;
    }
    return true;
}(), "help rows in method order, each with one line per record field");

// Derives the parser's rules from the field's type. A plain bool becomes a Switch with Flag that
// is not required, a plain uint32_t a required Ranged32 with Value, and an optional uint32_t the
// same kind but not required.
template <class R, class T>
constexpr args::ArgDef make_arg(const params::Field<R, T>& field, const ArgHelp& help) {
    args::ArgDef arg{};
    arg.id = field.name;
    if constexpr (IsOptional<T>::value) {
        using Inner = typename IsOptional<T>::Inner;
        arg.kind = kind_of<Inner>();
        arg.required = false;
        // An optional bool lands here too and gets Value, so unlike a plain bool it is not a bare
        // flag.
        arg.action = arg.kind == args::ValueKind::Path ? args::Action::List : args::Action::Value;
    } else {
        arg.kind = kind_of<T>();
        arg.required = arg.kind != args::ValueKind::Switch;
        arg.action = arg.kind == args::ValueKind::Switch ? args::Action::Flag : args::Action::Value;
    }
    arg.value_name = help.value_name.empty() ? enum_value_name(arg.kind) : help.value_name;
    arg.help = help.help;
    return arg;
}

// The one index serves both the output and kArgHelps, which keeps a field and its help text in
// step. The comma fold runs left to right, so each argument is stored before the index moves on.
template <class Record>
constexpr void append_record_args(std::array<args::ArgDef, kArgTotal>& out, std::size_t& at) {
    std::apply([&](const auto&... field) { ((out[at] = make_arg(field, kArgHelps[at]), ++at), ...); },
               Record::fields());
}

inline constexpr std::array<args::ArgDef, kArgTotal> kArgs = [] {
    std::array<args::ArgDef, kArgTotal> out{};
    std::size_t at = 0;
// A record shared by several methods is expanded once for each of them, so every method has its
// own arguments and help texts.
#define METHOD(name, Camel, Record, result) append_record_args<params::Record>(out, at);
#include "messages/methods.def"
#undef METHOD
    return out;
}();

// Running sums of the field counts: counts of 2, 0 and 3 give offsets 0, 2 and 2. A method without
// fields shares its successor's offset and is told apart by its zero length.
inline constexpr std::array<std::size_t, kMethodCount> kArgOffsets = [] {
    std::array<std::size_t, kMethodCount> out{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < kMethodCount; ++i) {
        out[i] = at;
        at += kFieldCounts[i];
    }
    return out;
}();

// Methods that share a parameter record share its name as their group, while one without
// parameters gets a group of its own.
constexpr std::string_view group_name(std::string_view record, std::string_view camel) {
    return record == "NoParams" ? camel : record;
}

}  // namespace detail

// The subcommand definitions, in method order (their display order).
inline constexpr std::array<args::SubcommandDef, kMethodCount> kMethodSubcommands = [] {
    std::array<args::SubcommandDef, kMethodCount> out{};
    std::size_t i = 0;
// The table is the only source of the record and camel names as text, so the groups are filled by
// expansion first. The loop below then restarts i at 0 for what can be indexed.
#define METHOD(name, Camel, Record, result) out[i++].group = detail::group_name(#Record, #Camel);
#include "messages/methods.def"
#undef METHOD
    for (i = 0; i < kMethodCount; ++i) {
        out[i].name = kMethodNames[i];
        out[i].about = detail::kMethodHelps[i].about;
        out[i].stability = detail::kMethodHelps[i].stability;
        // A view into kArgs, not a copy; kArgs has static storage, so the span stays valid for the
        // whole run.
        out[i].args = std::span<const args::ArgDef>(detail::kArgs.data() + detail::kArgOffsets[i],
                                                    detail::kFieldCounts[i]);
    }
    return out;
}();

// Indexes directly by the enumerator's value, so m must be one of the table's methods.
constexpr const args::SubcommandDef& method_subcommand(Method m) {
    return kMethodSubcommands[static_cast<std::size_t>(m)];
}

// Returns the command with the 109 method subcommands attached, in method order.
args::CommandDef args_add_method_subcommands(args::CommandDef command);

// The long help a method's `--help` shows in place of its short help: its
// reference text rendered for the console, with styles only when `escapes`.
// Built only when such a display is asked for.
std::string method_long_help(Method m, bool escapes);

}  // namespace tov::catalogue
