#!/usr/bin/env bash
# Matches through headless xboard (xboard under Xvfb; tools/install-deps.sh --match installs
# what they need). Builds nothing: build the engine first. One tool, four modes:
#
#   tools/match/match.sh [OPTIONS]          the engine against Fairy-Max, Sjaak II or any engine
#   tools/match/match.sh soak [OPTIONS]     many such matches, several at once, then a report
#   tools/match/match.sh run [OPTIONS]      one match of any two xboard engines (what the other
#                                           modes play through)
#   tools/match/match.sh parse FILE.pgn     the per-game lines and summary of a PGN
#
# "tools/match/match.sh MODE -h" lists a mode's options; tools/match/README.md says what the
# reports count.
set -u
SELF=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)

usage_modes() { sed -n '2,12p' "$SELF"; echo; usage_play "$1"; }

usage_play() {
  cat <<'USAGE'
Usage: tools/match/match.sh [-e ENGINE] [-o fairymax|sjaakii|'CMD'] [-v normal|capablanca] [-n GAMES]
                            [-tc MIN[:SEC]] [-mps MOVES] [-inc SEC] [-p POSITIONS] [-d RESULTS_DIR]
                            [-t TAG] [-uci] [-- MORE XBOARD OPTIONS]
  -e   engine binary (default build/tessark of this checkout; made absolute)
  -uci the engine speaks UCI (build/tessark-uci): xboard plays it through polyglot, whose
       log goes to STEM.polyglot; polyglot plays orthodox chess only
  -o   opponent: fairymax, sjaakii, or any engine command line (default fairymax)
  -v   variant (default normal); -n games (default 10), colours alternate, engine White first
  -tc/-mps/-inc  time control as xboard takes it (default -tc 1 -mps 40; -inc replaces -mps)
  -p   FEN lines, each played once with each colour (default tools/match/positions/VARIANT.fen;
       -p start: every game from the start position)
  -d   results folder (default results/ of this checkout); -t file name stem (default from
       the settings and the start time). The folder gets STEM.pgn, STEM.debug (xboard's debug
       log, all engine traffic) and STEM.log (the run's per-game lines and messages).
Prints the run's line for each game and its summary line; exit status is the run's
(0 all games played, 3 match cut short, 4 xboard did not start or saved no game).
USAGE
  exit "$1"
}

usage_soak() {
  cat <<'USAGE'
Usage: tools/match/match.sh soak [-e ENGINE] [-j JOBS] [-n GAMES] [-chunk K] [-d DIR]
                                 [-v 'normal capablanca'] [-o 'fairymax sjaakii'] [-tc '40/0:10 1+0.1']
       tools/match/match.sh soak -check DIR      (only the report, from the files a soak left in DIR)
Many headless xboard games of the engine against Fairy-Max and Sjaak II, in both variants and
at several time controls, several matches at once; then a report of the games, the score and
every abnormal end found in the PGNs and xboard debug logs.
  -e      engine binary (default build/tessark of this checkout)
  -j      matches run at once (default 4)
  -n      games per variant, opponent and time control (default 20), played as matches of
          -chunk games (default 10; keep it even so colours stay balanced)
  -tc     time controls: MOVES/MIN[:SEC] (e.g. 40/0:10 = 40 moves in 10 s, 40/1) or
          MIN[:SEC]+INC (e.g. 1+0.1 = 1 minute a game, 0.1 s a move)
  -d      results folder (default results/soak-DATE-TIME of this checkout)
Each match leaves STEM.pgn, STEM.debug and STEM.log in DIR; the report goes to the terminal
and to DIR/report.txt. Exit status 1 when an abnormal end was found.
Abnormal ends: time forfeits, illegal moves (claimed by xboard, or a move the engine refused),
crashes and stalls, as a run counts them per game, plus what only the debug log shows:
xboard's illegal-move and forfeit messages, an engine's "Illegal move:" answer to a real move,
and the engine's time use per move (think time against its budget and its clock).
USAGE
  exit "$1"
}

usage_run() {
  cat <<'USAGE'
Usage: tools/match/match.sh run [-1 CMD] [-2 CMD] [-v normal|capablanca] [-n GAMES] [-tc MIN[:SEC]]
                                [-mps MOVES | -inc SEC] [-p POSITIONS] [-o OUT.pgn] [-debug FILE]
                                [-pause MS] [-stall SEC] [-timeout SEC] [-- MORE XBOARD OPTIONS]
One headless xboard match between two xboard-protocol engines (xboard under Xvfb), colours
alternating: engine 1 is White in odd games. Prints one line per game and a summary line:
  match: games=P/N engine1 W-L-D=w-l-d score=S/P abnormal=A (time=T illegal=I crash=C stall=S) status=ok|short
and "match: MATCH CUT SHORT: REASON" when it had to end the match early.
  -1/-2    engine command lines (default: build/tessark of this checkout, and fairymax);
           /usr/games is on PATH. A plain program with arguments, no pipes.
  -v       variant (default normal); -n games (default 2)
  -tc/-mps/-inc  time control as xboard takes it (default 40 moves in 1 minute)
  -p       a file of FEN lines: games 2k-1 and 2k start from line k (each position once per
           colour), wrapping around; default the start position
  -o       PGN written (default ./match.pgn; replaced, not appended to)
  -debug   xboard's debug log, all engine traffic with ms timestamps (default: a temp file)
  -pause   ms between games (default 2000); -stall: end the match when the debug log stays
           silent this long (default one clock + 60 s); -timeout: bound for the whole run
Exit: 0 every game played; 2 usage; 3 match cut short (crash, stall, timeout); 4 xboard did
not start or saved no game. Abnormal ends (time forfeit, illegal move, crash, stall) are
counted and flagged ABNORMAL, they do not change the exit status by themselves.
Needs Debian's xboard, xvfb, procps, util-linux (setarch, setsid) and mawk.
USAGE
  exit "$1"
}

# ---- the run: one match of two engines ----
#
# What xboard 4.9.1 does that the run works around:
#  - "-debug" takes no value (a value becomes a game file to view); the log is chosen with
#    -debugMode true -nameOfDebugFile FILE.
#  - After the last game it prints "Match ... final score" and then waits forever: the run
#    sends it SIGTERM (it then sends "quit" to the engines) and kills what is left.
#  - It does not notice an engine that died (the child stays defunct and xboard waits for a
#    move); -autoCallFlag true lets it at least flag the dead side, and the run watches the
#    engines' processes and the debug log's growth itself.
#  - It sends SIGINT before passing on moves; Fairy-Max from Debian crashes on the commands it
#    does not know ("computer", "result ..."), and less often without address randomisation:
#    it is started through a filter that drops those lines, under setarch -R.
#  - A game without any move is not written to the PGN.
run_match() {
E1=$ROOT/build/tessark E2=fairymax VARIANT=normal GAMES=2 TC=1 MPS=40 INC= POS= OUT=./match.pgn
DEBUG= PAUSE=2000 STALL= TOTAL= MORE=()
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
    --) shift; MORE=("$@"); break;;
    -h|--help) usage_run 0;;
    *) echo "match: unknown option $1" >&2; usage_run 2 >&2;;
  esac
