#!/usr/bin/env bash
# Runs a command under a private Xvfb server and returns the command's status.
#   scripts/with-xvfb.sh <command...>
# The server takes a free display number, listens on no TCP port and ends
# with the command. Without Xvfb the command is skipped (exit 0), except in
# CI, where that is an error.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 <command...>" >&2
  exit 2
fi

if ! command -v Xvfb >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "with-xvfb: Xvfb is not installed" >&2
    exit 1
  fi
  echo "with-xvfb: Xvfb is not installed; skipping: $*"
  exit 0
fi

fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT

# Starts the server; it writes its display number to fd 3 once it is ready.
start_xvfb() {
  rm -f "$fifo_dir/display"
  mkfifo "$fifo_dir/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$fifo_dir/display" >"$fifo_dir/log" 2>&1 &
  xvfb_pid=$!
  number=""
  read -r -t 10 number <"$fifo_dir/display" && [ -n "$number" ]
}

started=false
for attempt in 1 2 3; do
  if start_xvfb; then
    started=true
    break
  fi
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
done
if ! $started; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$fifo_dir/log" >&2
  exit 1
fi

DISPLAY=":$number" "$@"
status=$?

kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
