# Sourced by the Wine scripts here: the settings every run of Wine for this
# project shares. No Wine diagnostics mixed into a program's stderr; no Mono
# or Gecko installer offered while a prefix is made; no window on a desktop.
# WINELOADER, unless set, is the 64-bit loader, which Debian keeps off PATH
# (its `wine` front end takes the same one when no 32-bit Wine is installed).
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset DISPLAY WAYLAND_DISPLAY
if [ -z "${WINELOADER:-}" ]; then
  if [ -x /usr/lib/wine/wine64 ]; then WINELOADER=/usr/lib/wine/wine64; else WINELOADER=$(command -v wine64); fi
fi
export WINELOADER
