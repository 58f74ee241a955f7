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
mkfifo "$fifo_dir/display"

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$fifo_dir/display" >/dev/null 2>&1 &
xvfb_pid=$!
number=""
if ! read -r -t 10 number <"$fifo_dir/display" || [ -z "$number" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  exit 1
fi

DISPLAY=":$number" "$@"
status=$?

kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
