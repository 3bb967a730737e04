#!/usr/bin/env bash
# Soak run: many headless xboard games of the engine against Fairy-Max and Sjaak II, in both
# variants and at several time controls, several matches at once; then a report of the games,
# the score and every abnormal end found in the PGNs and xboard debug logs.
#
# Usage: tools/match/soak.sh [-e ENGINE] [-j JOBS] [-n GAMES] [-chunk K] [-d DIR] [-x XBMATCH]
#                      [-v 'normal capablanca'] [-o 'fairymax sjaakii'] [-tc '40/0:10 1+0.1']
#        tools/match/soak.sh -check DIR      (only the report, from the files a soak left in DIR)
#   -e      engine binary (default build/tessark of this checkout)
#   -j      matches run at once (default 4)
#   -n      games per variant, opponent and time control (default 20), played as matches of
#           -chunk games (default 10; keep it even so colours stay balanced)
#   -tc     time controls: MOVES/MIN[:SEC] (e.g. 40/0:10 = 40 moves in 10 s, 40/1) or
#           MIN[:SEC]+INC (e.g. 1+0.1 = 1 minute a game, 0.1 s a move)
#   -d      results folder (default results/soak-DATE-TIME of this checkout)
#   -x      match runner (default $XBMATCH, else tools/match/xbmatch.sh of this checkout)
# Each match leaves STEM.pgn, STEM.debug and STEM.log in DIR (see tools/match/match.sh); the report
# goes to the terminal and to DIR/report.txt. Exit status 1 when an abnormal end was found.
#
# Abnormal ends: time forfeits, illegal moves (claimed by xboard, or a move the engine refused),
# crashes and stalls, as xbmatch.sh counts them per game, plus what only the debug log shows:
# xboard's illegal-move and forfeit messages, an engine's "Illegal move:" answer to a real move,
# and the engine's time use per move (think time against its budget and its clock).
set -u
main() {
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
ENGINE=$ROOT/build/tessark JOBS=4 GAMES=20 CHUNK=10 DIR= CHECK=
VARIANTS='normal capablanca' OPPS='fairymax sjaakii' TCS='40/0:10 1+0.1'
XBMATCH=${XBMATCH:-$ROOT/tools/match/xbmatch.sh}
usage() { sed -n '2,21p' "$0"; exit "$1"; }
while [ $# -gt 0 ]; do
  case "$1" in
    -e) ENGINE=$2; shift 2;;
    -j) JOBS=$2; shift 2;;
    -n) GAMES=$2; shift 2;;
    -chunk) CHUNK=$2; shift 2;;
    -d) DIR=$2; shift 2;;
    -x) XBMATCH=$2; shift 2;;
    -v) VARIANTS=$2; shift 2;;
    -o) OPPS=$2; shift 2;;
    -tc) TCS=$2; shift 2;;
    -check) CHECK=$2; shift 2;;
    -h|--help) usage 0;;
    *) echo "soak: unknown option $1" >&2; usage 2 >&2;;
  esac
done
case "$XBMATCH" in /*) ;; *) XBMATCH=$PWD/$XBMATCH;; esac
export XBMATCH

# ---- per match file: what the debug log shows about the engine (engine 1 = "first") ----
# Prints "DEBUG moves=M maxover=MS over500=K" and one "EVENT ..." line per remarkable event.
scan_debug() { # debug-file
  awk '
    function ev(s) { printf "EVENT game %s: %s\n", game, s }
    /^New game \(/ { game = $0; sub(/^New game \(/, "", game); sub(/\).*/, "", game); white = ($0 ~ /\(w\)$/); thinking = 0; next }
    /^[0-9]+ >first : / {
      t = $1 + 0; c = $0; sub(/^[0-9]+ >first : /, "", c)
      if (c ~ /^time -?[0-9]+/) { split(c, a, " "); cs = a[2] + 0 }
      else if (c == "force") force = 1
      else if (c == "new" || c == "white" || c == "black") force = 0
      else if (c == "go" || (!force && c ~ /^[a-j][0-9]+[a-j][0-9]+[a-z]?$/)) {
        thinking = 1; start = t; budget = int(cs * 10 / 25) - 100; if (budget < 0) budget = 0; clock = cs * 10 }
      next
    }
    /^[0-9]+ <first : move / {
      t = $1 + 0
      if (thinking) {
        used = t - start; over = used - budget; moves++
        if (over > maxover) maxover = over
        if (over > 500) { over500++; ev(sprintf("engine move %s took %d ms, budget %d ms (clock %d ms)", $NF, used, budget, clock)) }
        if (used > clock) ev(sprintf("engine move %s took %d ms, more than its clock of %d ms", $NF, used, clock))
      }
      thinking = 0; next
    }
    /^[0-9]+ <first : Illegal move: [a-j][0-9]+[a-j][0-9]+/ { ev("engine refused a move: " substr($0, index($0, "Illegal"))); next }
    / >(first |second): |^GameEnds|^GE\(/ {   # commands xboard sent and its game-end trace
      if ($0 ~ /^GameEnds\(.*wins on time/) {
        loser = ($0 ~ /White wins/) ? "b" : "w"
        ev(((loser == "w") == (white == 1) ? "the ENGINE" : "the opponent") " lost on time (" (loser == "w" ? "White" : "Black") ")")
      }
      next }
    /Illegal move "|Forfeit due to|False illegal-move claim|exited unexpectedly|Error (writing|reading)|flag fell|Both flags|Undoing extra move|aborted think/ {
      line = $0; sub(/^[0-9]+ /, "", line); ev("xboard: " line); next }
    END { printf "DEBUG moves=%d maxover=%d over500=%d\n", moves, maxover, over500 }
  ' "$1"
}

