#!/usr/bin/env bash
# Configures and builds the project (warnings are errors): into build/ with GCC, or with
# --sanitize into build-sanitize/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# without the benchmarks (that run tests only what the tests use). The two compilers' warnings
# differ (clang finds unused constants and private members that GCC lets pass); both are errors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
if [ "${1:-}" = "--sanitize" ]; then
  flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  warnings="-Wunused -Wunused-const-variable -Wunused-private-field -Wunused-member-function"
  cmake -S "$top" -B "$top/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DZANTO_WARNINGS_AS_ERRORS=ON -DZANTO_BUILD_BENCH=OFF -DZANTO_HARDENING=OFF \
    -DCMAKE_CXX_FLAGS="$flags $warnings" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
  cmake --build "$top/build-sanitize" --parallel "$(nproc)"
else
  cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZANTO_WARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build "$top/build" --parallel "$(nproc)"
fi
