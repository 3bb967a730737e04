#!/usr/bin/env bash
# Nodes per second of the engine, Fairy-Max and Sjaak II in the same run: each thinks for
# the same time (default 10 s) on each of four positions, one engine after the other on one
# core, and the nodes and time are read from its thinking output.
#
# Usage: tools/bench/peer-nps.sh [-e ENGINE] [-t SECONDS] [-c CORE|none] [-f FILE] [-k]
#   -e   the engine binary (default build/tessark of this checkout)
#   -t   seconds of each think (default 10)
#   -c   the core all thinks run on, through taskset (default 13); "none": not pinned
#   -f   positions, one a line: NAME VARIANT FEN (VARIANT normal or capablanca; # comments);
#        default: orthodox start, Kiwipete, Capablanca start, a Capablanca middlegame
#   -k   keep the transcripts (their folder is printed)
# Needs Debian's fairymax and sjaakii (tools/install-deps.sh --match), util-linux (taskset,
# setarch) and mawk.
#
# How each engine is run and what its node count is:
#  - Tessark: "st T", "post", "go". Its count is every node the search enters (root, interior
#    and quiescence nodes, each once). It prints a thinking line when an iteration ends or the
#    best root move changes or fails high, and no count when the think stops: the figures are
#    those of its last thinking line (nodes and time since the think began).
#  - Fairy-Max 5.0b: "analyze", stopped with "exit" after T s ("st" would stop it early by
#    its own rules). It takes positions only through "edit", which cannot say who is to move,
#    the castling rights (kings and rooks on their home squares keep them) or an en-passant
#    square: a FEN that needs more is refused here. Its counter (fairymax.c, N++ in the
#    deepening loop of its one recursive search) counts every deepening step of every node:
#    each node deepens itself from a low depth, and the capture search is the same function,
#    so a node searched to several depths counts several times. Its figures are not exactly
#    "nodes" in Tessark's sense. It prints a thinking line when the best root move changes and
#    nothing at "exit": the figures are those of its last thinking line.
#  - Sjaak II 1.4.1: "analyze", stopped with "exit". At "exit" it prints one more line with
#    the nodes and time at the moment the search stopped: those are the figures. Its
#    documentation does not say what it counts (taken as the nodes its search visited,
#    quiescence included; its source was not at hand).
# A position counts as taken when the engine refuses nothing, the first moves of its last
# principal variation are legal there (checked by Tessark; Sjaak II writes SAN and is checked
# instead through its "fen" answer, which must equal the FEN given). Otherwise the table shows
# an ERROR for that engine and position, and the exit status is 1.
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ENGINE=$ROOT/build/tessark SECS=10 CORE=13 FILE='' KEEP=0
usage() { sed -n '2,13p' "$0"; exit "$1"; }
while [ $# -gt 0 ]; do
  case "$1" in
    -e) ENGINE=${2:-}; shift 2 || usage 2 >&2;;
    -t) SECS=${2:-}; shift 2 || usage 2 >&2;;
    -c) CORE=${2:-}; shift 2 || usage 2 >&2;;
    -f) FILE=${2:-}; shift 2 || usage 2 >&2;;
    -k) KEEP=1; shift;;
    -h|--help) usage 0;;
    *) echo "peer-nps: unknown option $1" >&2; usage 2 >&2;;
  esac
