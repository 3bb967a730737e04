#!/usr/bin/env bash
# Headless xboard match between two xboard-protocol engines (xboard under Xvfb), colours
# alternating: engine 1 is White in odd games. Prints one line per game and a summary line:
#   xbmatch: games=P/N engine1 W-L-D=w-l-d score=S/P abnormal=A (time=T illegal=I crash=C stall=S) status=ok|short
# and "xbmatch: MATCH CUT SHORT: REASON" when it had to end the match early.
#
# Usage: tools/match/xbmatch.sh [-1 CMD] [-2 CMD] [-v normal|capablanca] [-n GAMES] [-tc MIN[:SEC]]
#                         [-mps MOVES | -inc SEC] [-p POSITIONS] [-o OUT.pgn] [-debug FILE]
#                         [-pause MS] [-stall SEC] [-timeout SEC] [-- MORE XBOARD OPTIONS]
#        tools/match/xbmatch.sh -parse FILE.pgn     (only the per-game lines and summary of a PGN)
#   -1/-2    engine command lines (default: build/tessark of this checkout, and fairymax);
#            /usr/games is on PATH. A plain program with arguments, no pipes.
#   -v       variant (default normal); -n games (default 2)
#   -tc/-mps/-inc  time control as xboard takes it (default 40 moves in 1 minute)
#   -p       a file of FEN lines: games 2k-1 and 2k start from line k (each position once per
#            colour), wrapping around; default the start position
#   -o       PGN written (default ./xbmatch.pgn; replaced, not appended to)
#   -debug   xboard's debug log, all engine traffic with ms timestamps (default: a temp file)
#   -pause   ms between games (default 2000); -stall: end the match when the debug log stays
#            silent this long (default one clock + 60 s); -timeout: bound for the whole run
# Exit: 0 every game played; 2 usage; 3 match cut short (crash, stall, timeout); 4 xboard did
# not start or saved no game. Abnormal ends (time forfeit, illegal move, crash, stall) are
# counted and flagged ABNORMAL, they do not change the exit status by themselves.
# Needs Debian's xboard, xvfb, xauth, procps, util-linux (setarch, setsid) and mawk.
#
# What xboard 4.9.1 does that this script works around:
#  - "-debug" takes no value (a value becomes a game file to view); the log is chosen with
#    -debugMode true -nameOfDebugFile FILE.
#  - After the last game it prints "Match ... final score" and then waits forever: the script
#    sends it SIGTERM (it then sends "quit" to the engines) and kills what is left.
#  - It does not notice an engine that died (the child stays defunct and xboard waits for a
#    move); -autoCallFlag true lets it at least flag the dead side, and the script watches the
#    engines' processes and the debug log's growth itself.
#  - It sends SIGINT before passing on moves; Fairy-Max from Debian crashes on the commands it
#    does not know ("computer", "result ..."), and less often without address randomisation:
#    it is started through a filter that drops those lines, under setarch -R.
#  - A game without any move is not written to the PGN.
set -u
main() {
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
E1=$ROOT/build/tessark E2=fairymax VARIANT=normal GAMES=2 TC=1 MPS=40 INC= POS= OUT=./xbmatch.pgn
DEBUG= PAUSE=2000 STALL= TOTAL= PARSE= MORE=()
usage() { sed -n '2,24p' "$0"; exit "$1"; }
while [ $# -gt 0 ]; do
  case "$1" in
    -1) E1=$2; shift 2;;
    -2) E2=$2; shift 2;;
    -v) VARIANT=$2; shift 2;;
    -n) GAMES=$2; shift 2;;
    -tc) TC=$2; shift 2;;
    -mps) MPS=$2; shift 2;;
    -inc) INC=$2; shift 2;;
    -p) POS=$2; shift 2;;
    -o) OUT=$2; shift 2;;
    -debug) DEBUG=$2; shift 2;;
    -pause) PAUSE=$2; shift 2;;
    -stall) STALL=$2; shift 2;;
    -timeout) TOTAL=$2; shift 2;;
    -parse) PARSE=$2; shift 2;;
    --) shift; MORE=("$@"); break;;
    -h|--help) usage 0;;
    *) echo "xbmatch: unknown option $1" >&2; usage 2 >&2;;
  esac
done
if [ -n "$PARSE" ]; then summarise "$PARSE" 0 ""; return 0; fi
case "$VARIANT" in normal|capablanca) ;; *) echo "xbmatch: variant must be normal or capablanca" >&2; return 2;; esac
[[ "$GAMES" =~ ^[1-9][0-9]*$ ]] || { echo "xbmatch: -n wants a positive number" >&2; return 2; }
XBOARD=$(PATH=/usr/games:$PATH command -v xboard) || { echo "xbmatch: xboard missing (tools/install-deps.sh --match)" >&2; return 4; }
command -v xvfb-run >/dev/null || { echo "xbmatch: xvfb-run missing (tools/install-deps.sh --match)" >&2; return 4; }
if [ -n "$POS" ]; then [ -r "$POS" ] || { echo "xbmatch: cannot read $POS" >&2; return 2; }; POS=$(abspath "$POS"); fi
OUT=$(abspath "$OUT")

