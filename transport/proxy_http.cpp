/*
 * Opens a tunnel through an HTTP proxy on a stream that is already connected. The request is built
 * and written, the reply is collected until its head is complete, and the status word of the first
 * line decides the outcome. The caller gets its own stream back, or a wrapper around it when the
 * proxy's first tunnel bytes arrived together with the head. On failure the stream is destroyed,
 * since the function owns it from the call on.
 */
#include "transport/proxy_http.hpp"

#include <array>

#include "support/text.hpp"

namespace tov::transport {
namespace {

// A stream that first gives back bytes read past the tunnel reply head.
class PrefixedStream final : public Stream {
public:
    PrefixedStream(std::string prefix, std::unique_ptr<Stream> inner)
        : prefix_(std::move(prefix)), inner_(std::move(inner)) {}

    Result<std::size_t, IoError> read_some(char* buf, std::size_t n, Deadline deadline) override {
        // While prefix bytes remain, a read returns only those and never waits on the inner
        // stream. A short read is allowed here, as the caller must cope with one from any stream.
        if (pos_ < prefix_.size()) {
            const std::size_t k = std::min(n, prefix_.size() - pos_);
            prefix_.copy(buf, k, pos_);
            pos_ += k;
            return k;
        }
        return inner_->read_some(buf, n, deadline);
    }
    Result<void, IoError> write_all(std::string_view bytes, Deadline deadline) override {
        return inner_->write_all(bytes, deadline);
    }

private:
    std::string prefix_;
    // Next prefix byte to hand out; it never passes the prefix's size, and once equal to it all
    // reads go to the inner stream.
    std::size_t pos_ = 0;
    std::unique_ptr<Stream> inner_;
};

// Spelled out so that the set does not depend on the locale, and negative char values are no
// problem as they would be for std::isspace.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Where the head ends (after its empty line), or npos.
std::size_t head_end(std::string_view bytes) {
    // Each line feed is tested for an empty line right after it, ended by LF or CR LF. In
    // "HTTP/1.1 200 OK\r\n\r\nAB" the first line feed is at 16, so the head ends at 19, where "AB"
    // starts.
    for (std::size_t i = bytes.find('\n'); i != std::string_view::npos; i = bytes.find('\n', i + 1)) {
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') return i + 2;
        if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') return i + 3;
    }
    return std::string_view::npos;
}

}  // namespace

std::string connect_request(const ParsedProxy& proxy, std::string_view user_agent, std::string_view host,
                            std::uint16_t port) {
    // The host is written as given, so an IPv6 address needs its brackets here to stay apart from
    // the port.
    const std::string target = std::string(host) + ":" + std::to_string(port);
    std::string req;
    req.reserve(256);
    req.append("CONNECT ").append(target).append(" HTTP/1.1\r\n");
    req.append("Host: ").append(target).append("\r\n");
    req.append("User-Agent: ").append(user_agent).append("\r\n");
    req.append("Proxy-Connection: Keep-Alive\r\n");
    if (proxy.user && proxy.password) {
        std::string credentials = *proxy.user + ":" + *proxy.password;
        req.append("Proxy-Authorization: basic ");
        text::append_base64(req, credentials);
        req.append("\r\n");
        // This wipes the plain text; the encoded form lives on in the returned request, which the
        // caller has to wipe.
        secure_wipe(credentials);
    }
    req.append("\r\n");
    return req;
}

TunnelAnswer tunnel_answer(std::string_view head, bool complete) {
    // Holds the storage that line and words point into, so it must live until the comparisons are
    // done.
    const std::string text = text::utf8_lossy(head.substr(0, head.find('\n')));
    std::string_view line = text;
    std::string_view words[2];
    // The first word is skipped over without a check, and a line with fewer than two words leaves
    // an empty one, which ends as Refused. "HTTP/1.1 407 Denied" gives "407" and so Unauthorized,
    // even when the head was cut short.
    for (std::size_t w = 0; w < 2; ++w) {
        while (!line.empty() && is_space(line.front())) line.remove_prefix(1);
        std::size_t n = 0;
        while (n < line.size() && !is_space(line[n])) ++n;
        words[w] = line.substr(0, n);
        line.remove_prefix(n);
    }
    if (words[1] == "200") return complete ? TunnelAnswer::Open : TunnelAnswer::Refused;
    if (words[1] == "401" || words[1] == "407") return TunnelAnswer::Unauthorized;
    return TunnelAnswer::Refused;
}

Result<std::unique_ptr<Stream>, TransportError> open_connect_tunnel(std::unique_ptr<Stream> stream,
                                                                    const ParsedProxy& proxy,
                                                                    std::string_view user_agent, std::string_view host,
                                                                    std::uint16_t port, Deadline deadline,
                                                                    const std::string& request_url) {
    auto failure = [&](ErrorKind kind, std::optional<std::string> source = std::nullopt) {
        return fail(TransportError{request_url, kind, std::nullopt, std::move(source)});
    };
    std::string request = connect_request(proxy, user_agent, host, port);
    // The result is kept and tested only after the wipe, so the request is cleared whether or not
    // the write succeeded.
    auto written = stream->write_all(request, deadline);
    // The request may hold the proxy's credential.
    secure_wipe(request);
    if (!written) return failure(ErrorKind::Io, written.error().display());

    // The head is read to its empty line, whatever sizes the reads come in,
    // and no further than a bound; bytes past it belong to the tunnel.
    std::string got;
    std::array<char, 4096> buf;
    std::size_t end = std::string::npos;
    while (got.size() < kTunnelHeadLimit) {
        // Asking for no more than what is left of the bound keeps got from ever growing beyond it.
        auto r = stream->read_some(buf.data(), std::min(buf.size(), kTunnelHeadLimit - got.size()), deadline);
        if (!r) return failure(ErrorKind::Io, r.error().display());
        // A proxy that closes early is not an I/O error: what arrived is still judged, so a cut
        // 407 line reports the credentials.
        if (r.value() == 0) break;
        got.append(buf.data(), r.value());
        // The whole text is searched again after each read, because an empty line may be split
        // between two reads.
        if ((end = head_end(got)) != std::string::npos) break;
    }
    const bool complete = end != std::string::npos;
    switch (tunnel_answer(complete ? std::string_view(got).substr(0, end) : std::string_view(got), complete)) {
        case TunnelAnswer::Unauthorized: return failure(ErrorKind::ProxyUnauthorized);
        case TunnelAnswer::Refused: return failure(ErrorKind::ProxyConnect);
        case TunnelAnswer::Open: break;
    }
    // Open is only given for a complete head, so end is a real offset from here on. With nothing
    // after the head, no wrapper is needed.
    if (end == got.size()) return stream;
    return std::unique_ptr<Stream>(std::make_unique<PrefixedStream>(got.substr(end), std::move(stream)));
}

}  // namespace tov::transport
