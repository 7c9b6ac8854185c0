// The early actions through the built program: what each prints, its exit
// code, and which one wins when several are given.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "harness/process.hpp"

namespace {

using tov::test::path_exists;
using tov::test::run_program;
using tov::test::TestHome;

// A fresh home for one test, with the paths the program is expected to derive from it. Nothing is
// created by the constructor, so a test can tell whether the program itself made a folder.
struct Folders {
    // Has to stay ahead of the three strings: members are initialised in the order of declaration,
    // and the strings are built from it.
    TestHome home;
    std::string config;  // the configuration base folder
    std::string data;    // the data base folder
    std::string file;    // the configuration file
    Folders()
        : config(home.config_home + "/tovarine/cli"),
          data(home.data_home + "/tovarine/cli"),
          file(home.config_home + "/tovarine/cli/tovarine-cli.toml") {}
    tov::test::RunResult run(const std::vector<std::string>& args) const {
        tov::test::RunOptions o;
        // Points at the member, so runs made through the same Folders see what earlier ones left
        // on disk.
        o.home = &home;
        return run_program(args, o);
    }
    // Creates both base folders with their parents, and puts one file in the data folder. mkdir
    // makes a single level, so a parent has to come before its child in the list. Its result is
    // ignored, which lets a folder that already exists pass.
    void make_both() const {
        for (const auto& d : {home.config_home, home.config_home + "/tovarine", config, home.data_home.substr(0, home.data_home.rfind('/')),
                              home.data_home, home.data_home + "/tovarine", data})
            ::mkdir(d.c_str(), 0700);
        // Serves as the witness for --delete: as long as this file exists, the data folder was not
        // removed.
        tov::test::write_file(data + "/kept.txt", "x");
    }
};

// Counts line breaks, not pieces of text, so "a\nb" gives 1 and an empty string gives 0.
std::size_t count_lines(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(EarlyActions, Version) {
    Folders f;
    auto r = f.run({"--version"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    ASSERT_GT(r.err.size(), 64u);
    EXPECT_EQ(r.err.substr(0, 30), "tovarine-cli v1.0.0\nLinux x64\n");
    // The two lines before it take 20 + 10 = 30 characters, and the commit fills the next 40,
    // which puts the following text at position 70.
    const std::string commit = r.err.substr(30, 40);
    // npos means that no character outside the lowercase hexadecimal digits was found.
    EXPECT_EQ(commit.find_first_not_of("0123456789abcdef"), std::string::npos) << commit;
    // The first of the three breaks ends the commit line; the other two leave empty lines before
    // the notice text.
    EXPECT_EQ(r.err.substr(70, 51), "\n\n\nFor more information on the project, see below:\n");
    // Version, system, commit, an empty line and the eight-line notice.
    EXPECT_EQ(count_lines(r.err), 12u);
    EXPECT_FALSE(path_exists(f.config));
}

TEST(EarlyActions, Path) {
    Folders f;
    // Configuration folder first, then data folder, one per line. The program writes them to
    // standard error, and standard output stays empty.
    const std::string expected = f.config + "\n" + f.data + "\n";
    auto r = f.run({"--path"});
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exit_code, 0);
    // Printed, not looked up or made.
    EXPECT_FALSE(path_exists(f.config));
    // With a method, nothing is sent and no configuration is read.
    auto m = f.run({"--path", "state_audio"});
    EXPECT_EQ(m.err, expected);
    EXPECT_EQ(m.exit_code, 0);
    EXPECT_FALSE(path_exists(f.config));
}

TEST(EarlyActions, Methods) {
    Folders f;
    // The same list is expected whether the flag is long or short, and whether a weaker action or
    // a complete method call comes with it.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--methods"}, {"-m"}, {"--methods", "--reset-config"},
                                                                  {"-m", "key_artist", "--key", "1"}}) {
        auto r = f.run(args);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(count_lines(r.out), 109u);
        EXPECT_EQ(r.out.substr(0, 32), "collection_new\ncollection_brief\n");
        // The last two names with their breaks take 15 + 14 = 29 characters.
        EXPECT_EQ(r.out.substr(r.out.size() - 29), "playlist_brief\nplaylist_full\n");
    }
    // One check after the loop is enough, since the runs share a home. It also shows that
    // --reset-config lost to --methods, as it would have written the file.
    EXPECT_FALSE(path_exists(f.config));
}

TEST(EarlyActions, ResetConfig) {
    Folders f;
    auto r = f.run({"--reset-config"});
    EXPECT_EQ(r.exit_code, 0);
    // Joining the two streams checks in one go that both are empty.
    EXPECT_EQ(r.out + r.err, "");
    ASSERT_TRUE(path_exists(f.file));
    // The text written by the first run is kept as the reference, so the later comparison needs no
    // copy of the template in this test.
    const std::string tmpl = tov::test::read_file(f.file);
    EXPECT_EQ(tmpl.substr(0, 21), "#===================#");
    // An edited file gets the template back.
    tov::test::write_file(f.file, "timeout = -1\n");
    auto again = f.run({"-r"});
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(again.out + again.err, "");
    EXPECT_EQ(tov::test::read_file(f.file), tmpl);
}

// Whether the documentation can be opened depends on the machine; either
// way the run ends in the action, with nothing sent and nothing deleted.
void expect_docs_outcome(const tov::test::RunResult& r) {
    EXPECT_EQ(r.out, "");
    // Success must be silent. A failure must be a single line with a fixed start, while the reason
    // after it is left open because it varies with the machine.
    if (r.exit_code == 0) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err.substr(0, 43), "tovarine-cli error: Could not create docs: ");
        EXPECT_EQ(count_lines(r.err), 1u);
    }
}