done
case "$VARIANT" in normal|capablanca) ;; *) echo "match: variant must be normal or capablanca" >&2; return 2;; esac
[[ "$GAMES" =~ ^[1-9][0-9]*$ ]] || { echo "match: -n wants a positive number" >&2; return 2; }
XBOARD=$(PATH=/usr/games:$PATH command -v xboard) || { echo "match: xboard missing (tools/install-deps.sh --match)" >&2; return 4; }
command -v Xvfb >/dev/null || { echo "match: Xvfb missing (tools/install-deps.sh --match)" >&2; return 4; }
if [ -n "$POS" ]; then [ -r "$POS" ] || { echo "match: cannot read $POS" >&2; return 2; }; POS=$(abspath "$POS"); fi
OUT=$(abspath "$OUT")

# one player's clock in seconds, and from it the silence that counts as a stall and the bound
# for the whole run (every game could use both clocks several times over in moves-per-session)
local clock inc_s
if [[ "$TC" == *:* ]]; then clock=$(( 10#${TC%%:*} * 60 + 10#${TC##*:} )); else clock=$(awk -v t="$TC" 'BEGIN{printf "%d", t * 60 + 0.5}'); fi
inc_s=$(awk -v i="${INC:-0}" 'BEGIN{printf "%d", i + 0.999}')
[ -n "$STALL" ] || STALL=$(( clock + 4 * inc_s + 60 ))
[ -n "$TOTAL" ] || TOTAL=$(( GAMES * (8 * clock + 300 * inc_s + PAUSE / 1000 + 30) + 60 ))

WD=$(mktemp -d /tmp/match.XXXXXX) || return 4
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

# setsid: a shell, its Xvfb (on a display of its own), xboard and the engines share one new
# process group, which is ended as a whole at the end, whatever got reparented on the way
setsid bash -c '. "$1" && start_display -screen 0 1024x768x24 || exit 4
  shift; "$@"; status=$?; kill "$display_pid"; exit $status' display "$ROOT/tools/lib/display.sh" \
  "$XBOARD" "${args[@]}" "${MORE[@]}" > "$WD/xboard.out" 2>&1 < /dev/null &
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
grep -a -h -E 'exited unexpectedly|Error (writing|reading)' "$DEBUG" "$WD/xboard.out" 2>/dev/null | head -n 3 | sed 's/^/match: xboard: /'
local why=; [ -f "$WD/why" ] && why=$(cat "$WD/why")
[ -z "$reason" ] || echo "match: MATCH CUT SHORT: $reason"
if ! grep -q '^\[Result' "$OUT" 2>/dev/null; then
  summarise /dev/null "$GAMES" "$why"; echo "match: no game saved (xboard output: $(head -c 300 "$WD/xboard.out" | tr '\n' ' '))"
  return 4
fi
local saved; saved=$(grep -c '^\[Result' "$OUT")
[ -n "$reason" ] || [ "$saved" -ge "$GAMES" ] || { reason="xboard saved $saved of $GAMES games"; echo "match: MATCH CUT SHORT: $reason"; }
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
      printf "match: game %d: %s - %s %s {%s} (%s)%s\n", round, white, black, result, reason, res, (kind != "" ? " ABNORMAL " kind : "")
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
      printf "match: games=%d/%d engine1 W-L-D=%d-%d-%d score=%s/%d abnormal=%d (time=%d illegal=%d crash=%d stall=%d) status=%s pgn=%s\n",
        played, (expected > 0 ? expected : played), w, l, d, w + d / 2, played, ab, cnt["time"], cnt["illegal"], cnt["crash"], cnt["stall"], status, pgn
    }' "$1"
}

