#!/bin/sh
# Loads Tessark's UCI program into Scid (Debian's scid 4.7, a chess database) as its first
# analysis engine, under a virtual display, and lets it analyse: the start position
# (Tools -> Start engine 1), then the position after 1.e4, played by a click on e4. Works in
# a scratch HOME whose ~/.scid4.7/config/engines.dat names the engine (as Scid's engine
# dialog would write it). Leaves Scid's engine log (every line both ways) in
# OUT/scid-engine.log and screenshots in OUT/scid-*.png, and prints the commands Scid sent,
# the replies that are no info line and the engine's last info line.
#
#   tools/check/scid.sh [OUT] [SECONDS] [MULTIPV]
# SECONDS of analysis per position (default 15); MULTIPV lines (default 1: Scid's engine
# entry then sets no option), which Scid shows one below the other.
# Needs scid, Xvfb, xdotool, ImageMagick's import, and build/tessark-uci. The clicks are
# made for Scid's layout on a 1280 x 1024 screen; keys typed through xdotool do not reach
# Scid without a window manager, so everything is done with the mouse.
set -eu
out=${1:-/tmp/scid-check}
seconds=${2:-15}
multipv=${3:-1}
options={}
[ "$multipv" = 1 ] || options="{{MultiPV $multipv}}"
here=$(cd "$(dirname "$0")/../.." && pwd)
engine=$here/build/tessark-uci
scid=$(command -v scid || echo /usr/games/scid)
mkdir -p "$out"
out=$(cd "$out" && pwd)
home=$out/home
rm -rf "$home"
mkdir -p "$home/.scid4.7/config"
cat >"$home/.scid4.7/config/engines.dat" <<EOF
engine {
  Name Tessark
  Cmd  $engine
  Args {}
  Dir  .
  Elo  0
  Time 0
  URL  {}
  UCI 1
  UCIoptions $options
}
EOF

# shellcheck source=tools/lib/display.sh
. "$here/tools/lib/display.sh"
start_display -screen 0 1280x1024x24
sc=
trap 'set +e; [ -n "$sc" ] && kill $sc 2>/dev/null; kill $display_pid 2>/dev/null' EXIT
export HOME="$home"
"$scid" >"$out/scid.out" 2>&1 &
sc=$!
i=0
until w=$(xdotool search --onlyvisible --name '^Scid' 2>/dev/null | head -n 1) && [ -n "$w" ]; do
  i=$((i + 1)); [ $i -lt 60 ] || { echo "no Scid window" >&2; exit 1; }
  sleep 0.5
done
sleep 3
shot() { import -window root "$out/scid-$1.png"; }
# Close the tip of the day, then Tools -> Start engine 1. Scid 4.7 often closes the engine
# again right after its handshake the first time (the log shows uci, uciok, stop, quit):
# then the menu item is chosen once more.
xdotool mousemove 334 178 click 1; sleep 1
enginelog=$home/.scid4.7/log/engine1.log
for attempt in 1 2 3; do
  xdotool mousemove 422 15 click 1; sleep 1
  xdotool mousemove 470 86 click 1; sleep 4
  grep -q '^Scid  : go infinite' "$enginelog" 2>/dev/null && break
  echo "scid-check: no analysis after attempt $attempt"
done
sleep "$seconds"; shot 1-start-position
# A click on e4 plays 1.e4, the one move to that square.
xdotool mousemove 221 286 click 1
sleep "$seconds"; shot 2-after-e4
kill $sc; wait $sc 2>/dev/null || true; sc=
cp "$enginelog" "$out/scid-engine.log" 2>/dev/null || { echo "Scid wrote no engine log" >&2; exit 1; }
log=$out/scid-engine.log
echo "sent by Scid: $(grep -a '^Scid  : ' "$log" | sed 's/^Scid  : //' | awk '{print $1}' | sort | uniq -c | tr -s ' ' | tr '\n' ',')"
echo "position commands: $(grep -a '^Scid  : position' "$log" | sed 's/^Scid  : //' | sort -u | tr '\n' '|')"
grep -a '^Engine: ' "$log" | sed 's/^Engine: //' | grep -v '^info ' | sort | uniq -c | sed 's/^/not info: /'
echo "last info line: $(grep -a '^Engine: info ' "$log" | tail -n 1 | sed 's/^Engine: //')"
echo "log: $log; screenshots: $out/scid-*.png"
