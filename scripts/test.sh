#!/usr/bin/env bash
# Builds the project and runs every test, on SQLite and on a throwaway PostgreSQL server that
# this script starts and stops (the PostgreSQL and ODBC tests fail, not skip, when it is there).
# With --sanitize the build and the run are under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer; any report fails its test. Leaks inside system libraries that the
# project cannot mend are named in scripts/lsan-suppressions.txt.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
if [ "${1:-}" = "--sanitize" ]; then
  build="$top/build-sanitize"
  "$top/scripts/build.sh" --sanitize
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
  export LSAN_OPTIONS="suppressions=$top/scripts/lsan-suppressions.txt:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  "$top/scripts/build.sh"
fi

pgdir=$(mktemp -d /tmp/zanto-pg.XXXXXX)
cleanup() { "$top/scripts/pg-test-server.sh" stop "$pgdir" || true; }
trap cleanup EXIT
ZANTO_TEST_PG=$("$top/scripts/pg-test-server.sh" start "$pgdir")
export ZANTO_TEST_PG ZANTO_TEST_PG_REQUIRED=1
export QT_QPA_PLATFORM=offscreen

cd "$build"
rm -rf tests/test-home/*/.qttest tests/test-home/*/config tests/test-home/*/data
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
