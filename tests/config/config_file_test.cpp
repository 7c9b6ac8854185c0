// Reading the configuration file: the keys, the kinds of their values, the
// invalid-file message with its position display, and the first run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "config/config_file.hpp"
#include "config/config_template.hpp"
#include "platform/files.hpp"
#include "run_failure.hpp"
#include "user_home.hpp"

namespace {

using namespace tov::config;
using tov::test::ScopedUserHome;

constexpr std::string_view kTip = "tip: use `tovarine-cli --reset-config` to reset it\n";

std::string invalid(std::string_view error) {
    return "tovarine-cli error: tovarine-cli.toml exists but is invalid:\n\n" + std::string(error) + "\n" +
           std::string(kTip);
}

// ---- the error text of one document --------------------------------------

struct ErrorCase {
    std::string_view document;
    std::string_view error;
};

constexpr ErrorCase kValueKindCases[] = {
    {"id = 0\n",
     "TOML parse error at line 1, column 6\n"
     "  |\n"
     "1 | id = 0\n"
     "  |      ^\n"
     "invalid type: integer `0`, expected a string\n"},
    {"timeout = \"5\"\n",
     "TOML parse error at line 1, column 11\n"
     "  |\n"
     "1 | timeout = \"5\"\n"
     "  |           ^^^\n"
     "invalid type: string \"5\", expected f64\n"},
    {"confirm_no_tls_auth = \"yes\"\n",
     "TOML parse error at line 1, column 23\n"
     "  |\n"
     "1 | confirm_no_tls_auth = \"yes\"\n"
     "  |                       ^^^^^\n"
     "invalid type: string \"yes\", expected a boolean\n"},
    {"rarodozad = 2.0\n",
     "TOML parse error at line 1, column 13\n"
     "  |\n"
     "1 | rarodozad = 2.0\n"
     "  |             ^^^\n"
     "invalid type: floating point `2.0`, expected a string\n"},
    {"proxy = true\n",
     "TOML parse error at line 1, column 9\n"
     "  |\n"
     "1 | proxy = true\n"
     "  |         ^^^^\n"
     "invalid type: boolean `true`, expected a string\n"},
    {"authorization = [1, 2]\n",
     "TOML parse error at line 1, column 17\n"
     "  |\n"
     "1 | authorization = *** **\n"
     "  |                 ^^^^^^\n"
     "invalid type: sequence, expected a string\n"},
    {"id = { a = 1 }\n",
     "TOML parse error at line 1, column 6\n"
     "  |\n"
     "1 | id = { a = 1 }\n"
     "  |      ^^^^^^^^^\n"
     "invalid type: map, expected a string\n"},
    {"timeout = false\n",
     "TOML parse error at line 1, column 11\n"
     "  |\n"
     "1 | timeout = false\n"
     "  |           ^^^^^\n"
     "invalid type: boolean `false`, expected f64\n"},
    // The found text is quoted with escapes.
    {"timeout = \"a\\tb\\\"\"\n",
     "TOML parse error at line 1, column 11\n"
     "  |\n"
     "1 | timeout = \"a\\tb\\\"\"\n"
     "  |           ^^^^^^^^\n"
     "invalid type: string \"a\\tb\\\"\", expected f64\n"},
};

TEST(ConfigFileText, ValueOfTheWrongKindPointsAtTheValue) {
    for (const ErrorCase& c : kValueKindCases) {
        auto read = parse_config_text(c.document);
        ASSERT_FALSE(read.ok()) << c.document;
        EXPECT_EQ(read.error().message, c.error) << c.document;
    }
}

constexpr ErrorCase kFirstInDocumentCases[] = {
    // toml++ keeps keys sorted; the report follows the document.
    {"timeout = \"x\"\nconfirm_no_tls_auth = 1\nauthorization = 2\n",
     "TOML parse error at line 1, column 11\n"
     "  |\n"
     "1 | timeout = \"x\"\n"
     "  |           ^^^\n"
     "invalid type: string \"x\", expected f64\n"},
    {"ok = 1\nconfirm_no_tls_auth = 1\nauthorization = 2\n",
     "TOML parse error at line 2, column 23\n"
     "  |\n"
     "2 | confirm_no_tls_auth = 1\n"
     "  |                       ^\n"
     "invalid type: integer `1`, expected a boolean\n"},
    {"\n\n\n\n\n\n\n\n\nproxy = 10\n",
     "TOML parse error at line 10, column 9\n"
     "   |\n"
     "10 | proxy = 10\n"
     "   |         ^^\n"
     "invalid type: integer `10`, expected a string\n"},
};

TEST(ConfigFileText, OfSeveralWrongValuesTheFirstInTheDocumentIsReported) {
    for (const ErrorCase& c : kFirstInDocumentCases) {
        auto read = parse_config_text(c.document);
        ASSERT_FALSE(read.ok()) << c.document;
        EXPECT_EQ(read.error().message, c.error) << c.document;
    }
}

constexpr ErrorCase kDisplayCases[] = {
    // Columns count characters, carets count bytes of the value.
    {"# é\ntimeout = \"é€\"\n",
     "TOML parse error at line 2, column 11\n"
     "  |\n"
     "2 | timeout = \"é€\"\n"
     "  |           ^^^^^^^\n"
     "invalid type: string \"é€\", expected f64\n"},
    {"id = [\"é\", 1]\n",
     "TOML parse error at line 1, column 6\n"
     "  |\n"
     "1 | id = [\"é\", 1]\n"
     "  |      ^^^^^^^^^\n"
     "invalid type: sequence, expected a string\n"},
    {"\"é\" = 1\nid = 5\n",
     "TOML parse error at line 2, column 6\n"
     "  |\n"
     "2 | id = 5\n"
     "  |      ^\n"
     "invalid type: integer `5`, expected a string\n"},
    // Positions and the shown line start after a byte-order mark.
    {"\xEF\xBB\xBFid = 0\n",
     "TOML parse error at line 1, column 6\n"
     "  |\n"
     "1 | id = 0\n"
     "  |      ^\n"
     "invalid type: integer `0`, expected a string\n"},
    // A carriage return is not shown.
    {"a = 1\r\nid = -3\r\n",
     "TOML parse error at line 2, column 6\n"
     "  |\n"
     "2 | id = -3\n"
     "  |      ^^\n"
     "invalid type: integer `-3`, expected a string\n"},
};

TEST(ConfigFileText, PositionDisplay) {
    for (const ErrorCase& c : kDisplayCases) {
        auto read = parse_config_text(c.document);
        ASSERT_FALSE(read.ok()) << c.document;
        EXPECT_EQ(read.error().message, c.error) << c.document;
    }
}

TEST(ConfigFileText, ValueOverSeveralLinesIsMarkedOnItsFirstLine) {
    auto read = parse_config_text("timeout = \"\"\"\nabc\"\"\"\n");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message,
              "TOML parse error at line 1, column 11\n"
              "  |\n"
              "1 | timeout = \"\"\"\n"
              "  |           ^^^\n"
              "invalid type: string \"abc\", expected f64\n");
}

