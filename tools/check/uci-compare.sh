#!/usr/bin/env bash
# Each go form and option of tessark-uci beside Stockfish's answer to the same transcript:
# both outputs, the time and nps fields taken out, one after the other, into OUT (default
# results/uci-compare.txt). What a reader compares: the kinds of lines (info, bestmove,
# ponder, perft's layout, the reply to a position without a move) and when they come; the
# moves and scores are each engine's own.
#
#   tools/check/uci-compare.sh [-e ENGINE] [-s STOCKFISH] [OUT]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
engine=$root/build/tessark-uci
stockfish=/usr/games/stockfish
while [[ $# -gt 0 && $1 == -* ]]; do
  case $1 in
    -e) engine=$2; shift 2 ;;
    -s) stockfish=$2; shift 2 ;;
    *) echo "uci-compare: unknown option $1" >&2; exit 2 ;;
  esac
done
out=${1:-$root/results/uci-compare.txt}
mkdir -p "$(dirname "$out")"

# name|transcript (\n between lines); a line "sleep S" waits S seconds before the next.
cases=(
  "searchmoves|position startpos\ngo searchmoves e2e4 d2d4 depth 3"
  "nodes|position startpos\ngo nodes 5000"
  "mate|position fen 6k1/8/6K1/8/8/8/8/7R w - - 0 1\ngo mate 2"
  "perft|position startpos\ngo perft 2"
  "multipv|setoption name MultiPV value 3\nposition startpos moves e2e4\ngo depth 3"
  "ponder|position startpos\ngo ponder movetime 1500\nsleep 0.3\nponderhit\nsleep 2"
  "checkmated|position fen 8/8/8/8/8/5k2/6q1/7K w - - 0 1\ngo depth 5"
  "stalemated|position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo depth 5"
  "hash|setoption name Hash value 64\nsetoption name Clear Hash\nposition startpos\ngo depth 2"
  "skill|setoption name Skill Level value 3\nposition startpos\ngo depth 4"
  "clock|position startpos\ngo wtime 1000 btime 1000 winc 100 binc 100"
  "stop|position startpos\ngo infinite\nsleep 1.2\nstop"
)

feed() { # transcript with \n and "sleep S" lines, then a pause and quit
  local IFS=$'\n'
  for line in $(printf '%b\n' "$1"); do
    if [[ $line == sleep\ * ]]; then sleep "${line#sleep }"; else printf '%s\n' "$line"; fi
  done
  sleep 2
  printf 'quit\n'
}

clean() { # the clock fields out; Stockfish's banner and NNUE note out
  sed -E 's/ time [0-9]+//; s/ nps [0-9]+//; /^Stockfish /d; /^info string NNUE/d; /^info string Using/d'
}

: >"$out"
for c in "${cases[@]}"; do
  name=${c%%|*}
  transcript=${c#*|}
  {
    echo "=== $name: $(printf '%b' "$transcript" | tr '\n' '|')"
    echo "--- tessark-uci"
    start=$(date +%s%N)
    feed "$transcript" | "$engine" | clean | sed -n '1,40p'
    echo "--- stockfish"
    feed "$transcript" | "$stockfish" | clean | sed -n '1,40p'
    echo
  } >>"$out"
done
echo "uci-compare: $out"
