#!/usr/bin/env bash
# Installs what is needed, builds, starts the simulated demo site and then the
# program. The program's files go to HALVEX_HOME (default: build/demo-home);
# the site keeps its device state in build/demo-state.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build

export HALVEX_HOME="${HALVEX_HOME:-$PWD/build/demo-home}"
mkdir -p "$HALVEX_HOME"
# The demo searches its own loopback devices only, never by broadcast.
if [ ! -f "$HALVEX_HOME/install.ini" ]; then
  (umask 077; printf '[LanSearch]\nBroadcast=false\nMulticast=false\nTargets=127.0.0.2 127.0.0.3 127.0.0.4 127.0.0.5\n' \
    > "$HALVEX_HOME/install.ini")
fi

build/bin/halvex-devsim --site devsim/sites/demo.site --state build/demo-state &
devsim_pid=$!
trap 'kill "$devsim_pid" 2>/dev/null; wait "$devsim_pid" 2>/dev/null || true' EXIT
sleep 1

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the program offscreen."
  export QT_QPA_PLATFORM=offscreen
fi
build/bin/Halvex
