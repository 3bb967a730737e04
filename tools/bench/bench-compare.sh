#!/usr/bin/env bash
# Times two builds against each other: runs build A's and build B's bench/search-bench in
# turn (A, B, A, B, ... for N rounds) pinned to one core, checks that every run prints the
# same "Bench:" line (the same tree searched), and prints per build the min and median of
# "Time:" and of nodes/s, and the ratios B/A. With --perft it times bench/perft-bench
# --no-peers --runs 1 the same way, per position (orthodox and Capablanca start, Kiwipete),
# and checks that the perft counts agree; a position only one build prints (Kiwipete, which
# an old perft-bench lacks) is left out, and said so.
#
# Usage: tools/bench/bench-compare.sh [-n ROUNDS] [-c CORE|none] [--perft] [--args 'ARGS'] [-v] [-k] A B
#   A, B     a build folder (its bench/search-bench, or bench/perft-bench with --perft, is run)
#            or the binary itself
#   -n       rounds (default 5); each round runs A once, then B once
#   -c       the core both run on, through taskset (default 13); "none": not pinned
#   --perft  time perft-bench --no-peers --runs 1 instead of search-bench
#   --args   more arguments for the binary (e.g. --args '--normal-depth 5' with --perft)
#   -v       search-bench: also the median nodes/s of each of its positions, A against B
#   -k       keep the raw outputs (their folder is printed)
# Ratios: time B/A below 1 and nodes/s B/A above 1 mean B is faster. Min is the steadier
# figure on a busy machine (noise only ever adds time); the median shows the spread.
# Exit: 0 same work done by both; 1 the Bench lines or perft counts differ; 2 usage error or
# a run that failed.
set -u
usage() { sed -n '2,21p' "$0"; exit "$1"; }
ROUNDS=5 CORE=13 PERFT=0 EXTRA='' VERBOSE=0 KEEP=0 ARGS=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n) ROUNDS=${2:-}; shift 2 || usage 2 >&2;;
    -c) CORE=${2:-}; shift 2 || usage 2 >&2;;
    --perft) PERFT=1; shift;;
    --args) EXTRA=${2:-}; shift 2 || usage 2 >&2;;
    -v) VERBOSE=1; shift;;
    -k) KEEP=1; shift;;
    -h|--help) usage 0;;
    -*) echo "bench-compare: unknown option $1" >&2; usage 2 >&2;;
    *) ARGS+=("$1"); shift;;
  esac
