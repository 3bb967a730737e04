#!/usr/bin/env bash
# The package as a user gets it: builds tessark_0.3_<arch>.deb with CPack, checks it with
# lintian (no error and no warning), installs it with dpkg -i, checks the files it lays out,
# runs /usr/games/tessark and /usr/games/tessark-uci through short transcripts, lets xboard
# (headless, in a scratch HOME) find it with -autoInstall, plays one short game per variant
# through xboard against Fairy-Max with the installed binary, and removes the package again.
# Needs root (dpkg) and tools/install-deps.sh --package.
#
# Usage: tools/ci/package.sh [BUILD_DIR]     (default build-package)
# Leaves the machine as it found it: the package is removed and every process it started
# (Xvfb, xboard, engines) is ended, also when a step fails or the run is interrupted.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD=${1:-build-package}
SCRATCH=$(mktemp -d /tmp/tessark-package.XXXXXX)
INSTALLED=0 PGS=()
sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"

cleanup() {
  local pg
  for pg in "${PGS[@]}"; do kill -KILL -- "-$pg" 2>/dev/null || true; done
  if [ "$INSTALLED" = 1 ]; then $sudo dpkg -r tessark >/dev/null || echo "package: dpkg -r tessark failed" >&2; fi
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
fail() { echo "package: FAIL: $*" >&2; exit 1; }

# a tessark package found here is left over from an interrupted run of this stage only if it
# is this version; anything else belongs to someone else and is not touched
if dpkg-query -W -f='${Status}' tessark 2>/dev/null | grep -q "install ok installed"; then
  [ "$(dpkg-query -W -f='${Version}' tessark)" = 0.3 ] || fail "another tessark package is installed; not replacing it"
  echo "package: removing a tessark 0.3 left by an earlier run"
  $sudo dpkg -r tessark >/dev/null
fi

echo "== package: build and cpack"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTESSARK_TESTS=OFF -DTESSARK_BENCH=OFF -DTESSARK_WERROR=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target tessark tessark-uci >/dev/null
rm -f "$BUILD"/tessark_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
DEB=$(ls "$BUILD"/tessark_0.3_"$(dpkg --print-architecture)".deb) || fail "no tessark_0.3_$(dpkg --print-architecture).deb"
echo "package: $DEB"
dpkg-deb -f "$DEB" Package Version Section Depends

echo "== package: lintian"
# Errors and warnings fail the stage; the informational tags left are explained in the README.
lintian_out=$(lintian "$DEB" 2>/dev/null) || true
echo "$lintian_out" | grep -E '^[EW]: ' && fail "lintian reports errors or warnings"
echo "package: lintian: no errors, no warnings"

echo "== package: dpkg -i and the files"
$sudo dpkg -i "$DEB" >/dev/null
INSTALLED=1
files=(/usr/games/tessark /usr/games/tessark-uci /usr/share/games/plugins/xboard/tessark.eng
       /usr/share/games/plugins/logos/tessark.png /usr/share/man/man6/tessark.6.gz
       /usr/share/man/man6/tessark-uci.6.gz /usr/share/doc/tessark/README.md
       /usr/share/doc/tessark/copyright /usr/share/doc/tessark/changelog.gz
       /usr/share/doc/tessark/docs/xboard.md /usr/share/doc/tessark/docs/protocol.md
       /usr/share/doc/tessark/docs/uci.md)
for f in "${files[@]}"; do
  dpkg -L tessark | grep -qx "$f" || fail "dpkg -L tessark does not list $f"
  [ -s "$f" ] || fail "$f is missing or empty"
done
for f in /usr/share/man/man6/*.gz /usr/share/doc/tessark/changelog.gz; do
  case "$f" in *tessark*) gzip -t "$f" || fail "$f is no gzip file" ;; esac
done
echo "package: the ${#files[@]} files are installed"

echo "== package: a transcript through /usr/games/tessark"
out=$(printf 'xboard\nprotover 2\nnew\nperft 3\nvariant capablanca\nnew\nvariant capablanca\nperft 3\nvariant normal\nnew\ntime 500\ngo\nquit\n' \
      | timeout 60 /usr/games/tessark) || fail "the engine failed or took over 60 s"
expected='feature myname="Tessark 0.3"
feature variants="normal,capablanca"
feature setboard=1
feature done=1
8902
25228'
[ "$(echo "$out" | head -n 6)" = "$expected" ] || fail "unexpected start of the transcript:
$out"
echo "$out" | tail -n 1 | grep -qE '^move [a-h][1-8][a-h][1-8]$' || fail "the go got no move: $(echo "$out" | tail -n 1)"
echo "package: feature lines, perft 3 of both boards (8902, 25228), $(echo "$out" | tail -n 1)"

echo "== package: a transcript through /usr/games/tessark-uci"
out=$(printf 'uci\nisready\nposition startpos moves e2e4\ngo depth 4\nsetoption name UCI_Variant value capablanca\nposition startpos\ngo depth 3\nquit\n' \
      | timeout 60 /usr/games/tessark-uci) || fail "tessark-uci failed or took over 60 s"
[ "$(echo "$out" | sed -n '1,2p;/^option name UCI_Variant /p;/^uciok$/,/^readyok$/p')" = 'id name Tessark 0.3
id author the Tessark developers
option name UCI_Variant type combo default chess var chess var capablanca
uciok
readyok' ] || fail "unexpected start of the UCI transcript:
$out"
bestmoves=$(echo "$out" | grep -E '^bestmove [a-j][1-8][a-j][1-8]' | tr '\n' ' ')
[ "$(echo "$out" | grep -c '^bestmove')" = 2 ] && [ "$(echo "$out" | grep -c '^info depth 4 ')" -ge 1 ] \
  || fail "the UCI searches did not end as they should:
$out"
echo "package: tessark-uci: handshake, depth 4 on the 8 x 8 board, depth 3 on the 10 x 8 board, $bestmoves"

echo "== package: xboard -autoInstall finds it"
XBOARD=/usr/games/xboard
[ -x "$XBOARD" ] || fail "xboard is not installed (tools/install-deps.sh --package)"
mkdir -p "$SCRATCH/home"
SETTINGS=$SCRATCH/home/xboardrc
# xboard writes its settings on a regular quit only (SIGTERM saves nothing): Ctrl+Q goes to its
# window through xdotool. The scan adds engines only when no settings file was read, and xboard
# finds "~" through the password file, not HOME: so F does not exist beforehand and
# -saveSettingsFile names it, or the settings would go to the real ~/.xboardrc.
# Everything runs in its own process group, ended as a whole afterwards.
HOME=$SCRATCH/home setsid timeout -k 5 60 bash -c '
  . "$4" && start_display -screen 0 1024x768x24 || exit 1
  "$1" -autoInstall all -saveSettingsOnExit true -settingsFile "$2" -saveSettingsFile "$2" -noChessProgram true \
       -popupExitMessage false > "$3" 2>&1 &
  xb=$!
  for i in $(seq 40); do
    w=$(xdotool search --onlyvisible --class xboard 2>/dev/null | head -n 1) && [ -n "$w" ] && break
    sleep 0.5
  done
  [ -n "$w" ] || { echo "no xboard window" >&2; exit 1; }
  sleep 1
  xdotool mousemove --window "$w" 100 100 windowfocus "$w" 2>/dev/null || true
  sleep 0.5
  xdotool key ctrl+q
  for i in $(seq 20); do kill -0 $xb 2>/dev/null || exit 0; sleep 0.5; done
  echo "xboard did not quit on Ctrl+Q" >&2; exit 1
' xb "$XBOARD" "$SETTINGS" "$SCRATCH/xboard.out" "$ROOT/tools/lib/display.sh" </dev/null &
PGS+=($!)
wait $! || fail "xboard's -autoInstall run failed ($(cat "$SCRATCH/xboard.out" 2>/dev/null | head -c 300))"
[ -f "$SETTINGS" ] || fail "xboard saved no settings file"
names=$(awk '/^-firstChessProgramNames/,/^}/' "$SETTINGS")
echo "$names" | grep -q 'tessark' || fail "xboard's engine list does not name tessark:
$names"
echo "package: xboard's saved engine list: $(echo "$names" | grep tessark)"

echo "== package: one game per variant in xboard against Fairy-Max"
# 10 s a game plus 0.2 s a move: a game's clocks bound it to a minute or two at most
pids=()
for v in normal capablanca; do
  tools/match/match.sh run -1 /usr/games/tessark -2 fairymax -v "$v" -n 1 -tc 0:10 -inc 0.2 -pause 500 \
    -timeout 240 -o "$SCRATCH/$v.pgn" -debug "$SCRATCH/$v.debug" > "$SCRATCH/$v.log" 2>&1 &
  pids+=($!)
done
status=0
for i in 0 1; do wait "${pids[$i]}" || status=1; done
for v in normal capablanca; do
  sed "s/^/package: $v: /" "$SCRATCH/$v.log"
  grep -q 'games=1/1 .* abnormal=0 ' "$SCRATCH/$v.log" || status=1
done
[ "$status" = 0 ] || fail "a game through xboard ended abnormally or was not played"

echo "== package: dpkg -r"
$sudo dpkg -r tessark >/dev/null
INSTALLED=0
[ ! -e /usr/games/tessark ] && [ ! -e /usr/share/games/plugins/xboard/tessark.eng ] || fail "files left after dpkg -r"
echo "package: built, installed, checked, played and removed"
