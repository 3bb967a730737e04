#!/bin/sh
# Plays Tessark in PyChess under a virtual display: Tessark (white) against Fairy-Max
# (black), both xboard engines, in a game of 1 minute a side ("timed") or in PyChess's
# default "Untimed" game ("untimed"); or ("analysis") Tessark as PyChess's analyser, its
# hint and spy engine, in a 1-minute game of a person (white, who plays e2e4 with the
# mouse after 20 seconds) against Fairy-Max: PyChess starts analysers only in games with
# a person; or ("uci") Tessark's UCI program, added to PyChess as a UCI engine, in a timed
# game against Fairy-Max; or ("uci-human") a person against the UCI program, untimed, with
# PyChess's hint analysis (the Hints panel) run by the UCI program too: the person's e2e4
# is clicked on the board. Works in a scratch HOME: writes PyChess's
# engines.json with the two engines (as Edit -> Engines would), lets PyChess check them
# once, sets the New Game dialog's players and time control in PyChess's config, then
# starts PyChess again, opens Game -> New Game (Ctrl+N) and starts the game (Enter).
# Leaves PyChess's log (with the engine traffic) in OUT/pychess-MODE.log, screenshots in
# OUT/pychess-MODE-*.png, and prints what Tessark was sent and sent back, its time per
# move and the warnings PyChess logged.
#
#   tools/check/pychess.sh [timed|untimed|analysis|uci|uci-human] [OUT] [SECONDS]
# SECONDS: how long to watch the game (default 150 timed and uci, 60 otherwise).
# Needs pychess, fairymax, Xvfb, xdotool, ImageMagick's import, python3, and the engine
# built in build/. Runs on a display of its own (PYCHESS_DISPLAY, else the first free one).
set -eu
mode=${1:-timed}
out=${2:-/tmp/pychess-check}
protocol=xboard analyzer=False
case $mode in
  timed) watch=${3:-150} ;;
  untimed|analysis) watch=${3:-60} ;;
  uci) watch=${3:-150} protocol=uci ;;
  uci-human) watch=${3:-60} protocol=uci analyzer=True ;;
  *) echo "mode: timed, untimed, analysis, uci or uci-human" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")/../.." && pwd)
engine=$here/build/tessark
[ "$protocol" = uci ] && engine=$here/build/tessark-uci
pychess=$(command -v pychess || echo /usr/games/pychess)
fairymax=$(command -v fairymax || echo /usr/games/fairymax)
mkdir -p "$out"
out=$(cd "$out" && pwd)
home=$out/home-$mode
rm -rf "$home"
conf=$home/.config/pychess
mkdir -p "$conf"

cat >"$conf/engines.json" <<EOF
[
 {"name": "Tessark", "protocol": "$protocol", "protover": 2, "command": "$engine",
  "recheck": true, "country": "unknown", "comment": "", "level": 20},
 {"name": "Fairy-Max", "protocol": "xboard", "protover": 2, "command": "$fairymax",
  "recheck": true, "country": "unknown", "comment": "", "level": 20}
]
EOF
# No tips, no offer to download extras, no hint or spy analyzer, a window that fills
# the screen.
cat >"$conf/config" <<EOF
[General]
show_tip_at_startup = False
dont_show_externals_at_startup = True
analyzer_check = $analyzer
inv_analyzer_check = False
mainwindow_x = 0
mainwindow_y = 0
mainwindow_width = 1280
mainwindow_height = 1000
EOF

pc=
# shellcheck source=tools/lib/display.sh
. "$here/tools/lib/display.sh"
start_display ${PYCHESS_DISPLAY:+":$PYCHESS_DISPLAY"} -screen 0 1280x1024x24
trap 'set +e; [ -n "$pc" ] && kill $pc 2>/dev/null; kill $display_pid 2>/dev/null' EXIT
export HOME="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME

# First start: PyChess runs each engine once to learn its features and saves engines.json.
"$pychess" --no-version-check >"$out/pychess-$mode-first.out" 2>&1 &
pc=$!
i=0
until python3 -c 'import json, sys
e = json.load(open(sys.argv[1]))
sys.exit(not all(x.get("md5") and not x.get("recheck") for x in e))' "$conf/engines.json" 2>/dev/null; do
  i=$((i + 1)); [ $i -lt 60 ] || { echo "PyChess did not accept the engines" >&2; exit 1; }
  sleep 0.5
done
sleep 1; kill $pc; wait $pc 2>/dev/null || true; pc=

# The New Game dialog keeps its choices in the config's General section; its player lists
# are "Human Being", then the engines by name.
timed=1 human=0
case $mode in untimed) timed=0 ;; uci-human) timed=0 human=1 ;; esac
python3 - "$conf" "$timed" "$mode" "$human" <<'EOF'
import configparser, json, sys
conf, timed, mode, human = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
engines = json.load(open(conf + "/engines.json"))
names = sorted((x["name"] for x in engines), key=str.lower)
c = configparser.RawConfigParser(default_section="General")
c.read(conf + "/config")
white = "Tessark"
if mode == "analysis":
    # PyChess takes an xboard engine as an analyser only when its entry says "analyze",
    # which it sets from a "feature analyze=1" line: Tessark sends four feature lines
    # without it (analyze=1 is the protocol's default), so the entry is marked here, as a
    # person would edit engines.json.
    for x in engines:
        if x["name"] == "Tessark":
            x["analyze"] = True
    json.dump(engines, open(conf + "/engines.json", "w"), indent=1)
    # The hint and spy analysers are named by the engine's md5 (as the preferences keep it).
    md5 = next(x["md5"] for x in engines if x["name"] == "Tessark")
    for key, value in (("analyzer_check", True), ("inv_analyzer_check", True), ("hint_mode", True), ("spy_mode", True),
                       ("ana_combobox", md5), ("inv_ana_combobox", md5)):
        c.set("General", key, str(value))
    white = None
