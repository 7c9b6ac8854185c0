/*
 * Turns the words of a command line into a ParsedLine, or stops with a usage error or a help
 * request. LineParser goes through the words once, from left to right, and sorts them into
 * options, values and names; the free functions look up definitions, convert text and store
 * results in the Matches of the current level. Naming a subcommand switches that level for the
 * words after it. The first problem or help request ends the pass, and missing arguments and
 * absent flags are dealt with only after the last word.
 */
#include "cli/parser.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "messages/params.hpp"
#include "support/text.hpp"

namespace tov::cli {

namespace {

using args::Action;
using args::ArgDef;
using args::Matches;
using args::SubcommandDef;
using args::ValueKind;
using Kind = UsageError::Kind;

constexpr std::string_view kHelpCommand = "help";

UsageError error_at(Kind kind, const SubcommandDef* level) {
    UsageError e;
    e.kind = kind;
    e.subcommand = level;
    return e;
}

template <class E>
Result<args::Value, std::string> parse_enum_value(std::string_view text) {
    auto e = parse_enum<E>(text);
    if (!e.ok()) return Failure<std::string>{std::move(e).error().message};
    return args::Value{*e};
}

struct ValueFailure {
    Kind kind;
    std::string reason;
};

Result<args::Value, ValueFailure> parse_value(const ArgDef& arg, std::string_view text) {
    // Paths are the one kind kept as the system gave them.
    if (arg.kind == ValueKind::Path) {
        // An empty path counts as a value not given, while an empty Text value is stored.
        if (text.empty()) return fail(ValueFailure{Kind::ValueRequired, {}});
        return args::Value{std::string(text)};
    }
    if (!text::is_utf8(text)) return fail(ValueFailure{Kind::InvalidUtf8, {}});
    auto invalid = [](std::string reason) { return fail(ValueFailure{Kind::InvalidValue, std::move(reason)}); };
    switch (arg.kind) {
        case ValueKind::Text: return args::Value{std::string(text)};
        case ValueKind::Switch: return args::Value{true};
        case ValueKind::Float: {
            auto v = text::parse_f64(text);
            if (!v.ok()) return invalid(v.error().message);
            return args::Value{*v};
        }
        case ValueKind::Unsigned64: {
            auto v = text::parse_u64(text);
            if (!v.ok()) return invalid(v.error().message);
            return args::Value{*v};
        }
        case ValueKind::Ranged32: {
            // The bounds are those of the 32-bit type, so the cast below loses nothing: 4294967296
            // has to fail here, or it would be stored as 0.
            auto v = text::parse_i64_in_range(text, 0, std::numeric_limits<std::uint32_t>::max());
            if (!v.ok()) return invalid(v.error().message);
            return args::Value{static_cast<std::uint32_t>(*v)};
        }
        case ValueKind::Percent: {
            auto v = text::parse_i64_in_range(text, 0, 100);
            if (!v.ok()) return invalid(v.error().message);
            return args::Value{static_cast<std::uint8_t>(*v)};
        }
        case ValueKind::Append:
        case ValueKind::RepeatMode:
        case ValueKind::SeekKind:
        case ValueKind::SearchKind: {
            // The last branch takes whatever the first three do not, so a kind added to the case
            // labels above needs its own branch, or it is read as a SearchKind.
            Result<args::Value, std::string> v =
                arg.kind == ValueKind::Append       ? parse_enum_value<Append>(text)
                : arg.kind == ValueKind::RepeatMode ? parse_enum_value<RepeatMode>(text)
                : arg.kind == ValueKind::SeekKind   ? parse_enum_value<SeekKind>(text)
                                                    : parse_enum_value<SearchKind>(text);
            if (!v.ok()) return invalid(v.error());
            return std::move(v).value();
        }
        case ValueKind::Path: break;
    }
    return invalid("unsupported value");
}

// Stores one value at the current level. Repetition is tested before the text is parsed, so a
// second, bad value is reported as repeated, not as invalid. Entries keep a pointer to the ArgDef,
// so the definition must outlive the matches.
Result<void, UsageError> store_value(Matches& m, const ArgDef& arg, std::string_view text,
                                     const SubcommandDef* level) {
    auto* existing = m.find(arg.id);
    if (existing && arg.action != Action::List) {
        auto e = error_at(Kind::ArgumentRepeated, level);
        e.option = args::arg_display(arg);
        return fail(std::move(e));
    }
    auto value = parse_value(arg, text);
    if (!value.ok()) {
        auto e = error_at(value.error().kind, level);
        e.option = args::arg_display(arg);
        e.word = std::string(text);
        e.reason = std::move(value.error().reason);
        return fail(std::move(e));
    }
    if (arg.action == Action::List) {
        // std::get throws on another alternative, so a List argument has to be of a kind that
        // parses to a string, Text or Path.
        auto& item = std::get<std::string>(value.value());
        if (existing) std::get<std::vector<std::string>>(existing->value).push_back(std::move(item));
        else m.entries.push_back({&arg, std::vector<std::string>{std::move(item)}});
        return {};
    }
    m.entries.push_back({&arg, std::move(value).value()});
    return {};
}

// Flags skip parse_value, as being named is their whole value. The false entries are added only in
// finish, so an entry found here means the flag was repeated.
Result<void, UsageError> store_flag(Matches& m, const ArgDef& arg, const SubcommandDef* level) {
    if (m.find(arg.id)) {
        auto e = error_at(Kind::ArgumentRepeated, level);
        e.option = args::arg_display(arg);
        return fail(std::move(e));
    }
    m.entries.push_back({&arg, true});
    return {};
}

// An argument without a long flag of its own is found by its id.
const ArgDef* find_long(std::span<const ArgDef> args, std::string_view name) {
    for (const auto& a : args)
        if ((a.long_flag.empty() ? a.id : a.long_flag) == name) return &a;
    return nullptr;
}

const ArgDef* find_short(std::span<const ArgDef> args, char c) {
    for (const auto& a : args)
        if (a.short_flag != 0 && a.short_flag == c) return &a;
    return nullptr;
}

const SubcommandDef* find_subcommand(const args::CommandDef& def, std::string_view name) {
    for (const auto& s : def.subcommands)
        if (s.name == name) return &s;
    return nullptr;
}

// A lone "-" is a plain word, not an option.
bool looks_like_option(std::string_view w) { return w.size() > 1 && w[0] == '-'; }

// Similar names, least similar first, as the tips list them.
std::vector<std::string> similar_subcommands(const args::CommandDef& def, std::string_view word) {
    std::vector<std::pair<double, std::string_view>> found;
    auto consider = [&](std::string_view name) {
        double c = jaro_similarity(word, name);
        // Strictly above 0.7: "hlep" against "help" has four matches and one transposition, (1 + 1
        // + 3/4) / 3 = 0.917, and is kept.
        if (c > 0.7) found.emplace_back(c, name);
    };
    for (const auto& s : def.subcommands) consider(s.name);
    consider(kHelpCommand);
    // Stable, so names of equal similarity keep the definition's order, with help last.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto& f : found) out.emplace_back(f.second);
    return out;
}

UsageError unrecognized(const args::CommandDef& def, std::string_view word) {
    auto e = error_at(Kind::UnrecognizedSubcommand, nullptr);
    e.word = std::string(word);
    e.names = similar_subcommands(def, word);
    return e;
}

// `help`, `help METHOD`, `help help`.
ParseStop help_command(const args::CommandDef& def, std::span<const std::string_view> rest) {
    HelpRequest h{true, nullptr, false};
    if (rest.empty()) return h;
    std::string_view name = rest[0];
    if (!text::is_utf8(name)) return error_at(Kind::InvalidUtf8, nullptr);
    if (name == kHelpCommand) h.of_help_command = true;
    else if (const auto* s = find_subcommand(def, name)) h.subcommand = s;
    else return unrecognized(def, name);
    // Tested after the first name, so an unknown first name is the one reported; words beyond the
    // second are not looked at.
    if (rest.size() > 1) {
        // `help A B` would ask for the subcommand B of A, and no subcommand
        // has subcommands of its own; B may well name a method itself.
        if (!text::is_utf8(rest[1])) return error_at(Kind::InvalidUtf8, nullptr);
        auto e = error_at(Kind::SubcommandAfterLeaf, nullptr);
        e.word = std::string(rest[1]);
        e.option = std::string(name);
        if (rest[1] == kHelpCommand || find_subcommand(def, rest[1])) e.names.push_back(e.word);
        return e;
    }
    return h;
}

}  // namespace

// Counts the characters that match within a window around the same position, then averages the
// matched share of each text and the share of matches in order. For "martha" and "marhta" the
// window is 6 / 2 - 1 = 2, all 6 characters match and 2 differ in order, so t is 1 and the result
// (1 + 1 + 5/6) / 3 = 0.944.
double jaro_similarity(std::string_view a_text, std::string_view b_text) {
    auto decode = [](std::string_view s) {
        std::vector<std::uint32_t> out;
        for (std::size_t i = 0; i < s.size();) {
            const text::Utf8Char c = text::decode_utf8(s, i);
            out.push_back(c.valid ? c.code : 0xFFFD);
            i += c.length;
        }
        return out;
    };
    const auto a = decode(a_text);
    const auto b = decode(b_text);
    if (a.empty() && b.empty()) return 1.0;
    if (a.empty() || b.empty()) return 0.0;
    // Two single characters are settled here because the window below would be 1 / 2 - 1, which
    // wraps around in unsigned arithmetic; past this line the longer text has at least 2
    // characters.
    if (a.size() == 1 && b.size() == 1) return a[0] == b[0] ? 1.0 : 0.0;
    const std::size_t range = std::max(a.size(), b.size()) / 2 - 1;
    std::vector<bool> a_used(a.size(), false), b_used(b.size(), false);
    std::size_t matches = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t lo = i > range ? i - range : 0;
        const std::size_t hi = std::min(b.size(), i + range + 1);
        for (std::size_t j = lo; j < hi; ++j) {
            // A character of b serves one match only: "aaaa" against "abcd" yields 1 match, not 2.
            if (!b_used[j] && a[i] == b[j]) {
                a_used[i] = b_used[j] = true;
                ++matches;
                break;
            }
        }
    }
    // Also keeps the division by m below away from zero.
    if (matches == 0) return 0.0;
    // Half the matched characters that stand in another order.
    std::size_t out_of_order = 0;
    // Walks the matched characters of both texts side by side. Both texts have the same number of
    // them, so the inner loop stops before the end of b.
    for (std::size_t i = 0, j = 0; i < a.size(); ++i) {
        if (!a_used[i]) continue;
        while (!b_used[j]) ++j;
        if (a[i] != b[j]) ++out_of_order;
        ++j;
    }
    const double m = static_cast<double>(matches);
    // Integer division: a swapped pair counts 2 and costs 1, and an odd count of 3 also gives 1.
    const double t = static_cast<double>(out_of_order / 2);
    return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) + (m - t) / m) / 3.0;
}

