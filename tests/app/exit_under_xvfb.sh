#!/bin/sh
# The real program ends soon after its window closes while its checksum
# reader reads a file whose read would wait for good: /proc/kmsg (root
# only) waits for the next kernel message. Started with a profile that
# shows the MD5 column and that file, Esc closes the window, and the
# process is gone within a few seconds with exit code 0.
# Run on an X server: exit_under_xvfb.sh PROGRAM. Exit 77: not root.
set -eu
program=$1
if ! command -v xdotool >/dev/null; then
  if [ "${CI:-}" = true ]; then echo "CI=true but xdotool is missing"; exit 1; fi
  echo "skipped: xdotool is missing"
  exit 77
fi
if ! dd if=/proc/kmsg of=/dev/null bs=1 count=0 iflag=nonblock 2>/dev/null; then
  if [ "${CI:-}" = true ]; then echo "CI=true but /proc/kmsg is not readable"; exit 1; fi
  echo "skipped: /proc/kmsg is not readable (root only)"
  exit 77
fi
dir=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/config" "$dir/data" "$dir/cache" "$dir/runtime"
chmod 700 "$dir/runtime"
printf '[column_hash_md5]\nactive=1\n' > "$dir/prof.qbs"
HOME=$dir XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data XDG_CACHE_HOME=$dir/cache \
  XDG_RUNTIME_DIR=$dir/runtime ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb \
  "$program" "$dir/prof.qbs" /proc/kmsg &
pid=$!
# Loop counts for a number of seconds, times QB_TEST_TIME_FACTOR: tries SECONDS STEP.
tries() { awk -v s="$1" -v d="$2" -v f="${QB_TEST_TIME_FACTOR:-1}" 'BEGIN { n = int(s * f / d); print (n < 1 ? 1 : n) }'; }
# The main window: titled Quillbox and wider than the splash screen.
window=
for _ in $(seq 1 "$(tries 60 0.25)"); do
  for w in $(xdotool search --onlyvisible --pid "$pid" --name '^Quillbox$' 2>/dev/null || true); do
    width=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^WIDTH=//p')
    [ -n "$width" ] && [ "$width" -gt 600 ] && window=$w
  done
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window mapped"; exit 1; }
  sleep 0.25
done
[ -n "$window" ] || { echo "no main window"; exit 1; }
timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers Escape
# Gone within 20 s of the key (the close waits at most 1.5 s for readers;
# the rest is a busy machine's margin).
for _ in $(seq 1 "$(tries 20 0.1)"); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program still runs 20 s (times QB_TEST_TIME_FACTOR) after Esc closed its window"
  exit 1
fi
code=0
wait "$pid" || code=$?
pid=
[ "$code" -eq 0 ] || { echo "exit code $code"; exit 1; }
echo "ended after the close"
