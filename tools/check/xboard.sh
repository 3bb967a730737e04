#!/bin/sh
# Uses Tessark in xboard as a person would, under a virtual display, with the mouse and keys
# through xdotool. Two modes:
#
#  game      a move, Move Now, Retract Move and a different move, New Game during a think
#            followed at once by a move, Move Now again; then New Game right after Move Now,
#            a move at once and one more move.
#  analysis  Analysis Mode from the start position, moves made on the board while it
#            analyses, a move taken back, New Game, a position pasted in (Edit -> Paste
#            Position) and one changed by hand in Edit Position; then out of analysis into a
#            game: a move and the engine's reply, Hint, Engine -> Book followed by a think,
#            New Game during a think with a move at once; last a short PGN loaded and
#            Mode -> Analyze Game (xboard steps through it). xboard sends "." every few
#            seconds while analysing (Periodic Updates is on by default).
#
# Moves are made with the mouse: a click on the from square, a click on the to square. The
# board's place and square size are read from a screenshot at the start (the one-pixel grid
# lines xboard draws between squares), since xboard picks its square size from the screen
# and the board's width; X0, Y0 (the board's top-left grid line) and SQUARE (pixels from one
# grid line to the next) may be given instead. xboard runs with settings of its own, neither
# read from nor saved to ~/.xboardrc.
# Leaves the engine traffic in OUT/MODE-VARIANT.log, the steps with their times in
# OUT/MODE-steps-VARIANT.txt and screenshots OUT/MODE-VARIANT-*.png, and prints the commands,
# moves and replies of the log with the moves xboard refused.
#
#   tools/check/xboard.sh game|analysis [normal|capablanca] [OUT]     (OUT default /tmp/xboard-check)
# Needs xboard, Xvfb, xdotool, xclip (analysis) and ImageMagick's import and convert, and the
# engine built in build/. Runs on a display of its own (XBOARD_DISPLAY, else the first free one).
set -eu
mode=${1:-}
case $mode in
  game | analysis) ;;
  *) echo "usage: tools/check/xboard.sh game|analysis [normal|capablanca] [OUT]" >&2; exit 2 ;;
esac
variant=${2:-normal}
case $variant in
  normal | capablanca) ;;
  *) echo "xboard check: the variant is normal or capablanca" >&2; exit 2 ;;
esac
out=${3:-/tmp/xboard-check}
here=$(cd "$(dirname "$0")/../.." && pwd)
engine=$here/build/tessark
xboard=$(command -v xboard || echo /usr/games/xboard)
mkdir -p "$out"
out=$(cd "$out" && pwd)
log=$out/$mode-$variant.log
steps=$out/$mode-steps-$variant.txt
rm -f "$log" "$steps"
files=8 third=g1f3
[ "$variant" = capablanca ] && files=10 third=i1h3

# ---- finding the board on a screenshot (needs ImageMagick's convert) ----

# grid COUNT < coordinates of black pixels along a line: the first COUNT+1 one-pixel black
# runs at equal distance are the grid lines; prints "START STEP".
grid() {
  awk -v n="$1" '
    { if (NR > 1 && $1 == last + 1) len++; else { if (NR > 1 && len == 1) r[k++] = start; start = $1; len = 1 }
      last = $1 }
    END { if (len == 1) r[k++] = start
          for (i = 0; i < k; i++) at[r[i]] = 1
          for (i = 0; i < k; i++) for (l = i + 1; l < k; l++) {
            d = r[l] - r[i]; if (d < 16) continue
            for (j = 2; j <= n && ((r[i] + j * d) in at); j++) ;
            if (j > n) { print r[i], d; exit }
          } }'
}

# black SCREENSHOT GEOMETRY COLUMN: the coordinates of the black pixels of a 1-pixel-wide
# crop of the screenshot (x with COLUMN 1, y with 0).
black() {
  convert "$1" -crop "$2" +repage txt:- | awk -F'[,: ]+' -v col="$3" '/#000000/ { print (col ? $1 : $2) }'
}

