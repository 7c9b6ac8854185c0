// Splitting one command-line text into words, by the rules of the console
// system the program was first written for; the same on every system.
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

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

}  // namespace tov::platform