report() { # dir
  local dir=$1 log stem key summ n w l d ab ct ci cc cs
  local -A G W L D AB CT CI CC CS
  local keys=() all_abn=0 ev_count=0 maxover=0 moves=0 over500=0
  echo "soak report for $dir ($(ls "$dir"/*.log 2>/dev/null | wc -l) matches)"
  for log in "$dir"/*.log; do
    [ -f "$log" ] || continue
    stem=${log%.log}; key=$(basename "$stem"); key=${key%__c*}
    summ=$(grep -a '^xbmatch: games=' "$log" | tail -n 1)
    if [ -z "$summ" ]; then echo "  $(basename "$log"): no summary line (match did not finish)"; all_abn=$((all_abn + 1)); continue; fi
    read -r n w l d ab ct ci cc cs <<< "$(echo "$summ" | sed -E 's/.*games=([0-9]+)\/[0-9]+ engine1 W-L-D=([0-9]+)-([0-9]+)-([0-9]+) .*abnormal=([0-9]+) \(time=([0-9]+) illegal=([0-9]+) crash=([0-9]+) stall=([0-9]+)\).*/\1 \2 \3 \4 \5 \6 \7 \8 \9/')"
    [ -n "${G[$key]:-}" ] || keys+=("$key")
    G[$key]=$(( ${G[$key]:-0} + n )); W[$key]=$(( ${W[$key]:-0} + w )); L[$key]=$(( ${L[$key]:-0} + l ))
    D[$key]=$(( ${D[$key]:-0} + d )); AB[$key]=$(( ${AB[$key]:-0} + ab )); CT[$key]=$(( ${CT[$key]:-0} + ct ))
    CI[$key]=$(( ${CI[$key]:-0} + ci )); CC[$key]=$(( ${CC[$key]:-0} + cc )); CS[$key]=$(( ${CS[$key]:-0} + cs ))
    all_abn=$((all_abn + ab))
    grep -a -E 'ABNORMAL|MATCH CUT SHORT' "$log" | sed "s|^|  $(basename "$stem"): |"
    if [ -f "$stem.debug" ]; then
      local out; out=$(scan_debug "$stem.debug")
      echo "$out" | grep '^EVENT' | sed "s|^EVENT|  $(basename "$stem"):|"
      ev_count=$(( ev_count + $(echo "$out" | grep -c '^EVENT.*\(refused\|ENGINE\|xboard: \(Illegal\|Forfeit\|False\|Error\)\|exited\|more than its clock\)') ))
      read -r _ m o k <<< "$(echo "$out" | grep '^DEBUG' | tr '=' ' ' | awk '{print $1, $3, $5, $7}')"
      moves=$((moves + m)); over500=$((over500 + k)); [ "$o" -gt "$maxover" ] && maxover=$o
    fi
  done
  echo "per variant, opponent and time control (engine's W-L-D and score):"
  local tg=0 tw=0 tl=0 td=0 tab=0 k
  for k in "${keys[@]}"; do
    printf '  %-36s games=%d W-L-D=%d-%d-%d score=%s/%d abnormal=%d (time=%d illegal=%d crash=%d stall=%d)\n' \
      "$k" "${G[$k]}" "${W[$k]}" "${L[$k]}" "${D[$k]}" "$(awk -v w="${W[$k]}" -v d="${D[$k]}" 'BEGIN{print w + d/2}')" \
      "${G[$k]}" "${AB[$k]}" "${CT[$k]}" "${CI[$k]}" "${CC[$k]}" "${CS[$k]}"
    tg=$((tg + G[$k])); tw=$((tw + W[$k])); tl=$((tl + L[$k])); td=$((td + D[$k])); tab=$((tab + AB[$k]))
  done
  for v in normal capablanca; do
    local vg=0 vw=0 vl=0 vd=0 va=0
    for k in "${keys[@]}"; do case "$k" in "$v"__*) vg=$((vg + G[$k])); vw=$((vw + W[$k])); vl=$((vl + L[$k])); vd=$((vd + D[$k])); va=$((va + AB[$k]));; esac; done
    [ "$vg" -gt 0 ] && printf '  %-36s games=%d W-L-D=%d-%d-%d score=%s/%d abnormal=%d\n' "$v (all)" "$vg" "$vw" "$vl" "$vd" "$(awk -v w="$vw" -v d="$vd" 'BEGIN{print w + d/2}')" "$vg" "$va"
  done
  printf 'total: games=%d W-L-D=%d-%d-%d score=%s/%d abnormal=%d\n' "$tg" "$tw" "$tl" "$td" "$(awk -v w="$tw" -v d="$td" 'BEGIN{print w + d/2}')" "$tg" "$tab"
  echo "engine time use: $moves moves timed from the debug logs; largest overrun of the budget ${maxover} ms; $over500 moves over it by more than 500 ms"
  echo "debug-log faults (refused moves, xboard illegal/forfeit/error messages, moves slower than the clock): $ev_count"
  echo "PGN re-read (xbmatch -parse over all PGNs of each group):"
  local all; all=$(mktemp /tmp/soak-all.XXXXXX.pgn)
  for k in "${keys[@]}"; do
    cat "$dir/$k"__c*.pgn "$dir/$k.pgn" > "$all" 2>/dev/null
    printf '  %-36s %s\n' "$k" "$(bash "$XBMATCH" -parse "$all" 2>/dev/null | grep '^xbmatch: games=' | sed 's/ pgn=.*//')"
  done
  rm -f "$all"
  [ $((all_abn + ev_count)) -eq 0 ]
}

