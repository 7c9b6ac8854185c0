// Properties of the 109 stored long-help documents: size, line ends, the
// template's heading, stability marker, Inputs table, example requests and
// example responses.
#include "catalogue/long_help.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "catalogue/display_width.hpp"
#include "doc_reading.hpp"
#include "json_tree.hpp"
#include "messages/params.hpp"

namespace {

using namespace longhelp_test;
using tov::Method;

// ---- what each method's document must say --------------------------------

constexpr std::string_view kStable = "#### 🟢 Stable";
constexpr std::string_view kIncomplete = "#### 🟡 Incomplete";
constexpr std::string_view kUnstable = "#### 🔴 Unstable";

// A method named neither here nor in kUnstableMethods is expected to be Incomplete, so a new
// method needs an entry here only once its document carries the Stable marker.
constexpr std::string_view kStableMethods[] = {
    "collection_brief_artists", "collection_brief_albums", "collection_brief_songs",
    "collection_entries", "collection_perf", "collection_health", "collection_resource_size",
    "daemon_remove_cache", "daemon_seen_ips", "state_queue_key", "state_queue_entry",
    "state_playing", "state_repeat", "state_runtime", "state_volume",
    "key_entry", "key_artist_entries", "key_album_entries", "key_other_entries",
    "map_entry", "map_artist_entries", "map_album_entries", "current_entry", "rand_entry",
    "search_entry", "repeat", "volume", "volume_up", "volume_down",
    "playlist_new", "playlist_remove", "playlist_clone", "playlist_get_index",
    "playlist_remove_index", "playlist_add_key_artist", "playlist_add_key_album",
    "playlist_add_key_song", "playlist_add_map_artist", "playlist_add_map_album",
    "playlist_add_map_song", "playlist_single", "playlist_brief", "playlist_full",
};
constexpr std::string_view kUnstableMethods[] = {
    "daemon_config", "daemon_methods", "daemon_no_auth_rpc", "daemon_no_auth_rest",
};

// The heading is compared with the third line of a document and the sentence with the fourth, so
// both must match byte for byte, backticks and link included.
struct MarkerCase {
    std::string_view heading;
    std::string_view sentence;
};
constexpr MarkerCase kMarkers[] = {
    {kStable, "This API is [stable](../../api-stability/marker.md) since `rarodozad v1.0.0`."},
    {kIncomplete, "This API's output may have [additions](../../api-stability/marker.md) in the future."},
    {kUnstable, "This API's output may be [changed](../../api-stability/marker.md) in the future."},
};

// Looks the name up by exact text, the stable list first, and falls through to Incomplete. The
// returned view refers to one of the constants above, so it stays valid for the whole run.
std::string_view expected_marker(std::string_view name) {
    for (auto m : kStableMethods)
        if (m == name) return kStable;
    for (auto m : kUnstableMethods)
        if (m == name) return kUnstable;
    return kIncomplete;
}

// Field names of each method's parameter record, in record order.
template <class R>
std::vector<std::string_view> names_of() {
    std::vector<std::string_view> out;
    // The fold over the tuple's descriptors runs left to right, which keeps record order; a record
    // without fields gives an empty vector. Each descriptor is a copy, so its name has to refer to
    // storage that outlives it.
    std::apply([&](auto... f) { (out.push_back(f.name), ...); }, R::fields());
    return out;
}
// The table is built on the first call, one entry for each METHOD line, and is indexed by the
// method's number. That works only while methods.def lists the methods in the order of the
// enumeration: its third line must belong to the method numbered 2.
const std::vector<std::string_view>& record_fields(Method m) {
    static const std::vector<std::string_view> kFields[] = {
#define METHOD(name, Camel, Record, result) names_of<tov::params::Record>(),
#include "messages/methods.def"
#undef METHOD
    };
    return kFields[static_cast<std::size_t>(m)];
}

// Whether a JSON value from an example request is a value the field's type
// takes (and the command line accepts): `why` names the first mismatch.
bool is_unsigned_text(const std::string& t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           (t == "0" || t[0] != '0');
}
// The branch is chosen at compile time by the field's type, and `why` is written only on a
// mismatch. A new field type needs its own branch before the last one, which takes whatever is
// left to be an optional.
template <class T>
bool value_fits(const Json& v, std::string& why) {
    if constexpr (std::is_same_v<T, bool>) {
        if (v.kind == Json::Kind::Bool) return true;
        why = "not a boolean";
    } else if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, std::uint32_t> ||
                         std::is_same_v<T, std::uint8_t>) {
        // Every one-byte field is a percentage: 0 to 100 on the command line.
        constexpr std::uint64_t kMax = std::is_same_v<T, std::uint8_t> ? 100 : std::numeric_limits<T>::max();
        // The order of these tests matters: std::stoull throws on text without digits and on
        // values out of range, so it runs last. Twenty-digit texts have equal length and therefore
        // compare as numbers do: "18446744073709551616" is greater in its last digit and stops
        // before the conversion. For a one-byte field "101" converts, then fails against 100.
        if (v.kind == Json::Kind::Number && is_unsigned_text(v.text) && v.text.size() <= 20 &&
            (v.text.size() < 20 || v.text <= "18446744073709551615") && std::stoull(v.text) <= kMax)
            return true;
        why = "not an unsigned number in range";
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (v.kind == Json::Kind::String) return true;
        why = "not a string";
    } else if constexpr (std::is_same_v<T, tov::params::Paths>) {
        // An empty list fails, and so does a list with an empty path in it; both count as "not a
        // list of paths".
        if (v.kind == Json::Kind::Array && !v.items.empty() &&
            std::all_of(v.items.begin(), v.items.end(),
                        [](const Json& i) { return i.kind == Json::Kind::String && !i.text.empty(); }))
            return true;
        why = "not a list of paths";
    } else if constexpr (tov::ParamEnum<T>) {
        // The words come from the same parse_enum that the program offers for the type, so no
        // second list has to be kept here.
        if (v.kind == Json::Kind::String && tov::parse_enum<T>(v.text).ok()) return true;
        why = "not one of the enumeration's words";
    } else {
        // Null stands for an optional that is not given. Any other value is judged by the
        // contained type, so 5 for an optional 32-bit number goes through the unsigned branch, and
        // `why` then carries that branch's text.
        if (v.kind == Json::Kind::Null) return true;
        return value_fits<typename T::value_type>(v, why);  // an optional field
    }
    return false;
}
// Gives "" when every field of the record is present and fits, otherwise the first mismatch as the
// field's name, a colon and the reason. It goes from the record to the JSON only, so a member that
// the record lacks is not noticed here; the caller compares the name lists for that.
template <class R>
std::string params_mismatch(const Json& params) {
    std::string out;
    std::apply(
        [&](auto... f) {
            auto one = [&](auto field) {
                using T = typename decltype(field)::Type;
                const Json* v = params.find(field.name);
                std::string why;
                // Once `out` is set the remaining fields are skipped, which keeps the first
                // mismatch. The null test has to come before the dereference, and `why` stays
                // empty for a missing field, hence the separate "missing" below.
                if (out.empty() && (!v || !value_fits<T>(*v, why)))
                    out = std::string(field.name) + ": " + (v ? why : "missing");
            };
            (one(f), ...);
            (void)one;  // records without fields
        },
        R::fields());
    return out;
}
using ParamsCheck = std::string (*)(const Json&);
// Turns a method number known only at run time into the params_mismatch instance for its record.
// Like the table in record_fields, it relies on methods.def following the order of the
// enumeration.
constexpr ParamsCheck kParamsChecks[] = {
#define METHOD(name, Camel, Record, result) &params_mismatch<tov::params::Record>,
#include "messages/methods.def"
#undef METHOD
};

