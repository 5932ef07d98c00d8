#!/bin/sh
# make dist-test: the release tests, side by side (each has its own X server, Wine
# prefix or build trees), then their reports one after another.
#
#   tests/release/run.sh [TEST...]   (zip installer package web reproducible; default all)
set -u
cd "$(dirname "$0")/../.."
tests=${*:-zip installer package web reproducible}
logs=build/dist-test/logs
mkdir -p "$logs"
for test in $tests; do
  (
    start=$(date +%s)
    sh "tests/release/${test}_test.sh" >"$logs/$test.log" 2>&1
    status=$?
    echo "$test: $(($(date +%s) - start)) s" >>"$logs/$test.log"
    exit $status
  ) &
  eval "pid_$test=$!"
done
failed=""
for test in $tests; do
  eval "wait \$pid_$test" || failed="$failed $test"
  cat "$logs/$test.log"
done
if [ -n "$failed" ]; then
  echo "dist-test: FAILED:$failed"
  exit 1
fi
echo "dist-test: all passed"
