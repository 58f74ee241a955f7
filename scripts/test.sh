#!/usr/bin/env bash
# Installs what is needed, configures, builds and runs the tests.
#   scripts/test.sh                    all three runs below, in this order, stopping at the first failure
#   scripts/test.sh --sanitize none    normal build in build/, every test
#   scripts/test.sh --sanitize address AddressSanitizer with UndefinedBehaviorSanitizer in
#                                      build-address/, the library and end-to-end tests and
#                                      the program's tests on the library and simulator
#   scripts/test.sh --sanitize thread  ThreadSanitizer in build-thread/, the library and
#                                      end-to-end tests
#   scripts/test.sh --sanitize fuzz    clang with libFuzzer and AddressSanitizer in
#                                      build-fuzz/: every kept crash input once, then each
#                                      fuzz target for a short time on its seeds
# Extra arguments after -- go to every ctest run (for example -R Ping).
# A sanitizer report fails the test that caused it (UndefinedBehaviorSanitizer
# halts at its first report through UBSAN_OPTIONS).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=(none address thread fuzz)
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize)
      case "${2:-}" in
        none|address|thread|fuzz) runs=("$2") ;;
        *) echo "--sanitize takes none, address, thread or fuzz" >&2; exit 2 ;;
      esac
      shift 2 ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh

export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
supp="$PWD/scripts"

run() {
  local kind="$1" build_dir=build labels=()
  if [ "$kind" != none ]; then
    build_dir="build-$kind"
    labels=(-L '^(library|e2e)$')
  fi
  if [ "$kind" = address ]; then
    labels=(-L '^(library|e2e|site)$')
  fi
  echo "== $kind: configure and build in $build_dir"
  case "$kind" in
    none)
      cmake -S . -B "$build_dir" -G Ninja >/dev/null
      cmake --build "$build_dir" ;;
    fuzz)
      labels=(-L '^fuzz$')
      CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DHALVEX_FUZZ=ON \
        -DHALVEX_BUILD_TESTS=OFF -DHALVEX_BUILD_BENCH=OFF >/dev/null
      cmake --build "$build_dir" --target halvex_fuzzers ;;
    *)
      cmake -S . -B "$build_dir" -G Ninja -DHALVEX_SANITIZE="$kind" >/dev/null
      cmake --build "$build_dir" --target halvex_sanitized_tests ;;
  esac
  echo "== $kind: tests"
  (
    case "$kind" in
      address|fuzz)
        export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
        export LSAN_OPTIONS="suppressions=$supp/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
        export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}" ;;
      thread)
        export TSAN_OPTIONS="suppressions=$supp/tsan.supp:second_deadlock_stack=1:history_size=7${TSAN_OPTIONS:+:$TSAN_OPTIONS}" ;;
    esac
    cd "$build_dir"
    ctest --output-on-failure -j "$(nproc)" "${labels[@]}" "${ctest_args[@]}"
  )
}

for kind in "${runs[@]}"; do
  run "$kind"
done
