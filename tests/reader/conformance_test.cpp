// The JSON parsing test suite: each file's content stands as the "data" of
// an error reply, which is read as any JSON value by typed reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "harness/process.hpp"
#include "messages/envelope.hpp"
#include "support/text.hpp"

namespace {

const std::filesystem::path kSuite = TOVARINE_SOURCE_DIR "/tests/conformance/json/test_parsing";

const std::set<std::string> kJsonTextMessages = {
    "EOF while parsing a value",
    "EOF while parsing an object",
    "EOF while parsing a list",
    "EOF while parsing a string",
    "expected `:`",
    "expected `,` or `}`",
    "expected `,` or `]`",
    "expected ident",
    "expected value",
    "key must be a string",
    "trailing comma",
    "trailing characters",
    "invalid escape",
    "invalid number",
    "number out of range",
    "invalid unicode code point",
    "control character (\\u0000-\\u001F) found while parsing a string",
    "lone leading surrogate in hex escape",
    "unexpected end of hex escape",
    "recursion limit exceeded",
};

std::string read_file(const std::filesystem::path& p) { return tov::test::read_file(p.string()); }

// "ok" or the message without its position.
std::string verdict(const std::string& data) {
    const std::string body = R"({"jsonrpc":"2.0","error":{"code":1,"message":"m","data":)" + data + R"(},"id":1})";
    auto r = tov::read_reply_null_result(body);
    return r.ok() ? "ok" : r.error().message;
}

std::vector<std::filesystem::path> suite_files(std::string_view prefix) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(kSuite))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Conformance, AcceptedFilesPass) {
    const auto files = suite_files("y_");
    ASSERT_EQ(files.size(), 95u);
    for (const auto& f : files) EXPECT_EQ(verdict(read_file(f)), "ok") << f.filename();
}

TEST(Conformance, RefusedFilesFailOnTheText) {
    const auto files = suite_files("n_");
    ASSERT_EQ(files.size(), 188u);
    for (const auto& f : files) {
        const std::string v = verdict(read_file(f));
        EXPECT_TRUE(kJsonTextMessages.count(v) == 1) << f.filename() << ": " << v;
    }
}

// The files whose verdict the suite leaves open. The reader is given the
// reply text, which the HTTP client has already made UTF-8 by replacing
// every invalid sequence, so each file is judged raw and after that
// replacement.
struct Decision {
    std::string_view raw;
    std::string_view replaced;
    std::string_view why;
};

