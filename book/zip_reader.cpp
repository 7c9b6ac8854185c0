/*
 * Reads a zip archive held in memory and unpacks it into a folder. Opening finds the end record
 * from the back of the bytes and turns the central directory into a list of entries. Reading an
 * entry picks a decoder by method id, which pushes chunks of at most 64 KiB through a size and
 * checksum check into a sink. Extraction cleans an entry's name into path parts first, then
 * creates the folder or streams the data into a new file. Errors travel back as results, and the
 * first one ends the extraction.
 */
#include "book/zip_reader.hpp"

#include <bzlib.h>
#include <zlib.h>
#include <zstd.h>

#include <array>
#include <memory>

#include "platform/files.hpp"

namespace tov::zip {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// Lengths of the fixed parts of the three records. The variable fields (name, extra, comment) come
// after them, so a bounds check has to cover the fixed part before the length fields in it are
// read.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kMaxCommentSize = 0xffff;
constexpr std::size_t kChunkSize = 64 * 1024;

// The bare failure converts to whichever result type the caller returns, so one helper serves
// functions with different value types.
Failure<Error> invalid(std::string_view reason) {
    return fail(Error("invalid Zip archive: " + std::string(reason)));
}
Failure<Error> unsupported(std::string_view reason) {
    return fail(Error("unsupported Zip archive: " + std::string(reason)));
}

// Bytes are put together one by one, so neither the alignment of p nor the byte order of the
// machine matters. The caller must have checked that the bytes exist.
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24 would
// not fit in an int. The bytes 50 4b 05 06 give 0x06054b50.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Between a decoder and the caller's sink: counts, checks the CRC-32 and
// stops an entry that grows beyond its declared size before it is written.
class CheckedOut {
public:
    // Keeps references only: the entry and the sink must outlive this object.
    CheckedOut(const Entry& entry, ContentSink& sink) : entry_(entry), sink_(sink) {}

    Result<void> write(const unsigned char* data, std::size_t n) {
        if (n == 0) return {};
        // total_ stays at or below the declared size, so the subtraction can't wrap. With 100
        // declared and 90 written, 10 more pass and 11 are refused before the sink sees them.
        if (n > entry_.size - total_) return invalid("Entry is larger than its declared size");
        total_ += n;
        crc_ = crc32_z(crc_, data, n);
        return sink_.write({data, n});
    }

