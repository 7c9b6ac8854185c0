// The result types of the daemon and state methods, each read through its
// method's own reply validation: the members, their kinds and their order,
// and what each type's reading adds to the shared frame.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "replies/result_types.hpp"
#include "reply_cases.hpp"

namespace {

using tov::Method;
using replies_test::MethodCase;
using replies_test::outcome;

// A result given alone stands in {"jsonrpc":"2.0","result":RESULT}: its
// columns count the 26 bytes before it.
std::string reply(std::string_view result) {
    // The 26 bytes are the opening brace, "jsonrpc" in quotes (9), a colon, "2.0" in quotes (5), a
    // comma, "result" in quotes (8) and a colon. An empty array as the result therefore ends at
    // column 28, and null at column 30. Any change to this text shifts every column expected in
    // the tables below that go through it.
    return std::string(R"({"jsonrpc":"2.0","result":)") + std::string(result) + "}";
}

// ---- the records with many members -----------------------------------------

// A member and its value in a result that fits.
struct Member {
    // The bare name; `changed` puts the quotes around it.
    std::string_view name;
    // JSON text, put in as it stands: a string value has to carry its own quotes, while numbers,
    // null and arrays are written plainly.
    std::string_view value;
};

// One change to such a result: the member `name` (one of the type's or any
// other) comes first with `value`, or is left out; the others follow in
// declared order.
struct Change {
    // Compared with the declared names exactly, letter case included. A name that matches none of
    // them leaves the whole record in place and adds one extra member in front.
    std::string_view name;
    // JSON text as in Member. Empty means the member is left out; an empty JSON string is the two
    // quote characters and so does not count as empty here.
    std::string_view value;
    // What validation must answer for the changed result: "ok", or the full error text with its
    // line and column.
    std::string_view outcome;
};
// The empty view, which `changed` reads as "leave this member out". It gives the rows below a
// readable name for that case.
constexpr std::string_view kLeftOut;

// Builds the object form with one change. The changed member goes first so that the column of an
// error in it depends on its own text alone, not on the members around it. With the config record
// and port set to -1, the result starts with the brace, the name and colon (7 bytes) and the two
// characters of -1, so the error stands at 26 + 1 + 7 + 2 = column 36. A default Change has an
// empty name and an empty value, so it adds nothing and skips nothing.
std::string changed(std::span<const Member> members, const Change& c) {
    std::string out = "{";
    // A change to leave a member out writes nothing here; the loop below then skips the declared
    // one as well, and it is gone from the result.
    if (!c.value.empty()) out += "\"" + std::string(c.name) + "\":" + std::string(c.value);
    for (const Member& m : members) {
        // Skips the declared copy of the changed member, which would otherwise stand twice and
        // turn the row into a duplicate field error.
        if (m.name == c.name) continue;
        // At size 1 only the brace has been written, so the next member is the first and takes no
        // comma. This holds whether or not a changed member was put in front.
        if (out.size() > 1) out += ',';
        out += "\"" + std::string(m.name) + "\":" + std::string(m.value);
    }
    return out + "}";
}

// The object form with every member, unchanged.
std::string whole(std::span<const Member> members) { return changed(members, Change{}); }

// The array form: the first `count` values, in declared order.
std::string elements(std::span<const Member> members, std::size_t count) {
    // `count` must not exceed the number of members, since the indexing below has no bounds check.
    // A count of 0 gives an empty array; a count below the full number gives the short arrays that
    // the length errors are tested with.
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ',';
        out += members[i].value;
    }
    return out + "]";
}

// Runs each change on its own against the unchanged record, so rows do not build on each other and
// may stand in any order. A failing row prints its name and value and the loop goes on with the
// next.
void check(Method m, std::span<const Member> members, std::span<const Change> changes) {
    for (const Change& c : changes)
        EXPECT_EQ(outcome(m, reply(changed(members, c))), c.outcome) << c.name << " " << c.value;
}

// ---- state ---------------------------------------------------------------------

