// The method listing of `--methods`.
#pragma once

#include <string_view>

namespace tov::catalogue {

// The 109 method names in method order, each followed by "\n".
std::string_view method_list_text();

}  // namespace tov::catalogue
