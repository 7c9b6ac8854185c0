/*
 * Sends one prepared request over HTTP/1.1 and gives back the reply head, following redirects on
 * the way. http_send checks the headers, parses the URL and fixes the deadline, then loops over
 * run_exchange, which opens a new connection for each hop, adds TLS where the scheme asks for it,
 * writes head and body and reads the reply head. An Exchange carries method, URL, headers and body
 * from hop to hop and is rewritten when a redirect is followed. Authorization lines are wiped
 * after the head is written, and by guards and a destructor on the paths that end earlier.
 */
#include "transport/http_client.hpp"

#include <algorithm>
#include <limits>

#include "transport/http_url.hpp"
#include "transport/proxy_http.hpp"
#include "transport/proxy_socks.hpp"
#include "transport/tls_stream.hpp"
#include "support/text.hpp"

namespace tov::transport {
namespace {

// A null url means that the failure came before there was a display form of the URL to report; the
// error then carries none.
TransportError transport(const std::string* url, ErrorKind kind, std::optional<std::string> message,
                         std::optional<std::string> source = std::nullopt) {
    return TransportError{url ? std::optional<std::string>(*url) : std::nullopt, kind, std::move(message),
                          std::move(source)};
}

bool has_header(const HeaderList& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const HeaderLine& h) { return header_name_is(h.name(), name); });
}

void append_line(HeaderList& headers, std::string_view name, std::string_view value) {
    HeaderLine h;
    h.line.reserve(name.size() + 2 + value.size());
    h.line.append(name).append(": ").append(value);
    h.colon = name.size();
    headers.push_back(std::move(h));
}

// Wipes the matching lines before they are erased, because erasing alone would free the memory
// with the text still in it. A wiped line has lost its name, so the second pass also looks for
// empty lines.
void drop_headers(HeaderList& headers, std::string_view name) {
    for (auto& h : headers)
        if (header_name_is(h.name(), name)) secure_wipe(h.line);
    std::erase_if(headers, [&](const HeaderLine& h) { return h.line.empty() || header_name_is(h.name(), name); });
}

// Wipes the credential lines of a header list when it goes out of scope,
// whichever way the send ends.
struct CredentialGuard {
    // Held by reference, so a guard must be declared after its list: locals are destroyed in
    // reverse order, and the list must still exist when the guard runs.
    HeaderList& headers;
    ~CredentialGuard() { drop_headers(headers, "authorization"); }
};

// Refuses CR and LF, which would end the header line early, and also the other control characters,
// DEL and every byte from 0x80 up.
bool value_byte_ok(unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); }

// Step 1 of a send: every header line must have a token name and a value
// of tab and visible ASCII only.
std::optional<TransportError> check_request_headers(const HeaderList& headers) {
    for (const auto& h : headers) {
        std::string_view name = h.name();
        std::string_view value =
            h.colon == HeaderLine::kNoColon ? std::string_view() : std::string_view(h.line).substr(h.colon + 1);
        // The empty name needs its own test, since all_of is true for an empty range. For the same
        // reason an empty value passes.
        bool ok = !name.empty() &&
                  std::all_of(name.begin(), name.end(), [](char c) { return is_token_char(static_cast<unsigned char>(c)); }) &&
                  std::all_of(value.begin(), value.end(), [](char c) { return value_byte_ok(static_cast<unsigned char>(c)); });
        if (!ok)
            return transport(nullptr, ErrorKind::BadHeader, "invalid header '" + text::utf8_lossy(h.line) + "'");
    }
    return std::nullopt;
}

