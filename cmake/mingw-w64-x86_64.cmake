# Cross-compiles for Windows x64 with Debian's mingw-w64 toolchain.
#
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DTOVARINE_MINGW_PREFIX="$(tools/windows/build-deps.sh)"
#
# The posix thread model: GCC 12's win32 model has no std::thread, std::mutex
# or std::call_once. Every program is linked fully static (libgcc, libstdc++,
# winpthread and the third-party libraries), so an .exe needs no DLL beside it,
# only the ones Windows itself ships.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(_tov_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_tov_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_tov_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_tov_triple}-windres)
# Named here because CMake cannot derive the binutils' prefix from a compiler
# name with the thread model's suffix, and would take the host's.
set(CMAKE_AR ${_tov_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_tov_triple}-ranlib CACHE FILEPATH "")
set(CMAKE_NM ${_tov_triple}-nm CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${_tov_triple}-objdump CACHE FILEPATH "")
set(CMAKE_STRIP ${_tov_triple}-strip CACHE FILEPATH "")

# -static makes the linker take libwinpthread.a and the other archives over
# their import libraries; the two others say the same for the compiler's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The third-party libraries built by tools/windows/build-deps.sh; the variable
# or the environment names their prefix. Only the target's folders are
# searched for headers, libraries and packages, never the host's /usr.
if(NOT TOVARINE_MINGW_PREFIX AND DEFINED ENV{TOVARINE_MINGW_PREFIX})
  set(TOVARINE_MINGW_PREFIX "$ENV{TOVARINE_MINGW_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${_tov_triple} ${TOVARINE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# try_compile projects read this file again; they need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOVARINE_MINGW_PREFIX)
if(TOVARINE_MINGW_PREFIX)
  # pkg-config reads only the target's .pc files.
  set(ENV{PKG_CONFIG_LIBDIR} "${TOVARINE_MINGW_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# Test programs run under Wine: add_test() with a target and
# gtest_discover_tests() go through this, at build time too.
get_filename_component(_tov_wine_run "${CMAKE_CURRENT_LIST_DIR}/../tools/windows/wine-run.sh" ABSOLUTE)
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR AND EXISTS "${_tov_wine_run}")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_tov_wine_run}")
endif()