    // Valid only once the decoder has succeeded. Size is compared first, so a short entry is
    // reported as such and not as a bad checksum.
    Result<void> finish() const {
        if (total_ != entry_.size) return invalid("Entry is smaller than its declared size");
        if (crc_ != entry_.crc32) return invalid("Invalid checksum");
        return {};
    }

private:
    const Entry& entry_;
    ContentSink& sink_;
    std::uint64_t total_ = 0;
    uLong crc_ = crc32_z(0, nullptr, 0);
};

using Buffer = std::array<unsigned char, kChunkSize>;

// The data is its own output, so the scratch buffer stays unused and is there only to match the
// decoder signature. 150000 bytes go out as 65536, 65536 and 18928.
Result<void> decode_stored(std::span<const unsigned char> in, CheckedOut& out, Buffer&) {
    for (std::size_t at = 0; at < in.size(); at += kChunkSize) {
        auto r = out.write(in.data() + at, std::min(kChunkSize, in.size() - at));
        if (!r) return r;
    }
    return {};
}

Result<void> decode_deflate(std::span<const unsigned char> in, CheckedOut& out, Buffer& buf) {
    z_stream zs{};
    // Negative window bits: the raw stream without the zlib wrapper.
    if (inflateInit2(&zs, -15) != Z_OK) return fail("out of memory");
    // Created only after the init succeeded; from here each return releases the decoder's state.
    const std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
    zs.next_in = const_cast<Bytef*>(in.data());
    std::size_t fed = 0;
    for (;;) {
        // zlib counts input in an unsigned int, so a larger input is handed over in pieces of up
        // to 1 GiB, the next one only when the last is used up.
        if (zs.avail_in == 0 && fed < in.size()) {
            const std::size_t n = std::min<std::size_t>(in.size() - fed, 1u << 30);
            zs.next_in = const_cast<Bytef*>(in.data() + fed);
            zs.avail_in = static_cast<uInt>(n);
            fed += n;
        }
        zs.next_out = buf.data();
        zs.avail_out = static_cast<uInt>(buf.size());
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return invalid("Corrupt deflate stream");
        const std::size_t produced = buf.size() - zs.avail_out;
        // Output is passed on before the end of the stream is tested, since the call that reports
        // the end may also have produced the last bytes.
        auto r = out.write(buf.data(), produced);
        if (!r) return r;
        if (rc == Z_STREAM_END) return {};
        // No progress with all input given: the stream ends early.
        if (rc == Z_BUF_ERROR || (produced == 0 && zs.avail_in == 0 && fed == in.size()))
            return invalid("Truncated deflate stream");
    }
}

Result<void> decode_bzip2(std::span<const unsigned char> in, CheckedOut& out, Buffer& buf) {
    bz_stream bs{};
    if (BZ2_bzDecompressInit(&bs, 0, 0) != BZ_OK) return fail("out of memory");
    const std::unique_ptr<bz_stream, int (*)(bz_stream*)> guard(&bs, BZ2_bzDecompressEnd);
    std::size_t fed = 0;
    for (;;) {
        if (bs.avail_in == 0 && fed < in.size()) {
            const std::size_t n = std::min<std::size_t>(in.size() - fed, 1u << 30);
            bs.next_in = const_cast<char*>(reinterpret_cast<const char*>(in.data() + fed));
            bs.avail_in = static_cast<unsigned>(n);
            fed += n;
        }
        bs.next_out = reinterpret_cast<char*>(buf.data());
        bs.avail_out = static_cast<unsigned>(buf.size());
        const int rc = BZ2_bzDecompress(&bs);
        if (rc != BZ_OK && rc != BZ_STREAM_END) return invalid("Corrupt bzip2 stream");
        const std::size_t produced = buf.size() - bs.avail_out;
        auto r = out.write(buf.data(), produced);
        if (!r) return r;
        if (rc == BZ_STREAM_END) return {};
        // Unlike zlib, this library still answers BZ_OK when it can't go on for lack of input, so
        // a stalled turn with all input given is the only sign of a cut stream. Without this test
        // the loop would not end.
        if (produced == 0 && bs.avail_in == 0 && fed == in.size()) return invalid("Truncated bzip2 stream");
    }
}

Result<void> decode_zstd(std::span<const unsigned char> in, CheckedOut& out, Buffer& buf) {
    const std::unique_ptr<ZSTD_DStream, std::size_t (*)(ZSTD_DStream*)> ds(ZSTD_createDStream(), ZSTD_freeDStream);
    if (!ds) return fail("out of memory");
    ZSTD_inBuffer input{in.data(), in.size(), 0};
    std::size_t pending = 1;  // nonzero until a frame has been completed
    for (;;) {
        ZSTD_outBuffer output{buf.data(), buf.size(), 0};
        pending = ZSTD_decompressStream(ds.get(), &output, &input);
        if (ZSTD_isError(pending)) return invalid("Corrupt zstd stream");
        auto r = out.write(buf.data(), output.pos);
        if (!r) return r;
        // A finished frame is not enough: input left over starts another frame, and the loop goes
        // on with it. Success needs both a completed frame and all input consumed.
        if (pending == 0 && input.pos == input.size) return {};
        // A full buffer may hide more output; otherwise more input is needed.
        if (output.pos < output.size && input.pos == input.size) return invalid("Truncated zstd stream");
    }
}

using Decoder = Result<void> (*)(std::span<const unsigned char>, CheckedOut&, Buffer&);
struct MethodRow {
    std::uint16_t id;
    Decoder decode;
};
// An id that has no row here is reported as unsupported. A new method needs a decoder of the same
// signature and a row.
constexpr MethodRow kMethods[] = {
    {0, decode_stored},
    {8, decode_deflate},
    {12, decode_bzip2},
    {93, decode_zstd},
};

}  // namespace

