// Every method written with its default record: the member list of each of
// the 64 records, in order, and no "params" at all for the 45 others.
#include "messages/request.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

using namespace tov;

// Defaults: numbers 0, texts empty, false, the first word of each
// enumeration, null for what is optional.
const std::map<std::string_view, std::string_view> kParamsByMethod = {
    {"collection_new", R"({"paths":null})"},
    {"key_artist", R"({"key":0})"},
    {"key_album", R"({"key":0})"},
    {"key_song", R"({"key":0})"},
    {"key_entry", R"({"key":0})"},
    {"key_artist_albums", R"({"key":0})"},
    {"key_artist_songs", R"({"key":0})"},
    {"key_artist_entries", R"({"key":0})"},
    {"key_album_artist", R"({"key":0})"},
    {"key_album_songs", R"({"key":0})"},
    {"key_album_entries", R"({"key":0})"},
    {"key_song_artist", R"({"key":0})"},
    {"key_song_album", R"({"key":0})"},
    {"key_other_albums", R"({"key":0})"},
    {"key_other_songs", R"({"key":0})"},
    {"key_other_entries", R"({"key":0})"},
    {"map_artist", R"({"artist":""})"},
    {"map_album", R"({"artist":"","album":""})"},
    {"map_song", R"({"artist":"","album":"","song":""})"},
    {"map_entry", R"({"artist":"","album":"","song":""})"},
    {"map_artist_albums", R"({"artist":""})"},
    {"map_artist_songs", R"({"artist":""})"},
    {"map_artist_entries", R"({"artist":""})"},
    {"map_album_songs", R"({"artist":"","album":""})"},
    {"map_album_entries", R"({"artist":"","album":""})"},
    {"search", R"({"input":"","kind":"all"})"},
    {"search_artist", R"({"input":"","kind":"all"})"},
    {"search_album", R"({"input":"","kind":"all"})"},
    {"search_song", R"({"input":"","kind":"all"})"},
    {"search_entry", R"({"input":"","kind":"all"})"},
    {"previous", R"({"threshold":null})"},
    {"clear", R"({"playback":false})"},
    {"seek", R"({"kind":"forward","second":0})"},
    {"skip", R"({"skip":0})"},
    {"back", R"({"back":0})"},
    {"repeat", R"({"mode":"song"})"},
    {"volume", R"({"volume":0})"},
    {"volume_up", R"({"up":0})"},
    {"volume_down", R"({"down":0})"},
    {"queue_add_key_artist", R"({"key":0,"append":"front","clear":false,"play":false,"index":null,"offset":null})"},
    {"queue_add_key_album", R"({"key":0,"append":"front","clear":false,"play":false,"index":null,"offset":null})"},
    {"queue_add_key_song", R"({"key":0,"append":"front","clear":false,"play":false,"index":null})"},
    {"queue_add_map_artist", R"({"artist":"","append":"front","clear":false,"play":false,"index":null,"offset":null})"},
    {"queue_add_map_album", R"({"artist":"","album":"","append":"front","clear":false,"play":false,"index":null,"offset":null})"},
    {"queue_add_map_song", R"({"artist":"","album":"","song":"","append":"front","clear":false,"play":false,"index":null})"},
    {"queue_add_rand_artist", R"({"append":"front","clear":false,"play":false,"index":null,"offset":null})"},
    {"queue_add_rand_album", R"({"append":"front","clear":false,"play":false,"index":null,"offset":null})"},
    {"queue_add_rand_song", R"({"append":"front","clear":false,"play":false,"index":null})"},
    {"queue_add_rand_entry", R"({"append":"front","clear":false,"play":false,"index":null})"},
    {"queue_add_playlist", R"({"playlist":"","append":"front","clear":false,"play":false,"index":null,"offset":null})"},
    {"queue_set_index", R"({"index":0})"},
    {"queue_remove_range", R"({"start":0,"end":0,"skip":false})"},
    {"playlist_new", R"({"playlist":""})"},
    {"playlist_remove", R"({"playlist":""})"},
    {"playlist_clone", R"({"from":"","to":""})"},
    {"playlist_get_index", R"({"playlist":"","index":0})"},
    {"playlist_remove_index", R"({"playlist":"","index":0})"},
    {"playlist_add_key_artist", R"({"playlist":"","key":0,"append":"front","index":null})"},
    {"playlist_add_key_album", R"({"playlist":"","key":0,"append":"front","index":null})"},
    {"playlist_add_key_song", R"({"playlist":"","key":0,"append":"front","index":null})"},
    {"playlist_add_map_artist", R"({"playlist":"","artist":"","append":"front","index":null})"},
    {"playlist_add_map_album", R"({"playlist":"","artist":"","album":"","append":"front","index":null})"},
    {"playlist_add_map_song", R"({"playlist":"","artist":"","album":"","song":"","append":"front","index":null})"},
    {"playlist_single", R"({"playlist":""})"},
};

// Expands to one check per index, each compiled for its own method. The record type depends on the
// method, so a plain run-time loop over the indices could not name it.
template <std::size_t... I>
void check_methods(std::index_sequence<I...>) {
    // Counts the methods found in the map, for the comparison at the end.
    std::size_t with_params = 0;
    // The method arrives as the type of the argument, because a function parameter is not a
    // constant expression and could not serve as a template argument below.
    auto one = [&](auto method_constant) {
        // Read from the type and not from the object, so that m can select the record type on the
        // next line.
        constexpr Method m = decltype(method_constant)::value;
        // The record is value-initialised, which gives the defaults listed in the map. It needs a
        // name of its own because the Request holds its address and must not outlive it.
        const ParamsVariant params = RecordOf_t<m>{};
        std::string out;
        // A failed ASSERT returns from the lambda only, so the remaining methods are still
        // checked. The request has no id, so no "id" member follows and the closing brace comes
        // straight after the method or the params.
        ASSERT_TRUE(write_request_compact(Request{m, &params, std::nullopt}, out).ok());
        // Built by hand from the method's name. For key_artist the whole text becomes
        // {"jsonrpc":"2.0","method":"key_artist","params":{"key":0}}, compared byte for byte, so a
        // change in member order fails as well.
        std::string expected = R"({"jsonrpc":"2.0","method":")" + std::string(method_name(m)) + "\"";
        // A method missing from the map is expected to write no "params" member; a record added
        // without its row here therefore fails the comparison below.
        if (auto it = kParamsByMethod.find(method_name(m)); it != kParamsByMethod.end()) {
            expected += ",\"params\":" + std::string(it->second);
            ++with_params;
        }
        EXPECT_EQ(out, expected + "}");
    };
    (one(std::integral_constant<Method, static_cast<Method>(I)>{}), ...);
    // Catches a row whose key is no method's name. Such a row is never looked up with success, so
    // 63 would be counted against a map of 64; without this line a misspelt key whose method
    // writes no params would go unnoticed.
    EXPECT_EQ(with_params, kParamsByMethod.size());
}

TEST(RequestWriter, EveryMethodCarriesItsOwnRecord) {
    // Makes the indices 0 to kMethodCount - 1, so a new method is covered as soon as the count
    // grows.
    check_methods(std::make_index_sequence<kMethodCount>{});
}

}  // namespace
