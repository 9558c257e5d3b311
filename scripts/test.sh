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

# The installed library as other programs of the suite use it, and the Debian packages: the
# example program (examples/) builds against an install prefix alone and runs offscreen on a small
# demo court; the packages made from the same build put each file where the desktop entry, the
# CMake package and the pkg-config file say it is, and lintian finds no error in them.
check_packages() {
  local build=$1 tmp fail=0
  tmp=$(mktemp -d /tmp/zanto-packages.XXXXXX)
  local libdir version prefix="$tmp/prefix" root="$tmp/root" db="sqlite:$tmp/demo.db"
  libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
  local qtplugins
  qtplugins=$(qtpaths6 --plugin-dir 2>/dev/null || echo "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt6/plugins")
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  problem() { echo "packages: $*" >&2; fail=1; }
  # The demo court every run of the packages' programs writes.
  local -a small_court=(--attorneys 60 --cases 300 --appointments 60 --payments 30 --zips 30)
  # The example's own settings and the hub's window places stay in the temporary folder.
  local -a env=(env HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/config"
    XDG_DATA_HOME="$tmp/home/data" XDG_CACHE_HOME="$tmp/home/cache" QT_QPA_PLATFORM=offscreen)
  # selftest PROGRAM: the default prosecutor it reads through the library must be the host
  # program's, and the search hub must open.
  selftest() {
    local out
    out=$(ZANTO_DATABASE="$db" timeout 120 "${env[@]}" "$@" --user CLERK1 --self-test TR 1 \
      2>"$tmp/selftest.err") || { cat "$tmp/selftest.err" >&2; problem "$1 --self-test failed"; }
    [ "$(sed -n 1p <<<"$out")" = "$expected" ] || problem "$1 read \"$out\", not $expected"
    grep -q '^hub: ' <<<"$out" || problem "$1 opened no search hub"
  }

  # check_without_recommends EXAMPLE: the packages unpacked as installed without their
  # recommendations. Qt's plugins are only those they depend on (qt.conf beside each program names
  # a folder holding the SQLite driver and the offscreen platform alone), so a use of Qt's
  # PostgreSQL or ODBC driver would fail. db init, db check and the example's search run on
  # SQLite and on the test script's PostgreSQL server; an ODBC address names the package to
  # install.
  check_without_recommends() {
    local example=$1 plugins="$tmp/plugins" program="$usr/bin/zanto-attorney" out
    mkdir -p "$plugins/sqldrivers" "$plugins/platforms"
    ln -sf "$qtplugins/sqldrivers/libqsqlite.so" "$plugins/sqldrivers/"
    ln -sf "$qtplugins/platforms/libqoffscreen.so" "$plugins/platforms/"
    for dir in "$usr/bin" "$(dirname "$example")"; do
      printf '[Paths]\nPlugins = %s\n' "$plugins" >"$dir/qt.conf"
    done
    local -a run=("${env[@]}" ZANTO_CONFIG="$tmp/no-zanto-attorney.conf" QT_PLUGIN_PATH= \
      "$program")
    echo "== without recommends: $program"
    out=$("${run[@]}" --database "odbc:DSN=COURT" db check 2>&1) &&
      problem "db check over ODBC passed without Qt's ODBC driver"
    grep -q "install the Debian package libqt6sql6-odbc" <<<"$out" ||
      problem "a missing ODBC driver is not told with its package: $out"
    local court pgcourt=""
    if [ -n "${ZANTO_TEST_PG:-}" ]; then
      PGOPTIONS="-c client_min_messages=warning" psql -q "$ZANTO_TEST_PG" \
        -c "DROP DATABASE IF EXISTS zt_packages" \
        -c "CREATE DATABASE zt_packages" || problem "cannot create the packages' database"
      pgcourt=$(sed 's|^\(postgresql://[^/]*\)/[^?]*|\1/zt_packages|' <<<"$ZANTO_TEST_PG")
    fi
    for court in "sqlite:$tmp/bare.db" $pgcourt; do
      "${run[@]}" --database "$court" db init >"$tmp/bare.out" 2>&1 &&
        "${run[@]}" --database "$court" db demo "${small_court[@]}" >>"$tmp/bare.out" 2>&1 &&
        "${run[@]}" --database "$court" db check >>"$tmp/bare.out" 2>&1 ||
        { cat "$tmp/bare.out" >&2; problem "db init, demo or check failed on $court"; }
      grep -q "are in place" "$tmp/bare.out" || problem "db check did not pass on $court"
      db="$court" selftest "$example"
    done
    rm -f "$usr/bin/qt.conf" "$(dirname "$example")/qt.conf"
  }

  echo "== install into $prefix; examples/ against it"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  "$prefix/bin/zanto-attorney" --database "$db" db demo "${small_court[@]}" >/dev/null 2>&1
  local expected
  expected=$("$prefix/bin/zanto-attorney" --database "$db" default-prosecutor get TR 1)
  [ -n "$expected" ] && [ "$expected" != 0 ] || problem "the demo court has no default prosecutor"
  cmake -S "$top/examples" -B "$tmp/example" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
  cmake --build "$tmp/example" >/dev/null
  ldd "$tmp/example/zanto-case-entry" | grep "=> $prefix/$libdir/libzantoattorney.so" >/dev/null ||
    problem "the example does not load the installed library"
  selftest "$tmp/example/zanto-case-entry"

  echo "== Debian packages into $build/packages"
  rm -rf "$build/packages"
  (cd "$build" && cpack -G DEB -B "$build/packages" >"$tmp/cpack.log" 2>&1) ||
    { cat "$tmp/cpack.log" >&2; exit 1; }
  rm -rf "$build/packages/_CPack_Packages"
  for deb in "$build"/packages/*.deb; do
    dpkg -x "$deb" "$root"
  done
  local usr="$root/usr" desktop="$root/usr/share/applications/zanto-attorney.desktop"
  local exec icon
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  # The program package holds main() alone, on the library package's library; no package
  # needs Qt's PostgreSQL driver.
  dpkg-deb -f "$build"/packages/zanto-attorney_*.deb Depends |
    grep -qE "^libzantoattorney0 \(= $version\)(, libc6 [^,]*)?$" ||
    problem "the program package does not depend on the library package of its own version"
  for deb in "$build"/packages/*.deb; do
    ! dpkg-deb -f "$deb" Depends Recommends Suggests | grep -q psql ||
      problem "$(basename "$deb") names Qt's PostgreSQL driver"
  done
  local loaded
  loaded=$(ldd "$usr/bin/zanto-attorney" | sed -n 's/.*libzantoattorney\.so\.0 => \([^ ]*\).*/\1/p')
  [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$usr/$libdir/libzantoattorney.so.0")" ] ||
    problem "the packaged program does not load the library package's library"
  [ "$("$usr/bin/$exec" --version)" = "zanto-attorney $version" ] ||
    problem "the desktop entry's program $exec is not in usr/bin"
  [ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || problem "no icon $icon"
  # The manual page renders cleanly and names every command of the program's usage text.
  local man="$usr/share/man/man1/zanto-attorney.1.gz" page
  page=$(LC_ALL=C MANWIDTH=200 man --warnings -l "$man" 2>"$tmp/man.err" | col -b)
  [ -s "$tmp/man.err" ] && { cat "$tmp/man.err" >&2; problem "the manual page has errors"; }
  # Its footer carries the version and the date.
  grep -qE "ZANTOAttorney ${version}[[:space:]]+[0-9]{4}-[0-9]{2}-[0-9]{2}" <<<"$page" ||
    problem "the manual page's footer lacks the version $version and a date"
  while read -r command; do
    grep -qE "^ +$command( |\$)" <<<"$page" || problem "the manual page lacks \"$command\""
  done < <("$usr/bin/zanto-attorney" --help | sed -n '/^Commands:/,/^$/p' |
    sed -nE 's/^  ([a-z][a-z-]*( [a-z][a-z-]*)?).*/\1/p')
  # The library under its SONAME; the headers and the library where the .pc file says.
  [ "$(readelf -d "$usr/$libdir/libzantoattorney.so.0" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')" = \
    libzantoattorney.so.0 ] || problem "no libzantoattorney.so.0 in usr/$libdir"
  # The library shows other programs its three public classes and nothing else.
  local leaked
  leaked=$(nm -DC --defined-only "$usr/$libdir/libzantoattorney.so.0" | cut -d' ' -f3- |
    grep -vE '^((typeinfo|typeinfo name|vtable) for )?zanto::cls(Attorney|Hub|DefaultProsecutors)(::|$)' |
    grep -vxF 'zanto::host::run(int, char**)' |
    grep -vE '^(_edata|_end|__bss_start)$' || true)
  # (zanto::host::run is the host program's own entry, which its main() calls.)
  [ -z "$leaked" ] || problem "libzantoattorney.so exports more than its public classes: $leaked"
  local pc=(env PKG_CONFIG_PATH="$usr/$libdir/pkgconfig" pkg-config)
  [ -f "$("${pc[@]}" --variable=includedir zantoattorney)/zantoattorney/clsHub.h" ] ||
    problem "zantoattorney.pc names no folder with the headers"
  [ -e "$("${pc[@]}" --variable=libdir zantoattorney)/libzantoattorney.so" ] ||
    problem "zantoattorney.pc names no folder with the library"
  # The example once more, built with the pkg-config file, and with the CMake package, of the
  # packages; each runs on the packaged library.
  # shellcheck disable=SC2046
  c++ -std=c++20 -fPIC -o "$tmp/case-entry-pc" "$top/examples/case-entry.cpp" \
    $("${pc[@]}" --cflags --libs zantoattorney)
  LD_LIBRARY_PATH="$usr/$libdir" selftest "$tmp/case-entry-pc"
  cmake -S "$top/examples" -B "$tmp/example-deb" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZANTOAttorney_DIR="$usr/$libdir/cmake/ZANTOAttorney" >/dev/null
  cmake --build "$tmp/example-deb" >/dev/null
  ldd "$tmp/example-deb/zanto-case-entry" |
    grep "=> $usr/$libdir/libzantoattorney.so" >/dev/null ||
    problem "the CMake package of the packages names another library"
  selftest "$tmp/example-deb/zanto-case-entry"

  check_without_recommends "$tmp/example-deb/zanto-case-entry"

  echo "== lintian"
  # Pedantic, every tag a failure but one: CPack 3.25 writes a postinst and a postrm that call
  # ldconfig into every package with a library under /usr/lib (maintscript-calls-ldconfig), and
  # leaves them out only for a package that brings maintainer scripts of its own, which the
  # library package has no use for. Its ldconfig trigger (packaging/triggers) runs ldconfig;
  # the scripts' call only runs it once more.
  lintian --pedantic --fail-on error,warning,info,pedantic \
    --suppress-tags maintscript-calls-ldconfig "$build"/packages/*.deb ||
    problem "lintian found something"
  rm -rf "$tmp"
  [ "$fail" = 0 ] || exit 1
  echo "packages: $(cd "$build/packages" && echo *.deb)"
}
if [ "${1:-}" != "--sanitize" ]; then
  check_packages "$build"
fi
