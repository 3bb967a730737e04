#!/usr/bin/env bash
# The engine as WebAssembly and its page, built and proven on Debian (installing what is
# missing):
#   the web build with warnings as errors (emscripten, cmake/emscripten.cmake, web/ into
#   build-web/site/);
#   tools/ci/web-diff.sh: the WebAssembly engine under node against the native engine
#   (build/tessark, built here when missing) on the same transcripts;
#   web/test/state-test.js: what the front end tells the page (legal moves, check, mate,
#   stalemate and the draws);
#   web/test/page-test.js: the page in headless Chromium, played as a person plays it
#   (puppeteer-core and chess.js from web/test/package-lock.json, installed with npm ci; it
#   uses Debian's chromium and downloads no browser).
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs="$(nproc)"

tools/install-deps.sh --web

cmake -S web -B build-web -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/emscripten.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DTESSARK_WERROR=ON >/dev/null
cmake --build build-web -j "$jobs"
site=build-web/site
echo "ci-web: $site holds $(ls "$site" | tr '\n' ' ')($(du -cb "$site"/* | tail -n 1 | cut -f 1) bytes)"

if [[ ! -x build/tessark ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTESSARK_WERROR=ON >/dev/null
fi
cmake --build build --target tessark -j "$jobs"
tools/ci/web-diff.sh build/tessark "$site/tessark.js"

node --no-experimental-fetch web/test/state-test.js "$site/tessark.js"

(cd web/test && npm ci --no-audit --no-fund --loglevel=error)
node web/test/page-test.js "$site"