# ---- a match of the engine against an opponent ----
play() {
ENGINE=$ROOT/build/tessark OPP=fairymax VARIANT=normal GAMES=10 TC=1 MPS=40 INC= POS=
RESDIR=$ROOT/results TAG= MORE=() UCI=0
while [ $# -gt 0 ]; do
  case "$1" in
    -e) ENGINE=$2; shift 2;;
    -o) OPP=$2; shift 2;;
    -v) VARIANT=$2; shift 2;;
    -n) GAMES=$2; shift 2;;
    -tc) TC=$2; shift 2;;
    -mps) MPS=$2; shift 2;;
    -inc) INC=$2; shift 2;;
    -p) POS=$2; shift 2;;
    -d) RESDIR=$2; shift 2;;
    -t) TAG=$2; shift 2;;
    -uci) UCI=1; shift;;
    --) shift; MORE=("$@"); break;;
    -h|--help) usage_play 0;;
    *) echo "match: unknown option $1" >&2; usage_play 2 >&2;;
  esac
done
case "$ENGINE" in /*) ;; *) ENGINE=$PWD/$ENGINE;; esac
[ -x "$ENGINE" ] || { echo "match: no engine binary at $ENGINE (build it first)" >&2; exit 2; }
case "$VARIANT" in normal|capablanca) ;; *) echo "match: variant must be normal or capablanca" >&2; exit 2;; esac

# Sjaak II and Fairy-Max both speak xboard when started without arguments; the run puts
# /usr/games on PATH and starts Fairy-Max through its own filter.
[ -n "$POS" ] || POS=$ROOT/tools/match/positions/$VARIANT.fen
POSARGS=(-p "$POS"); [ "$POS" = start ] && POSARGS=()
OPPNAME=${OPP%% *}; OPPNAME=${OPPNAME##*/}
TCARGS=(-tc "$TC")
if [ -n "$INC" ]; then TCARGS+=(-inc "$INC"); TCNAME="${TC}+${INC}"; else TCARGS+=(-mps "$MPS"); TCNAME="${MPS}in${TC}"; fi
[ -n "$TAG" ] || TAG="$VARIANT-$OPPNAME-${TCNAME//:/m}-$(date +%Y%m%d-%H%M%S)-$$"
mkdir -p "$RESDIR" || exit 2
RESDIR=$(cd "$RESDIR" && pwd)
PGN=$RESDIR/$TAG.pgn DEBUG=$RESDIR/$TAG.debug LOG=$RESDIR/$TAG.log
rm -f "$PGN"   # xboard appends: start every match with a fresh file
PLAYER=$ENGINE
if [ "$UCI" = 1 ]; then
  # polyglot 2 announces the variants its own board knows: "normal" only
  [ "$VARIANT" = normal ] || { echo "match: polyglot plays orthodox chess only" >&2; exit 2; }
  PATH=/usr/games:$PATH command -v polyglot >/dev/null || { echo "match: polyglot missing (tools/install-deps.sh --match)" >&2; exit 2; }
  PLAYER="polyglot -noini -ec $ENGINE -log true -lf $RESDIR/$TAG.polyglot"
  echo "match: $ENGINE through polyglot (log $RESDIR/$TAG.polyglot)"