const MethodCase kPlaybackCases[] = {
    {Method::state_playing, R"({"playing":true})",
     "ok"},
    {Method::state_playing, R"([false])",
     "ok"},
    {Method::state_playing, R"([])",
     "invalid length 0, expected struct StatePlaying with 1 element at line 1 column 28"},
    {Method::state_playing, R"({"playing":"true"})",
     R"(invalid type: string "true", expected a boolean at line 1 column 43)"},
    {Method::state_playing, R"({"playing":1})",
     "invalid type: integer `1`, expected a boolean at line 1 column 38"},
    {Method::state_playing, R"({"playing":true,"extra":[1,{"a":null}]})",
     "ok"},
    {Method::state_playing, R"({"playing":true,"playing":true})",
     "duplicate field `playing` at line 1 column 51"},
    {Method::state_repeat, R"({"mode":"song"})",
     "ok"},
    {Method::state_repeat, R"({"mode":"queue"})",
     "ok"},
    {Method::state_repeat, R"({"mode":"off"})",
     "ok"},
    {Method::state_repeat, R"({"mode":{"off":null}})",
     "ok"},
    {Method::state_repeat, R"(["queue"])",
     "ok"},
    {Method::state_repeat, R"({"mode":"Off"})",
     "unknown variant `Off`, expected one of `song`, `queue`, `off` at line 1 column 39"},
    {Method::state_repeat, R"({"mode":1})",
     "expected value at line 1 column 35"},
    {Method::state_repeat, R"({"mode":null})",
     "expected value at line 1 column 35"},
    {Method::state_repeat, R"({"mode":{"Song":null}})",
     "unknown variant `Song`, expected one of `song`, `queue`, `off` at line 1 column 41"},
    {Method::state_repeat, R"({"mode":"off","mode":"off"})",
     "duplicate field `mode` at line 1 column 46"},
    {Method::state_runtime, R"([12,125,"0:12","2:05"])",
     "ok"},
    {Method::state_runtime, R"({"elapsed":4294967295,"runtime":0,"elapsed_readable":"","runtime_readable":"0:00","x":null})",
     "ok"},
    {Method::state_runtime, R"([4294967296,0,"0:00","0:00"])",
     "invalid value: integer `4294967296`, expected u32 at line 1 column 37"},
    {Method::state_runtime, R"({"elapsed":12,"runtime":125})",
     "missing field `elapsed_readable` at line 1 column 54"},
    {Method::state_runtime, R"({"elapsed":1,"runtime":2,"elapsed_readable":3,"runtime_readable":"b"})",
     "invalid type: integer `3`, expected a string at line 1 column 71"},
    {Method::state_runtime, R"({"runtime":1,"runtime":2})",
     "duplicate field `runtime` at line 1 column 48"},
    {Method::state_volume, R"({"volume":0})",
     "ok"},
    {Method::state_volume, R"({"volume":255})",
     "ok"},
    {Method::state_volume, R"({"volume":256})",
     "invalid value: integer `256`, expected u8 at line 1 column 39"},
    {Method::state_volume, R"({"volume":-1})",
     "invalid value: integer `-1`, expected u8 at line 1 column 38"},
    {Method::state_volume, R"({"volume":25.5})",
     "invalid type: floating point `25.5`, expected u8 at line 1 column 40"},
    {Method::state_volume, R"({"volume":1,"loud":true})",
     "ok"},
    {Method::state_volume, R"({"volume":1,"volume":1})",
     "duplicate field `volume` at line 1 column 46"},
};

// The columns show where each kind of error is reported. A value of the wrong type is reported at
// its last byte: for playing given as 1, 26 + 11 + 1 = 38. A duplicate is reported at the end of
// the second name, before its value is read: 26 + 25 = 51 for playing. A missing member is
// reported at the closing brace of the object. Members the type does not know are skipped whatever
// they hold. The repeat mode is taken as a plain string or as an object with the variant as its
// name and null as its value.
TEST(StateReplies, Playback) { replies_test::expect_method_results(kPlaybackCases, reply); }

// The frame's own examples hold for the real state_runtime row too.
TEST(StateReplies, RuntimeFrameExamples) {
    EXPECT_EQ(outcome(Method::state_runtime, "{\n  \"jsonrpc\":\"2.0\",\n  \"result\": [1, 2, \"x\"]\n}"),
              "invalid length 3, expected struct StateRuntime with 4 elements at line 3 column 23");
    // All four members are missing, and the one declared first is named.
    EXPECT_EQ(outcome(Method::state_runtime, R"({"jsonrpc":"2.0","result":{}})"),
              "missing field `elapsed` at line 1 column 28");
    // The frame's own names are matched in any letter case: "JSONRPC" fills the member whose
    // absence fails on the next line. The members inside a result are stricter, as the "Uptime"
    // rows of the daemon state show.
    EXPECT_EQ(outcome(Method::state_runtime, R"({"JSONRPC":"2.0","Result":[0,0,"0:00","0:00"],"ID":"x"})"), "ok");
    // This reply is written out without the helper, so the usual 26 bytes do not apply: the
    // frame's closing brace is byte 30 of the text. The result before it is read without
    // complaint, and the missing version is found at the end.
    EXPECT_EQ(outcome(Method::state_runtime, R"({"result":[0,0,"0:00","0:00"]})"),
              "missing field `jsonrpc` at line 1 column 30");
    // "ok" says that the reply is well formed, not that the daemon carried out the call. An error
    // reply fits the method even though it holds no result.
    EXPECT_EQ(outcome(Method::state_runtime, R"({"jsonrpc":"2.0","error":{"code":-32603,"message":"busy"}})"), "ok");
}