if [ -n "$CHECK" ]; then
  report "$CHECK" | tee "$CHECK/report.txt"
  return "${PIPESTATUS[0]}"
fi

[ -x "$ENGINE" ] || { echo "soak: no engine binary at $ENGINE (build it first)" >&2; exit 2; }
[ -f "$XBMATCH" ] || { echo "soak: xbmatch.sh not found at $XBMATCH (set XBMATCH or -x)" >&2; exit 2; }
[ -n "$DIR" ] || DIR=$ROOT/results/soak-$(date +%Y%m%d-%H%M%S)
mkdir -p "$DIR" && DIR=$(cd "$DIR" && pwd) || exit 2

# the job list: one match.sh run per chunk of games
jobs_list=()
nchunks=$(( (GAMES + CHUNK - 1) / CHUNK ))
for c in $(seq "$nchunks"); do   # chunk number outermost: a run cut short stays balanced
  g=$(( c * CHUNK <= GAMES ? CHUNK : GAMES - (c - 1) * CHUNK ))
  for v in $VARIANTS; do for o in $OPPS; do for tc in $TCS; do
    case "$tc" in
      */*) args="-tc ${tc#*/} -mps ${tc%%/*}";;
      *+*) args="-tc ${tc%%+*} -inc ${tc#*+}";;
      *) echo "soak: bad time control $tc" >&2; exit 2;;
    esac
    jobs_list+=("$v $o $g $(echo "$tc" | tr '/:+' 'ms_') $c $args")
  done; done; done
done
echo "soak: ${#jobs_list[@]} matches, $JOBS at once, into $DIR" >&2

run_one() { # variant opp games tcname chunk tcargs...
  local v=$1 o=$2 g=$3 name=$4 c=$5; shift 5
  "$HERE/match.sh" -e "$ENGINE" -o "$o" -v "$v" -n "$g" "$@" -d "$DIR" -t "${v}__${o}__${name}__c${c}-$$" \
    | grep -a '^xbmatch: games=' | sed "s|^|soak: ${v} ${o} ${name} #${c}: |" >&2
}
running=0
for j in "${jobs_list[@]}"; do
  # shellcheck disable=SC2086
  run_one $j &
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then wait -n; running=$((running - 1)); fi
done
wait
report "$DIR" | tee "$DIR/report.txt"
return "${PIPESTATUS[0]}"
}
main "$@"
