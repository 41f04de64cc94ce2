#!/bin/sh
# Runs a command on an X server of its own: xvfb_run.sh [-s "SERVER ARGS"] COMMAND...
# Xvfb chooses a free display itself (-displayfd) instead of xvfb-run's
# look at lock files, which lets tests started side by side pick the same
# number; and the command starts only once a client has connected.
#
# Servers started together still race for a number: one may end on a lock
# another took, or lose its socket file to a server that gave the number
# up. So a server that does not come up, or whose display the command
# cannot open, is ended and the whole run retried on a new server, five
# starts at most; each retry says "xvfb_run.sh: retry N" on standard error.
# -noreset: by default the server resets when its last client leaves (the
# readiness check's, just before the command connects) and reopens its
# sockets; beside other servers a connection meanwhile was refused.
set -eu
server_args="-screen 0 1280x1024x24"  # as xvfb-run
if [ "${1:-}" = "-s" ]; then server_args=$2; shift 2; fi
max_starts=5
dir=$(mktemp -d)
xpid=
old_xpid=
teepid=

# Ends the server $1 (TERM, after five seconds KILL) and reaps it.
end_server() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then
    echo "xvfb_run.sh: Xvfb did not end within 5 s of TERM; killed" >&2
    kill -9 "$1" 2>/dev/null || true
  fi
  wait "$1" 2>/dev/null || true
}
cleanup() {
  end_server "$xpid"
  end_server "$old_xpid"
  if [ -n "$teepid" ]; then kill "$teepid" 2>/dev/null || true; wait "$teepid" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Thirty seconds for a server to take a client, times QB_TEST_TIME_FACTOR.
tries=$(awk -v f="${QB_TEST_TIME_FACTOR:-1}" 'BEGIN { n = int(300 * f); print (n < 1 ? 1 : n) }')

# Starts a server; true once a client (xwininfo) connected to it, with its
# display in $display.
start_server() {
  display=
  # shellcheck disable=SC2086  # the server arguments are words
  Xvfb -displayfd 3 -nolisten tcp -noreset $server_args 3>"$dir/display" 2>"$dir/log" &
  xpid=$!
  for _ in $(seq 1 "$tries"); do
    # The number is written, with a line end, once the server listens.
    if grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null &&
       DISPLAY=:$(cat "$dir/display") xwininfo -root >/dev/null 2>&1; then
      display=:$(cat "$dir/display")
      return 0
    fi
    kill -0 "$xpid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The command with its standard error passed on and kept, to tell a
# display it could not open from a failure of its own.
run_command() {
  status=0
  rm -f "$dir/err" "$dir/errpipe" "$dir/passed"
  mkfifo "$dir/errpipe"
  { tee "$dir/err" <"$dir/errpipe" >&2; : >"$dir/passed"; } &
  teepid=$!
  DISPLAY=$display "$@" 2>"$dir/errpipe" || status=$?
  # A process the command left running may hold the pipe open: its output
  # is passed on for five seconds more.
  for _ in $(seq 1 50); do [ -e "$dir/passed" ] && break; sleep 0.1; done
  kill "$teepid" 2>/dev/null || true
  wait "$teepid" 2>/dev/null || true
  teepid=
}

start=1
while :; do
  started=0
  start_server && started=1
  # A failed server is ended only now, so that the next one took another number.
  end_server "$old_xpid"
  old_xpid=
  if [ "$started" = 1 ]; then
    run_command "$@"
    # Xlib, xcb tools and Qt's xcb platform, each in its own words.
    if [ "$status" -eq 0 ] ||
       ! grep -qiE "(unable to open|can't open|cannot open|could not connect to) display" "$dir/err"; then
      exit "$status"
    fi
    reason="the command could not open display $display"
  else
    reason="Xvfb did not start"
  fi
  if [ "$start" -ge "$max_starts" ]; then
    echo "xvfb_run.sh: $reason; gave up after $max_starts starts. Server log:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  echo "xvfb_run.sh: retry $start: $reason. Server log:" >&2
  cat "$dir/log" >&2
  old_xpid=$xpid
  xpid=
  start=$((start + 1))
done
