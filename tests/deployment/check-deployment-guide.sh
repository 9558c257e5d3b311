#!/usr/bin/env bash
# Runs the commands of the deployment guide as they are written, against the throwaway PostgreSQL
# server of scripts/test.sh (ZANTO_TEST_PG), and then checks what the guide promises of its roles:
# a clerk's program writes with the clerks' role, which can neither create nor drop tables nor
# change the clerks' rights; the reading role cannot write; nobody gets in without ~/.pgpass.
#
# Blocks fenced as ```sh run in order, each in a fresh bash that first reads ~/.profile (as a
# clerk's login does); blocks fenced as ```text file=PATH or ```ini file=PATH are appended to PATH;
# other blocks are not run. In every block `dbhost` stands for the test server, /srv/zanto for
# a scratch folder and /etc/zanto-attorney.conf for a scratch file; the passwords in ~/.pgpass are the test's own, and the roles' passwords are
# asked for by psql and given on its standard input. For the guide's roles on the guide's database
# the server is told to ask for passwords (a line of its pg_hba.conf, taken out again at the end),
# so that ~/.pgpass is really what lets the programs in.
#
# usage: check-deployment-guide.sh GUIDE BINDIR
# Exit status 0 passed, 1 failed, 77 skipped (no test server and ZANTO_TEST_PG_REQUIRED unset).
set -euo pipefail
guide=${1:?the guide}
bindir=$(cd "${2:?the folder of zanto-attorney}" && pwd)

if [ -z "${ZANTO_TEST_PG:-}" ]; then
  if [ "${ZANTO_TEST_PG_REQUIRED:-}" = 1 ]; then
    echo "FAIL: ZANTO_TEST_PG names no PostgreSQL test server"
    exit 1
  fi
  echo "SKIP: no PostgreSQL test server (ZANTO_TEST_PG is not set)"
  exit 77
fi

# The server's socket folder and administrator, from postgresql://USER@localhost/DB?host=DIR.
case "$ZANTO_TEST_PG" in
  *\?host=*) sock=${ZANTO_TEST_PG##*\?host=}; sock=${sock%%&*} ;;
  *) echo "FAIL: the test server must be reached on a Unix socket (?host=DIR)"; exit 1 ;;
