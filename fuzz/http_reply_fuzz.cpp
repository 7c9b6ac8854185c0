// libFuzzer target: the reading of an HTTP reply, head and body (framing,
// chunks, gzip, the size limit, the UTF-8 repair), from a connection that
// delivers the input in pieces. The first byte sets the piece size, the
// rest is what the server sent. Checks that a body that reads is valid
// UTF-8 within the size limit, that a failure says why, and that the outcome
// is the same when the bytes arrive in pieces of 64 KiB.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "transport/http_reply.hpp"
#include "transport/http_stream.hpp"
#include "fuzz/fuzz_checks.hpp"
#include "support/text.hpp"

namespace {

// A connection whose peer sent `bytes` and then closed, read `piece` bytes
// at most at a time.
class MemoryStream final : public tov::transport::Stream {
public:
    MemoryStream(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    tov::Result<std::size_t, tov::transport::IoError> read_some(char* buf, std::size_t n, tov::transport::Deadline) override {
        const std::size_t k = std::min({n, piece_, bytes_.size()});
        std::memcpy(buf, bytes_.data(), k);
        bytes_.remove_prefix(k);
        return k;
    }
    tov::Result<void, tov::transport::IoError> write_all(std::string_view, tov::transport::Deadline) override { return {}; }

private:
    std::string_view bytes_;
    std::size_t piece_;
};

// The outcome of reading the reply from the connection in pieces: the body,
// or the failure's text.
std::string outcome(std::string_view sent, std::size_t piece) {
    auto connection = std::make_unique<tov::transport::BufferedStream>(std::make_unique<MemoryStream>(sent, piece));
    auto head = tov::transport::read_reply_head(std::move(connection), std::nullopt);
    if (!head.ok()) return "head: " + head.error().display();
    // Three characters make the code, "+99" and "099" giving 99.
    fuzz::require(head.value().status <= 999, "a status code has at most three digits");
    auto body = tov::transport::http_read_body(std::move(head).value());
    if (!body.ok()) {
        fuzz::require(!body.error().display().empty(), "a failed body read says why");
        return "body: " + body.error().display();
    }
    const std::string_view text = body.value().view();
    // The limit counts the bytes received; each byte that is no UTF-8 comes
    // out as a three-byte replacement character.
    fuzz::require(text.size() <= 3 * tov::transport::kMaxBodyBytes, "a body stays within the size limit");
    fuzz::require(tov::text::validate_utf8(text).ok(), "a body is UTF-8");
    return "ok: " + std::string(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t piece = data[0] == 0 ? 65536 : data[0];
    const std::string_view sent(reinterpret_cast<const char*>(data + 1), size - 1);
    // The same bytes give the same outcome however the network cuts them.
    const std::string cut = outcome(sent, piece);
    if (piece != 65536) fuzz::require(cut == outcome(sent, 65536), "the outcome does not depend on the pieces");
    return 0;
}
