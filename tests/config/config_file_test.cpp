// Reading the configuration file: the keys, the kinds of their values, the
// invalid-file message with its position display, and the first run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "config/config_file.hpp"
#include "config/config_template.hpp"
#include "deep_texts.hpp"
#include "platform/files.hpp"
#include "run_failure.hpp"
#include "user_home.hpp"

namespace {

using namespace tov::config;
using namespace std::literals;
using tov::test::ScopedUserHome;
using tov::test::dotted;
using tov::test::invalid_file;
using tov::test::kTooDeep;
using tov::test::repeated;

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
     "1 | authorization = ********\n"
     "  |                 ^^^^^^^^\n"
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

// The whole value shows as one mask of fixed length, whatever the value's
// length; a fault inside it is placed at its start, with carets under the
// mask and the bytes the reason quotes masked too.
constexpr ErrorCase kMaskedCases[] = {
    {"authorization = \"user:pa\"ss\"\n",
     "TOML parse error at line 1, column 17\n"
     "  |\n"
     "1 | authorization = ********\n"
     "  |                 ^^^^^^^^\n"
     "Error while parsing key-value pair: expected a comment or whitespace, saw '********'\n"},
    {"  'authorization'=\"é:\tp \n",
     "TOML parse error at line 1, column 19\n"
     "  |\n"
     "1 |   'authorization'=********\n"
     "  |                   ^^^^^^^^\n"
     "Error while parsing string: unescaped control characters other than TAB (U+0009) are explicitly prohibited\n"},
    // A multi-line string: its every line is the value.
    {"authorization = \"\"\"\nuser:se\\qcret\n\"\"\"\n",
     "TOML parse error at line 2, column 1\n"
     "  |\n"
     "2 | ********\n"
     "  | ^^^^^^^^\n"
     "Error while parsing string: unknown escape sequence '********'\n"},
    // A lone carriage return ends no line for the reader, but the key after
    // it is found all the same.
    {"id = \"a\"\rauthorization = \"user:secret\"\r",
     "TOML parse error at line 1, column 10\n"
     "  |\n"
     "1 | id = \"a\"\\rauthorization = ********\n"
     "  |           ^\n"
     "Error while parsing key-value pair: expected '\\n' after '\\r', saw 'a'\n"},
    // The key as the reader reads it, escapes and all.
    {"\"authoriz\\u0061tion\" = \"user:SECRET\\qPASS\"\n",
     "TOML parse error at line 1, column 24\n"
     "  |\n"
     "1 | \"authoriz\\u0061tion\" = ********\n"
     "  |                        ^^^^^^^^\n"
     "Error while parsing string: unknown escape sequence '********'\n"},
    {"authorization = 12345\n",
     "TOML parse error at line 1, column 17\n"
     "  |\n"
     "1 | authorization = ********\n"
     "  |                 ^^^^^^^^\n"
     "invalid type: integer `********`, expected a string\n"},
    {"authorization = 2.5e3 # the rest of the line too\n",
     "TOML parse error at line 1, column 17\n"
     "  |\n"
     "1 | authorization = ********\n"
     "  |                 ^^^^^^^^\n"
     "invalid type: floating point `********`, expected a string\n"},
    // No "=": what follows the name may still be the credential.
    {"authorization \"user:secret\"\n",
     "TOML parse error at line 1, column 15\n"
     "  |\n"
     "1 | authorization ********\n"
     "  |               ^^^^^^^^\n"
     "Error while parsing key-value pair: expected '=', saw '********'\n"},
    // In any table, and on a line whose fault lies elsewhere.
    {"[server]\nauthorization = 'a:b' x\n",
     "TOML parse error at line 2, column 17\n"
     "  |\n"
     "2 | authorization = ********\n"
     "  |                 ^^^^^^^^\n"
     "Error while parsing key-value pair: expected a comment or whitespace, saw '********'\n"},
    // Also after the fault the reader stops at.
    {"id = \"x\" authorization = \"u:p\"\n",
     "TOML parse error at line 1, column 10\n"
     "  |\n"
     "1 | id = \"x\" authorization = ********\n"
     "  |          ^\n"
     "Error while parsing key-value pair: expected a comment or whitespace, saw 'a'\n"},
    {"x = 1, y = {authorization = \"u:p\"}\n",
     "TOML parse error at line 1, column 6\n"
     "  |\n"
     "1 | x = 1, y = {authorization = ********\n"
     "  |      ^\n"
     "Error while parsing key-value pair: expected a comment or whitespace, saw ','\n"},
    {"when = 1979-05-27 07:32:00 authorization = 'u:p'\n",
     "TOML parse error at line 1, column 28\n"
     "  |\n"
     "1 | when = 1979-05-27 07:32:00 authorization = ********\n"
     "  |                            ^\n"
     "Error while parsing key-value pair: expected a comment or whitespace, saw 'a'\n"},
    {"[a] authorization = 'u:p'\n",
     "TOML parse error at line 1, column 5\n"
     "  |\n"
     "1 | [a] authorization = ********\n"
     "  |     ^\n"
     "Error while parsing table header: expected a comment or whitespace, saw 'a'\n"},
    // A string left open takes the rest of the file for its text, and the
    // reader's fault at the end shows the last line.
    {"id = '''\nauthorization = \"u:p\"\n",
     "TOML parse error at line 2, column 17\n"
     "  |\n"
     "2 | authorization = ********\n"
     "  |                 ^^^^^^^^\n"
     "Error while parsing literal string: encountered end-of-file\n"},
    // Passwords in the daemon URL and the proxy, as the HTTP client reads
    // them; columns past a mask count it as long as the mask.
    {"rarodozad = \"http://user:pass@host\" x\n",
     "TOML parse error at line 1, column 41\n"
     "  |\n"
     "1 | rarodozad = \"http://user:********@host\" x\n"
     "  |                                         ^\n"
     "Error while parsing key-value pair: expected a comment or whitespace, saw 'x'\n"},
    {"proxy = \"socks5://u\\u003aSECRET@h:1\" x\n",
     "TOML parse error at line 1, column 40\n"
     "  |\n"
     "1 | proxy = \"socks5://u\\u003a********@h:1\" x\n"
     "  |                                        ^\n"
     "Error while parsing key-value pair: expected a comment or whitespace, saw 'x'\n"},
    {"proxy = 'u:@h' x\n",
     "TOML parse error at line 1, column 24\n"
     "  |\n"
     "1 | proxy = 'u:********@h' x\n"
     "  |                        ^\n"
     "Error while parsing key-value pair: expected a comment or whitespace, saw 'x'\n"},
    {"rarodozad = \"http://u:p\\qw@h\"\n",
     "TOML parse error at line 1, column 23\n"
     "  |\n"
     "1 | rarodozad = \"http://u:********@h\"\n"
     "  |                       ^^^^^^^^\n"
     "Error while parsing string: unknown escape sequence '********'\n"},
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

// Bytes of the file that would act on a terminal show escaped; a tab stays.
// Carets count an escaped byte as wide as its escape.
constexpr ErrorCase kEscapedCases[] = {
    {"id = \"\0\"\n"sv,
     "TOML parse error at line 1, column 7\n"
     "  |\n"
     "1 | id = \"\\0\"\n"
     "  |       ^^\n"
     "Error while parsing string: unescaped control characters other than TAB (U+0009) are explicitly prohibited\n"},
    {"x = 1\x1b[2J\n",
     "TOML parse error at line 1, column 6\n"
     "  |\n"
     "1 | x = 1\\u{1b}[2J\n"
     "  |      ^^^^^^\n"
     "Error while parsing decimal integer: expected digit, saw '\\u001B'\n"},
    // The reader quotes a C1 control as it is; the display does not.
    {"x = 1\xc2\x9b\n",
     "TOML parse error at line 1, column 6\n"
     "  |\n"
     "1 | x = 1\\u{9b}\n"
     "  |      ^^^^^^\n"
     "Error while parsing decimal integer: expected digit, saw '\\u{9b}'\n"},
    {"x = 1\x7f\n",
     "TOML parse error at line 1, column 6\n"
     "  |\n"
     "1 | x = 1\\u{7f}\n"
     "  |      ^^^^^^\n"
     "Error while parsing decimal integer: expected digit, saw '\\u007F'\n"},
    {"x = 1\r\r\n",
     "TOML parse error at line 1, column 7\n"
     "  |\n"
     "1 | x = 1\\r\n"
     "  |        ^\n"
     "Error while parsing key-value pair: expected '\\n' after '\\r', saw '\\r'\n"},
    {"x =\t@\n",
     "TOML parse error at line 1, column 5\n"
     "  |\n"
     "1 | x =\t@\n"
     "  |     ^\n"
     "Error while parsing value: could not determine value type\n"},
};

TEST(ConfigFileText, BytesThatWouldActOnTheTerminalShowEscaped) {
    for (const ErrorCase& c : kEscapedCases) {
        auto read = parse_config_text(c.document);
        ASSERT_FALSE(read.ok()) << c.document;
        EXPECT_EQ(read.error().message, c.error) << c.document;
    }
}

// Of a line longer than 256 bytes, 80 characters on either side of the
// error, the cut ends marked.
TEST(ConfigFileText, LongLineShowsAWindowAroundTheError) {
    struct Case {
        std::string document;
        std::string error;
    };
    const std::string a79(79, 'a');
    const Case cases[] = {
        {"id = \"" + std::string(10'000'000, 'a') + "\"x\n",
         "TOML parse error at line 1, column 10000008\n"
         "  |\n"
         "1 | ..." +
             a79 + "\"x\n" + "  |" + std::string(84, ' ') +
             "^\n"
             "Error while parsing key-value pair: expected a comment or whitespace, saw 'x'\n"},
        {"x = @" + std::string(1000, 'a') + "\n",
         "TOML parse error at line 1, column 5\n"
         "  |\n"
         "1 | x = @" +
             a79 +
             "...\n"
             "  |     ^\n"
             "Error while parsing value: could not determine value type\n"},
        {"x = @" + std::string(251, 'a') + "\n",
         "TOML parse error at line 1, column 5\n"
         "  |\n"
         "1 | x = @" +
             std::string(251, 'a') +
             "\n"
             "  |     ^\n"
             "Error while parsing value: could not determine value type\n"},
    };
    for (const Case& c : cases) {
        auto read = parse_config_text(c.document);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().message, c.error) << c.document.substr(0, 40);
    }
}

// ---- nesting ------------------------------------------------------------------

TEST(ConfigFileText, NestingUpToTheLimitIsRead) {
    const std::string documents[] = {
        dotted(100) + " = 1\n",
        "[" + dotted(100) + "]\n",
        "[[" + dotted(99) + "]]\n",
        "[[a]]\n" + dotted(98) + " = 1\n",
        "x = " + std::string(99, '[') + std::string(99, ']') + "\n",
        "x = " + repeated("{a = ", 49) + "1" + std::string(49, '}') + "\n",
        // A quoted part is one part, dots and all.
        repeated("\"x.y\".", 99) + "z = 1\n",
        // Brackets in strings and comments are text.
        "x = \"" + std::string(500, '[') + "\"\n# " + std::string(500, '{') + "\ny = '''\n" + std::string(500, '[') +
            "\n'''\nz = 1979-05-27 07:32:00Z\n",
    };
    for (const std::string& d : documents) {
        auto read = parse_config_text(d);
        EXPECT_TRUE(read.ok()) << d << "\n" << (read.ok() ? "" : read.error().message);
    }
}

TEST(ConfigFileText, NestingPastTheLimitIsRefused) {
    struct Case {
        std::string document;
        std::string error;
    };
    const std::string a_dot_80 = repeated("a.", 80);
    const Case cases[] = {
        {dotted(101) + " = 1\n",
         "TOML parse error at line 1, column 201\n  |\n1 | " + dotted(101) + " = 1\n  |" + std::string(201, ' ') +
             "^\n" + std::string(kTooDeep)},
        // However long the key.
        {dotted(250'000) + " = 1\n",
         "TOML parse error at line 1, column 201\n  |\n1 | ..." + a_dot_80 + "...\n  |" + std::string(84, ' ') +
             "^\n" + std::string(kTooDeep)},
        {"[" + dotted(101) + "]\n",
         "TOML parse error at line 1, column 202\n  |\n1 | [" + dotted(101) + "]\n  |" + std::string(202, ' ') +
             "^\n" + std::string(kTooDeep)},
        // The array of tables is the level past its name.
        {"[[" + dotted(100) + "]]\n",
         "TOML parse error at line 1, column 1\n  |\n1 | [[" + dotted(100) + "]]\n  | ^\n" + std::string(kTooDeep)},
        {"[[a]]\n" + dotted(99) + " = 1\n",
         "TOML parse error at line 2, column 197\n  |\n2 | " + dotted(99) + " = 1\n  |" + std::string(197, ' ') +
             "^\n" + std::string(kTooDeep)},
        {"x = " + std::string(100, '[') + std::string(100, ']') + "\n",
         "TOML parse error at line 1, column 104\n  |\n1 | x = " + std::string(100, '[') + std::string(100, ']') +
             "\n  |" + std::string(104, ' ') + "^\n" + std::string(kTooDeep)},
        {"x=" + repeated("{a=", 50) + "1" + std::string(50, '}') + "\n",
         "TOML parse error at line 1, column 151\n  |\n1 | x=" + repeated("{a=", 50) + "1" + std::string(50, '}') +
             "\n  |" + std::string(151, ' ') + "^\n" + std::string(kTooDeep)},
        // A fault before that point is still the one reported.
        {"id = @\n" + dotted(101) + " = 1\n",
         "TOML parse error at line 1, column 6\n"
         "  |\n"
         "1 | id = @\n"
         "  |      ^\n"
         "Error while parsing value: could not determine value type\n"},
        {"x = [1 2 " + std::string(100, '[') + "\n",
         "TOML parse error at line 1, column 8\n  |\n1 | x = [1 2 " + std::string(100, '[') +
             "\n  |        ^\n"
             "Error while parsing array: expected comma or closing ']', saw '2'\n"},
        // The look goes on past that point, for what the line shows.
        {"x = {a = " + std::string(101, '[') + std::string(101, ']') + ", authorization = 'u:p'}\n",
         "TOML parse error at line 1, column 107\n  |\n1 | x = {a = " + std::string(101, '[') +
             std::string(101, ']') + ", authorization = ********\n  |" + std::string(107, ' ') + "^\n" +
             std::string(kTooDeep)},
        // Inside a credential, the place is its start.
        {"authorization = " + std::string(101, '[') + "\n",
         "TOML parse error at line 1, column 17\n"
         "  |\n"
         "1 | authorization = ********\n"
         "  |                 ^^^^^^^^\n" +
             std::string(kTooDeep)},
    };
    for (const Case& c : cases) {
        auto read = parse_config_text(c.document);
        ASSERT_FALSE(read.ok()) << c.document.substr(0, 60);
        EXPECT_EQ(read.error().message, c.error) << c.document.substr(0, 60);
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
        EXPECT_EQ(tov::test::shown(loaded.error()), invalid_file(c.error)) << c.name;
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
    EXPECT_EQ(tov::test::shown(loaded.error()), invalid_file("Is a directory (os error 21)"));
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
