#!/usr/bin/env bash
# Installs what is needed, configures, builds and runs the whole test suite.
#   scripts/test.sh                    normal build in build/
#   scripts/test.sh --sanitize address AddressSanitizer build in build-address/
#   scripts/test.sh --sanitize thread  ThreadSanitizer build in build-thread/
# Extra arguments after -- go to ctest (for example -R Ping).
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=""
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize="$2"; shift 2 ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh

build_dir=build
[ -n "$sanitize" ] && build_dir="build-$sanitize"
cmake -S . -B "$build_dir" -G Ninja -DHALVEX_SANITIZE="$sanitize" >/dev/null
cmake --build "$build_dir"

export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
[ "$sanitize" = thread ] && export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp ${TSAN_OPTIONS:-}"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" "${ctest_args[@]}"
