#!/usr/bin/env bash
# Builds the engine (installing what is missing) and starts it; it then reads protocol
# commands from the terminal, or from the interface that started this script. Standard
# output is the engine's alone: the install and build messages go to standard error, and
# only the engine itself is built (no tests or benchmarks). Standard input is kept for the
# engine too: the commands an interface sends at once must not be read by the build.
set -euo pipefail
cd "$(dirname "$0")/.."
{
  tools/install-deps.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target tessark -j "$(nproc)"
} </dev/null >&2
exec build/tessark
