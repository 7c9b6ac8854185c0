// libFuzzer target: the zip reader on any bytes: the end record, the
// central directory, every entry's content through the decompressors, and
// the path each entry name would be extracted to. Checks that content that
// reads whole has the size the directory gives, and that every accepted
// path stays inside the folder it is joined to.
#include <cstddef>
#include <cstdint>
#include <span>

#include "book/zip_reader.hpp"
#include "fuzz/fuzz_checks.hpp"

namespace {

// Counts the content; stops an entry that grows beyond what a fuzz input
// should cost (a small archive can announce gigabytes).
class CountingSink final : public tov::zip::ContentSink {
public:
    tov::Result<void> write(std::span<const unsigned char> chunk) override {
        written += chunk.size();
        if (written > kLimit) return tov::fail("too much content for one fuzz input");
        return {};
    }
    static constexpr std::uint64_t kLimit = 4 << 20;
    std::uint64_t written = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto archive = tov::zip::Archive::open(std::span<const unsigned char>(data, size));
    if (!archive.ok()) {
        fuzz::require(!archive.error().message.empty(), "a refused archive says why");
        return 0;
    }
    for (const tov::zip::Entry& entry : archive.value().entries()) {
        if (auto path = tov::zip::enclosed_path(entry.name); path.ok()) {
            for (const auto& part : path.value()) {
                fuzz::require(part != ".." && part != "." && !part.empty(), "an extracted path never climbs out");
            }
        }
        CountingSink sink;
        if (archive.value().read(entry, sink).ok()) {
            fuzz::require(sink.written == entry.size, "content that reads whole has the size the directory gives");
        }
    }
    return 0;
}