// In the object form queue_idx, song_key and song may be null or left out, while the array form
// needs all ten elements, with null written out for an absent song. The kinds and ranges are
// checked but not the sense: a queue_len of 7 beside an empty queue fits, and so does a volume of
// 101. A second song_key is a duplicate even when both are null, so null counts as given. An
// element too many is reported at its own first byte: the extra 0 is byte 50 of its result, hence
// column 76.
const MethodCase kAudioCases[] = {
    {Method::state_audio, R"({"queue":[0,1,2,3],"queue_len":4,"queue_idx":1,"playing":true,"song_key":1,"elapsed":62,"runtime":187,"repeat":"off","volume":25,"song":{"title":"Northbound","key":1,"album":0,"runtime":187,"sample_rate":44100,"track":2,"disc":1,"mime":"audio/mpeg","extension":"mp3"}})",
     "ok"},
    {Method::state_audio, R"({"queue":[],"queue_len":0,"queue_idx":null,"playing":false,"song_key":null,"elapsed":0,"runtime":0,"repeat":"off","volume":25,"song":null})",
     "ok"},
    {Method::state_audio, R"({"queue":[],"queue_len":0,"playing":false,"elapsed":0,"runtime":0,"repeat":"off","volume":25})",
     "ok"},
    {Method::state_audio, R"({"song":null,"volume":25,"repeat":"song","runtime":0,"elapsed":0,"song_key":null,"playing":false,"queue_idx":null,"queue_len":0,"queue":[]})",
     "ok"},
    {Method::state_audio, R"({"queue":[],"queue_len":7,"queue_idx":3,"playing":false,"song_key":9,"elapsed":400,"runtime":1,"repeat":{"queue":null},"volume":101})",
     "ok"},
    {Method::state_audio, R"({"queue":[1],"playing":true,"elapsed":0,"runtime":0,"repeat":"off","volume":0})",
     "missing field `queue_len` at line 1 column 104"},
    {Method::state_audio, R"({"queue":[1],"queue_len":1,"elapsed":0,"runtime":0,"repeat":"off"})",
     "missing field `playing` at line 1 column 92"},
    {Method::state_audio, R"({"song":null,"song":null})",
     "duplicate field `song` at line 1 column 45"},
    {Method::state_audio, R"({"song_key":null,"song_key":null})",
     "duplicate field `song_key` at line 1 column 53"},
    {Method::state_audio, R"({"volume":256})",
     "invalid value: integer `256`, expected u8 at line 1 column 39"},
    {Method::state_audio, R"({"elapsed":4294967295,"elapsed":0})",
     "duplicate field `elapsed` at line 1 column 57"},
    {Method::state_audio, R"({"elapsed":4294967296})",
     "invalid value: integer `4294967296`, expected u32 at line 1 column 47"},
    {Method::state_audio, R"({"repeat":"Queue"})",
     "unknown variant `Queue`, expected one of `song`, `queue`, `off` at line 1 column 43"},
    {Method::state_audio, R"({"queue_idx":-1})",
     "invalid value: integer `-1`, expected usize at line 1 column 41"},
    {Method::state_audio, R"({"song":5})",
     "invalid type: integer `5`, expected struct SongJson at line 1 column 35"},
    {Method::state_audio, R"({"song":{"title":"t"}})",
     "missing field `key` at line 1 column 47"},
    {Method::state_audio, R"([[14], 1, 0, false, 14, 0, 349, "off", 25, null])",
     "ok"},
    {Method::state_audio, R"([[14], 1, 0, false, 14, 0, 349, "off", 25])",
     "invalid length 9, expected struct StateAudio with 10 elements at line 1 column 68"},
    {Method::state_audio, R"([])",
     "invalid length 0, expected struct StateAudio with 10 elements at line 1 column 28"},
    {Method::state_audio, R"([[14], 1, 0, false, 14, 0, 349, "off", 25, null, 0])",
     "trailing characters at line 1 column 76"},
    {Method::state_audio, R"([[], 0, null, false, null, 0, 0, "off", 25, ["t",1,0,187,44100,null,null,"audio/mpeg","mp3"]])",
     "ok"},
    {Method::state_audio, R"([[], 0, null, false, null, 0, 0, "off", 25])",
     "invalid length 9, expected struct StateAudio with 10 elements at line 1 column 69"},
    {Method::state_audio, R"(5)",
     "invalid type: integer `5`, expected struct StateAudio at line 1 column 27"},
    {Method::state_audio, R"(null)",
     "invalid type: null, expected struct StateAudio at line 1 column 30"},
};

// The rows hold bare results; `reply` is passed along to put each one into the frame the columns
// are counted in.
TEST(StateReplies, Audio) { replies_test::expect_method_results(kAudioCases, reply); }

