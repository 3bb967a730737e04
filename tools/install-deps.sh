#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when they are missing.
# Usage: tools/install-deps.sh [--fuzz] [--format] [--tidy] [--gate] [--match] [--package]
#                              [--windows] [--web]
#   --fuzz   also clang and its fuzzing runtime (the fuzz targets and the clang build)
#   --format also clang-format 14 (tools/ci/format.sh)
#   --tidy   also clang-tidy 14 and clang (tools/ci/clang-tidy.sh)
#   --gate   also valgrind (the instruction counts of tools/ci/instruction-gate.sh)
#   --match  also xboard, Xvfb and the engines used as opponents (matches and soak runs)
#   --package  also what tools/ci/package.sh and the README's package steps need (dpkg-shlibdeps
#            and file for CPack, lintian, xboard, Xvfb, xdotool, Fairy-Max)
#   --windows also the mingw-w64 cross compiler, Wine and unzip (the Windows engine and its
#            transcripts under Wine: tools/ci/windows.sh)
#   --web    also emscripten, node, npm, Chromium and the DejaVu fonts (the WebAssembly engine,
#            its page and the page's test in headless Chromium: tools/ci/web.sh)
set -euo pipefail
packages=(g++ cmake make libgtest-dev python3 git)
for arg in "$@"; do
  case "$arg" in
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --format) packages+=(clang-format-14) ;;
    --tidy) packages+=(clang clang-tidy-14) ;;
    --gate) packages+=(valgrind) ;;
    --match) packages+=(xboard xvfb polyglot fairymax sjaakii stockfish fairy-stockfish procps util-linux mawk) ;;
    --package) packages+=(dpkg-dev file lintian xboard xvfb xdotool fairymax procps util-linux mawk) ;;
    --windows) packages+=(g++-mingw-w64-x86-64-posix wine wine64 unzip) ;;
    --web)
      packages+=(emscripten nodejs chromium fonts-dejavu-core)
      # A node from elsewhere (NodeSource's nodejs) brings its own npm, which Debian's
      # package would clash with.
      command -v npm >/dev/null 2>&1 || packages+=(npm)
      ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: not root and no sudo: run this script as root (su -c $0), or install ${missing[*]} as root" >&2
    exit 1
  fi
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
