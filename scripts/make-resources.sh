#!/usr/bin/env bash
# Draws the program's pictures and alarm sounds again into resources/ (skin,
# embedded trees, sounds) with the committed generator. Run it after changing
# resources/generator/make_resources.cpp, then commit what changed; a new
# embedded picture also needs its line in resources/qrc/*.qrc.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target halvex_make_resources
QT_QPA_PLATFORM=offscreen build/resources/halvex_make_resources "$PWD/resources"
