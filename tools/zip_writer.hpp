// Writes zip archives from entries whose content is already compressed.
// Used by the build step that packs the HTML book and by tests that need
// hand-made archives (other methods, wrong checksums, hostile names).
// Every header field that could vary between builds is fixed: one date, one
// file mode per kind, no extra fields, no data descriptors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tov::zipwrite {

struct Entry {
    std::string name;        // stored as given, "/" at the end for folders
    std::uint16_t method;    // 0 stored, 8 deflate, 12 bzip2, 93 zstd
    std::uint32_t crc32;     // of the uncompressed content
    std::uint32_t size;      // uncompressed size
    std::string data;        // the compressed bytes
};

// 1980-01-01 00:00:00, the earliest date the format can express.
inline constexpr std::uint16_t kDosTime = 0;
inline constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

namespace detail {
inline void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}
inline void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
inline std::uint16_t version_needed(const Entry& e) {
    switch (e.method) {
        case 8: return 20;
        case 12: return 46;
        case 93: return 63;
        default: return e.name.ends_with('/') ? 20 : 10;
    }
}
}  // namespace detail

// The whole archive: local headers with contents in the given order, the
// central directory in the same order, the end record.
inline std::string write_archive(const std::vector<Entry>& entries) {
    using detail::put16;
    using detail::put32;
    std::string out;
    std::vector<std::uint32_t> offsets;
    for (const auto& e : entries) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        put32(out, 0x04034b50);
        put16(out, detail::version_needed(e));
        put16(out, 0);  // flags
        put16(out, e.method);
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, e.crc32);
        put32(out, static_cast<std::uint32_t>(e.data.size()));
        put32(out, e.size);
        put16(out, static_cast<std::uint32_t>(e.name.size()));
        put16(out, 0);  // extra field length
        out += e.name;
        out += e.data;
    }
    const auto cd_offset = static_cast<std::uint32_t>(out.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        const bool folder = e.name.ends_with('/');
        put32(out, 0x02014b50);
        put16(out, (3 << 8) | 63);  // made on Unix, format 6.3
        put16(out, detail::version_needed(e));
        put16(out, 0);
        put16(out, e.method);
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, e.crc32);
        put32(out, static_cast<std::uint32_t>(e.data.size()));
        put32(out, e.size);
        put16(out, static_cast<std::uint32_t>(e.name.size()));
        put16(out, 0);  // extra
        put16(out, 0);  // comment
        put16(out, 0);  // disk number start
        put16(out, 0);  // internal attributes
        // Unix mode in the high half; 0x10 marks a folder for other readers.
        put32(out, folder ? ((040755u << 16) | 0x10) : (0100644u << 16));
        put32(out, offsets[i]);
        out += e.name;
    }
    const auto cd_size = static_cast<std::uint32_t>(out.size() - cd_offset);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, cd_size);
    put32(out, cd_offset);
    put16(out, 0);  // comment length
    return out;
}

}  // namespace tov::zipwrite
