#!/usr/bin/env bash
# Runs one command under a private X server (Xvfb) with a compositing
# manager (xcompmgr -n), for tests that need real X11 windows: screenshots,
# window-manager behaviour, transparency.
#   scripts/with-xvfb.sh [--screen WIDTHxHEIGHTxDEPTH] [--no-shm] command [args...]
# --no-shm starts the server without MIT-SHM, as a remote display would be.
# Exits with the command's status; 77 (the "skipped" code of the test suite)
# when Xvfb is not installed. Both servers are ended by their pids.
set -u

screen=1280x800x24
extensions=()
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --no-shm) extensions+=(-extension MIT-SHM); shift ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [--screen WxHxD] command [args...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi

work=$(mktemp -d)
xvfb_pid=""
compositor_pid=""
cleanup() {
  [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null && wait "$compositor_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "${extensions[@]}" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
display=$(head -n1 "$work/display" 2>/dev/null)
if [ -z "$display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
# The server's process, for benchmarks that count its CPU time.
export HALVEX_XSERVER_PID=$xvfb_pid

if command -v xcompmgr >/dev/null 2>&1; then
  xcompmgr -n >"$work/xcompmgr.log" 2>&1 &
  compositor_pid=$!
else
  echo "warning: xcompmgr is not installed; windows are drawn without compositing" >&2
fi

"$@"
exit $?