// Gives a view into the same bytes, so the result is valid only as long as the text passed in.
std::string_view trim_ascii(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The request head: request line, Host, User-Agent, Accept, the exchange's
// own lines in their order, an empty line; CR LF after each.
void write_head(std::string& head, const HttpAgent& agent, std::string_view method, const Url& url,
                const HeaderList& headers) {
    // The port appears only when the URL holds one; the same text serves the Host line.
    std::string host_port = url.host.value_or("");
    if (url.port) host_port += ":" + std::to_string(*url.port);
    head.append(method).append(" ");
    if (agent.proxy && agent.proxy->protocol == ProxyProtocol::HTTP) {
        // Through an HTTP proxy the target is the absolute form.
        head.append(url.scheme).append("://").append(host_port);
    }
    head.append(url.path_and_query()).append(" HTTP/1.1\r\n");
    // Each default is written only when the caller set no line of that name, so the caller's value
    // wins and the header is not sent twice.
    if (!has_header(headers, "host")) head.append("Host: ").append(host_port).append("\r\n");
    if (!has_header(headers, "user-agent")) head.append("User-Agent: ").append(agent.user_agent).append("\r\n");
    if (!has_header(headers, "accept")) head.append("Accept: */*\r\n");
    for (const auto& h : headers) {
        // A line without a colon has no value to send and is left out.
        if (h.colon == HeaderLine::kNoColon) continue;
        // The text after the colon still has the separating space: in "accept-encoding: gzip" the
        // colon is at 15, the rest from 16 is " gzip", and trimming leaves "gzip".
        std::string_view value = trim_ascii(std::string_view(h.line).substr(h.colon + 1));
        if (!std::all_of(value.begin(), value.end(), [](char c) { return value_byte_ok(static_cast<unsigned char>(c)); }))
            continue;
        head.append(h.name()).append(": ").append(value).append("\r\n");
    }
    head.append("\r\n");
}

// The connection of one exchange, up to the point where the request can be
// written: name resolution, the attempts in the resolver's order within the
// set-up limit, then the layers the URL and the proxy ask for.
Result<std::unique_ptr<Stream>, TransportError> open_connection(const HttpAgent& agent, const Url& url,
                                                                const std::string& request_url) {
    // Read without a test for an absent port, so the scheme has to be settled first; run_exchange
    // does that before it calls here.
    const std::uint16_t port = *url.port_or_default();
    // One limit for the whole set-up, started before name resolution. With 30 seconds, a lookup
    // and a first address that use up 20 leave at most 10 for the next address.
    const auto setup_deadline = Clock::now() + agent.connect_limit;
    std::string target_host = url.host.value_or("");
    // Wider than a port on purpose of the check below: a proxy port of 70000 is reported as
    // invalid, where a 16-bit variable would have turned it into 4464.
    std::uint32_t target_port = port;
    if (agent.proxy) {
        target_host = agent.proxy->server;
        target_port = agent.proxy->port;
    }
    // Names the host that is really looked up, which is the proxy's when there is one.
    auto resolve_failure = [&](std::string source) {
        return fail(transport(&request_url, ErrorKind::DnsFailed,
                              "resolve dns name '" + target_host + ":" + std::to_string(target_port) + "'",
                              std::move(source)));
    };
    if (target_port > std::numeric_limits<std::uint16_t>::max()) return resolve_failure("invalid port value");
    auto addrs = resolve_host(target_host, static_cast<std::uint16_t>(target_port));
    if (!addrs) return resolve_failure(addrs.error().text);
    if (addrs.value().empty())
        return fail(transport(&request_url, ErrorKind::DnsFailed, "No ip address for " + url.host.value_or("")));

    std::unique_ptr<TcpStream> tcp;
    IoError last;
    for (const auto& addr : addrs.value()) {
        auto left = setup_deadline - Clock::now();
        if (left < Clock::duration::zero())
            return fail(transport(&request_url, ErrorKind::Io, std::nullopt, std::string(kTimedOutText)));
        // Through a SOCKS proxy each attempt is a connection to the proxy
        // plus its handshake, bounded together.
        auto attempt = agent.proxy && agent.proxy->protocol != ProxyProtocol::HTTP
                           ? socks_connect(addr, left, *agent.proxy, url.host.value_or(""), port)
                           : connect_address(addr, left);
        // The first address that answers is taken and the rest are not tried.
        if (attempt) {
            tcp = std::move(attempt.value());
            break;
        }
        // Each failure replaces the one before, so when no address works the error tells the
        // reason of the last attempt.
        last = std::move(attempt).error();
    }
    if (!tcp) return fail(transport(&request_url, ErrorKind::ConnectionFailed, "Connect error", last.display()));
    std::unique_ptr<Stream> stream = std::move(tcp);

    return stream;
}

// An HTTPS URL through an HTTP proxy first gets a CONNECT tunnel, and every
// HTTPS URL then a TLS session over the stream.
Result<std::unique_ptr<Stream>, TransportError> secure_connection(const HttpAgent& agent, const Url& url,
                                                                  std::unique_ptr<Stream> stream,
                                                                  const Deadline& deadline,
                                                                  const std::string& request_url) {
    // The URL's host, not the proxy's: the tunnel is asked for this host, and the TLS session is
    // made with it as well.
    const std::string host = url.host.value_or("");
    // Only an HTTP proxy needs this step. With a SOCKS proxy the handshake in open_connection has
    // already named the target.
    if (agent.proxy && agent.proxy->protocol == ProxyProtocol::HTTP) {
        auto tunnel = open_connect_tunnel(std::move(stream), *agent.proxy, agent.user_agent, host,
                                          *url.port_or_default(), deadline, request_url);
        if (!tunnel) return tunnel;
        stream = std::move(tunnel.value());
    }
    return start_tls(std::move(stream), host, deadline, request_url);
}

// The state of the current hop. The body is a view of bytes owned by the caller of http_send, and
// is absent once a redirect has been followed.
struct Exchange {
    std::string method;
    Url url;
    HeaderList headers;
    std::optional<std::string_view> body;
};

// Performs one hop. request_url is the URL of the first request in display form and goes into the
// errors of later hops too, while ex.url is the one contacted now.
Result<HttpReply, TransportError> run_exchange(const HttpAgent& agent, Exchange& ex, const Deadline& deadline,
                                               const std::string& request_url) {
    // Tested on each hop, so a redirect to another scheme fails here before anything is connected.
    if (ex.url.scheme != "http" && ex.url.scheme != "https") {
        if (ex.url.scheme == "test") return fail(transport(&request_url, ErrorKind::UnknownScheme, "unknown scheme test"));
        return fail(transport(&request_url, ErrorKind::UnknownScheme, "unknown scheme '" + ex.url.scheme + "'"));
    }
    // A copy, so that the lines added below belong to this hop alone; a Content-Length computed
    // here cannot reach the next one.
    HeaderList headers = ex.headers;
    CredentialGuard guard{headers};
    // An empty body still counts as a body and gives "Content-Length: 0"; only an absent one gives
    // no line.
    if (ex.body && !has_header(headers, "content-length"))
        append_line(headers, "Content-Length", std::to_string(ex.body->size()));
    // One of the two is enough: user "ab" without a password is encoded as "ab:", which gives
    // "Basic YWI6". An Authorization line set by the caller takes precedence over the URL.
    if ((!ex.url.username.empty() || !ex.url.password.empty()) && !has_header(headers, "authorization")) {
        std::string credentials = ex.url.username + ":" + ex.url.password;
        std::string value = "Basic ";
        text::append_base64(value, credentials);
        append_line(headers, "Authorization", value);
        // The header list now has its own copy, which the guard wipes; these two working copies
        // must be wiped here.
        secure_wipe(credentials);
        secure_wipe(value);
    }

    auto stream = open_connection(agent, ex.url, request_url);
    if (!stream) return fail(std::move(stream).error());

    // open_connection is bounded by connect_limit alone, so the deadline of the send is first
    // looked at here, before TLS or any write.
    if (deadline) {
        auto left = *deadline - Clock::now();
        if (left < Clock::duration::zero())
            return fail(transport(&request_url, ErrorKind::Io, std::nullopt, std::string(kTimedOutText)));
        if (left == Clock::duration::zero())
            return fail(transport(&request_url, ErrorKind::Io, std::nullopt, std::string(kZeroTimeoutText)));
    }
    if (ex.url.scheme == "https") {
        auto secured = secure_connection(agent, ex.url, std::move(stream.value()), deadline, request_url);
        if (!secured) return fail(std::move(secured).error());
        // The secured stream takes the place of the plain one, so the writes and the read below
        // are the same for both schemes.
        stream.value() = std::move(secured.value());
    }

    std::string head;
    head.reserve(256);
    write_head(head, agent, ex.method, ex.url, headers);
    // The result is looked at only after the wipes, so that a failed write clears the credential
    // too.
    auto written = stream.value()->write_all(head, deadline);
    // The head may hold the credential: neither it nor the header line
    // outlives the write.
    secure_wipe(head);
    drop_headers(headers, "authorization");
    // The exchange's own list outlives this hop, so it is cleared as well as the local copy.
    drop_headers(ex.headers, "authorization");
    if (!written) return fail(transport(&request_url, ErrorKind::Io, std::nullopt, written.error().display()));
    if (ex.body) {
        auto sent = stream.value()->write_all(*ex.body, deadline);
        if (!sent) return fail(transport(&request_url, ErrorKind::Io, std::nullopt, sent.error().display()));
    }

    // The stream moves into the buffered reader, so nothing can be written on it after this.
    auto reply = read_reply_head(std::make_unique<BufferedStream>(std::move(stream.value())), deadline);
    if (!reply) {
        TransportError e = std::move(reply).error();
        // The reader of the reply head is not given the URL, so it is filled in here.
        e.url = request_url;
        return fail(std::move(e));
    }
    return reply;
}

// The deadline of a send, or none when the sum does not fit the clock.
std::optional<Clock::time_point> add_limit(Clock::time_point now, const TimeLimit& limit) {
    using Rep = Clock::duration::rep;
    // Added up in 128 bits, so the sum cannot wrap before it is compared. A limit of 1 second and
    // 500,000,000 nanoseconds adds 1,500,000,000 to the clock's count.
    const __int128 total = static_cast<__int128>(now.time_since_epoch().count()) +
                           static_cast<__int128>(limit.secs) * 1'000'000'000 + limit.nanos;
    if (total > static_cast<__int128>(std::numeric_limits<Rep>::max())) return std::nullopt;
    return Clock::time_point(Clock::duration(static_cast<Rep>(total)));
}

}  // namespace


