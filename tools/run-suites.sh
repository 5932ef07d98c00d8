#!/bin/sh
# make test: builds and runs every suite even when one fails, then prints one summary of
# every suite's result, every failed test's name and what it printed, and fails if any
# suite did.
#
#   tools/run-suites.sh MAKE
#
# Each suite's output goes to the terminal and to build/test-logs/SUITE.log, from which
# the names of its failed tests are taken (CTest's closing list, the release tests'
# FAILED lines).
set -u
make=${1:-make}
cd "$(dirname "$0")/.."
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
summary=$logs/summary
: >"$summary"
failed=0

# suite NAME COMMAND: runs one suite's build and tests, keeping its status and its log.
suite() {
  name=$1
  shift
  log=$logs/$name.log
  echo "==== $name: $*"
  start=$(date +%s)
  # The status of the command, not of tee.
  { "$@" 2>&1; echo $? >"$log.status"; } | tee "$log"
  status=$(cat "$log.status")
  seconds=$(($(date +%s) - start))
  if [ "$status" -eq 0 ]; then
    echo "$name: passed ($seconds s)" >>"$summary"
  else
    failed=$((failed + 1))
    echo "$name: FAILED, status $status ($seconds s); log: $log" >>"$summary"
    # CTest lists its failed tests after this line, one a line.
    sed -n '/^The following tests FAILED:/,/^Errors while running CTest/p' "$log" |
      sed -n 's/^[[:space:]]*[0-9][0-9]* - /    /p' >>"$summary"
    grep -E '^[a-z]+: FAILED: ' "$log" | sed 's/^/    /' >>"$summary"
    failure_reports "$log" >>"$summary"
  fi
}

# failure_reports LOG: what each failed CTest test printed (its first lines), so the
# summary at the end says why as well as what, whatever scrolled past above.
failure_reports() {
  awk '
    /^[[:space:]]*[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      inside = ($0 ~ /\*\*\*(Failed|Timeout|Exception)/)
      if (inside) { print "    --- " $0; lines = 0 }
      next
    }
    /^[[:space:]]*Start +[0-9]+: / { inside = 0; next }
    /^The following tests FAILED:/ { inside = 0 }
    # Google Test'"'"'s banners say nothing of the failure.
    /^(\[(==========|----------|       OK | RUN      )\]|Note: Google Test filter)/ { next }
    inside && lines < 60 { print "        " $0; lines++ }
  ' "$1"
}

# sh -c: a suite is its build, then its tests; a tree that does not build fails its
# suite and leaves the others to run.
m="$make --no-print-directory"
suite windows sh -c "$m windows && ctest --preset windows"
# The Linux tree's end-to-end tests drive the Windows tree's yaoheng.exe.
suite linux sh -c "$m linux && ctest --preset linux"
suite linux-asan sh -c "$m asan && ctest --preset linux-asan"
suite web sh -c "$m web-build && ctest --preset web"
suite release $m dist-test

echo
echo "==== make test: every suite"
cat "$summary"
if [ "$failed" -ne 0 ]; then
  echo "make test: $failed suite(s) FAILED"
  exit 1
fi
echo "make test: every suite passed"
