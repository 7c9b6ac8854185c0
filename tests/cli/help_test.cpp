// The help displays of the built program: on standard output, exit code 0,
// nothing on standard error, no configuration read or written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/process.hpp"

namespace {

using tov::test::run_program;

// Reads an expected display from the source tree, so the test does not depend on the folder it is
// started from. A change to the help text has to be made in those files too.
std::string data(const std::string& name) {
    return tov::test::read_file(std::string(TOVARINE_SOURCE_DIR) + "/tests/data/cli/" + name);
}

// Runs the program in a new, empty home and checks what the successful displays have in common,
// leaving the text to the caller. The options are taken by value because the home set in them
// lives no longer than this call.
tov::test::RunResult run_help(const std::vector<std::string>& args, tov::test::RunOptions o = {}) {
    tov::test::TestHome home;
    o.home = &home;
    auto r = run_program(args, o);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    // The home starts without a configuration folder, so finding one afterwards would mean that
    // showing help had written something.
    EXPECT_FALSE(tov::test::path_exists(home.config_home));
    return r;
}

// The descriptions line up two spaces after the widest flag. Here "--key <KEY>" ends at column 17,
// so both descriptions start after column 19.
const std::string kKeyArtistShort =
    "Input an Artist key, retrieve an Artist\n"
    "\n"
    "Usage: tovarine-cli key_artist --key <KEY>\n"
    "\n"
    "Options:\n"
    "      --key <KEY>  Artist key (unsigned integer)\n"
    "  -h, --help       Print help (see more with '--help')\n";

// What follows the long help in a method's long display.
const std::string kKeyArtistLongTail =
    "\n"
    "\n"
    "Usage: tovarine-cli key_artist --key <KEY>\n"
    "\n"
    "Options:\n"
    "      --key <KEY>\n"
    "          Artist key (unsigned integer)\n"
    "\n"
    "  -h, --help\n"
    "          Print help (see a summary with '-h')\n";

TEST(Help, ProgramShortDisplay) {
    const std::string expected = data("help_short.txt");
    EXPECT_EQ(run_help({"-h"}).out, expected);
    // The help flag ends the matching where it stands.
    EXPECT_EQ(run_help({"--debug", "-h", "--nope"}).out, expected);
    // In a cluster of short flags the letters are taken one by one, so -d is accepted and -h then
    // shows the help.
    EXPECT_EQ(run_help({"-dh"}).out, expected);
}

TEST(Help, ProgramLongDisplay) {
    // Three spellings lead to the same text: the flag, the bare help command, and the flag after
    // --version, which does not get to print anything because help already ends the parsing.
    const std::string expected = data("help_long.txt");
    EXPECT_EQ(run_help({"--help"}).out, expected);
    EXPECT_EQ(run_help({"help"}).out, expected);
    EXPECT_EQ(run_help({"--version", "--help"}).out, expected);
}

TEST(Help, MethodShortDisplay) {
    EXPECT_EQ(run_help({"key_artist", "-h"}).out, kKeyArtistShort);
    // Required flags are not asked for when help is.
    EXPECT_EQ(run_help({"key_artist", "-h", "--key"}).out, kKeyArtistShort);
    // Mixes required and optional flags. The required ones are spelled out in the usage line in
    // their listed order, and the others are summed up as [OPTIONS]. The list below gives them in
    // one column, whose width follows from the longest entry, the one for --append.
    EXPECT_EQ(run_help({"queue_add_key_artist", "-h"}).out,
              "Add an Artist to the queue with an Artist key\n"
              "\n"
              "Usage: tovarine-cli queue_add_key_artist [OPTIONS] --key <KEY> --append <front|back|index>\n"
              "\n"
              "Options:\n"
              "      --key <KEY>                  Artist key\n"
              "      --append <front|back|index>  In which way should we add to the queue?\n"
              "      --clear                      Should the queue be cleared before adding?\n"
              "      --play                       Should we start playing?\n"
              "      --index <INDEX>              If the `index` append option was picked, this will be index used\n"
              "      --offset <OFFSET>            Should we start at an offset within the Artist?\n"
              "  -h, --help                       Print help (see more with '--help')\n");
    // The help flag by itself does not bring [OPTIONS] into the usage line.
    EXPECT_EQ(run_help({"state_audio", "-h"}).out,
              "Retrieve audio state\n"
              "\n"
              "Usage: tovarine-cli state_audio\n"
              "\n"
              "Options:\n"
              "  -h, --help  Print help (see more with '--help')\n");
    // One optional flag is enough for [OPTIONS] to appear, even where nothing is required.
    EXPECT_EQ(run_help({"previous", "-h"}).out,
              "Set the current Song to the previous in the queue\n"
              "\n"
              "Usage: tovarine-cli previous [OPTIONS]\n"
              "\n"
              "Options:\n"
              "      --threshold <SECONDS>  Reset current Song if the current Song runtime (seconds) has passed "
              "this number\n"
              "  -h, --help                 Print help (see more with '--help')\n");
    // Five required flags make a long usage line, and it must stay on one line without wrapping.
    EXPECT_EQ(run_help({"playlist_add_map_song", "-h"}).out,
              "Add a song to a playlist\n"
              "\n"
              "Usage: tovarine-cli playlist_add_map_song [OPTIONS] --playlist <PLAYLIST> --artist <ARTIST> "
              "--album <ALBUM> --song <SONG> --append <front|back|index>\n"
              "\n"
              "Options:\n"
              "      --playlist <PLAYLIST>        The name of the playlist\n"
              "      --artist <ARTIST>            The name of the artist\n"
              "      --album <ALBUM>              The name of the album\n"
              "      --song <SONG>                The name of the song\n"
              "      --append <front|back|index>  In which way should we add to the queue?\n"
              "      --index <INDEX>              If the `index` append option was picked, this will be index used\n"
              "  -h, --help                       Print help (see more with '--help')\n");
}

TEST(Help, MethodLongDisplay) {
    const std::string out = run_help({"key_artist", "--help"}).out;
    // Must stop the test on short output: the sizes are unsigned, so the subtraction below would
    // wrap round to a huge offset.
    ASSERT_GT(out.size(), kKeyArtistLongTail.size());
    EXPECT_EQ(out.substr(out.size() - kKeyArtistLongTail.size()), kKeyArtistLongTail);
    // The rendered reference text stands in place of the short help.
    const std::string head = out.substr(0, out.size() - kKeyArtistLongTail.size());
    // The heading is indented by a number of spaces that is not fixed here. After skipping them,
    // 11 characters cover the ten of the name and its line break, so nothing may follow the name
    // on that line.
    EXPECT_EQ(head.substr(head.find_first_not_of(' '), 11), "key_artist\n");
    // The breaks on both sides require the marker to have a line to itself.
    EXPECT_NE(head.find("\n🟡 Incomplete\n"), std::string::npos);
    EXPECT_EQ(head.find("Input an Artist key, retrieve an Artist"), std::string::npos);
    // The `help` subcommand shows the same display.
    EXPECT_EQ(run_help({"help", "key_artist"}).out, out);
    // A switch in front of the help command changes nothing in the display.
    EXPECT_EQ(run_help({"--debug", "help", "key_artist"}).out, out);
}

TEST(Help, OfTheHelpCommand) {
    // The help command takes a positional argument instead of flags, so its page has an Arguments
    // section and no Options section. The dots after [COMMAND] mark it as repeatable.
    EXPECT_EQ(run_help({"help", "help"}).out,
              "Print this message or the help of the given subcommand(s)\n"
              "\n"
              "Usage: tovarine-cli help [COMMAND]...\n"
              "\n"
              "Arguments:\n"
              "  [COMMAND]...  Print help for the subcommand(s)\n");
}

TEST(Help, UnknownMethodAfterHelpIsAUsageError) {
    // Calls the program directly because run_help expects exit code 0 and an empty standard error.
    auto r = run_program({"help", "toggel"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    // Cuts at the first line break, so whatever follows the error line is free to change.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "error: unrecognized subcommand 'toggel'");
}

TEST(Help, ColouredOnlyWhenAllowed) {
    // The output of these runs is captured, not shown on a terminal, so colour has to be forced to
    // appear at all.
    tov::test::RunOptions forced;
    forced.env["CLICOLOR_FORCE"] = "1";
    // Headings are bold and underlined, and text to be typed literally is bold. Each styled piece
    // ends with a reset, so the style does not run on into the spaces or the description.
    EXPECT_EQ(run_help({"state_audio", "-h"}, forced).out,
              "Retrieve audio state\n"
              "\n"
              "\x1b[1m\x1b[4mUsage:\x1b[0m \x1b[1mtovarine-cli state_audio\x1b[0m\n"
              "\n"
              "\x1b[1m\x1b[4mOptions:\x1b[0m\n"
              "  \x1b[1m-h\x1b[0m, \x1b[1m--help\x1b[0m  Print help (see more with '--help')\n");
    // The long display joins two parts, the rendered reference text and the usage section. The
    // exact search below covers the usage section.
    const std::string long_coloured = run_help({"key_artist", "--help"}, forced).out;
    EXPECT_NE(long_coloured.find("\x1b["), std::string::npos);
    EXPECT_NE(long_coloured.find("\x1b[1m\x1b[4mUsage:\x1b[0m \x1b[1mtovarine-cli key_artist\x1b[0m"),
              std::string::npos);
    const std::string coloured = run_help({"-h"}, forced).out;
    // The padding comes after the reset and is counted in visible characters: 14 for the name and
    // 12 spaces put the description after column 26. Counting the escape bytes as width would
    // shift the column.
    EXPECT_NE(coloured.find("\n  \x1b[1mcollection_new\x1b[0m            Create a new Collection"), std::string::npos);
    // The placeholder <SECONDS> stands outside the bold part, as it is not typed literally.
    EXPECT_NE(coloured.find("\n  \x1b[1m-t\x1b[0m, \x1b[1m--timeout\x1b[0m <SECONDS>  "), std::string::npos);

    // NO_COLOR beats a terminal, and a pipe is never coloured otherwise.
    tov::test::RunOptions no_color;
    no_color.env["NO_COLOR"] = "1";
    no_color.env["CLICOLOR"] = "1";
    // Looks for the escape character alone, so a sequence of any kind would be found, not just the
    // styles used above.
    EXPECT_EQ(run_help({"key_artist", "--help"}, no_color).out.find('\x1b'), std::string::npos);
    EXPECT_EQ(run_help({"--help"}).out.find('\x1b'), std::string::npos);
}

}  // namespace
