# Turns the long-help documents help/<method>.md into one C++ source holding a
# constant text per method, in method order. Line ends become CR LF whatever
# the checkout uses, since the renderer and the size limits count them so.
#
# Run as: cmake -DMETHODS=<methods.def> -DHELP_DIR=<dir> -DOUT=<file.cpp> -P embed_long_help.cmake

file(STRINGS "${METHODS}" _rows REGEX "^METHOD\\(")
set(_arrays "")
set(_views "")
foreach(_row IN LISTS _rows)
  string(REGEX REPLACE "^METHOD\\(([a-z0-9_]+),.*$" "\\1" _name "${_row}")
  set(_doc "${HELP_DIR}/${_name}.md")
  if(EXISTS "${_doc}")
    file(READ "${_doc}" _hex HEX)
    # Every byte becomes a character literal '\x..', which keeps the later
    # matches on byte boundaries; each line of the document gets its own line.
    string(REGEX REPLACE "(..)" "'\\\\x\\1'," _bytes "${_hex}")
    string(REPLACE "'\\x0d','\\x0a'," "'\\x0a'," _bytes "${_bytes}")
    string(REPLACE "'\\x0a'," "'\\x0d','\\x0a',\n" _bytes "${_bytes}")
    string(APPEND _arrays "constexpr char k_${_name}[] = {\n${_bytes}};\n")
    string(APPEND _views "    std::string_view(k_${_name}, sizeof k_${_name}),\n")
  else()
    # A missing document yields an empty text; the long-help tests report it.
    string(APPEND _views "    std::string_view(),\n")
  endif()
endforeach()

set(_text "// Generated from catalogue/help/*.md by catalogue/embed_long_help.cmake; do not edit.
#include <array>
#include <string_view>

#include \"messages/method.hpp\"

namespace {
${_arrays}}  // namespace

namespace tov::detail {
extern constinit const std::array<std::string_view, kMethodCount> kLongHelpMarkdown;
constinit const std::array<std::string_view, kMethodCount> kLongHelpMarkdown = {
${_views}};
}  // namespace tov::detail
")
# Rewrite only on change, so that an unchanged output does not rebuild the library.
if(EXISTS "${OUT}")
  file(READ "${OUT}" _old)
  if(_old STREQUAL _text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${_text}")
