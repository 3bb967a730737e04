#!/bin/sh
# Plays Tessark in xboard as a person would, under a virtual display: a move, Move Now,
# Retract Move and a different move, New Game during a think followed at once by a move,
# Move Now again. Moves are made with the mouse, click on the from square, click on the
# to square (squares of SQUARE pixels from the board's corner at X0, Y0: xboard's default
# board size on a 1280x1024 screen).
# Leaves the engine traffic in OUT/xboard-VARIANT.log and screenshots OUT/VARIANT-*.png.
#
#   tools/xboard-human-check.sh [normal|capablanca] [OUT]
# Needs xboard, Xvfb, xdotool and ImageMagick's import, and the engine built in build/.
set -eu
variant=${1:-normal}
out=${2:-/tmp/xboard-check}
here=$(cd "$(dirname "$0")/.." && pwd)
engine=$here/build/tessark
xboard=$(command -v xboard || echo /usr/games/xboard)
mkdir -p "$out"
log=$out/xboard-$variant.log
rm -f "$log"
display=:${XBOARD_DISPLAY:-77}
third=g1f3
[ "$variant" = capablanca ] && third=i1h3 && : "${SQUARE:=40}" "${Y0:=86}"

Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xb 2>/dev/null; kill $xvfb 2>/dev/null' EXIT
sleep 2
export DISPLAY=$display
set -- -fcp "$engine" -fd /tmp -debugMode true -nameOfDebugFile "$log" -tc 5 -mps 40 -popupExitMessage false
[ "$variant" = capablanca ] && set -- "$@" -variant capablanca
"$xboard" "$@" >/dev/null 2>&1 &
xb=$!
sleep 4
win=$(xdotool search --sync --name "XBoard" | head -1)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true

shot() { import -window root "$out/$variant-$1.png"; }
X0=${X0:-2} Y0=${Y0:-88} SQUARE=${SQUARE:-50}
click() {  # click FILE-LETTER RANK
  f=$(printf '%d' "'$1"); f=$((f - 97))
  xdotool mousemove $((X0 + SQUARE * f + SQUARE / 2)) $((Y0 + SQUARE * (8 - $2) + SQUARE / 2)) click 1
  sleep 0.3
}
move() {  # move e2e4: the from square, then the to square
  m=$1
  click "$(echo "$m" | cut -c1)" "$(echo "$m" | cut -c2)"
  click "$(echo "$m" | cut -c3)" "$(echo "$m" | cut -c4)"
}
key() { xdotool key "$1"; }
mark() { echo "### $*" >>"$out/steps-$variant.txt"; }
rm -f "$out/steps-$variant.txt"
xdotool mousemove 600 900 click 1; key Escape; sleep 0.5

mark "$(date +%s.%N) person plays e2e4, Move Now after 2 s"
move e2e4; sleep 2; key ctrl+m; sleep 2; shot 1-move-now
mark "$(date +%s.%N) Retract Move, then d2d4, Move Now after 2 s"
key ctrl+x; sleep 2; shot 2-retracted
move d2d4; sleep 2; key ctrl+m; sleep 2; shot 3-other-move
mark "$(date +%s.%N) $third (engine thinks), New Game during the think, at once e2e4"
move $third; sleep 2; key ctrl+n; sleep 0.3; move e2e4; sleep 1; shot 4-new-game-move
mark "$(date +%s.%N) wait for the engine's reply to e2e4 (its think of the old game ends first)"
sleep 30; shot 5-reply
mark "$(date +%s.%N) Move Now with nothing to cut (person to move)"
key ctrl+m; sleep 1
mark "$(date +%s.%N) b1c3, Move Now after 2 s"
move b1c3; sleep 2; key ctrl+m; sleep 2; shot 6-end
mark "$(date +%s.%N) quit"
key ctrl+q; sleep 2
echo "log: $log; screenshots: $out/$variant-*.png"
