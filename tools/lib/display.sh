# shellcheck shell=sh
# A virtual display of its own for a script that runs an X program headless. Sourced, by sh
# and bash scripts alike:
#
#   . tools/lib/display.sh
#   start_display [:N] [XVFB ARGUMENTS...]     e.g. start_display -screen 0 1280x1024x24
#
# Starts Xvfb with -displayfd: Xvfb itself takes the first display number it can lock, so
# servers started at the same instant (other scripts, other jobs on the machine) never share
# one, as they can when a free number is guessed from the lock files beforehand (xvfb-run -a).
# With :N first, Xvfb takes that display or fails. Xvfb writes the number once it accepts
# connections: the function waits for it, at most DISPLAY_WAIT seconds (default 30), then
# exports DISPLAY and sets display_pid to the server's pid, which the caller ends (kill) when
# it is done. Xvfb runs in the caller's process group, so a caller that ends its group ends
# the server too. A local display needs no xauth: Xvfb started without -auth lets in local
# clients.
#
# Returns 1, with the reason and Xvfb's own last words on stderr, when Xvfb is missing, ends
# early or is not up in time (it is ended then, and display_pid stays empty).
start_display() {
  display_pid=
  _sd_wait=${DISPLAY_WAIT:-30}
  case $_sd_wait in '' | *[!0-9]*) echo "start_display: DISPLAY_WAIT wants whole seconds, not '$_sd_wait'" >&2; return 1 ;; esac
  command -v Xvfb >/dev/null 2>&1 || { echo "start_display: Xvfb missing (Debian's xvfb)" >&2; return 1; }
  _sd_dir=$(mktemp -d "${TMPDIR:-/tmp}/display.XXXXXX") || { echo "start_display: no temporary folder" >&2; return 1; }
  : >"$_sd_dir/number"
  Xvfb "$@" -displayfd 3 3>"$_sd_dir/number" >"$_sd_dir/log" 2>&1 </dev/null &
  _sd_pid=$!
  _sd_ticks=0 _sd_why=
  # the number is there, whole, once its line has ended
  until [ "$(wc -l <"$_sd_dir/number")" -ge 1 ]; do
    if ! kill -0 "$_sd_pid" 2>/dev/null; then _sd_why="Xvfb ended before its display was up"; break; fi
    if [ "$_sd_ticks" -ge $((_sd_wait * 10)) ]; then _sd_why="Xvfb's display was not up after $_sd_wait s"; break; fi
    sleep 0.1
    _sd_ticks=$((_sd_ticks + 1))
  done
  if [ -z "$_sd_why" ]; then
    _sd_number=$(head -n 1 "$_sd_dir/number")
    case $_sd_number in '' | *[!0-9]*) _sd_why="Xvfb wrote '$_sd_number' for its display number" ;; esac
  fi
  if [ -n "$_sd_why" ]; then
    kill "$_sd_pid" 2>/dev/null || :
    _sd_said=$(sed 's/(EE)//g; s/^ *//' "$_sd_dir/log" | grep -v '^[[:space:]]*$' | tail -n 3 | paste -s -d ' ' -)
    echo "start_display: $_sd_why${_sd_said:+ ($_sd_said)}" >&2
    rm -rf "$_sd_dir"
    return 1
  fi
  rm -rf "$_sd_dir"
  # shellcheck disable=SC2034 # the caller ends the server through it
  display_pid=$_sd_pid
  DISPLAY=:$_sd_number
  export DISPLAY
  return 0
}
