#!/bin/sh
# make bench: release builds of both programs and their references, then one table of
# figures from bench_driver. The build trees can be moved with BENCH_LINUX_DIR and
# BENCH_WINDOWS_DIR; BENCH_REPETITIONS and BENCH_RUNS set how many starts and runs, and
# BENCH_SOAK_RUNS how many runs the soak of each program plays back to back.
# BENCH_CONFIGURE_ARGS adds to both trees' configure lines (-DYAOHENG_HARDEN=OFF measures
# the programs without the release's hardening) and BENCH_JOBS sets the build's jobs.
set -e
cd "$(dirname "$0")/.."
linux=${BENCH_LINUX_DIR:-build/linux-release}
windows=${BENCH_WINDOWS_DIR:-build/windows-release}
jobs=${BENCH_JOBS:-$(nproc)}

# Runs a build step quietly; its output is shown only when it fails.
step() {
  log=$1
  shift
  "$@" > "$log" 2>&1 || { cat "$log"; echo "bench: failed: $*" >&2; exit 1; }
}

mkdir -p build
echo "bench: building release trees in $linux and $windows" >&2
step "$linux.build.log" cmake --preset linux-release -B "$linux" ${BENCH_CONFIGURE_ARGS:-}
step "$linux.build.log" cmake --build "$linux" -j"$jobs" --target yaoheng bench_bare_qt \
  bench_spin bench_score_cost bench_driver
step "$windows.build.log" cmake --preset windows-release -B "$windows" ${BENCH_CONFIGURE_ARGS:-}
step "$windows.build.log" cmake --build "$windows" -j"$jobs" --target yaoheng bench_bare_win32 \
  bench_bare_win32_cng bench_spin bench_gui_resources

exec "$linux/bench/bench_driver" \
  --work-dir "$linux/bench/run" \
  --repetitions "${BENCH_REPETITIONS:-7}" --runs "${BENCH_RUNS:-3}" \
  --soak-runs "${BENCH_SOAK_RUNS:-200}" \
  --qt-program "$linux/src/platform/qt/yaoheng" \
  --qt-bare "$linux/bench/bench_bare_qt" \
  --qt-reference "$linux/bench/bench_bare_qt" \
  --qt-spin "$linux/bench/bench_spin" \
  --wine-program "$windows/src/platform/win32/yaoheng.exe" \
  --wine-bare "$windows/bench/bench_bare_win32.exe" \
  --wine-reference "$windows/bench/bench_bare_win32_cng.exe" \
  --wine-spin "$windows/bench/bench_spin.exe" \
  --wine-gui-resources "$windows/bench/bench_gui_resources.exe" \
  --score-cost "$linux/bench/bench_score_cost" \
  --suppressions bench/valgrind.supp \
  --goals bench/goals.txt
