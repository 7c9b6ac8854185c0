// The method listing of `--methods`.
#pragma once

#include <string_view>

namespace tov::catalogue {

// The 109 method names in method order, each followed by "\n".
std::string_view method_list_text();

// Writes the method list to standard output.
void print_method_list();

}  // namespace tov::catalogue
