/*
 * Checks what the platform layer learns from the system: user folders, terminal width, error
 * texts, the program's name and its arguments. Most checks are tables of inputs and exact results.
 * Whatever would disturb the test process happens elsewhere: environment changes are undone by
 * ScopedEnv, and a changed user id or controlling terminal is confined to a child that answers
 * through its exit code and output.
 */
#include "harness/process.hpp"
#include "platform/platform.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// ---- user folders -------------------------------------------------------

// Sets or removes environment variables for one test and puts them back.
class ScopedEnv {
public:
    // A null value removes the variable. The old value is copied into a string first, because the
    // pointer from getenv may not outlive the change.
    void set(const char* name, const char* value) {
        saved_.push_back({name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt});
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // Newest first, because a name may have been set twice. After "/first" and then "/second",
        // the second entry holds "/first" and the first one holds the original, which must be put
        // back last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

private:
    // No value means that the variable was not set, which is kept apart from set but empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct FolderCase {
    // A null pointer leaves the variable unset and "" sets it empty. Both must lead to the folder
    // under the home.
    const char* xdg_config;
    const char* xdg_data;
    const char* home;
    const char* config_home;  // "~" stands for the password database's home
    const char* data_home;
};
// A variable counts only when it holds an absolute path, and each one is judged alone, so one
// folder may come from its variable and the other from the home. Slashes at the end are cut:
// "/x/data//" gives "/x/data", and the home "/" gives "/.config", not "//.config".
constexpr FolderCase kFolderCases[] = {
    {"/x/config", "/x/data", "/h", "/x/config", "/x/data"},
    {nullptr, nullptr, "/h", "/h/.config", "/h/.local/share"},
    {"", "", "/h", "/h/.config", "/h/.local/share"},
    {"relative/config", "./data", "/h", "/h/.config", "/h/.local/share"},
    {"/x/config", nullptr, "/h", "/x/config", "/h/.local/share"},
    {nullptr, "/x/data", "/h/", "/h/.config", "/x/data"},
    {"/x/config/", "/x/data//", "/h", "/x/config", "/x/data"},
    {nullptr, nullptr, "/", "/.config", "/.local/share"},
    // HOME counts only when absolute; the password database stands in.
    {nullptr, nullptr, "relative", "~/.config", "~/.local/share"},
    {nullptr, nullptr, nullptr, "~/.config", "~/.local/share"},
    {nullptr, nullptr, "", "~/.config", "~/.local/share"},
    // With both variables usable HOME is not needed at all.
    {"/x/config", "/x/data", nullptr, "/x/config", "/x/data"},
};

std::string expand_home(const char* text) {
    std::string s = text;
    if (s.rfind("~", 0) == 0) {
        // The expected home is looked up at run time, since it depends on who runs the test.
        // Without an entry, "?" makes the comparison fail instead of reading through a null
        // pointer.
        const passwd* pw = getpwuid(getuid());
        s = std::string(pw ? pw->pw_dir : "?") + s.substr(1);
    }
    return s;
}

TEST(KnownFolders, FollowTheVariablesAndTheHome) {
    for (const auto& c : kFolderCases) {
        // Made anew for each case, so the variables are back in place before the next one, and
        // also when the ASSERT below leaves the test.
        ScopedEnv env;
        env.set("XDG_CONFIG_HOME", c.xdg_config);
        env.set("XDG_DATA_HOME", c.xdg_data);
        env.set("HOME", c.home);
        auto r = tov::platform::known_folders();
        ASSERT_TRUE(r.ok()) << r.error().message;
        EXPECT_EQ(r->config_home, expand_home(c.config_home)) << (c.home ? c.home : "(no HOME)");
        EXPECT_EQ(r->data_home, expand_home(c.data_home)) << (c.home ? c.home : "(no HOME)");
    }
}

TEST(KnownFolders, ReadTheEnvironmentAnewOnEachCall) {
    ScopedEnv env;
    env.set("XDG_CONFIG_HOME", "/first");
    env.set("XDG_DATA_HOME", "/data");
    EXPECT_EQ(tov::platform::known_folders()->config_home, "/first");
    // A result remembered from the first call would still say "/first" here.
    env.set("XDG_CONFIG_HOME", "/second");
    EXPECT_EQ(tov::platform::known_folders()->config_home, "/second");
}

TEST(KnownFolders, NoHomeAnywhereIsAnError) {
    // A user id the password database does not know, in a child, so that the
    // test process keeps its own identity.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to change the user id";
    auto r = tov::test::run_in_child([] {
        // Each step that can go wrong has its own exit code, so a failure tells which one it was.
        // For root, setuid gives up the old identity for good.
        if (setuid(54321) != 0) return 2;
        if (getpwuid(54321) != nullptr) return 3;
        unsetenv("HOME");
        // One usable variable is not enough: the data folder still needs a home, and neither HOME
        // nor the password database has one.
        setenv("XDG_CONFIG_HOME", "/x/config", 1);
        unsetenv("XDG_DATA_HOME");
        auto folders = tov::platform::known_folders();
        if (folders.ok()) return 4;
        std::fputs(folders.error().message.c_str(), stdout);
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "User directories could not be found");
}

// ---- console ------------------------------------------------------------

// The width console_width() reports in a child whose controlling terminal is
// a pseudo-terminal of `columns` columns, or that has none at all.
int width_in_child(std::optional<std::uint16_t> columns) {
    tov::test::RunOptions o;
    o.terminal_columns = columns;
    auto r = tov::test::run_in_child(
        [&] {
            // A session of its own has no controlling terminal until one is given.
            if (!columns && setsid() < 0) return 201;
            // An exit code carries 8 bits, so this works for widths up to 255; 256 would come back
            // as 0.
            return static_cast<int>(tov::platform::console_width()) & 0xFF;
        },
        o);
    return r.exit_code;
}

TEST(Console, WidthComesFromTheTerminal) {
    EXPECT_EQ(width_in_child(123), 123);
    EXPECT_EQ(width_in_child(7), 7);
}

TEST(Console, WidthIs50WithoutATerminalOrWithZeroColumns) {
    EXPECT_EQ(width_in_child(std::nullopt), 50);
    // Here there is a terminal, but it does not know its size, and a width of 0 must not be passed
    // on.
    EXPECT_EQ(width_in_child(0), 50);
}

TEST(Console, PipesAndFilesAreNoTerminals) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_FALSE(tov::platform::is_terminal(fds[1]));
    close(fds[0]);
    close(fds[1]);
    const int null_fd = open("/dev/null", O_WRONLY);
    EXPECT_FALSE(tov::platform::is_terminal(null_fd));
    close(null_fd);
    // O_NOCTTY, here and on the other end, keeps the pseudo-terminal from becoming the controlling
    // terminal of the test process. The other end can be opened only after grantpt and unlockpt.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_TRUE(tov::platform::is_terminal(slave));
    close(slave);
    close(master);
}

// ---- system errors ------------------------------------------------------

struct OsErrorCase {
    int errnum;
    const char* text;
};
// The number is added even when the system has no description for it, so 99999 appears twice in
// its text.
constexpr OsErrorCase kOsErrors[] = {
    {2, "No such file or directory (os error 2)"},
    {13, "Permission denied (os error 13)"},
    {21, "Is a directory (os error 21)"},
    {28, "No space left on device (os error 28)"},
    {32, "Broken pipe (os error 32)"},
    {111, "Connection refused (os error 111)"},
    {99999, "Unknown error 99999 (os error 99999)"},
};

TEST(OsErrorText, IsTheDescriptionAndTheNumber) {
    for (const auto& c : kOsErrors) EXPECT_EQ(tov::platform::os_error_text(c.errnum), c.text);
}

// ---- program name -------------------------------------------------------

struct NameCase {
    const char* argv0;
    const char* name;
};
// Slashes and a "." at the end are skipped, so "dir/tc/." gives "tc". The default name steps in
// when no name is left, when the last part is "..", or when the name is not valid UTF-8: the byte
// ff never occurs there, and c3 alone begins a character that needs a second byte, as in the
// accented name above.
constexpr NameCase kNames[] = {
    {"/usr/bin/tovarine-cli", "tovarine-cli"},
    {"./build/tc", "tc"},
    {"tc", "tc"},
    {"dir/tc/", "tc"},
    {"dir/tc/.", "tc"},
    {"dir//tc", "tc"},
    {"/opt/\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
    {"", "tovarine-cli"},
    {"/", "tovarine-cli"},
    {".", "tovarine-cli"},
    {"..", "tovarine-cli"},
    {"dir/..", "tovarine-cli"},
    {"/bin/tc\xff", "tovarine-cli"},
    {"/bin/\xc3", "tovarine-cli"},
};

TEST(ProgramFileName, IsTheLastComponentOfArgumentZero) {
    for (const auto& c : kNames) EXPECT_EQ(tov::platform::program_file_name(c.argv0), c.name) << c.argv0;
}

TEST(CommandLineWords, AreArgvAsItIs) {
    std::string a = "/bin/tc", b = "--debug", c = "";
    char* argv[] = {a.data(), b.data(), c.data(), nullptr};
    EXPECT_EQ(tov::platform::command_line_words(3, argv), (std::vector<std::string>{"/bin/tc", "--debug", ""}));
    char* none[] = {nullptr};
    EXPECT_TRUE(tov::platform::command_line_words(0, none).empty());
    // The count says 1 but the first entry is already null, so the null entry has to end the list
    // too.
    EXPECT_TRUE(tov::platform::command_line_words(1, none).empty());
    EXPECT_TRUE(tov::platform::command_line_words(0, nullptr).empty());
}

TEST(ProgramFileName, TheProgramRunsWithoutAnyArguments) {
    tov::test::RunOptions o;
    // Starts the program with an empty argument list, so that there is not even an argument zero
    // to take the name from.
    o.no_argv = true;
    auto r = tov::test::run_program({}, o);
    // The exit code is left open; what counts is that no signal ended the program and that a build
    // with sanitizers reported nothing.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
}

// ---- platform names -----------------------------------------------------

TEST(PlatformNames, NameThisSystem) {
    EXPECT_EQ(tov::platform::kPlatformName, "Linux x64");
    // The same text that the name table above expects when argument zero gives no usable name.
    EXPECT_EQ(tov::platform::kProgramName, "tovarine-cli");
}

}  // namespace
