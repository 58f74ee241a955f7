#!/usr/bin/env bash
# Runs the program (the first argument, default build/bin/Halvex) on
# HALVEX_HOME and returns when no instance of it is left: a scheduled restart
# or a change of language starts a new instance and ends the old one, whose
# exit code the shell sees only modulo 256. The instances say it through
# "Halvex.pid" in HALVEX_HOME: each writes its pid at start; one that starts
# its successor leaves the file for the successor to overwrite; any other end
# removes it. Returns the exit code of the first instance, 0 after a restart.
set -uo pipefail
program="${1:-build/bin/Halvex}"
pidfile="${HALVEX_HOME:?HALVEX_HOME is not set}/Halvex.pid"
# How long an ended instance's successor may take to write its pid.
successor_wait_s="${HALVEX_SUCCESSOR_WAIT_S:-30}"

rm -f "$pidfile"
"$program" &
pid=$!
status=0
wait "$pid" || status=$?
while :; do
  next=""
  for _ in $(seq 1 $((successor_wait_s * 10))); do
    # Removed: the last instance ended without a successor.
    [ -f "$pidfile" ] || break 2
    next=$(cat "$pidfile" 2>/dev/null || true)
    if [ -n "$next" ] && [ "$next" != "$pid" ]; then break; fi
    next=""
    sleep 0.1
  done
  # No successor came (a crash leaves the file): nothing is left to wait for.
  [ -z "$next" ] && break
  pid=$next
  while kill -0 "$pid" 2>/dev/null; do sleep 1; done
  status=0
done
exit "$status"
