#!/usr/bin/env bash
# The Windows engine against the native one: both are fed the same transcripts on standard
# input (the .exe under Wine) and their outputs must be identical, apart from the time
# column of thinking lines.
#
#   tools/ci/wine-diff.sh NATIVE_ENGINE WINDOWS_EXE [NATIVE_UCI WINDOWS_UCI_EXE]
#
# With the UCI programs named too, they are compared the same way (see the end).
#
# The transcripts: the feature handshake (also with "\r\n" line ends), bad input and refused
# FENs, move texts on both boards (moves played, refused, and moves the engine writes
# after a "?" cuts its think short), take-backs, a perft of every position of
# tests/data/perft.txt at the deepest depth whose count stays within PERFT_BUDGET leaves
# (default 2000000; the native counts are checked against the file as well), and a think
# on each input of tests/data/think-lines.txt with "time 3000" (a 1.1 s budget). A think
# that the clock stops ends in the middle of an iteration, which the two systems need not
# reach at the same node, so for those only completed iterations are compared: every
# thinking line up to the deepest depth that both runs completed (at least MIN_DEPTH,
# default 5), node counts, scores and lines exactly. Then a "?" sent while a think is under
# way must end it at once. Last the exit status: 0 at the end of input (also during a
# think), and 0 from the .exe when its output is closed while it still has things to write
# (the native engine may end by SIGPIPE instead).
#
# Wine runs headless (no display is needed for a console program) with WINEDEBUG=-all, in
# the prefix WINEPREFIX names, or else in a scratch prefix made for the run and removed
# afterwards. WINE names the loader (default wine). Exit status 0 when everything agrees,
# 1 on a difference, 2 on a usage error.
set -euo pipefail