// The three queue types share one shape, a len and a list, and differ in the name of the list and
// the kind of its elements. The len is not compared with the list: 5 beside one key fits, and so
// does 0 beside three. A list under another type's name is skipped as unknown, so "keys" in a song
// queue ends in a missing "songs" at the closing brace. Errors inside an element are reported at
// the element's own value: a path of 1 in the first entry ends at 26 + 29 = 55.
const MethodCase kQueueCases[] = {
    {Method::state_queue_key, R"({"len":0,"keys":[]})",
     "ok"},
    {Method::state_queue_song, R"({"len":0,"songs":[]})",
     "ok"},
    {Method::state_queue_entry, R"({"len":0,"entries":[]})",
     "ok"},
    {Method::state_queue_key, R"({"len":5,"keys":[2896]})",
     "ok"},
    {Method::state_queue_key, R"({"len":0,"keys":[1,2,3]})",
     "ok"},
    {Method::state_queue_song, R"({"len":1,"songs":[{"title":"Northbound","key":1,"album":0,"runtime":187,"sample_rate":44100,"track":2,"disc":1,"mime":"audio/mpeg","extension":"mp3"}]})",
     "ok"},
    {Method::state_queue_entry, R"({"len":1,"entries":[{"path":"","key_artist":0,"key_album":0,"key_song":0,"artist":"a","album":"b","song":"c"}]})",
     "ok"},
    {Method::state_queue_key, R"({"keys":[1,2]})",
     "missing field `len` at line 1 column 40"},
    {Method::state_queue_key, R"({})",
     "missing field `len` at line 1 column 28"},
    {Method::state_queue_key, R"({"len":2})",
     "missing field `keys` at line 1 column 35"},
    {Method::state_queue_song, R"({"len":2})",
     "missing field `songs` at line 1 column 35"},
    {Method::state_queue_entry, R"({"len":2})",
     "missing field `entries` at line 1 column 35"},
    {Method::state_queue_song, R"({"len":2,"keys":[1,2]})",
     "missing field `songs` at line 1 column 48"},
    {Method::state_queue_key, R"({"len":1,"len":1,"keys":[1]})",
     "duplicate field `len` at line 1 column 40"},
    {Method::state_queue_entry, R"({"entries":[],"entries":[]})",
     "duplicate field `entries` at line 1 column 49"},
    {Method::state_queue_key, R"([2,[2896,2899]])",
     "ok"},
    {Method::state_queue_key, R"([2])",
     "invalid length 1, expected struct StateQueueKey with 2 elements at line 1 column 29"},
    {Method::state_queue_key, R"([])",
     "invalid length 0, expected struct StateQueueKey with 2 elements at line 1 column 28"},
    {Method::state_queue_song, R"([2])",
     "invalid length 1, expected struct StateQueueSong with 2 elements at line 1 column 29"},
    {Method::state_queue_entry, R"([])",
     "invalid length 0, expected struct StateQueueEntry with 2 elements at line 1 column 28"},
    {Method::state_queue_key, R"([2,[2896,2899],0])",
     "trailing characters at line 1 column 42"},
    {Method::state_queue_key, R"({"len":1,"keys":null})",
     "invalid type: null, expected a sequence at line 1 column 46"},
    {Method::state_queue_key, R"({"len":1,"keys":[1,"2"]})",
     R"(invalid type: string "2", expected usize at line 1 column 48)"},
    {Method::state_queue_song, R"({"len":1,"songs":[null]})",
     "invalid type: null, expected struct SongJson at line 1 column 48"},
    {Method::state_queue_entry, R"({"len":1,"entries":[null]})",
     "invalid type: null, expected struct EntryJson at line 1 column 50"},
    {Method::state_queue_entry, R"({"len":1,"entries":[{"path":1}]})",
     "invalid type: integer `1`, expected path string at line 1 column 55"},
    {Method::state_queue_key, R"({"len":-1,"keys":[]})",
     "invalid value: integer `-1`, expected usize at line 1 column 35"},
    {Method::state_queue_entry, R"(null)",
     "invalid type: null, expected struct StateQueueEntry at line 1 column 30"},
};

// One table serves all three types, so a change to how a list or a len is read shows up side by
// side for each of them.
TEST(StateReplies, Queue) { replies_test::expect_method_results(kQueueCases, reply); }

// ---- daemon ---------------------------------------------------------------------

constexpr Member kConfig[] = {
    {"ip", R"("127.0.0.1")"},
    {"port", "18425"},
    {"max_connections", "null"},
    {"exclusive_ips", "null"},
    {"sleep_on_fail", "3000"},
    {"collection_paths", R"(["/home/user/Music"])"},
    {"tls", "false"},
    {"certificate", "null"},
    {"key", "null"},
    {"rest", "true"},
    {"docs", "true"},
    {"direct_download", "false"},
    {"filename_separator", R"(" - ")"},
    {"log_level", R"("ERROR")"},
    {"watch", "true"},
    {"cache_time", "3600"},
    {"restore_audio_state", "true"},
    {"previous_threshold", "3"},
    {"media_controls", "true"},
    {"authorization", "false"},
    {"confirm_no_tls_auth", "false"},
    {"no_auth_rpc", R"(["collection_brief","state_audio"])"},
    {"no_auth_rest", "null"},
    {"no_auth_docs", "false"},
};

