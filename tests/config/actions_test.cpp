// The local actions: --version, --path, --reset-config and --delete.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/actions.hpp"
#include "config/config_template.hpp"
#include "config/folders.hpp"
#include "harness/captured_output.hpp"
#include "harness/process.hpp"
#include "platform/files.hpp"
#include "user_home.hpp"

namespace {

using namespace tov::config;
using tov::test::ScopedUserHome;

struct ActionRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

ActionRun run_action(int (*action)(tov::Output&)) {
    tov::test::CapturedOutput output;
    ActionRun run;
    run.exit_code = action(output);
    run.out = std::move(output.out_text);
    run.err = std::move(output.err_text);
    return run;
}

bool is_lower_hex_40(std::string_view s) {
    if (s.size() != 40) return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

TEST(VersionAction, FiveParts) {
    auto run = run_action(run_version_action);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "");
    const std::string& err = run.err;
    constexpr std::string_view kHead = "tovarine-cli v1.0.0\nLinux x64\n";
    ASSERT_TRUE(err.starts_with(kHead)) << err;
    std::string_view commit = std::string_view(err).substr(kHead.size(), 40);
    EXPECT_TRUE(is_lower_hex_40(commit)) << commit;
    EXPECT_EQ(err.substr(kHead.size() + 40),
              "\n"
              "\n"
              "\n"
              "For more information on the project, see below:\n"
              "<https://tovarine.example>\n"
              "\n"
              "FFmpeg, the audio decoding/demuxing/metadata\n"
              "\n"
              "For more details and source code, see below:\n"
              "<https://git.ffmpeg.org/ffmpeg.git>\n");
    EXPECT_EQ(version_text(), err);
}

TEST(PathAction, PrintsBothFoldersWhetherOrNotTheyExist) {
    ScopedUserHome user;
    auto run = run_action(run_path_action);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, user.home().home + "/.config/tovarine/cli\n" + user.home().home + "/.local/share/tovarine/cli\n");
    EXPECT_FALSE(tov::test::path_exists(user.config_folder()));
    EXPECT_FALSE(tov::test::path_exists(user.data_folder()));
}

TEST(PathAction, FoldersThatAreNotUnicodeShowReplacementCharacters) {
    ScopedUserHome user;
    std::string odd = user.path("caf\xe9");
    ::setenv("XDG_CONFIG_HOME", odd.c_str(), 1);
    auto run = run_action(run_path_action);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err,
              user.path("caf\xef\xbf\xbd") + "/tovarine/cli\n" + user.home().home + "/.local/share/tovarine/cli\n");
}

TEST(UserFolders, EveryPath) {
    ScopedUserHome user;
    const std::string& c = user.home().config_home;
    const std::string& d = user.home().data_home;
    EXPECT_EQ(*fs_get_user_folder(UserFolderKind::config), c + "/tovarine");
    EXPECT_EQ(*fs_get_user_folder(UserFolderKind::data), d + "/tovarine");
    EXPECT_EQ(*fs_get_config_folder(), c + "/tovarine/cli");
    EXPECT_EQ(*fs_get_config_base_folder(), c + "/tovarine/cli");
    EXPECT_EQ(*fs_get_data_base_folder(), d + "/tovarine/cli");
    EXPECT_EQ(*fs_get_docs_folder(), d + "/tovarine/cli/docs");
    EXPECT_EQ(*config_file_path(), c + "/tovarine/cli/tovarine-cli.toml");
    EXPECT_FALSE(tov::test::path_exists(c));

    // Nothing is cached between calls.
    ::setenv("XDG_DATA_HOME", "/elsewhere", 1);
    EXPECT_EQ(*fs_get_data_base_folder(), "/elsewhere/tovarine/cli");
}

