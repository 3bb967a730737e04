#!/usr/bin/env bash
# clang-tidy 14 over every C++ source of the checkout with the checks of .clang-tidy, in
# parallel, and the engine's headers through them: the programs, the tests, the benchmarks
# and the tools from a clang configuration of the main build (its compile database,
# CMAKE_EXPORT_COMPILE_COMMANDS), the fuzz targets from one of fuzz/. Nothing is compiled.
# web/engine/webfront.cpp is left out: it compiles only with emscripten's headers.
#
#   tools/ci/clang-tidy.sh [BUILD_DIR]     (default build-tidy; BUILD_DIR/fuzz for fuzz/)
#
# Prints every finding, then their number by check. Environment: CLANG_TIDY (default
# clang-tidy-14, else clang-tidy), TIDY_JOBS (default the number of processors).
# Exit status 0 when nothing is found, 1 on any finding, 2 on a usage error or a missing tool.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
build=${1:-build-tidy}
tidy="${CLANG_TIDY:-}"
if [ -z "$tidy" ]; then
  tidy=clang-tidy-14
  command -v "$tidy" >/dev/null 2>&1 || tidy=clang-tidy
fi
command -v "$tidy" >/dev/null 2>&1 || { echo "clang-tidy: $tidy not found (tools/install-deps.sh --tidy)" >&2; exit 2; }
command -v clang++ >/dev/null 2>&1 || { echo "clang-tidy: clang++ not found (tools/install-deps.sh --fuzz)" >&2; exit 2; }
jobs=${TIDY_JOBS:-$(nproc)}

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DTESSARK_LTO=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake -S fuzz -B "$build/fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

# "DATABASE FILE" per source: the main build's sources, and the fuzz targets themselves (the
# fuzz build compiles the engine's sources again, which are checked once already).
list=$(python3 - "$build" <<'PY'
import json, os, sys
build = sys.argv[1]
seen = set()
for db, only in ((build, None), (os.path.join(build, "fuzz"), "fuzz/")):
    for entry in json.load(open(os.path.join(db, "compile_commands.json"))):
        path = os.path.relpath(os.path.join(entry["directory"], entry["file"]))
        if (only is None or path.startswith(only)) and path not in seen:
            seen.add(path)
            print(db, path)
PY
)
out=$(mktemp /tmp/clang-tidy.XXXXXX)
trap 'rm -f "$out"' EXIT
echo "clang-tidy: $(echo "$list" | wc -l) sources, $jobs at once ($("$tidy" --version | grep -o 'version [0-9.]*'))"
# Each file's findings come out whole (its output is collected, then printed).
echo "$list" | xargs -P "$jobs" -L 1 sh -c 'r=$("$0" -p "$1" --quiet "$2" 2>/dev/null); [ -z "$r" ] || printf "%s\n" "$r"' "$tidy" \
  >"$out" || true
# A header's finding is reported by every source that includes it: each one once.
findings=$(grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' "$out" | sed -E 's/: error: /: warning: /' | sort -u || true)
if [ -z "$findings" ]; then
  echo "clang-tidy: no findings"
  exit 0
fi
cat "$out"
echo "clang-tidy: $(echo "$findings" | wc -l) findings:"
echo "$findings" | sed -E 's/.*\[([^],]+)[^]]*\]$/\1/' | sort | uniq -c | sort -rn
exit 1