// The unchanged record ends at column 542, and leaving a member out moves the end by that member's
// text and comma. previous_threshold with its value 3 takes 23 bytes, so its absence is reported
// at 519; log_level takes 20, hence 522. exclusive_ips and sleep_on_fail may be left out
// altogether. Addresses must be four plain decimal numbers up to 255, with no leading zero and no
// space. The truncated "nul" is not JSON at all and fails at the comma after it, where the last
// letter was due.
const Change kConfigChanges[] = {
    {"cache_clean", "true", "ok"},
    {"previous_threshold", kLeftOut, "missing field `previous_threshold` at line 1 column 519"},
    {"log_level", R"("TRACE")", "ok"},
    {"log_level", R"("trace")", "ok"},
    {"log_level", R"({"INFO":null})", "ok"},
    {"log_level", R"("VERBOSE")", "unknown variant `VERBOSE`, expected one of `OFF`, `ERROR`, `WARN`, `INFO`, `DEBUG`, `TRACE` at line 1 column 48"},
    {"log_level", "3", "expected value at line 1 column 40"},
    {"log_level", "null", "expected value at line 1 column 40"},
    {"log_level", R"({"INFO":0})", "invalid type: integer `0`, expected unit at line 1 column 48"},
    {"log_level", kLeftOut, "missing field `log_level` at line 1 column 522"},
    {"ip", R"("127.0.0.01")", "invalid IPv4 address syntax at line 1 column 44"},
    {"ip", R"("1.2.3")", "invalid IPv4 address syntax at line 1 column 39"},
    {"ip", R"("1.2.3.4.5")", "invalid IPv4 address syntax at line 1 column 43"},
    {"ip", R"("256.1.1.1")", "invalid IPv4 address syntax at line 1 column 43"},
    {"ip", R"("127.0.0.1 ")", "invalid IPv4 address syntax at line 1 column 44"},
    {"ip", R"("0000000127.0.0.1")", "invalid IPv4 address syntax at line 1 column 50"},
    {"ip", "1", "invalid type: integer `1`, expected IPv4 address at line 1 column 33"},
    {"port", "65535", "ok"},
    {"port", "65536", "invalid value: integer `65536`, expected u16 at line 1 column 39"},
    {"port", "-1", "invalid value: integer `-1`, expected u16 at line 1 column 36"},
    {"port", "80.5", "invalid type: floating point `80.5`, expected u16 at line 1 column 38"},
    {"exclusive_ips", kLeftOut, "ok"},
    {"exclusive_ips", "[]", "ok"},
    {"exclusive_ips", R"(["10.0.0.1","0.0.0.0","10.0.0.1"])", "ok"},
    {"exclusive_ips", R"(["10.0.0.1",1])", "invalid type: integer `1`, expected IPv4 address at line 1 column 56"},
    {"exclusive_ips", "nul", "expected ident at line 1 column 47"},
    {"exclusive_ips", R"("10.0.0.1")", R"(invalid type: string "10.0.0.1", expected a sequence at line 1 column 53)"},
    {"max_connections", "null", "ok"},
    {"max_connections", "18446744073709551615", "ok"},
    {"max_connections", R"("5")", R"(invalid type: string "5", expected u64 at line 1 column 48)"},
    {"collection_paths", "null", "invalid type: null, expected a sequence at line 1 column 50"},
    {"collection_paths", "[]", "ok"},
    {"collection_paths", "[1]", "invalid type: integer `1`, expected path string at line 1 column 48"},
    {"certificate", "1", "invalid type: integer `1`, expected path string at line 1 column 42"},
    {"key", R"("C:\\certs\\key.pem")", "ok"},
    {"key", "false", "invalid type: boolean `false`, expected path string at line 1 column 38"},
    {"previous_threshold", "4294967296", "invalid value: integer `4294967296`, expected u32 at line 1 column 58"},
    {"cache_time", "4294967296", "ok"},
    {"authorization", R"("true")", R"(invalid type: string "true", expected a boolean at line 1 column 49)"},
    {"no_auth_rpc", R"(["no_such_method","no_such_method"])", "ok"},
    {"no_auth_rpc", "[1]", "invalid type: integer `1`, expected a string at line 1 column 43"},
    {"no_auth_rest", R"(["art"])", "ok"},
    {"filename_separator", "null", "invalid type: null, expected a string at line 1 column 52"},
    {"no_auth_docs", kLeftOut, "missing field `no_auth_docs` at line 1 column 521"},
    {"sleep_on_fail", kLeftOut, "ok"},
};

TEST(DaemonReplies, Config) {
    // Covers the object form member by member; the rest of this test covers the order of members,
    // the array form and results that are not a config record at all.
    check(Method::daemon_config, kConfig, kConfigChanges);
    // Any order of the members.
    std::string reversed = "{";
    // The index is unsigned, so it is tested before it is decremented: the body runs for 23 down
    // to 0 and the loop stops without using a wrapped value. The last pass, at 0, writes the
    // closing brace in place of a comma.
    for (std::size_t i = std::size(kConfig); i-- > 0;)
        reversed += "\"" + std::string(kConfig[i].name) + "\":" + std::string(kConfig[i].value) + (i > 0 ? "," : "}");
    EXPECT_EQ(outcome(Method::daemon_config, reply(reversed)), "ok");
    // The array form has no names, so this holds only while kConfig lists its members in the
    // type's declared order. A member added to the type needs its row at the same place here, and
    // the counts 24 and 23 need to follow.
    EXPECT_EQ(outcome(Method::daemon_config, reply(elements(kConfig, 24))), "ok");
    // One element short: the value of no_auth_docs is gone, and the length is reported at the
    // closing bracket.
    EXPECT_EQ(outcome(Method::daemon_config, reply(elements(kConfig, 23))),
              "invalid length 23, expected struct DaemonConfig with 24 elements at line 1 column 201");
    // An empty array is reported as a length of 0, not as a missing first member, which is what an
    // empty object gives.
    EXPECT_EQ(outcome(Method::daemon_config, reply(elements(kConfig, 0))),
              "invalid length 0, expected struct DaemonConfig with 24 elements at line 1 column 28");
    // These results are written out in full because they are not one change away from the whole
    // record. The second max_connections is a duplicate although the first was null: its name ends
    // at byte 41 of the result, hence column 67.
    const MethodCase cases[] = {
        // Declared order decides which missing member is named.
        {Method::daemon_config, R"({"ip":"1.2.3.4"})", "missing field `port` at line 1 column 42"},
        {Method::daemon_config, R"({"max_connections":null,"max_connections":1})",
         "duplicate field `max_connections` at line 1 column 67"},
        {Method::daemon_config, "null", "invalid type: null, expected struct DaemonConfig at line 1 column 30"},
        {Method::daemon_config, R"("ip")", R"(invalid type: string "ip", expected struct DaemonConfig at line 1 column 30)"},
    };
    replies_test::expect_method_results(cases, reply);
    // An error reply is accepted for this method too, here with a number as its id.
    EXPECT_EQ(outcome(Method::daemon_config, R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"no"},"id":0})"), "ok");
}

