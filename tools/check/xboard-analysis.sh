#!/bin/sh
# Uses Tessark in xboard's Analysis Mode as a person would, under a virtual display, and
# then plays with it: Analysis Mode from the start position, moves made on the board while
# it analyses, a move taken back, New Game, a position pasted in (Edit -> Paste Position)
# and one changed by hand in Edit Position; then out of analysis into a game: a move and
# the engine's reply, Hint, Engine -> Book followed by a think, New Game during a think
# with a move at once; last a short PGN loaded and Mode -> Analyze Game (xboard steps
# through it). xboard sends "." every few seconds while analysing (Periodic
# Updates is on by default).
# Moves are made with the mouse: a click on the from square, a click on the to square.
# The board's place and square size are read from a screenshot, as
# tools/check/xboard-game.sh does. Leaves the engine traffic in OUT/analysis-VARIANT.log,
# the steps with their times in OUT/analysis-steps-VARIANT.txt and screenshots
# OUT/analysis-VARIANT-*.png, and prints the commands, moves and replies of the log.
#
#   tools/check/xboard-analysis.sh [normal|capablanca] [OUT]
# Needs xboard, Xvfb, xdotool, xclip and ImageMagick's import and convert, and the engine
# built in build/. Runs on a display of its own (the first free one).
set -eu
variant=${1:-normal}
out=${2:-/tmp/xboard-analysis}
here=$(cd "$(dirname "$0")/../.." && pwd)
engine=$here/build/tessark
xboard=$(command -v xboard || echo /usr/games/xboard)
mkdir -p "$out"
log=$out/analysis-$variant.log
rm -f "$log"
files=8
fen="r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9"
knight="f3 e5" third=g1f3
enginemenu=274  # the Engine menu's place in the menu bar (the labels shrink on a narrow window)
game="1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 *"
if [ "$variant" = capablanca ]; then
  files=10
  # An archbishop on c1 and c8, a chancellor on f3 and f6.
  fen="r1abqkb1nr/pppp1ppppp/2n2c4/4p5/4P5/2N2C4/PPPP1PPPPP/R1ABQKB1NR w KQkq - 4 4"
  knight="c3 d5" third=i1h3 enginemenu=245
  game="1. e4 e5 2. Nc3 Nc6 3. Ci3 Ci6 *"
fi
pgn=$out/analysis-$variant.pgn
printf '[Event "analysis check"]\n[Variant "%s"]\n\n%s\n' "$variant" "$game" >"$pgn"

xb= displayfile=$out/.display-analysis-$variant
rm -f "$displayfile"
Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
trap 'set +e; [ -n "$xb" ] && kill $xb 2>/dev/null; kill $xvfb 2>/dev/null; rm -f "$displayfile"' EXIT
sleep 2
export DISPLAY=:$(cat "$displayfile")
# Settings of its own: neither read from nor saved to ~/.xboardrc.
printf ';\n' >"$out/xboardrc"
xbargs="-fcp $engine -fd /tmp -debugMode true -tc 5 -mps 40 -popupExitMessage false"
xbargs="$xbargs -settingsFile $out/xboardrc -saveSettingsFile $out/xboardrc -saveSettingsOnExit false"
[ "$variant" = capablanca ] && xbargs="$xbargs -variant capablanca"
"$xboard" $xbargs -nameOfDebugFile "$log" >/dev/null 2>&1 &
xb=$!
sleep 4
win=$(xdotool search --sync --name "XBoard" | head -1)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true

# Without a window manager the keyboard goes to the window under the pointer: the board's.
key() { xdotool mousemove 100 40; sleep 0.2; xdotool key "$1"; }
xdotool mousemove 600 900 click 1; key Escape; sleep 0.5  # away with xboard's start-up tip
shot() { import -window root "$out/analysis-$variant-$1.png"; }
. "$here/tools/check/xboard-board.sh"
# The Engine Output window, when xboard opens it at once, away from the board.
w=$(xdotool search --name "Engine output" | head -1 || true)
[ -n "$w" ] && xdotool windowmove "$w" 600 0 && sleep 1
shot 0-start
find_board "$out/analysis-$variant-0-start.png" "$files"
echo "board: top-left grid line at $X0,$Y0, $SQUARE pixels a square, $files files"
at() {  # at FILE-LETTER RANK: the square's centre
  f=$(printf '%d' "'$1"); f=$((f - 97))
  echo $((X0 + SQUARE * f + SQUARE / 2 + 1)) $((Y0 + SQUARE * (8 - $2) + SQUARE / 2 + 1))
}
click() { xdotool mousemove $(at "$1" "$2") click 1; sleep 0.3; }
move() {  # move e2e4
  m=$1
  click "$(echo "$m" | cut -c1)" "$(echo "$m" | cut -c2)"
  click "$(echo "$m" | cut -c3)" "$(echo "$m" | cut -c4)"
}
drag() {  # drag e2 e4: a piece carried with the button held
  xdotool mousemove $(at "$(echo "$1" | cut -c1)" "$(echo "$1" | cut -c2-)") mousedown 1; sleep 0.3
  xdotool mousemove $(at "$(echo "$2" | cut -c1)" "$(echo "$2" | cut -c2-)"); sleep 0.3
  xdotool mouseup 1; sleep 0.5
}
menu() {  # menu X Y: opens the menu at X of the menu bar and picks its item at height Y
  xdotool mousemove "$1" 13 click 1; sleep 0.7
  xdotool mousemove $(($1 + 30)) "$2" click 1; sleep 0.7
}
# The Engine Output window, once open, beside the board rather than on it.
output_aside() {
  w=$(xdotool search --name "Engine output" | head -1)
  [ -n "$w" ] && xdotool windowmove "$w" $((X0 + SQUARE * files + 40)) 0 windowsize "$w" 820 460
  sleep 0.5
}
moves() { grep -c '<first : move ' "$log" || true; }
await() { i=0; while [ "$(moves)" -lt "$1" ] && [ $i -lt 120 ]; do sleep 0.5; i=$((i + 1)); done; }
mark() { echo "### $(date +%s.%N) $*" >>"$out/analysis-steps-$variant.txt"; }
rm -f "$out/analysis-steps-$variant.txt"

