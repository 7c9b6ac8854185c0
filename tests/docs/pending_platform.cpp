// Stand-in until the platform layer's system error text is merged: weak, so
// the real definition wins as soon as it is linked.
#include <cstring>
#include <string>

#include "platform/platform.hpp"

namespace tov::platform {
__attribute__((weak)) std::string os_error_text(int errnum) {
    return std::string(std::strerror(errnum)) + " (os error " + std::to_string(errnum) + ")";
}
}  // namespace tov::platform
