#!/usr/bin/env bash
# Runs the back-end tests (sanitizer build) through CTest and leaves a JUnit report for the summary.
set -uo pipefail
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j "$(nproc)" --timeout 600 \
  --output-junit "$(pwd)/build/results/ctest.xml"
