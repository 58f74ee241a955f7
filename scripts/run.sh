#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program. Its files go to
# HALVEX_HOME (default: build/demo-home).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build

export HALVEX_HOME="${HALVEX_HOME:-$PWD/build/demo-home}"
mkdir -p "$HALVEX_HOME"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the program offscreen."
  export QT_QPA_PLATFORM=offscreen
fi
exec build/bin/Halvex
