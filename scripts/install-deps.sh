#!/usr/bin/env bash
# Installs the Debian packages the project needs, quietly, only those that are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-odbc libsqlite3-dev
  libpq-dev
  postgresql pgbouncer odbc-postgresql unixodbc unixodbc-dev
  fonts-dejavu-core xvfb xauth xdotool imagemagick poppler-utils
  dpkg-dev file lintian man-db bsdextrautils
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
updated=0
# install PACKAGE...: installs those that are missing, quietly.
install() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  if [ "$updated" = 0 ]; then
    $sudo apt-get update -qq >/dev/null
    updated=1
  fi
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

install "${packages[@]}"
# The sanitizers' runtime of the installed clang is only a recommendation of its package.
clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
install "libclang-rt-${clang_major}-dev"
