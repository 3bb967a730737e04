#!/usr/bin/env bash
# Lays out every C++ source of the checkout (*.cpp, *.h: tracked files and new ones not
# ignored by git) with clang-format 14 and the checkout's .clang-format.
#   tools/ci/format.sh           rewrites the files that differ
#   tools/ci/format.sh --check   changes nothing; prints the differences and exits 1 if any
# Environment: CLANG_FORMAT (default clang-format-14, else clang-format). Another major
# version may lay out some lines differently, so the check insists on 14.
# Exit status 0 when everything is (now) laid out, 1 when --check found differences,
# 2 on a usage error or a missing clang-format.
set -euo pipefail

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
format="${CLANG_FORMAT:-}"
if [ -z "$format" ]; then
  format=clang-format-14
  command -v "$format" >/dev/null 2>&1 || format=clang-format
fi
if ! command -v "$format" >/dev/null 2>&1; then
  echo "format: $format not found (tools/install-deps.sh --format installs it)" >&2
  exit 2
fi
version="$("$format" --version)"
if ! [[ "$version" =~ version\ 14\. ]]; then
  echo "format: $format is not clang-format 14 ($version)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u)
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no C++ sources found" >&2
  exit 2
fi

if [ "$check" -eq 0 ]; then
  "$format" -i --style=file "${files[@]}"
  echo "format: ${#files[@]} files laid out"
  exit 0
fi

differences="$(mktemp "${TMPDIR:-/tmp}/tessark-format.XXXXXX")"
trap 'rm -f "$differences"' EXIT
differ=()
for f in "${files[@]}"; do
  if ! "$format" --style=file "$f" | diff -u --label "$f" --label "$f (formatted)" "$f" - >"$differences"; then
    differ+=("$f")
    head -n 60 "$differences"
  fi
done
if [ ${#differ[@]} -ne 0 ]; then
  echo "format: ${#differ[@]} of ${#files[@]} files are not laid out as .clang-format says (first 60 lines of each difference above):" >&2
  printf '  %s\n' "${differ[@]}" >&2
  echo "format: tools/ci/format.sh rewrites them" >&2
  exit 1
fi
echo "format: all ${#files[@]} files laid out as .clang-format says"
