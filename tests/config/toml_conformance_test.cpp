// The TOML 1.0.0 files of the toml-test suite through the configuration
// loader: every valid file loads, every invalid one is refused with the
// invalid-file message.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "config/config_file.hpp"
#include "harness/process.hpp"
#include "platform/files.hpp"
#include "run_failure.hpp"
#include "user_home.hpp"

namespace {

const std::string kSuite = TOVARINE_SOURCE_DIR "/tests/conformance/toml";

std::vector<std::string> suite_files(std::string_view prefix) {
    std::ifstream list(kSuite + "/files-toml-1.0.0");
    std::vector<std::string> out;
    std::string name;
    while (std::getline(list, name)) {
        if (name.starts_with(prefix) && name.ends_with(".toml")) out.push_back(name);
    }
    return out;
}

// Files the suite counts as invalid TOML because they are not UTF-8: the
// loader refuses them at its UTF-8 check, before the TOML reader.
const std::set<std::string> kNotUtf8 = {
    "invalid/encoding/bad-codepoint.toml",
    "invalid/encoding/bad-utf8-at-end.toml",
    "invalid/encoding/bad-utf8-in-array.toml",
    "invalid/encoding/bad-utf8-in-comment.toml",
    "invalid/encoding/bad-utf8-in-multiline.toml",
    "invalid/encoding/bad-utf8-in-multiline-literal.toml",
    "invalid/encoding/bad-utf8-in-string.toml",
    "invalid/encoding/bad-utf8-in-string-literal.toml",
    "invalid/encoding/utf16-bom.toml",
};

constexpr std::string_view kInvalidHead = "tovarine-cli error: tovarine-cli.toml exists but is invalid:\n\n";
constexpr std::string_view kTip = "\n\ntip: use `tovarine-cli --reset-config` to reset it\n";

TEST(TomlConformance, EveryValidFileLoads) {
    tov::test::ScopedUserHome user;
    ASSERT_TRUE(tov::platform::create_folder_all(user.config_folder()).ok());
    auto files = suite_files("valid/");
    ASSERT_GT(files.size(), 100u);
    for (const std::string& name : files) {
        tov::test::write_file(user.config_file(), tov::test::read_file(kSuite + "/" + name));
        auto loaded = tov::config::load_config_file();
        EXPECT_TRUE(loaded.ok()) << name << "\n" << (loaded.ok() ? "" : tov::test::shown(loaded.error()));
    }
}

TEST(TomlConformance, EveryInvalidFileIsRefused) {
    tov::test::ScopedUserHome user;
    ASSERT_TRUE(tov::platform::create_folder_all(user.config_folder()).ok());
    auto files = suite_files("invalid/");
    ASSERT_GT(files.size(), 100u);
    for (const std::string& name : files) {
        std::string content = tov::test::read_file(kSuite + "/" + name);
        tov::test::write_file(user.config_file(), content);
        auto loaded = tov::config::load_config_file();
        ASSERT_FALSE(loaded.ok()) << name;
        const std::string text = tov::test::shown(loaded.error());
        EXPECT_EQ(loaded.error().exit_code(), 1) << name;
        EXPECT_TRUE(text.starts_with(kInvalidHead)) << name << "\n" << text;
        EXPECT_TRUE(text.ends_with(kTip)) << name << "\n" << text;
        std::string_view error = std::string_view(text).substr(kInvalidHead.size());
        if (kNotUtf8.count(name)) {
            EXPECT_TRUE(error.starts_with("invalid utf-8 sequence of ") ||
                        error.starts_with("incomplete utf-8 byte sequence from index "))
                << name << "\n" << text;
        } else {
            EXPECT_TRUE(error.starts_with("TOML parse error at line ")) << name << "\n" << text;
        }
        EXPECT_EQ(tov::test::read_file(user.config_file()), content) << name;
    }
}

}  // namespace
