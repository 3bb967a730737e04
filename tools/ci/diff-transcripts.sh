# What tools/ci/wine-diff.sh and tools/ci/web-diff.sh share: each runs another build of the engine
# (the .exe under Wine, the WebAssembly module under node) beside the native one on the same
# transcripts. Sourced by them after they have set `tool` (their name, for messages), `other`
# (what to call the other build), `root` (the checkout), `work` (a scratch folder), `budget`
# (PERFT_BUDGET) and `min_depth` (MIN_DEPTH), and defined run_native FILE and run_other FILE
# (each runs its engine on that transcript; run_other may take a second word, how the
# transcript reaches it).

failures=0
fail() {
  echo "$tool: FAIL: $*"
  failures=$((failures + 1))
}

# A thinking line: depth right-aligned in 12 columns, "++" or two blanks, score, time and
# nodes, each 9 wide (the time is characters 24 to 32, counted from 0), then the line. The
# time and its padding become "# ".
mask_time() { sed -E 's/^( +[0-9]+(\+\+|  ) +-?[0-9]+ +)[0-9]+ +/\1# /'; }

# Only the iterations both runs completed: an iteration is complete once a line of a
# deeper one follows. Prints the depth compared.
completed_depth() { awk '$1 ~ /^[0-9]+(\+\+)?$/ && NF >= 4 { d = $1 + 0; if (d > m) m = d } END { print m - 1 }' "$1"; }
up_to_depth() { awk -v d="$2" '$1 ~ /^[0-9]+(\+\+)?$/ && NF >= 4 && $1 + 0 <= d' "$1"; }

# compare_runs NAME MASK RUN_NATIVE RUN_OTHER [HOW]: runs transcript $work/NAME.in through
# both runners (RUN_OTHER also given HOW) and compares their outputs, each passed through
# MASK (a filter that blanks what may differ, such as times).
compare_runs() {
  local name=$1 mask=$2 run_a=$3 run_b=$4 how=${5:-} in="$work/$1.in" label status_native=0 status_other=0
  label=$name${how:+ ($how)}
  "$run_a" "$in" >"$work/$name.native" || status_native=$?
  "$run_b" "$in" $how >"$work/$name.other" || status_other=$?
  if [[ $status_native -ne 0 || $status_other -ne 0 ]]; then
    fail "$label: exit status native $status_native, $other $status_other"
  fi
  if ! diff <("$mask" <"$work/$name.native") <("$mask" <"$work/$name.other") >"$work/$name.diff"; then
    fail "$label: the outputs differ (< native, > $other):"
    head -n 40 "$work/$name.diff"
  else
    echo "$tool: $label: $(wc -l <"$work/$name.native") lines agree"
  fi
}

# compare NAME [HOW]: the engines' transcript NAME, thinking lines' times masked.
compare() { compare_runs "$1" mask_time run_native run_other "${2:-}"; }