# find_board SCREENSHOT FILES: sets X0 and Y0 (the board's top-left grid line) and SQUARE
# (pixels a square) from a screenshot of a board FILES squares wide; exits when none is
# found.
find_board() {
  set -- "$1" "$2" $(black "$1" 1x1024+5+0 0 | grid 8)
  [ $# -eq 4 ] || { echo "board not found in $1" >&2; exit 1; }
  Y0=$3 SQUARE=$4
  set -- "$1" "$2" $(black "$1" 1280x1+0+$((Y0 + SQUARE * 11 / 2)) 1 | grid "$2")
  [ $# -eq 4 ] && [ "$4" -eq "$SQUARE" ] || { echo "board files not found in $1" >&2; exit 1; }
  X0=$3
}


# ---- xboard on a display of its own ----

# A display of its own: XBOARD_DISPLAY if given, else the first free one Xvfb finds.
# shellcheck source=tools/lib/display.sh
. "$here/tools/lib/display.sh"
xb=
start_display ${XBOARD_DISPLAY:+":$XBOARD_DISPLAY"} -screen 0 1280x1024x24
trap 'set +e; [ -n "$xb" ] && kill $xb 2>/dev/null; kill $display_pid 2>/dev/null' EXIT
# Settings of its own: neither read from nor saved to ~/.xboardrc.
printf ';\n' >"$out/xboardrc"
xbargs="-fcp $engine -fd /tmp -debugMode true -tc 5 -mps 40 -popupExitMessage false"
xbargs="$xbargs -settingsFile $out/xboardrc -saveSettingsFile $out/xboardrc -saveSettingsOnExit false"
[ "$variant" = capablanca ] && xbargs="$xbargs -variant capablanca"
start_xboard() {  # start_xboard DEBUG-LOG [MORE XBOARD OPTIONS]: xboard, its window focused
  debuglog=$1
  shift
  "$xboard" $xbargs -nameOfDebugFile "$debuglog" "$@" >/dev/null 2>&1 &
  xb=$!
  sleep 4
  win=$(xdotool search --sync --name "XBoard" | head -1)
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true
}

# Without a window manager the keyboard goes to the window under the pointer: the board's.
key() { xdotool mousemove 100 40; sleep 0.2; xdotool key "$1"; }
shot() { import -window root "$out/$mode-$variant-$1.png"; }
at() {  # at FILE-LETTER RANK: the square's centre
  f=$(printf '%d' "'$1"); f=$((f - 97))
  echo $((X0 + SQUARE * f + SQUARE / 2 + 1)) $((Y0 + SQUARE * (8 - $2) + SQUARE / 2 + 1))
}
click() { xdotool mousemove $(at "$1" "$2") click 1; sleep 0.3; }
move() {  # move e2e4: the from square, then the to square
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
await() {  # await N: until the engine has sent N moves in all (at most 60 s)
  i=0; while [ "$(moves)" -lt "$1" ] && [ $i -lt 120 ]; do sleep 0.5; i=$((i + 1)); done
}
mark() { echo "### $(date +%s.%N) $*" >>"$steps"; }
board() {  # the board's place and size, from a screenshot unless given
  if [ -z "${SQUARE:-}" ]; then
    shot 0-start
    find_board "$out/$mode-$variant-0-start.png" "$files"
  fi
  echo "board: top-left grid line at $X0,$Y0, $SQUARE pixels a square, $files files"
}

# ---- game: a person against the engine ----
game() {
  start_xboard "$log"
  xdotool mousemove 600 900 click 1; key Escape; sleep 0.5  # away with xboard's start-up tip
  board
  mark "person plays e2e4, Move Now after 2 s"
  move e2e4; sleep 2; key ctrl+m; sleep 2; shot 1-move-now
  mark "Retract Move, then d2d4, Move Now after 2 s"
  key ctrl+x; sleep 2; shot 2-retracted
  move d2d4; sleep 2; key ctrl+m; sleep 2; shot 3-other-move
  mark "$third (engine thinks), New Game during the think, at once e2e4"
  move $third; sleep 2; key ctrl+n; sleep 0.3; move e2e4; sleep 1; shot 4-new-game-move
  mark "wait for the engine's reply to e2e4 (the abandoned think sent no move)"
  sleep 30; shot 5-reply
  mark "Move Now with nothing to cut (person to move)"
  key ctrl+m; sleep 1
  mark "b1c3, Move Now after 2 s"
  move b1c3; sleep 2; key ctrl+m; sleep 2; shot 6-end
  mark "New Game, e2e4, Move Now after 2 s"
  key ctrl+n; sleep 1; move e2e4; sleep 2; key ctrl+m; sleep 2
  mark "$third (engine thinks), Move Now and New Game, at once e2e4"
  move $third; sleep 2; key ctrl+m; sleep 0.3; key ctrl+n; sleep 0.3; n=$(moves); move e2e4
  await $((n + 1)); sleep 1; shot 7-new-game-after-move-now
  mark "d2d4, Move Now after 2 s"
  move d2d4; sleep 2; key ctrl+m; sleep 2; shot 8-end
  mark "quit"
  key ctrl+q; sleep 2
  grep -E '>first : ([a-j][0-9]+[a-j][0-9]+|\?|remove|undo|new|force|quit)$|<first : move |Ignoring|Illegal' "$log" || true
}

# ---- analysis: Analysis Mode, then a game, then Analyze Game ----
analysis() {
  fen="r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9"
  knight="f3 e5"
  enginemenu=274  # the Engine menu's place in the menu bar (the labels shrink on a narrow window)
  game="1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 *"
  if [ "$variant" = capablanca ]; then
    # An archbishop on c1 and c8, a chancellor on f3 and f6.
    fen="r1abqkb1nr/pppp1ppppp/2n2c4/4p5/4P5/2N2C4/PPPP1PPPPP/R1ABQKB1NR w KQkq - 4 4"
    knight="c3 d5" enginemenu=245
    game="1. e4 e5 2. Nc3 Nc6 3. Ci3 Ci6 *"
  fi
  pgn=$out/analysis-$variant.pgn
  printf '[Event "analysis check"]\n[Variant "%s"]\n\n%s\n' "$variant" "$game" >"$pgn"

  start_xboard "$log"
  xdotool mousemove 600 900 click 1; key Escape; sleep 0.5  # away with xboard's start-up tip
  # The Engine Output window, when xboard opens it at once, away from the board.
  w=$(xdotool search --name "Engine output" | head -1 || true)
  [ -n "$w" ] && xdotool windowmove "$w" 600 0 && sleep 1
  board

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
  start_xboard "$out/analysis-$variant-file.log" -loadGameFile "$pgn" -timeDelay 2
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
}

$mode
echo "log: $log; screenshots: $out/$mode-$variant-*.png"
