#!/usr/bin/env bash
# Builds the engine (installing what is missing) and starts it; it then reads protocol
# commands from the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
exec build/tessark
