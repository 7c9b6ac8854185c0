// The only place that names the operating system. Everything above this
// layer asks it for folders, the console, the standard streams, process exit
// and system error texts here; for files in files.hpp, for network
// connections in socket.hpp, and for opening a file in open_file.hpp.
//
// The headers are the same for every system. Each system has its own
// implementation: X.cpp is the POSIX one, and X_windows.cpp takes its place
// in the Windows build; a .cpp without a Windows counterpart is shared.
// Paths and texts are UTF-8 on both sides of this layer; on Windows a path
// or command-line word holding UTF-16 that is not Unicode (an unpaired
// surrogate) carries it encoded as UTF-8 would (WTF-8), so that it comes
// back unchanged, and reads as invalid UTF-8 everywhere above.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace tov::platform {

#if defined(_WIN32)
// Shown in the version text where the program names the system it runs on.
inline constexpr std::string_view kPlatformName = "Windows x64";
// The program's file name, as the top-level usage shows it.
inline constexpr std::string_view kProgramName = "tovarine-cli.exe";
#else
inline constexpr std::string_view kPlatformName = "Linux x64";
inline constexpr std::string_view kProgramName = "tovarine-cli";
#endif

// ---- user folders -------------------------------------------------------
// The system's per-user base folders. POSIX: $XDG_CONFIG_HOME (or
// $HOME/.config) and $XDG_DATA_HOME (or $HOME/.local/share); a variable
// counts only when it holds an absolute path, HOME only when absolute, else
// the password database's home directory. Windows: the known folders
// RoamingAppData and LocalAppData. Both are looked up on every call; a
// missing one gives the error "User directories could not be found".
struct KnownFolders {
    std::string config_home;  // Windows: the roaming application-data folder
    std::string data_home;    // Windows: the local application-data folder
};
Result<KnownFolders> known_folders();

// The folders of the program's family ("Tovarine") for configuration and
// for data, laid out as the system's convention has it: POSIX
// {config_home}/tovarine and {data_home}/tovarine; Windows
// {RoamingAppData}\Tovarine\config and {RoamingAppData}\Tovarine\data (both
// known folders are still asked for). Errors as known_folders().
struct FamilyFolders {
    std::string config;
    std::string data;
};
Result<FamilyFolders> family_folders();

// ---- console ------------------------------------------------------------
// Columns of the terminal, read anew on each call. POSIX: TIOCGWINSZ on
// /dev/tty; 50 when /dev/tty can't be opened, the call fails or it reports 0
// columns. Windows: the width of the visible window of the console "CONOUT$"
// (whether or not the standard streams are redirected); 50 when it can't be
// opened or read.
std::uint16_t console_width();

// Whether the stream (1 stdout, 2 stderr) is a terminal that shows styles
// written as escape sequences. Windows: a console, with its virtual-terminal
// processing switched on by the call when it was off (a console where that
// fails is no such terminal), or the pipe of an MSYS or Cygwin terminal.
bool is_terminal(int fd);

// ---- standard streams ---------------------------------------------------
// Writes the whole text to standard output / standard error, byte for byte
// (no line end is translated). Standard error is unbuffered; standard output
// is line-buffered (the text after the last line feed waits, up to 1 KiB,
// for the next line feed, exit_process or the end of main). Windows: a
// console is written as UTF-16 (bytes that are not UTF-8 show as U+FFFD; a
// sequence split between two writes is joined), a pipe or file as bytes.
// A write that fails (other than to a stream the process does not have at
// all) ends the run with exit code 101 after reporting
// "failed printing to stdout: {error}" ("... to stderr: ...") on standard
// error, {error} being os_error_text of the failure.
void print_stdout(std::string_view text);
void print_stderr(std::string_view text);

// Installs the process-wide settings the streams rely on. POSIX: SIGPIPE
// ignored, and a standard stream that is not open at all put on /dev/null (so
// that no file opened later takes its number). Windows has no such settings.
// Called once at the start of main.
void init_process();

// Flushes what is pending and ends the process with the code (101 instead
// when the pending output can't be written). The one way the program ends;
// callers release their secrets before calling it, since the objects on the
// callers' stacks are not destroyed.
[[noreturn]] void exit_process(int code);

// ---- system errors ------------------------------------------------------
// "{system description} (os error N)": POSIX errno values; on Windows the
// system's error codes (GetLastError, WSAGetLastError), the description in
// the system's default language from FormatMessageW, white space at its end
// removed, or "OS Error N (FormatMessageW() returned error M)" when the
// system has no text for the code.
std::string os_error_text(int errnum);

// ---- command line -------------------------------------------------------
// The words of the process's command line, the program path first. POSIX:
// main's argv (no words when argc is 0). Windows: the process command line
// (argv there is in the ANSI code page) split by split_command_line, the
// path of the running program when it is empty.
std::vector<std::string> command_line_words(int argc, char** argv);

// The program's file name for usage lines: the last path component of the
// first command-line word (Windows: "/" and "\" both separate, a drive
// "C:" is no component); "tovarine-cli" when it is empty, has none or is not
// UTF-8.
std::string program_file_name(std::string_view program_path);

// Splits one command-line text into words by the rules of the Windows
// console: the first word is the program path (quotes toggle, backslashes
// plain), later words follow the rules for quotes, doubled quotes and
// backslashes before quotes. An empty line gives the one word
// executable_path.
std::vector<std::string> split_command_line(std::string_view line, std::string_view executable_path = {});

}  // namespace tov::platform