// http_send takes its request by value, so this also covers its early returns, before the headers
// have moved into the exchange.
PreparedRequest::~PreparedRequest() { drop_headers(headers, "authorization"); }

// Nothing is checked here: a malformed URL shows up only in http_send, which also dereferences the
// agent without a null test.
PreparedRequest http_post(std::shared_ptr<const HttpAgent> agent, std::string url) {
    PreparedRequest r;
    r.agent = std::move(agent);
    r.method = "POST";
    r.url = std::move(url);
    return r;
}

void http_set_header(PreparedRequest& request, std::string_view name, std::string_view value) {
    // Setting "X-Tag" twice keeps both lines, while setting "accept" twice keeps only the second.
    bool repeatable = name.size() >= 2 && (name[0] == 'x' || name[0] == 'X') && name[1] == '-';
    if (!repeatable) {
        for (auto& h : request.headers)
            if (h.name() == name) secure_wipe(h.line);
        // The wiped lines are found by being empty; their names are gone by now.
        std::erase_if(request.headers, [&](const HeaderLine& h) { return h.line.empty(); });
    }
    // Name and value go in unchecked; http_send refuses a bad line before it connects.
    append_line(request.headers, name, value);
}

std::string HttpError::display() const {
    if (const auto* s = std::get_if<StatusError>(&error)) {
        // reply.url is the URL that gave this status, and the front of the history is the one
        // first asked for.
        std::string out = s->reply.url + ": status code " + std::to_string(s->status);
        if (!s->reply.history.empty()) out += " (redirected from " + s->reply.history.front() + ")";
        return out;
    }
    return std::get<TransportError>(error).display();
}

