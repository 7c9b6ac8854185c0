#!/usr/bin/env python3
"""Checks that every source file of the program's layers includes only what
its layer may use.

The layers and what each uses come from the build itself: every
tov_library() call declares its folder's library and the libraries it links,
and tov_outside_headers() the outside headers (TLS, compression, TOML) a
layer may name; CMake writes them into one file, which this script reads:

    layer FOLDER DEP...        FOLDER's library links the libraries of DEP...
    headers FOLDER PREFIX...   FOLDER may include <PREFIX...> headers

A file may include the headers of its own folder and of every layer its
library reaches through its declared links. Besides the C++ standard
library, only the headers declared for its layer; platform/ alone may name
the operating system's headers. The dependencies must not form a cycle.

    check_layers.py LAYERS_FILE SOURCE_DIR

Prints one line per fault and exits 1 when there is any.
"""
import os
import re
import sys

# The C++20 standard library, C compatibility headers included.
STANDARD = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
exception execution filesystem format forward_list fstream functional future initializer_list
iomanip ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource
mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf
string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
""".split())

PLATFORM = "platform"
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".def", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def read_layers(path):
    deps, headers = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            kind, folder, rest = words[0], words[1], words[2:]
            if kind == "layer":
                deps[folder] = rest
            elif kind == "headers":
                headers.setdefault(folder, []).extend(rest)
    return deps, headers


def reach(deps, folder, seen=None):
    """Every layer that folder's library reaches through its links."""
    seen = set() if seen is None else seen
    for d in deps.get(folder, []):
        if d not in seen:
            seen.add(d)
            reach(deps, d, seen)
    return seen


def find_cycle(deps):
    state = {}

    def visit(folder, path):
        state[folder] = 1
        for d in deps.get(folder, []):
            if state.get(d) == 1:
                return path + [folder, d]
            if d not in state:
                found = visit(d, path + [folder])
                if found:
                    return found
        state[folder] = 2
        return None

    for folder in sorted(deps):
        if folder not in state:
            found = visit(folder, [])
            if found:
                return found[found.index(found[-1]):]
    return None


def check(deps, headers, source_dir):
    faults = []
    cycle = find_cycle(deps)
    if cycle:
        faults.append("the layers depend on each other in a cycle: " + " -> ".join(cycle))
    for folder in sorted(deps):
        allowed = reach(deps, folder) | {folder}
        outside = headers.get(folder, [])
        unknown = sorted(d for d in deps[folder] if d not in deps)
        if unknown:
            faults.append(f"{folder}: links {', '.join(unknown)}, which is no layer")
        root = os.path.join(source_dir, folder)
        if not os.path.isdir(root):
            faults.append(f"{folder}: no such folder")
            continue
        for base, _, files in os.walk(root):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(base, name)
                shown = os.path.relpath(path, source_dir)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        quote, target = m.groups()
                        if quote == '"':
                            if "/" not in target:
                                continue  # a file of its own folder or one the build generates
                            layer = target.split("/", 1)[0]
                            if layer not in allowed:
                                others = sorted(allowed - {folder})
                                uses = f"uses only {', '.join(others)}" if others else "uses no other layer"
                                faults.append(f"{shown}:{number}: includes {target}, but {folder} {uses}")
                        elif folder != PLATFORM and target not in STANDARD and \
                                not any(target.startswith(p) for p in outside):
                            faults.append(f"{shown}:{number}: includes <{target}>: only {PLATFORM}/ names the "
                                          f"operating system, and {folder} declares no such outside header")
    return faults


def main(argv):
    if len(argv) != 3:
        print("usage: check_layers.py LAYERS_FILE SOURCE_DIR", file=sys.stderr)
        return 2
    deps, headers = read_layers(argv[1])
    faults = check(deps, headers, argv[2])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
