/*
 * Connects to a SOCKS proxy and asks it for a connection to the target, leaving a stream on which
 * the next byte belongs to the target. The target is first sorted into an IPv4 address, an IPv6
 * address or a name, which decides how the request is encoded. One deadline, set before the
 * connection starts, is shared by the connect and by the reads and writes of the handshake. The
 * replies are read byte-exact, so nothing of the tunnelled data is swallowed and the plain TCP
 * stream can be returned without a buffer around it.
 */
#include "transport/proxy_socks.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include "transport/ip_literal.hpp"

namespace tov::transport {
namespace {

// Reply codes of a SOCKS4 proxy (90 grants the request).
struct ReplyText {
    unsigned char code;
    std::string_view text;
};
constexpr unsigned char kSocks4Granted = 90;
constexpr ReplyText kSocks4Replies[] = {
    {91, "request rejected or failed"},
    {92, "request rejected because SOCKS server cannot connect to idnetd on the client"},
    {93, "request rejected because the client program and identd report different user-ids"},
};
constexpr std::string_view kSocks4Unknown = "invalid response code";

// Reply codes of a SOCKS5 proxy (0 is success).
constexpr ReplyText kSocks5Replies[] = {
    {1, "general SOCKS server failure"}, {2, "connection not allowed by ruleset"},
    {3, "network unreachable"},          {4, "host unreachable"},
    {5, "connection refused"},           {6, "TTL expired"},
    {7, "command not supported"},        {8, "address kind not supported"},
};
constexpr std::string_view kSocks5Unknown = "unknown error";

constexpr unsigned char kNoAuth = 0x00;
constexpr unsigned char kPasswordAuth = 0x02;
constexpr unsigned char kNoAcceptableAuth = 0xFF;

// The target as the handshake sends it.
struct Target {
    enum class Form : std::uint8_t { Ipv4, Ipv6, Name };
    Form form = Form::Name;
    // An IPv4 address uses the first four bytes, IPv6 all sixteen; for a name the field stays zero
    // and the name field counts instead.
    unsigned char addr[16] = {};
    std::string name;
    std::uint16_t port = 0;
};

// IPv6 is recognised only inside brackets, as a URL's host carries it: "[::1]" becomes sixteen
// address bytes. Text that is neither literal is kept unchanged as a name, and no lookup happens
// here.
Target parse_target(std::string_view host, std::uint16_t port) {
    Target t;
    t.port = port;
    std::string h(host);
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') {
        if (const auto v6 = parse_ipv6_literal(std::string_view(h).substr(1, h.size() - 2))) {
            std::memcpy(t.addr, v6->data(), v6->size());
            t.form = Target::Form::Ipv6;
            return t;
        }
    }
    if (const auto v4 = parse_ipv4_literal(h)) {
        std::memcpy(t.addr, v4->data(), v4->size());
        t.form = Target::Form::Ipv4;
        return t;
    }
    t.name = std::move(h);
    return t;
}

// Network byte order, high byte first: port 1080 is 0x0438 and goes out as 04 38.
void put_port(std::string& out, std::uint16_t port) {
    out.push_back(static_cast<char>(port >> 8));
    out.push_back(static_cast<char>(port & 0xFF));
}

std::string_view reply_text(std::span<const ReplyText> table, unsigned char code, std::string_view unknown) {
    for (const auto& r : table)
        if (r.code == code) return r.text;
    return unknown;
}

// One handshake on a connected socket, every wait bounded by the attempt's
// deadline.
class Handshake {
public:
    Handshake(TcpStream& stream, Clock::time_point deadline, std::string timeout_text)
        : stream_(stream), deadline_(deadline), timeout_text_(std::move(timeout_text)) {}

    Result<void, IoError> write(std::string_view bytes) {
        auto r = stream_.write_all(bytes, deadline_);
        if (!r) return fail(translate(std::move(r).error()));
        return {};
    }

    // A read may return fewer bytes than asked, so the loop goes on until all n are in. A read of
    // 0 bytes means that the proxy closed in the middle of a reply, and becomes an error. It never
    // reads past n, which keeps later bytes in the stream for the next step.
    Result<void, IoError> read_exact(unsigned char* out, std::size_t n) {
        while (n > 0) {
            auto r = stream_.read_some(reinterpret_cast<char*>(out), n, deadline_);
            if (!r) return fail(translate(std::move(r).error()));
            if (r.value() == 0) return fail(IoError::text("failed to fill whole buffer"));
            out += r.value();
            n -= r.value();
        }
        return {};
    }

    IoError timed_out() const { return IoError::text(timeout_text_); }

private:
    // A wait that ran into the attempt's deadline reads as the attempt's
    // time-out, whatever form the stream gave it.
    IoError translate(IoError e) const {
        // The clock decides, not the kind of error, so any failure noticed at or after the
        // deadline carries the time-out text, and an earlier one passes through unchanged.
        if (Clock::now() >= deadline_) return timed_out();
        return e;
    }