// The body must stay valid for the whole call, since it is kept as a view. The returned reply may
// have a 3xx status when the redirect was not followed.
Result<HttpReply, HttpError> http_send(PreparedRequest request, std::string_view body) {
    auto transport_failure = [](TransportError e) { return fail(HttpError{std::move(e)}); };
    const HttpAgent& agent = *request.agent;

    // Comes before the URL is parsed, so when both are bad the header is the one reported.
    if (auto bad = check_request_headers(request.headers)) return transport_failure(std::move(*bad));

    auto parsed = parse_url(request.url);
    if (!parsed)
        return transport_failure(transport(nullptr, ErrorKind::BadUrl,
                                           "failed to parse URL: " + std::string(url_error_name(parsed.error())),
                                           std::string(url_error_text(parsed.error()))));

    // A caller that sets Accept-Encoding or Range keeps its own choice and gets no gzip line
    // added.
    if (!has_header(request.headers, "accept-encoding") && !has_header(request.headers, "range"))
        append_line(request.headers, "accept-encoding", "gzip");

    Deadline deadline;
    if (agent.timeout) {
        // Computed once, before the loop, so one limit covers all hops together. An overflow is an
        // error, because an empty deadline would mean no limit at all.
        deadline = add_limit(Clock::now(), *agent.timeout);
        if (!deadline)
            return transport_failure(transport(nullptr, ErrorKind::Io, std::string("Request deadline overflowed")));
    }

    // Must be taken before the parsed URL moves into the exchange on the lines below.
    const std::string request_url = parsed.value().serialize_for_display();
    std::vector<std::string> history;
    Exchange ex{std::move(request.method), std::move(parsed.value()), std::move(request.headers), body};
    // Takes over from the request's destructor, since the headers now live in ex.
    CredentialGuard guard{ex.headers};
    for (;;) {
        auto got = run_exchange(agent, ex, deadline, request_url);
        if (!got) return transport_failure(std::move(got).error());
        HttpReply reply = std::move(got.value());
        reply.url = ex.url.serialize_for_display();
        // Holds the URLs left behind so far, without the one that gave this reply; it is empty
        // when nothing was redirected.
        reply.history = history;
        const std::uint16_t status = reply.status;

        if (status >= 300 && status <= 398) {
            // Counts this reply with those already followed: with four in the history 4 + 1
            // reaches 5 and the send ends, before the Location header is even looked at.
            if (history.size() + 1 >= kMaxRedirects)
                return transport_failure(transport(&request_url, ErrorKind::TooManyRedirects,
                                                   "reached max redirects (" + std::to_string(kMaxRedirects) + ")"));
            auto location = http_get_header(reply.headers, "location");
            if (location) {
                // The current URL is the base, so a relative Location is resolved against the hop
                // that sent it.
                auto target = parse_url(*location, &ex.url);
                if (!target)
                    return transport_failure(transport(&request_url, ErrorKind::BadUrl, "Bad redirection: " + *location,
                                                       std::string(url_error_text(target.error()))));
                // Stays empty when the redirect must not be followed. A POST answered with 302
                // goes on as GET, while one answered with 307 is not repeated and its reply goes
                // back to the caller.
                std::optional<std::string> next_method;
                const std::string& m = ex.method;
                if (status == 301 || status == 302 || status == 303) {
                    next_method = (m == "GET" || m == "HEAD") ? m : std::string("GET");
                } else if (status == 307 || status == 308) {
                    if (m == "GET" || m == "HEAD" || m == "OPTIONS" || m == "TRACE") next_method = m;
                }
                if (next_method) {
                    // Recorded before ex.url is replaced, so the history gets the URL that is
                    // being left.
                    history.push_back(ex.url.serialize_for_display());
                    ex.method = std::move(*next_method);
                    ex.url = std::move(target.value());
                    // Without a body run_exchange adds no Content-Length. One that the caller set
                    // itself is dropped just below, as it would announce bytes that are not sent.
                    ex.body.reset();
                    for (std::string_view dropped : {"content-length", "cookie", "authorization"})
                        drop_headers(ex.headers, dropped);
                    continue;
                }
            }
        }
        if (status >= 400) return fail(HttpError{StatusError{status, std::move(reply)}});
        return reply;
    }
}

}  // namespace tov::transport
