#!/usr/bin/env bash
# Builds the project and opens the attorney search hub on a demo court in build/demo.db.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" >/dev/null
app="$top/build/app/zanto-attorney"
db="sqlite:$top/build/demo.db"
if [ ! -f "$top/build/demo.db" ]; then
  "$app" --database "$db" db demo
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "The demo court is in $top/build/demo.db, but there is no display to open the hub on."
  echo "On a desktop, run: $app --database $db --user ADMIN search"
  exit 0
fi
# ADMIN may change attorneys in the demo court; the hub stays open until it is closed.
exec "$app" --database "$db" --user ADMIN search
