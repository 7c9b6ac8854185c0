/*
 * Takes a long-help document apart in stages: the text becomes lines, lines become sections, and a
 * section's lines become code blocks or table cells. The example readers at the end run the whole
 * chain and pick sections by their heading. The functions share no state and return copies, so
 * results stay valid after the document is gone. Missing parts come back as empty values, which
 * leaves it to the tests to complain.
 */
#include "doc_reading.hpp"

#include <algorithm>

namespace longhelp_test {

// Only CR LF ends a line; a lone LF stays inside it. "a\r\n\r\nb" gives "a", "" and "b", while a
// CR LF at the very end adds no empty line.
std::vector<std::string> split_lines(std::string_view doc) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < doc.size()) {
        std::size_t end = doc.find("\r\n", start);
        if (end == std::string_view::npos) end = doc.size();
        lines.emplace_back(doc.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<Section> sections(const std::vector<std::string>& lines) {
    std::vector<Section> out;
    bool in_fence = false;
    for (const auto& line : lines) {
        // The fence state is updated before the heading test, so a "#### " line inside a code
        // block stays ordinary text. The fence lines themselves are kept in the section, because
        // fences() needs them later.
        if (line.rfind("```", 0) == 0) in_fence = !in_fence;
        if (!in_fence && line.rfind("#### ", 0) == 0) {
            out.push_back({line, {}});
            continue;
        }
        // Lines ahead of the first heading belong to no section and are dropped.
        if (!out.empty()) out.back().lines.push_back(line);
    }
    return out;
}

std::vector<Fence> fences(const std::vector<std::string>& lines) {
    std::vector<Fence> out;
    bool open = false;
    for (const auto& line : lines) {
        if (line.rfind("```", 0) == 0) {
            // What follows the three backticks on the opening line is the language; on a closing
            // line it is ignored. A block that is never closed is still returned with the lines
            // read so far.
            if (!open) out.push_back({line.substr(3), {}});
            open = !open;
            continue;
        }
        if (open) {
            if (!out.back().body.empty()) out.back().body += '\n';
            out.back().body += line;
        }
    }
    return out;
}

std::string trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

std::vector<std::string> table_cells(std::string_view line) {
    std::vector<std::string> cells;
    if (line.rfind("| ", 0) != 0) return cells;
    // The search resumes on the blank after a bar, because that blank may also begin the next
    // separator. In "| a | | b |" the second cell thus comes out empty instead of being lost.
    std::size_t at = 1;
    for (std::size_t bar; (bar = line.find(" | ", at)) != std::string_view::npos; at = bar + 2)
        cells.push_back(trim(line.substr(at, bar - at)));
    return cells;
}

std::vector<std::string> table_first_column(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    int row = 0;
    for (const auto& line : lines) {
        if (line.rfind("|", 0) != 0) continue;
        // The count runs over all the lines given, so pass the lines of one table only.
        if (row++ < 2) continue;  // header and delimiter rows
        std::size_t bar = line.find('|', 1);
        // The cell lies between the bar at 0 and the one at bar, hence bar - 1 characters from
        // position 1. For "| `x` | y |" bar is 6, which takes five characters and leaves x after
        // trimming and removing the backticks.
        std::string cell = trim(std::string_view(line).substr(1, bar == std::string::npos ? std::string::npos : bar - 1));
        cell.erase(std::remove(cell.begin(), cell.end(), '`'), cell.end());
        out.push_back(cell);
    }
    return out;
}

std::vector<std::string> shell_words(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    // Tells an empty quoted word from no word at all: '' yields an empty argument, while several
    // blanks in a row yield nothing. Quotes don't end a word, so a'b c'd is the single word "ab
    // cd".
    bool have = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ') {
            if (have) words.push_back(word);
            word.clear();
            have = false;
        } else if (c == '\'') {
            have = true;
            while (++i < line.size() && line[i] != '\'') word += line[i];
        } else if (c == '"') {
            have = true;
            while (++i < line.size() && line[i] != '"') {
                // Before any other byte the backslash is kept as text, so "\n" in double quotes
                // stays two characters.
                if (line[i] == '\\' && i + 1 < line.size() && std::string_view("\"\\$`").find(line[i + 1]) != std::string_view::npos)
                    ++i;
                word += line[i];
            }
        } else if (c == '\\' && i + 1 < line.size()) {
            have = true;
            word += line[++i];
        } else {
            have = true;
            word += c;
        }
    }
    if (have) words.push_back(word);
    return words;
}

std::optional<std::string> curl_request_body(std::string_view command) {
    // The prefix itself ends with a single quote, so the prefix alone would pass both text tests.
    // The size test makes sure that the closing quote is a separate one.
    if (!command.starts_with(kCurlPrefix) || !command.ends_with("'") || command.size() <= kCurlPrefix.size())
        return std::nullopt;
    return std::string(command.substr(kCurlPrefix.size(), command.size() - kCurlPrefix.size() - 1));
}

std::vector<std::string> member_names(const Json& object) {
    std::vector<std::string> out;
    for (const auto& [k, v] : object.members) out.push_back(k);
    return out;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Only the start is compared, so a heading with more words after it counts too.
bool is_request_heading(std::string_view heading) { return heading.starts_with("#### Example Request"); }
bool is_response_heading(std::string_view heading) { return heading.starts_with("#### Example Response"); }

std::vector<ExampleRequest> example_requests(std::string_view doc) {
    std::vector<ExampleRequest> out;
    for (const auto& s : sections(split_lines(doc))) {
        if (!is_request_heading(s.heading)) continue;
        auto f = fences(s.lines);
        // The first code block of the section is the command line and the second the curl command;
        // their order in the document matters. A curl block of another form leaves the body empty.
        ExampleRequest r{s.heading, {}, {}};
        if (f.size() > 0) r.command_line = f[0].body;
        if (f.size() > 1) r.request_body = curl_request_body(f[1].body).value_or("");
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<ExampleResponse> example_responses(std::string_view doc) {
    std::vector<ExampleResponse> out;
    for (const auto& s : sections(split_lines(doc))) {
        if (!is_response_heading(s.heading)) continue;
        auto f = fences(s.lines);
        out.push_back({s.heading, f.empty() ? std::string() : f[0].body});
    }
    return out;
}

}  // namespace longhelp_test
