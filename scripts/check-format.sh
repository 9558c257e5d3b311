#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted as .clang-format says, naming each one.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/install-deps.sh"
bad=()
while IFS= read -r file; do
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || bad+=("$file")
done < <(git ls-files '*.cpp' '*.h')
if [ ${#bad[@]} -gt 0 ]; then
  printf 'Not formatted (run clang-format -i): %s\n' "${bad[@]}" >&2
  exit 1
fi
