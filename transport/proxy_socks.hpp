// Connections through SOCKS proxies: SOCKS4 and SOCKS4A with an empty user
// id, SOCKS5 with the name form and, when both a user and a password are
// given, the username/password method. One attempt is the TCP connection to
// the proxy plus the handshake, bounded as a whole by the time left of the
// connection set-up; non-blocking sockets bound it, so no worker thread is
// needed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "transport/http_client.hpp"
#include "transport/http_stream.hpp"
#include "support/result.hpp"

namespace tov::transport {

// The handshake bytes that ask a proxy for a target, for tests and the
// handshake alike. SOCKS4 takes an IPv4 address; SOCKS4A also a name.
std::string socks4_request(std::uint16_t port, const unsigned char (&ipv4)[4], std::string_view name = {});

// Connects to the proxy at `proxy_addr` and asks it for the target (the
// URL's host as the URL writes it, and its port). The failures are those of
// one connection attempt: the system's error, "failed to fill whole buffer",
// a SOCKS reply text, or "SOCKS proxy: {host}:{port} timed out connecting
// after {n}ms." when `left` runs out first.
Result<std::unique_ptr<TcpStream>, IoError> socks_connect(const platform::SocketAddress& proxy_addr,
                                                          Clock::duration left, const ParsedProxy& proxy,
                                                          std::string_view target_host, std::uint16_t target_port);

}  // namespace tov::transport
