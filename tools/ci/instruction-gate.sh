#!/usr/bin/env bash
# The speed gate: counts, under valgrind's callgrind, the instructions of a fixed search
# (search-bench one ply shallower than its signature run) and of fixed perft counts
# (perft-bench: orthodox start to depth 6, Capablanca start to depth 5, Kiwipete to depth 4),
# and compares them per node and per leaf, each board width on its own, with the baseline
# committed in bench/instruction-baseline.txt. It fails when any of the four figures grows by
# more than 1 % over its baseline. Instruction counts do not move with the load of the
# machine the way timings do: two runs of the same binary agree to a few dozen instructions
# in billions (the thinking lines print the elapsed time, with more or fewer digits).
#
#   tools/ci/instruction-gate.sh [--build DIR] [--update]
#
#   --build DIR  the release build to measure (default build-gate; configured and built here
#                when missing, and its two bench programs brought up to date in any case)
#   --update     rewrite the baseline from this build's counts instead of comparing
#
# Only what runs inside the benches' benchSearch and benchPerft is counted: not the start-up
# tables, the allocation of the engine or the set-up of the positions. Nothing counted
# depends on the clock: every search has a practically endless budget, and the tick counter
# is read every 1000 nodes whatever it says.
#
# Counts belong to one compiler and one set of build flags, so the baseline records the build
# it was taken with (compiler version, build type, machine, flags, build options), and a build
# that differs is refused rather than compared. Counts outside the engine (the C library's
# printing) are a few hundred thousand in billions, so the C library matters little.
#
# A commit that rewrites the baseline says so and why: it changes only what it must, and its
# message has a line "Instruction baseline: <figure> <old> -> <new> per node/leaf, because
# ..." for each figure that moved (the gate prints these lines). Reasons: a change that
# makes the engine slower on purpose (more knowledge per node), a new compiler, or a faster
# engine whose gain the baseline should keep (a drop of more than 1 % is reported here).
# To rewrite it after a speed change lands:
#   tools/ci/instruction-gate.sh --update && git commit bench/instruction-baseline.txt
#
# Exit: 0 every figure within 1 % of its baseline (or the baseline rewritten), 1 a figure
# more than 1 % above it, 2 a usage error, a failed run, or a build unlike the baseline's.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
usage() { sed -n '11,15p' "$0" | sed 's/^# \{0,1\}//'; exit "$1"; }

build="build-gate"
update=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) [ $# -ge 2 ] || usage 2 >&2; build=$2; shift 2 ;;
    --update) update=1; shift ;;
    -h | --help) usage 0 ;;
    *) echo "instruction-gate: unknown argument $1" >&2; usage 2 >&2 ;;
  esac
done
baseline=bench/instruction-baseline.txt
limit=1.00 # per cent

# The work counted. Changing it changes every figure: rewrite the baseline with it.
search_args=(--shallower 1)
perft_args=(--no-peers --runs 1 --normal-depth 6 --capablanca-depth 5 --kiwipete-depth 4)

command -v valgrind >/dev/null || {
  echo "instruction-gate: valgrind is missing (tools/install-deps.sh --gate installs it)" >&2
  exit 2
}

if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "instruction-gate: configuring a release build in $build"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DTESSARK_WERROR=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target search-bench perft-bench >/dev/null

