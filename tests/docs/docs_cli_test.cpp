// --docs and --delete run as the built program, with a stand-in for
// xdg-open first on PATH that records how it was started.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "docs/zip_fixtures.hpp"
#include "harness/process.hpp"

namespace tov {
namespace {

namespace fs = std::filesystem;
using testing_docs::tree_of;

// A folder with a recording xdg-open, and the record it writes.
struct StandInOpener {
    test::TempDir dir;
    std::string bin = dir.join("bin");
    std::string record = dir.join("record");

    StandInOpener() {
        fs::create_directories(bin);
        std::ofstream script(bin + "/xdg-open");
        // The descriptor list is taken by ls in a child of its own, so that
        // the shell's own pipes don't show up in it.
        script << "#!/bin/sh\n"
               << "read -r _ _ _ _ _ sid _ < /proc/$$/stat\n"
               << "[ \"$sid\" = \"$$\" ] && session=own || session=shared\n"
               << "ls -l /proc/$$/fd/ > '" << record << ".fds'\n"
               << "grep -q 'pipe:' '" << record << ".fds' && pipes=inherited || pipes=none\n"
               << "{\n"
               << "  echo \"argc=$#\"\n"
               << "  for a in \"$@\"; do echo \"arg=$a\"; done\n"
               << "  echo \"session=$session pipes=$pipes\"\n"
               << "} > '" << record << ".part'\n"
               << "mv '" << record << ".part' '" << record << "'\n";
        script.close();
        fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    }

    test::RunOptions options(const test::TestHome& home) const {
        test::RunOptions o;
        o.home = &home;
        o.env["PATH"] = bin + ":/usr/bin:/bin";
        return o;
    }

