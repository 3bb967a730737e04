#!/usr/bin/env bash
# The Windows engine, built and proven on Debian (installing what is missing):
#   the cross build of tessark.exe and tessark-uci.exe with warnings as errors
#   (cmake/mingw-w64.cmake, the programs only, in build-win/);
#   their imports: system DLLs only (libstdc++, libgcc and winpthread are linked in);
#   the ZIP tessark-0.3-win64.zip (CPack) with both programs, README.txt and COPYING.txt;
#   tools/ci/wine-diff.sh: the .exe files under Wine against the native programs (build/tessark
#   and build/tessark-uci, built here when missing) on the same transcripts.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs="$(nproc)"

tools/install-deps.sh --windows

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DTESSARK_WERROR=ON -DTESSARK_TESTS=OFF -DTESSARK_BENCH=OFF >/dev/null
cmake --build build-win -j "$jobs"
exe=build-win/tessark.exe
exe_uci=build-win/tessark-uci.exe

for program in "$exe" "$exe_uci"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  echo "ci-windows: $program imports: $(echo $imports)"
  for dll in $imports; do
    case "${dll,,}" in
      kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll | advapi32.dll | user32.dll | ntdll.dll) ;;
      *) echo "ci-windows: $program needs $dll, which a bare Windows does not have" >&2; exit 1 ;;
    esac
  done
done

(cd build-win && rm -f tessark-*-win64.zip && cpack -G ZIP >/dev/null)
zip=$(ls build-win/tessark-*-win64.zip)
contents=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
if [[ "$contents" != "COPYING.txt README.txt tessark-uci.exe tessark.exe " ]]; then
  echo "ci-windows: $zip holds \"$contents\", not COPYING.txt, README.txt, tessark-uci.exe and tessark.exe" >&2
  exit 1
fi
echo "ci-windows: $zip holds $contents"

if [[ ! -x build/tessark ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTESSARK_WERROR=ON >/dev/null
fi
cmake --build build --target tessark tessark-uci -j "$jobs"
tools/ci/wine-diff.sh build/tessark "$exe" build/tessark-uci "$exe_uci"