TEST(ConfigFileText, DateIsReportedAsAMap) {
    auto read = parse_config_text("id = 1979-05-27\n");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message,
              "TOML parse error at line 1, column 6\n"
              "  |\n"
              "1 | id = 1979-05-27\n"
              "  |      ^^^^^^^^^^\n"
              "invalid type: map, expected a string\n");
}

constexpr ErrorCase kSyntaxCases[] = {
    {"id = \n",
     "TOML parse error at line 1, column 6\n"
     "  |\n"
     "1 | id = \n"
     "  |      ^\n"
     "Error while parsing key-value pair: expected value, saw '\\n'\n"},
    {"a = 1\r\nb = @\r\n",
     "TOML parse error at line 2, column 5\n"
     "  |\n"
     "2 | b = @\n"
     "  |     ^\n"
     "Error while parsing value: could not determine value type\n"},
    {"id = \"x\"\nid = \"y\"\n",
     "TOML parse error at line 2, column 6\n"
     "  |\n"
     "2 | id = \"y\"\n"
     "  |      ^\n"
     "Error while parsing key-value pair: cannot redefine existing string 'id'\n"},
};

constexpr ErrorCase kMaskedCases[] = {
    {"authorization = \"user:pa\"ss\"\n",
     "TOML parse error at line 1, column 26\n"
     "  |\n"
     "1 | authorization = ************\n"
     "  |                          ^\n"
     "Error while parsing key-value pair: expected a comment or whitespace, saw 's'\n"},
    {"  'authorization'=\"é:\tp \n",
     "TOML parse error at line 1, column 25\n"
     "  |\n"
     "1 |   'authorization'=***\t* \n"
     "  |                         ^\n"
     "Error while parsing string: unescaped control characters other than TAB (U+0009) are explicitly prohibited\n"},
    {"authorization_file = \"shown\"x\n",
     "TOML parse error at line 1, column 29\n"
     "  |\n"
     "1 | authorization_file = \"shown\"x\n"
     "  |                             ^\n"
     "Error while parsing key-value pair: expected a comment or whitespace, saw 'x'\n"},
};

