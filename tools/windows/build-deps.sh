#!/usr/bin/env bash
# Builds the third-party libraries of the Windows x64 program as static
# libraries, from Debian's own source packages, into a cache folder outside the
# repository, and prints that folder (the prefix for the toolchain file):
#
#   prefix=$(tools/windows/build-deps.sh)
#
# The folder's name is a key over what went into it: the source versions, the
# compiler's package versions and these build files. A run that finds its key
# built does nothing more. Missing Debian packages are installed only when run
# as root; otherwise the script names them and fails.
#
# Environment: TOVARINE_JOBS (parallel build jobs, default: all cores),
# TOVARINE_MINGW_DEPS_CACHE (the cache folder).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
triple=x86_64-w64-mingw32
jobs=${TOVARINE_JOBS:-$(nproc)}
cache_root=${TOVARINE_MINGW_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tovarine-cli/mingw-deps}

# The source packages built here, each with the binary package whose
# candidate picks its version: the Windows libraries are the versions the Linux
# build gets from the same archive.
source_packages=(openssl zlib bzip2 libzstd)
declare -A binary_of=([openssl]=libssl-dev [zlib]=zlib1g-dev [bzip2]=libbz2-dev [libzstd]=libzstd-dev)
# What the key covers besides the sources: the versions of these packages...
keyed_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
                binutils-mingw-w64-x86-64 googletest libtomlplusplus-dev)
# ...and the content of these files.
build_files=("$here/build-deps.sh" "$toolchain")

say() { echo "build-deps: $*" >&2; }
die() { say "$*"; exit 1; }
is_root() { [ "$(id -u)" -eq 0 ]; }

# The host packages (tools/packages-windows.txt): the cross toolchain, the
# tools that fetch and build the sources, the two libraries Debian ships as
# source or headers (GoogleTest's source, toml++'s headers), and Wine to run
# what is built.
bash "$repo/tools/install-deps.sh" windows >&2 || exit 1

# --- The key -----------------------------------------------------------------

