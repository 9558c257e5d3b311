#!/usr/bin/env bash
# Runs the deployment guide as an administrator types it: each section's commands one after the
# other in one shell, on the machine the section names ("On the database server, ...", "On each
# clerk's PC, ..."), every machine with a home folder of its own that starts empty. Then checks
# what the guide promises: no command used another database than the court's, the restores left
# the court as it was, every clerk logs in with a role and a password of their own, the clerks'
# roles write what the program writes and nothing more, the reading role only reads, and the
# server's limits hold its roles' sessions.
#
# What the test stands in for:
#   - the database server `dbhost` is a PostgreSQL server of this test's own (scripts/
#     pg-test-server.sh), its configuration files /etc/postgresql/15/main/... are the ones in its
#     data folder, and `systemctl restart postgresql` restarts it; the clerks' network
#     192.0.2.0/24 and every address in it are the loopback address, ports 5432 and 6432 free
#     ports; /etc/pgbouncer is a scratch folder, and `systemctl restart pgbouncer` (re)starts a
#     PgBouncer of this test's own with the pgbouncer.ini written there;
#   - `sudo -u postgres CMD` runs CMD as the server's superuser over its socket, `sudo CMD` runs
#     CMD as this user; /etc/zanto-attorney.conf is a file of the machine's own (ZANTO_CONFIG),
#     /srv a scratch folder;
#   - the clerk on a clerk's PC is logged in as `jdoe` (PGUSER stands for the account's name,
#     which libpq takes as the role, and `--user JDOE` for the name the program takes as the
#     user id, which the server checks the stamps against);
#   - a ```crontab block's line is run when the section reaches it, as cron runs it (sh, cron's
#     environment, no profile, `\%` for `%`);
#   - the passwords are this test's own: psql's password prompts read them from standard input,
#     and the password field of every ~/.pgpass line is replaced by them.
# Blocks fenced as ```sh run as written; ```text file=PATH and ```ini file=PATH are appended to
# PATH; other blocks are not run.
#
# usage: check-deployment-guide.sh GUIDE BINDIR SQLITE_PEER
# Exit status 0 passed, 1 failed, 77 skipped (no PostgreSQL server programs, and
# ZANTO_TEST_PG_REQUIRED unset).
set -euo pipefail
guide=$(cd "$(dirname "${1:?the guide}")" && pwd)/$(basename "$1")
bindir=$(cd "${2:?the folder of zanto-attorney}" && pwd)
peer=${3:?sqlite_peer}
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)

fail() {
  echo "FAIL: $*"
  exit 1
}

if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  [ "${ZANTO_TEST_PG_REQUIRED:-}" = 1 ] && fail "no PostgreSQL server programs"
  echo "SKIP: no PostgreSQL server programs"
  exit 77
fi