const std::map<std::string, Decision> kDecisions = {
    // Numbers: one beyond the range of a double is refused; one too small
    // reads as zero; an integer beyond 64 bits reads as a double.
    {"i_number_double_huge_neg_exp.json", {"ok", "ok", "too small: zero"}},
    {"i_number_huge_exp.json", {"number out of range", "number out of range", "beyond a double"}},
    {"i_number_neg_int_huge_exp.json", {"number out of range", "number out of range", "beyond a double"}},
    {"i_number_pos_double_huge_exp.json", {"number out of range", "number out of range", "beyond a double"}},
    {"i_number_real_neg_overflow.json", {"number out of range", "number out of range", "beyond a double"}},
    {"i_number_real_pos_overflow.json", {"number out of range", "number out of range", "beyond a double"}},
    {"i_number_real_underflow.json", {"ok", "ok", "too small: zero"}},
    {"i_number_too_big_neg_int.json", {"ok", "ok", "read as a double"}},
    {"i_number_too_big_pos_int.json", {"ok", "ok", "read as a double"}},
    {"i_number_very_big_negative_int.json", {"ok", "ok", "read as a double"}},
    // Escapes must name Unicode characters: surrogates only in pairs.
    {"i_object_key_lone_2nd_surrogate.json", {"lone leading surrogate in hex escape", "lone leading surrogate in hex escape", "lone low surrogate"}},
    {"i_string_1st_surrogate_but_2nd_missing.json", {"unexpected end of hex escape", "unexpected end of hex escape", "high surrogate alone"}},
    {"i_string_1st_valid_surrogate_2nd_invalid.json", {"lone leading surrogate in hex escape", "lone leading surrogate in hex escape", "no low surrogate"}},
    {"i_string_incomplete_surrogate_and_escape_valid.json", {"unexpected end of hex escape", "unexpected end of hex escape", "high surrogate alone"}},
    {"i_string_incomplete_surrogate_pair.json", {"lone leading surrogate in hex escape", "lone leading surrogate in hex escape", "no low surrogate"}},
    {"i_string_incomplete_surrogates_escape_valid.json", {"lone leading surrogate in hex escape", "lone leading surrogate in hex escape", "no low surrogate"}},
    {"i_string_invalid_lonely_surrogate.json", {"unexpected end of hex escape", "unexpected end of hex escape", "high surrogate alone"}},
    {"i_string_invalid_surrogate.json", {"unexpected end of hex escape", "unexpected end of hex escape", "high surrogate alone"}},
    {"i_string_inverted_surrogates_U+1D11E.json", {"lone leading surrogate in hex escape", "lone leading surrogate in hex escape", "pair in the wrong order"}},
    {"i_string_lone_second_surrogate.json", {"lone leading surrogate in hex escape", "lone leading surrogate in hex escape", "lone low surrogate"}},
    // Raw bytes that are no UTF-8: refused raw, replaced by U+FFFD before
    // they ever reach the reader.
    {"i_string_UTF-8_invalid_sequence.json", {"invalid unicode code point", "ok", "invalid UTF-8"}},
    {"i_string_UTF8_surrogate_U+D800.json", {"invalid unicode code point", "ok", "encoded surrogate"}},
    {"i_string_invalid_utf-8.json", {"invalid unicode code point", "ok", "invalid UTF-8"}},
    {"i_string_iso_latin_1.json", {"invalid unicode code point", "ok", "Latin-1 byte"}},
    {"i_string_lone_utf8_continuation_byte.json", {"invalid unicode code point", "ok", "continuation byte"}},
    {"i_string_not_in_unicode_range.json", {"invalid unicode code point", "ok", "beyond U+10FFFF"}},
    {"i_string_overlong_sequence_2_bytes.json", {"invalid unicode code point", "ok", "overlong"}},
    {"i_string_overlong_sequence_6_bytes.json", {"invalid unicode code point", "ok", "overlong"}},
    {"i_string_overlong_sequence_6_bytes_null.json", {"invalid unicode code point", "ok", "overlong"}},
    {"i_string_truncated-utf-8.json", {"invalid unicode code point", "ok", "truncated"}},
    // Only UTF-8 is read, and a byte-order mark is no blank.
    {"i_string_UTF-16LE_with_BOM.json", {"expected value", "expected value", "UTF-16"}},
    {"i_string_utf16BE_no_BOM.json", {"expected value", "expected value", "UTF-16"}},
    {"i_string_utf16LE_no_BOM.json", {"expected value", "expected value", "UTF-16"}},
    {"i_structure_UTF-8_BOM_empty_object.json", {"expected value", "expected value", "byte-order mark"}},
    // Typed reading allows 127 open containers; the data member is typed.
    {"i_structure_500_nested_arrays.json", {"recursion limit exceeded", "recursion limit exceeded", "nesting budget"}},
};

TEST(Conformance, OpenFilesAsDecided) {
    const auto files = suite_files("i_");
    ASSERT_EQ(files.size(), kDecisions.size());
    for (const auto& f : files) {
        const auto it = kDecisions.find(f.filename().string());
        ASSERT_NE(it, kDecisions.end()) << f.filename();
        const std::string raw = read_file(f);
        EXPECT_EQ(verdict(raw), it->second.raw) << f.filename() << " (" << it->second.why << ")";
        EXPECT_EQ(verdict(tov::text::utf8_lossy(raw)), it->second.replaced) << f.filename() << " (" << it->second.why << ")";
    }
}

// A member a record does not have takes no nesting budget.
TEST(Conformance, DeepArraysPassWhenSkipped) {
    const std::string data = read_file(kSuite / "i_structure_500_nested_arrays.json");
    const std::string body = R"({"jsonrpc":"2.0","error":{"code":1,"message":"m","x":)" + data + R"(},"id":1})";
    EXPECT_TRUE(tov::read_reply_null_result(body).ok());
}

}  // namespace
