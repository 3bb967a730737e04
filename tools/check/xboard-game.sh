#!/bin/sh
# Plays Tessark in xboard as a person would, under a virtual display: a move, Move Now,
# Retract Move and a different move, New Game during a think followed at once by a move,
# Move Now again; then New Game right after Move Now, a move at once and one more move.
# Moves are made with the mouse, click on the from square, click on the to square. The
# board's place and square size are read from a screenshot at the start (the one-pixel
# grid lines xboard draws between squares), since xboard picks its square size from the
# screen and the board's width; X0, Y0 (the board's top-left grid line) and SQUARE (pixels
# from one grid line to the next) may be given instead.
# Leaves the engine traffic in OUT/xboard-VARIANT.log, the steps with their times in
# OUT/steps-VARIANT.txt and screenshots OUT/VARIANT-*.png, and prints the commands and
# moves of the log with the moves xboard refused.
#
#   tools/check/xboard-game.sh [normal|capablanca] [OUT]
# Needs xboard, Xvfb, xdotool and ImageMagick's import and convert, and the engine built
# in build/. Runs on a display of its own (XBOARD_DISPLAY, else the first free one).
set -eu
variant=${1:-normal}
out=${2:-/tmp/xboard-check}
here=$(cd "$(dirname "$0")/../.." && pwd)
engine=$here/build/tessark
xboard=$(command -v xboard || echo /usr/games/xboard)
mkdir -p "$out"
log=$out/xboard-$variant.log
rm -f "$log"
third=g1f3 files=8
[ "$variant" = capablanca ] && third=i1h3 files=10

# A display of its own: XBOARD_DISPLAY if given, else the first free one Xvfb finds.
xb= displayfile=$out/.display-$variant
rm -f "$displayfile"
if [ -n "${XBOARD_DISPLAY:-}" ]; then
  Xvfb ":$XBOARD_DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 &
  echo "$XBOARD_DISPLAY" >"$displayfile"
else
  Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$displayfile" >/dev/null 2>&1 &
fi
xvfb=$!
trap 'set +e; [ -n "$xb" ] && kill $xb 2>/dev/null; kill $xvfb 2>/dev/null; rm -f "$displayfile"' EXIT
sleep 2
export DISPLAY=:$(cat "$displayfile")
set -- -fcp "$engine" -fd /tmp -debugMode true -nameOfDebugFile "$log" -tc 5 -mps 40 -popupExitMessage false
[ "$variant" = capablanca ] && set -- "$@" -variant capablanca
"$xboard" "$@" >/dev/null 2>&1 &
xb=$!
sleep 4
win=$(xdotool search --sync --name "XBoard" | head -1)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true

key() { xdotool key "$1"; }
xdotool mousemove 600 900 click 1; key Escape; sleep 0.5  # away with xboard's start-up tip
shot() { import -window root "$out/$variant-$1.png"; }
. "$here/tools/check/xboard-board.sh"
if [ -z "${SQUARE:-}" ]; then
  import -window root "$out/$variant-0-start.png"
  find_board "$out/$variant-0-start.png" "$files"
fi
echo "board: top-left grid line at $X0,$Y0, $SQUARE pixels a square, $files files"
click() {  # click FILE-LETTER RANK
  f=$(printf '%d' "'$1"); f=$((f - 97))
  xdotool mousemove $((X0 + SQUARE * f + SQUARE / 2 + 1)) $((Y0 + SQUARE * (8 - $2) + SQUARE / 2 + 1)) click 1
  sleep 0.3
}
move() {  # move e2e4: the from square, then the to square
  m=$1
  click "$(echo "$m" | cut -c1)" "$(echo "$m" | cut -c2)"
  click "$(echo "$m" | cut -c3)" "$(echo "$m" | cut -c4)"
}
moves() { grep -c '<first : move ' "$log" || true; }
await() {  # await N: until the engine has sent N moves in all (at most 60 s)
  i=0; while [ "$(moves)" -lt "$1" ] && [ $i -lt 120 ]; do sleep 0.5; i=$((i + 1)); done
}
mark() { echo "### $*" >>"$out/steps-$variant.txt"; }
rm -f "$out/steps-$variant.txt"

mark "$(date +%s.%N) person plays e2e4, Move Now after 2 s"
move e2e4; sleep 2; key ctrl+m; sleep 2; shot 1-move-now
mark "$(date +%s.%N) Retract Move, then d2d4, Move Now after 2 s"
key ctrl+x; sleep 2; shot 2-retracted
move d2d4; sleep 2; key ctrl+m; sleep 2; shot 3-other-move
mark "$(date +%s.%N) $third (engine thinks), New Game during the think, at once e2e4"
move $third; sleep 2; key ctrl+n; sleep 0.3; move e2e4; sleep 1; shot 4-new-game-move
mark "$(date +%s.%N) wait for the engine's reply to e2e4 (the abandoned think sent no move)"
sleep 30; shot 5-reply
mark "$(date +%s.%N) Move Now with nothing to cut (person to move)"
key ctrl+m; sleep 1
mark "$(date +%s.%N) b1c3, Move Now after 2 s"
move b1c3; sleep 2; key ctrl+m; sleep 2; shot 6-end
mark "$(date +%s.%N) New Game, e2e4, Move Now after 2 s"
key ctrl+n; sleep 1; move e2e4; sleep 2; key ctrl+m; sleep 2
mark "$(date +%s.%N) $third (engine thinks), Move Now and New Game, at once e2e4"
move $third; sleep 2; key ctrl+m; sleep 0.3; key ctrl+n; sleep 0.3; n=$(moves); move e2e4
await $((n + 1)); sleep 1; shot 7-new-game-after-move-now
mark "$(date +%s.%N) d2d4, Move Now after 2 s"
move d2d4; sleep 2; key ctrl+m; sleep 2; shot 8-end
mark "$(date +%s.%N) quit"
key ctrl+q; sleep 2
grep -E '>first : ([a-j][0-9]+[a-j][0-9]+|\?|remove|undo|new|force|quit)$|<first : move |Ignoring|Illegal' "$log" || true
echo "log: $log; screenshots: $out/$variant-*.png"