    // Borrowed: the stream must outlive the handshake, and socks_connect keeps ownership so that
    // it can return it.
    TcpStream& stream_;
    Clock::time_point deadline_;
    std::string timeout_text_;
};

// Returns the error from the enclosing function when a step fails and goes on otherwise. The
// expression is evaluated once, and the do-while makes the macro a single statement, so it needs
// its semicolon and fits under an if.
#define TOV_TRY(expr)                                  \
    do {                                               \
        auto tov_try_r = (expr);                       \
        if (!tov_try_r) return fail(std::move(tov_try_r).error()); \
    } while (0)

// Chooses the request by the target's form, sends it and checks the eight-byte reply. A literal
// IPv4 address is sent the same way for SOCKS4 and SOCKS4A; they differ only for names, which
// SOCKS4A leaves to the proxy and SOCKS4 looks up on this side.
Result<void, IoError> socks4_handshake(Handshake& hs, const ParsedProxy& proxy, const Target& target) {
    std::string request;
    if (target.form == Target::Form::Ipv6) return fail(IoError::text("SOCKS4 does not support IPv6"));
    if (target.form == Target::Form::Ipv4) {
        request = socks4_request(target.port, reinterpret_cast<const unsigned char(&)[4]>(target.addr));
    } else if (proxy.protocol == ProxyProtocol::SOCKS4A) {
        // The SOCKS4A form: the address 0.0.0.1 and the name after the user id.
        constexpr unsigned char kNameFollows[4] = {0, 0, 0, 1};
        request = socks4_request(target.port, kNameFollows, target.name);
    } else {
        // SOCKS4 carries IPv4 only: the first IPv4 address the resolver
        // gives, wherever it stands in the list.
        auto addrs = resolve_host(target.name, target.port);
        if (!addrs) return fail(IoError::text("DNS failure: " + addrs.error().text + "."));
        if (addrs.value().empty()) return fail(IoError::text("DNS failure: no socket addrs found."));
        auto v4 = std::find_if(addrs.value().begin(), addrs.value().end(),
                               [](const platform::SocketAddress& a) { return a.family == platform::IpFamily::V4; });
        // The name has addresses, but none that the protocol can carry, hence the same message as
        // for an IPv6 literal.
        if (v4 == addrs.value().end()) return fail(IoError::text("SOCKS4 does not support IPv6"));
        unsigned char ip[4];
        std::memcpy(ip, v4->ip.data(), 4);
        request = socks4_request(target.port, ip);
    }
    TOV_TRY(hs.write(request));
    unsigned char reply[8];
    // All eight bytes are taken although only the first two are looked at; the other six would
    // otherwise show up as the start of the target's data.
    TOV_TRY(hs.read_exact(reply, sizeof reply));
    if (reply[0] != 0) return fail(IoError::text("invalid response version"));
    if (reply[1] != kSocks4Granted) return fail(IoError::text(reply_text(kSocks4Replies, reply[1], kSocks4Unknown)));
    return {};
}

// Sends the user name and password after the proxy has chosen that method. Each length goes out as
// one byte, so both must be present and 1 to 255 bytes long, which socks5_handshake checks first.
// The user "ab" with the password "c" is sent as 01 02 61 62 01 63.
Result<void, IoError> socks5_password(Handshake& hs, const ParsedProxy& proxy) {
    std::string sub;
    sub.push_back(0x01);
    sub.push_back(static_cast<char>(proxy.user->size()));
    sub.append(*proxy.user);
    sub.push_back(static_cast<char>(proxy.password->size()));
    sub.append(*proxy.password);
    auto sent = hs.write(sub);
    // Wiped before the result is looked at, so a failed write does not leave the password in this
    // buffer.
    secure_wipe(sub);
    if (!sent) return sent;
    unsigned char reply[2];
    TOV_TRY(hs.read_exact(reply, sizeof reply));
    if (reply[0] != 0x01) return fail(IoError::text("invalid response version"));
    if (reply[1] != 0) return fail(IoError::text("password authentication failed"));
    return {};
}

// Runs the steps in the order the protocol sets: greeting, the proxy's choice of method, the
// password if chosen, then the request and its reply. Lengths that do not fit in one byte are
// refused before the first write, so the proxy never sees a handshake that cannot be finished.
Result<void, IoError> socks5_handshake(Handshake& hs, const ParsedProxy& proxy, const Target& target) {
    const bool with_password = proxy.user && proxy.password;
    if (with_password) {
        if (proxy.user->empty() || proxy.user->size() > 255) return fail(IoError::text("invalid username"));
        if (proxy.password->empty() || proxy.password->size() > 255) return fail(IoError::text("invalid password"));
    }
    // The request is built ahead of the greeting but sent after the authentication. For the name
    // "a.io" and port 443 it is 05 01 00 03 04 61 2E 69 6F 01 BB: the address type 3, the length
    // 4, the name and the port.
    std::string request;
    request.push_back(0x05);
    request.push_back(0x01);
    request.push_back(0x00);
    switch (target.form) {
        case Target::Form::Ipv4:
            request.push_back(0x01);
            request.append(reinterpret_cast<const char*>(target.addr), 4);
            break;
        case Target::Form::Ipv6:
            request.push_back(0x04);
            request.append(reinterpret_cast<const char*>(target.addr), 16);
            break;
        case Target::Form::Name:
            if (target.name.size() > 255) return fail(IoError::text("domain name too long"));
            request.push_back(0x03);
            request.push_back(static_cast<char>(target.name.size()));
            request.append(target.name);
            break;
    }
    put_port(request, target.port);

    std::string greeting = {0x05, 0x01, static_cast<char>(kNoAuth)};
    // With credentials both methods are offered and the proxy picks; without them only the open
    // one is.
    if (with_password) greeting = {0x05, 0x02, static_cast<char>(kNoAuth), static_cast<char>(kPasswordAuth)};
    TOV_TRY(hs.write(greeting));
    unsigned char chosen[2];
    TOV_TRY(hs.read_exact(chosen, sizeof chosen));
    if (chosen[0] != 0x05) return fail(IoError::text("invalid response version"));
    if (chosen[1] == kNoAcceptableAuth) return fail(IoError::text("no acceptable auth methods"));
    // A proxy that asks for a password when none was offered does not match here and ends as an
    // unknown method.
    if (chosen[1] == kPasswordAuth && with_password) {
        TOV_TRY(socks5_password(hs, proxy));
    } else if (chosen[1] != kNoAuth) {
        return fail(IoError::text("unknown auth method"));
    }

    TOV_TRY(hs.write(request));
    // Only the fixed part is read at first, because its fourth byte, the address type, tells how
    // many bytes follow.
    unsigned char reply[4];
    TOV_TRY(hs.read_exact(reply, sizeof reply));
    if (reply[0] != 0x05) return fail(IoError::text("invalid response version"));
    if (reply[1] != 0) return fail(IoError::text(reply_text(kSocks5Replies, reply[1], kSocks5Unknown)));
    if (reply[2] != 0) return fail(IoError::text("invalid reserved byte"));
    // The address the proxy bound, which the client does not use.
    unsigned char rest[258];
    std::size_t length = 0;
    switch (reply[3]) {
        case 0x01: length = 4 + 2; break;
        case 0x04: length = 16 + 2; break;
        case 0x03: {
            unsigned char n = 0;
            // A name carries its own length in front, and that byte must be read before the rest
            // can be measured.
            TOV_TRY(hs.read_exact(&n, 1));
            length = std::size_t{n} + 2;
            break;
        }
        default: return fail(IoError::text("unsupported address type"));
    }
    // The address is read just to get it out of the stream, so that the target's first byte comes
    // next.
    TOV_TRY(hs.read_exact(rest, length));
    return {};
}

#undef TOV_TRY

}  // namespace

