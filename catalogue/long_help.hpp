// The long help of each method subcommand: the method's reference text in
// markdown, stored in the program with CR LF line ends.
#pragma once

#include <string_view>

#include "messages/method.hpp"

namespace tov {

// The stored markdown of the method's long help (484 to 8,192 bytes). The
// texts are constant data; nothing is built until one is asked for.
std::string_view long_help_markdown(Method method);

}  // namespace tov
