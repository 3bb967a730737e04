#!/usr/bin/env bash
# The README's commands on a fresh minimal Debian 12, as a new user meets them: debootstrap
# (variant minbase, nothing but the essential packages: no compiler, no git, no sudo) of
# bookworm into a folder, this checkout's committed HEAD cloned into it, and then, in a
# chroot as root:
#   the quick start: tools/run-tests.sh (it installs what the build needs, then builds and
#   runs every test);
#   "Installing": tools/install-deps.sh --package, the build, cpack, dpkg -i, the installed
#   programs through a short transcript each, man tessark-uci, dpkg -r;
#   with --ci, the whole of .ci/run as CI runs it.
# Each step's time is printed. Needs root on the host (debootstrap, mount, chroot) and
# Debian's mirror (MIRROR, default http://deb.debian.org/debian); installs debootstrap on
# the host when it is missing.
#
# Usage: tools/ci/fresh-root.sh [--ci] [--keep] [DIR]
#   DIR     where the root goes (default: a new folder under /tmp); it must not exist yet
#   --keep  leave the root in place afterwards (it is removed by default)
# Exit status 0 when every step passed.
set -euo pipefail

ci=0 keep=0 dir=""
for arg in "$@"; do
  case "$arg" in
    --ci) ci=1 ;;
    --keep) keep=1 ;;
    -h | --help) sed -n '2,19p' "$0"; exit 0 ;;
    -*) echo "fresh-root: unknown option $arg" >&2; exit 2 ;;
    *) dir=$arg ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "fresh-root: needs root (debootstrap, mount, chroot)" >&2; exit 2; }
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
mirror=${MIRROR:-http://deb.debian.org/debian}
if [ -z "$dir" ]; then
  dir=$(mktemp -d /tmp/tessark-root.XXXXXX)
  rmdir "$dir"
fi
[ ! -e "$dir" ] || { echo "fresh-root: $dir exists already" >&2; exit 2; }

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  if [ "$keep" = 0 ]; then rm -rf --one-file-system "$dir"; else echo "fresh-root: the root is kept in $dir"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

timings=()
step_start=0 step_name=""
step() {
  finish_step
  step_name=$1 step_start=$SECONDS
  echo "== fresh-root: $step_name"
}
finish_step() {
  if [ -n "$step_name" ]; then
    timings+=("$(printf '%5d s  %s' $((SECONDS - step_start)) "$step_name")")
    echo "== fresh-root: $step_name: $((SECONDS - step_start)) s"
  fi
  step_name=""
}
# Runs a command line in the root, as root, in the checkout, with a plain login environment
# (TESSARK_FRESH_ROOT tells .ci/run not to make a root inside the root).
in_root() {
  chroot "$dir" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 TESSARK_FRESH_ROOT=1 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
    /bin/bash -euo pipefail -c "cd /root/tessark && $1"
}

step "debootstrap bookworm (minbase) into $dir"
if ! command -v debootstrap >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
fi
debootstrap --variant=minbase bookworm "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1 \
  || { tail -n 20 "$dir.debootstrap.log" >&2; exit 1; }
rm -f "$dir.debootstrap.log"
for m in proc sys dev dev/pts; do
  case $m in
    proc) mount -t proc proc "$dir/proc" ;;
    sys) mount -t sysfs sysfs "$dir/sys" ;;
    dev) mount --bind /dev "$dir/dev" ;;
    dev/pts) mount --bind /dev/pts "$dir/dev/pts" ;;
  esac
  mounted+=("$dir/$m")
done
cp /etc/resolv.conf "$dir/etc/resolv.conf"
missing=""
for tool in gcc g++ cmake git sudo file; do
  chroot "$dir" /bin/sh -c "command -v $tool" >/dev/null 2>&1 || missing="$missing $tool"
done
echo "fresh-root: the new root has none of:$missing"

step "the checkout (committed HEAD) cloned into /root/tessark"
git clone -q --no-hardlinks "$root" "$dir/root/tessark"
git -C "$dir/root/tessark" log --oneline -1

step "quick start: tools/run-tests.sh"
in_root 'tools/run-tests.sh 2>&1 | tail -n 4'

step "Installing: the Debian package"
in_root 'tools/install-deps.sh --package
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j --target tessark tessark-uci
  (cd build && cpack)
  dpkg -i build/tessark_0.3_amd64.deb
  dpkg -L tessark | grep -E "/(games|man6|tessark)/"
  printf "xboard\nprotover 2\nperft 3\nquit\n" | tessark
  printf "uci\nposition startpos moves e2e4\ngo depth 6\nquit\n" | tessark-uci | grep -E "^(id|uciok|bestmove)"
  man -w tessark-uci 2>/dev/null || ls -l /usr/share/man/man6/tessark-uci.6.gz
  dpkg -r tessark >/dev/null' 2>&1 | grep -v -E '^(--|\[ *[0-9]+%\]|CPack)' | tail -n 40

if [ "$ci" = 1 ]; then
  step "CI: .ci/run"
  # The whole log stays in the root (/root/ci.log); shown here: its stage times, or its end.
  in_root '.ci/run >/root/ci.log 2>&1 || { tail -n 60 /root/ci.log; exit 1; }
    sed -n "/^== stage times/,\$p" /root/ci.log'
fi

finish_step
echo "== fresh-root: step times"
printf '%s\n' "${timings[@]}"
echo "fresh-root: every step passed"