# Prints "source version" for each source package: the source of the
# candidate of its binary package. Needs only the binary package lists.
wanted_versions() {
  local binaries=() src
  for src in "${source_packages[@]}"; do binaries+=("${binary_of[$src]}"); done
  apt-cache show --no-all-versions "${binaries[@]}" 2>/dev/null | awk '
    function emit() { if (pkg != "") print (src == "" ? pkg : src), (sv == "" ? v : sv); pkg = "" }
    /^Package:/ { emit(); pkg = $2; src = ""; sv = ""; v = "" }
    /^Source:/  { src = $2; if ($3 ~ /^\(/) { sv = $3; gsub(/[()]/, "", sv) } }
    /^Version:/ { v = $2 }
    END { emit() }'
}

# apt-cache takes about a second where apt keeps no binary cache (as in
# Debian's container images), so its answer is kept for as long as the inputs
# of a candidate stay as they are: the package lists, the sources, the pins
# and what is installed.
apt_state() {
  # Some of these need not exist.
  { stat -c '%n %s %Y' /var/lib/apt/lists/*_Packages* /etc/apt/sources.list /etc/apt/sources.list.d/* \
      /etc/apt/preferences /etc/apt/preferences.d/* /var/lib/dpkg/status 2>/dev/null || true; } |
    sha256sum | cut -c1-16
}

declare -A wanted=()
read_wanted_versions() {
  local src version memo
  memo=$cache_root/.candidates/$(apt_state)
  if [ -f "$memo" ]; then
    while read -r src version; do wanted[$src]=$version; done <"$memo"
    return 0
  fi
  while read -r src version; do wanted[$src]=$version; done < <(wanted_versions)
  for src in "${source_packages[@]}"; do [ -n "${wanted[$src]:-}" ] || return 1; done
  mkdir -p "$cache_root/.candidates"
  for src in "${source_packages[@]}"; do echo "$src ${wanted[$src]}"; done >"$memo.$$"
  mv "$memo.$$" "$memo"
}
apt_state_at_start=$(apt_state)
if ! read_wanted_versions; then
  is_root || die "no candidate for ${binary_of[*]} in the package lists; as root, run: apt-get update"
  apt-get update -qq
  read_wanted_versions || die "the package lists have no candidate for ${binary_of[*]}"
fi

manifest=$(
  for src in "${source_packages[@]}"; do echo "source $src ${wanted[$src]}"; done
  dpkg-query -W -f='package ${Package} ${Version}\n' "${keyed_packages[@]}" | sort
  echo "build-files $(cat "${build_files[@]}" | sha256sum | cut -c1-64)"
)
key=$(sha256sum <<<"$manifest" | cut -c1-16)
prefix=$cache_root/$key

if [ -d "$prefix" ]; then
  echo "$prefix"
  exit 0
fi

# --- A cold run ----------------------------------------------------------------

mkdir -p "$cache_root"
# One build at a time per cache; a run that waited here may find it done.
exec 9>"$cache_root/.lock"
flock 9
if [ -d "$prefix" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache_root/.build.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Everything is installed under $stage as if at $prefix, and the finished
# tree is moved there in one rename: a folder named by its key is complete.
stage=$work/stage
mkdir -p "$work/src" "$work/logs" "$stage"

# Runs a build step in a subshell, its output in a log that is shown in part
# when it fails. Not under `if`: there, bash would ignore set -e inside it.
step() {
  local name=$1 rc; shift
  set +e
  (set -e; "$@") >"$work/logs/$name.log" 2>&1
  rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    tail -n 40 "$work/logs/$name.log" >&2
    die "$name failed"
  fi
}

# --- Sources: a deb-src entry for the archive this machine uses --------------

have_deb_src_entry() {
  grep -qsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list && return 0
  grep -qsiE '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources
}

# The binary entries' archives, suites, components and keys, for sources.
add_deb_src_entry() {
  local deb822=/etc/apt/sources.list.d/debian.sources
  if [ -f "$deb822" ]; then
    sed -E 's/^Types:.*/Types: deb-src/I' "$deb822" >/etc/apt/sources.list.d/tovarine-cli-deb-src.sources
  elif grep -qsE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list; then
    sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' /etc/apt/sources.list \
      >/etc/apt/sources.list.d/tovarine-cli-deb-src.list
  else
    die "no Debian archive entry found to mirror as a deb-src entry"
  fi
  say "added a deb-src entry: $(ls /etc/apt/sources.list.d/tovarine-cli-deb-src.*)"
}

sources_known() {
  [ "$(apt-cache showsrc --only-source "${source_packages[@]}" 2>/dev/null | awk '/^Package:/ {print $2}' | sort -u | wc -l)" \
    -eq "${#source_packages[@]}" ]
}

if ! sources_known; then
  if ! is_root; then
    have_deb_src_entry || die "no deb-src entry in /etc/apt; as root, add one for the archive in /etc/apt/sources.list.d/debian.sources and run: apt-get update"
    die "the source package lists are missing; as root, run: apt-get update"
  fi
  have_deb_src_entry || add_deb_src_entry
  apt-get update -qq
  sources_known || die "the archive lists no source for ${source_packages[*]}"
fi

# The source versions to try for a package, newest first: the wanted one, then
# any older ones the archive still lists, in case the wanted one's files cannot
# be fetched (a mirror that carries an update's binaries without its sources).
versions_to_try() {
  local src=$1 v sorted=() i
  while read -r v; do
    dpkg --compare-versions "$v" le "${wanted[$src]}" || continue
    for i in "${!sorted[@]}"; do
      if dpkg --compare-versions "$v" gt "${sorted[$i]}"; then
        sorted=("${sorted[@]:0:$i}" "$v" "${sorted[@]:$i}")
        continue 2
      fi
    done
    sorted+=("$v")
  done < <(apt-cache showsrc --only-source "$src" | awk '/^Version:/ {print $2}' | sort -u)
  printf '%s\n' "${sorted[@]}"
}

declare -A built=()
fetch() {
  local src=$1 v
  for v in $(versions_to_try "$src"); do
    say "fetching $src $v"
    if (cd "$work/src" && apt-get source --download-only -qq "$src=$v") >>"$work/logs/fetch-$src.log" 2>&1; then
      step "unpack-$src" dpkg-source -x "$work/src/${src}_${v#*:}.dsc" "$work/$src"
      built[$src]=$v
      [ "$v" = "${wanted[$src]}" ] || say "warning: $src ${wanted[$src]} could not be fetched; built $v instead"
      return 0
    fi
    rm -f "$work/src/${src}_"*
  done
  cat "$work/logs/fetch-$src.log" >&2
  die "no source of $src could be fetched"
}

for src in "${source_packages[@]}"; do fetch "$src"; done

cc=$triple-gcc-posix
cmake_args=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib)

# --- The builds ----------------------------------------------------------------

build_zlib() {
  cd "$work/zlib"
  # CHOST makes configure take the MinGW rules; --static builds libz.a alone.
  CHOST=$triple CC=$cc AR=$triple-ar RANLIB=$triple-ranlib ./configure --static --prefix="$prefix"
  make -j "$jobs" libz.a
  make install DESTDIR="$stage"
  rm -rf "$stage$prefix/share"
}

build_bzip2() {
  cd "$work/bzip2"
  make -j "$jobs" libbz2.a CC="$cc" AR=$triple-ar RANLIB=$triple-ranlib
  install -D -m 644 bzlib.h "$stage$prefix/include/bzlib.h"
  install -D -m 644 libbz2.a "$stage$prefix/lib/libbz2.a"
}

build_zstd() {
  # The library only, single-threaded: the program only decompresses.
  cmake -S "$work/libzstd/build/cmake" -B "$work/libzstd/out" "${cmake_args[@]}" \
    -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF -DZSTD_BUILD_CONTRIB=OFF \
    -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON -DZSTD_MULTITHREAD_SUPPORT=OFF
  cmake --build "$work/libzstd/out" -j "$jobs"
  DESTDIR=$stage cmake --install "$work/libzstd/out"
}

build_googletest() {
  # Debian ships GoogleTest as source for exactly this: a build with the
  # program's own compiler and flags.
  cmake -S /usr/src/googletest -B "$work/googletest" "${cmake_args[@]}" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  cmake --build "$work/googletest" -j "$jobs"
  DESTDIR=$stage cmake --install "$work/googletest"
}

build_openssl() {
  cd "$work/openssl"
  # no-dso: no engine or provider module is ever loaded from a file.
  # USE_BCRYPTGENRANDOM: the seed comes from BCryptGenRandom, the system's
  # generator, as in OpenSSL's own Windows builds (which set it for their
  # compiler only); otherwise it is the older CryptGenRandom. Programs that
  # link this libcrypto name bcrypt.
  ./Configure mingw64 no-shared no-module no-dso no-tests -DUSE_BCRYPTGENRANDOM \
    --cross-compile-prefix=$triple- CC=gcc-posix --prefix="$prefix" --libdir=lib
  # The folders compiled into the library (the configuration file's, read at
  # start-up, and the modules') would be the Linux prefix, or with a Windows
  # path given to Configure that prefix joined to it: folders under C:\ that
  # any Windows user can create. They are the ones OpenSSL's own Windows
  # builds use instead, which only administrators can write.
  local folders=(OPENSSLDIR="C:/Program Files/Common Files/SSL"
                 ENGINESDIR="C:/Program Files/OpenSSL/lib/engines-3"
                 MODULESDIR="C:/Program Files/OpenSSL/lib/ossl-modules")
  make -j "$jobs" build_libs "${folders[@]}"
  make install_dev DESTDIR="$stage" "${folders[@]}"
}

install_tomlplusplus() {
  # Header-only: the host package's headers, with a package file that points
  # CMake at this prefix rather than at the host's /usr/include.
  mkdir -p "$stage$prefix/include" "$stage$prefix/lib/cmake/tomlplusplus"
  cp -R /usr/include/toml++ "$stage$prefix/include/"
  cat >"$stage$prefix/lib/cmake/tomlplusplus/tomlplusplusConfig.cmake" <<'EOF'
if(NOT TARGET tomlplusplus::tomlplusplus)
  get_filename_component(_tomlplusplus_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
  add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
  set_target_properties(tomlplusplus::tomlplusplus PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_tomlplusplus_prefix}/include")
  unset(_tomlplusplus_prefix)
endif()
EOF
}

start=$SECONDS
for lib in zlib bzip2 zstd googletest openssl tomlplusplus; do
  lib_start=$SECONDS
  case $lib in
    tomlplusplus) step "$lib" install_tomlplusplus ;;
    *) step "$lib" "build_$lib" ;;
  esac
  say "built $lib in $((SECONDS - lib_start)) s"
done

for f in lib/libssl.a lib/libcrypto.a lib/libz.a lib/libbz2.a lib/libzstd.a \
         lib/libgtest.a lib/libgtest_main.a lib/libgmock.a lib/libgmock_main.a \
         include/openssl/ssl.h include/zlib.h include/bzlib.h include/zstd.h \
         include/gtest/gtest.h include/gmock/gmock.h include/toml++/toml.h; do
  [ -f "$stage$prefix/$f" ] || die "the build made no $f"
done
find "$stage$prefix" -type d -empty -delete
{
  echo "$manifest"
  for src in "${source_packages[@]}"; do echo "built $src ${built[$src]}"; done
} >"$stage$prefix/manifest.txt"

mv "$stage$prefix" "$prefix"
say "built all in $((SECONDS - start)) s"
# This run's apt-get update changed what the candidates are read from: read
# them again now, so that the next run finds them kept.
if [ "$(apt_state)" != "$apt_state_at_start" ]; then
  wanted=()
  read_wanted_versions || true
fi
echo "$prefix"
