#!/usr/bin/env bash
# Runs one share of a test program's tests in one process: the tests whose place in the
# program's list, counted from 0, leaves INDEX when divided by COUNT. Named by a filter
# rather than by the test framework's own sharding, whose variables a test that starts
# the program again for a child would pass on to it.
# Usage: test_share.sh PROGRAM INDEX COUNT
set -euo pipefail
program="$1" index="$2" count="$3"
filter=$("$program" --gtest_list_tests |
  awk -v i="$index" -v n="$count" '/^[^ ]/ { suite = $1; next } { if (k++ % n == i) { printf "%s%s%s", sep, suite, $1; sep = ":" } }')
if [ -z "$filter" ]; then
  echo "no test in share $index of $count"
  exit 0
fi
exec "$program" --gtest_brief=1 --gtest_filter="$filter"