# one player's clock in seconds, and from it the silence that counts as a stall and the bound
# for the whole run (every game could use both clocks several times over in moves-per-session)
local clock inc_s
if [[ "$TC" == *:* ]]; then clock=$(( 10#${TC%%:*} * 60 + 10#${TC##*:} )); else clock=$(awk -v t="$TC" 'BEGIN{printf "%d", t * 60 + 0.5}'); fi
inc_s=$(awk -v i="${INC:-0}" 'BEGIN{printf "%d", i + 0.999}')
[ -n "$STALL" ] || STALL=$(( clock + 4 * inc_s + 60 ))
[ -n "$TOTAL" ] || TOTAL=$(( GAMES * (8 * clock + 300 * inc_s + PAUSE / 1000 + 30) + 60 ))

WD=$(mktemp -d /tmp/xbmatch.XXXXXX) || return 4
PG=
trap 'finish_group; rm -rf "$WD"' EXIT
trap 'exit 130' INT TERM
[ -n "$DEBUG" ] || DEBUG=$WD/debug.log
DEBUG=$(abspath "$DEBUG")
: > "$DEBUG"; rm -f "$OUT"

local w1 w2
w1=$(wrapper 1 "$E1") w2=$(wrapper 2 "$E2")
local args=(-noGUI -matchMode true -matchGames "$GAMES" -variant "$VARIANT"
  -fcp "$w1" -fd "$WD/e1" -scp "$w2" -sd "$WD/e2" -tc "$TC" -autoCallFlag true
  -ponderNextMove false -matchPause "$PAUSE" -saveGameFile "$OUT" -saveSettingsOnExit false
  -debugMode true -nameOfDebugFile "$DEBUG" -popupExitMessage false)
if [ -n "$INC" ]; then args+=(-inc "$INC"); else args+=(-mps "$MPS"); fi
[ -z "$POS" ] || args+=(-loadPositionFile "$POS" -loadPositionIndex -2 -rewindIndex "$(grep -c . "$POS")")

# setsid: xvfb-run, Xvfb, xboard and the engines share one new process group, which is ended
# as a whole at the end, whatever got reparented on the way
setsid xvfb-run -a -s "-screen 0 1024x768x24" "$XBOARD" "${args[@]}" "${MORE[@]}" > "$WD/xboard.out" 2>&1 < /dev/null &
PG=$!
local start=$SECONDS last_size=-1 last_change=$SECONDS reason= size n pid
while :; do
  sleep 1
  if grep -q 'final score' "$WD/xboard.out" 2>/dev/null; then break; fi
  if ! kill -0 "$PG" 2>/dev/null; then grep -q . "$OUT" 2>/dev/null || reason="xboard ended early"; break; fi
  size=$(stat -c %s "$DEBUG" 2>/dev/null || echo 0)
  if [ "$size" != "$last_size" ]; then last_size=$size last_change=$SECONDS; fi
  if [ $(( SECONDS - last_change )) -ge "$STALL" ]; then reason="stall: no engine traffic for ${STALL} s"; echo stall > "$WD/why"; break; fi
  if [ $(( SECONDS - start )) -ge "$TOTAL" ]; then reason="run took longer than ${TOTAL} s"; echo stall > "$WD/why"; break; fi
  for n in 1 2; do
    pid=$(cat "$WD/e$n.pid" 2>/dev/null) || continue
    case "$(ps -o stat= -p "$pid" 2>/dev/null)" in Z*|"") ;; *) continue;; esac
    if ! grep -q 'final score' "$WD/xboard.out"; then reason="engine $n (pid $pid) died"; echo crash > "$WD/why"; fi
  done
  [ -z "$reason" ] || break
done
finish_group
grep -a -h -E 'exited unexpectedly|Error (writing|reading)' "$DEBUG" "$WD/xboard.out" 2>/dev/null | head -n 3 | sed 's/^/xbmatch: xboard: /'
local why=; [ -f "$WD/why" ] && why=$(cat "$WD/why")
[ -z "$reason" ] || echo "xbmatch: MATCH CUT SHORT: $reason"
if ! grep -q '^\[Result' "$OUT" 2>/dev/null; then
  summarise /dev/null "$GAMES" "$why"; echo "xbmatch: no game saved (xboard output: $(head -c 300 "$WD/xboard.out" | tr '\n' ' '))"
  return 4