namespace {

// One pass over the words: the level being matched (the program, then the
// subcommand once named) and the option still waiting for its value.
class LineParser {
public:
    explicit LineParser(const args::CommandDef& def) : def_(def) {}

    Result<ParsedLine, ParseStop> run(std::span<const std::string_view> words) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string_view w = words[i];
            Result<void, ParseStop> step;
            // Tested first: while an option waits, even "--" and "help" go to value_for_pending,
            // which refuses the first and tries to store the second.
            if (pending_) {
                step = value_for_pending(w);
            } else if (!escaped_ && w == "--") {
                escaped_ = true;
            } else if (!escaped_ && w.size() > 2 && w.starts_with("--")) {
                step = long_option(w.substr(2));
            } else if (!escaped_ && looks_like_option(w)) {
                step = short_cluster(w);
            } else if (!level_ && !escaped_ && w == kHelpCommand) {
                // Takes all remaining words, so what follows help is read as a name even if it
                // looks like an option.
                return fail(help_command(def_, words.subspan(i + 1)));
            } else {
                step = plain_word(w);
            }
            if (!step.ok()) return fail(std::move(step).error());
        }
        // The words ran out while an option waited; this is reported ahead of missing required
        // arguments, which finish checks.
        if (pending_) return fail(ParseStop{value_required(*pending_)});
        return finish();
    }

