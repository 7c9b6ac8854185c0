// From the command line to the method value: every flag of every method
// reaches its record member, and the readings the catalogue promises.
#include "catalogue/read_method.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "catalogue/subcommands.hpp"
#include "cli/command_line.hpp"

namespace {

using tov::Method;
using tov::MethodCall;
namespace params = tov::params;

// Answers false whatever number it is given, so the answer is the same wherever the tests run.
bool no_colour(int) { return false; }

// The views borrow the characters of `words`, so the strings must stay alive and unchanged while
// the command line is read.
tov::Result<tov::cli::Cli, tov::cli::Stop> read(const std::vector<std::string>& words) {
    std::vector<std::string_view> views(words.begin(), words.end());
    return tov::cli::args_read_command_line(views, "tovarine-cli", no_colour);
}

// Reads a line that is expected to name a method. ADD_FAILURE is used because the fatal ASSERT
// macros need a function returning void. The test therefore goes on after a failure with the
// parameterless fallback, on which std::get for any other record throws std::bad_variant_access.
MethodCall call_of(const std::vector<std::string>& words) {
    auto cli = read(words);
    if (!cli.ok()) {
        ADD_FAILURE() << "stopped: " << cli.error().err << cli.error().out;
        return MethodCall{Method::collection_new, params::NoParams{}};
    }
    if (!cli->method) {
        ADD_FAILURE() << "no method";
        return MethodCall{Method::collection_new, params::NoParams{}};
    }
    // The method is a part of the local `cli`, not a local itself, so without std::move the return
    // would copy it.
    return std::move(*cli->method);
}

// ---- every method, every flag ---------------------------------------------

// A value for field number i of each type, different from the type's zero.
template <class T>
struct Sample;
// In each Sample, text(i) and value(i) must describe the same value: for i = 2 the line carries
// "1002" and the record must hold 1002. Because i goes into the number, two fields of this type in
// one record get different values, and a swap between them shows.
template <>
struct Sample<std::uint64_t> {
    static std::vector<std::string> text(std::size_t i) { return {std::to_string(1000 + i)}; }
    static std::uint64_t value(std::size_t i) { return 1000 + i; }
};
// 4000000000 lies above the signed 32-bit maximum of 2147483647 but below 4294967295, so a reading
// that went through a signed 32-bit integer would show.
template <>
struct Sample<std::uint32_t> {
    static std::vector<std::string> text(std::size_t i) { return {std::to_string(4000000000u + i)}; }
    static std::uint32_t value(std::size_t i) { return static_cast<std::uint32_t>(4000000000u + i); }
};
// 90 + i fits in eight bits up to i = 165. Beyond that the text would say 256 while the cast wraps
// to 0, and the two would no longer agree.
template <>
struct Sample<std::uint8_t> {
    static std::vector<std::string> text(std::size_t i) { return {std::to_string(90 + i)}; }
    static std::uint8_t value(std::size_t i) { return static_cast<std::uint8_t>(90 + i); }
};
// The blank inside the sample also checks that one word of the command line stays one value.
template <>
struct Sample<std::string> {
    static std::vector<std::string> text(std::size_t i) { return {"text " + std::to_string(i)}; }
    static std::string value(std::size_t i) { return "text " + std::to_string(i); }
};
// The repeated "/b" shows that duplicates are kept and that nothing is sorted. The list must read
// the same in both directions: words_for gives each path its own flag and then reverses the flags,
// so "/b", "a", "b" would arrive as "b", "a", "/b" and fail the comparison.
template <>
struct Sample<params::Paths> {
    static std::vector<std::string> text(std::size_t) { return {"/b", "a", "/b"}; }
    static params::Paths value(std::size_t) { return {"/b", "a", "/b"}; }
};
// The enum samples ignore the index: each is a fixed pair of the word on the line and the
// enumerator it must become.
template <>
struct Sample<tov::Append> {
    static std::vector<std::string> text(std::size_t) { return {"index"}; }
    static tov::Append value(std::size_t) { return tov::Append::Index; }
};
template <>
struct Sample<tov::RepeatMode> {
    static std::vector<std::string> text(std::size_t) { return {"queue"}; }
    static tov::RepeatMode value(std::size_t) { return tov::RepeatMode::Queue; }
};
template <>
struct Sample<tov::SeekKind> {
    static std::vector<std::string> text(std::size_t) { return {"absolute"}; }
    static tov::SeekKind value(std::size_t) { return tov::SeekKind::Absolute; }
};
template <>
struct Sample<tov::SearchKind> {
    static std::vector<std::string> text(std::size_t) { return {"top5"}; }
    static tov::SearchKind value(std::size_t) { return tov::SearchKind::Top5; }
};

// Strips std::optional from a field type, so that Sample needs a specialization for the plain type
// only, and tells whether the field may be left out.
template <class T>
struct Unwrap {
    using type = T;
    static constexpr bool optional = false;
};
template <class T>
struct Unwrap<std::optional<T>> {
    using type = T;
    static constexpr bool optional = true;
};

// The words that give every field its sample (or only the required ones).
template <class Record>
std::vector<std::string> words_for(std::string_view method, bool all) {
    std::vector<std::string> w{std::string(method)};
    // Counts the fields in declared order. check_record counts the same way, and both must give a
    // field the same number, or the expected value is not the one that was sent.
    std::size_t i = 0;
    std::apply(
        [&](const auto&... f) {
            // Runs once for each field through the comma fold below. A record without fields
            // expands the fold to nothing, and the cast to void then keeps the lambda from being
            // reported as unused.
            auto one = [&](const auto& field) {
                using T = typename std::decay_t<decltype(field)>::Type;
                const std::string flag = "--" + std::string(field.name);
                // A bool field is a flag without a value: its presence means true. It is left out
                // of the short line, where check_record expects false.
                if constexpr (std::is_same_v<T, bool>) {
                    if (all) w.push_back(flag);
                } else {
                    // A skipped optional field still uses up its number. If field 1 is left out, a
                    // 64-bit field 2 is still sent as 1002, as check_record expects. The comma
                    // with void() keeps the lambda's return type void.
                    if (Unwrap<T>::optional && !all) return ++i, void();
                    // The flag is repeated before each word, so the path sample becomes --paths /b
                    // --paths a --paths /b.
                    for (const auto& t : Sample<typename Unwrap<T>::type>::text(i)) {
                        w.push_back(flag);
                        w.push_back(t);
                    }
                }
                ++i;
            };
            (void)one;
            (one(f), ...);
        },
        Record::fields());
    // The flags go in reverse: order on the line does not matter.
    if (w.size() > 1) {
        std::vector<std::string> reversed{w[0]};
        // Each group is a flag with the value that follows it, so reversing the groups does not
        // tear a value from its flag: "m --x 1000 --y" becomes "m --y --x 1000". This relies on a
        // flag standing first after the method name and on no sample value starting with "--".
        std::vector<std::vector<std::string>> groups;
        for (std::size_t k = 1; k < w.size(); ++k) {
            if (w[k].starts_with("--")) groups.push_back({w[k]});
            else groups.back().push_back(w[k]);
        }
        for (auto it = groups.rbegin(); it != groups.rend(); ++it)
            for (auto& s : *it) reversed.push_back(s);
        w = reversed;
    }
    return w;
}

// The counterpart of words_for: walks the same field list and compares each member, reached
// through its member pointer, with the sample for its number. `all` must be the value the words
// were built with.
template <class Record>
void check_record(const Record& record, bool all) {
    std::size_t i = 0;
    std::apply(
        [&](const auto&... f) {
            auto one = [&](const auto& field) {
                using T = typename std::decay_t<decltype(field)>::Type;
                SCOPED_TRACE(std::string(field.name));
                const auto& got = record.*(field.member);
                if constexpr (std::is_same_v<T, bool>) {
                    EXPECT_EQ(got, all);
                } else if constexpr (Unwrap<T>::optional) {
                    if (all) {
                        // A fatal failure leaves only the lambda, which is enough to keep the next
                        // line from dereferencing an empty optional.
                        ASSERT_TRUE(got.has_value());
                        EXPECT_EQ(*got, Sample<typename Unwrap<T>::type>::value(i));
                    } else {
                        EXPECT_FALSE(got.has_value());
                    }
                } else {
                    EXPECT_EQ(got, Sample<T>::value(i));
                }
                ++i;
            };
            (void)one;
            (one(f), ...);
        },
        record.fields());
}

// Reads each method twice, once with every flag and once with only the required ones. The method
// is compared apart from the record, because the record type alone need not identify it. A wrong
// record type makes get_if return null, and the assertion then ends the check before the
// dereference.
template <class Record>
void check_method(Method method) {
    SCOPED_TRACE(std::string(tov::method_name(method)));
    for (bool all : {true, false}) {
        auto call = call_of(words_for<Record>(tov::method_name(method), all));
        EXPECT_EQ(call.method, method);
        const auto* record = std::get_if<Record>(&call.params);
        ASSERT_NE(record, nullptr);
        check_record(*record, all);
    }
}

TEST(ReadMethod, EveryFlagOfEveryMethodReachesItsRecordMember) {
// Each entry of the list expands to one check_method call, so a new method is covered as soon as
// it is listed. A field whose type has no Sample specialization stops the build, since the primary
// template is only declared.
#define METHOD(name, Camel, Record, result) check_method<params::Record>(Method::name);
#include "messages/methods.def"
#undef METHOD
}

// ---- the readings, one by one ---------------------------------------------

TEST(ReadMethod, Readings) {
    using params::CollectionNew;
    {
        // Without the flag the optional is empty, which differs from a list holding no paths.
        auto c = call_of({"collection_new"});
        EXPECT_FALSE(std::get<CollectionNew>(c.params).paths.has_value());
    }
    {
        // The forms "--paths A" and "--paths=B" may be mixed; values gather in the order of the
        // line, duplicates included.
        auto c = call_of({"collection_new", "--paths", "A", "--paths=B", "--paths", "A"});
        EXPECT_EQ(std::get<CollectionNew>(c.params).paths, (params::Paths{"A", "B", "A"}));
    }
    {
        // Paths are kept as the system gave them, bytes that are no UTF-8 too.
        auto c = call_of({"collection_new", "--paths", "dir\xff", "--paths", "C:\\\\Music"});
        EXPECT_EQ(std::get<CollectionNew>(c.params).paths, (params::Paths{"dir\xff", "C:\\\\Music"}));
    }
    // A leading plus is accepted, and leading zeros do not change the base: "007" is decimal 7.
    EXPECT_EQ(std::get<params::KeyArtist>(call_of({"key_artist", "--key", "+7"}).params).key, 7u);
    EXPECT_EQ(std::get<params::KeyArtist>(call_of({"key_artist", "--key", "0"}).params).key, 0u);
    EXPECT_EQ(std::get<params::KeyArtist>(call_of({"key_artist", "--key", "007"}).params).key, 7u);
    // 18446744073709551615 is 2^64 - 1, the largest value the key can hold.
    EXPECT_EQ(std::get<params::KeyAlbum>(call_of({"key_album", "--key=18446744073709551615"}).params).key,
              18446744073709551615u);
    EXPECT_EQ(std::get<params::Seek>(call_of({"seek", "--second", "18446744073709551615", "--kind", "forward"}).params)
                  .second,
              18446744073709551615u);
    EXPECT_FALSE(std::get<params::Previous>(call_of({"previous"}).params).threshold.has_value());
    EXPECT_EQ(std::get<params::Previous>(call_of({"previous", "--threshold", "3"}).params).threshold, 3u);
    EXPECT_EQ(std::get<params::Previous>(call_of({"previous", "--threshold", "4294967295"}).params).threshold,
              4294967295u);
    EXPECT_FALSE(std::get<params::Clear>(call_of({"clear"}).params).playback);
    EXPECT_TRUE(std::get<params::Clear>(call_of({"clear", "--playback"}).params).playback);
    EXPECT_EQ(std::get<params::Volume>(call_of({"volume", "--volume", "100"}).params).volume, 100u);
    EXPECT_EQ(std::get<params::VolumeUp>(call_of({"volume_up", "--up", "0"}).params).up, 0u);
    EXPECT_EQ(std::get<params::VolumeDown>(call_of({"volume_down", "--down", "+5"}).params).down, 5u);
    EXPECT_EQ(std::get<params::Skip>(call_of({"skip", "--skip", "+3"}).params).skip, 3u);
    // An empty word after a flag is a value in its own right and does not count as a missing
    // argument.
    EXPECT_EQ(std::get<params::SearchOwned>(call_of({"search", "--input", "", "--kind", "sim60"}).params).input, "");
    EXPECT_EQ(std::get<params::MapArtistOwned>(call_of({"map_artist", "--artist", ""}).params).artist, "");
    {
        auto r = std::get<params::QueueAddKeyArtist>(
            call_of({"queue_add_key_artist", "--key", "5", "--append", "back"}).params);
        EXPECT_EQ(r.key, 5u);
        EXPECT_EQ(r.append, tov::Append::Back);
        EXPECT_FALSE(r.clear);
        EXPECT_FALSE(r.play);
        EXPECT_FALSE(r.index.has_value());
        EXPECT_FALSE(r.offset.has_value());
    }
    {
        // A start beyond the end is passed on as given; reading does not compare the two fields.
        auto r = std::get<params::QueueRemoveRange>(
            call_of({"queue_remove_range", "--start", "3", "--end", "1"}).params);
        EXPECT_EQ(r.start, 3u);
        EXPECT_EQ(r.end, 1u);
        EXPECT_FALSE(r.skip);
    }
    {
        auto r = std::get<params::MapAlbumOwned>(
            call_of({"map_album", "--album", "Second", "--artist", "First"}).params);
        EXPECT_EQ(r.artist, "First");
        EXPECT_EQ(r.album, "Second");
    }
    {
        // Choosing "index" without giving --index still reads; the optional simply stays empty.
        auto r = std::get<params::PlaylistAddKeySongOwned>(
            call_of({"playlist_add_key_song", "--playlist", "p", "--key", "1", "--append", "index"}).params);
        EXPECT_EQ(r.append, tov::Append::Index);
        EXPECT_FALSE(r.index.has_value());
    }
    {
        auto r = std::get<params::PlaylistCloneOwned>(
            call_of({"playlist_clone", "--from", "same", "--to", "same"}).params);
        EXPECT_EQ(r.from, "same");
        EXPECT_EQ(r.to, "same");
    }
    // A method without parameters carries nothing.
    auto s = call_of({"state_audio"});
    EXPECT_EQ(s.method, Method::state_audio);
    EXPECT_TRUE(std::holds_alternative<params::NoParams>(s.params));
}

// Calls args_read_method directly with empty matches, so every required field is absent. At this
// level a missing `playback` is an error, whereas leaving --playback off the command line reads as
// false in the test above.
TEST(ReadMethod, Failures) {
    using Kind = tov::catalogue::ReadError::Kind;
    struct Case {
        std::optional<std::string_view> name;
        Kind kind;
        std::string_view message;
    };
    const Case cases[] = {
        {std::nullopt, Kind::MissingSubcommand, "A subcommand is required but one was not provided."},
        {"State_Audio", Kind::UnrecognizedSubcommand, "The subcommand 'State_Audio' wasn't recognized"},
        {"help", Kind::UnrecognizedSubcommand, "The subcommand 'help' wasn't recognized"},
        {"key_artist", Kind::MissingRequired, "The following required argument was not provided: key"},
        // The first missing field in declared order is the one named.
        {"map_song", Kind::MissingRequired, "The following required argument was not provided: artist"},
        {"clear", Kind::MissingRequired, "The following required argument was not provided: playback"},
    };
    for (const auto& c : cases) {
        auto r = tov::catalogue::args_read_method(c.name, tov::args::Matches{});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, c.kind);
        EXPECT_EQ(r.error().message, c.message);
    }
    // Methods without parameters do not look at the matches.
    auto ok = tov::catalogue::args_read_method("state_audio", tov::args::Matches{});
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->method, Method::state_audio);
}

TEST(ReadMethod, MismatchIsAFaultOfTheProgram) {
    const auto& key = tov::catalogue::method_subcommand(Method::key_artist).args[0];
    tov::args::Matches m;
    // The entry is built by hand with a string where `key` expects a 64-bit integer. The text "7"
    // would be a valid number, so only the stored type can cause the failure.
    m.entries.emplace_back(&key, tov::args::Value(std::in_place_type<std::string>, "7"));
    auto r = tov::catalogue::args_read_method("key_artist", std::move(m));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, tov::catalogue::ReadError::Kind::Mismatch);
    EXPECT_EQ(r.error().message,
              "Mismatch between definition and access of `key`. Could not downcast to u64, need to downcast to "
              "String");
}

}  // namespace
