// A reader of zip archives held in memory: the end record, the central
// directory in its order, the local headers, and the content of each entry
// decompressed in chunks (stored, deflate, bzip2, zstd) with its CRC-32
// checked. Nothing here holds a whole decompressed file in memory.
//
// Failures of the archive itself read "invalid Zip archive: {reason}";
// features this reader does not have read "unsupported Zip archive: {reason}".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace tov::zip {

struct Entry {
    std::string name;  // as stored in the central directory
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    std::uint64_t local_header_offset = 0;

    // A name ending in "/" is a folder.
    bool is_folder() const { return !name.empty() && name.back() == '/'; }
};

// Receives the decompressed content of an entry, one chunk at a time.
class ContentSink {
public:
    virtual Result<void> write(std::span<const unsigned char> chunk) = 0;

protected:
    ~ContentSink() = default;
};

class Archive {
public:
    // Reads the end record and the whole central directory. The bytes must
    // outlive the archive.
    static Result<Archive> open(std::span<const unsigned char> bytes);

    // In central-directory order.
    const std::vector<Entry>& entries() const { return entries_; }

    // Decompresses the entry into the sink. The first failure of the sink is
    // returned as it is; a wrong size or CRC-32 is found after the last chunk.
    Result<void> read(const Entry& entry, ContentSink& sink) const;

private:
    std::span<const unsigned char> bytes_;
    std::vector<Entry> entries_;
};

// The entry name as the components of a relative path that stays inside the
// folder it is joined to (views into the name). "/" and "\" both separate
// components; empty and "." components are skipped; ".." takes back the
// component before it. Refused with "invalid Zip archive: Invalid file
// path": a NUL anywhere, a leading separator (a root), a leading drive
// ("C:"), a ".." with nothing to take back. The result may be empty (the
// folder itself).
Result<std::vector<std::string_view>> enclosed_path(std::string_view name);

// Extracts every entry, in archive order, below the target folder, which
// must exist: folders are created with their missing parents, files are
// created (an existing one is emptied) and filled. Stops at the first
// failure and returns it; what was written so far stays.
Result<void> extract_all(const Archive& archive, const std::string& target);

}  // namespace tov::zip