work=$(mktemp -d /tmp/zanto-guide.XXXXXX)
chmod 755 "$work"
pgdir=$work/pg
cleanup() {
  if [ -f "$work/pgbouncer.pid" ]; then kill "$(cat "$work/pgbouncer.pid")" 2>/dev/null || true; fi
  "$scripts/pg-test-server.sh" stop "$pgdir" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# A TCP port on the loopback address that nothing listens on.
free_port() {
  local p
  for _ in $(seq 1 50); do
    p=$((20000 + RANDOM % 30000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return
    fi
  done
  fail "no free TCP port"
}
port=$(free_port)
pooler_port=$(free_port)
[ "$pooler_port" != "$port" ] || pooler_port=$((port + 1))

# The court's server: it starts on its socket alone; from its first restart on, what the guide
# writes into its configuration (listen_addresses, max_connections) decides. Its pg_hba.conf
# lets in the server's superuser over the socket (where Debian's says "peer") and nobody else
# until the guide's lines come.
admin_url=$("$scripts/pg-test-server.sh" start "$pgdir" "port=$port")
admin=${admin_url#*://}
admin=${admin%%@*}
echo "-k $pgdir -c port=$port -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
  >"$pgdir/options"
echo "local all $admin trust" >"$pgdir/data/pg_hba.conf"
superuser() {
  PGOPTIONS='-c client_min_messages=warning' psql -h "$pgdir" -p "$port" -U "$admin" \
    -d "${2:-postgres}" -v ON_ERROR_STOP=1 -qAtX -c "$1"
}
superuser 'SELECT pg_reload_conf()' >/dev/null

password=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME ZANTO_DATABASE ZANTO_SQL_TAB_DATABASE \
  PGPASSWORD PGPASSFILE PGHOST PGPORT PGUSER PGDATABASE PGSERVICE PGSERVICEFILE ODBCINI \
  ODBCSYSINI
export PATH="$bindir:$PATH" QT_QPA_PLATFORM=offscreen
account=$(id -un)

# The sections, in the guide's order: NNN.machine (the words after "On", up to the first comma or
# full stop) and NNN.sh (its blocks). A heading with an "On ..." line under it begins a section;
# other headings go on with the one before.
mkdir -p "$work/sections"
awk -v dir="$work/sections" '
  function begin_section(machine) {
    if (out != "") close(out)
    n++
    out = sprintf("%s/%03d.sh", dir, n)
    printf "" > out
    m = sprintf("%s/%03d.machine", dir, n)
    print machine > m
    close(m)
  }
  /^```/ {
    if (!inside) {
      inside = 1; blocks++; info = substr($0, 4); kind = "skip"
      if (info == "sh") kind = "sh"
      else if (info == "crontab") kind = "crontab"
      else if (match(info, /^(text|ini) file=/)) { kind = "file"; target = substr(info, RLENGTH + 1) }
      if (kind != "skip" && out == "") { print "block " blocks " is in no section" > "/dev/stderr"; exit 1 }
      if (kind == "sh") printf "echo \"--- block %d\"\n", blocks >> out
      else if (kind == "file") printf "__file \"%s\" <<'\''__GUIDE_FILE__'\''\n", target >> out
      else if (kind == "crontab") printf "__cron <<'\''__GUIDE_CRON__'\''\n" >> out
      next
    }
    inside = 0
    if (kind == "file") print "__GUIDE_FILE__" >> out
    else if (kind == "crontab") print "__GUIDE_CRON__" >> out
    next
  }
  inside { if (kind != "skip") print >> out; next }
  /^#/ { heading = 1; next }
  heading && /^On / {
    machine = substr($0, 4); sub(/[,.(:].*/, "", machine); begin_section(machine); heading = 0; next
  }
  /[^ ]/ { heading = 0 }
' "$guide" || fail "the guide's blocks cannot be read"
ls "$work"/sections/*.sh >/dev/null 2>&1 || fail "no sections in $guide"

# The stand-ins of every section's shell.
cat >"$work/prelude.sh" <<EOF
set -euo pipefail
guide_socket=$(printf %q "$pgdir")
guide_port=$port
guide_admin=$(printf %q "$admin")
guide_scripts=$(printf %q "$scripts")
guide_bindir=$(printf %q "$bindir")
guide_password=$password
guide_work=$(printf %q "$work")
guide_pooler_port=$pooler_port
EOF
cat >>"$work/prelude.sh" <<'EOF'
sudo() {
  if [ "${1:-}" = -u ]; then
    [ "${2:-}" = postgres ] || { echo "sudo -u ${2:-}: only postgres is here" >&2; return 1; }
    shift 2
    PGHOST=$guide_socket PGPORT=$guide_port PGUSER=$guide_admin "$@"
  else
    "$@"
  fi
}
if [ -n "${guide_clerk:-}" ]; then
  zanto-attorney() { command zanto-attorney --user "$guide_clerk" "$@"; }
fi
systemctl() {
  case "$*" in
    "restart postgresql") "$guide_scripts/pg-test-server.sh" restart "$guide_socket" fast ;;
    "restart pgbouncer") guide_pgbouncer ;;
    *) echo "systemctl $*: not here" >&2; return 1 ;;
  esac
}
# PgBouncer refuses to run as root: as postgres then, in place of the shell (its pid is $!).
guide_pgbouncer() {
  local pid=$guide_work/pgbouncer.pid program
  if [ -f "$pid" ]; then
    kill "$(cat "$pid")" 2>/dev/null || true
    while kill -0 "$(cat "$pid")" 2>/dev/null; do sleep 0.1; done
  fi
  program=$(command -v pgbouncer || echo /usr/sbin/pgbouncer)
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=postgres --regid=postgres --init-groups "$program" \
      "$guide_work/pgbouncer/pgbouncer.ini" </dev/null >>"$guide_work/pgbouncer.log" 2>&1 &
  else
    "$program" "$guide_work/pgbouncer/pgbouncer.ini" </dev/null >>"$guide_work/pgbouncer.log" 2>&1 &
  fi
  echo $! >"$pid"
  for _ in $(seq 1 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$guide_pooler_port") 2>/dev/null && return 0
    sleep 0.1
  done
  cat "$guide_work/pgbouncer.log" >&2
  return 1
}
__file() {
  local target=${1/#\~/$HOME}
  echo "--- appended to $1"
  mkdir -p "$(dirname "$target")"
  if [ "$(basename "$target")" = .pgpass ]; then
    awk -F: -v OFS=: -v pw="$guide_password" '{ $5 = pw; print }' >>"$target"
  else
    cat >>"$target"
  fi
}
__cron() {
  local line command
  while IFS= read -r line; do
    case "$line" in '' | '#'*) continue ;; esac
    command=$(sed -E 's/^([^ ]+ +){5}//' <<<"$line")
    # cron ends the command at a % that is not written \%.
    case "${command//\\%/}" in *%*) echo "crontab: an unescaped % in: $line" >&2; return 1 ;; esac
    command=${command//\\%/%}
    echo "--- as cron runs it: $command"
    env -i HOME="$HOME" LOGNAME="$LOGNAME" USER="$USER" SHELL=/bin/sh \
      PATH="$guide_bindir:/usr/bin:/bin" ZANTO_CONFIG="$ZANTO_CONFIG" /bin/sh -c "$command" \
      </dev/null
  done
}
EOF

substitute() {
  sed -E -e "s#/etc/zanto-attorney\.conf#$2#g" -e "s#/etc/postgresql/15/main/#$pgdir/data/#g" \
    -e "s#/srv/#$work/srv/#g" -e "s#/etc/pgbouncer/#$work/pgbouncer/#g" -e 's#192\.0\.2\.[0-9]+/[0-9]+#127.0.0.1/32#g' \
    -e 's#192\.0\.2\.[0-9]+#127.0.0.1#g' -e 's#dbhost#127.0.0.1#g' -e "s#5432#$port#g" \
    -e "s#6432#$pooler_port#g" "$1"
}

feed() {
  while echo "$password" 2>/dev/null; do sleep 0.05; done
}

# machine_dir NAME: the machine's folder (home, etc, a working folder), made on first use.
machine_dir() {
  local d
  d="$work/machines/$(tr -c 'a-zA-Z0-9\n' '-' <<<"$1")"
  mkdir -p "$d/home" "$d/etc" "$d/cwd"
  echo "$d"
}
default_file=".local/share/Velnor Vudirovido, Ltd/ZANTOAttorney/zantoattorney.db"
# What Debian's packages make: /srv, and PgBouncer's folder.
mkdir -p "$work/srv" "$work/pgbouncer"

# The guide's DB2 for i data source cannot be reached here: its command runs on a stand-in of the
# same name on the clerk's PC, the court's server through psqlODBC, spoken to as DB2 for i.
cat >"$(machine_dir "each clerk's PC")/home/.odbc.ini" <<EOF
[COURT]
Driver     = PostgreSQL Unicode
Servername = 127.0.0.1
Port       = $port
Database   = court
Username   = jdoe
EOF

for section in "$work"/sections/*.sh; do
  machine=$(cat "${section%.sh}.machine")
  dir=$(machine_dir "$machine")
  substitute "$section" "$dir/etc/zanto-attorney.conf" >"$section.run"
  echo "=== $(basename "$section" .sh): on $machine"
  sed 's/^/    $ /' "$section"
  # No terminal: psql's password prompts read the standard input instead, one whole line at a
  # time, so that a psql which reads ahead takes whole lines only.
  env=(HOME="$dir/home" ZANTO_CONFIG="$dir/etc/zanto-attorney.conf" USER="$account"
    LOGNAME="$account" ODBCINI="$dir/home/.odbc.ini" PGPORT="$port")
  case "$machine" in *"clerk's PC"*) env+=(PGUSER=jdoe guide_clerk=JDOE) ;; esac
  set +e +o pipefail
  # shellcheck disable=SC2016
  (cd "$dir/cwd" && feed | env "${env[@]}" setsid -w bash -c \
    '. "$1"; . "$2"' guide "$work/prelude.sh" "$section.run") >"$work/out" 2>&1
  status=$?
  set -e -o pipefail
  sed 's/^/      /' "$work/out"
  [ "$status" -eq 0 ] || fail "section $(basename "$section" .sh) of the guide ended with status $status"
  [ ! -e "$dir/home/$default_file" ] ||
    fail "section $(basename "$section" .sh) used the default file in the home folder, not the court's"
done

adminpc=$(machine_dir "the administrator's PC")
clerkpc=$(machine_dir "each clerk's PC")

echo "=== the embedded court"
court=$work/srv/zanto/court.db
[ "$("$peer" "$court" value 'SELECT group_concat(LAWRGS || LAWNAM) FROM LAWADR')" = "1001DOE, JANE" ] ||
  fail "after the restore the court file does not hold the attorney registered at the set-up"
copies=$(find "$work/srv/zanto-backups" -name 'court-*.db')
[[ "$copies" =~ ^$work/srv/zanto-backups/court-[0-9]{4}-[0-9]{2}-[0-9]{2}\.db$ ]] ||
  fail "the cron line made no copy of the court in /srv/zanto-backups: $copies"
[ -z "$(find "$work/srv/zanto-backups" -name 'court-*.db' -perm /077)" ] ||
  fail "the copy may be read by others than its owner"
[ "$("$peer" "$copies" value 'SELECT count(*) FROM LAWADR')" = 1 ] ||
  fail "the copy does not hold the court"
echo "the court file holds its attorney after the restore; cron's copy is the court's"

echo "=== the server"
as() {
  local home=$1 role=$2
  shift 2
  HOME="$home" PGPORT="$port" psql -h 127.0.0.1 -U "$role" -d court -v ON_ERROR_STOP=1 -qAtX \
    -c "$1" </dev/null
}
refused() {
  if as "$clerkpc/home" "$1" "$2" >/dev/null 2>"$work/err"; then
    fail "$1 may run: $2"
  fi
  grep -qE 'permission denied|must be owner' "$work/err" || fail "$1: $2: $(cat "$work/err")"
  echo "refused to $1: $2"
}
answers() {
  local want=$1 got
  shift
  # Standard error names the database used; the answer is standard output alone.
  got=$("$@" 2>"$work/answer.err") || fail "$*: $got $(cat "$work/answer.err")"
  [ "$got" = "$want" ] || fail "$*: answered \"$got\", not \"$want\""
  echo "$*: $got"
}

limits=$(superuser "SELECT sum(rolconnlimit) + current_setting('superuser_reserved_connections')::int FROM pg_roles WHERE rolcanlogin AND rolconnlimit > 0")
connections=$(superuser 'SHOW max_connections')
[ "$connections" -gt "$limits" ] ||
  fail "max_connections is $connections, not more than the roles' limits and the reserved sessions ($limits)"
echo "max_connections $connections holds the roles' limits and the reserved sessions ($limits)"
[ "$(superuser 'SHOW listen_addresses')" = 127.0.0.1 ] ||
  fail "the server does not listen on the clerks' network"
answers "f" superuser "SELECT bool_or(rolcanlogin AND rolconnlimit < 0) FROM pg_roles WHERE rolname <> '$admin'"

# After the dump went back, the court holds the clerk's attorney (and nothing the test made).
answers "1002ROE, RICHARD" as "$clerkpc/home" jdoe_reader \
  "SELECT string_agg(lawrgs || lawnam, ',') FROM lexlib.lawadr"

echo "=== every clerk's own role and password"
[ "$(cut -d: -f4 "$clerkpc/home/.pgpass" | sort -u | tr '\n' ' ')" = "jdoe jdoe_reader " ] ||
  fail "the clerk's ~/.pgpass holds other roles' lines: $(cut -d: -f4 "$clerkpc/home/.pgpass")"
[ "$(cut -d: -f4 "$adminpc/home/.pgpass" | sort -u)" = zanto_owner ] ||
  fail "the administrator's ~/.pgpass holds other roles' lines"
for role in zanto_owner zanto_clerks zanto_readers postgres; do
  if as "$clerkpc/home" "$role" 'SELECT 1' >/dev/null 2>&1; then
    fail "the clerk's PC logs in as $role"
  fi
done
echo "the clerk's PC logs in as jdoe and jdoe_reader alone"
# Without ~/.pgpass the server lets no clerk in.
set +e
said=$(cd "$clerkpc/cwd" && HOME="$work/empty" PGUSER=jdoe PGPORT="$port" ZANTO_CONFIG="$clerkpc/etc/zanto-attorney.conf" \
  zanto-attorney db check 2>&1)
status=$?
set -e
[ "$status" -eq 3 ] || fail "a clerk without ~/.pgpass: status $status: $said"
case "$said" in *password*) ;; *) fail "a clerk without ~/.pgpass: $said" ;; esac
echo "a clerk without ~/.pgpass is refused: status $status"

echo "=== the dump"
dumps=$(find "$adminpc/home/court-dumps" -name 'court-*.dump' 2>/dev/null)
[ -n "$dumps" ] || fail "the guide's pg_dump wrote no dump into ~/court-dumps"
[ -z "$(find "$adminpc/home/court-dumps" \( -name 'court-*.dump' -o -type d \) -perm /077)" ] ||
  fail "the dump or its folder may be read by others than the owner"
echo "the dump and its folder are the owner's alone"

echo "=== what the roles may do"
clerk_run() {
  (cd "$clerkpc/cwd" && HOME="$clerkpc/home" PGUSER=jdoe PGPORT="$port" \
    ZANTO_CONFIG="$clerkpc/etc/zanto-attorney.conf" zanto-attorney --user JDOE "$@")
}
as "$adminpc/home" zanto_owner "INSERT INTO lexlib.dftatydta (dftatytyp, dftatyagn, dftatyrgs, dftatynum) VALUES ('CF', 0, 1002, 1)"
answers 1002 clerk_run default-prosecutor get CF
answers true clerk_run default-prosecutor renumber 1002 1 1003 1
answers true clerk_run default-prosecutor delete 1003
answers true clerk_run import 1004 'ROE, RACHEL'
# The clerk's PC reached the court through the pooler, as its clerk.
grep -q "login attempt: db=court user=jdoe " "$work/pgbouncer.log" ||
  fail "the clerk's programs did not go through the pooler"

# The server takes the clerk's own id as a stamp and no other, from the program and from psql.
answers JDOE as "$clerkpc/home" jdoe "SELECT lawusr FROM lexlib.lawadr WHERE lawrgs = 1004"
if as "$clerkpc/home" jdoe "UPDATE lexlib.lawadr SET lawusr = 'ASMITH' WHERE lawrgs = 1004" \
  >/dev/null 2>"$work/err"; then
  fail "jdoe may stamp a row as ASMITH"
fi
grep -q "the role this session logged in as" "$work/err" || fail "a forged stamp: $(cat "$work/err")"
echo "refused to jdoe: a stamp of another clerk's id"
set +e
said=$(clerk_run --user ASMITH import 1005 'ROE, ROBERT' 2>&1)
status=$?
set -e
[ "$status" -eq 2 ] || fail "the program started with another clerk's id: status $status: $said"
answers "" as "$clerkpc/home" jdoe "SELECT lawrgs FROM lexlib.lawadr WHERE lawrgs = 1005"
echo "the program started with another clerk's id is refused: status $status"

# The clerks' role changes no table's shape, creates nothing, and cannot give a clerk more rights.
refused jdoe "CREATE TABLE lexlib.extra (a integer)"
refused jdoe "CREATE TABLE public.extra (a integer)"
refused jdoe "CREATE TEMP TABLE extra (a integer)"
refused jdoe "DROP TABLE lexlib.lawadr"
refused jdoe "ALTER TABLE lexlib.lawadr ADD COLUMN extra integer"
refused jdoe "TRUNCATE lexlib.paymnt"
refused jdoe "DELETE FROM lexlib.mascrm"
refused jdoe "UPDATE lexlib.arysec SET secf50 = 'Y'"

# The reading role reads and nothing else, not the clerks' rights.
refused jdoe_reader "SELECT secusr FROM lexlib.arysec"
refused jdoe_reader "INSERT INTO lexlib.lawadr (lawrgs, lawnum) VALUES (9, 1)"
refused jdoe_reader "UPDATE lexlib.dftatydta SET dftatyrgs = 0"
refused jdoe_reader "DELETE FROM lexlib.lawadr"
refused jdoe_reader "SELECT nextval(pg_get_serial_sequence('lexlib.aryagn', 'agnrrn'))"
refused jdoe_reader "CREATE TABLE lexlib.extra (a integer)"

echo "PASS: every section of $(basename "$guide") ran as written, and the court and its roles hold"
