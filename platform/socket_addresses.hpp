#pragma once
// Conversions between the portable SocketAddress and the BSD socket address
// structures, which the socket interfaces of both systems share. Used only by
// the two socket sources.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstring>
#include <vector>

#include "platform/socket.hpp"

namespace tov::platform::detail {

// The IPv4 and IPv6 addresses of a resolver's list, in its order; entries of
// other families are left out.
inline std::vector<SocketAddress> socket_addresses_of(const addrinfo* list) {
    std::vector<SocketAddress> out;
    for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
        SocketAddress a;
        if (ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in in4;
            std::memcpy(&in4, ai->ai_addr, sizeof in4);
            a.family = IpFamily::V4;
            std::memcpy(a.ip.data(), &in4.sin_addr, 4);
            a.port = ntohs(in4.sin_port);
        } else if (ai->ai_family == AF_INET6 && ai->ai_addrlen >= sizeof(sockaddr_in6)) {
            sockaddr_in6 in6;
            std::memcpy(&in6, ai->ai_addr, sizeof in6);
            a.family = IpFamily::V6;
            std::memcpy(a.ip.data(), &in6.sin6_addr, 16);
            a.port = ntohs(in6.sin6_port);
            a.scope_id = in6.sin6_scope_id;
        } else {
            continue;
        }
        out.push_back(a);
    }
    return out;
}

struct NativeAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

inline NativeAddress native_address_of(const SocketAddress& to) {
    NativeAddress out;
    if (to.family == IpFamily::V4) {
        sockaddr_in in4{};
        in4.sin_family = AF_INET;
        in4.sin_port = htons(to.port);
        std::memcpy(&in4.sin_addr, to.ip.data(), 4);
        std::memcpy(&out.storage, &in4, sizeof in4);
        out.length = sizeof in4;
    } else {
        sockaddr_in6 in6{};
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(to.port);
        std::memcpy(&in6.sin6_addr, to.ip.data(), 16);
        in6.sin6_scope_id = to.scope_id;
        std::memcpy(&out.storage, &in6, sizeof in6);
        out.length = sizeof in6;
    }
    return out;
}

}  // namespace tov::platform::detail