TEST(UserFolders, CreatingTheConfigFolderTwice) {
    ScopedUserHome user;
    auto first = fs_create_config_folder();
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(*first, user.config_folder());
    struct stat st;
    ASSERT_EQ(::stat(user.config_folder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    auto second = fs_create_config_folder();
    ASSERT_TRUE(second.ok()) << second.error().message;
    EXPECT_EQ(*second, user.config_folder());
}

struct JoinCase {
    std::string_view sub;
    bool first_only;
    std::string_view joined;
};

constexpr JoinCase kJoinCases[] = {
    {"cli", false, "/b/cli"},       {"cli", true, "/b/cli"},         {"cli/docs", false, "/b/cli/docs"},
    {"cli/docs", true, "/b/cli"},   {"cli\\docs", false, "/b/cli/docs"}, {"cli/", false, "/b/cli"},
    {"/cli", false, "/b/cli"},     {"", false, "/b"},
};

TEST(UserFolders, JoiningSubFolderTexts) {
    for (const JoinCase& c : kJoinCases) EXPECT_EQ(join_sub_folder("/b", c.sub, c.first_only), c.joined) << c.sub;
}

TEST(ResetConfigAction, CreatesTheFolderAndFile) {
    ScopedUserHome user;
    auto run = run_action(run_reset_config_action);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(tov::test::read_file(user.config_file()), config_template());
}

TEST(ResetConfigAction, ReplacesTheFilesContent) {
    ScopedUserHome user;
    ASSERT_TRUE(tov::platform::create_folder_all(user.config_folder()).ok());
    tov::test::write_file(user.config_file(), "id = 0\n" + std::string(8000, '#'));
    auto run = run_action(run_reset_config_action);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(tov::test::read_file(user.config_file()), config_template());
}

TEST(ResetConfigAction, UnwritableFolderIsAnInternalFailure) {
    ScopedUserHome user;
    ASSERT_TRUE(tov::platform::create_folder_all(user.home().config_home).ok());
    tov::test::write_file(user.home().config_home + "/tovarine", "");
    auto run = run_action(run_reset_config_action);
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_EQ(run.err, "tovarine-cli: internal failure: File exists (os error 17)\n");
}

TEST(DeleteAction, NeitherFolderExists) {
    ScopedUserHome user;
    auto run = run_action(run_delete_action);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tovarine-cli: PATH does not exist ... " + user.config_folder() +
                           "\ntovarine-cli: PATH does not exist ... " + user.data_folder() + "\n");
}

TEST(DeleteAction, RemovesBothFoldersWithEverythingInThem) {
    ScopedUserHome user;
    ASSERT_TRUE(tov::platform::create_folder_all(user.config_folder() + "/deep/er").ok());
    ASSERT_TRUE(tov::platform::create_folder_all(user.data_folder() + "/docs/docs").ok());
    tov::test::write_file(user.config_file(), "x");
    tov::test::write_file(user.data_folder() + "/docs/docs/index.html", "x");
    // A link inside the tree goes; what it points to stays.
    std::string outside = user.path("outside");
    ASSERT_TRUE(tov::platform::create_folder_all(outside).ok());
    tov::test::write_file(outside + "/keep", "kept");
    ASSERT_EQ(::symlink(outside.c_str(), (user.data_folder() + "/link").c_str()), 0);

    auto run = run_action(run_delete_action);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, user.config_folder() + "\n" + user.data_folder() + "\n");
    EXPECT_FALSE(tov::test::path_exists(user.config_folder()));
    EXPECT_FALSE(tov::test::path_exists(user.data_folder()));
    EXPECT_TRUE(tov::test::path_exists(user.home().config_home + "/tovarine"));
    EXPECT_EQ(tov::test::read_file(outside + "/keep"), "kept");
}

// Sets or clears the immutable flag, which keeps even the superuser from
// removing what a folder holds. False where the file system has no such flag.
bool set_immutable(const std::string& path, bool on) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

TEST(DeleteAction, FailedRemovalIsReportedAndTheSecondFolderStillGoes) {
    ScopedUserHome user;
    std::string locked = user.config_folder() + "/locked";
    ASSERT_TRUE(tov::platform::create_folder_all(locked).ok());
    tov::test::write_file(locked + "/file", "x");
    ASSERT_TRUE(tov::platform::create_folder_all(user.data_folder()).ok());
    if (!set_immutable(locked, true)) GTEST_SKIP() << "no immutable flag on this file system";

    auto run = run_action(run_delete_action);
    set_immutable(locked, false);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "tovarine-cli error: " + user.config_folder() + " - Operation not permitted (os error 1)\n" +
                           user.data_folder() + "\n");
    EXPECT_TRUE(tov::test::path_exists(locked + "/file"));
    EXPECT_FALSE(tov::test::path_exists(user.data_folder()));
}

TEST(DeleteAction, FolderThatCannotBeExaminedIsAFailureNotMissing) {
    ScopedUserHome user;
    // A name too long for the system: looking at it fails, but not with
    // "no such file".
    std::string long_name(300, 'n');
    std::string base = user.path(long_name);
    ::setenv("XDG_CONFIG_HOME", base.c_str(), 1);
    ASSERT_TRUE(tov::platform::create_folder_all(user.data_folder()).ok());
    auto run = run_action(run_delete_action);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "tovarine-cli error: " + base + "/tovarine/cli - File name too long (os error 36)\n" +
                           user.data_folder() + "\n");
    EXPECT_FALSE(tov::test::path_exists(user.data_folder()));
}

}  // namespace
