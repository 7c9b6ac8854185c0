#include "transport/transport_error.hpp"

#include <netdb.h>

#include "platform/platform.hpp"

namespace tov::transport {

std::string IoError::display() const {
    switch (form) {
        case Form::System: return platform::os_error_text(code);
        case Form::UnexpectedEof: return std::string(kUnexpectedEofText);
        case Form::Text: break;
    }
    return message;
}

std::string TransportError::display() const {
    std::string out;
    if (url) {
        out += *url;
        out += ": ";
    }
    out += error_kind_text(kind);
    if (message) {
        out += ": ";
        out += *message;
    }
    if (source) {
        out += ": ";
        out += *source;
    }
    return out;
}

std::string resolver_error_text(int gai_code, int saved_errno) {
    // A resolver failure that is really a system call failure carries the
    // system's own code.
    if (gai_code == EAI_SYSTEM) return platform::os_error_text(saved_errno);
    std::string out = gai_strerror(gai_code);
    out += " (os error ";
    out += std::to_string(gai_code);
    out += ')';
    return out;
}

}  // namespace tov::transport
