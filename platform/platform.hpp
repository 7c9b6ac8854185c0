// The only place that names the operating system. Everything above this
// layer asks it for folders, the console, the standard streams, process exit
// and system error texts here; for files in files.hpp, for network
// connections in socket.hpp, and for opening a file in open_file.hpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace tov::platform {

// Shown in the version text where the program names the system it runs on.
inline constexpr std::string_view kPlatformName = "Linux x64";
// The program's own name in messages (no file extension on this system).
inline constexpr std::string_view kProgramName = "tovarine-cli";

// ---- user folders -------------------------------------------------------
// The per-user base folders below which the program's "Tovarine" family
// folders lie: $XDG_CONFIG_HOME (or $HOME/.config) and $XDG_DATA_HOME (or
// $HOME/.local/share). A variable counts only when it holds an absolute path;
// HOME only when absolute, else the password database's home directory.
// Both are looked up on every call; a missing one gives the error
// "User directories could not be found".
struct KnownFolders {
    std::string config_home;  // stands for the roaming application-data folder
    std::string data_home;    // stands for the local application-data folder
};
Result<KnownFolders> known_folders();

// ---- console ------------------------------------------------------------
// Columns of the terminal, read anew on each call: TIOCGWINSZ on /dev/tty;
// 50 when /dev/tty can't be opened, the call fails or it reports 0 columns.
std::uint16_t console_width();

// Whether the stream (1 stdout, 2 stderr) is a terminal.
bool is_terminal(int fd);

// ---- standard streams ---------------------------------------------------
// Writes the whole text to standard output / standard error. Standard error
// is unbuffered; standard output is line-buffered (the text after the last
// line feed waits, up to 1 KiB, for the next line feed, exit_process or the
// end of main).
// A write that fails (other than to a stream the process does not have at
// all) ends the run with exit code 101 after reporting
// "failed printing to stdout: {error}" ("... to stderr: ...") on standard
// error, {error} being os_error_text of the failure.
void print_stdout(std::string_view text);
void print_stderr(std::string_view text);

// Installs the process-wide settings the streams rely on: SIGPIPE ignored,
// and a standard stream that is not open at all put on /dev/null (so that no
// file opened later takes its number). Called once at the start of main.
void init_process();

// Flushes what is pending and ends the process with the code (101 instead
// when the pending output can't be written). The one way the program ends;
// callers release their secrets before calling it, since the objects on the
// callers' stacks are not destroyed.
[[noreturn]] void exit_process(int code);

// ---- system errors ------------------------------------------------------
// "{system description} (os error N)".
std::string os_error_text(int errnum);

// ---- program name -------------------------------------------------------
// The program's file name for usage lines: the last path component of
// argv[0]; "tovarine-cli" when argv[0] is missing, empty or not UTF-8.
std::string program_file_name(int argc, char** argv);

// ---- command line -------------------------------------------------------
// Splits one command-line text into words by the rules of the console
// system the program was first written for: the first word is the program
// path (quotes toggle, backslashes plain), later words follow the rules for
// quotes, doubled quotes and backslashes before quotes. An empty line gives
// the one word executable_path. This system hands the program argv already
// split; the function is kept for tests and for callers that hold one text.
std::vector<std::string> split_command_line(std::string_view line, std::string_view executable_path = {});

}  // namespace tov::platform