// Kept in declared order, since the array tests below take the values by position. Four of these
// members, uptime, uptime_readable, total_requests and total_connections, also make up the
// shutdown record, and the tests further down rely on that overlap.
constexpr Member kDaemonState[] = {
    {"uptime", "60"},
    {"uptime_readable", R"("1 minute")"},
    {"saving", "false"},
    {"total_requests", "12"},
    {"total_connections", "9"},
    {"current_connections", "1"},
    {"rest", "true"},
    {"docs", "true"},
    {"direct_download", "false"},
    {"authorization", "false"},
    {"version", R"("v1.0.0")"},
    {"commit", R"("0123abc")"},
    {"os", R"("Linux x64")"},
};

// The "Uptime" row fits because the name matches no declared member exactly: the object then holds
// "Uptime" as an extra beside the real "uptime". The same spelling without the real one fails, as
// a later row shows. The counters are u64, so 18446744073709551615 is the largest value that fits,
// while a negative or fractional number fails at its last character: for -3 that is 26 + 21 + 2 =
// 49.
const Change kDaemonStateChanges[] = {
    {"current_connections", "100", "ok"},
    {"os", kLeftOut, "missing field `os` at line 1 column 257"},
    {"authorization", R"("true")", R"(invalid type: string "true", expected a boolean at line 1 column 49)"},
    {"total_connections", "-3", "invalid value: integer `-3`, expected u64 at line 1 column 49"},
    {"version", "1", "invalid type: integer `1`, expected a string at line 1 column 38"},
    {"Uptime", "1", "ok"},
    {"uptime", "0", "ok"},
    {"uptime", "18446744073709551615", "ok"},
    {"uptime", "4.5", "invalid type: floating point `4.5`, expected u64 at line 1 column 39"},
    {"uptime_readable", R"("")", "ok"},
};

// The same names as in the daemon state but with other values, in the shutdown type's own declared
// order. Here total_requests is the third element, where the daemon state has saving.
constexpr Member kShutdown[] = {
    {"uptime", "4"},
    {"uptime_readable", R"("4 seconds")"},
    {"total_requests", "2"},
    {"total_connections", "2"},
};

// The "saving" row shows that a member of the daemon state is merely an extra to this type.
// Without total_connections the object is 61 bytes long, which puts the missing field at 26 + 61 =
// 87.
const Change kShutdownChanges[] = {
    {"total_connections", kLeftOut, "missing field `total_connections` at line 1 column 87"},
    {"uptime", "18446744073709551615", "ok"},
    {"uptime", "4.5", "invalid type: floating point `4.5`, expected u64 at line 1 column 39"},
    {"saving", "true", "ok"},
};

// Both records are tested together because their members overlap: each type is also given the
// other's data, in the object form and, for the shutdown type, in the array form.
TEST(DaemonReplies, StateAndShutdown) {
    check(Method::daemon_state, kDaemonState, kDaemonStateChanges);
    check(Method::daemon_shutdown, kShutdown, kShutdownChanges);

    // Kept in a variable because the text is used three times: as it stands, with an element
    // added, and as a shutdown result.
    std::string state_elements = elements(kDaemonState, 13);
    EXPECT_EQ(outcome(Method::daemon_state, reply(state_elements)), "ok");
    // Without the last value, os, the array is 69 bytes long, so its closing bracket stands at 26
    // + 69 = 95.
    EXPECT_EQ(outcome(Method::daemon_state, reply(elements(kDaemonState, 12))),
              "invalid length 12, expected struct DaemonState with 13 elements at line 1 column 95");
    // Cuts off the closing bracket and puts a fourteenth element in its place. The extra 0 is byte
    // 82 of the result, and the error points at it rather than at the bracket: 26 + 82 = 108.
    EXPECT_EQ(outcome(Method::daemon_state, reply(state_elements.substr(0, state_elements.size() - 1) + ",0]")),
              "trailing characters at line 1 column 108");
    // Element 2 of the shutdown record is "total_requests", a number.
    EXPECT_EQ(outcome(Method::daemon_shutdown, reply(state_elements)),
              "invalid type: boolean `false`, expected u64 at line 1 column 46");
    // In the object form the same data does fit the shutdown type: members are found by name, all
    // four are there, and the other nine are skipped.
    EXPECT_EQ(outcome(Method::daemon_shutdown, reply(whole(kDaemonState))), "ok");
    EXPECT_EQ(outcome(Method::daemon_shutdown, reply(elements(kShutdown, 4))), "ok");
    // Three elements take 17 bytes, so the short array ends at column 43.
    EXPECT_EQ(outcome(Method::daemon_shutdown, reply(elements(kShutdown, 3))),
              "invalid length 3, expected struct DaemonShutdown with 4 elements at line 1 column 43");
    // The shutdown record's four members are no daemon state.
    EXPECT_EQ(outcome(Method::daemon_state, reply(whole(kShutdown))),
              "missing field `saving` at line 1 column 109");

    // The first two rows are full arrays with one value of the wrong kind, which is found by its
    // position: true in the place of total_requests ends at byte 25 of the result, hence column
    // 51. The row with "Uptime" has thirteen members, yet the lower-case name is still missed, and
    // this is noticed only at the closing brace, at column 274.
    const MethodCase cases[] = {
        {Method::daemon_state, R"([60,"1 minute",false,true,9,1,true,true,false,false,"v1.0.0","0123abc","Linux x64"])",
         "invalid type: boolean `true`, expected u64 at line 1 column 51"},
        {Method::daemon_state, R"([60,"1 minute",1,12,9,1,true,true,false,false,"v1.0.0","0123abc","Linux x64"])",
         "invalid type: integer `1`, expected a boolean at line 1 column 42"},
        {Method::daemon_state, "{}", "missing field `uptime` at line 1 column 28"},
        {Method::daemon_state,
         R"({"Uptime":60,"uptime_readable":"1 minute","saving":false,"total_requests":12,"total_connections":9,)"
         R"("current_connections":1,"rest":true,"docs":true,"direct_download":false,"authorization":false,)"
         R"("version":"v1.0.0","commit":"0123abc","os":"Linux x64"})",
         "missing field `uptime` at line 1 column 274"},
        {Method::daemon_state, R"({"uptime":1,"uptime":2})", "duplicate field `uptime` at line 1 column 46"},
        {Method::daemon_state, "null", "invalid type: null, expected struct DaemonState at line 1 column 30"},
        {Method::daemon_shutdown, R"({"uptime":4,"uptime_readable":"4 seconds"})",
         "missing field `total_requests` at line 1 column 68"},
        {Method::daemon_shutdown, "null", "invalid type: null, expected struct DaemonShutdown at line 1 column 30"},
    };
    replies_test::expect_method_results(cases, reply);
}

