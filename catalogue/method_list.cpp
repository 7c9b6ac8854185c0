#include "catalogue/method_list.hpp"

#include <array>
#include <cstddef>

#include "messages/method.hpp"

namespace tov::catalogue {

namespace {

constexpr std::size_t kListSize = [] {
    std::size_t n = 0;
    for (auto name : kMethodNames) n += name.size() + 1;
    return n;
}();

// The whole listing lives in read-only data and goes out in one write.
constexpr std::array<char, kListSize> kList = [] {
    std::array<char, kListSize> out{};
    std::size_t at = 0;
    for (auto name : kMethodNames) {
        for (char c : name) out[at++] = c;
        out[at++] = '\n';
    }
    return out;
}();

}  // namespace

std::string_view method_list_text() { return {kList.data(), kList.size()}; }

}  // namespace tov::catalogue
