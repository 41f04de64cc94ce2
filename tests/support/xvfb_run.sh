#!/bin/sh
# Runs a command on an X server of its own: xvfb_run.sh [-s "SERVER ARGS"] COMMAND...
# Xvfb chooses a free display itself (-displayfd) instead of xvfb-run's
# look at lock files, which lets tests started side by side pick the same
# number; and the command starts only once a client can connect.
set -eu
server_args="-screen 0 1280x1024x24"  # as xvfb-run
if [ "${1:-}" = "-s" ]; then server_args=$2; shift 2; fi
dir=$(mktemp -d)
xpid=
cleanup() {
  if [ -n "$xpid" ]; then
    kill "$xpid" 2>/dev/null || true
    # A server that does not end within five seconds is ended hard.
    for _ in $(seq 1 50); do kill -0 "$xpid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$xpid" 2>/dev/null; then
      echo "xvfb_run.sh: Xvfb did not end within 5 s of TERM; killed" >&2
      kill -9 "$xpid" 2>/dev/null || true
    fi
    wait "$xpid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
# shellcheck disable=SC2086  # the server arguments are words
Xvfb -displayfd 3 -nolisten tcp $server_args 3>"$dir/display" 2>"$dir/log" &
xpid=$!
display=
# Thirty seconds for the server to listen, times QB_TEST_TIME_FACTOR.
tries=$(awk -v f="${QB_TEST_TIME_FACTOR:-1}" 'BEGIN { n = int(300 * f); print (n < 1 ? 1 : n) }')
for _ in $(seq 1 "$tries"); do
  # The number is written, with a line end, once the server listens.
  if grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; then
    display=:$(cat "$dir/display")
    DISPLAY=$display xwininfo -root >/dev/null 2>&1 && break
  fi
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$display" ] || ! DISPLAY=$display xwininfo -root >/dev/null 2>&1; then
  echo "xvfb_run.sh: Xvfb did not start" >&2
  cat "$dir/log" >&2
  exit 1
fi
status=0
DISPLAY=$display "$@" || status=$?
exit "$status"