# The transcripts compared exactly, written into $work: handshake, handshake-crlf,
# bad-input, move-text, takeback, and perft, a perft of every position of
# tests/data/perft.txt at the deepest depth whose count stays within $budget leaves (with
# perft.expected, the counts the file gives). Leaves long_word (a 20000-byte word) and
# expected_perft (that file's path) for the caller.
write_transcripts() {
  local line fields depth count field d c
  printf 'xboard\nprotover 2\nnew\nperft 3\nquit\n' >"$work/handshake.in"
  printf 'xboard\r\nprotover 2\r\nnew\r\nforce\r\ne2e4\r\nperft 2\r\nquit\r\n' >"$work/handshake-crlf.in"

  long_word=$(head -c 20000 /dev/zero | tr '\0' 'x')
  {
    printf 'hello\n\n   \nperft\v1\ngo\rquit\nperft 1\r\r\n\r\n'
    printf '%s\nperft 1\n' "$long_word"
    printf 'perft 1\0garbage\nper\0ft 1\n\0perft 2\n\xe9\xff\n'
    printf 'perft 000000000000000000000000000002\nperft -3\nperft abc\nperft 2abc\n'
    printf 'force\ne2e5\ne2e+4\ne7e-5\ne7e0005\nz9z9\ne1e1\nperft 1\n'
    printf 'setboard rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\nperft 1\n'
    printf 'setboard 4k3/8/8/8/8/8/8/4K3/8 w - - 0 1\nsetboard 99999999999/8/8/8/8/8/8/8 w\n'
    printf 'setboard 4k3/8/8/8/8/8/8/3KK3 w - - 0 1\nsetboard 4k3/8/8/8/8/8/8/4K3 w KA - 0 1\n'
    printf 'setboard\nsetboard garbage\nperft 2\n'
    printf 'setboard 8/8/8/8/8/8/8/R7 w - - 0 1\nperft 1\n'
    printf 'setboard r3k2r/8/8/8/8/8/8/4K2R w KQkq - 0 1\nperft 1\n'
    printf 'setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1\nperft 1\nsetboard 4k3/8/8/3pP3/8/8/8/4K3 w - d9 0 1\nperft 1\n'
    printf 'variant capablanca\nsetboard 4k5/10/10/10/10/10/10/A3K4C w - - 0 1\nperft 1\n'
    printf 'setboard pnbracqk2/10/10/10/10/10/10/PNBRACQK2 w - - 0 1\nperft 2\n'
    printf 'setboard 4k5/10/10/10/10/10/10/4K5 w - - 0 1 extra\nsetboard 11/10/10/10/10/10/10/10 w\nperft 1\n'
    printf 'quit\n'
  } >"$work/bad-input.in"

  {
    # The 8-wide board: castling both ways, en passant, every promotion, refused texts.
    printf 'new\nforce\ne2e4\nd7d5\ne4d5\nc7c5\nd5c6\nb8a6\nc6b7\ng8f6\nb7a8n\nperft 2\n'
    printf 'setboard r3k2r/6P1/8/8/8/8/1p6/R3K2R w KQkq - 0 1\nforce\ne1g1\ne8c8\ng7g8q\nb2b1n\nperft 2\n'
    printf 'setboard r3k2r/6P1/8/8/8/8/1p6/R3K2R w KQkq - 0 1\ne1c1\ng7g8\ng7g8k\ng7g8a\ng7h8r\ne8g8\nb2a1b\nperft 1\n'
    printf 'setboard 4k3/P7/8/8/8/8/8/4K3 w - - 0 1\na7a8c\nperft 1\n'
    # The 10-wide board: its castling, archbishop and chancellor promotions.
    printf 'variant capablanca\nnew\nvariant capablanca\nforce\nf2f4\nf7f5\ni1h3\ni8h6\nc1d3\nh8g6\nj1i1\nperft 2\n'
    printf 'setboard r4k3r/8P1/10/10/10/10/1p8/R4K3R w KQkq - 0 1\nforce\nf1i1\nf8c8\ni7i8a\nb2b1c\nperft 2\n'
    printf 'setboard r4k3r/8P1/10/10/10/10/1p8/R4K3R w KQkq - 0 1\nf1b1\nf1c1\ni7i8k\nj1j9\nk1k2\ni7j8c\nf8i8\nb2a1a\nperft 1\n'
    # Moves the engine writes: a "?" behind "go" ends the think after its first iteration.
    printf 'new\ntime 100000\ngo\n?\nforce\ne7e5\nperft 1\n'
    printf 'setboard 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1\ntime 100000\ngo\n?\n'
    printf 'variant capablanca\nnew\nvariant capablanca\ntime 100000\ngo\n?\nforce\nundo\nf2f4\nf7f5\nperft 2\n'
    printf 'setboard 4k5/1P8/10/10/10/10/10/R4K3R w KQ - 0 1\ntime 100000\ngo\n?\nquit\n'
  } >"$work/move-text.in"

  {
    printf 'new\nforce\ne2e4\ne7e5\ng1f3\nundo\nperft 2\nremove\nperft 2\nremove\nremove\nundo\nperft 1\n'
    printf 'd2d4\ng8f6\nremove\nperft 3\n'
    printf 'variant capablanca\nnew\nvariant capablanca\nforce\nf2f4\nf7f5\nundo\nperft 2\nremove\nperft 2\n'
    printf 'setboard r4k3r/10/10/10/10/10/10/R4K3R w KQkq - 0 1\nforce\nf1i1\nf8c8\nremove\nperft 2\nquit\n'
  } >"$work/takeback.in"

  expected_perft="$work/perft.expected"
  : >"$expected_perft"
  {
    while IFS= read -r line; do
      [[ -z "$line" || "$line" == \#* ]] && continue
      IFS=';' read -r -a fields <<<"$line"
      depth=0 count=0
      for field in "${fields[@]:2}"; do
        d=${field%%:*} c=${field#*:}
        if ((c <= budget && d > depth)); then depth=$d count=$c; fi
      done
      ((depth > 0)) || continue
      printf 'variant %s\nsetboard %s\nperft %d\n' "${fields[0]}" "${fields[1]}" "$depth"
      echo "$count" >>"$expected_perft"
    done <"$root/tests/data/perft.txt"
    printf 'quit\n'
  } >"$work/perft.in"
}

# A think on each input of tests/data/think-lines.txt with "time 3000" (a 1.1 s budget). A
# think that the clock stops ends in the middle of an iteration, which the two builds need
# not reach at the same node, so only completed iterations are compared: every thinking line
# up to the deepest depth that both runs completed (at least $min_depth), node counts,
# scores and lines exactly.
compare_thinks() {
  local think line name commands status_native status_other depth_native depth_other depth
  think=0
  while IFS= read -r line; do
    [[ "$line" == "# input: "* ]] || continue
    think=$((think + 1))
    name="think-$think"
    commands=${line#\# input: }
    commands=${commands// \/ /$'\n'}
    printf '%s\n' "${commands/$'\n'go/$'\n'time 3000$'\n'go}" >"$work/$name.in"
    status_native=0
    run_native "$work/$name.in" >"$work/$name.native" || status_native=$?
    status_other=0
    run_other "$work/$name.in" >"$work/$name.other" || status_other=$?
    if [[ $status_native -ne 0 || $status_other -ne 0 ]]; then
      fail "$name: exit status native $status_native, $other $status_other"
    fi
    depth_native=$(completed_depth "$work/$name.native")
    depth_other=$(completed_depth "$work/$name.other")
    depth=$((depth_native < depth_other ? depth_native : depth_other))
    if ((depth < min_depth)); then
      fail "$name: completed depth native $depth_native, $other $depth_other: below $min_depth"
    elif ! diff <(up_to_depth "$work/$name.native" "$depth" | mask_time) \
      <(up_to_depth "$work/$name.other" "$depth" | mask_time) >"$work/$name.diff"; then
      fail "$name: the thinking lines up to depth $depth differ (< native, > $other):"
      head -n 40 "$work/$name.diff"
    else
      echo "$tool: $name: $(up_to_depth "$work/$name.native" "$depth" | wc -l) thinking lines up to depth $depth agree" \
        "(completed: native $depth_native, $other $depth_other)"
    fi
  done <"$root/tests/data/think-lines.txt"
  ((think > 0)) || fail "no think inputs found in tests/data/think-lines.txt"
}
