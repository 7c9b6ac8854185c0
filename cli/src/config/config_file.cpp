/*
 * Loads the settings file into a ConfigBuilder, or creates the file from the template when there
 * is none. The text is checked as UTF-8, parsed by toml++ and read field by field through a macro
 * list, and a syntax error or a value of the wrong kind becomes a message that quotes the line and
 * underlines the spot. Content is held in a SecretString, and the table's top-level strings are
 * wiped once the fields are taken, since they may hold a credential.
 */
#include "cli/src/config/config_file.hpp"

#include <cmath>
#include <toml++/toml.h>

#include "cli/src/config/config_template.hpp"
#include "cli/src/config/folders.hpp"
#include "platform/files.hpp"
#include "support/secret.hpp"
#include "support/text.hpp"

namespace tov::config {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Offset of the 1-based character column within a line (past the end for
// columns beyond it).
std::size_t byte_offset_of_column(std::string_view line, std::size_t column) {
    std::size_t offset = 0;
    for (std::size_t c = 1; c < column; ++c) {
        // Each column past the end counts as one byte, so the result keeps growing: for the line
        // ab, column 3 gives 2 and column 5 gives 4. The caller compares it with the line's size.
        if (offset >= line.size()) return line.size() + (column - c);
        ++offset;
        while (offset < line.size() && (static_cast<unsigned char>(line[offset]) & 0xC0) == 0x80) ++offset;
    }
    return offset;
}

// Lines count from 1, and the result is a view into text, without its line feed or a carriage
// return before it. A line number past the end gives an empty view.
std::string_view nth_line(std::string_view text, std::size_t line) {
    for (std::size_t l = 1; l < line; ++l) {
        std::size_t lf = text.find('\n');
        if (lf == std::string_view::npos) return {};
        text.remove_prefix(lf + 1);
    }
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
}

// A value found where another kind was expected, as the message names it:
// integer `0`, string "5", floating point `2.5`, boolean `true`, sequence,
// map (tables and dates alike).
std::string describe_found(const toml::node& node) {
    std::string out;
    switch (node.type()) {
        case toml::node_type::string:
            out = "string ";
            text::append_debug_quoted(out, *node.value<std::string_view>());
            break;
        case toml::node_type::integer:
            out = "integer `" + std::to_string(*node.value<std::int64_t>()) + "`";
            break;
        case toml::node_type::floating_point: {
            double v = *node.value<double>();
            std::string digits = text::format_shortest(v);
            // A whole number whose digits come out without a point, such as 2, is shown as 2.0 so
            // that it can't be mistaken for an integer. Infinity and NaN are left alone.
            if (std::isfinite(v) && digits.find('.') == std::string::npos) digits += ".0";
            out = "floating point `" + digits + "`";
            break;
        }
        case toml::node_type::boolean:
            out = std::string("boolean `") + (*node.value<bool>() ? "true" : "false") + "`";
            break;
        case toml::node_type::array:
            out = "sequence";
            break;
        default:
            out = "map";
            break;
    }
    return out;
}

enum class Kind { text, secret, number, boolean };
// CONFIG_FIELD pastes kind_ onto the kind word of a field entry, so these names must match the
// words used in the field list: text becomes kind_text.
constexpr Kind kind_text = Kind::text;
constexpr Kind kind_secret = Kind::secret;
constexpr Kind kind_number = Kind::number;
constexpr Kind kind_boolean = Kind::boolean;

// Has to agree with the take overloads, which dereference the node's value unchecked: a kind
// accepted here without a matching conversion there would read an empty optional.
bool accepts(Kind kind, const toml::node& node) {
    switch (kind) {
        case Kind::text:
        case Kind::secret:
            return node.is_string();
        case Kind::number:
            return node.is_floating_point() || node.is_integer();
        case Kind::boolean:
            return node.is_boolean();
    }
    return false;
}

void take(const toml::node& node, std::optional<std::string>& field) { field = *node.value<std::string>(); }
// Goes through a view of the node's string, so no temporary std::string with the secret is left in
// freed memory.
void take(const toml::node& node, std::optional<SecretString>& field) {
    field.emplace(*node.value<std::string_view>());
}
void take(const toml::node& node, std::optional<double>& field) {
    // A number field also takes a TOML integer, so 5 is stored as 5.0. value_exact gives a value
    // only for the node's own type, hence the two branches.
    if (node.is_integer()) {
        field = static_cast<double>(*node.value_exact<std::int64_t>());
    } else {
        field = *node.value_exact<double>();
    }
}
void take(const toml::node& node, std::optional<bool>& field) { field = *node.value<bool>(); }

// The begin position picks the earliest error and places the message; begin and end together give
// the length of the underline.
struct ValueError {
    toml::source_position begin;
    toml::source_position end;
    std::string message;
};

bool before(const toml::source_position& a, const toml::source_position& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

// The document's string values pass through toml++'s own buffers; wipe
// them before the table goes, as they may hold a credential.
void wipe_strings(toml::table& table) {
    for (auto&& [key, node] : table) {
        if (auto* s = node.as_string()) secure_wipe(s->get());
    }
}

}  // namespace

// Reads the six keys of the top-level table; other keys are skipped. Of
// several values of the wrong kind the first in the document is reported.
Result<ConfigBuilder, ValueError> toml_read_config_builder(const toml::table& table) {
    ConfigBuilder out;
    std::optional<ValueError> first;
#define CONFIG_FIELD(name, type, kind, expected, fallback)                                             \
    if (const toml::node* node = table.get(#name)) {                                                   \
        if (accepts(kind_##kind, *node)) {                                                             \
            take(*node, out.name);                                                                     \
        } else {                                                                                       \
            const auto& where = node->source();                                                        \
            if (!first || before(where.begin, first->begin)) {                                         \
                first = ValueError{where.begin, where.end,                                             \
                                   "invalid type: " + describe_found(*node) + ", expected " expected}; \
            }                                                                                          \
        }                                                                                              \
    }
#include "cli/src/config/config_fields.def"
    if (first) return fail(std::move(*first));
    return out;
}

std::string format_toml_error(std::string_view document, std::size_t line, std::size_t column,
                              std::size_t span_bytes, std::string_view reason) {
    if (line == 0) line = 1;
    if (column == 0) column = 1;
    std::string_view shown = nth_line(document, line);
    std::string number = std::to_string(line);
    std::string gutter(number.size() + 1, ' ');
    gutter += '|';

    std::size_t start = byte_offset_of_column(shown, column);
    std::size_t on_line = start < shown.size() ? shown.size() - start : 0;
    // The underline is cut at the end of the shown line but has at least one caret: a span of 10
    // with 4 bytes left gives 4, and a position at the very end gives 1.
    std::size_t carets = std::max<std::size_t>(1, std::min(span_bytes, on_line));

    std::string out = "TOML parse error at line " + number + ", column " + std::to_string(column) + "\n";
    out += gutter;
    out += '\n';
    out += number;
    out += " | ";
    out += shown;
    out += '\n';
    out += gutter;
    out.append(column, ' ');
    out.append(carets, '^');
    out += '\n';
    out += reason;
    out += '\n';
    return out;
}

Result<ConfigBuilder> parse_config_text(std::string_view text) {
    if (auto utf8 = text::validate_utf8(text); !utf8) return fail(utf8.error().message + "\n");
    // The mark is dropped before parsing, so the text that toml++ counts columns in is the same
    // text the error message quotes.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

    toml::table table;
    try {
        table = toml::parse(text);
    } catch (const toml::parse_error& e) {
        const auto& where = e.source();
        return fail(format_toml_error(text, where.begin.line, where.begin.column, 1, e.description()));
    }

    auto read = toml_read_config_builder(table);
    // Has to follow the read, which takes its values from these strings, and comes before the
    // error check so that both outcomes wipe them.
    wipe_strings(table);
    if (!read) {
        const ValueError& e = read.error();
        std::string_view line = nth_line(text, e.begin.line);
        std::size_t from = byte_offset_of_column(line, e.begin.column);
        // A value that runs over several lines is underlined to the end of its first line. On one
        // ASCII line, columns 11 to 14 become offsets 10 and 13, giving three carets.
        std::size_t to = e.end.line == e.begin.line ? byte_offset_of_column(line, e.end.column) : line.size();
        std::size_t span = to > from ? to - from : 1;
        return fail(format_toml_error(text, e.begin.line, e.begin.column, span, e.message));
    }
    return std::move(read).value();
}

std::string invalid_config_file_message(std::string_view error) {
    std::string out = "tovarine-cli error: tovarine-cli.toml exists but is invalid:\n\n";
    out += error;
    out += "\ntip: use `tovarine-cli --reset-config` to reset it\n";
    return out;
}

Result<void> fs_write_config_template(const std::string& path) {
    return platform::write_file(path, config_template());
}

Result<ConfigBuilder, RunFailure> load_config_file() {
    // The attempt: every failure on the way is the text the message shows.
    auto attempt = [&]() -> Result<ConfigBuilder> {
        auto path = config_file_path();
        if (!path) return fail(path.error());
        SecretString content;
        if (auto read = platform::read_file_secret(path->c_str(), content); !read) return fail(read.error());
        return parse_config_text(content.view());
    };
    auto loaded = attempt();
    if (loaded) return std::move(loaded).value();

    auto path = config_file_path();
    if (!path) return fail(internal_failure(path.error()));
    // A file that is there but could not be loaded is reported with exit code 1 and left as it is;
    // the template is written only when its metadata can't be read.
    if (platform::path_metadata_readable(path->c_str())) {
        return fail(RunFailure{1, invalid_config_file_message(loaded.error().display())});
    }
    if (auto made = fs_create_config_folder(); !made) return fail(internal_failure(made.error()));
    if (auto written = fs_write_config_template(*path); !written) return fail(internal_failure(written.error()));
    // The defaults are returned directly; the new file is not read back in this run.
    return make_default_config_builder();
}

}  // namespace tov::config
