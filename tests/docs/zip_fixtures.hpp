// Archives made inside the tests, and a temporary folder per test.
#pragma once

#include <bzlib.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "harness/compress.hpp"
#include "harness/process.hpp"
#include "tools/zip_writer.hpp"

namespace tov::testing_docs {

// Zero is the starting value of zlib's CRC-32, which is the checksum that zip records.
inline std::uint32_t crc_of(const std::string& s) {
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// Negative window bits ask for a raw deflate stream without zlib's header and trailer, the form
// zip stores.
inline std::string deflated(const std::string& in) { return tov::test::zlib_deflate(in, 6, -15); }

inline std::string bzipped(const std::string& in) {
    // The bzip2 manual's bound for output that grows: one percent plus 600 bytes, so 1000 bytes
    // get room for 1610.
    std::string out(in.size() + in.size() / 100 + 600, '\0');
    auto len = static_cast<unsigned>(out.size());
    // On entry len is the room available, on return the number of bytes written.
    BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char*>(in.data()), static_cast<unsigned>(in.size()), 9, 0, 0);
    out.resize(len);
    return out;
}

inline std::string zstd_packed(const std::string& in) {
    std::string out(ZSTD_compressBound(in.size()), '\0');
    // The compression runs first, into the full buffer; its result then cuts the string to length.
    out.resize(ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 3));
    return out;
}

// method: 0 stored, 8 deflate, 12 bzip2, 93 zstd; the content is compressed
// accordingly and its real CRC-32 recorded.
inline zipwrite::Entry file_entry(std::string name, const std::string& content, std::uint16_t method = 8) {
    std::string data = method == 8    ? deflated(content)
                       : method == 12 ? bzipped(content)
                       : method == 93 ? zstd_packed(content)
                                      : content;
    // Checksum and size describe the content before compression. Tests change these fields
    // afterwards to make broken entries.
    return {std::move(name), method, crc_of(content), static_cast<std::uint32_t>(content.size()), std::move(data)};
}

// Nothing is appended to the name, so the caller has to give the "/" at its end.
inline zipwrite::Entry folder_entry(std::string name) { return {std::move(name), 0, 0, 0, {}}; }

// Only a view: the string must outlive the span and whatever reads from it.
inline std::span<const unsigned char> bytes_of(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Text that compresses but spans several 64 KiB chunks.
inline std::string long_text(std::size_t lines) {
    std::string s;
    // The factor scatters the numbers (0, 7919, 15838, ...) so that lines differ; 20000 lines
    // exceed five chunks.
    for (std::size_t i = 0; i < lines; ++i) s += "line " + std::to_string(i * 7919 % 100003) + " of the book\n";
    return s;
}

inline std::string read_file(const std::filesystem::path& p) { return test::read_file(p.string()); }

// The harness's temporary folder, seen as a std::filesystem::path.
class TempFolder {
public:
    const std::filesystem::path& path() const { return path_; }

private:
    // Declared before path_, which is initialised from it.
    test::TempDir dir_;
    std::filesystem::path path_{dir_.path()};
};

// Every entry below the folder, relative, "/" after folders, sorted.
inline std::vector<std::string> tree_of(const std::filesystem::path& root) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        auto rel = std::filesystem::relative(e.path(), root).generic_string();
        out.push_back(e.is_directory() ? rel + "/" : rel);
    }
    // Directory iteration has no fixed order; sorting makes two trees comparable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace tov::testing_docs