// These three types pair a len with a list of strings, under the name methods, rpc or rest.
// Neither the len nor repeated strings are checked: "a" and its escaped form are the same string,
// and the list still fits. Names are matched by exact letter case, so "RPC" is skipped as unknown
// and rpc is reported missing at 26 + 18 = 44. A null list is an error, while an empty one fits.
const MethodCase kCountedSetCases[] = {
    {Method::daemon_methods, R"({"len":5,"methods":[]})",
     "ok"},
    {Method::daemon_methods, R"({"len":2,"methods":["b","a","b"]})",
     "ok"},
    {Method::daemon_methods, R"({"len":1,"methods":["a","\u0061"]})",
     "ok"},
    {Method::daemon_methods, R"({"len":1,"methods":"a"})",
     R"(invalid type: string "a", expected a sequence at line 1 column 48)"},
    {Method::daemon_no_auth_rest, R"({"len":1,"rest":null})",
     "invalid type: null, expected a sequence at line 1 column 46"},
    {Method::daemon_no_auth_rpc, R"({"len":1,"rpc":["a",2]})",
     "invalid type: integer `2`, expected a string at line 1 column 47"},
    {Method::daemon_methods, R"([3,["x"]])",
     "ok"},
    {Method::daemon_no_auth_rpc, R"([3,["x"]])",
     "ok"},
    {Method::daemon_no_auth_rest, R"([3,["x"]])",
     "ok"},
    {Method::daemon_methods, "[3]",
     "invalid length 1, expected struct DaemonMethods with 2 elements at line 1 column 29"},
    {Method::daemon_no_auth_rpc, "[3]",
     "invalid length 1, expected struct DaemonNoAuthRpc with 2 elements at line 1 column 29"},
    {Method::daemon_no_auth_rest, "[]",
     "invalid length 0, expected struct DaemonNoAuthRest with 2 elements at line 1 column 28"},
    {Method::daemon_methods, "[3,[],4]",
     "trailing characters at line 1 column 33"},
    {Method::daemon_methods, R"({"len":1,"len":1,"methods":[]})",
     "duplicate field `len` at line 1 column 40"},
    {Method::daemon_no_auth_rest, R"({"rest":[],"rest":[]})",
     "duplicate field `rest` at line 1 column 43"},
    {Method::daemon_methods, "{}",
     "missing field `len` at line 1 column 28"},
    {Method::daemon_no_auth_rpc, R"({"Len":1,"rpc":[]})",
     "missing field `len` at line 1 column 44"},
    {Method::daemon_no_auth_rpc, R"({"len":1,"RPC":[]})",
     "missing field `rpc` at line 1 column 44"},
    {Method::daemon_no_auth_rest, R"({"len":0,"rpc":[]})",
     "missing field `rest` at line 1 column 44"},
    {Method::daemon_methods, R"("len")",
     R"(invalid type: string "len", expected struct DaemonMethods at line 1 column 31)"},
    {Method::daemon_no_auth_rest, "null",
     "invalid type: null, expected struct DaemonNoAuthRest at line 1 column 30"},
};

// The array rows run the same text through all three types, which shows that they differ in their
// names and not in how they are laid out.
TEST(DaemonReplies, CountedSets) { replies_test::expect_method_results(kCountedSetCases, reply); }

