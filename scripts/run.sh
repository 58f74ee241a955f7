#!/usr/bin/env bash
# The demo: installs what is needed, builds the program, the device simulator
# and the demo preparation, starts the simulated demo site
# (devsim/sites/demo.site), prepares the application directory HALVEX_HOME
# (default build/demo-home: its operator "admin" has the site's devices and
# logs in by itself) and starts the program on it. The simulator stops when
# the program ends. The site keeps its device state in build/demo-state.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target Halvex halvex-devsim halvex-demo-home halvex_runtime_files

export HALVEX_HOME="${HALVEX_HOME:-$PWD/build/demo-home}"
mkdir -p "$HALVEX_HOME"
chmod 700 "$HALVEX_HOME"

log=$(mktemp)
devsim_pid=""
cleanup() {
  if [ -n "$devsim_pid" ]; then
    kill "$devsim_pid" 2>/dev/null || true
    wait "$devsim_pid" 2>/dev/null || true
  fi
  rm -f "$log"
}
trap cleanup EXIT

build/bin/halvex-devsim --site devsim/sites/demo.site --state build/demo-state >"$log" 2>&1 &
devsim_pid=$!
# Ready once it prints its control address.
for _ in $(seq 1 100); do
  grep -q '^control:' "$log" && break
  if ! kill -0 "$devsim_pid" 2>/dev/null; then
    cat "$log" >&2
    echo "The device simulator did not start." >&2
    exit 1
  fi
  sleep 0.1
done
cat "$log"

build/bin/halvex-demo-home --site devsim/sites/demo.site

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: run it under a desktop session, or under a private X server:" >&2
  echo "  bash scripts/with-xvfb.sh --screen 1920x1080x24 bash scripts/run.sh" >&2
  exit 1
fi
# Not exec: the trap stops the simulator when the program ends, after every
# instance the program started anew (scheduled restart, language change).
bash scripts/run-program.sh build/bin/Halvex
