// The texts the Windows program shows for system errors, "{text} (os error
// N)", as Windows writes them and as Wine (where the tests run) writes them
// for the same codes; a test accepts either. Used on both sides: by the
// Windows test program and by the Linux-side driver of the end-to-end tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tov::test {

struct SystemText {
    int code;
    std::string_view windows;
    // Wine's text; empty where Wine has none and says so in the form
    // "OS Error N (FormatMessageW() returned error 317)".
    std::string_view wine;
};

inline constexpr SystemText kSystemTexts[] = {
    {2, "The system cannot find the file specified.", "File not found."},
    {3, "The system cannot find the path specified.", "Path not found."},
    {5, "Access is denied.", "Access denied."},
    {112, "There is not enough space on the disk.", "Disk full."},
    {123, "The filename, directory name, or volume label syntax is incorrect.", "Invalid name."},
    {183, "Cannot create a file when that file already exists.", "File already exists."},
    {232, "The pipe is being closed.", "Pipe closed."},
    {233, "No process is on the other end of the pipe.", "Pipe not connected."},
    {267, "The directory name is invalid.", "Directory name invalid."},
    {681, "The create operation stopped after reaching a symbolic link.", ""},
    {1155, "No application is associated with the specified file for this operation.", "No associated application."},
    {10060,
     "A connection attempt failed because the connected party did not properly respond after a period of time, "
     "or established connection failed because connected host has failed to respond.",
     ""},
    {10061, "No connection could be made because the target machine actively refused it.", "Connection refused."},
};

// Every form the error text of the code can take, "... (os error N)".
inline std::vector<std::string> system_error_texts(int code) {
    const std::string number = std::to_string(code);
    const std::string suffix = " (os error " + number + ")";
    std::vector<std::string> out;
    for (const SystemText& t : kSystemTexts) {
        if (t.code != code) continue;
        out.push_back(std::string(t.windows) + suffix);
        if (t.wine.empty()) {
            out.push_back("OS Error " + number + " (FormatMessageW() returned error 317)" + suffix);
        } else {
            out.push_back(std::string(t.wine) + suffix);
        }
    }
    return out;
}

// The same with a text before and after each form.
inline std::vector<std::string> system_error_lines(std::string_view before, int code, std::string_view after) {
    std::vector<std::string> out;
    for (const std::string& text : system_error_texts(code)) out.push_back(std::string(before) + text + std::string(after));
    return out;
}

}  // namespace tov::test
