/*
 * Renders help displays and usage errors into finished strings and writes nothing itself.
 * `render_help` chooses between the layouts for the program, a subcommand and the help command,
 * while `render_usage_error` frames one sentence per kind of error. Both rely on `render_usage`
 * for a subcommand's usage line, and the first two layouts share one options section. Styling goes
 * through the `Paint` passed down, and columns are measured on unstyled text, so the layout is the
 * same with and without colour.
 */
#include "cli/help.hpp"

#include <algorithm>
#include <cstddef>

#include "catalogue/subcommands.hpp"
#include "messages/method.hpp"
#include "support/text.hpp"

namespace tov::cli {

namespace {

using args::Action;
using args::ArgDef;
using args::SubcommandDef;

constexpr std::string_view kHelpShort = "Print help (see more with '--help')";
constexpr std::string_view kHelpLong = "Print help (see a summary with '-h')";
constexpr std::string_view kHelpCommandAbout = "Print this message or the help of the given subcommand(s)";
// Long help texts sit under their option, this far in.
constexpr std::string_view kLongIndent = "          ";

// Display width of UTF-8 text: one column per scalar value.
std::size_t width(std::string_view s) {
    // Continuation bytes have the form 10xxxxxx and are skipped: "é" (C3 A9) counts as 1, not 2.
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

void pad(std::string& out, std::size_t n) { out.append(n, ' '); }

// The option as the list writes it after its indent: "-t, --timeout <SECONDS>",
// "    --dry-run".
std::string option_label(const ArgDef& arg, const Paint& paint) {
    std::string out;
    if (arg.short_flag) {
        out += paint.literal(std::string("-") + arg.short_flag);
        out += ", ";
    } else {
        // Four spaces take the place of "-t, ", so the long forms start in the same column whether
        // or not there is a short flag.
        out += "    ";
    }
    out += paint.literal(args::long_form(arg));
    if (arg.action != Action::Flag) {
        out += " <";
        out += args::value_name(arg);
        out += '>';
    }
    return out;
}

// Appends a help text under an option, each line indented; empty lines stay empty.
void append_indented(std::string& out, std::string_view text) {
    std::size_t start = 0;
    // The body runs once more after the last line feed, so the output gets a line feed even if the
    // text has none: "a" gives one line, "a\n" gives that line and an empty one, and an empty text
    // gives a single empty line.
    while (true) {
        auto nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty()) {
            out += kLongIndent;
            out += line;
        }
        out += '\n';
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

// The "Options:" section: the level's arguments, then the help flag.
void append_options(std::string& out, std::span<const ArgDef> options, bool long_form, const Paint& paint) {
    out += paint.header("Options:");
    out += '\n';
    // The help flag is made here and listed last, so `kTopLevelOptions` has no row for it. Its
    // text depends on the form, as each display points to the other one.
    const ArgDef help_flag{"help", "help", 'h', {}, Action::Flag, args::ValueKind::Switch, false,
                           long_form ? kHelpLong : kHelpShort, {}};
    // Starting from the help flag and taking in every option makes `longest` an upper bound, which
    // the unsigned subtraction below needs in order not to wrap. `arg_display` takes no `Paint`,
    // so styling adds nothing to the measure.
    std::size_t longest = width(args::arg_display(help_flag));
    for (const auto& a : options) longest = std::max(longest, width(args::arg_display(a)));
    bool first = true;
    auto one = [&](const ArgDef& a) {
        // The empty line goes between options, not before the first, so it sits directly under the
        // heading.
        if (long_form && !first) out += '\n';
        first = false;
        out += "  ";
        out += option_label(a, paint);
        if (long_form) {
            out += '\n';
            // An option without a long text, such as `--debug`, shows its short one in the long
            // display.
            append_indented(out, a.long_help.empty() ? a.help : a.long_help);
        } else {
            // With a longest display of 19 columns, one of 9 gets 19 - 9 + 2 = 12 spaces, so the
            // help texts line up two columns after the longest.
            pad(out, longest - width(args::arg_display(a)) + 2);
            out += a.help;
            out += '\n';
        }
    };
    for (const auto& a : options) one(a);
    one(help_flag);
}

// The usage is taken ready made from the definition, which is why no program name is passed in.
// The form changes only the options section; the command list is the same in both.
std::string program_help(const args::CommandDef& def, bool long_form, const Paint& paint) {
    std::string out = paint.header("Usage:");
    out += ' ';
    out += def.usage;
    out += "\n\n";
    out += paint.header("Commands:");
    out += '\n';
    // "help" is no entry of `def.subcommands` but is listed below, so it has to count for the
    // column width too.
    std::size_t longest = width("help");
    for (const auto& s : def.subcommands) longest = std::max(longest, width(s.name));
    auto line = [&](std::string_view name, std::string_view about) {
        out += "  ";
        out += paint.literal(name);
        pad(out, longest - width(name) + 2);
        out += about;
        out += '\n';
    };
    for (const auto& s : def.subcommands) line(s.name, s.about);
    line("help", kHelpCommandAbout);
    out += '\n';
    append_options(out, def.options, long_form, paint);
    return out;
}

std::string subcommand_help(const args::CommandDef& def, const SubcommandDef& sub, bool long_form,
                            std::string_view program, const Paint& paint) {
    std::string out;
    if (long_form) {
        // Only this display needs the long help, so only it builds one.
        auto method = method_from_name(sub.name);
        // `paint.on` is passed along so that the long text follows the same colour decision as the
        // rest. A name that is no method falls back to the short description.
        std::string text = method ? catalogue::method_long_help(*method, paint.on) : std::string(sub.about);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        out += text;
    } else {
        out += sub.about;
    }
    // Trailing line ends were cut from the long text above, so these two leave exactly one empty
    // line before the usage.
    out += "\n\n";
    out += paint.header("Usage:");
    out += ' ';
    out += render_usage(def, &sub, program, paint);
    out += "\n\n";
    append_options(out, sub.args, long_form, paint);
    return out;
}

// There is a single form of this display: `render_help` passes no `long_form`, so a short and a
// long request give the same text.
std::string help_command_help(std::string_view program, const Paint& paint) {
    std::string out(kHelpCommandAbout);
    out += "\n\n";
    out += paint.header("Usage:");
    out += ' ';
    out += paint.literal(std::string(program) + " help");
    out += " [COMMAND]...\n\n";
    out += paint.header("Arguments:");
    out += "\n  [COMMAND]...  Print help for the subcommand(s)\n";
    return out;
}

// Two names a and b give 'a', 'b'; the quotes stay outside the styling, and an empty list gives an
// empty string.
std::string quoted_list(const std::vector<std::string>& names, const Paint& paint) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += '\'';
        out += paint.valid(names[i]);
        out += '\'';
    }
    return out;
}

}  // namespace

std::string render_usage(const args::CommandDef& def, const SubcommandDef* sub, std::string_view program,
                         const Paint& paint) {
    // Without a subcommand the definition's own usage is returned as it is, and `program` and
    // `paint` play no part.
    if (!sub) return std::string(def.usage);
    std::string out = paint.literal(std::string(program) + " " + std::string(sub->name));
    bool optional = false;
    // One optional argument is enough for "[OPTIONS]", while required ones are written out in
    // table order, as in "prog sub [OPTIONS] --name <VALUE>". The help flag is not in `args`, so a
    // subcommand with no optional argument shows no "[OPTIONS]".
    for (const auto& a : sub->args) optional = optional || !a.required;
    if (optional) out += " [OPTIONS]";
    for (const auto& a : sub->args) {
        if (!a.required) continue;
        out += ' ';
        out += paint.literal(args::long_form(a));
        out += " <";
        out += args::value_name(a);
        out += '>';
    }
    return out;
}

// Every kind shares one frame: "error:", its sentence, an empty line, the usage and the pointer to
// `--help`. Which fields of `e` are read depends on the kind. The switch has no default, so a new
// kind without a case would print the frame with no sentence.
std::string render_usage_error(const args::CommandDef& def, const UsageError& e, std::string_view program,
                               const Paint& paint) {
    using Kind = UsageError::Kind;
    // The user's word, with what a terminal would act on (and bytes that are
    // not UTF-8) escaped.
    const std::string word = text::debug_escaped(e.word);
    // A tip begins with its own line feed and ends without one. Text that wants an empty line
    // before the first tip therefore adds one more line feed, and tips that follow each other stay
    // on adjacent lines.
    auto tip = [&](std::string_view text) {
        std::string line = "\n  ";
        line += paint.valid("tip:");
        line += ' ';
        line += text;
        return line;
    };
    std::string out = paint.error("error:");
    out += ' ';
    switch (e.kind) {
        case Kind::UnexpectedArgument:
            out += "unexpected argument '" + paint.invalid(word) + "' found";
            break;
        case Kind::UnrecognizedSubcommand:
            out += "unrecognized subcommand '" + paint.invalid(word) + "'";
            if (!e.names.empty()) {
                out += '\n';
                out += tip((e.names.size() == 1 ? "a similar subcommand exists: " : "some similar subcommands exist: ") +
                           quoted_list(e.names, paint));
                // This tip hangs on the similar names as well: with none found, the error is the
                // one sentence alone.
                out += tip("to pass '" + paint.invalid(word) + "' as a value, use '" +
                           paint.valid(std::string(program) + " -- " + word) + "'");
            }
            break;
        case Kind::ArgumentRepeated:
            out += "the argument '" + paint.invalid(e.option) + "' cannot be used multiple times";
            break;
        case Kind::ValueRequired:
            out += "a value is required for '" + paint.invalid(e.option) + "' but none was supplied";
            break;
        case Kind::ValueBeginsWithDash:
            out += "a value is required for '" + paint.literal(e.option) + "', but '" + paint.invalid(word) +
                   "' begins with '-' and so is not taken as a value\n";
            // Joining with "=" keeps the word attached to its option: flag `--id` and word `-5`
            // give `--id=-5`.
            out += tip("to pass '" + paint.invalid(word) + "' as the value, use '" +
                       paint.valid(e.flag + "=" + word) + "'");
            break;
        case Kind::InvalidValue:
            out += "invalid value '" + paint.invalid(word) + "' for '" + paint.literal(e.option) + "': " + e.reason;
            break;
        case Kind::InvalidUtf8:
            out += "invalid UTF-8 was detected in one or more arguments";
            break;
        case Kind::UnexpectedValue:
            out += "unexpected value '" + paint.invalid(word) + "' for '" + paint.literal(e.option) +
                   "' found; no more were expected";
            break;
        case Kind::MissingRequired:
            out += "the following required arguments were not provided:";
            for (const auto& n : e.names) out += "\n  " + paint.valid(n);
            break;
        case Kind::SubcommandAfterLeaf:
            out += "unexpected argument '" + paint.invalid(word) + "' found: '" + paint.literal(e.option) +
                   "' has no subcommands";
            // The names serve only as a sign here: a non-empty list brings the tip, but its
            // contents are not printed.
            if (!e.names.empty()) {
                out += '\n';
                out += tip("to see the help of '" + paint.valid(word) + "', use '" +
                           paint.valid(std::string(program) + " help " + word) + "'");
            }
            break;
        case Kind::ReadFailure:
            // The reason is the whole message, as `args_read_command_line` fills it in, so no word
            // or option is added.
            out += e.reason;
            break;
    }
    out += "\n\n";
    out += paint.header("Usage:");
    out += ' ';
    // A null `e.subcommand` shows the program's usage; otherwise the line is that of the
    // subcommand in which the error arose.
    out += render_usage(def, e.subcommand, program, paint);
    out += "\n\nFor more information, try '" + paint.literal("--help") + "'.\n";
    return out;
}

std::string render_help(const args::CommandDef& def, const HelpRequest& request, std::string_view program,
                        const Paint& paint) {
    // Tested first, so a request for the help command's own help wins even if a subcommand is set
    // as well.
    if (request.of_help_command) return help_command_help(program, paint);
    if (request.subcommand) return subcommand_help(def, *request.subcommand, request.long_form, program, paint);
    return program_help(def, request.long_form, paint);
}

}  // namespace tov::cli
