/*
 * Gives each shared schema table a plain function that passes it to schema::read_kind and returns
 * that result unchanged.
 */
#include "messages/shared_objects.hpp"

namespace tov::json {

bool read_song_json(Reader& r) { return schema::read_kind(r, schema::kSongJson); }
bool read_album_json(Reader& r) { return schema::read_kind(r, schema::kAlbumJson); }
bool read_artist_json(Reader& r) { return schema::read_kind(r, schema::kArtistJson); }
bool read_entry_json(Reader& r) { return schema::read_kind(r, schema::kEntryJson); }
// Tags and records pair by position, so "invalid", second in its array, selects the second record,
// which has no key fields.
bool read_playlist_entry(Reader& r) { return schema::read_kind(r, schema::kPlaylistEntry); }
bool read_repeat_mode(Reader& r) { return schema::read_kind(r, schema::kRepeatMode); }

}  // namespace tov::json