mark "Mode -> Analysis Mode from the start position"
key ctrl+a; sleep 2; output_aside; sleep 4; shot 1-analysis-start
mark "moves on the board while analysing: e2e4, then e7e5"
move e2e4; sleep 3; move e7e5; sleep 4; shot 2-analysis-moves
mark "one move back (the < button)"
key alt+Left; sleep 4; shot 3-analysis-back
mark "New Game while analysing"
key ctrl+n; sleep 4; shot 4-analysis-new
mark "Edit -> Paste Position: $fen"
printf '%s' "$fen" | xclip -selection clipboard
printf '%s' "$fen" | xclip -selection primary
key ctrl+shift+v; sleep 8; shot 5-analysis-pasted
mark "Mode -> Edit Position, a knight carried $knight, Mode -> Analysis Mode"
key ctrl+shift+e; sleep 1; drag $knight; key ctrl+a; sleep 6; shot 6-analysis-edited
mark "Mode -> Edit Game (analysis ends), New Game, Mode -> Machine Black, e2e4"
key ctrl+e; sleep 1; key ctrl+n; sleep 1; key ctrl+b; sleep 1
n=$(moves); move e2e4; await $((n + 1)); sleep 1; shot 7-game-reply
mark "Engine -> Hint"
menu $enginemenu 188; sleep 1; shot 8-hint; key Return; sleep 0.5
mark "Engine -> Book, the pop-up closed, then d2d4 and the engine's think"
menu $enginemenu 209; sleep 1; shot 9-book; key Return; sleep 0.5; key Escape; sleep 0.5
n=$(moves); move d2d4; await $((n + 1)); sleep 1; shot 10-think-after-book
mark "$third (engine thinks), New Game during the think, at once e2e4"
move $third; sleep 1.5; key ctrl+n; sleep 0.3; n=$(moves); move e2e4; await $((n + 1)); sleep 1; shot 11-new-game-move
mark "Mode -> Edit Game, quit"
key ctrl+e; sleep 1; key ctrl+q; sleep 2
wait $xb 2>/dev/null || true
# xboard again, with the PGN loaded at start (-loadGameFile, what File -> Load Game does:
# its file chooser under Xvfb loses typed characters to its completion), then
# Mode -> Analyze Game, which steps through the game and analyses each position.
mark "xboard with $pgn loaded, Mode -> Analyze Game"
"$xboard" $xbargs -nameOfDebugFile "$out/analysis-$variant-file.log" -loadGameFile "$pgn" -timeDelay 2 \
  >/dev/null 2>&1 &
xb=$!
sleep 4
# The game's tags come up over the board's corner: their OK button.
xdotool mousemove 144 88 click 1; sleep 1
xdotool mousemove 300 40; sleep 0.2; xdotool key alt+Home; sleep 1; shot 12-loaded
xdotool key ctrl+g; sleep 2; output_aside; sleep 20; shot 13-analyze-game
mark "Mode -> Edit Game, quit"
key ctrl+e; sleep 1; key ctrl+q; sleep 2
for l in "$log" "$out/analysis-$variant-file.log"; do
  echo "== $l"
  grep -E '>first : ([a-j][0-9]+[a-j][0-9]+|\?|\.|remove|undo|new|force|quit|analyze|exit|hint|bk|setboard.*|sd.*|edit|white|black|go)$|<first : (move |Hint|stat01| [A-Z])|Ignoring|Illegal|rror' "$l" || true
done
echo "log: $log; screenshots: $out/analysis-$variant-*.png"
