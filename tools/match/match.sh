#!/usr/bin/env bash
# Plays a headless xboard match between the engine and Fairy-Max or Sjaak II through
# tools/match/xbmatch.sh (xboard under Xvfb: tools/install-deps.sh --match installs what it needs).
# Builds nothing: the engine binary must exist.
#
# Usage: tools/match/match.sh [-e ENGINE] [-o fairymax|sjaakii|'CMD'] [-v normal|capablanca] [-n GAMES]
#                       [-tc MIN[:SEC]] [-mps MOVES] [-inc SEC] [-p POSITIONS] [-d RESULTS_DIR]
#                       [-t TAG] [-x XBMATCH] [-uci] [-- MORE XBOARD OPTIONS]
#   -e   engine binary (default build/tessark of this checkout; made absolute)
#   -uci the engine speaks UCI (build/tessark-uci): xboard plays it through polyglot, whose
#        log goes to STEM.polyglot; polyglot plays orthodox chess only
#   -o   opponent: fairymax, sjaakii, or any engine command line (default fairymax)
#   -v   variant (default normal); -n games (default 10), colours alternate, engine White first
#   -tc/-mps/-inc  time control as xboard takes it (default -tc 1 -mps 40; -inc replaces -mps)
#   -p   FEN lines, each played once with each colour (default tools/match/positions/VARIANT.fen;
#        -p start: every game from the start position)
#   -d   results folder (default results/ of this checkout); -t file name stem (default from
#        the settings and the start time). The folder gets STEM.pgn, STEM.debug (xboard's debug
#        log, all engine traffic) and STEM.log (xbmatch's per-game lines and messages).
#   -x   match runner (default $XBMATCH, else tools/match/xbmatch.sh of this checkout)
# Prints xbmatch's line for each game and its summary line; exit status is xbmatch's
# (0 all games played, 3 match cut short, 4 xboard did not start or saved no game).
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ENGINE=$ROOT/build/tessark OPP=fairymax VARIANT=normal GAMES=10 TC=1 MPS=40 INC= POS=
RESDIR=$ROOT/results TAG= XBMATCH=${XBMATCH:-$ROOT/tools/match/xbmatch.sh} MORE=() UCI=0
usage() { sed -n '2,20p' "$0"; exit "$1"; }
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
    -x) XBMATCH=$2; shift 2;;
    -uci) UCI=1; shift;;
    --) shift; MORE=("$@"); break;;
    -h|--help) usage 0;;
    *) echo "match: unknown option $1" >&2; usage 2 >&2;;
  esac
done
case "$ENGINE" in /*) ;; *) ENGINE=$PWD/$ENGINE;; esac
[ -x "$ENGINE" ] || { echo "match: no engine binary at $ENGINE (build it first)" >&2; exit 2; }
[ -x "$XBMATCH" ] || [ -f "$XBMATCH" ] || { echo "match: xbmatch.sh not found at $XBMATCH (set XBMATCH or -x)" >&2; exit 2; }
case "$VARIANT" in normal|capablanca) ;; *) echo "match: variant must be normal or capablanca" >&2; exit 2;; esac

# Sjaak II and Fairy-Max both speak xboard when started without arguments; xbmatch.sh puts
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

bash "$XBMATCH" -1 "$PLAYER" -2 "$OPP" -v "$VARIANT" -n "$GAMES" "${TCARGS[@]}" \
  "${POSARGS[@]}" -o "$PGN" -debug "$DEBUG" -- "${MORE[@]}" > "$LOG" 2>&1
rc=$?
grep -a -E '^xbmatch: (game |MATCH CUT SHORT)' "$LOG"
grep -a '^xbmatch: games=' "$LOG" || echo "match: xbmatch printed no summary (exit $rc); see $LOG"
echo "match: pgn $PGN debug $DEBUG log $LOG"
exit $rc