    // The stand-in runs on its own after the program has ended.
    std::string wait_for_record() {
        for (int i = 0; i < 1000 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string text = testing_docs::read_file(record);
        fs::remove(record);
        return text;
    }
};

TEST(DocsAction, ExtractsTheBookAndOpensItsStartDocument) {
    test::TestHome home;
    StandInOpener opener;
    const auto r = test::run_program({"--docs"}, opener.options(home));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const std::string docs = home.data_home + "/tovarine/cli/docs";
    EXPECT_EQ(opener.wait_for_record(), "argc=1\narg=" + docs + "/docs/index.html\nsession=own pipes=none\n");
    const auto tree = tree_of(docs);
    EXPECT_EQ(tree.size(), 55u);
    EXPECT_EQ(tree.front(), "docs/");
    EXPECT_TRUE(fs::is_regular_file(docs + "/docs/index.html"));
    EXPECT_TRUE(fs::is_regular_file(docs + "/docs/print.html"));
    // The early action ends the run before the configuration is read.
    EXPECT_FALSE(fs::exists(home.config_home + "/tovarine/cli/tovarine-cli.toml"));
}

TEST(DocsAction, SecondRunRemovesWhatTheUserAdded) {
    test::TestHome home;
    StandInOpener opener;
    ASSERT_EQ(test::run_program({"--docs"}, opener.options(home)).exit_code, 0);
    opener.wait_for_record();
    const std::string docs = home.data_home + "/tovarine/cli/docs";
    const auto first = tree_of(docs);
    test::write_file(docs + "/mine.txt", "added by the user");
    test::write_file(docs + "/docs/index.html", "changed by the user");

    const auto r = test::run_program({"--docs"}, opener.options(home));
    EXPECT_EQ(r.exit_code, 0);
    opener.wait_for_record();
    EXPECT_EQ(tree_of(docs), first);
    EXPECT_NE(test::read_file(docs + "/docs/index.html"), "changed by the user");
}

TEST(DocsAction, NeverSendsAMethodGivenWithIt) {
    test::TestHome home;
    StandInOpener opener;
    // No daemon listens: a request would fail with exit code 1.
    const auto r = test::run_program({"--docs", "state_audio"}, opener.options(home));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_NE(opener.wait_for_record().find("/docs/index.html"), std::string::npos);
}

TEST(DocsAction, ReportsAMissingOpener) {
    test::TestHome home;
    test::TempDir empty;
    test::RunOptions o;
    o.home = &home;
    o.env["PATH"] = empty.path();
    const auto r = test::run_program({"--docs"}, o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "tovarine-cli error: Could not create docs: could not start xdg-open: No such file or directory (os "
              "error 2)\n");
    // The book is on disk all the same.
    EXPECT_EQ(tree_of(home.data_home + "/tovarine/cli/docs").size(), 55u);
}

// What stands where the documentation folder belongs: a folder is replaced,
// a link is removed as a link (what it points to is left alone), and a file
// of the user's stays, the run saying why the book can't go there.
TEST(DocsAction, WhatStandsWhereTheFolderBelongs) {
    enum class Put { file, link };
    struct Row {
        std::string_view name;
        Put put;
        std::string_view err;
        int code;
    };
    const Row rows[] = {
        {"a file", Put::file, "tovarine-cli error: Could not create docs: File exists (os error 17)\n", 1},
        {"a link to a folder", Put::link, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TestHome home;
        StandInOpener opener;
        const std::string docs = home.data_home + "/tovarine/cli/docs";
        fs::create_directories(home.data_home + "/tovarine/cli");
        const std::string elsewhere = home.root.join("elsewhere");
        if (row.put == Put::file) {
            test::write_file(docs, "the user's own file");
        } else {
            fs::create_directories(elsewhere);
            test::write_file(elsewhere + "/kept", "kept");
            fs::create_directory_symlink(elsewhere, docs);
        }
        const auto r = test::run_program({"--docs"}, opener.options(home));
        EXPECT_EQ(r.err, row.err);
        EXPECT_EQ(r.exit_code, row.code);
        if (row.put == Put::file) {
            EXPECT_EQ(test::read_file(docs), "the user's own file");
            EXPECT_FALSE(fs::exists(opener.record));
        } else {
            opener.wait_for_record();
            EXPECT_FALSE(fs::is_symlink(docs));
            EXPECT_EQ(tree_of(docs).size(), 55u);
            EXPECT_EQ(test::read_file(elsewhere + "/kept"), "kept");
        }
    }
}

TEST(DocsAction, ReportsADataFolderThatCannotBeCreated) {
    test::TestHome home;
    StandInOpener opener;
    fs::create_directories(home.data_home);
    test::write_file(home.data_home + "/tovarine", "a file where the family folder belongs");
    const auto r = test::run_program({"--docs"}, opener.options(home));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "tovarine-cli error: Could not create docs: File exists (os error 17)\n");
    EXPECT_FALSE(fs::exists(opener.record));
}

TEST(DeleteAction, RemovesTheExtractedBook) {
    test::TestHome home;
    StandInOpener opener;
    ASSERT_EQ(test::run_program({"--docs"}, opener.options(home)).exit_code, 0);
    opener.wait_for_record();
    const std::string data = home.data_home + "/tovarine/cli";
    ASSERT_TRUE(fs::is_regular_file(data + "/docs/docs/index.html"));

    const auto r = test::run_program({"--delete"}, opener.options(home));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tovarine-cli: PATH does not exist ... " + home.config_home + "/tovarine/cli\n" + data + "\n");
    EXPECT_FALSE(fs::exists(data));
    EXPECT_TRUE(fs::is_directory(home.data_home + "/tovarine"));
}

}  // namespace
}  // namespace tov

namespace tov {
namespace {

// The pages in docs/ are written from tools/book; a page edited in one
// place only would make the two disagree.
TEST(BookSources, DocsFolderMatchesItsSources) {
    test::RunOptions o;
    o.program = "/usr/bin/python3";
    const auto r = test::run_program({TOVARINE_SOURCE_DIR "/tools/book/build_book.py", "--check"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace tov
