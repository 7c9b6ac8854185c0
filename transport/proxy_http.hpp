// The tunnel through an HTTP proxy that an https URL needs: the CONNECT
// request, then the proxy's reply head, read up to its empty line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "transport/http_client.hpp"
#include "transport/http_stream.hpp"
#include "support/result.hpp"

namespace tov::transport {

// The longest tunnel reply head the client reads.
inline constexpr std::size_t kTunnelHeadLimit = 102'400;

// "CONNECT {host}:{port} HTTP/1.1", Host, User-Agent, Proxy-Connection,
// the lower-case "basic" Proxy-Authorization when the proxy has both a user
// and a password, and the empty line.
std::string connect_request(const ParsedProxy& proxy, std::string_view user_agent, std::string_view host,
                            std::uint16_t port);

enum class TunnelAnswer : std::uint8_t { Open, Unauthorized, Refused };

// What a tunnel reply head says: the second word of its first line decides
// ("200" opens the tunnel when the head is complete, "401" and "407" refuse
// the credentials, anything else refuses the tunnel).
TunnelAnswer tunnel_answer(std::string_view head, bool complete);

// Writes the CONNECT request on `stream` and reads the answer. Failures:
// "Network Error" with the read or write error, "Provided proxy credentials
// are incorrect", "Proxy failed to connect", each after `request_url`.
Result<std::unique_ptr<Stream>, TransportError> open_connect_tunnel(std::unique_ptr<Stream> stream,
                                                                    const ParsedProxy& proxy,
                                                                    std::string_view user_agent, std::string_view host,
                                                                    std::uint16_t port, Deadline deadline,
                                                                    const std::string& request_url);

}  // namespace tov::transport
