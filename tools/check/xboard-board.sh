# Finding xboard's board on a screenshot, for the scripts that click on it as a person would
# (tools/check/xboard-game.sh, tools/check/xboard-analysis.sh). Sourced (POSIX sh); needs
# ImageMagick's convert.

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
