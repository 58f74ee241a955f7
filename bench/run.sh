#!/usr/bin/env bash
# Runs every benchmark in one go and writes the table of figures.
#   bench/run.sh                 Release build in build-bench/, every benchmark, docs/PERFORMANCE.md
#   bench/run.sh --smoke         each benchmark in its short mode (HALVEX_BENCH_SMOKE=1)
#   bench/run.sh --out FILE      the table goes to FILE (with --smoke: required)
#   bench/run.sh --bin DIR       run the programs already built in DIR (no configure, no build)
#   bench/run.sh --only A,B      only the programs named (e.g. bench_decode_render); with --out
# The output of each program and the figure lines (figures.jsonl) are kept in
# bench-logs/ beside the programs' folder.
# Each program appends its figures as JSON lines to HALVEX_BENCH_OUT; those
# that need X run under one Xvfb (scripts/with-xvfb.sh). A program that is not
# built gets a row saying so. Exits non-zero when a program failed or wrote
# no figure, and in the short mode also when a figure came out empty.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# The benchmarks, in the order they run.
PLAIN_PROGRAMS=(bench_password_codec bench_idle_engine bench_login bench_devsim bench_site_login bench_site_idle)
X_PROGRAMS=(bench_tovarin bench_decode_render bench_glass_to_glass bench_first_picture bench_window_memory)

# One program: its figures go to $HALVEX_BENCH_OUT, its output to the log
# folder; a failure is noted in $BENCH_FAILED.
run_program() {
  local program="$1" bin="$BENCH_BIN" log="$BENCH_LOGS/$1.log"
  if [ -n "${BENCH_ONLY:-}" ] && [[ ",$BENCH_ONLY," != *",$program,"* ]]; then
    return
  fi
  if [ ! -x "$bin/$program" ]; then
    echo "-- $program: not built"
    note_row "$program" "not built"
    return
  fi
  local before after status limit=1800
  [ "${HALVEX_BENCH_SMOKE:-0}" = 1 ] && limit=600
  before=$(wc -l <"$HALVEX_BENCH_OUT")
  echo "-- $program"
  (cd "$bin" && timeout --kill-after=30 "$limit" "./$program") >"$log" 2>&1
  status=$?
  after=$(wc -l <"$HALVEX_BENCH_OUT")
  if [ "$status" -ne 0 ] || [ "$after" -eq "$before" ]; then
    echo "   failed (exit $status, $((after - before)) figures); last lines of $log:"
    tail -n 15 "$log" | sed 's/^/   | /'
    note_row "$program" "failed (exit $status), see $log"
    echo "$program" >>"$BENCH_FAILED"
  fi
}

# A row without a figure: "not built", "not run: ...", "failed ...".
note_row() {
  printf '{"benchmark": "%s", "figure": "%s", "value": null, "unit": null, "reference": null, "reference_what": null, "ratio": null, "target": null, "met": null}\n' \
    "$1" "$2" >>"$HALVEX_BENCH_OUT"
}

# Called back under Xvfb: the programs that need a display.
if [ "${1:-}" = "--x-group" ]; then
  for program in "${X_PROGRAMS[@]}"; do
    run_program "$program"
  done
  exit 0
fi

smoke=0
out=""
bin=""
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1; shift ;;
    --out) out="${2:?--out takes a file}"; shift 2 ;;
    --bin) bin="${2:?--bin takes a folder}"; shift 2 ;;
    --only) export BENCH_ONLY="${2:?--only takes program names, comma-separated}"; shift 2 ;;
    *) echo "unknown argument: $1 (see the head of $0)" >&2; exit 2 ;;
  esac
done
if [ "$smoke" = 1 ] && [ -z "$out" ]; then
  echo "--smoke writes its table to the file given by --out, never to docs/PERFORMANCE.md" >&2
  exit 2
fi
if [ -n "${BENCH_ONLY:-}" ] && [ -z "$out" ]; then
  echo "--only writes its table to the file given by --out: docs/PERFORMANCE.md holds every row" >&2
  exit 2
fi
[ -n "$out" ] || out="$root/docs/PERFORMANCE.md"

build_type="as built in $bin"
if [ -z "$bin" ]; then
  bash "$root/scripts/install-deps.sh" || exit 1
  echo "== configure and build (Release) in build-bench/"
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVEX_BUILD_TESTS=OFF \
    "${launcher[@]}" >/dev/null || exit 1
  # A shared machine: HALVEX_BENCH_JOBS compile jobs (4 unless set).
  cmake --build "$root/build-bench" --target halvex_benchmarks -j "${HALVEX_BENCH_JOBS:-4}" || exit 1
  bin="$root/build-bench/bin"
  build_type="Release"
fi
[ -d "$bin" ] || { echo "no such folder: $bin" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export BENCH_BIN="$(cd "$bin" && pwd)"
export BENCH_LOGS="$(dirname "$BENCH_BIN")/bench-logs" BENCH_FAILED="$work/failed"
export HALVEX_BENCH_OUT="$work/figures.jsonl" LANG=C.UTF-8 LC_ALL=C.UTF-8
mkdir -p "$BENCH_LOGS"
: >"$HALVEX_BENCH_OUT"
: >"$BENCH_FAILED"
if [ "$smoke" = 1 ]; then export HALVEX_BENCH_SMOKE=1; else unset HALVEX_BENCH_SMOKE; fi

echo "== benchmarks$([ "$smoke" = 1 ] && echo ', short mode') from $BENCH_BIN"
export QT_QPA_PLATFORM=offscreen
(unset DISPLAY; for program in "${PLAIN_PROGRAMS[@]}"; do run_program "$program"; done)
# A screen on which the 16 main-stream windows of the largest load lie side
# by side without overlapping.
bash "$root/scripts/with-xvfb.sh" --screen 2816x2304x24 bash "$0" --x-group
status=$?
if [ "$status" -eq 77 ]; then
  for program in "${X_PROGRAMS[@]}"; do note_row "$program" "not run: Xvfb is not installed"; done
elif [ "$status" -ne 0 ]; then
  echo "the programs under Xvfb could not run (exit $status)" >&2
  echo "xvfb" >>"$BENCH_FAILED"
fi

table_args=(--figures "$HALVEX_BENCH_OUT" --out "$out" --build "$build_type" --notes "$root/bench/NOTES.md")
[ "$smoke" = 1 ] && table_args+=(--strict)
python3 "$root/bench/make_table.py" "${table_args[@]}"
table=$?
cp "$HALVEX_BENCH_OUT" "$BENCH_LOGS/figures.jsonl"
if [ -s "$BENCH_FAILED" ]; then
  echo "failed: $(tr '\n' ' ' <"$BENCH_FAILED")" >&2
  exit 1
fi
exit "$table"