# The build as the baseline names it.
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
# The compiler by its kind and its own version line without the program's name, so that
# c++ and g++ (the same compiler by two names) are one build.
compiler_id=$(sed -n 's/^set(CMAKE_CXX_COMPILER_ID "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 1)
compiler="$compiler_id $("$(cache CMAKE_CXX_COMPILER)" --version | head -n 1 | cut -d ' ' -f 2-)"
build_id="$compiler; $(cache CMAKE_BUILD_TYPE); $(uname -m); flags '$(cache CMAKE_CXX_FLAGS)'"
for option in TESSARK_LTO TESSARK_NATIVE TESSARK_PGO TESSARK_SANITIZE TESSARK_ASSERTS; do
  build_id+="; $option=$(cache "$option")"
done

if [ "$update" = 0 ]; then
  [ -f "$baseline" ] || { echo "instruction-gate: no $baseline (make one with --update)" >&2; exit 2; }
  expected_id=$(sed -n 's/^build: //p' "$baseline")
  if [ "$build_id" != "$expected_id" ]; then
    echo "instruction-gate: $build is not the build the baseline was counted with" >&2
    echo "  baseline: $expected_id" >&2
    echo "  $build: $build_id" >&2
    echo "  (measure a build like the baseline's, or rewrite the baseline with --update and say why)" >&2
    exit 2
  fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Counts what runs inside FUNCTION, dumping after each call: one file per position.
# callgrind matches --dump-after by the start of the name, so the pattern starts with the
# return type.
count() { # NAME FUNCTION RETURN-TYPE PROGRAM ARGS...
  local name=$1 function=$2 returns=$3
  shift 3
  valgrind --tool=callgrind --callgrind-out-file="$work/$name.out" --collect-atstart=no \
    "--toggle-collect=*$function*" "--dump-after=$returns*$function*" "$@" >"$work/$name.txt" \
    2>"$work/$name.log"
}
start=$SECONDS
count search benchSearch void "$build/bench/search-bench" "${search_args[@]}" &
search_pid=$!
count perft benchPerft unsigned "$build/bench/perft-bench" "${perft_args[@]}" &
perft_pid=$!
failed=0
wait "$search_pid" || failed=1
wait "$perft_pid" || failed=1
if [ "$failed" = 1 ]; then
  for name in search perft; do cat "$work/$name.txt" "$work/$name.log" >&2; done
  echo "instruction-gate: a bench failed under valgrind" >&2
  exit 2
fi
took=$((SECONDS - start))

# The instructions of each dump, in the order of the calls.
dumps() { # NAME
  local i=1
  while [ -f "$work/$1.out.$i" ]; do
    sed -n 's/^totals: //p' "$work/$1.out.$i"
    i=$((i + 1))
  done
}
# The width and the nodes or leaves of each position, in the order of the searches.
search_units() { awk '$1 ~ /^[0-9]+$/ && $2 ~ /^(normal|capablanca)$/ {print ($2 == "normal" ? 8 : 10), $6}' "$work/search.txt"; }
perft_units() {
  awk '/^[A-Za-z]/ {width = /Capablanca/ ? 10 : 8} $1 == "tessark" && $4 == "count" {print width, $5}' "$work/perft.txt"
}
# figure units instructions, per width: "search-8x8 NODES INSTRUCTIONS" and so on.
measured=$(
  for name in search perft; do
    paste -d ' ' <("${name}_units") <(dumps "$name") | awk -v name="$name" '
      NF != 3 { bad = 1 }
      { units[$1] += $2; instructions[$1] += $3; n++ }
      END {
        if (bad || n == 0) exit 1
        for (w = 8; w <= 10; w += 2)
          if (w in units) printf "%s-%dx8 %.0f %.0f\n", name, w, units[w], instructions[w]
      }' || { echo "instruction-gate: the $name positions and callgrind's dumps do not pair up" >&2; exit 2; }
  done
) || exit 2
[ "$(wc -l <<<"$measured")" = 4 ] || { echo "instruction-gate: expected four figures, got:" >&2; echo "$measured" >&2; exit 2; }

if [ "$update" = 1 ]; then
  {
    echo "# Instructions counted by tools/ci/instruction-gate.sh (valgrind's callgrind), which"
    echo "# fails when a figure per node or per leaf grows by more than $limit % over these."
    echo "# Rewritten by tools/ci/instruction-gate.sh --update; the commit that rewrites it says"
    echo "# so and why, in a line \"Instruction baseline: ...\" of its message."
    echo "build: $build_id"
    echo "# figure, nodes or leaves, instructions"
    echo "$measured"
  } >"$baseline.new"
  if [ -f "$baseline" ]; then
    awk 'NR == FNR { if ($1 ~ /^(search|perft)-/) old[$1] = $3 / $2; next }
         $1 ~ /^(search|perft)-/ && ($1 in old) {
           new = $3 / $2
           if (new != old[$1])
             printf "Instruction baseline: %s %.2f -> %.2f per %s (%+.2f %%), because ...\n", $1, old[$1], new,
               ($1 ~ /^search/ ? "node" : "leaf"), (new / old[$1] - 1) * 100
         }' "$baseline" "$baseline.new"
  fi
  mv "$baseline.new" "$baseline"
  echo "instruction-gate: $baseline rewritten from $build ($took s under valgrind); commit it with a line"
  echo "  \"Instruction baseline: ...\" that says why (the lines above, with the reason filled in)"
  exit 0
fi

echo "instruction-gate: callgrind's instructions per node (search) and per leaf (perft), $took s"
awk -v limit="$limit" '
  NR == FNR { if ($1 ~ /^(search|perft)-/) { baseUnits[$1] = $2; base[$1] = $3 / $2 }; next }
  {
    unit = $1 ~ /^search/ ? "nodes" : "leaves"
    per = $3 / $2
    if (!($1 in base)) { printf "%-12s no baseline figure\n", $1; missing = 1; next }
    change = (per / base[$1] - 1) * 100
    if (change > -0.005 && change < 0.005) change = 0  # no "-0.00 %" for the few dozen of the thinking lines
    verdict = "ok"
    if (change > limit) { verdict = "SLOWER"; slower = 1 }
    else if (change < -limit) { verdict = "faster: the baseline could come down"; faster = 1 }
    printf "%-12s %10.0f %-6s %14.0f instructions  %8.2f per %s  baseline %8.2f  %+6.2f %%  %s\n", $1, $2, unit, $3,
      per, (unit == "nodes" ? "node" : "leaf"), base[$1], change, verdict
    if ($2 != baseUnits[$1])
      printf "%-12s   the tree differs from the baseline'"'"'s (%.0f %s there): compared per %s all the same\n", "",
        baseUnits[$1], unit, (unit == "nodes" ? "node" : "leaf")
  }
  END {
    if (missing) exit 2
    if (slower) {
      printf "instruction-gate: FAILED: a figure grew by more than %s %% over bench/instruction-baseline.txt\n", limit
      print "  (if the cost is meant, rewrite the baseline with --update and say why in the commit)"
      exit 1
    }
    printf "instruction-gate: every figure within %s %% of the baseline or below it\n", limit
    if (faster) print "  (a faster engine: tools/ci/instruction-gate.sh --update keeps the gain)"
  }' "$baseline" - <<<"$measured"
