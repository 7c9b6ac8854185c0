// libFuzzer target: the reply reader on any bytes, against result schemas
// that cover every value kind. Besides the sanitizers it checks that every
// failure has a position within the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "messages/envelope.hpp"
#include "messages/shared_objects.hpp"

namespace fuzz {
using namespace tov::schema;
TOV_ENUM(Level, true, "log level filter", "OFF", "ERROR", "WARN", "INFO", "DEBUG", "TRACE")
TOV_RECORD(Inner, ("ip", kIpv4), ("port", kU16), ("small", kU8), ("code", kI32))
TOV_RECORD(Everything,
           ("text", kText),
           ("path", optional<kPath>),
           ("flag", kBool),
           ("n32", kU32),
           ("n64", kU64),
           ("size", kUsize),
           ("f32", kF32),
           ("f64", kF64),
           ("any", optional<kAny>),
           ("set", optional<set<kIpv4>>),
           ("map", optional<map<kInner>>),
           ("level", kLevel),
           ("repeat", kRepeatMode),
           ("entries", list<kPlaylistEntry>),
           ("songs", list<kSongJson>),
           ("albums", list<kAlbumJson>),
           ("artist", optional<kArtistJson>),
           ("entry", optional<kEntryJson>))
inline constexpr const Kind* kSchemas[] = {&kUnit, &kAny, &kEverything, &list<kSongJson>, &list<kPlaylistEntry>};
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    for (const tov::schema::Kind* kind : fuzz::kSchemas) {
        auto r = tov::validate_reply(*kind, body);
        if (r.ok()) continue;
        const auto& e = r.error();
        if (e.line == 0 || e.message.empty() || e.column > size) std::abort();
    }
    return 0;
}
