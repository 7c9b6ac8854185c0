// The objects that many results nest: song, album, artist, entry, playlist
// entry and repeat mode, as schema tables, with their readers.
#pragma once

#include "messages/json_reader.hpp"
#include "messages/params.hpp"
#include "messages/schema.hpp"

namespace tov::schema {

TOV_RECORD(SongJson,
           ("title", kText),
           ("key", kUsize),
           ("album", kUsize),
           ("runtime", kU32),
           ("sample_rate", kU32),
           ("track", optional<kU32>),
           ("disc", optional<kU32>),
           ("mime", kText),
           ("extension", kText))

TOV_RECORD(AlbumJson,
           ("title", kText),
           ("key", kUsize),
           ("artist", kUsize),
           ("release", kText),
           ("runtime", kU32),
           ("song_count", kUsize),
           ("songs", list<kUsize>),
           ("discs", kU32),
           ("art", optional<kU64>),
           ("genre", optional<kText>))

TOV_RECORD(ArtistJson,
           ("name", kText),
           ("key", kUsize),
           ("runtime", kU32),
           ("albums", list<kUsize>),
           ("songs", list<kUsize>))

TOV_RECORD(EntryJson,
           ("path", kPath),
           ("key_artist", kUsize),
           ("key_album", kUsize),
           ("key_song", kUsize),
           ("artist", kText),
           ("album", kText),
           ("song", kText))

// A playlist entry: {"valid": {...}} or {"invalid": {...}}.
TOV_RECORD_WITH("struct variant", PlaylistEntryValid, "EntryJson::Valid",
                ("key_artist", kUsize),
                ("key_album", kUsize),
                ("key_song", kUsize),
                ("artist", kText),
                ("album", kText),
                ("song", kText))
TOV_RECORD_WITH("struct variant", PlaylistEntryInvalid, "EntryJson::Invalid",
                ("artist", kText),
                ("album", kText),
                ("song", kText))
inline constexpr std::string_view kPlaylistEntryTags[] = {"valid", "invalid"};
inline constexpr const Record* kPlaylistEntryRecords[] = {&kPlaylistEntryValidRecord, &kPlaylistEntryInvalidRecord};
inline constexpr Union kPlaylistEntryUnion{kPlaylistEntryTags, kPlaylistEntryRecords, std::size(kPlaylistEntryTags),
                                           "variant identifier"};
inline constexpr Kind kPlaylistEntry{Tag::Union, nullptr, nullptr, nullptr, &kPlaylistEntryUnion};

// The repeat mode of replies has the names of the request's parameter.
inline constexpr Enumeration kRepeatModeEnumeration{EnumTexts<RepeatMode>::texts.data(),
                                                    EnumTexts<RepeatMode>::texts.size(), false,
                                                    "variant identifier"};
inline constexpr Kind kRepeatMode{Tag::Enum, nullptr, nullptr, &kRepeatModeEnumeration};

}  // namespace tov::schema

namespace tov::json {

// Each reads one value at the cursor (blanks before it skipped) and leaves
// the cursor just after it.
bool read_song_json(Reader& r);
bool read_album_json(Reader& r);
bool read_artist_json(Reader& r);
bool read_entry_json(Reader& r);
bool read_playlist_entry(Reader& r);
bool read_repeat_mode(Reader& r);

}  // namespace tov::json