std::string socks4_request(std::uint16_t port, const unsigned char (&ipv4)[4], std::string_view name) {
    std::string out;
    out.push_back(0x04);
    out.push_back(0x01);  // CONNECT
    put_port(out, port);
    out.append(reinterpret_cast<const char*>(ipv4), 4);
    out.push_back('\0');  // the empty user id
    if (!name.empty()) {
        out.append(name);
        out.push_back('\0');
    }
    return out;
}

Result<std::unique_ptr<TcpStream>, IoError> socks_connect(const platform::SocketAddress& proxy_addr,
                                                          Clock::duration left, const ParsedProxy& proxy,
                                                          std::string_view target_host, std::uint16_t target_port) {
    // Taken before connecting, so the time spent on reaching the proxy is no longer there for the
    // handshake.
    const auto deadline = Clock::now() + left;
    // The time is rounded down to whole milliseconds: 1500.9 ms left reads as "1500ms". The text
    // is built up front because both the connect step and the handshake may need it.
    std::string timeout_text = "SOCKS proxy: " + std::string(target_host) + ":" + std::to_string(target_port) +
                               " timed out connecting after " +
                               std::to_string(std::chrono::floor<std::chrono::milliseconds>(left).count()) + "ms.";
    auto connected = connect_address(proxy_addr, left);
    if (!connected) {
        // The attempt's whole time went by in the connection to the proxy.
        const IoError& e = connected.error();
        // A time-out is told apart by its message text, so these constants must stay the ones
        // connect_address reports. Other connect errors go to the caller as they are.
        if (e.form == IoError::Form::Text && (e.message == kConnectTimedOutText || e.message == kZeroTimeoutText))
            return fail(IoError::text(timeout_text));
        return fail(std::move(connected).error());
    }
    std::unique_ptr<TcpStream> stream = std::move(connected.value());
    Handshake hs(*stream, deadline, std::move(timeout_text));
    const Target target = parse_target(target_host, target_port);
    // Anything but SOCKS5 takes the SOCKS4 path, where the protocol is looked at again to tell
    // SOCKS4A apart.
    auto done = proxy.protocol == ProxyProtocol::SOCKS5 ? socks5_handshake(hs, proxy, target)
                                                        : socks4_handshake(hs, proxy, target);
    // The stream is still owned here, so returning the error closes over it and the caller gets no
    // half-finished connection.
    if (!done) return fail(std::move(done).error());
    return stream;
}

}  // namespace tov::transport