if [[ $# -ne 2 && $# -ne 4 ]]; then
  echo "usage: $0 NATIVE_ENGINE WINDOWS_EXE [NATIVE_UCI WINDOWS_UCI_EXE]" >&2
  exit 2
fi
native=$1
exe=$2
native_uci=${3:-}
exe_uci=${4:-}
for f in "$native" "$exe" ${native_uci:+"$native_uci" "$exe_uci"}; do
  if [[ ! -f "$f" ]]; then
    echo "wine-diff: $f is not a file" >&2
    exit 2
  fi
done
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
wine=${WINE:-wine}
budget=${PERFT_BUDGET:-2000000}
min_depth=${MIN_DEPTH:-5}
export WINEDEBUG=-all

work=$(mktemp -d)
scratch_prefix=""
cleanup() {
  if [[ -n "$scratch_prefix" ]]; then
    WINEPREFIX="$scratch_prefix" wineserver -k 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
tool=wine-diff other=Windows
# shellcheck source=tools/ci/diff-transcripts.sh
source "$root/tools/ci/diff-transcripts.sh"
if [[ -z "${WINEPREFIX:-}" ]]; then
  scratch_prefix="$work/prefix"
  export WINEPREFIX="$scratch_prefix"
fi
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  start=$SECONDS
  wineboot -i >/dev/null 2>&1
  wineserver -w
  echo "wine-diff: made the Wine prefix $WINEPREFIX in $((SECONDS - start)) s"
fi

run_native() { timeout 120 "$native" <"$1"; }
# With "file" as the second word the .exe reads the transcript from a redirected file
# instead of a pipe (a disk file as standard input).
run_other() {
  if [[ ${2:-} == file ]]; then
    timeout 120 "$wine" "$exe" <"$1"
  else
    cat "$1" | timeout 120 "$wine" "$exe"
  fi
}

# ---- transcripts compared exactly
write_transcripts


for name in handshake handshake-crlf bad-input move-text takeback perft; do compare "$name"; done
# Standard input as a disk file rather than a pipe.
compare move-text file

if ! diff -q "$expected_perft" "$work/perft.native" >/dev/null; then
  fail "perft: the native counts differ from tests/data/perft.txt"
else
  echo "wine-diff: perft: $(wc -l <"$expected_perft") positions, every count as in tests/data/perft.txt"
fi

# ---- thinks: completed iterations compared
compare_thinks

# ---- "?" arriving during a think (not read ahead with the "go"): the check that never
# waits must see it. The think could take 40 s; the "?" comes after 2 s.
for engine in native wine; do
  cmd=("$native")
  [[ $engine == wine ]] && cmd=("$wine" "$exe")
  start=$SECONDS
  out=$( (printf 'new\ntime 100000\ngo\n'; sleep 2; printf '?\nperft 1\nquit\n') | timeout 60 "${cmd[@]}" | tail -n 2 | tr '\n' ' ') || true
  took=$((SECONDS - start))
  if [[ ! "$out" =~ ^move\ [a-h][1-8][a-h][1-8]\ 20\ $ || $took -gt 15 ]]; then
    fail "move now: the $engine engine wrote \"$out\" after $took s"
  else
    echo "wine-diff: move now: the $engine engine moves when \"?\" arrives during its think ($took s)"
  fi
done

# ---- exit status at the end of input and with the output closed
# $1: a label; $2: the input; $3: "closed" to close the output after its first byte.
check_status() {
  local label=$1 input=$2 how=${3:-} engine statuses status
  for engine in native wine; do
    local cmd=("$native")
    [[ $engine == wine ]] && cmd=("$wine" "$exe")
    if [[ "$how" == closed ]]; then
      statuses=$(
        set +e
        # The input never ends, so only the closed output can end the engine.
        { printf '%b' "$input"; yes 'perft 2'; } 2>/dev/null | timeout 120 "${cmd[@]}" | head -c 1 >/dev/null
        echo "${PIPESTATUS[1]}"
      )
    else
      statuses=$(
        set +e
        printf '%b' "$input" | timeout 120 "${cmd[@]}" >/dev/null
        echo "${PIPESTATUS[1]}"
      )
    fi
    status=$statuses
    # Natively the broken pipe's SIGPIPE ends the engine (status 128 + 13) unless the
    # parent left SIGPIPE ignored; Windows has no such signal: the failed write ends it.
    if [[ $engine == native && "$how" == closed && "$status" == 141 ]]; then
      echo "wine-diff: $label: the native engine ends by SIGPIPE"
    elif [[ "$status" != 0 ]]; then
      fail "$label: the $engine engine ended with status $status"
    else
      echo "wine-diff: $label: the $engine engine ends with status 0"
    fi
  done
}
check_status "end of input" 'xboard\n'
check_status "end of input during a think" 'new\ntime 1000\ngo\n'
check_status "end of input inside a line" 'xboard\nprotover 2'
check_status "output closed" 'protover 2\nperft 4\n' closed
check_status "output closed during a think" 'protover 2\nnew\ntime 1000\ngo\n' closed

# ---- the UCI programs: transcripts whose searches have a depth, compared exactly (the time
# and nps fields masked), a "stop" and an "isready" arriving during a search, exit status.
if [[ -n "$native_uci" ]]; then
  mask_clock() { sed -E 's/ time [0-9]+ nps [0-9]+/ time # nps #/'; }
  run_native_uci() { timeout 120 "$native_uci" <"$1"; }
  run_other_uci() { cat "$1" | timeout 120 "$wine" "$exe_uci"; }
  compare_uci() { compare_runs "$1" mask_clock run_native_uci run_other_uci; }
  printf 'uci\r\nisready\r\nquit\r\n' >"$work/uci-handshake.in"
  {
    printf 'foo\n\nposition\nposition startpos e2e4\nposition startpos moves e2e4 e7e5 e1e3\n'
    printf 'position fen 8/8/8 w - - 0 1\nposition fen kk6/8/8/8/8/8/8/7K w - - 0 1\n'
    printf 'setoption name Hash value 16\nsetoption name UCI_Variant value shogi\nsetoption UCI_Variant\n'
    printf '%s\n' "$long_word"
    printf 'go depth x nodes 5 soon depth 3 searchmoves e2e4\n'
    printf 'position fen 8/8/8/8/8/5k2/6q1/7K w - - 0 1\ngo depth 5\ngo infinite\nisready\nstop\n'
    printf 'position fen 6k1/8/6K1/8/8/8/8/7R w - - 0 1\ngo depth 6\n'
    printf 'position fen 7k/8/6KQ/8/8/8/8/8 b - - 0 1\ngo depth 4\nquit\n'
  } >"$work/uci-bad-input.in"
  {
    while IFS= read -r line; do
      [[ "$line" == "# input: "* ]] || continue
      read -r _ _ _ variant _ _ fen <<<"${line/ \/ go \/ quit/}"
      [[ $variant == capablanca ]] && variant=capablanca || variant=chess
      printf 'setoption name UCI_Variant value %s\nposition fen %s\ngo depth 7\n' "$variant" "$fen"
    done <"$root/tests/data/think-lines.txt"
    printf 'setoption name UCI_Variant value capablanca\nposition startpos moves f2f4 f7f5 i1h3 i8h6 c1d3 h8g6 j1i1\n'
    printf 'go depth 6\nposition startpos\ngo infinite\nstop\nquit\n'
  } >"$work/uci-searches.in"
  for name in uci-handshake uci-bad-input uci-searches; do compare_uci "$name"; done

  for engine in native wine; do
    cmd=("$native_uci")
    [[ $engine == wine ]] && cmd=("$wine" "$exe_uci")
    start=$SECONDS
    out=$( (printf 'position startpos\ngo infinite\n'; sleep 2; printf 'isready\n'; sleep 1; printf 'stop\nquit\n') \
      | timeout 60 "${cmd[@]}" | grep -E '^(readyok|bestmove)' | tr '\n' ' ') || true
    took=$((SECONDS - start))
    if [[ ! "$out" =~ ^readyok\ bestmove\ [a-h][1-8][a-h][1-8](\ ponder\ [a-h][1-8][a-h][1-8][a-z]?)?\ $ || $took -gt 15 ]]; then
      fail "UCI stop: the $engine program wrote \"$out\" after $took s"
    else
      echo "wine-diff: UCI: the $engine program answers isready during a search and stops on stop ($took s)"
    fi
    status=$(
      set +e
      printf 'position startpos\ngo infinite\n' | timeout 120 "${cmd[@]}" >/dev/null
      echo "${PIPESTATUS[1]}"
    )
    [[ "$status" == 0 ]] || fail "UCI: the $engine program ended with status $status at the end of input"
  done
fi

if ((failures > 0)); then
  echo "wine-diff: $failures failure(s)"
  exit 1
fi
echo "wine-diff: the Windows engine agrees with the native one"