private:
    // args and matches switch together on level_, so an argument found at one level is stored at
    // that level.
    std::span<const ArgDef> args() const { return level_ ? level_->args : def_.options; }
    Matches& matches() { return level_ ? out_.sub : out_.top; }

    UsageError at(Kind kind) const { return error_at(kind, level_); }

    UsageError value_required(const ArgDef& arg) const {
        auto e = at(Kind::ValueRequired);
        e.option = args::arg_display(arg);
        return e;
    }

    UsageError unexpected_value(std::string_view value, std::string option) const {
        auto e = at(Kind::UnexpectedValue);
        e.word = std::string(value);
        e.option = std::move(option);
        return e;
    }

    UsageError unexpected_argument(std::string word) const {
        auto e = at(Kind::UnexpectedArgument);
        e.word = std::move(word);
        return e;
    }

    static Result<void, ParseStop> lift(Result<void, UsageError> r) {
        if (!r.ok()) return fail(ParseStop{std::move(r).error()});
        return {};
    }

    Result<void, ParseStop> value_for_pending(std::string_view w) {
        // A word beginning with "-" is never taken as a value, so that a
        // forgotten value does not swallow the next option: a value that
        // begins with "-" is attached ("--timeout=-3", "-t-3").
        if (w.starts_with('-')) {
            auto e = at(Kind::ValueBeginsWithDash);
            e.word = std::string(w);
            e.option = args::arg_display(*pending_);
            e.flag = args::long_form(*pending_);
            return fail(ParseStop{std::move(e)});
        }
        const ArgDef& arg = *pending_;
        // Cleared before storing; left set, it would claim the next word as a value too.
        pending_ = nullptr;
        return lift(store_value(matches(), arg, w, level_));
    }

    // "--name" or "--name=value".
    Result<void, ParseStop> long_option(std::string_view body) {
        std::string_view name = body;
        std::optional<std::string_view> attached;
        // Splits at the first "=", so "--proxy=a=b" has the value "a=b", and "--proxy=" has an
        // empty value rather than none.
        if (auto eq = body.find('='); eq != std::string_view::npos) {
            name = body.substr(0, eq);
            attached = body.substr(eq + 1);
        }
        if (!text::is_utf8(name)) return fail(ParseStop{at(Kind::InvalidUtf8)});
        const ArgDef* arg = find_long(args(), name);
        if (!arg && name == "help") {
            if (attached) return fail(ParseStop{unexpected_value(*attached, "--help")});
            return fail(ParseStop{HelpRequest{true, level_, false}});
        }
        if (!arg) return fail(ParseStop{unexpected_argument("--" + std::string(name))});
        if (arg->action == Action::Flag) {
            if (attached) return fail(ParseStop{unexpected_value(*attached, args::arg_display(*arg))});
            return lift(store_flag(matches(), *arg, level_));
        }
        if (attached) return lift(store_value(matches(), *arg, *attached, level_));
        pending_ = arg;
        return {};
    }

    // Short flags grouped in one word; an option letter takes the rest of the
    // word (after an optional "=") or the next word as its value.
    Result<void, ParseStop> short_cluster(std::string_view w) {
        // A flag moves on to the next letter, while an option ends the word. With d a flag and t
        // an option, "-dt5" sets d and stores "5" for t, while "-td" takes "d" as the value of t.
        for (std::size_t j = 1; j < w.size(); ++j) {
            const char c = w[j];
            // A byte from 0x80 up is not looked up as a letter. The error names the whole
            // character: "-é" is the bytes 2D C3 A9 in UTF-8, and n grows to 2 to cover C3 A9.
            if (static_cast<unsigned char>(c) >= 0x80) {
                if (!text::is_utf8(w.substr(j))) return fail(ParseStop{at(Kind::InvalidUtf8)});
                std::size_t n = 1;
                while (j + n < w.size() && (static_cast<unsigned char>(w[j + n]) & 0xC0) == 0x80) ++n;
                return fail(ParseStop{unexpected_argument("-" + std::string(w.substr(j, n)))});
            }
            const ArgDef* arg = find_short(args(), c);
            std::string_view rest = w.substr(j + 1);
            // "=" after a flag's letter gives the flag a value, as "--debug=x"
            // does; it is not a letter of its own.
            if (!arg && c == 'h') {
                if (rest.starts_with('=')) return fail(ParseStop{unexpected_value(rest.substr(1), "--help")});
                return fail(ParseStop{HelpRequest{false, level_, false}});
            }
            if (!arg) return fail(ParseStop{unexpected_argument(std::string("-") + c)});
            if (arg->action == Action::Flag) {
                if (rest.starts_with('='))
                    return fail(ParseStop{unexpected_value(rest.substr(1), args::arg_display(*arg))});
                if (auto st = lift(store_flag(matches(), *arg, level_)); !st.ok()) return st;
                continue;
            }
            if (rest.starts_with('=')) return lift(store_value(matches(), *arg, rest.substr(1), level_));
            if (!rest.empty()) return lift(store_value(matches(), *arg, rest, level_));
            pending_ = arg;
            return {};
        }
        return {};
    }

    // A word that is no option: the method's name, or out of place.
    Result<void, ParseStop> plain_word(std::string_view w) {
        if (!text::is_utf8(w)) return fail(ParseStop{at(Kind::InvalidUtf8)});
        // Once a subcommand is named, or after "--", no plain word is accepted, so "--" before a
        // method's name makes that name an unexpected argument.
        if (level_ || escaped_) return fail(ParseStop{unexpected_argument(std::string(w))});
        if (const auto* s = find_subcommand(def_, w)) {
            // From here args and matches mean the subcommand, so top-level options have to come
            // before its name.
            level_ = s;
            out_.subcommand = s;
            return {};
        }
        return fail(ParseStop{unrecognized(def_, w)});
    }

    Result<ParsedLine, ParseStop> finish() {
        // Runs before the defaults, because a required flag filled in with false would no longer
        // count as missing. The names are gathered first, so one error lists them all.
        if (level_) {
            auto e = at(Kind::MissingRequired);
            for (const auto& a : level_->args)
                if (a.required && !out_.sub.find(a.id)) e.names.push_back(args::arg_display(a));
            if (!e.names.empty()) return fail(ParseStop{std::move(e)});
        }
        // Flags not given read as false.
        auto defaults = [](Matches& m, std::span<const ArgDef> defs) {
            for (const auto& a : defs)
                if (a.action == Action::Flag && !m.find(a.id)) m.entries.push_back({&a, false});
        };
        defaults(out_.top, def_.options);
        if (level_) defaults(out_.sub, level_->args);
        // Moves the result out, so a LineParser serves a single run; parse_words makes a new one
        // for each call.
        return std::move(out_);
    }

    const args::CommandDef& def_;
    const SubcommandDef* level_ = nullptr;
    const ArgDef* pending_ = nullptr;
    bool escaped_ = false;
    ParsedLine out_;
};

}  // namespace

Result<ParsedLine, ParseStop> parse_words(const args::CommandDef& def, std::span<const std::string_view> words) {
    return LineParser(def).run(words);
}

}  // namespace tov::cli