TEST(EarlyActions, Docs) {
    Folders f;
    // The folders have to exist beforehand, or the check on kept.txt at the end could not show
    // that --delete stayed idle.
    f.make_both();
    for (const auto& args : std::vector<std::vector<std::string>>{{"--docs"}, {"--docs", "state_audio"}, {"--docs", "--delete"}}) {
        SCOPED_TRACE(args.back());
        expect_docs_outcome(f.run(args));
    }
    // --delete lost to --docs.
    EXPECT_TRUE(path_exists(f.data + "/kept.txt"));
}

TEST(EarlyActions, Delete) {
    Folders f;
    // Runs before the folders are made, so both are reported as not existing, and that still
    // counts as success.
    auto none = f.run({"--delete"});
    EXPECT_EQ(none.exit_code, 0);
    EXPECT_EQ(none.err, "tovarine-cli: PATH does not exist ... " + f.config + "\ntovarine-cli: PATH does not exist ... " +
                            f.data + "\n");
    f.make_both();
    auto both = f.run({"--delete"});
    EXPECT_EQ(both.exit_code, 0);
    // For a folder that was removed, the line is the bare path. The data folder was not empty, so
    // its content has to go with it.
    EXPECT_EQ(both.err, f.config + "\n" + f.data + "\n");
    EXPECT_FALSE(path_exists(f.config));
    EXPECT_FALSE(path_exists(f.data));
}

TEST(EarlyActions, Precedence) {
    Folders f;
    f.make_both();
    // An empty err_prefix is a stronger demand than it looks: standard error must then be wholly
    // empty, not merely start with nothing.
    struct Case {
        std::vector<std::string> args;
        std::string err_prefix;
        bool methods_on_stdout;
    };
    // Taken together the rows give the order --version, --path, --methods, --reset-config, --docs,
    // from strongest to weakest, with --delete below them. The position on the command line does
    // not matter: --delete stands first in several rows and still loses.
    const Case cases[] = {
        {{"--delete", "--version"}, "tovarine-cli v1.0.0\n", false},
        {{"--version", "--reset-config"}, "tovarine-cli v1.0.0\n", false},
        {{"--docs", "--path", "--methods", "--version"}, "tovarine-cli v1.0.0\n", false},
        {{"--delete", "--methods", "--path"}, f.config + "\n" + f.data + "\n", false},
        {{"--delete", "--docs", "--reset-config", "--methods"}, "", true},
        {{"--delete", "--docs", "--reset-config"}, "", false},
        // Configuration options and the method are ignored.
        {{"--timeout=-1", "--proxy", "bad", "--version", "state_audio"}, "tovarine-cli v1.0.0\n", false},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += " " + a;
        SCOPED_TRACE(shown);
        auto r = f.run(c.args);
        EXPECT_EQ(r.err.substr(0, c.err_prefix.size()), c.err_prefix);
        // An empty prefix matches any text in the comparison above, so this case needs its own
        // check.
        if (c.err_prefix.empty()) {
            EXPECT_EQ(r.err, "");
        }
        EXPECT_EQ(count_lines(r.out), c.methods_on_stdout ? 109u : 0u);
        // --delete never ran.
        EXPECT_TRUE(path_exists(f.data + "/kept.txt"));
    }
    // --reset-config did run in its row: the file is the template.
    EXPECT_TRUE(path_exists(f.file));
    // Kept out of the table because --docs may succeed or fail, which a fixed prefix cannot
    // express.
    expect_docs_outcome(f.run({"--delete", "--docs"}));
    EXPECT_TRUE(path_exists(f.data + "/kept.txt"));
}

TEST(EarlyActions, VersionLeavesAnEditedFileAlone) {
    Folders f;
    f.make_both();
    // The content differs from the template on purpose, so a reset would show as a changed file.
    tov::test::write_file(f.file, "timeout = -1\n");
    for (const auto& args : std::vector<std::vector<std::string>>{{"--version", "--reset-config"}, {"-v", "-r", "--delete"}}) {
        auto r = f.run(args);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, 30), "tovarine-cli v1.0.0\nLinux x64\n");
        EXPECT_EQ(count_lines(r.err), 12u);
        EXPECT_EQ(tov::test::read_file(f.file), "timeout = -1\n");
        EXPECT_TRUE(path_exists(f.data + "/kept.txt"));
    }
}

TEST(EarlyActions, AFailedWriteIsAnInternalFailure) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"--methods"}, {"-h"}}) {
        tov::test::RunOptions o;
        // Connects standard output to a device that refuses writes as if the disk were full, which
        // is where error 28 in the expected message comes from.
        o.stdout_mode = tov::test::StreamMode::DevFull;
        auto r = run_program(args, o);
        EXPECT_EQ(r.exit_code, 101) << args[0];
        EXPECT_EQ(r.err, "failed printing to stdout: No space left on device (os error 28)\n") << args[0];
    }
}

// Parsing the whole line comes before any action, so an error anywhere in it wins even over
// --version, and so does a request for help.
TEST(EarlyActions, OnlyAfterASuccessfulParse) {
    Folders f;
    auto bad = f.run({"--version", "--nope"});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_EQ(bad.err.substr(0, 41), "error: unexpected argument '--nope' found");
    auto repeated = f.run({"--path", "--path"});
    EXPECT_EQ(repeated.exit_code, 2);
    auto help = f.run({"--version", "-h"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.substr(0, 7), "Usage: ");
    // After a method name, flags are matched against that method's own arguments, and --version is
    // not among them. The Path test shows the opposite order being accepted.
    auto late = f.run({"state_audio", "--version"});
    EXPECT_EQ(late.exit_code, 2);
    EXPECT_EQ(late.err.substr(0, 44), "error: unexpected argument '--version' found");
}

}  // namespace
