#include "transport/transport_error.hpp"

namespace tov::transport {

std::string IoError::display() const {
    switch (form) {
        case Form::UnexpectedEof: return std::string(kUnexpectedEofText);
        case Form::System:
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

}  // namespace tov::transport