TEST(ConfigFileText, CredentialOnTheShownLineIsMasked) {
    for (const ErrorCase& c : kMaskedCases) {
        auto read = parse_config_text(c.document);
        ASSERT_FALSE(read.ok()) << c.document;
        EXPECT_EQ(read.error().message, c.error) << c.document;
    }
}

TEST(ConfigFileText, SyntaxErrorsCarryTheReadersReason) {
    for (const ErrorCase& c : kSyntaxCases) {
        auto read = parse_config_text(c.document);
        ASSERT_FALSE(read.ok()) << c.document;
        EXPECT_EQ(read.error().message, c.error) << c.document;
    }
}

constexpr ErrorCase kUtf8Cases[] = {
    {"id = \"\xff\"\n", "invalid utf-8 sequence of 1 bytes from index 6\n"},
    {"id = \"\xe2\x82", "incomplete utf-8 byte sequence from index 6\n"},
};

TEST(ConfigFileText, InvalidUtf8) {
    for (const ErrorCase& c : kUtf8Cases) {
        auto read = parse_config_text(c.document);
        ASSERT_FALSE(read.ok()) << c.document;
        EXPECT_EQ(read.error().message, c.error) << c.document;
    }
}

TEST(ConfigFileText, KeysAndKinds) {
    auto read = parse_config_text(
        "\xEF\xBB\xBF"
        "rarodozad = \"https://x:1\"\n"
        "timeout = 5\n"
        "proxy = 'socks5://h:1'\n"
        "id = \"0\"\n"
        "authorization = \"u:p\"\n"
        "confirm_no_tls_auth = true\n"
        "unknown = [1, {a = 2}]\n"
        "Timeout = \"ignored: keys are case-sensitive\"\n"
        "[table]\n"
        "id = 7\n");
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(read->rarodozad, std::optional<std::string>("https://x:1"));
    EXPECT_EQ(read->timeout, std::optional<double>(5.0));
    EXPECT_EQ(read->proxy, std::optional<std::string>("socks5://h:1"));
    EXPECT_EQ(read->id, std::optional<std::string>("0"));
    ASSERT_TRUE(read->authorization.has_value());
    EXPECT_EQ(read->authorization->view(), "u:p");
    EXPECT_EQ(read->confirm_no_tls_auth, std::optional<bool>(true));

    auto floats = parse_config_text("timeout = 2.5\n");
    ASSERT_TRUE(floats.ok());
    EXPECT_EQ(floats->timeout, std::optional<double>(2.5));
}

TEST(ConfigFileText, EmptyDocumentLeavesEveryFieldAbsent) {
    for (std::string_view doc : {"", "# only a comment\r\n", "\xEF\xBB\xBF"}) {
        auto read = parse_config_text(doc);
        ASSERT_TRUE(read.ok()) << doc;
        EXPECT_FALSE(read->rarodozad || read->timeout || read->proxy || read->id || read->authorization ||
                     read->confirm_no_tls_auth)
            << doc;
    }
}

// ---- the file itself -------------------------------------------------------

