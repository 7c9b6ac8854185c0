// The command-line step in the test process: what it hands the run
// sequence, the value forms it accepts, and its small helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/colour.hpp"
#include "cli/command_line.hpp"
#include "cli/parser.hpp"
#include "cli/run.hpp"
#include "harness/captured_output.hpp"

namespace {

using tov::cli::CommandLine;

// Builds an argument vector as main would receive it and returns what the parser made of it,
// either a CommandLine or a Stop. The words are taken by value because the parser needs pointers
// to writable characters.
tov::Result<CommandLine, tov::cli::Stop> parse(std::vector<std::string> words) {
    // Has to come before the pointers are collected, as inserting moves the strings and would
    // leave earlier pointers dangling.
    words.insert(words.begin(), "/usr/bin/tovarine-cli");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    // By convention argv ends with a null pointer that is not counted, which is why the count
    // passed below comes from words and not from argv.
    argv.push_back(nullptr);
    tov::test::CapturedOutput output;
    return tov::cli::args_parse_command_line(static_cast<int>(words.size()), argv.data(), output);
}

// For lines that are expected to parse. A stop is recorded as a failure with its code and message,
// and an empty CommandLine is returned so that the calling test can go on.
CommandLine parsed(const std::vector<std::string>& words) {
    auto r = parse(words);
    if (!r.ok()) {
        ADD_FAILURE() << "stopped with " << r.error().code << ": " << r.error().err;
        return {};
    }
    return std::move(r).value();
}

TEST(CommandLine, NothingGiven) {
    auto line = parsed({});
    // With no option given there is no overrides object at all, which differs from one whose
    // fields are all unset.
    EXPECT_FALSE(line.overrides.has_value());
    EXPECT_FALSE(line.debug);
    EXPECT_FALSE(line.dry_run);
    EXPECT_FALSE(line.method.has_value());
}

TEST(CommandLine, Switches) {
    struct Case {
        std::vector<std::string> words;
        bool debug, dry_run;
    };
    // --dry-run turns on debug as well, while --debug leaves dry_run off.
    const Case cases[] = {
        {{"--dry-run"}, true, true},
        {{"--debug"}, true, false},
        {{"-d"}, true, false},
        {{"--debug", "--dry-run"}, true, true},
        {{"state_audio"}, false, false},
    };
    for (const auto& c : cases) {
        auto line = parsed(c.words);
        EXPECT_EQ(line.debug, c.debug) << c.words[0];
        EXPECT_EQ(line.dry_run, c.dry_run) << c.words[0];
        // Switches are no configuration options.
        EXPECT_FALSE(line.overrides.has_value()) << c.words[0];
    }
}

TEST(CommandLine, OverridesHoldExactlyWhatWasGiven) {
    {
        auto o = parsed({"--confirm-no-tls-auth"}).overrides;
        ASSERT_TRUE(o.has_value());
        EXPECT_EQ(o->confirm_no_tls_auth, true);
        // The fields are optionals, so this chain asks whether they are present, not what they
        // hold.
        EXPECT_FALSE(o->rarodozad || o->timeout || o->proxy || o->id || o->authorization);
    }
    {
        auto o = parsed({"--id", ""}).overrides;
        ASSERT_TRUE(o.has_value());
        // An empty value still counts as given and must not be mistaken for an option that was
        // left out.
        EXPECT_EQ(o->id, "");
        EXPECT_FALSE(o->confirm_no_tls_auth.has_value());
        EXPECT_FALSE(o->rarodozad || o->timeout || o->proxy || o->authorization);
    }
    {
        // Covers a short flag with a separate value, with an equals sign and with the value joined
        // on, and a long flag with an equals sign. The sign is not part of the value, and
        // -auser:pass is read as -a followed by user:pass.
        auto o = parsed({"-u", "https://x:1", "-t", "2", "-p=socks5://a:1", "--id=7", "-auser:pass"}).overrides;
        ASSERT_TRUE(o.has_value());
        EXPECT_EQ(o->rarodozad, "https://x:1");
        EXPECT_EQ(o->timeout, 2.0);
        EXPECT_EQ(o->proxy, "socks5://a:1");
        EXPECT_EQ(o->id, "7");
        ASSERT_TRUE(o->authorization.has_value());
        EXPECT_EQ(o->authorization->view(), "user:pass");
        EXPECT_FALSE(o->confirm_no_tls_auth.has_value());
    }
}

TEST(CommandLine, TimeoutForms) {
    struct Case {
        std::vector<std::string> words;
        double value;
    };
    // The number may have a sign, an exponent, no digit before the point, or be infinity in
    // capitals. In -dt5 the d is a switch and t takes the rest of the word, so the value is 5. The
    // negative number is attached with an equals sign, because a separate word starting with a
    // dash is refused.
    const Case cases[] = {
        {{"--timeout", "0"}, 0.0},      {{"--timeout", "1.5"}, 1.5},   {{"--timeout", "1e3"}, 1000.0},
        {{"-t", "1e3"}, 1000.0},        {{"-t1e3"}, 1000.0},           {{"-t=1e3"}, 1000.0},
        {{"--timeout=-3"}, -3.0},       {{"--timeout", "+2"}, 2.0},    {{"--timeout", "INF"}, INFINITY},
        {{"-dt5"}, 5.0},                {{"--timeout", ".5"}, 0.5},
    };
    for (const auto& c : cases) {
        auto o = parsed(c.words).overrides;
        // Tests the outer optional before the inner one, since both are dereferenced below.
        ASSERT_TRUE(o && o->timeout) << c.words[0];
        EXPECT_EQ(*o->timeout, c.value) << c.words[0];
    }
    // Kept out of the table because NaN compares unequal to itself, so EXPECT_EQ could not pass.
    auto nan = parsed({"--timeout", "nan"}).overrides;
    ASSERT_TRUE(nan && nan->timeout);
    EXPECT_TRUE(std::isnan(*nan->timeout));
    EXPECT_TRUE(parsed({"-dt5"}).debug);
}

TEST(CommandLine, ValuesMayStartWithADashOnlyWhenAttached) {
    EXPECT_EQ(parsed({"--id=-5"}).overrides->id, "-5");
    // What follows the letter i is the value, dash included.
    EXPECT_EQ(parsed({"-i-5"}).overrides->id, "-5");
    EXPECT_EQ(parsed({"--id=-"}).overrides->id, "-");
    // Even a lone dash and the double dash are refused as a separate value. The option does not
    // take them, and the line is a usage error with code 2.
    for (std::string next : {"-5", "-", "--"}) {
        auto e = parse({"--id", next});
        ASSERT_FALSE(e.ok()) << next;
        EXPECT_EQ(e.error().code, 2) << next;
        const std::string head = "error: a value is required for '--id <ID>', but '" + next + "' begins with '-'";
        EXPECT_EQ(e.error().err.substr(0, head.size()), head) << next;
    }
}

// The parser reports both outcomes in the same type. They differ in the code and in the stream
// that gets the text: an error has code 2 and fills err, help has code 0 and fills out.
TEST(CommandLine, UsageErrorsAndHelpComeBackAsStops) {
    auto bad = parse({"--nope"});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().code, 2);
    EXPECT_EQ(bad.error().out, "");
    EXPECT_EQ(bad.error().err.substr(0, 41), "error: unexpected argument '--nope' found");
    auto help = parse({"-h"});
    ASSERT_FALSE(help.ok());
    EXPECT_EQ(help.error().code, 0);
    EXPECT_EQ(help.error().err, "");
    EXPECT_EQ(help.error().out.substr(0, 7), "Usage: ");
}

