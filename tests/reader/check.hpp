// Shared by the reader tests: a case is a body and the whole outcome, "ok"
// or the error text as the user sees it.
#pragma once

#include <string>
#include <string_view>

#include "messages/envelope.hpp"

namespace reader_test {

struct Case {
    std::string_view body;
    std::string_view outcome;
};

inline std::string outcome(const tov::schema::Kind& result, std::string_view body) {
    auto r = tov::validate_reply(result, body);
    return r.ok() ? std::string("ok") : r.error().display();
}

}  // namespace reader_test