// For these two methods the result is itself a list, so an empty array fits, where the record
// types report a length of 0. An object in its place is reported at column 26, just before its
// brace, while null is reported at its end, column 30. Each element may be an object or an array
// of two, and its errors name the element's type: in the list of three, the short last one closes
// at 26 + 40 = 66. Repeated addresses are kept as they come. An address must be an IPv4 string;
// IPv6 text, the mapped form and a bare number all fail.
const MethodCase kListCases[] = {
    {Method::daemon_remove_cache, "[]",
     "ok"},
    {Method::daemon_seen_ips, "[]",
     "ok"},
    {Method::daemon_remove_cache, "{}",
     "invalid type: map, expected a sequence at line 1 column 26"},
    {Method::daemon_seen_ips, R"({"ip":"127.0.0.1","count":1})",
     "invalid type: map, expected a sequence at line 1 column 26"},
    {Method::daemon_remove_cache, "null",
     "invalid type: null, expected a sequence at line 1 column 30"},
    {Method::daemon_remove_cache, R"([["C:\\cache\\a.jpg",0]])",
     "ok"},
    {Method::daemon_remove_cache, R"([{"path":"","bytes":0},{"path":"/c/a","bytes":18446744073709551615}])",
     "ok"},
    {Method::daemon_remove_cache, R"([{"bytes":1}])",
     "missing field `path` at line 1 column 38"},
    {Method::daemon_remove_cache, R"([{"path":"p"}])",
     "missing field `bytes` at line 1 column 39"},
    {Method::daemon_remove_cache, R"([{"path":"p","bytes":1,"path":"q"}])",
     "duplicate field `path` at line 1 column 55"},
    {Method::daemon_remove_cache, R"([{"path":1,"bytes":1}])",
     "invalid type: integer `1`, expected path string at line 1 column 36"},
    {Method::daemon_remove_cache, R"([{"path":"p","bytes":-1}])",
     "invalid value: integer `-1`, expected u64 at line 1 column 49"},
    {Method::daemon_remove_cache, R"([["p"]])",
     "invalid length 1, expected struct DaemonRemoveCacheInner with 2 elements at line 1 column 32"},
    {Method::daemon_remove_cache, R"(["p"])",
     R"(invalid type: string "p", expected struct DaemonRemoveCacheInner at line 1 column 30)"},
    {Method::daemon_seen_ips, R"([{"ip":"10.0.0.1","count":3},{"ip":"10.0.0.1","count":4}])",
     "ok"},
    {Method::daemon_seen_ips, R"([["0.0.0.0",18446744073709551615]])",
     "ok"},
    {Method::daemon_seen_ips, R"([{"ip":"010.0.0.1","count":1}])",
     "invalid IPv4 address syntax at line 1 column 44"},
    {Method::daemon_seen_ips, R"([{"ip":"10.0.1","count":1}])",
     "invalid IPv4 address syntax at line 1 column 41"},
    {Method::daemon_seen_ips, R"([{"ip":"10.0.0.1.1","count":1}])",
     "invalid IPv4 address syntax at line 1 column 45"},
    {Method::daemon_seen_ips, R"([{"ip":"10.0.0.256","count":1}])",
     "invalid IPv4 address syntax at line 1 column 45"},
    {Method::daemon_seen_ips, R"([{"ip":" 10.0.0.1","count":1}])",
     "invalid IPv4 address syntax at line 1 column 44"},
    {Method::daemon_seen_ips, R"([{"ip":"::1","count":1}])",
     "invalid IPv4 address syntax at line 1 column 38"},
    {Method::daemon_seen_ips, R"([{"ip":"::ffff:10.0.0.1","count":1}])",
     "invalid IPv4 address syntax at line 1 column 50"},
    {Method::daemon_seen_ips, R"([{"ip":167772161,"count":1}])",
     "invalid type: integer `167772161`, expected IPv4 address at line 1 column 42"},
    {Method::daemon_seen_ips, R"([{"ip":"1.2.3.4","count":-1}])",
     "invalid value: integer `-1`, expected u64 at line 1 column 53"},
    {Method::daemon_seen_ips, R"([{"count":1,"count":2}])",
     "duplicate field `count` at line 1 column 45"},
    {Method::daemon_seen_ips, R"([{"count":1}])",
     "missing field `ip` at line 1 column 38"},
    {Method::daemon_seen_ips, "[[]]",
     "invalid length 0, expected struct DaemonSeenIpsInner with 2 elements at line 1 column 29"},
    {Method::daemon_seen_ips, "[5]",
     "invalid type: integer `5`, expected struct DaemonSeenIpsInner at line 1 column 28"},
    {Method::daemon_seen_ips, R"([["1.2.3.4",1],["1.2.3.5",2],["1.2.3.6"]])",
     "invalid length 1, expected struct DaemonSeenIpsInner with 2 elements at line 1 column 66"},
    {Method::daemon_seen_ips, R"([["1.2.3.4",1],])",
     "trailing comma at line 1 column 42"},
};

// The last row of the table is a fault of JSON syntax rather than of the types: the comma is
// followed by the closing bracket, and the error stands at that bracket, 26 + 16 = 42.
TEST(DaemonReplies, Lists) { replies_test::expect_method_results(kListCases, reply); }

}  // namespace
