#!/usr/bin/env bash
# A/B match: a new build of the engine against an old one through headless xboard, in both
# variants, from fixed start positions each played with both colours, several matches at
# once. Then a summary per variant and in total from the new build's side: W-L-D, score,
# Elo difference with its 95% error bar, and every abnormal end (time loss, illegal move,
# crash, stall), reported loudly.
#
# Usage: tools/match/ab-match.sh -new ENGINE -old ENGINE [-n GAMES] [-j JOBS] [-chunk K]
#                          [-tc MIN[:SEC]] [-mps MOVES] [-v 'normal capablanca'] [-d DIR]
#        tools/match/ab-match.sh -check DIR     (only the summary, from the files a run left in DIR)
#   -new    the new build's engine binary (default build/tessark of this checkout)
#   -old    the old build's engine binary (required)
#   -n      games per variant (default 100), at most twice the positions of a variant; the
#           first n/2 positions of tools/match/positions/ab-VARIANT.fen are each played twice, the
#           new build White in one game and Black in the other
#   -j      matches run at once (default 10; each match is one xboard and two engines, one
#           of them thinking at a time)
#   -chunk  games per match (default 10, even: a match plays whole position pairs)
#   -tc/-mps  time control as xboard takes it (default -tc 1 -mps 40: 40 moves in 1 minute)
#   -d      results folder (default results/ab-DATE-TIME of this checkout)
# Each match leaves STEM.pgn, STEM.debug and STEM.log in DIR (see tools/match/README.md);
# the new build is engine 1 ("Tessark-new" in the PGN tags), the old one "Tessark-old".
# "tools/match/match.sh soak -check" scans the debug logs for what only they show (refused
# moves, xboard's forfeit and illegal-move messages, the new build's time use); its report
# comes first.
#
# Elo: with N games, W wins, L losses and D draws, the score is p = (W + D/2) / N and the
# difference Elo(p) = -400 log10(1/p - 1). The per-game score has standard deviation
# s = sqrt((W (1-p)^2 + D (1/2-p)^2 + L p^2) / N), so p has standard error s / sqrt(N); the 95%
# interval is [Elo(p - 1.96 s/sqrt(N)), Elo(p + 1.96 s/sqrt(N))], and the error bar printed is
# half its width. (The two games of a position count as independent; when a position favours
# one colour they tend to go opposite ways, and the bar is then a little wider than the truth.)
# Exit status: 0 all games played and nothing abnormal; 1 an abnormal end or a match cut
# short; 2 usage error or a position an engine refuses.
set -u
main() {
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
NEW=$ROOT/build/tessark OLD='' GAMES=100 JOBS=10 CHUNK=10 TC=1 MPS=40 VARIANTS='normal capablanca'
DIR='' CHECK='' MATCH=$HERE/match.sh
usage() { sed -n '2,34p' "$0"; exit "$1"; }
while [ $# -gt 0 ]; do
  case "$1" in
    -new) NEW=${2:-}; shift 2 || usage 2 >&2;;
    -old) OLD=${2:-}; shift 2 || usage 2 >&2;;
    -n) GAMES=${2:-}; shift 2 || usage 2 >&2;;
    -j) JOBS=${2:-}; shift 2 || usage 2 >&2;;
    -chunk) CHUNK=${2:-}; shift 2 || usage 2 >&2;;
    -tc) TC=${2:-}; shift 2 || usage 2 >&2;;
    -mps) MPS=${2:-}; shift 2 || usage 2 >&2;;
    -v) VARIANTS=${2:-}; shift 2 || usage 2 >&2;;
    -d) DIR=${2:-}; shift 2 || usage 2 >&2;;
    -check) CHECK=${2:-}; shift 2 || usage 2 >&2;;
    -h|--help) usage 0;;
    *) echo "ab-match: unknown option $1" >&2; usage 2 >&2;;
  esac
done

if [ -n "$CHECK" ]; then
  [ -d "$CHECK" ] || { echo "ab-match: no folder $CHECK" >&2; exit 2; }
  report "$(cd "$CHECK" && pwd)"
  return $?
fi