// The archive keeps a view of the bytes and does not copy them, so they must outlive it. Only the
// directory is checked here; local headers and data are checked when an entry is read.
Result<Archive> Archive::open(std::span<const unsigned char> bytes) {
    // The end record is the last one whose comment fits in what follows it.
    if (bytes.size() < kEndSize) return invalid("Could not find central directory end");
    std::size_t end_at = bytes.size() - kEndSize;
    // The comment length is a 16-bit field, which bounds the search. For 100000 bytes it runs from
    // offset 99978 down to 34443.
    const std::size_t lowest = end_at > kMaxCommentSize ? end_at - kMaxCommentSize : 0;
    for (;;) {
        const unsigned char* p = bytes.data() + end_at;
        if (le32(p) == kEndSignature && end_at + kEndSize + le16(p + 20) <= bytes.size()) break;
        if (end_at == lowest) return invalid("Could not find central directory end");
        --end_at;
    }
    const unsigned char* end = bytes.data() + end_at;
    const std::uint16_t disk = le16(end + 4), cd_disk = le16(end + 6);
    const std::uint16_t on_disk = le16(end + 8), count = le16(end + 10);
    const std::uint32_t cd_size = le32(end + 12), cd_offset = le32(end + 16);
    // These all-ones values mark fields whose real value is in a Zip64 record.
    if (count == 0xffff || cd_size == 0xffffffff || cd_offset == 0xffffffff) return unsupported("Zip64 is not supported");
    if (disk != 0 || cd_disk != 0 || on_disk != count) return unsupported("Multi-disk archives are not supported");
    // Added in 64 bits so that the sum can't wrap. It also puts the whole directory before the end
    // record, which keeps the reads below inside the bytes.
    if (std::uint64_t{cd_offset} + cd_size > end_at) return invalid("Invalid central directory size or offset");

    Archive archive;
    archive.bytes_ = bytes;
    archive.entries_.reserve(count);
    std::size_t at = cd_offset;
    const std::size_t cd_end = std::size_t{cd_offset} + cd_size;
    for (std::uint32_t i = 0; i < count; ++i) {
        // at never passes cd_end, because each step forward is checked first; the subtractions
        // here and below rely on that.
        if (cd_end - at < kCentralSize || le32(bytes.data() + at) != kCentralSignature)
            return invalid("Invalid central directory header");
        const unsigned char* h = bytes.data() + at;
        const std::size_t name_len = le16(h + 28), extra_len = le16(h + 30), comment_len = le16(h + 32);
        if (cd_end - at - kCentralSize < name_len + extra_len + comment_len)
            return invalid("Invalid central directory header");
        Entry e;
        e.flags = le16(h + 8);
        e.method = le16(h + 10);
        e.crc32 = le32(h + 16);
        e.compressed_size = le32(h + 20);
        e.size = le32(h + 24);
        e.local_header_offset = le32(h + 42);
        e.name.assign(reinterpret_cast<const char*>(h + kCentralSize), name_len);
        archive.entries_.push_back(std::move(e));
        // An entry named docs/index.html without extra field or comment takes 46 + 15 = 61 bytes.
        at += kCentralSize + name_len + extra_len + comment_len;
    }
    return archive;
}