TEST(ConfigFile, MissingFileIsCreatedFromTheTemplateAndTheDefaultsStand) {
    ScopedUserHome user;
    auto loaded = load_config_file();
    ASSERT_TRUE(loaded.ok()) << tov::test::shown(loaded.error());
    EXPECT_EQ(loaded->rarodozad, std::optional<std::string>("http://127.0.0.1:18425"));
    EXPECT_EQ(loaded->timeout, std::optional<double>(0.0));
    EXPECT_EQ(loaded->proxy, std::optional<std::string>(""));
    EXPECT_EQ(loaded->id, std::optional<std::string>("tovarine-cli"));
    ASSERT_TRUE(loaded->authorization.has_value());
    EXPECT_EQ(loaded->authorization->view(), "");
    EXPECT_EQ(loaded->confirm_no_tls_auth, std::optional<bool>(false));
    EXPECT_EQ(tov::test::read_file(user.config_file()), config_template());

    // The second run reads what the first one wrote.
    auto again = load_config_file();
    ASSERT_TRUE(again.ok()) << tov::test::shown(again.error());
    EXPECT_EQ(again->id, std::optional<std::string>("tovarine-cli"));
}

struct InvalidFileCase {
    std::string_view name;
    std::string_view content;
    std::string_view error;
};

constexpr InvalidFileCase kInvalidFiles[] = {
    // The reader places the end of the file one column past the last line.
    {"syntax", "rarodozad = \"http://127.0.0.1:18425\"\ntimeout = 0\nproxy = [\n",
     "TOML parse error at line 3, column 11\n"
     "  |\n"
     "3 | proxy = [\n"
     "  |           ^\n"
     "Error while parsing array: encountered end-of-file\n"},
    {"integer id", "id = 0\r\n",
     "TOML parse error at line 1, column 6\n"
     "  |\n"
     "1 | id = 0\n"
     "  |      ^\n"
     "invalid type: integer `0`, expected a string\n"},
    {"invalid utf-8", "id = \"caf\xe9\"\n", "invalid utf-8 sequence of 1 bytes from index 9\n"},
};

TEST(ConfigFile, InvalidFileIsReportedAndLeftUnchanged) {
    for (const InvalidFileCase& c : kInvalidFiles) {
        ScopedUserHome user;
        ASSERT_TRUE(tov::platform::create_folder_all(user.config_folder()).ok());
        tov::test::write_file(user.config_file(), c.content);
        auto loaded = load_config_file();
        ASSERT_FALSE(loaded.ok()) << c.name;
        EXPECT_EQ(loaded.error().exit_code(), 1) << c.name;
        EXPECT_EQ(tov::test::shown(loaded.error()), invalid(c.error)) << c.name;
        EXPECT_EQ(tov::test::read_file(user.config_file()), c.content) << c.name;
    }
}

TEST(ConfigFile, FolderInPlaceOfTheFileIsReportedWithTheSystemsText) {
    ScopedUserHome user;
    ASSERT_TRUE(tov::platform::create_folder_all(user.config_file()).ok());
    tov::test::write_file(user.config_file() + "/inside", "kept");
    auto loaded = load_config_file();
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().exit_code(), 1);
    EXPECT_EQ(tov::test::shown(loaded.error()), invalid("Is a directory (os error 21)"));
    EXPECT_EQ(tov::test::read_file(user.config_file() + "/inside"), "kept");
}

TEST(ConfigFile, ConfigurationFolderThatCannotBeCreatedIsAnInternalFailure) {
    ScopedUserHome user;
    // A file where the family folder should be.
    ASSERT_TRUE(tov::platform::create_folder_all(user.home().config_home).ok());
    tov::test::write_file(user.home().config_home + "/tovarine", "not a folder");
    auto loaded = load_config_file();
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().exit_code(), 101);
    EXPECT_EQ(tov::test::shown(loaded.error()), "tovarine-cli: internal failure: File exists (os error 17)\n");
}

TEST(ConfigFile, TemplateWriterReplacesWhatTheFileHeld) {
    ScopedUserHome user;
    std::string path = user.path("some.toml");
    tov::test::write_file(path, std::string(10000, 'x'));
    ASSERT_TRUE(fs_write_config_template(path).ok());
    EXPECT_EQ(tov::test::read_file(path), config_template());
}

TEST(ConfigFile, TemplateWriterReportsTheSystemsError) {
    ScopedUserHome user;
    auto written = fs_write_config_template(user.path("missing/folder/file.toml"));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().message, "No such file or directory (os error 2)");
    auto full = fs_write_config_template("/dev/full");
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error().message, "No space left on device (os error 28)");
}

}  // namespace
