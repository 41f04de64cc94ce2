#!/bin/sh
# The real program on an X server: started with a folder, its window maps
# with the program's title. Run on an X server: window_under_xvfb.sh PROGRAM
set -eu
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'one' > "$dir/first file.txt"
printf 'two' > "$dir/Tom & Jerry.txt"
ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb "$program" "$dir" &
pid=$!
found=
# Up to a minute (a sanitizer build on a busy machine), times QB_TEST_TIME_FACTOR.
tries=$(awk -v f="${QB_TEST_TIME_FACTOR:-1}" 'BEGIN { n = int(120 * f); print (n < 1 ? 1 : n) }')
for _ in $(seq 1 "$tries"); do
  if xwininfo -root -tree | grep -q '"Quillbox": ("quillbox"'; then found=1; break; fi
  sleep 0.5
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ -n "$found" ] || { echo "no window titled Quillbox"; exit 1; }
echo "window mapped"