// Stands in for the real decision about colour and refuses whatever it is asked, so the searches
// below can match plain text without escape sequences.
bool no_colour(int) { return false; }

// Every method answers -h with its short help and --help with its rendered
// reference text, whose heading is the method's name.
TEST(CommandLine, EveryMethodHasBothHelps) {
    for (std::size_t i = 0; i < tov::kMethodCount; ++i) {
        const std::string name(tov::kMethodNames[i]);
        SCOPED_TRACE(name);
        for (const char* flag : {"-h", "--help"}) {
            // The words do not include the program name, which is passed on its own here, unlike
            // in parse above.
            const std::string_view words[] = {name, flag};
            auto r = tov::cli::args_read_command_line(words, "tovarine-cli", no_colour);
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().code, 0);
            EXPECT_EQ(r.error().err, "");
            const std::string& out = r.error().out;
            EXPECT_NE(out.find("\n\nUsage: tovarine-cli " + name), std::string::npos);
            if (std::string_view(flag) == "-h") {
                // The first line break of the output is also the one that leads into the usage
                // section, so the short help must be exactly one line.
                EXPECT_EQ(out.find('\n'), out.find("\n\nUsage: "));
            } else {
                // Spaces before the heading are skipped. The length of the name plus one takes in
                // the line break, so a longer name that merely starts the same would fail.
                EXPECT_EQ(out.substr(out.find_first_not_of(' '), name.size() + 1), name + "\n");
            }
        }
    }
}

TEST(Jaro, KnownValues) {
    struct Case {
        std::string_view a, b;
        double value;
    };
    // The value is the mean of three shares: matches over the first length, matches over the
    // second, and matches in order over matches. MARTHA and MARHTA share 6 letters with one
    // swapped pair, giving (1 + 1 + 5/6) / 3 = 0.9444. The accented row gives (1/3 + 1/3 + 1) / 3
    // = 0.5556, which holds only if an accented letter counts as one character and not as two
    // bytes.
    const Case cases[] = {
        {"MARTHA", "MARHTA", 0.944444444444},
        {"DIXON", "DICKSONX", 0.766666666667},
        {"JELLYFISH", "SMELLYFISH", 0.896296296296},
        {"", "", 1.0},
        {"a", "", 0.0},
        {"a", "a", 1.0},
        {"a", "b", 0.0},
        {"abc", "xyz", 0.0},
        {"été", "ete", 0.555555555556},
    };
    for (const auto& c : cases) EXPECT_NEAR(tov::cli::jaro_similarity(c.a, c.b), c.value, 1e-9) << c.a << "/" << c.b;
}

TEST(Colour, DecidedByTerminalAndEnvironment) {
    using tov::cli::ColourEnv;
    struct Case {
        ColourEnv env;
        bool terminal;
        bool colour;
    };
    // Fields not named in a row keep their defaults. A clicolor_force of 1 wins over both no_color
    // and a missing terminal, while 0 forces nothing. An empty no_color has no effect. On a dumb
    // terminal, ci or clicolor brings colour back, but ci without a terminal does not.
    const Case cases[] = {
        {{}, true, true},
        {{}, false, false},
        {{.term = "dumb"}, true, false},
        {{.term = "xterm"}, true, true},
        {{.ci = "1", .term = "dumb"}, true, true},
        {{.clicolor = "1", .term = "dumb"}, true, true},
        {{.clicolor = "0"}, true, false},
        {{.no_color = "1"}, true, false},
        {{.no_color = ""}, true, true},
        {{.clicolor_force = "1"}, false, true},
        {{.clicolor_force = "0"}, false, false},
        {{.no_color = "1", .clicolor_force = "1"}, false, true},
        {{.ci = "true"}, false, false},
    };
    // The loop runs by index so that a failure can name its row, counted from zero.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(tov::cli::colour_allowed(cases[i].env, cases[i].terminal), cases[i].colour) << "case " << i;
}

}  // namespace
