// Every kind of usage error, run through the built program: the whole text
// on standard error, nothing on standard output, exit code 2, and no
// configuration file written.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/process.hpp"

namespace {

using tov::test::run_program;

// The tail of every error shown with the program's own usage.
const std::string kTop =
    "\n\nUsage: tovarine-cli [--OPTIONS] <METHOD> [--PARAM <VALUE>]\n"
    "\n"
    "Arguments passed to `tovarine-cli` will always take\n"
    "priority over configuration options read from disk.\n"
    "\n"
    "For more information, try '--help'.\n";

// Builds the tail of an error raised once a method is known. It names that method's own usage and
// leaves out the paragraph on priority that kTop carries. The two leading newlines end the message
// line and leave a blank one, so a row's message must not end in a newline itself:
// sub("state_audio") after "found" gives "found", an empty line, then "Usage: tovarine-cli
// state_audio".
std::string sub(const std::string& usage) {
    // The program's name is fixed here, so this tail fits only runs started under the default
    // name. A row that sets another argv0 has to spell its tail out.
    return "\n\nUsage: tovarine-cli " + usage + "\n\nFor more information, try '--help'.\n";
}

// A row of the main table. It holds no exit code because the test that walks the table expects 2
// for each row.
struct Case {
    // The words after the program's name, one string per word as the shell would deliver them. An
    // empty string is a real, empty word.
    std::vector<std::string> args;
    // The complete expected text, tail included. It is compared for equality, so a change of one
    // space or newline in a message fails the row.
    std::string err;
};

// The rows call sub and append kTop while this array is being initialised, so kTop has to stay
// above it: objects in one source file are initialised from top to bottom. Rows end in kTop when
// the fault comes before a method is recognised or in the help command, and in sub(...) when it
// lies among a method's own words. That usage lists all required parameters, even those already
// given: map_song lacks only --song but shows three. Where several similar names are suggested,
// the nearest stands last.
const Case kCases[] = {
    // Top-level line.
    {{"--foo"}, "error: unexpected argument '--foo' found" + kTop},
    {{"--foo=1"}, "error: unexpected argument '--foo' found" + kTop},
    {{"-x"}, "error: unexpected argument '-x' found" + kTop},
    {{"-dx"}, "error: unexpected argument '-x' found" + kTop},
    {{"--debug=yes"}, "error: unexpected value 'yes' for '--debug' found; no more were expected" + kTop},
    {{"foo"}, "error: unrecognized subcommand 'foo'" + kTop},
    // Names match exactly: a method name in other letter case is no method.
    {{"State_Audio"},
     "error: unrecognized subcommand 'State_Audio'\n"
     "\n"
     "  tip: some similar subcommands exist: 'state_runtime', 'state_audio'\n"
     "  tip: to pass 'State_Audio' as a value, use 'tovarine-cli -- State_Audio'" +
         kTop},
    {{"toggel"},
     "error: unrecognized subcommand 'toggel'\n"
     "\n"
     "  tip: a similar subcommand exists: 'toggle'\n"
     "  tip: to pass 'toggel' as a value, use 'tovarine-cli -- toggel'" +
         kTop},
    {{"volum"},
     "error: unrecognized subcommand 'volum'\n"
     "\n"
     "  tip: some similar subcommands exist: 'volume_down', 'volume_up', 'volume'\n"
     "  tip: to pass 'volum' as a value, use 'tovarine-cli -- volum'" +
         kTop},
    {{"hepl"},
     "error: unrecognized subcommand 'hepl'\n"
     "\n"
     "  tip: a similar subcommand exists: 'help'\n"
     "  tip: to pass 'hepl' as a value, use 'tovarine-cli -- hepl'" +
         kTop},
    {{"--debug", "--debug"}, "error: the argument '--debug' cannot be used multiple times" + kTop},
    {{"-d", "--debug"}, "error: the argument '--debug' cannot be used multiple times" + kTop},
    {{"-t", "1", "--timeout", "2"}, "error: the argument '--timeout <SECONDS>' cannot be used multiple times" + kTop},
    {{"--timeout"}, "error: a value is required for '--timeout <SECONDS>' but none was supplied" + kTop},
    {{"--id"}, "error: a value is required for '--id <ID>' but none was supplied" + kTop},
    {{"--timeout", "5s"}, "error: invalid value '5s' for '--timeout <SECONDS>': invalid float literal" + kTop},
    {{"--timeout", " 5"}, "error: invalid value ' 5' for '--timeout <SECONDS>': invalid float literal" + kTop},
    {{"-t5s"}, "error: invalid value '5s' for '--timeout <SECONDS>': invalid float literal" + kTop},
    {{"--timeout="},
     "error: invalid value '' for '--timeout <SECONDS>': cannot parse float from empty string" + kTop},
    {{"--id", "\xff"}, "error: invalid UTF-8 was detected in one or more arguments" + kTop},
    // A top-level option after the method belongs to the method.
    {{"state_audio", "--debug"}, "error: unexpected argument '--debug' found" + sub("state_audio")},
    {{"state_audio", "-d"}, "error: unexpected argument '-d' found" + sub("state_audio")},
    // Methods' flags.
    {{"collection_brief", "--key", "1"}, "error: unexpected argument '--key' found" + sub("collection_brief")},
    {{"state_audio", "extra"}, "error: unexpected argument 'extra' found" + sub("state_audio")},
    {{"key_artist"},
     "error: the following required arguments were not provided:\n  --key <KEY>" + sub("key_artist --key <KEY>")},
    {{"map_song", "--artist", "a", "--album", "b"},
     "error: the following required arguments were not provided:\n  --song <SONG>" +
         sub("map_song --artist <ARTIST> --album <ALBUM> --song <SONG>")},
    {{"seek"},
     "error: the following required arguments were not provided:\n  --kind <forward|backward|absolute>\n"
     "  --second <SECOND>" +
         sub("seek --kind <forward|backward|absolute> --second <SECOND>")},
    {{"queue_add_key_artist", "--key", "7"},
     "error: the following required arguments were not provided:\n  --append <front|back|index>" +
         sub("queue_add_key_artist [OPTIONS] --key <KEY> --append <front|back|index>")},
    {{"key_artist", "--key", "1", "--key", "2"},
     "error: the argument '--key <KEY>' cannot be used multiple times" + sub("key_artist --key <KEY>")},
    {{"clear", "--playback", "--playback"},
     "error: the argument '--playback' cannot be used multiple times" + sub("clear [OPTIONS]")},
    {{"clear", "--playback", "yes"}, "error: unexpected argument 'yes' found" + sub("clear [OPTIONS]")},
    {{"key_artist", "--key"},
     "error: a value is required for '--key <KEY>' but none was supplied" + sub("key_artist --key <KEY>")},
    {{"collection_new", "--paths="},
     "error: a value is required for '--paths <PATHS>' but none was supplied" + sub("collection_new [OPTIONS]")},
    {{"collection_new", "--paths", ""},
     "error: a value is required for '--paths <PATHS>' but none was supplied" + sub("collection_new [OPTIONS]")},
    {{"key_artist", "--key=-7"},
     "error: invalid value '-7' for '--key <KEY>': invalid digit found in string" + sub("key_artist --key <KEY>")},
    {{"key_artist", "--key", "7.0"},
     "error: invalid value '7.0' for '--key <KEY>': invalid digit found in string" + sub("key_artist --key <KEY>")},
    {{"key_song", "--key", ""},
     "error: invalid value '' for '--key <KEY>': cannot parse integer from empty string" + sub("key_song --key <KEY>")},
    {{"key_album", "--key", "18446744073709551616"},
     "error: invalid value '18446744073709551616' for '--key <KEY>': number too large to fit in target type" +
         sub("key_album --key <KEY>")},
    {{"seek", "--kind", "forward", "--second", "18446744073709551616"},
     "error: invalid value '18446744073709551616' for '--second <SECOND>': number too large to fit in target type" +
         sub("seek --kind <forward|backward|absolute> --second <SECOND>")},
    {{"repeat", "--mode", "Song"},
     "error: invalid value 'Song' for '--mode <off|song|queue>': Matching variant not found" +
         sub("repeat --mode <off|song|queue>")},
    {{"search", "--input", "x", "--kind", "Sim60"},
     "error: invalid value 'Sim60' for '--kind <all|sim60|sim70|sim80|top25|top5|top1>': Matching variant not found" +
         sub("search --input <INPUT> --kind <all|sim60|sim70|sim80|top25|top5|top1>")},
    {{"playlist_add_key_song", "--playlist", "p", "--key", "1", "--append", "Back"},
     "error: invalid value 'Back' for '--append <front|back|index>': Matching variant not found" +
         sub("playlist_add_key_song [OPTIONS] --playlist <PLAYLIST> --key <KEY> --append <front|back|index>")},
    {{"volume", "--volume", "101"},
     "error: invalid value '101' for '--volume <VOLUME>': 101 is not in 0..=100" + sub("volume --volume <VOLUME>")},
    {{"volume_down", "--down=-1"},
     "error: invalid value '-1' for '--down <DOWN>': -1 is not in 0..=100" + sub("volume_down --down <DOWN>")},
    {{"volume_up", "--up", "x"},
     "error: invalid value 'x' for '--up <UP>': invalid digit found in string" + sub("volume_up --up <UP>")},
    {{"previous", "--threshold", "4294967296"},
     "error: invalid value '4294967296' for '--threshold <SECONDS>': 4294967296 is not in 0..=4294967295" +
         sub("previous [OPTIONS]")},
    {{"previous", "--threshold", "99999999999999999999"},
     "error: invalid value '99999999999999999999' for '--threshold <SECONDS>': number too large to fit in target "
     "type" +
         sub("previous [OPTIONS]")},
    {{"queue_add_key_song", "--key", "1", "--append", "back", "--offset", "1"},
     "error: unexpected argument '--offset' found" +
         sub("queue_add_key_song [OPTIONS] --key <KEY> --append <front|back|index>")},
    {{"map_artist", "--artist", "\xff"}, "error: invalid UTF-8 was detected in one or more arguments" +
                                             sub("map_artist --artist <ARTIST>")},
    // The first fault on the line decides.
    {{"key_artist", "--key", "x", "--nope"},
     "error: invalid value 'x' for '--key <KEY>': invalid digit found in string" + sub("key_artist --key <KEY>")},
    {{"--", "state_audio"}, "error: unexpected argument 'state_audio' found" + kTop},
    // The help command takes method names only: its own words are no flags.
    {{"help", "-h"}, "error: unrecognized subcommand '-h'" + kTop},
    {{"help", "--help"},
     "error: unrecognized subcommand '--help'\n"
     "\n"
     "  tip: a similar subcommand exists: 'help'\n"
     "  tip: to pass '--help' as a value, use 'tovarine-cli -- --help'" +
         kTop},
};

// The outcome of one command line: everything on standard error, and the
// exit code. `argv0` absent: the program's path.
struct Outcome {
    // The fields are filled by position in the tables below, so their order is part of how the
    // rows are written. These are the words after the program's name.
    std::vector<std::string> args;
    // The whole of standard error, usage tail included, matched exactly.
    std::string err;
    // Written out per row, unlike in Case, although the rows below all expect 2.
    int code;
    // The default lets a row stop after the exit code. Only a row about the program's displayed
    // name needs the fourth value, and its usage text then has to carry that name.
    std::optional<std::string> argv0 = std::nullopt;
};

// Runs one command line in a home of its own and checks all that can be observed: both streams,
// the exit code and the file system. The checks are EXPECT, not ASSERT, so a wrong message does
// not hide a wrong exit code or a folder that was created.
void expect_outcome(const Outcome& c) {
    std::string shown;
    // The brackets make empty words and blanks visible in a failure report: the words "--timeout"
    // and " 5" show as [--timeout][ 5], and an empty value as [].
    for (const auto& a : c.args) shown += "[" + a + "]";
    // The trace holds until the function returns, so each check below reports the command line it
    // belongs to. Without it, a failure would give only a line in this shared function.
    SCOPED_TRACE(shown);
    // A new home per call keeps the last check meaningful: a folder left by an earlier run would
    // make it fail for the wrong row.
    tov::test::TestHome home;
    tov::test::RunOptions o;
    // Only the address is stored, so the home must outlive the run. It is also needed afterwards
    // for the path check.
    o.home = &home;
    // Copied even when absent, which leaves the program started under its own path and so matches
    // the name that sub writes.
    o.argv0 = c.argv0;
    auto r = run_program(c.args, o);
    EXPECT_EQ(r.err, c.err);
    // Errors go to standard error alone, so a script that captures standard output gets no usage
    // text mixed into its data.
    EXPECT_EQ(r.out, "");
    // Code 2 sets a usage error apart from the failures after parsing, such as a missing method or
    // a bad configuration, which end with 1.
    EXPECT_EQ(r.exit_code, c.code);
    // Nothing was read or written: the configuration folder is untouched.
    EXPECT_FALSE(tov::test::path_exists(home.config_home));
}

// Runs the rows independently. A failed row does not stop the later ones, so one test run shows
// all the messages that changed.
void expect_outcomes(const std::vector<Outcome>& cases) {
    for (const auto& c : cases) expect_outcome(c);
}

TEST(UsageErrors, FullTextOnStandardErrorAndExitCodeTwo) {
    // Turns each Case into an Outcome with exit code 2 and the default program name, so the big
    // table goes through the same checks as the smaller ones, including the untouched
    // configuration folder.
    for (const auto& c : kCases) expect_outcome({c.args, c.err, 2});
}

// A word that begins with "-" is never an option's value, so that a forgotten
// value does not swallow the next option; the message says so and how to
// attach such a value instead.
TEST(UsageErrors, WordBeginningWithADashIsNoValue) {
    // The rule looks at the first character alone, so a number such as -7, a lone "-" and even
    // "--" are refused as values when they stand as separate words. Joining the word to the option
    // lifts the rule, but the value is still parsed: the main table's "--key=-7" fails on its
    // digits instead. In the last row --timeout=-3 and -i-5 are both accepted, which shows in the
    // error naming --nope; the negative timeout is not complained of, since the line is parsed
    // before the settings are resolved.
    expect_outcomes({
        {{"map_artist", "--artist", "-mix"},
         "error: a value is required for '--artist <ARTIST>', but '-mix' begins with '-' and so is not taken as a "
         "value\n"
         "\n"
         "  tip: to pass '-mix' as the value, use '--artist=-mix'" +
             sub("map_artist --artist <ARTIST>"),
         2},
        {{"playlist_single", "--playlist", "-"},
         "error: a value is required for '--playlist <PLAYLIST>', but '-' begins with '-' and so is not taken as a "
         "value\n"
         "\n"
         "  tip: to pass '-' as the value, use '--playlist=-'" +
             sub("playlist_single --playlist <PLAYLIST>"),
         2},
        {{"key_artist", "--key", "-7"},
         "error: a value is required for '--key <KEY>', but '-7' begins with '-' and so is not taken as a value\n"
         "\n"
         "  tip: to pass '-7' as the value, use '--key=-7'" +
             sub("key_artist --key <KEY>"),
         2},
        // The tip names the long form, also when the short one was typed.
        {{"-t", "-3"},
         "error: a value is required for '--timeout <SECONDS>', but '-3' begins with '-' and so is not taken as a "
         "value\n"
         "\n"
         "  tip: to pass '-3' as the value, use '--timeout=-3'" +
             kTop,
         2},
        {{"--proxy", "--debug"},
         "error: a value is required for '--proxy <PROXY>', but '--debug' begins with '-' and so is not taken as a "
         "value\n"
         "\n"
         "  tip: to pass '--debug' as the value, use '--proxy=--debug'" +
             kTop,
         2},
        {{"--id", "--"},
         "error: a value is required for '--id <ID>', but '--' begins with '-' and so is not taken as a value\n"
         "\n"
         "  tip: to pass '--' as the value, use '--id=--'" +
             kTop,
         2},
        // Nothing at all after the option is the plain missing value.
        {{"map_artist", "--artist"},
         "error: a value is required for '--artist <ARTIST>' but none was supplied" +
             sub("map_artist --artist <ARTIST>"),
         2},
        // Attached, such a word is the value.
        {{"--timeout=-3", "-i-5", "state_audio", "--nope"}, "error: unexpected argument '--nope' found" + sub("state_audio"),
         2},
    });
}

// The messages name what was typed and why it is refused.
TEST(UsageErrors, NameTheWordsAsTyped) {
    // An empty value still counts as a value, so "-d=" is refused like "-d=x". In "-dm=all" the d
    // is taken as a flag first and the value then belongs to m, which the message names by its
    // long form, --methods. With no letter before it, "=" is itself read as an unknown option
    // letter. For help, the tip appears only if the surplus word is a name that help could show:
    // map_artist and help get one, while "nothing" and "-h" do not.
    expect_outcomes({
        // "=" after a flag's letter is the flag given a value, as with the long form.
        {{"-d=x"}, "error: unexpected value 'x' for '--debug' found; no more were expected" + kTop, 2},
        {{"-d="}, "error: unexpected value '' for '--debug' found; no more were expected" + kTop, 2},
        {{"-dm=all"}, "error: unexpected value 'all' for '--methods' found; no more were expected" + kTop, 2},
        {{"-h=x"}, "error: unexpected value 'x' for '--help' found; no more were expected" + kTop, 2},
        {{"-=x"}, "error: unexpected argument '-=' found" + kTop, 2},
        // `help` takes one name: a second would be a subcommand of the first.
        {{"help", "key_artist", "map_artist"},
         "error: unexpected argument 'map_artist' found: 'key_artist' has no subcommands\n"
         "\n"
         "  tip: to see the help of 'map_artist', use 'tovarine-cli help map_artist'" +
             kTop,
         2},
        {{"help", "help", "key_artist"},
         "error: unexpected argument 'key_artist' found: 'help' has no subcommands\n"
         "\n"
         "  tip: to see the help of 'key_artist', use 'tovarine-cli help key_artist'" +
             kTop,
         2},
        {{"help", "key_artist", "help"},
         "error: unexpected argument 'help' found: 'key_artist' has no subcommands\n"
         "\n"
         "  tip: to see the help of 'help', use 'tovarine-cli help help'" +
             kTop,
         2},
        {{"help", "key_artist", "nothing"},
         "error: unexpected argument 'nothing' found: 'key_artist' has no subcommands" + kTop, 2},
        {{"help", "key_artist", "-h"},
         "error: unexpected argument '-h' found: 'key_artist' has no subcommands" + kTop, 2},
    });
}

// Words the user typed are shown with what a terminal would act on escaped,
// and bytes that are not UTF-8 as \x and their value.
TEST(UsageErrors, EchoedWordsAreEscaped) {
    expect_outcomes({
        {{"--path=\x8b"}, "error: unexpected value '\\x8b' for '--path' found; no more were expected" + kTop, 2},
        {{"-d=\xe2\x82"}, "error: unexpected value '\\xe2\\x82' for '--debug' found; no more were expected" + kTop, 2},
        {{"foo\x1b[2J"}, "error: unrecognized subcommand 'foo\\u{1b}[2J'" + kTop, 2},
        {{"--nope\x1b]0;title\x07"}, "error: unexpected argument '--nope\\u{1b}]0;title\\u{7}' found" + kTop, 2},
        {{"state_audio", "a\tb\r\n"}, "error: unexpected argument 'a\\tb\\r\\n' found" + sub("state_audio"), 2},
        {{"--timeout", "5\xc2\x9b"},
         "error: invalid value '5\\u{9b}' for '--timeout <SECONDS>': invalid float literal" + kTop, 2},
        // Quotes and backslashes are the user's own and stay.
        {{"state_audio", "C:\\music\"x\""}, "error: unexpected argument 'C:\\music\"x\"' found" + sub("state_audio"), 2},
        {{"map_artist", "--artist", "-\x8b\x1b"},
         "error: a value is required for '--artist <ARTIST>', but '-\\x8b\\u{1b}' begins with '-' and so is not "
         "taken as a value\n"
         "\n"
         "  tip: to pass '-\\x8b\\u{1b}' as the value, use '--artist=-\\x8b\\u{1b}'" +
             sub("map_artist --artist <ARTIST>"),
         2},
        {{"stat\x1b_audio"},
         "error: unrecognized subcommand 'stat\\u{1b}_audio'\n"
         "\n"
         "  tip: some similar subcommands exist: 'state_playing', 'state_runtime', 'state_audio'\n"
         "  tip: to pass 'stat\\u{1b}_audio' as a value, use 'tovarine-cli -- stat\\u{1b}_audio'" +
             kTop,
         2},
        {{"help", "key_artist", "\x1b[2J"},
         "error: unexpected argument '\\u{1b}[2J' found: 'key_artist' has no subcommands" + kTop, 2},
        // The program's name comes from the command line as well.
        {{"key_artist"},
         "error: the following required arguments were not provided:\n  --key <KEY>\n\n"
         "Usage: my\\u{1b}[2Jtool key_artist --key <KEY>\n\nFor more information, try '--help'.\n",
         2, "/opt/bin/my\x1b[2Jtool"},
    });
}

// Pins two sources for the name. A method's usage and the tips take the last part of the path the
// program was started by, so that a copied command works, while the general usage keeps its fixed
// name.
TEST(UsageErrors, SubcommandUsageNamesTheProgramAsStarted) {
    tov::test::RunOptions o;
    // The folder must vanish from the output: "/opt/bin/my-tovarine" is shown as "my-tovarine".
    o.argv0 = "/opt/bin/my-tovarine";
    auto r = run_program({"key_artist"}, o);
    // Spelled out in full, since sub would put the fixed name into the usage line.
    EXPECT_EQ(r.err,
              "error: the following required arguments were not provided:\n  --key <KEY>\n\n"
              "Usage: my-tovarine key_artist --key <KEY>\n\nFor more information, try '--help'.\n");
    // The same options are reused, so this unknown method is also reported under the changed name.
    auto t = run_program({"toggel"}, o);
    // Searches for one line instead of comparing everything, as the main table already covers the
    // rest of this message. The indent and the closing newline in the pattern make sure the tip
    // ends right after the word.
    EXPECT_NE(t.err.find("  tip: to pass 'toggel' as a value, use 'my-tovarine -- toggel'\n"), std::string::npos);
    // The program's own usage stays as it is.
    EXPECT_NE(t.err.find("\nUsage: tovarine-cli [--OPTIONS] <METHOD> [--PARAM <VALUE>]\n"), std::string::npos);
}

// Colour is checked on four kinds of message, since each places its styles differently: an unknown
// method, a bad value, a value beginning with a dash, and a surplus word after help. Each styled
// piece ends with its own reset, which keeps the quotes around it plain.
TEST(UsageErrors, ColouredWhenForced) {
    tov::test::RunOptions o;
    // Standard error is captured here and is not a terminal, so without this variable the output
    // would be plain and none of the sequences below would appear. All four runs share these
    // options.
    o.env["CLICOLOR_FORCE"] = "1";
    auto r = run_program({"toggel"}, o);
    // The typed word is yellow, and what the user could type instead is green. The general usage
    // has only its heading styled, in bold and underlined; the program's name stays plain there.
    EXPECT_EQ(r.err,
              "\x1b[1m\x1b[31merror:\x1b[0m unrecognized subcommand '\x1b[33mtoggel\x1b[0m'\n"
              "\n"
              "  \x1b[32mtip:\x1b[0m a similar subcommand exists: '\x1b[32mtoggle\x1b[0m'\n"
              "  \x1b[32mtip:\x1b[0m to pass '\x1b[33mtoggel\x1b[0m' as a value, use '\x1b[32mtovarine-cli -- "
              "toggel\x1b[0m'\n"
              "\n"
              "\x1b[1m\x1b[4mUsage:\x1b[0m tovarine-cli [--OPTIONS] <METHOD> [--PARAM <VALUE>]\n"
              "\n"
              "Arguments passed to `tovarine-cli` will always take\n"
              "priority over configuration options read from disk.\n"
              "\n"
              "For more information, try '\x1b[1m--help\x1b[0m'.\n");
    // Covers the parts the first run lacks: an option named in the message and a method's own
    // usage.
    auto k = run_program({"key_artist", "--key", "x"}, o);
    // The message sets the option in bold together with its placeholder, but the usage line sets
    // only "--key" in bold and leaves <KEY> plain. Program and method share one bold piece.
    EXPECT_EQ(k.err,
              "\x1b[1m\x1b[31merror:\x1b[0m invalid value '\x1b[33mx\x1b[0m' for '\x1b[1m--key <KEY>\x1b[0m': invalid "
              "digit found in string\n"
              "\n"
              "\x1b[1m\x1b[4mUsage:\x1b[0m \x1b[1mtovarine-cli key_artist\x1b[0m \x1b[1m--key\x1b[0m <KEY>\n"
              "\n"
              "For more information, try '\x1b[1m--help\x1b[0m'.\n");
    // The refused word in yellow, the option bold, the way to pass it green;
    // the user's escape character is no part of the colours.
    auto d = run_program({"map_artist", "--artist", "-\x1b[0m"}, o);
    EXPECT_EQ(d.err,
              "\x1b[1m\x1b[31merror:\x1b[0m a value is required for '\x1b[1m--artist <ARTIST>\x1b[0m', but "
              "'\x1b[33m-\\u{1b}[0m\x1b[0m' begins with '-' and so is not taken as a value\n"
              "\n"
              "  \x1b[32mtip:\x1b[0m to pass '\x1b[33m-\\u{1b}[0m\x1b[0m' as the value, use "
              "'\x1b[32m--artist=-\\u{1b}[0m\x1b[0m'\n"
              "\n"
              "\x1b[1m\x1b[4mUsage:\x1b[0m \x1b[1mtovarine-cli map_artist\x1b[0m \x1b[1m--artist\x1b[0m <ARTIST>\n"
              "\n"
              "For more information, try '\x1b[1m--help\x1b[0m'.\n");
    // Here a method name appears in two roles: key_artist as the command that was accepted, in
    // bold, and map_artist as the surplus word, in yellow and then green in the tip.
    auto h = run_program({"help", "key_artist", "map_artist"}, o);
    // Compares only the part before the usage heading, whose styling the first run has already
    // fixed. If the heading were missing, find would return npos and substr would yield the whole
    // text, so the comparison would fail instead of passing unnoticed.
    EXPECT_EQ(h.err.substr(0, h.err.find("\n\n\x1b[1m\x1b[4mUsage:")),
              "\x1b[1m\x1b[31merror:\x1b[0m unexpected argument '\x1b[33mmap_artist\x1b[0m' found: "
              "'\x1b[1mkey_artist\x1b[0m' has no subcommands\n"
              "\n"
              "  \x1b[32mtip:\x1b[0m to see the help of '\x1b[32mmap_artist\x1b[0m', use '\x1b[32mtovarine-cli help "
              "map_artist\x1b[0m'");
}

// The counterpart of the forced run, with the same mistyped method, whose message is full of
// styles when colour is on.
TEST(UsageErrors, PlainWhenNotATerminal) {
    tov::test::RunOptions o;
    // A terminal type that promises colours must not be enough by itself, because the output goes
    // to a pipe or file here.
    o.env["TERM"] = "xterm-256color";
    // Some tools turn colours on when they see this variable; here it must make no difference.
    o.env["CI"] = "true";
    auto r = run_program({"toggel"}, o);
    // Looking for the escape byte itself rules out all the sequences used above at once, without
    // listing them. The wording is left to the main table.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
}

}  // namespace
