#!/usr/bin/env bash
# Builds the project and runs every test, on SQLite and on a throwaway PostgreSQL server that
# this script starts and stops (the PostgreSQL and ODBC tests fail, not skip, when it is there).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"

pgdir=$(mktemp -d /tmp/zanto-pg.XXXXXX)
cleanup() { "$top/scripts/pg-test-server.sh" stop "$pgdir" || true; }
trap cleanup EXIT
ZANTO_TEST_PG=$("$top/scripts/pg-test-server.sh" start "$pgdir")
export ZANTO_TEST_PG ZANTO_TEST_PG_REQUIRED=1
export QT_QPA_PLATFORM=offscreen

cd "$top/build"
rm -rf tests/test-home/*/.qttest tests/test-home/*/config tests/test-home/*/data
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
