#!/usr/bin/env bash
# The WebAssembly engine against the native one: both are fed the same transcripts (the
# WebAssembly engine under node, through web/engine/run-node.js, one line at a time as the
# page's worker feeds it) and their outputs must be identical, apart from the time column
# of thinking lines.
#
#   tools/ci/web-diff.sh NATIVE_ENGINE TESSARK_JS
#
# TESSARK_JS is the module the web build leaves beside tessark.wasm (build-web/site/tessark.js).
# The transcripts: the feature handshake (also with "\r\n" line ends), bad input and refused
# FENs, move texts on both boards (moves played, refused, and moves the engine writes after
# a "?" read ahead behind a "go" cuts its think short), take-backs, a perft of every
# position of tests/data/perft.txt at the deepest depth whose count stays within
# PERFT_BUDGET leaves (default 2000000; the native counts are checked against the file as
# well), and a think on each input of tests/data/think-lines.txt with "time 3000" (a 1.1 s
# budget). A think that the clock stops ends in the middle of an iteration, which the two
# builds need not reach at the same node, so for those only completed iterations are
# compared: every thinking line up to the deepest depth that both runs completed (at least
# MIN_DEPTH, default 5), node counts, scores and lines exactly.
#
# NODE names node (default node). Exit status 0 when everything agrees, 1 on a difference,
# 2 on a usage error.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 NATIVE_ENGINE TESSARK_JS" >&2
  exit 2
fi
native=$1
module=$2
for f in "$native" "$module" "${module%.js}.wasm"; do
  if [[ ! -f "$f" ]]; then
    echo "web-diff: $f is not a file" >&2
    exit 2
  fi
done
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
node=${NODE:-node}
budget=${PERFT_BUDGET:-2000000}
min_depth=${MIN_DEPTH:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tool=web-diff other=WebAssembly
# shellcheck source=tools/ci/diff-transcripts.sh
source "$root/tools/ci/diff-transcripts.sh"

run_native() { timeout 120 "$native" <"$1"; }
run_other() { timeout 120 "$node" --no-experimental-fetch "$root/web/engine/run-node.js" "$module" <"$1"; }

# ---- transcripts compared exactly
write_transcripts

# The end of input inside a line: that last piece is a line too.
printf 'xboard\nperft 2' >"$work/unfinished.in"

for name in handshake handshake-crlf bad-input move-text takeback unfinished perft; do compare "$name"; done

if ! diff -q "$expected_perft" "$work/perft.native" >/dev/null; then
  fail "perft: the native counts differ from tests/data/perft.txt"
else
  echo "web-diff: perft: $(wc -l <"$expected_perft") positions, every count as in tests/data/perft.txt"
fi

# ---- thinks: completed iterations compared
compare_thinks

if ((failures > 0)); then
  echo "web-diff: $failures failure(s)"
  exit 1
fi
echo "web-diff: the WebAssembly engine agrees with the native one"