// ---- the tests ---------------------------------------------------------------

class LongHelp : public ::testing::TestWithParam<std::size_t> {
protected:
    // The test parameter is the method's number, from 0 to kMethodCount - 1; the other accessors
    // all go through this cast.
    Method method() const { return static_cast<Method>(GetParam()); }
    std::string_view name() const { return tov::method_name(method()); }
    std::string_view doc() const { return tov::long_help_markdown(method()); }
    std::vector<std::string> lines() const { return split_lines(doc()); }
};

TEST_P(LongHelp, IsStoredWithinTheSizeLimits) {
    // Stops here when the document is empty, so that a missing one gives a single failure with the
    // method's name and not a size failure as well.
    ASSERT_FALSE(doc().empty()) << "no document for " << name();
    EXPECT_GE(doc().size(), 484u);
    EXPECT_LE(doc().size(), 8192u);
}

TEST_P(LongHelp, EndsEveryLineWithCrLf) {
    std::string_view d = doc();
    for (std::size_t i = 0; i < d.size(); ++i) {
        // The two checks work as a pair: each LF needs a CR before it and each CR an LF after it.
        // "\r\r\n" therefore fails at its first CR, which the LF check alone would let through.
        // The index tests come first, so neither end of the text is overrun.
        if (d[i] == '\n') {
            ASSERT_TRUE(i > 0 && d[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if (d[i] == '\r') {
            ASSERT_TRUE(i + 1 < d.size() && d[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
    // The closing fence and its line end must be the very last bytes; a blank line after them
    // fails as well as a missing CRLF.
    EXPECT_TRUE(d.ends_with("```\r\n")) << "the text ends with the closing line of a code block";
}

TEST_P(LongHelp, FollowsTheTemplateHead) {
    auto l = lines();
    ASSERT_GE(l.size(), 8u);
    EXPECT_EQ(l[0], "# " + std::string(name()));
    EXPECT_EQ(l[1], "");
    EXPECT_EQ(l[2], expected_marker(name()));
    // The sentence is chosen by the heading found in the document, not by the expected one. A
    // wrong marker with its own matching sentence thus fails once, on the heading, and a heading
    // that is none of the three has already failed above.
    for (const auto& m : kMarkers) {
        if (m.heading == l[2]) {
            EXPECT_EQ(l[3], m.sentence);
        }
    }
    EXPECT_EQ(l[4], "");
    EXPECT_EQ(l[5], "---");
    EXPECT_EQ(l[6], "");
    EXPECT_NE(l[7], "") << "the description follows the rule";
}

TEST_P(LongHelp, HasItsSectionsInTemplateOrder) {
    auto secs = sections(lines());
    // Inputs, (an extra section), Outputs, requests, responses.
    std::vector<std::string> kinds;
    // Each section is reduced to a short word so that the order can be checked by index. The
    // stability marker is a heading too, so it comes out as the first "other:" entry.
    for (const auto& s : secs) {
        if (s.heading == "#### Inputs") kinds.push_back("in");
        else if (s.heading == "#### Outputs") kinds.push_back("out");
        else if (is_request_heading(s.heading)) kinds.push_back("req");
        else if (is_response_heading(s.heading)) kinds.push_back("resp");
        else kinds.push_back("other:" + s.heading);
    }
    ASSERT_GE(kinds.size(), 4u);
    EXPECT_EQ(kinds[0], "other:" + std::string(expected_marker(name())));
    EXPECT_EQ(kinds[1], "in");
    std::size_t i = 2;
    if (kinds[i].rfind("other:", 0) == 0) ++i;  // one extra section may explain an input
    ASSERT_LT(i, kinds.size());
    EXPECT_EQ(kinds[i++], "out");
    // Each loop consumes one unbroken run. With marker, in, out, req, resp, req the second loop
    // stops at index 5 of 6, so a request after a response shows up as the size mismatch below.
    std::size_t requests = 0, responses = 0;
    while (i < kinds.size() && kinds[i] == "req") ++i, ++requests;
    while (i < kinds.size() && kinds[i] == "resp") ++i, ++responses;
    EXPECT_EQ(i, kinds.size()) << "unexpected section order";
    EXPECT_GE(requests, 1u);
    EXPECT_GE(responses, 1u);
    // Several examples are numbered from 1; a single one is not.
    auto numbering = [&](std::string_view prefix, std::size_t count) {
        // `n` counts the matching headings in document order. With one request the heading must be
        // the bare prefix; with two they must end in " 1" and " 2", so a gap, a swap or a repeated
        // number fails.
        std::size_t n = 0;
        for (const auto& s : secs) {
            // rfind with position 0 can match only at the start, which makes this a test for the
            // prefix.
            if (s.heading.rfind(prefix, 0) != 0) continue;
            ++n;
            std::string want(prefix);
            if (count > 1) want += " " + std::to_string(n);
            EXPECT_EQ(s.heading, want);
        }
    };
    numbering("#### Example Request", requests);
    numbering("#### Example Response", responses);
}

TEST_P(LongHelp, InputsListExactlyTheRecordFields) {
    auto secs = sections(lines());
    auto it = std::find_if(secs.begin(), secs.end(), [](const Section& s) { return s.heading == "#### Inputs"; });
    ASSERT_NE(it, secs.end());
    const auto& fields = record_fields(method());
    // For a record without fields there is no table to read: the only line with text in the
    // section must be `None` in backticks.
    if (fields.empty()) {
        std::vector<std::string> text;
        for (const auto& l : it->lines)
            if (!l.empty()) text.push_back(l);
        EXPECT_EQ(text, std::vector<std::string>{"`None`"});
        return;
    }
    std::vector<std::string> want(fields.begin(), fields.end());
    // Both sides are sorted, so the table may order the fields differently from the record. The
    // example requests may not; their test compares the names unsorted.
    EXPECT_EQ(sorted(table_first_column(it->lines)), sorted(want));
}

TEST_P(LongHelp, ExampleRequestsAgreeWithTheRecord) {
    const auto& fields = record_fields(method());
    for (const auto& s : sections(lines())) {
        if (!is_request_heading(s.heading)) continue;
        SCOPED_TRACE(s.heading);
        auto f = fences(s.lines);
        // The first block holds the program's command line and the second the curl command; both
        // are read by index below.
        ASSERT_EQ(f.size(), 2u);
        EXPECT_EQ(f[0].lang, "bash");
        EXPECT_EQ(f[1].lang, "bash");

        // Gives nothing when the command does not have the expected form, which is not the same as
        // an empty body; the CurlRequestBody cases show the difference.
        auto curl = curl_request_body(f[1].body);
        ASSERT_TRUE(curl) << f[1].body;
        const std::string& body = *curl;
        std::string error;
        auto request = parse_json(body, &error);
        ASSERT_TRUE(request) << error << "\n" << body;
        ASSERT_EQ(request->kind, Json::Kind::Object);
        const Json* version = request->find("jsonrpc");
        const Json* id = request->find("id");
        const Json* m = request->find("method");
        const Json* params = request->find("params");
        // These three are dereferenced below. `params` is left out because it must be null for a
        // method without fields.
        ASSERT_TRUE(version && id && m);
        EXPECT_EQ(version->text, "2.0");
        EXPECT_EQ(id->kind, Json::Kind::Number);
        EXPECT_EQ(id->text, "0");
        EXPECT_EQ(m->text, name());
        // The parser refuses repeated names and the three members above are known to be there, so
        // the exact count rules out any further member.
        EXPECT_EQ(request->members.size(), fields.empty() ? 3u : 4u);
        if (fields.empty()) {
            EXPECT_EQ(params, nullptr);
        } else {
            ASSERT_NE(params, nullptr);
            std::vector<std::string> want(fields.begin(), fields.end());
            // This check does not stop the test, so a missing member is also reported by name
            // through the value check on the next line.
            EXPECT_EQ(member_names(*params), want) << "params carry every field, in record order";
            EXPECT_EQ(kParamsChecks[static_cast<std::size_t>(method())](*params), "") << body;
        }

        // The program's command line names the same method and values.
        auto words = shell_words(f[0].body);
        ASSERT_GE(words.size(), 2u) << f[0].body;
        EXPECT_EQ(words[0], "tovarine-cli");
        EXPECT_EQ(words[1], name());
        // The second part is empty for a bare flag, which keeps it apart from a flag given an
        // empty string, as in --input "".
        std::vector<std::pair<std::string, std::optional<std::string>>> flags;
        for (std::size_t i = 2; i < words.size(); ++i) {
            ASSERT_TRUE(words[i].starts_with("--")) << words[i];
            std::pair<std::string, std::optional<std::string>> flag{words[i].substr(2), std::nullopt};
            // A following word that does not begin with "--" is this flag's value, and ++i
            // consumes it so that the loop does not take it for a flag. In `--key 0 --all` the
            // pairs are key with "0" and all without a value.
            if (i + 1 < words.size() && !words[i + 1].starts_with("--")) flag.second = words[++i];
            EXPECT_NE(std::find(fields.begin(), fields.end(), flag.first), fields.end()) << "--" << flag.first;
            flags.push_back(flag);
        }
        // Only a method without fields may lack params, and any flag given to it has already
        // failed the lookup above.
        if (!params) continue;
        for (const auto& [field, value] : params->members) {
            // Collects every use of the flag in command-line order, because a list is given by
            // repeating its flag.
            std::vector<std::optional<std::string>> given;
            for (const auto& fl : flags)
                if (fl.first == field) given.push_back(fl.second);
            switch (value.kind) {
                // A null in the request means that the flag is left out of the command line.
                case Json::Kind::Null: EXPECT_TRUE(given.empty()) << field; break;
                case Json::Kind::Bool:
                    // True is the bare flag given once, and false is its absence; a flag written
                    // with "true" or "false" after it fails the check below.
                    EXPECT_EQ(given.size(), value.boolean ? 1u : 0u) << field;
                    for (const auto& g : given) EXPECT_FALSE(g) << field << " is a flag";
                    break;
                case Json::Kind::Number:
                case Json::Kind::String:
                    // The count is asserted because given[0] is read next. Numbers keep their
                    // written text, so they compare like strings, and a bare flag holds no value
                    // and so equals neither.
                    ASSERT_EQ(given.size(), 1u) << field;
                    EXPECT_EQ(given[0], value.text) << field;
                    break;
                case Json::Kind::Array:
                    // The list ["a","b"] for a field x needs `--x a --x b`, in that order. In `--x
                    // a b` the second word is no flag and has already stopped the test above.
                    ASSERT_EQ(given.size(), value.items.size()) << field;
                    for (std::size_t k = 0; k < given.size(); ++k) EXPECT_EQ(given[k], value.items[k].text) << field;
                    break;
                case Json::Kind::Object: ADD_FAILURE() << field << " is an object"; break;
            }
        }
    }
}

TEST_P(LongHelp, ExampleResponsesAreReplyEnvelopes) {
    auto secs = sections(lines());
    auto out = std::find_if(secs.begin(), secs.end(), [](const Section& s) { return s.heading == "#### Outputs"; });
    ASSERT_NE(out, secs.end());
    auto table = table_first_column(out->lines);
    for (const auto& s : secs) {
        if (!is_response_heading(s.heading)) continue;
        SCOPED_TRACE(s.heading);
        auto f = fences(s.lines);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_TRUE(f[0].lang == "json" || f[0].lang.empty()) << f[0].lang;
        std::string error;
        auto reply = parse_json(f[0].body, &error);
        ASSERT_TRUE(reply) << error << "\n" << f[0].body;
        ASSERT_EQ(reply->kind, Json::Kind::Object);
        // The order of the three names is fixed too. This has to be an assertion, since the find
        // calls below are dereferenced without a null test.
        ASSERT_EQ(member_names(*reply), (std::vector<std::string>{"jsonrpc", "result", "id"}));
        EXPECT_EQ(reply->find("jsonrpc")->kind, Json::Kind::String);
        EXPECT_EQ(reply->find("jsonrpc")->text, "2.0");
        EXPECT_EQ(reply->find("id")->kind, Json::Kind::Number);
        EXPECT_EQ(reply->find("id")->text, "0");
        const Json& result = *reply->find("result");
        // For these methods null is the whole answer, so there are no members to hold against the
        // Outputs table.
        if (tov::method_has_null_result(method())) {
            EXPECT_EQ(result.kind, Json::Kind::Null);
            continue;
        }
        EXPECT_NE(result.kind, Json::Kind::Null);
        // Without a table the result has no documented member names, and being other than null is
        // all that is asked of it.
        if (table.empty()) continue;
        // The Outputs table names the members of the result, or of each
        // element of an unnamed array.
        auto want = sorted(table);
        // Each element must carry all the names of the table, so an optional member has to be
        // written out as null in the example, not dropped.
        if (result.kind == Json::Kind::Array) {
            EXPECT_FALSE(result.items.empty()) << "show at least one element";
            for (const auto& item : result.items) EXPECT_EQ(sorted(member_names(item)), want);
        } else {
            EXPECT_EQ(sorted(member_names(result)), want);
        }
    }
}

// A figure (every code block but those of the examples: drawings, sample
// arrays) means what its columns line up to, so it must not be wrapped at 50
// columns, the width of a help shown without a console. The examples' command
// lines and replies are copied, not read as drawings; they may wrap.
TEST_P(LongHelp, FiguresFitFiftyColumns) {
    for (const auto& s : sections(lines())) {
        if (is_request_heading(s.heading) || is_response_heading(s.heading)) continue;
        // Starts afresh in each section and flips at every fence line, so the fence lines
        // themselves are not measured.
        bool in_fence = false;
        for (const auto& line : s.lines) {
            if (line.starts_with("```")) {
                in_fence = !in_fence;
            } else if (in_fence) {
                // Measures display columns, not bytes: a box-drawing character takes three bytes
                // in UTF-8. The check does not stop the test, so one run lists every line that is
                // too wide.
                EXPECT_LE(tov::display_width(line), 50u) << s.heading << ": " << line;
            }
        }
    }
}

// The end of the range is exclusive. GoogleTest wants each parameter's name to be unique and made
// of letters, digits and underscores, so the method names have to keep to that.
INSTANTIATE_TEST_SUITE_P(AllMethods, LongHelp, ::testing::Range<std::size_t>(0, tov::kMethodCount),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(tov::method_name(static_cast<Method>(info.param)));
                         });

// ---- the test helpers themselves ---------------------------------------------

struct WordsCase {
    std::string_view line;
    std::vector<std::string> words;
};

TEST(LongHelpHelpers, ShellWords) {
    // The doubled C++ escapes leave two backslashes in the command line, which the shell rules
    // reduce to one. A run of blanks gives no empty word, but a pair of quotes with nothing inside
    // does.
    const WordsCase cases[] = {
        {"tovarine-cli key_artist --key 0", {"tovarine-cli", "key_artist", "--key", "0"}},
        {"a --artist \"Luna Vale\"", {"a", "--artist", "Luna Vale"}},
        {"a --paths C:\\\\Users\\\\Music", {"a", "--paths", "C:\\Users\\Music"}},
        {"a 'x \"y\"'  b", {"a", "x \"y\"", "b"}},
        {"a --input \"\"", {"a", "--input", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(shell_words(c.line), c.words) << c.line;
}

struct CurlCase {
    std::string_view command;
    std::optional<std::string> body;
};

TEST(LongHelpHelpers, CurlRequestBody) {
    // The body '' is accepted and empty, whereas an unclosed quote, another port or -d ahead of
    // the address gives nothing at all.
    const CurlCase cases[] = {
        {"curl http://127.0.0.1:18425 -d '{\"a\":1}'", "{\"a\":1}"},
        {"curl http://127.0.0.1:18425 -d ''", ""},
        {"curl http://127.0.0.1:18425 -d '", std::nullopt},
        {"curl http://127.0.0.1:18425 -d '{}", std::nullopt},
        {"curl http://127.0.0.1:18426 -d '{}'", std::nullopt},
        {"curl -d '{}' http://127.0.0.1:18425", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(curl_request_body(c.command), c.body) << c.command;
}

struct JsonCase {
    std::string_view text;
    bool ok;
};

TEST(LongHelpHelpers, JsonSyntax) {
    const JsonCase cases[] = {
        {R"({"a":[1,-2.5e3,true,false,null,"\u00e9\n"]})", true},
        {" {} ", true},
        {R"({"a":1,})", false},
        {R"({"a":1,"a":2})", false},
        {R"([1 2])", false},
        {R"({"a":01})", false},
        {R"("tab	in string")", false},
        {R"({"a":1} x)", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_json(c.text).has_value(), c.ok) << c.text;
}

}  // namespace