[ -n "$OLD" ] || { echo "ab-match: give the old build's engine with -old" >&2; usage 2 >&2; }
for v in NEW OLD; do
  case "${!v}" in /*) ;; *) printf -v "$v" '%s' "$PWD/${!v}";; esac
  [ -x "${!v}" ] || { echo "ab-match: no engine binary at ${!v}" >&2; exit 2; }
done
[ "$NEW" != "$OLD" ] || echo "ab-match: warning: -new and -old are the same binary" >&2
for x in GAMES JOBS CHUNK; do
  [[ "${!x}" =~ ^[1-9][0-9]*$ ]] || { echo "ab-match: -${x,,} wants a positive number" >&2; exit 2; }
done
{ [ $((GAMES % 2)) -eq 0 ] && [ $((CHUNK % 2)) -eq 0 ]; } || { echo "ab-match: -n and -chunk must be even (each position is played with both colours)" >&2; exit 2; }
for v in $VARIANTS; do
  case "$v" in normal|capablanca) ;; *) echo "ab-match: variant must be normal or capablanca: $v" >&2; exit 2;; esac
  pos=$ROOT/tools/match/positions/ab-$v.fen
  [ -r "$pos" ] || { echo "ab-match: cannot read $pos" >&2; exit 2; }
  have=$(grep -c . "$pos")
  [ "$GAMES" -le $((2 * have)) ] || { echo "ab-match: $pos has $have positions: at most $((2 * have)) games per variant" >&2; exit 2; }
  check_positions "$v" "$pos" "$((GAMES / 2))" || exit 2
done
[ -n "$DIR" ] || DIR=$ROOT/results/ab-$(date +%Y%m%d-%H%M%S)
mkdir -p "$DIR" && DIR=$(cd "$DIR" && pwd) || exit 2
{ echo "new $NEW"; echo "old $OLD"; echo "games $GAMES per variant ($VARIANTS), -tc $TC -mps $MPS, $CHUNK games a match"; } > "$DIR/ab-settings.txt"

# the job list: one match per chunk of positions, the variants taking turns so that
# a run cut short stays balanced between them
local tcname=${MPS}in${TC//:/m} jobs_list=() c nchunks first count v
nchunks=$(( (GAMES + CHUNK - 1) / CHUNK ))
for c in $(seq "$nchunks"); do
  first=$(( (c - 1) * CHUNK / 2 + 1 ))
  count=$(( c * CHUNK <= GAMES ? CHUNK / 2 : (GAMES - (c - 1) * CHUNK) / 2 ))
  for v in $VARIANTS; do
    sed -n "${first},$((first + count - 1))p" "$ROOT/tools/match/positions/ab-$v.fen" > "$DIR/${v}__ab__${tcname}__c${c}-$$.fen"
    jobs_list+=("$v $((2 * count)) $c")
  done
done
echo "ab-match: $GAMES games per variant ($VARIANTS) at -tc $TC -mps $MPS: ${#jobs_list[@]} matches, $JOBS at once, into $DIR" >&2
echo "ab-match: new $NEW" >&2
echo "ab-match: old $OLD" >&2

run_one() { # variant games chunk
  local v=$1 g=$2 c=$3 stem=${1}__ab__${tcname}__c${3}-$$
  "$MATCH" -e "$NEW" -o "$OLD" -v "$v" -n "$g" -tc "$TC" -mps "$MPS" -p "$DIR/$stem.fen" -d "$DIR" -t "$stem" \
    -- -fn Tessark-new -sn Tessark-old | grep -a -E '^match: (games=|MATCH CUT SHORT)' | sed "s|^|ab-match: $v #$c: |" >&2
}
local running=0 j
for j in "${jobs_list[@]}"; do
  # shellcheck disable=SC2086
  run_one $j &
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then wait -n; running=$((running - 1)); fi
done
wait
report "$DIR"
}

# Each position set up by both builds, in the variant's board, before any game starts.
check_positions() { # variant file count
  local v=$1 file=$2 count=$3 bin fen bad=0 dups
  for bin in "$NEW" "$OLD"; do
    while read -r fen; do
      if { printf 'xboard\nnew\n'; [ "$v" = normal ] || echo 'variant capablanca'; printf 'force\nsetboard %s\nquit\n' "$fen"; } |
        timeout 10 "$bin" 2>&1 | grep -q -E 'tellusererror|Illegal'; then
        echo "ab-match: $bin refuses this $v position of $file: $fen" >&2; bad=1
      fi
    done < <(head -n "$count" "$file")
  done
  dups=$(head -n "$count" "$file" | cut -d' ' -f1-4 | sort | uniq -d)
  [ -z "$dups" ] || { echo "ab-match: $file repeats positions: $dups" >&2; bad=1; }
  return $bad
}

# The summary from the match logs of DIR, after the soak's scan of the debug logs.
report() { # dir
  local dir=$1 soak_rc
  [ -f "$dir/ab-settings.txt" ] && sed 's/^/ab-match: /' "$dir/ab-settings.txt"
  echo "---- debug-log scan (tools/match/match.sh soak -check; \"the ENGINE\" there is the new build) ----"
  bash "$MATCH" soak -check "$dir"
  soak_rc=$?
  echo "---- A/B summary, from the new build's side ----"
  # W-L-D and abnormal ends per match from its PGN, read again by the match tool's parser (so
  # that -check applies the current rules); the games expected and a cut short from its log
  local log stem summ parsed expected short
  for log in "$dir"/*__ab__*.log; do
    [ -f "$log" ] || continue
    stem=${log%.log}
    summ=$(grep -a '^match: games=' "$log" | tail -n 1)
    [ -n "$summ" ] || { echo "$(basename "$stem") NOSUMMARY"; continue; }
    expected=$(echo "$summ" | sed -E 's|.*games=[0-9]+/([0-9]+) .*|\1|')
    short=0; case "$summ" in *status=short*) short=1;; esac
    parsed=$(bash "$MATCH" parse "$stem.pgn" 2>/dev/null)
    echo "$(basename "$stem") $(echo "$parsed" | grep -a '^match: games=' | tail -n 1) expected=$expected short=$short"
    { echo "$parsed" | grep -a 'ABNORMAL'; grep -a 'MATCH CUT SHORT' "$log"; } | sed "s|^|ABNORMAL_LINE $(basename "$stem"): |"
  done | awk -v soak_rc="$soak_rc" '
    function elo(p) { return -400 * log(1 / p - 1) / log(10) }
    function fmt(x) { return x == "inf" || x == "-inf" ? x : x > -0.05 && x < 0.05 ? "0.0" : sprintf("%+.1f", x) }
    function line(name, n, w, l, d, a,   p, s, se, lo, hi, e, bar) {
      if (n == 0) { printf "  %-12s no games\n", name; return }
      p = (w + d / 2) / n
      s = sqrt((w * (1 - p) ^ 2 + d * (0.5 - p) ^ 2 + l * p ^ 2) / n); se = s / sqrt(n)
      lo = p - 1.96 * se; hi = p + 1.96 * se
      e = p <= 0 ? "-inf" : p >= 1 ? "inf" : elo(p)
      lo = lo <= 0 ? "-inf" : elo(lo); hi = hi >= 1 ? "inf" : elo(hi)
      if (p <= 0 || p >= 1) bar = "(every game " (p >= 1 ? "won" : "lost") ": no finite bound)"
      else if (lo == "-inf" || hi == "inf") bar = sprintf("(95%%: %s .. %s)", fmt(lo), fmt(hi))
      else bar = sprintf("+/- %.1f  (95%%: %s .. %s)", (hi - lo) / 2, fmt(lo), fmt(hi))
      printf "  %-12s games %4d  W-L-D %d-%d-%d  score %5.1f%%  Elo %s %s  abnormal %d\n",
        name, n, w, l, d, 100 * p, fmt(e), bar, a
    }
    $1 == "ABNORMAL_LINE" { sub(/^ABNORMAL_LINE /, ""); abn_lines[++na] = $0; next }
    {
      stem = $1; v = stem; sub(/__.*/, "", v)
      if (!(v in seen)) { seen[v] = 1; order[++nv] = v }
      if ($2 == "NOSUMMARY") { nosum[++nn] = stem; next }
      n = 0; if (match($0, /games=[0-9]+/)) n = substr($0, RSTART + 6, RLENGTH - 6) + 0
      match($0, /expected=[0-9]+/); expect = substr($0, RSTART + 9, RLENGTH - 9) + 0
      match($0, /W-L-D=[0-9]+-[0-9]+-[0-9]+/); split(substr($0, RSTART + 6, RLENGTH - 6), r, "-")
      match($0, /abnormal=[0-9]+/); a = substr($0, RSTART + 9, RLENGTH - 9) + 0
      for (k = 1; k <= 4; k++) { kind = k == 1 ? "time" : k == 2 ? "illegal" : k == 3 ? "crash" : "stall"
        if (match($0, kind "=[0-9]+")) { c = substr($0, RSTART + length(kind) + 1, RLENGTH - length(kind) - 1) + 0; K[v, kind] += c; K["all", kind] += c } }
      if ($0 ~ /short=1/) { short[++ns] = stem }
      N[v] += n; W[v] += r[1]; L[v] += r[2]; D[v] += r[3]; A[v] += a; E[v] += expect
      N["all"] += n; W["all"] += r[1]; L["all"] += r[2]; D["all"] += r[3]; A["all"] += a; E["all"] += expect
    }
    END {
      if (nv == 0) { print "  no match logs found"; exit 1 }
      for (i = 1; i <= nv; i++) line(order[i], N[order[i]], W[order[i]], L[order[i]], D[order[i]], A[order[i]])
      line("total", N["all"], W["all"], L["all"], D["all"], A["all"])
      printf "  games played %d of %d\n", N["all"], E["all"]
      bad = A["all"] > 0 || ns > 0 || nn > 0 || N["all"] < E["all"] || soak_rc != 0
      if (bad) {
        print "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"
        printf "!!! ABNORMAL: %d abnormal game ends (time %d, illegal %d, crash %d, stall %d), %d matches cut short, %d without a summary%s\n",
          A["all"], K["all", "time"], K["all", "illegal"], K["all", "crash"], K["all", "stall"], ns, nn,
          soak_rc != 0 ? "; the debug-log scan above found faults" : ""
        print "!!! (abnormal games are in the W-L-D above as xboard scored them)"
        for (i = 1; i <= na; i++) print "!!! " abn_lines[i]
        for (i = 1; i <= nn; i++) print "!!! no summary line (match did not finish): " nosum[i]
        print "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"
      } else print "  no abnormal end: no time loss, illegal move, crash or stall; debug-log scan clean"
      print "  Elo: p = (W + D/2)/N, Elo = -400 log10(1/p - 1); 95% bounds at p -/+ 1.96 s/sqrt(N), s the per-game score deviation"
      exit bad
    }'
}

main "$@"