esac
admin=${ZANTO_TEST_PG#*://}
admin=${admin%%@*}

fail() {
  echo "FAIL: $*"
  exit 1
}

admin_sql() {
  PGOPTIONS='-c client_min_messages=warning' psql -h "$sock" -U "$admin" -d postgres \
    -v ON_ERROR_STOP=1 -qAtX -c "$1"
}

work=$(mktemp -d /tmp/zanto-guide.XXXXXX)
marker='# zanto deployment guide test'
hba=$(admin_sql 'SHOW hba_file')

# Takes this test's lines out of pg_hba.conf, in place (the file keeps its owner and mode).
strip_hba() {
  grep -vF "$marker" "$hba" >"$work/hba.rest" || true
  cat "$work/hba.rest" >"$hba"
}

drop_court() {
  admin_sql 'DROP DATABASE IF EXISTS court WITH (FORCE)' >/dev/null
  admin_sql 'DROP ROLE IF EXISTS zanto_owner, zanto_clerk, zanto_reader' >/dev/null
}

cleanup() {
  drop_court || true
  strip_hba || true
  admin_sql 'SELECT pg_reload_conf()' >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A run that was stopped half-way may have left its database, roles and lines behind.
drop_court
[ -w "$hba" ] || fail "cannot write the test server's $hba"
strip_hba
{
  echo "local court zanto_owner,zanto_clerk,zanto_reader scram-sha-256 $marker"
  cat "$work/hba.rest"
} >"$work/hba.new"
cat "$work/hba.new" >"$hba"
admin_sql 'SELECT pg_reload_conf()' >/dev/null
[ "$(admin_sql "SELECT count(*) FROM pg_hba_file_rules WHERE 'zanto_clerk' = ANY (user_name) AND error IS NULL")" = 1 ] ||
  fail "the server does not take the password line of $hba"

# A clerk's machine of its own: home, environment, path.
export HOME="$work/home"
mkdir -p "$HOME" "$work/cwd" "$work/blocks"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME ZANTO_DATABASE ZANTO_SQL_TAB_DATABASE \
  PGPASSWORD PGPASSFILE PGHOST PGPORT PGUSER PGDATABASE PGSERVICE ODBCINI
export PATH="$bindir:$PATH"
# The PC's configuration file, which the program reads from /etc/zanto-attorney.conf, is one of
# this test's own.
export ZANTO_CONFIG="$work/etc/zanto-attorney.conf"
mkdir -p "$work/etc"
# unixODBC finds ~/.odbc.ini through the account's home, not $HOME.
export ODBCINI="$HOME/.odbc.ini"
export QT_QPA_PLATFORM=offscreen
password=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')

# The guide's DB2 for i data source cannot be reached here: its command runs on a stand-in of the
# same name, the test server through psqlODBC, spoken to as DB2 for i.
cat >"$HOME/.odbc.ini" <<EOF
[COURT]
Driver     = PostgreSQL Unicode
Servername = $sock
Port       = 5432
Database   = court
Username   = zanto_clerk
EOF

# The blocks, numbered in the guide's order: NNN.sh to run, NNN.file (with NNN.file.target).
awk -v dir="$work/blocks" '
  /^```/ {
    if (!inside) {
      inside = 1; n++; info = substr($0, 4); kind = "skip"
      if (info == "sh") kind = "sh"
      else if (match(info, /^(text|ini) file=/)) {
        kind = "file"
        target = sprintf("%s/%03d.file.target", dir, n)
        print substr(info, RLENGTH + 1) > target
        close(target)
      }
      out = sprintf("%s/%03d.%s", dir, n, kind)
      next
    }
    inside = 0; close(out); next
  }
  inside && kind != "skip" { print > out }
' "$guide"
ls "$work"/blocks/*.sh >/dev/null 2>&1 || fail "no sh blocks in $guide"

substitute() {
  sed -e "s#@dbhost/court#@localhost/court?host=$sock#g" -e "s#/srv/zanto#$work/srv/zanto#g" \
    -e "s#/etc/zanto-attorney.conf#$ZANTO_CONFIG#g" -e "s#dbhost#$sock#g" "$1"
}

feed() {
  while echo "$password" 2>/dev/null; do sleep 0.05; done
}

cat >"$work/run-block.sh" <<'EOF'
set -euo pipefail
if [ -f "$HOME/.profile" ]; then . "$HOME/.profile"; fi
. "$1"
EOF

for block in "$work"/blocks/*; do
  case "$block" in
    *.target) continue ;;
    *.file)
      target=$(cat "$block.target")
      target=${target/#\~/$HOME}
      echo "--- $(basename "$block"): appended to $target"
      if [ "$(basename "$target")" = .pgpass ]; then
        # The passwords are this test's.
        substitute "$block" | awk -F: -v OFS=: -v pw="$password" '{ $5 = pw; print }' >>"$target"
      else
        substitute "$block" >>"$target"
      fi
      ;;
    *.sh)
      substitute "$block" >"$block.run"
      echo "--- $(basename "$block"):"
      sed 's/^/    $ /' "$block"
      # No terminal: psql's password prompts read the standard input instead. It is given one
      # whole line at a time, so that a psql which reads ahead takes whole lines only.
      set +e +o pipefail
      (cd "$work/cwd" && feed | setsid -w bash "$work/run-block.sh" "$block.run") >"$work/out" 2>&1
      status=$?
      set -e -o pipefail
      sed 's/^/      /' "$work/out"
      [ "$status" -eq 0 ] || fail "$(basename "$block") of the guide ended with status $status"
      ;;
  esac
done

echo "--- the dump"
dumps=$(find "$HOME/court-dumps" -name 'court-*.dump' 2>/dev/null)
[ -n "$dumps" ] || fail "the guide's pg_dump wrote no dump into ~/court-dumps"
[ -z "$(find "$HOME/court-dumps" \( -name 'court-*.dump' -o -type d \) -perm /077)" ] ||
  fail "the dump or its folder may be read by others than the owner"
echo "the dump and its folder are the owner's alone"

echo "--- the roles"
clerk="postgresql://zanto_clerk@localhost/court?host=$sock"
as() {
  local role=$1
  shift
  psql -h "$sock" -U "$role" -d court -v ON_ERROR_STOP=1 -qAtX -c "$1"
}
refused() {
  if as "$1" "$2" >/dev/null 2>"$work/err"; then
    fail "$1 may run: $2"
  fi
  grep -qE 'permission denied|must be owner' "$work/err" || fail "$1: $2: $(cat "$work/err")"
  echo "refused to $1: $2"
}
answers() {
  local want=$1
  shift
  local got
  # Standard error names the database used; the answer is standard output alone.
  got=$("$@" 2>"$work/answer.err") || fail "$*: $got $(cat "$work/answer.err")"
  [ "$got" = "$want" ] || fail "$*: answered \"$got\", not \"$want\""
  echo "$*: $got"
}

# The clerks' role writes what the program writes.
answers "DOE, JANE" as zanto_reader "SELECT lawnam FROM lexlib.lawadr WHERE lawrgs = 1001"
as zanto_owner "INSERT INTO lexlib.dftatydta (dftatytyp, dftatyagn, dftatyrgs, dftatynum) VALUES ('CF', 0, 1001, 1)"
answers 1001 zanto-attorney --database "$clerk" default-prosecutor get CF
answers true zanto-attorney --database "$clerk" default-prosecutor renumber 1001 1 1002 1
answers true zanto-attorney --database "$clerk" default-prosecutor delete 1002
answers true zanto-attorney --database "$clerk" import 1003 'ROE, RICHARD'

# It changes no table's shape, creates nothing, and cannot give a clerk more rights.
refused zanto_clerk "CREATE TABLE lexlib.extra (a integer)"
refused zanto_clerk "CREATE TABLE public.extra (a integer)"
refused zanto_clerk "CREATE TEMP TABLE extra (a integer)"
refused zanto_clerk "DROP TABLE lexlib.lawadr"
refused zanto_clerk "ALTER TABLE lexlib.lawadr ADD COLUMN extra integer"
refused zanto_clerk "TRUNCATE lexlib.paymnt"
refused zanto_clerk "DELETE FROM lexlib.mascrm"
refused zanto_clerk "UPDATE lexlib.arysec SET secf50 = 'Y'"

# The reading role reads and nothing else.
refused zanto_reader "INSERT INTO lexlib.lawadr (lawrgs, lawnum) VALUES (9, 1)"
refused zanto_reader "UPDATE lexlib.dftatydta SET dftatyrgs = 0"
refused zanto_reader "DELETE FROM lexlib.lawadr"
refused zanto_reader "SELECT nextval(pg_get_serial_sequence('lexlib.aryagn', 'agnrrn'))"
refused zanto_reader "CREATE TABLE lexlib.extra (a integer)"

# Without ~/.pgpass the server lets no clerk in.
set +e
said=$(PGPASSFILE="$work/none" zanto-attorney --database "$clerk" db check 2>&1)
status=$?
set -e
[ "$status" -eq 3 ] || fail "a clerk without ~/.pgpass: status $status: $said"
case "$said" in *password*) ;; *) fail "a clerk without ~/.pgpass: $said" ;; esac
echo "a clerk without ~/.pgpass is refused: status $status"

echo "PASS: every command of $(basename "$guide") ran, and the roles hold"
