#!/usr/bin/env bash
# The skill ladder: each "Skill Level" of tessark-uci against one UCI opponent at one fixed
# control, through tools/match/referee.py, and a table of the results (score and Elo
# difference with its 95% error bar) for the README.
#
#   tools/match/ladder.sh [-e ENGINE] [-o OPPONENT] [-tc st=0.1] [-tc2 st=S] [-n 30] [-j 3] [-d DIR] [LEVEL...]
#
# Defaults: build/tessark-uci against Sjaak II (/usr/games/sjaakii, castling in standard
# notation), 30 games a level at 0.1 s a move (go movetime 100), three games at once, levels 0 to 20; the
# per-game logs and the table go to DIR (results/ladder-DATE-TIME). -tc2 gives the opponent
# a time a move of its own: a weaker anchor for the lower levels (Sjaak II at 0.01 s), tied
# to the first by the levels played against both.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
engine=$root/build/tessark-uci
opponent=/usr/games/sjaakii
tc=st=0.1
games=30
jobs=3
tc2=()
dir=$root/results/ladder-$(date +%Y%m%d-%H%M%S)
while [[ $# -gt 0 && $1 == -* ]]; do
  case $1 in
    -e) engine=$2; shift 2 ;;
    -o) opponent=$2; shift 2 ;;
    -tc) tc=$2; shift 2 ;;
    -tc2) tc2=(-tc2 "$2"); shift 2 ;;
    -n) games=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    -d) dir=$2; shift 2 ;;
    *) echo "ladder.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
levels=("$@")
[[ ${#levels[@]} -gt 0 ]] || levels=($(seq 0 20))
mkdir -p "$dir"
table=$dir/ladder.txt
[[ -f $table ]] || printf '| Level | Opponent | Games | +W -L =D | Score | Elo difference (95%%) |\n|---|---|---|---|---|---|\n' > "$table"
for level in "${levels[@]}"; do
  summary=$(python3 "$here/referee.py" -e1 "$engine" -e2 "$opponent" -o1 "Skill Level=$level" \
    -o2 UCI_Chess960=false -tc "$tc" "${tc2[@]}" -n "$games" -j "$jobs" -log "$dir/level-$level.log" | sed -n 1p || true)
  echo "level $level: $summary"
  # "TC: N games, engine 1 +W -L =D, score S%, Elo E (95% LO .. HI), ..."
  python3 - "$level" "$summary" "$(basename "$opponent") ${tc2[1]:-$tc}" >> "$table" <<'PY'
import re, sys
level, s, who = sys.argv[1], sys.argv[2], sys.argv[3]
m = re.search(r"(\d+) games, engine 1 \+(\d+) -(\d+) =(\d+), score ([\d.]+)%, Elo ([+-]\d+) \(95% ([+-]\d+) \.\. ([+-]\d+)\)", s)
n, w, l, d, score, e, lo, hi = m.groups()
print(f"| {level} | {who} | {n} | +{w} -{l} ={d} | {score}% | {e} ({lo} .. {hi}) |")
PY
done
cat "$table"
