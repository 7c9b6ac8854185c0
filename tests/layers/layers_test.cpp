// The layering of the program's folders: every file's includes against the
// layers and links the build declares (layers.txt, written by CMake), checked
// by tools/check_layers.py; first on small trees with known faults, then on
// the program itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness/process.hpp"

namespace {

using tov::test::RunOptions;
using tov::test::RunResult;
using tov::test::TempDir;

// Runs the checker as a child process and hands back its output and exit code for the caller to
// judge. The layers file comes before the source folder in the arguments.
RunResult check(const std::string& layers, const std::string& source_dir) {
    RunOptions options;
    options.program = "/usr/bin/python3";
    return tov::test::run_program({TOVARINE_SOURCE_DIR "/tools/check_layers.py", layers, source_dir}, options);
}

// A tree of three layers: low, platform (which may name the OS) and high,
// with one file each holding the given include lines.
struct Tree {
    TempDir dir;
    // By default low uses no layer but may include zlib.h, platform uses low, and high links only
    // platform. The first case below also lets high include from low, so a link carries on to the
    // layers beneath it.
    Tree(const std::string& low, const std::string& platform, const std::string& high,
         const std::string& layers = "layer low\nlayer platform low\nheaders low zlib.h\nlayer high platform\n") {
        write("low", low);
        write("platform", platform);
        write("high", high);
        tov::test::write_file(dir.join("layers.txt"), layers);
    }
    // The file is named after its folder, so "low" becomes low/low.cpp, the path the expected
    // messages begin with.
    void write(const std::string& folder, const std::string& includes) {
        std::filesystem::create_directories(dir.join(folder));
        tov::test::write_file(dir.join(folder + "/" + folder + ".cpp"), includes);
    }
};

TEST(Layers, FaultsAreNamedWithTheirFileAndLine) {
    struct Case {
        const char* low;
        const char* platform;
        const char* high;
        const char* out;
    };
    const Case kCases[] = {
        {"#include <zlib.h>\n#include <string>\n", "#include <unistd.h>\n#include \"low/a.hpp\"\n",
         "#include \"platform/b.hpp\"\n#include \"low/c.hpp\"\n#include \"gen.hpp\"\n", ""},
        {"#include \"high/x.hpp\"\n", "", "",
         "low/low.cpp:1: includes high/x.hpp, but low uses no other layer\n"},
        {"", "#include \"high/x.hpp\"\n", "\n  #  include <sys/socket.h>\n#include <zlib.h>\n",
         "high/high.cpp:2: includes <sys/socket.h>: only platform/ names the operating system, and high declares "
         "no such outside header\n"
         "high/high.cpp:3: includes <zlib.h>: only platform/ names the operating system, and high declares no such "
         "outside header\n"
         "platform/platform.cpp:1: includes high/x.hpp, but platform uses only low\n"},
    };
    for (const auto& c : kCases) {
        // A new tree for each case keeps the files of one row out of the next.
        Tree tree(c.low, c.platform, c.high);
        const RunResult r = check(tree.dir.join("layers.txt"), tree.dir.path());
        EXPECT_EQ(r.out, c.out) << r.describe();
        // The exit code follows from the expected text: 0 when nothing is reported, 1 when there
        // is at least one fault.
        EXPECT_EQ(r.exit_code, std::string(c.out).empty() ? 0 : 1) << r.describe();
    }
}

TEST(Layers, ACycleAndAnUnknownLinkAreFaults) {
    // low links high, high links platform and platform links low, which closes the ring. The
    // unknown name "nowhere" must be reported beside the cycle, not hidden by it.
    Tree tree("", "", "", "layer low high\nlayer platform low\nlayer high platform nowhere\n");
    const RunResult r = check(tree.dir.join("layers.txt"), tree.dir.path());
    EXPECT_EQ(r.out,
              "the layers depend on each other in a cycle: high -> platform -> low -> high\n"
              "high: links nowhere, which is no layer\n")
        << r.describe();
    EXPECT_EQ(r.exit_code, 1);
}

// The same check on the real source folder, where empty output and exit code 0 are the only pass.
TEST(Layers, TheProgramKeepsItsLayers) {
    const RunResult r = check(TOVARINE_LAYERS_FILE, TOVARINE_SOURCE_DIR);
    EXPECT_EQ(r.out, "") << r.describe();
    EXPECT_EQ(r.exit_code, 0) << r.describe();
}

}  // namespace
