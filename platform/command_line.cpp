// Splitting one command-line text into words, by the rules of the console
// system the program was first written for, and the program's file name in
// its path; the same on every system but for what separates a path.
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "support/text.hpp"

namespace tov::platform {

std::vector<std::string> split_command_line(std::string_view line, std::string_view executable_path) {
    std::vector<std::string> words;
    if (line.empty()) {
        words.emplace_back(executable_path);
        return words;
    }
    auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t i = 0;

    // The program path: quotes only toggle, backslashes are plain characters.
    std::string word;
    bool quoted = false;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (is_blank(c) && !quoted) {
            break;
        } else {
            word.push_back(c);
        }
    }
    while (i < line.size() && is_blank(line[i])) ++i;
    words.push_back(std::move(word));
    word.clear();

    quoted = false;
    // A pair of quotes makes a word even when nothing stands between them,
    // also at the very end of the line.
    bool opened = false;
    while (i < line.size()) {
        const char c = line[i];
        if (is_blank(c) && !quoted) {
            words.push_back(std::move(word));
            word.clear();
            opened = false;
            while (i < line.size() && is_blank(line[i])) ++i;
            continue;
        }
        if (c == '\\') {
            std::size_t run = 0;
            while (i < line.size() && line[i] == '\\') {
                ++run;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                word.append(run / 2, '\\');
                // An odd run escapes the quote; an even one leaves it to the
                // quoting rules on the next turn.
                if (run % 2 == 1) {
                    word.push_back('"');
                    ++i;
                }
            } else {
                word.append(run, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                word.push_back('"');
                i += 2;
                continue;
            }
            quoted = !quoted;
            opened = true;
            ++i;
            continue;
        }
        word.push_back(c);
        ++i;
    }
    if (!word.empty() || quoted || opened) words.push_back(std::move(word));
    return words;
}

std::string program_file_name(std::string_view program_path) {
    // The command's own name stands in for a file name that can't be had.
    constexpr std::string_view kCommandName = "tovarine-cli";
    std::string_view path = program_path;
#if defined(_WIN32)
    constexpr std::string_view kSeparators = "/\\";
    const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (path.size() >= 2 && is_letter(path[0]) && path[1] == ':') path.remove_prefix(2);
#else
    constexpr std::string_view kSeparators = "/";
#endif
    // The last normal component: "." components and trailing separators
    // don't count, and a path that ends in ".." or is only separators has no
    // file name.
    std::string_view last;
    while (!path.empty()) {
        const std::size_t separator = path.find_first_of(kSeparators);
        const std::string_view component = path.substr(0, separator);
        if (!component.empty() && component != ".") last = component;
        if (separator == std::string_view::npos) break;
        path.remove_prefix(separator + 1);
    }
    if (last.empty() || last == ".." || !text::is_utf8(last)) return std::string(kCommandName);
    return std::string(last);
}

}  // namespace tov::platform
