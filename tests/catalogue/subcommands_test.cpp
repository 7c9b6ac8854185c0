/*
 * Checks the table that describes the program's subcommands against hand-written expectations:
 * order, stability, argument groups and single arguments. Some tests walk kMethodSubcommands
 * directly, while others go through method_subcommand, so both the order of the table and the
 * lookup by Method are covered. The stability markers are also compared with the long-help
 * documents, and the plain method list is split into lines and checked for the same order. The
 * tests share no state and can run in any order.
 */
#include "catalogue/subcommands.hpp"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/long_help.hpp"
#include "catalogue/method_list.hpp"

namespace {

using tov::Method;
using tov::args::Action;
using tov::args::Stability;
using tov::catalogue::kMethodSubcommands;
using tov::catalogue::method_subcommand;

// Both ends and one entry in the middle are pinned, so an entry inserted or dropped between them
// shifts at least one of the three. Index 13 is the same position that the method list test
// expects for daemon_config.
TEST(Subcommands, InMethodOrder) {
    EXPECT_EQ(kMethodSubcommands.front().name, "collection_new");
    EXPECT_EQ(kMethodSubcommands[13].name, "daemon_config");
    EXPECT_EQ(kMethodSubcommands.back().name, "playlist_full");
}

TEST(Subcommands, StabilityMarkers) {
    std::vector<std::string_view> unstable_names;
    // The whole table is scanned instead of looking up four known names, so a further entry marked
    // unstable fails the test just as a missing one does.
    for (const auto& s : kMethodSubcommands)
        if (s.stability == Stability::Unstable) unstable_names.push_back(s.name);
    // Comparing whole vectors also fixes the order, which is that of the table.
    EXPECT_EQ(unstable_names, (std::vector<std::string_view>{"daemon_config", "daemon_methods", "daemon_no_auth_rpc",
                                                             "daemon_no_auth_rest"}));
    struct Row {
        Method method;
        std::string_view marker;
    };
    // The rows cover the three markers, with the coloured circle as part of the text.
    const Row rows[] = {
        {Method::collection_new, "🟡 Incomplete"}, {Method::collection_entries, "🟢 Stable"},
        {Method::daemon_methods, "🔴 Unstable"},   {Method::key_entry, "🟢 Stable"},
        {Method::rand_entry, "🟢 Stable"},         {Method::repeat, "🟢 Stable"},
        {Method::queue_remove_range, "🟡 Incomplete"}, {Method::playlist_full, "🟢 Stable"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(tov::args::stability_marker(method_subcommand(r.method).stability), r.marker)
            << tov::method_name(r.method);
}

// The marker each long-help document carries on its third line is the one
// the catalogue gives its method.
TEST(Subcommands, StabilityMarkersMatchTheLongHelps) {
    // The cast relies on the Method values running from 0 to kMethodCount - 1 without gaps.
    for (std::size_t i = 0; i < tov::kMethodCount; ++i) {
        const auto m = static_cast<Method>(i);
        const std::string_view doc = tov::long_help_markdown(m);
        std::size_t at = 0;
        // Each pass moves to the character after the next CR LF pair. For "a\r\nb\r\n#### x\r\n"
        // the offset goes 0, 3, 6, and 6 is where the third line starts.
        for (int line = 0; line < 2; ++line) at = doc.find("\r\n", at) + 2;
        // The second argument of substr is a length, not an end position, hence the subtraction.
        // In the example above it is 12 - 6 = 6, which gives "#### x" without its line break.
        const std::string_view third = doc.substr(at, doc.find("\r\n", at) - at);
        EXPECT_EQ(third, "#### " + std::string(tov::args::stability_marker(method_subcommand(m).stability)))
            << tov::method_name(m);
    }
}

TEST(Subcommands, ArgumentGroups) {
    struct Row {
        Method method;
        std::string_view group;
    };
    // A group name does not follow from the method name alone: map_artist gives MapArtistOwned,
    // yet current_entry gives plain CurrentEntry. A change to either form has to be made here too.
    const Row rows[] = {
        {Method::collection_new, "CollectionNew"},
        {Method::collection_brief, "CollectionBrief"},
        {Method::daemon_no_auth_rpc, "DaemonNoAuthRpc"},
        {Method::key_other_entries, "KeyOtherEntries"},
        {Method::map_artist, "MapArtistOwned"},
        {Method::current_entry, "CurrentEntry"},
        {Method::search, "SearchOwned"},
        {Method::previous, "Previous"},
        {Method::volume_up, "VolumeUp"},
        {Method::queue_add_map_song, "QueueAddMapSongOwned"},
        {Method::queue_add_rand_entry, "QueueAddRandEntry"},
        {Method::playlist_single, "PlaylistSingleOwned"},
        {Method::playlist_brief, "PlaylistBrief"},
    };
    for (const auto& r : rows) EXPECT_EQ(method_subcommand(r.method).group, r.group) << tov::method_name(r.method);
}

TEST(Subcommands, ArgumentDefinitions) {
    // A row describes one argument, found by its zero-based position in the method's argument
    // list, so reordering the arguments of a method breaks its rows.
    struct Row {
        Method method;
        std::size_t index;
        std::string_view id;
        std::string_view value_name;
        bool required;
        Action action;
        std::string_view help;
    };
    // Where the value is one of a fixed set, the value name is the list of choices joined by bars,
    // as in off|song|queue. Flags still report a value name, as the clear row shows with PLAYBACK.
    const Row rows[] = {
        {Method::collection_new, 0, "paths", "PATHS", false, Action::List,
         "Filesystem PATH(s) `rarodozad`, to use multiple PATHs, use this flag per PATH"},
        {Method::key_song_album, 0, "key", "KEY", true, Action::Value, "Song key (unsigned integer)"},
        {Method::map_entry, 2, "song", "SONG", true, Action::Value, "Song title"},
        {Method::search_entry, 1, "kind", "all|sim60|sim70|sim80|top25|top5|top1", true, Action::Value,
         "Type of search"},
        {Method::previous, 0, "threshold", "SECONDS", false, Action::Value,
         "Reset current Song if the current Song runtime (seconds) has passed this number"},
        {Method::clear, 0, "playback", "PLAYBACK", false, Action::Flag,
         "If there is a Song currently set and playing, this flag continues playback"},
        {Method::seek, 0, "kind", "forward|backward|absolute", true, Action::Value,
         "The \"type\" of seeking we should do"},
        {Method::seek, 1, "second", "SECOND", true, Action::Value, "The second to seek forward/backwards/to"},
        {Method::repeat, 0, "mode", "off|song|queue", true, Action::Value, "The repeat mode to set."},
        {Method::volume, 0, "volume", "VOLUME", true, Action::Value, "The volume % to set. Must be in-between 0..100."},
        {Method::queue_add_playlist, 5, "offset", "OFFSET", false, Action::Value,
         "Should we start at an offset within the playlist?"},
        {Method::queue_add_rand_song, 0, "append", "front|back|index", true, Action::Value,
         "In which way should we add to the queue?"},
        {Method::queue_set_index, 0, "index", "INDEX", true, Action::Value,
         "An index in the queue (1st Song is index 0, 2nd Song is index 1, etc)"},
        {Method::queue_remove_range, 2, "skip", "SKIP", false, Action::Flag,
         "This flag will skip to the next song if the range includes the current one"},
        {Method::playlist_clone, 1, "to", "TO", true, Action::Value, "The name of the new playlist"},
        {Method::playlist_add_key_album, 1, "key", "KEY", true, Action::Value, "The album key"},
        {Method::playlist_add_map_song, 5, "index", "INDEX", false, Action::Value,
         "If the `index` append option was picked, this will be index used"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(tov::method_name(r.method)) + " #" + std::to_string(r.index));
        const auto& args = method_subcommand(r.method).args;
        // The index is used right below, so a list that is too short has to end the test here
        // instead of being read past its end.
        ASSERT_LT(r.index, args.size());
        const auto& a = args[r.index];
        EXPECT_EQ(a.id, r.id);
        EXPECT_EQ(tov::args::value_name(a), r.value_name);
        EXPECT_EQ(a.required, r.required);
        EXPECT_EQ(a.action, r.action);
        EXPECT_EQ(a.help, r.help);
        // Zero stands for no short letter; these arguments have the long form alone.
        EXPECT_EQ(a.short_flag, 0);
    }
}

TEST(MethodList, OneNamePerLineInMethodOrder) {
    const std::string_view list = tov::catalogue::method_list_text();
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The start moves one past each line break. For "a\nb\n" it goes 0, 2, 4 and the lines are "a"
    // and "b"; text after the last break would not be collected.
    for (std::size_t nl; (nl = list.find('\n', start)) != std::string_view::npos; start = nl + 1)
        lines.push_back(list.substr(start, nl - start));
    // With unfinished text at the end, start would stay below the size.
    EXPECT_EQ(start, list.size());  // ends with a line break
    // This must stop the test on a wrong count, because the checks below index up to 108.
    ASSERT_EQ(lines.size(), 109u);
    EXPECT_EQ(lines[0], "collection_new");
    EXPECT_EQ(lines[1], "collection_brief");
    EXPECT_EQ(lines[12], "collection_resource_size");
    EXPECT_EQ(lines[13], "daemon_config");
    EXPECT_EQ(lines[62], "search");
    EXPECT_EQ(lines[63], "search_artist");
    EXPECT_EQ(lines[108], "playlist_full");
    // Lines end in a bare line feed here, unlike the long-help documents, which use CR LF.
    EXPECT_EQ(list.find('\r'), std::string_view::npos);
}

}  // namespace
