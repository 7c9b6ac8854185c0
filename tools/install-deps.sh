#!/usr/bin/env bash
# Checks that the Debian packages of the named lists are installed:
#   bash tools/install-deps.sh build [test] [bench] [windows]
# reads tools/packages-build.txt, tools/packages-test.txt, ...
# Nothing missing: does nothing, as any user. Something missing: as root,
# installs it (`apt-get update` once first); as another user, prints the one
# `apt-get install` line that is needed and fails, changing nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || { echo "usage: $0 build|test|bench|windows..." >&2; exit 2; }
wanted=()
for list in "$@"; do
  file="$here/packages-$list.txt"
  [ -f "$file" ] || { echo "$0: no package list $file" >&2; exit 2; }
  while read -r pkg; do
    [ -n "$pkg" ] && wanted+=("$pkg")
  done <"$file"
done
if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "not a Debian system: cannot check for the packages ${wanted[*]}; going on" >&2
  exit 0
fi
missing=()
for pkg in "${wanted[@]}"; do
  case " ${missing[*]} " in *" $pkg "*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing Debian packages ($*); install them as root with:" >&2
  echo "apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
