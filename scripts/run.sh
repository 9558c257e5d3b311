#!/usr/bin/env bash
# Builds the project and runs the main job on a demo court in build/demo.db.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" >/dev/null
app="$top/build/app/zanto-attorney"
db="sqlite:$top/build/demo.db"
if [ ! -f "$top/build/demo.db" ]; then
  "$app" --database "$db" db demo
fi
for type in TR OV CF CM DT; do
  printf 'Default prosecutor for %s: ' "$type"
  "$app" --database "$db" default-prosecutor get "$type"
done
printf 'Default prosecutor for TR, agency 2: '
"$app" --database "$db" default-prosecutor get TR 2
