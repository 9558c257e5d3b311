#!/usr/bin/env bash
# A window command started from the desktop menu has no terminal: when it cannot reach its
# database, it says why in one message box (the database, where its address came from, the
# error) and exits with status 3 once the box is answered. Run on a virtual X display.
#
# usage: check-start-failure-box.sh BINDIR
set -euo pipefail
bindir=$(cd "${1:?the folder of zanto-attorney}" && pwd)
work=$(mktemp -d /tmp/zanto-startbox.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
unset ZANTO_DATABASE
# Under AddressSanitizer: X11's keyboard library (libxkbcommon-x11) hands strndup a length past
# the end of a buffer that its NUL ends in time; the strict check of string arguments reports
# that, though nothing past the NUL is read.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  status=0
  for command in search "view 1001 1" "default-prosecutor edit"; do
    # shellcheck disable=SC2086
    QT_QPA_PLATFORM=xcb "$1/zanto-attorney" --database \
      "postgresql://clerk@localhost/court?host=/nonexistent-zanto-socket" $command \
      2>"$2/err" &
    pid=$!
    boxes=""
    for _ in $(seq 1 100); do
      boxes=$(xdotool search --name "^Database Error$" 2>/dev/null || true)
      [ -n "$boxes" ] && break
      sleep 0.2
    done
    if [ "$(wc -w <<<"$boxes")" != 1 ]; then
      echo "FAIL: $command showed $(wc -w <<<"$boxes") boxes, not one"; kill "$pid"; status=1; continue
    fi
    # A key sent before the box has the keyboard is lost on a busy machine: Return is sent
    # again until the program has gone (at most 30 s).
    for _ in $(seq 1 60); do
      sleep 0.5
      kill -0 "$pid" 2>/dev/null || break
      xdotool key --window "$boxes" Return 2>/dev/null || true
    done
    code=0
    wait "$pid" || code=$?
    if [ "$code" != 3 ]; then
      echo "FAIL: $command exited with $code, not 3"; status=1
    fi
    grep -q "PostgreSQL database court" "$2/err" && grep -q "given with --database" "$2/err" ||
      { echo "FAIL: $command: standard error does not name the database and its origin:"; cat "$2/err"; status=1; }
    echo "$command: one box, exit status $code"
  done
  exit $status
' _ "$bindir" "$work"