fi

bash "$SELF" run -1 "$PLAYER" -2 "$OPP" -v "$VARIANT" -n "$GAMES" "${TCARGS[@]}" \
  "${POSARGS[@]}" -o "$PGN" -debug "$DEBUG" -- "${MORE[@]}" > "$LOG" 2>&1
rc=$?
grep -a -E '^match: (game |MATCH CUT SHORT)' "$LOG"
grep -a '^match: games=' "$LOG" || echo "match: the run printed no summary (exit $rc); see $LOG"
echo "match: pgn $PGN debug $DEBUG log $LOG"
exit $rc
}

# ---- a soak: many matches ----
soak() {
ENGINE=$ROOT/build/tessark JOBS=4 GAMES=20 CHUNK=10 DIR= CHECK=
VARIANTS='normal capablanca' OPPS='fairymax sjaakii' TCS='40/0:10 1+0.1'
while [ $# -gt 0 ]; do
  case "$1" in
    -e) ENGINE=$2; shift 2;;
    -j) JOBS=$2; shift 2;;
    -n) GAMES=$2; shift 2;;
    -chunk) CHUNK=$2; shift 2;;
    -d) DIR=$2; shift 2;;
    -v) VARIANTS=$2; shift 2;;
    -o) OPPS=$2; shift 2;;
    -tc) TCS=$2; shift 2;;
    -check) CHECK=$2; shift 2;;
    -h|--help) usage_soak 0;;
    *) echo "soak: unknown option $1" >&2; usage_soak 2 >&2;;
  esac
done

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
    summ=$(grep -a '^match: games=' "$log" | tail -n 1)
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
  echo "PGN re-read (match.sh parse over all PGNs of each group):"
  local all; all=$(mktemp /tmp/soak-all.XXXXXX.pgn)
  for k in "${keys[@]}"; do
    cat "$dir/$k"__c*.pgn "$dir/$k.pgn" > "$all" 2>/dev/null
    printf '  %-36s %s\n' "$k" "$(summarise "$all" 0 "" | grep '^match: games=' | sed 's/ pgn=.*//')"
  done
  rm -f "$all"
  [ $((all_abn + ev_count)) -eq 0 ]
}

if [ -n "$CHECK" ]; then
  report "$CHECK" | tee "$CHECK/report.txt"
  return "${PIPESTATUS[0]}"
fi

[ -x "$ENGINE" ] || { echo "soak: no engine binary at $ENGINE (build it first)" >&2; exit 2; }
[ -n "$DIR" ] || DIR=$ROOT/results/soak-$(date +%Y%m%d-%H%M%S)
mkdir -p "$DIR" && DIR=$(cd "$DIR" && pwd) || exit 2

# the job list: one match per chunk of games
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
  "$SELF" -e "$ENGINE" -o "$o" -v "$v" -n "$g" "$@" -d "$DIR" -t "${v}__${o}__${name}__c${c}-$$" \
    | grep -a '^match: games=' | sed "s|^|soak: ${v} ${o} ${name} #${c}: |" >&2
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

case "${1:-}" in
  run) shift; run_match "$@" ;;
  soak) shift; soak "$@" ;;
  parse)
    [ $# -eq 2 ] || { echo "usage: tools/match/match.sh parse FILE.pgn" >&2; exit 2; }
    summarise "$2" 0 "" ;;
  help | -h | --help) usage_modes 0 ;;
  *) play "$@" ;;
esac