if human:
    # A person against the UCI program, which is also the hint analyser.
    c.set("General", "ana_combobox", str(names.index("Tessark")))
    white = None
for key, value in (("whitePlayerCombobox", names.index(white) + 1 if white else 0),
                   ("blackPlayerCombobox", names.index("Tessark" if human else "Fairy-Max") + 1),
                   ("playNormalRadio", 1), ("notimeRadio", 1 - timed), ("blitzRadio", timed),
                   ("rapidRadio", 0), ("normalRadio", 0), ("classicalRadio", 0),
                   ("ngblitz min", 1), ("ngblitz gain", 0)):
    c.set("General", key, str(value))
with open(conf + "/config", "w") as f:
    c.write(f)
EOF

rm -rf "$home/.local/share/pychess"/*.log
"$pychess" --log-debug --no-version-check >"$out/pychess-$mode.out" 2>&1 &
pc=$!
sleep 10
shot() { import -window root "$out/pychess-$mode-$1.png"; }
xdotool key ctrl+n; sleep 2; shot 0-new-game
xdotool key Return
if [ "$human" = 1 ]; then
  # The Hints tab of the bottom panel, then the board of a 1280 x 1000 window: e2 and e4,
  # White at the bottom.
  sleep 8; xdotool mousemove 61 645 click 1
  sleep 4; shot 1-hints
  xdotool mousemove 423 528 click 1; sleep 0.5; xdotool mousemove 423 416 click 1
fi
sleep 20; shot 1-after-20s
if [ "$mode" = analysis ]; then
  # e2 to e4 on PyChess's board (its squares from a screenshot of this window size).
  xdotool mousemove 426 534 click 1; sleep 0.5; xdotool mousemove 426 416 click 1
  # The Hints panel, below the board, in front of the Engines panel.
  sleep 2; xdotool mousemove 60 645 click 1
  sleep 13; shot 1-after-e2e4
fi
sleep $((watch - 20 > 0 ? watch - 20 : 0)); shot 2-end
kill $pc; wait $pc 2>/dev/null || true; pc=
log=$out/pychess-$mode.log
cat "$home/.local/share/pychess"/*.log >"$log"

# PyChess logs each line it writes to an engine followed by an empty line; lines read
# from the engine come alone, among PyChess's own notes on the engine ("makeMove: ...").
python3 - "$log" <<'EOF'
import re, sys
lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().split("\n")
tag = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d+) \('([^']+)', [^)]*\) DEBUG: ?(.*)$")
rows = []
for n, l in enumerate(lines):
    m = tag.match(l)
    if m:
        t = int(m[1]) * 3600 + int(m[2]) * 60 + int(m[3]) + int(m[4]) / 1000
        rows.append([t, m[5], m[6], n])
for i, r in enumerate(rows):
    nxt = rows[i + 1] if i + 1 < len(rows) else None
    r.append(nxt is not None and nxt[1] == r[1] and nxt[2] == "" and nxt[3] == r[3] + 1)
mine = [(t, x, s) for t, who, x, n, s in rows if who.startswith("Tessark") and x]
sent = [(t, x) for t, x, s in mine if s]
note = re.compile(r"^([\w.]+(\(\))?: |Attaching |/)")
got = [(t, x) for t, x, s in mine if not s and not note.match(x)]
coord = re.compile(r"[a-h][1-8][a-h][1-8][qrbn]?")
kinds = sorted({x.split()[0] for t, x in sent if not coord.fullmatch(x)})
print("sent to Tessark, besides moves:", " ".join(kinds))
print("first commands:", " | ".join(x for t, x in sent[:12]))
moves_out = [(t, x) for t, x in got if x.startswith(("move ", "bestmove "))]
think = [x for t, x in got if re.match(r"\s*\d+\S*\s+-?\d+\s+\d+\s+\d+", x) or x.startswith("info ")]
other = [x for t, x in got if not x.startswith(("move ", "bestmove ", "feature ")) and x not in think]
print("Tessark's moves (%d):" % len(moves_out), " ".join(x.split()[1] for t, x in moves_out))
print("thinking lines: %d, e.g. %s" % (len(think), think[-1].strip() if think else "-"))
print("other output of Tessark:", other if other else "none")
waits = []
for t, x in moves_out:
    asked = [u for u, y in sent if u <= t and (coord.fullmatch(y) or y.split()[0] == "go")]
    if asked:
        waits.append(t - asked[-1])
if waits:
    print("seconds a move: longest %.1f, mean %.1f over %d moves" % (max(waits), sum(waits) / len(waits), len(waits)))
warn = [l for l in lines if (re.search(r" (WARNING|ERROR): ", l) and "Tessark" in l) or "Traceback" in l]
print("warnings naming Tessark, tracebacks:", len(warn))
for l in warn[:10]:
    print("  ", l[:200])
status = {3: "1/2-1/2", 4: "1-0 (Tessark won)", 5: "0-1 (Fairy-Max won)"}
for l in lines:
    m = re.search(r"GameModel.end: .*self.ply=(\d+): Ending a game with status (\d+) for reason (\d+)", l)
    if m:
        print("game over at ply %s: %s, reason %s" % (m[1], status.get(int(m[2]), "status " + m[2]), m[3]))
EOF
echo "log: $log; screenshots: $out/pychess-$mode-*.png"