fi
local saved; saved=$(grep -c '^\[Result' "$OUT")
[ -n "$reason" ] || [ "$saved" -ge "$GAMES" ] || { reason="xboard saved $saved of $GAMES games"; echo "xbmatch: MATCH CUT SHORT: $reason"; }
summarise "$OUT" "$GAMES" "$why"
[ -z "$reason" ] || return 3
return 0
}

abspath() { case "$1" in /*) echo "$1";; *) echo "$PWD/$1";; esac; }

# A wrapper named like the engine (xboard shows that name until the engine sends its own): it
# records the engine's pid, for the watch on crashed engines, then runs it.
wrapper() { # n command
  local n=$1 cmd=$2 word base=
  for word in $cmd; do base=${word##*/}; break; done
  mkdir -p "$WD/e$n"
  {
    echo '#!/usr/bin/env bash'
    echo 'export PATH=/usr/games:$PATH'
    case "$base" in
      fairymax|shamax|maxqi)
        echo "trap '' INT"
        echo "grep --line-buffered -v -E '^(computer|result)( |\$)' | { echo \$BASHPID > '$WD/e$n.pid'; exec setarch \"\$(uname -m)\" -R $cmd; }";;
      *)
        echo "echo \$\$ > '$WD/e$n.pid'"
        echo "exec $cmd";;
    esac
  } > "$WD/e$n/$base"
  chmod +x "$WD/e$n/$base"
  echo "$WD/e$n/$base"
}

# SIGTERM to xboard (it sends "quit" to its engines), a moment to let it, then SIGKILL to
# everything left in the group
finish_group() {
  [ -n "${PG:-}" ] || return 0
  local x i
  for x in $(pgrep -g "$PG" -x xboard); do kill -TERM "$x" 2>/dev/null; done
  for i in 1 2 3 4 5; do pgrep -g "$PG" -x xboard >/dev/null || break; sleep 1; done
  kill -KILL -- "-$PG" 2>/dev/null
  wait "$PG" 2>/dev/null
  PG=
}

# Per-game lines and the summary from a PGN: engine 1 is White in odd rounds. A game is
# abnormal when it ended on time, by an illegal move, by an engine that quit or crashed, or
# unfinished ("*": the match was cut short); WHY names the cause of a cut (crash or stall).
summarise() { # pgn games-expected why
  awk -v expected="$2" -v why="$3" -v pgn="$1" '
    function flush(   e1w, res, kind, mine) {
      if (result == "") return
      played++
      e1w = (round % 2 == 1)
      if (result == "1/2-1/2") { d++; res = "draw" }
      else if (result == "1-0" || result == "0-1") {
        mine = ((result == "1-0") == e1w)
        if (mine) { w++; res = "engine1 wins" } else { l++; res = "engine1 loses" }
      } else res = "unfinished"
      kind = ""
      r = tolower(reason)
      if (r ~ /on time|time forfeit|flag/) kind = "time"
      else if (r ~ /illegal/) kind = "illegal"
      else if (r ~ /crash|exited|disconnect|resign.*error|quit unexpectedly|error (writing|reading)/) kind = "crash"
      else if (result == "*") kind = (why != "" ? why : "stall")
      if (kind != "") { ab++; cnt[kind]++ }
      printf "xbmatch: game %d: %s - %s %s {%s} (%s)%s\n", round, white, black, result, reason, res, (kind != "" ? " ABNORMAL " kind : "")
      result = ""; reason = ""
    }
    /^\[Round "/ { flush(); round = $0; gsub(/[^0-9.]/, "", round); round = int(round); next }
    /^\[White "/ { white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white); next }
    /^\[Black "/ { black = $0; sub(/^\[Black "/, "", black); sub(/"\]$/, "", black); next }
    /^\[Result "/ { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result); next }
    /^\[/ { next }
    { line = $0
      while (match(line, /\{[^}]*\}/)) { reason = substr(line, RSTART + 1, RLENGTH - 2); line = substr(line, RSTART + RLENGTH) } }
    END {
      flush()
      if (why != "" && cnt[why] == 0) { ab++; cnt[why]++ }
      status = (played >= expected && why == "") ? "ok" : "short"
      printf "xbmatch: games=%d/%d engine1 W-L-D=%d-%d-%d score=%s/%d abnormal=%d (time=%d illegal=%d crash=%d stall=%d) status=%s pgn=%s\n",
        played, (expected > 0 ? expected : played), w, l, d, w + d / 2, played, ab, cnt["time"], cnt["illegal"], cnt["crash"], cnt["stall"], status, pgn
    }' "$1"
}

main "$@"