// The sink receives chunks before the checksum is known, so after a failure it may already hold
// part of the content.
Result<void> Archive::read(const Entry& entry, ContentSink& sink) const {
    if (entry.flags & 1) return unsupported("Encrypted files are not supported");
    const MethodRow* method = nullptr;
    for (const auto& row : kMethods)
        if (row.id == entry.method) method = &row;
    if (!method) return unsupported("Compression method not supported");

    const std::uint64_t at = entry.local_header_offset;
    if (at > bytes_.size() || bytes_.size() - at < kLocalSize || le32(bytes_.data() + at) != kLocalSignature)
        return invalid("Invalid local file header");
    const unsigned char* h = bytes_.data() + at;
    // The name and extra lengths come from the local header, whose extra field may differ in
    // length from the directory's copy. The sizes come from the directory, as a local header may
    // leave them zero.
    const std::uint64_t data_at = at + kLocalSize + le16(h + 26) + le16(h + 28);
    if (data_at > bytes_.size() || bytes_.size() - data_at < entry.compressed_size)
        return invalid("Truncated entry data");

    CheckedOut out(entry, sink);
    const auto buf = std::make_unique<Buffer>();
    auto r = method->decode(bytes_.subspan(data_at, entry.compressed_size), out, *buf);
    if (!r) return r;
    return out.finish();
}

// Returns views into name, which must outlive them. Both kinds of slash separate and a drive
// prefix is refused on every system. docs/../a\b gives a and b, while a/../../b fails because it
// climbs above the start. An empty result is no error: it means the target folder itself.
Result<std::vector<std::string_view>> enclosed_path(std::string_view name) {
    const auto is_separator = [](char c) { return c == '/' || c == '\\'; };
    const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.find('\0') != std::string_view::npos) return invalid("Invalid file path");
    if (!name.empty() && is_separator(name[0])) return invalid("Invalid file path");
    if (name.size() >= 2 && is_letter(name[0]) && name[1] == ':') return invalid("Invalid file path");

    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t stop = start;
        while (stop < name.size() && !is_separator(name[stop])) ++stop;
        const auto part = name.substr(start, stop - start);
        if (part == "..") {
            if (parts.empty()) return invalid("Invalid file path");
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = stop + 1;
    }
    return parts;
}

namespace {

class FileSink final : public ContentSink {
public:
    explicit FileSink(platform::OutputFile& file) : file_(file) {}
    Result<void> write(std::span<const unsigned char> chunk) override {
        return file_.write_all(std::string_view(reinterpret_cast<const char*>(chunk.data()), chunk.size()));
    }

private:
    platform::OutputFile& file_;
};

// The folder is created for each file, since an archive need not list folders before the files in
// them.
Result<void> extract_file(const Archive& archive, const Entry& entry, const std::string& folder, const std::string& path) {
    auto made = platform::create_folder_all(folder);
    if (!made) return made;
    // A link put at the path is refused, never written through.
    auto file = platform::OutputFile::create_no_follow(path);
    if (!file) return fail(std::move(file).error());
    FileSink sink(*file);
    auto r = archive.read(entry, sink);
    auto closed = file->close();
    // The read error wins over a close error, but a failed close alone still counts, as written
    // data can be lost there.
    if (!closed && r) return closed;
    return r;
}

}  // namespace

// Stops at the first failure; what earlier entries wrote stays in place.
Result<void> extract_all(const Archive& archive, const std::string& target) {
    for (const auto& entry : archive.entries()) {
        auto parts = enclosed_path(entry.name);
        if (!parts) return fail(std::move(parts).error());
        const bool is_target = parts->empty();
        std::string folder = target;
        // Written as i + 1 < size because size - 1 would wrap for an empty list. The last part is
        // left out: it names the entry itself.
        for (std::size_t i = 0; i + 1 < parts->size(); ++i) folder = platform::join_path(folder, (*parts)[i]);
        const std::string path = is_target ? target : platform::join_path(folder, parts->back());
        if (entry.is_folder()) {
            auto r = platform::create_folder_all(path);
            if (!r) return r;
        } else {
            // A file name that comes to nothing would replace the target.
            if (is_target) return invalid("Invalid file path");
            auto r = extract_file(archive, entry, folder, path);
            if (!r) return r;
        }
    }
    return {};
}

}  // namespace tov::zip
