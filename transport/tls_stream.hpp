// TLS over any Stream (a TCP connection, a proxy tunnel, a SOCKS
// connection): TLS 1.2 and 1.3 with a fixed order of cipher suites and
// key-exchange groups, the server's certificate checked against the
// built-in roots and the URL's host, no client certificate. OpenSSL works
// on memory buffers, so every wait stays with the inner stream and its
// deadline.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "transport/http_stream.hpp"
#include "transport/transport_error.hpp"
#include "support/result.hpp"

namespace tov::transport {

// Runs the handshake over `inner`, naming `host` (the URL's host; an IPv6
// address may stand in brackets) as the server. The failures carry
// `request_url`: "Dns Failed: parsing '{host}': invalid dns name", "Network
// Error: tls connection creation failed: ..." or "Connection Failed: tls
// connection init failed: ..." with the TLS, system or end-of-file text.
Result<std::unique_ptr<Stream>, TransportError> start_tls(std::unique_ptr<Stream> inner, std::string_view host,
                                                          Deadline deadline, const std::string& request_url);

// Whether `name` can name a TLS server: a DNS name, or an IPv4 or IPv6
// address.
bool valid_server_name(std::string_view name);

// The names the client gives problems with a server's certificate, for an
// OpenSSL verification result ("UnknownIssuer", "NotValidForName", ...).
std::string_view certificate_problem_name(long verify_result);

// The name of a TLS alert in upper camel case ("HandshakeFailure"), or
// "Unknown(N)".
std::string tls_alert_name(int alert);

}  // namespace tov::transport
