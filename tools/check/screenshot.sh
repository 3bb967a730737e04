#!/usr/bin/env bash
# Screenshots of xboard with Tessark playing, for the README: xboard under Xvfb plays a game of
# Tessark against Fairy-Max, and ImageMagick's import grabs the screen mid-game.
#   docs/xboard-capablanca.png   Capablanca chess (10 x 8)
#   docs/xboard-normal.png       orthodox chess
# Usage: tools/check/screenshot.sh [-e ENGINE] [-s SECONDS]
#   -e  engine binary (default build/tessark of this checkout)
#   -s  seconds of play before the picture (default 35)
# Needs Debian's xboard, xvfb, fairymax and imagemagick (tools/install-deps.sh --match,
# apt-get install imagemagick).
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD ENGINE=$PWD/build/tessark WAIT=35
while [ $# -gt 0 ]; do
  case "$1" in
    -e) ENGINE=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2;;
    -s) WAIT=$2; shift 2;;
    -h|--help) sed -n '2,11p' "$0"; exit 0;;
    *) echo "screenshot: unknown option $1" >&2; exit 2;;
  esac
done
[ -x "$ENGINE" ] || { echo "screenshot: no engine at $ENGINE (build it first)" >&2; exit 2; }
command -v import >/dev/null || { echo "screenshot: needs import (apt-get install imagemagick)" >&2; exit 2; }
WD=$(mktemp -d /tmp/tessark-shot.XXXXXX)
PG=
trap '[ -z "$PG" ] || kill -KILL -- "-$PG" 2>/dev/null; rm -rf "$WD"' EXIT
# Fairy-Max from Debian crashes on commands it does not know ("computer", "result"): a filter
# keeps them from it, as tools/match/match.sh does.
cat > "$WD/fairymax" <<'WRAP'
#!/usr/bin/env bash
trap '' INT
grep --line-buffered -v -E '^(computer|result)( |$)' | exec setarch "$(uname -m)" -R /usr/games/fairymax
WRAP
chmod +x "$WD/fairymax"

shot() { # variant output
  local v=$1 out=$2
  # settings are neither read from nor saved to the user's files
  setsid timeout -k 5 $((WAIT + 60)) bash -c '
    . "$4/tools/lib/display.sh" && start_display -screen 0 1100x800x24 || exit 1
    /usr/games/xboard -variant "$1" -fcp "$2" -fd "$(dirname "$2")" -scp "$3" -sd "$(dirname "$3")" \
      -initialMode TwoMachines -tc 0:30 -mps 40 -ponderNextMove false -showThinking true \
      -logoSize 130 -firstLogo "$4/docs/tessark.png" -secondLogo /usr/share/games/plugins/logos/fairymax.png \
      -saveSettingsOnExit false \
      -size Middling -popupExitMessage false > "$7" 2>&1 &
    sleep "$5"
    import -window root "$6"
  ' shot "$v" "$ENGINE" "$WD/fairymax" "$ROOT" "$WAIT" "$WD/shot.png" "$WD/xboard.out" < /dev/null &
  PG=$!
  wait "$PG" || true
  kill -KILL -- "-$PG" 2>/dev/null || true
  PG=
  [ -s "$WD/shot.png" ] || { echo "screenshot: no picture for $v: $(head -c 300 "$WD/xboard.out")" >&2; exit 1; }
  # cut away the empty screen around xboard's window (it sits at the top left)
  convert "$WD/shot.png" -trim +repage "$out"
  echo "screenshot: wrote $out ($(identify -format '%wx%h' "$out"))"
}
shot capablanca docs/xboard-capablanca.png
shot normal docs/xboard-normal.png
