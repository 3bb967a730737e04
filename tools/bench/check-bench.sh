#!/usr/bin/env bash
# Checks the search's signature: runs the given search-bench binary and compares its
# "Bench: N" total with the newest "Bench: N" line in the commit messages. A commit that
# changes the search on purpose records its new total that way; any other difference
# means the search changed by accident (or behaves differently under this build).
#
#   tools/bench/check-bench.sh path/to/search-bench
#
# Builds nothing. Exit status 0 when the totals agree or no commit records one yet,
# 1 on a mismatch, 2 on a usage error or a bench that fails.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 path/to/search-bench" >&2
  exit 2
fi
bench=$1
if [[ ! -x "$bench" ]]; then
  echo "check-bench: $bench is not an executable file" >&2
  exit 2
fi

root="$(cd "$(dirname "$0")/../.." && pwd)"
if ! git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  echo "check-bench: $root is not a git checkout" >&2
  exit 2
fi
# grep stops reading early, which may end git log with SIGPIPE; only grep's answer counts.
expected=$(git -C "$root" log --format=%B | grep -m1 -E '^Bench: [0-9]+$' || true)
expected=${expected#Bench: }

if ! output=$("$bench"); then
  echo "$output"
  echo "check-bench: $bench failed" >&2
  exit 2
fi
actual=$(grep -E '^Bench: [0-9]+$' <<<"$output" | tail -n 1 || true)
actual=${actual#Bench: }
if [[ -z "$actual" ]]; then
  echo "$output"
  echo "check-bench: $bench printed no \"Bench: N\" line" >&2
  exit 2
fi

if [[ -z "$expected" ]]; then
  echo "check-bench: no commit message records a signature yet; this build gives Bench: $actual"
  exit 0
fi
if [[ "$actual" != "$expected" ]]; then
  echo "$output"
  echo "check-bench: MISMATCH: the search gives Bench: $actual, the newest commit message records Bench: $expected" >&2
  echo "check-bench: if the search changed on purpose, end the commit message with \"Bench: $actual\"" >&2
  exit 1
fi
echo "check-bench: signature matches (Bench: $actual)"