done
case "$ENGINE" in /*) ;; *) ENGINE=$PWD/$ENGINE;; esac
[ -x "$ENGINE" ] || { echo "peer-nps: no engine binary at $ENGINE (build it first)" >&2; exit 2; }
[[ "$SECS" =~ ^[1-9][0-9]*$ ]] || { echo "peer-nps: -t wants whole seconds" >&2; exit 2; }
PIN=()
if [ "$CORE" != none ]; then
  [[ "$CORE" =~ ^[0-9]+$ ]] || { echo "peer-nps: -c wants a core number or none" >&2; exit 2; }
  PIN=(taskset -c "$CORE")
fi
FAIRYMAX=/usr/games/fairymax SJAAK=/usr/games/sjaakii
for p in "$FAIRYMAX" "$SJAAK"; do
  [ -x "$p" ] || { echo "peer-nps: $p missing (tools/install-deps.sh --match)" >&2; exit 2; }
done
for c in taskset setarch timeout; do
  command -v "$c" >/dev/null || { echo "peer-nps: $c missing (Debian's util-linux / coreutils)" >&2; exit 2; }
done

POSITIONS=()
if [ -n "$FILE" ]; then
  [ -r "$FILE" ] || { echo "peer-nps: cannot read $FILE" >&2; exit 2; }
  while read -r name variant fen; do
    case "$name" in ''|'#'*) continue;; esac
    case "$variant" in normal|capablanca) ;; *) echo "peer-nps: $FILE: variant must be normal or capablanca: $name $variant" >&2; exit 2;; esac
    POSITIONS+=("$name|$variant|$fen")
  done < "$FILE"
else
  POSITIONS=(
    "start|normal|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
    "kiwipete|normal|r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
    "capa-start|capablanca|rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1"
    "capa-middle|capablanca|rn1b1kbcnr/a3ppp1p1/2p1q2pBp/p2p6/1p2N5/4PN4/PPPP1PPPPP/R1A1QKBC1R w KQkq - 2 11"
  )
fi

WD=$(mktemp -d /tmp/peer-nps.XXXXXX) || exit 2
[ "$KEEP" = 1 ] || trap 'rm -rf "$WD"' EXIT

variant_line() { [ "$1" = capablanca ] && printf 'variant capablanca\n'; }

# Fairy-Max's "edit" commands for a FEN, or nothing (and status 1) when edit cannot set it
# up exactly: Black to move, an en-passant square, or castling rights other than those edit
# gives (every king and rook on its home square keeps them).
edit_commands() { # fen
  awk -v fen="$1" 'BEGIN {
    split(fen, f, " "); n = split(f[1], rows, "/")
    w = "edit\n#\n"; b = "c\n"
    for (i = 1; i <= n; i++) {
      rank = n - i + 1; file = 0; row = rows[i]
      while (row != "") {
        if (match(row, /^[0-9]+/)) { file += substr(row, 1, RLENGTH); row = substr(row, RLENGTH + 1); continue }
        c = substr(row, 1, 1); row = substr(row, 2)
        sq = sprintf("%c%d", 97 + file, rank); file++
        at[sq] = c
        if (c ~ /[A-Z]/) w = w c sq "\n"; else b = b toupper(c) sq "\n"
      }
      width = file
    }
    k = width == 10 ? "f" : "e"; r = width == 10 ? "j" : "h"
    rights = (at[k "1"] == "K" && at[r "1"] == "R" ? "K" : "") (at[k "1"] == "K" && at["a1"] == "R" ? "Q" : "") \
             (at[k "8"] == "k" && at[r "8"] == "r" ? "k" : "") (at[k "8"] == "k" && at["a8"] == "r" ? "q" : "")
    if (rights == "") rights = "-"
    if (f[2] != "w" || f[4] != "-" || f[3] != rights) exit 1
    printf "%s%s.\n", w, b
  }'
}

# One think; the transcript goes to OUT. Tessark stops by itself; the peers get "exit".
think() { # engine variant fen out
  local who=$1 variant=$2 fen=$3 out=$4 edit
  case "$who" in
    tessark)
      { printf 'xboard\nprotover 2\nnew\n'; variant_line "$variant"
        printf 'force\nsetboard %s\nst %d\npost\ngo\n' "$fen" "$SECS"
        sleep $((SECS + 2)); printf 'quit\n'; } |
        timeout $((SECS + 20)) "${PIN[@]}" "$ENGINE" > "$out" 2>&1;;
    fairymax)
      edit=$(edit_commands "$fen") || { echo "REFUSED: Fairy-Max takes positions through edit, which cannot set up this FEN (Black to move, en passant, or castling rights other than home squares give)" > "$out"; return; }
      # setarch -R: Debian's Fairy-Max is less prone to crash without address randomisation
      { printf 'xboard\nprotover 2\nnew\n'; variant_line "$variant"; printf 'force\n%s\npost\nanalyze\n' "$edit"
        sleep "$SECS"; printf 'exit\n'; sleep 1; printf 'quit\n'; } |
        timeout $((SECS + 20)) "${PIN[@]}" setarch "$(uname -m)" -R "$FAIRYMAX" > "$out" 2>&1;;
    sjaakii)
      { printf 'xboard\nprotover 2\nnew\n'; variant_line "$variant"; printf 'force\nsetboard %s\nfen\npost\nanalyze\n' "$fen"
        sleep "$SECS"; printf 'exit\n'; sleep 1; printf 'quit\n'; } |
        timeout $((SECS + 20)) "${PIN[@]}" "$SJAAK" > "$out" 2>&1;;
  esac
}

# The last thinking line "depth score centiseconds nodes pv..." of a transcript.
last_line() { grep -a -E '^ *[0-9]+[^ ]* +-?[0-9]+ +[0-9]+ +[0-9]+( |$)' "$1" | tail -n 1; }

# Checks that the transcript shows the position taken; prints the reason when not.
check_taken() { # engine variant fen out line
  local who=$1 variant=$2 fen=$3 out=$4 line=$5 bad moves answer
  bad=$(grep -a -m1 -E '^REFUSED|tellusererror|Illegal|^Error|[Ii]llegal position|[Uu]nknown command' "$out")
  [ -z "$bad" ] || { echo "engine said: $bad"; return 1; }
  [ -n "$line" ] || { echo "no thinking line (its output ended: $(tail -c 200 "$out" | tr '\n' ' '))"; return 1; }
  if [ "$who" = sjaakii ]; then
    answer=$(grep -a -m1 -E '^[1-9a-zA-Z]+(/[0-9a-zA-Z]+)+ [wb] ' "$out")
    [ "$(echo "$answer" | cut -d' ' -f1-4)" = "$(echo "$fen" | cut -d' ' -f1-4)" ] ||
      { echo "its fen answer \"$answer\" is not the FEN given"; return 1; }
    return 0
  fi
  # the first eight moves of the principal variation, played by Tessark from the FEN
  moves=$(echo "$line" | awk '{ for (i = 5; i <= NF && i < 13; i++) print $i }')
  [ -n "$moves" ] || { echo "no principal variation"; return 1; }
  answer=$({ printf 'xboard\nnew\n'; variant_line "$variant"; printf 'force\nsetboard %s\n%s\nquit\n' "$fen" "$moves"; } |
    timeout 20 "$ENGINE" 2>&1 | grep -a -m1 -E 'Illegal|tellusererror')
  [ -z "$answer" ] || { echo "its principal variation ($(echo "$moves" | tr '\n' ' ')) is not legal there: Tessark says \"$answer\""; return 1; }
}

ENGINES=(tessark fairymax sjaakii)
echo "peer-nps: ${SECS}-second thinks, one engine at a time, ${PIN[*]:-not pinned}; engine $ENGINE"
RESULTS=$WD/results
: > "$RESULTS"
i=0
for entry in "${POSITIONS[@]}"; do
  IFS='|' read -r name variant fen <<< "$entry"
  i=$((i + 1))
  for who in "${ENGINES[@]}"; do
    out=$WD/$i-$who.txt
    think "$who" "$variant" "$fen" "$out"
    line=$(last_line "$out")
    if why=$(check_taken "$who" "$variant" "$fen" "$out" "$line"); then
      read -r _ _ cs nodes _ <<< "$line"
      echo "$name $who $nodes $cs" >> "$RESULTS"
    else
      echo "$name $who ERROR $why" >> "$RESULTS"
      echo "peer-nps: ERROR: $who did not take $name ($fen): $why" >&2
    fi
  done
done
[ "$KEEP" = 1 ] && echo "peer-nps: transcripts in $WD"

awk '
  $3 == "ERROR" { err[$1, $2] = 1; if (!($1 in seen)) { seen[$1] = 1; order[++np] = $1 }; next }
  { if (!($1 in seen)) { seen[$1] = 1; order[++np] = $1 }
    nodes[$1, $2] = $3; secs[$1, $2] = $4 / 100; nps[$1, $2] = $4 > 0 ? $3 / ($4 / 100) : 0 }
  END {
    printf "%-12s %-9s %12s %8s %10s\n", "position", "engine", "nodes", "seconds", "nodes/s"
    split("tessark fairymax sjaakii", e, " ")
    for (i = 1; i <= np; i++) {
      p = order[i]
      for (j = 1; j <= 3; j++) {
        if (err[p, e[j]]) printf "%-12s %-9s %12s %8s %10s\n", p, e[j], "ERROR", "-", "-"
        else if ((p, e[j]) in nodes) printf "%-12s %-9s %12d %8.2f %10.0f\n", p, e[j], nodes[p, e[j]], secs[p, e[j]], nps[p, e[j]]
      }
      r1 = nps[p, "fairymax"] > 0 && nps[p, "tessark"] > 0 ? sprintf("%.2f", nps[p, "tessark"] / nps[p, "fairymax"]) : "-"
      r2 = nps[p, "sjaakii"] > 0 && nps[p, "tessark"] > 0 ? sprintf("%.2f", nps[p, "tessark"] / nps[p, "sjaakii"]) : "-"
      printf "%-12s nodes/s ratio Tessark/Fairy-Max %s, Tessark/Sjaak II %s\n", p, r1, r2
    }
  }' "$RESULTS"
cat <<'EOF'
Node counts: Tessark, every node entered once (root, interior, quiescence), figures of its last
thinking line; Fairy-Max, every deepening step of every node (a node searched to several
depths counts several times), figures of its last thinking line; Sjaak II, the count it
prints when "exit" stops the search. Time: each engine's own clock in its line (centiseconds).
EOF
! grep -q ' ERROR ' "$RESULTS"