done
[ ${#ARGS[@]} -eq 2 ] || { echo "bench-compare: give two builds (A and B)" >&2; usage 2 >&2; }
[[ "$ROUNDS" =~ ^[1-9][0-9]*$ ]] || { echo "bench-compare: -n wants a positive number" >&2; exit 2; }
PIN=()
if [ "$CORE" != none ]; then
  [[ "$CORE" =~ ^[0-9]+$ ]] || { echo "bench-compare: -c wants a core number or none" >&2; exit 2; }
  command -v taskset >/dev/null || { echo "bench-compare: taskset missing (Debian's util-linux)" >&2; exit 2; }
  PIN=(taskset -c "$CORE")
fi
NAME=search-bench; [ "$PERFT" = 1 ] && NAME=perft-bench
binary() { # build folder or binary -> the binary
  local p=$1
  if [ -d "$p" ]; then
    if [ -x "$p/bench/$NAME" ]; then p=$p/bench/$NAME; elif [ -x "$p/$NAME" ]; then p=$p/$NAME; fi
  fi
  { [ -f "$p" ] && [ -x "$p" ]; } || { echo "bench-compare: no $NAME at $1" >&2; return 1; }
  case "$p" in /*) echo "$p";; *) echo "$PWD/$p";; esac
}
A=$(binary "${ARGS[0]}") || exit 2
B=$(binary "${ARGS[1]}") || exit 2
read -r -a EXTRA_ARGS <<< "$EXTRA"
RUN_ARGS=("${EXTRA_ARGS[@]}")
[ "$PERFT" = 1 ] && RUN_ARGS=(--no-peers --runs 1 "${EXTRA_ARGS[@]}")

WD=$(mktemp -d /tmp/bench-compare.XXXXXX) || exit 2
[ "$KEEP" = 1 ] || trap 'rm -rf "$WD"' EXIT
echo "bench-compare: $NAME${RUN_ARGS[*]:+ ${RUN_ARGS[*]}}, $ROUNDS rounds of A then B, ${PIN[*]:-not pinned}"
echo "  A = $A"
echo "  B = $B"
for r in $(seq "$ROUNDS"); do
  line="  round $r:"
  for s in A B; do
    bin=$A; [ "$s" = B ] && bin=$B
    if ! "${PIN[@]}" "$bin" "${RUN_ARGS[@]}" > "$WD/$s.$r" 2>&1; then
      cat "$WD/$s.$r" >&2; echo "bench-compare: $s ($bin) failed in round $r" >&2; exit 2
    fi
    if [ "$PERFT" = 1 ]; then
      t=$(awk '/ tessark +depth /{ s += $(NF - 4) } END { printf "%.3f s", s }' "$WD/$s.$r")
    else
      t=$(awk '/^Time: /{ printf "%s s", $2 }' "$WD/$s.$r")
    fi
    line="$line  $s $t"
  done
  echo "$line"
done
[ "$KEEP" = 1 ] && echo "  raw outputs kept in $WD"

# The figures: one awk over all outputs, each file named S.ROUND.
FILES=()
for r in $(seq "$ROUNDS"); do FILES+=("$WD/A.$r" "$WD/B.$r"); done
awk -v perft="$PERFT" -v verbose="$VERBOSE" -v rounds="$ROUNDS" '
  function sortn(a, n,   i, j, t) { for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t } }
  function median(a, n) { sortn(a, n); return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
  function minimum(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] < m) m = a[i]; return m }
  function maximum(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] > m) m = a[i]; return m }
  # the values of key k for side s into the array v, in run order; returns their number
  function take(s, k, v,   r, n) { n = 0; for (r = 1; r <= rounds; r++) if ((s, k, r) in val) v[++n] = val[s, k, r]; return n }
  FNR == 1 { nf = split(FILENAME, f, "/"); split(f[nf], p, "."); side = p[1]; run = p[2]; pos = "" }
  !perft && /^Bench: / { bench[side, run] = $2 }
  !perft && /^Time: / { val[side, "time", run] = $2 }
  !perft && /^Nodes\/second: / { val[side, "nps", run] = $2 }
  !perft && /^ *[0-9]+  (normal|capablanca) / { k = "p" $1; val[side, k, run] = $8; label[k] = sprintf("%2d %-10s %s", $1, $2, $9); if ($1 + 0 > npos) npos = $1 + 0 }
  perft && /^[A-Za-z]/ && !/^perft-bench/ { pos = $0; if (!(pos in seen)) { seen[pos] = 1; order[++npos] = pos } }
  perft && / tessark +depth / {
    val[side, pos, run] = $(NF - 4) + 0; count[side, pos, run] = $5; depth[pos] = $3
    printed[side, pos] = 1 }
  END {
    bad = 0
    if (!perft) {
      ref = bench["A", 1]
      for (s = 1; s <= 2; s++) for (r = 1; r <= rounds; r++) {
        side = s == 1 ? "A" : "B"
        if (!((side, r) in bench)) { printf "  NO Bench LINE from %s in round %d\n", side, r; bad = 1 }
        else if (bench[side, r] != ref) { printf "  BENCH MISMATCH: %s round %d gives Bench: %s, A round 1 gives Bench: %s\n", side, r, bench[side, r], ref; bad = 1 }
      }
      if (!bad) printf "  Bench: %s in all %d runs of A and B\n", ref, 2 * rounds
      na = take("A", "time", ta); nb = take("B", "time", tb); take("A", "nps", qa); take("B", "nps", qb)
      if (na == 0 || nb == 0) { print "  no Time: lines to compare"; exit 2 }
      printf "  %-6s %12s %12s %14s %14s\n", "", "min Time", "median Time", "max nodes/s", "median nodes/s"
      printf "  %-6s %10.3f s %10.3f s %14.0f %14.0f\n", "A", minimum(ta, na), median(ta, na), maximum(qa, na), median(qa, na)
      printf "  %-6s %10.3f s %10.3f s %14.0f %14.0f\n", "B", minimum(tb, nb), median(tb, nb), maximum(qb, nb), median(qb, nb)
      printf "  %-6s %12.4f %12.4f %14.4f %14.4f\n", "B/A", minimum(tb, nb) / minimum(ta, na), median(tb, nb) / median(ta, na), maximum(qb, nb) / maximum(qa, na), median(qb, nb) / median(qa, na)
      if (verbose) {
        print "  per position, median nodes/s:"
        printf "  %-50s %12s %12s %8s\n", "", "A", "B", "B/A"
        for (i = 1; i <= npos; i++) {
          k = "p" i; na = take("A", k, pa); nb = take("B", k, pb)
          if (na && nb) printf "  %-50.50s %12.0f %12.0f %8.4f\n", label[k], median(pa, na), median(pb, nb), median(pb, nb) / median(pa, na)
        }
      }
    } else {
      if (npos == 0) { print "  no perft lines found"; exit 2 }
      # A position that only one build prints at all (Kiwipete, which an old perft-bench
      # does not have) is left out of the comparison and of the sum.
      for (i = 1; i <= npos; i++) {
        pos = order[i]
        if (("A", pos) in printed && ("B", pos) in printed) continue
        printf "  %s: only %s prints it; left out\n", pos, ("A", pos) in printed ? "A" : "B"
        skip[pos] = 1
      }
      for (r = 1; r <= rounds; r++) for (i = 1; i <= npos; i++) {
        pos = order[i]
        if (pos in skip) continue
        if (("A", pos, r) in val) val["A", "total", r] += val["A", pos, r]
        if (("B", pos, r) in val) val["B", "total", r] += val["B", pos, r]
      }
      for (i = 1; i <= npos; i++) {
        pos = order[i]; ref = count["A", pos, 1]
        if (pos in skip) continue
        for (s = 1; s <= 2; s++) for (r = 1; r <= rounds; r++) {
          side = s == 1 ? "A" : "B"
          if (!((side, pos, r) in count)) { printf "  NO COUNT from %s round %d for %s\n", side, r, pos; bad = 1 }
          else if (count[side, pos, r] != ref) { printf "  COUNT MISMATCH: %s round %d: %s at %s, A round 1: %s\n", side, r, count[side, pos, r], pos, ref; bad = 1 }
        }
      }
      printf "  %-34s %-4s %10s %10s %10s %10s %8s %8s\n", "position", "", "min s", "median s", "max M/s", "med. M/s", "B/A min", "B/A med"
      for (i = 1; i <= npos + 1; i++) {
        pos = i <= npos ? order[i] : "total"
        if (pos in skip) continue
        na = take("A", pos, ta); nb = take("B", pos, tb)
        if (!na || !nb) continue
        ma = minimum(ta, na); mb = minimum(tb, nb); da = median(ta, na); db = median(tb, nb)
        title = i <= npos ? pos " d" depth[pos] : "sum of the positions"
        c = i <= npos ? count["A", pos, 1] / 1e6 : 0
        printf "  %-34.34s %-4s %10.3f %10.3f %10s %10s\n", title, "A", ma, da, c ? sprintf("%.2f", c / ma) : "", c ? sprintf("%.2f", c / da) : ""
        printf "  %-34s %-4s %10.3f %10.3f %10s %10s %8.4f %8.4f\n", "", "B", mb, db, c ? sprintf("%.2f", c / mb) : "", c ? sprintf("%.2f", c / db) : "", mb / ma, db / da
      }
      if (!bad) print "  perft counts agree in every run of A and B"
    }
    print "  (time B/A < 1, nodes/s B/A > 1: B is faster)"
    if (bad) print "bench-compare: A AND B DID NOT DO THE SAME WORK: the times above do not compare like with like"
    exit bad
  }' "${FILES[@]}"
