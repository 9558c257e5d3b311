#!/usr/bin/env bash
# Throwaway PostgreSQL servers for the tests and benchmarks, on Unix sockets in temporary folders
# only (no TCP port), and what a court's server goes through: restarts, a hot standby that is
# promoted, a PgBouncer in front.
#
#   start DIR [OPTION...]         creates and starts a cluster in DIR; prints the address of its
#                                 maintenance database. OPTIONs are server settings
#                                 (max_connections=20, idle_session_timeout=500, ...).
#   stop DIR                      stops the server of DIR (a cluster or a pooler) by its pid and
#                                 removes the folder
#   restart DIR fast|immediate    restarts the cluster of DIR (immediate: as after a crash)
#   halt DIR [fast|immediate]     stops the cluster of DIR and keeps the folder
#   standby PRIMARY DIR           a streaming hot standby of the cluster in PRIMARY, made with
#                                 pg_basebackup -R, started in DIR; prints its address
#   promote DIR                   promotes the standby in DIR and waits until it takes writes
#   pgbouncer DIR PRIMARY MODE    a PgBouncer in DIR in front of the cluster in PRIMARY, pool
#                                 mode MODE (transaction or session), every database and user
#                                 passed through; prints the address of its maintenance database
set -euo pipefail
action=${1:?start, stop, restart, halt, standby, promote or pgbouncer}
dir=${2:?folder}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }
# PgBouncer listens on a socket named after this port in its folder.
pooler_port=6432

as_owner() {
  # initdb, postgres and pgbouncer refuse to run as root.
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

own_folder() {
  mkdir -p "$1"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$1"; fi
  chmod 700 "$1"
}

# server_options DIR [OPTION...]: the options every test server starts with.
server_options() {
  local d=$1 extra="" o
  shift
  for o in "$@"; do extra+=" -c $o"; done
  echo "-k $d -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 -c wal_level=replica -c max_wal_senders=4 -c hot_standby=on$extra"
}

address() { echo "postgresql://postgres@localhost/postgres?host=$1"; }

case "$action" in
  start)
    shift 2
    own_folder "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
    # Replication connections of the standby come over the same socket.
    echo "local replication all trust" >>"$dir/data/pg_hba.conf"
    echo "$(server_options "$dir" "$@")" >"$dir/options"
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o "$(cat "$dir/options")" \
      start >/dev/null
    address "$dir"
    ;;
  stop)
    if [ -f "$dir/pgbouncer.pid" ]; then
      kill "$(cat "$dir/pgbouncer.pid")" 2>/dev/null || true
    fi
    if [ -f "$dir/data/postmaster.pid" ]; then
      pid=$(head -n 1 "$dir/data/postmaster.pid")
      as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
    ;;
  restart)
    mode=${3:-fast}
    as_owner "$bin/pg_ctl" -D "$dir/data" -m "$mode" -w stop >/dev/null
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o "$(cat "$dir/options")" \
      start >/dev/null
    ;;
  halt)
    as_owner "$bin/pg_ctl" -D "$dir/data" -m "${3:-fast}" -w stop >/dev/null
    ;;
  standby)
    standby=${3:?standby folder}
    own_folder "$standby"
    # A fast checkpoint: the default one is spread out and keeps the copy waiting a minute or more.
    as_owner "$bin/pg_basebackup" -h "$dir" -U postgres -D "$standby/data" -R -X stream \
      --checkpoint=fast >"$standby/basebackup.log" 2>&1
    echo "$(server_options "$standby")" >"$standby/options"
    as_owner "$bin/pg_ctl" -D "$standby/data" -l "$standby/server.log" -w \
      -o "$(cat "$standby/options")" start >/dev/null
    address "$standby"
    ;;
  promote)
    as_owner "$bin/pg_ctl" -D "$dir/data" -w promote >/dev/null
    ;;
  pgbouncer)
    primary=${3:?primary folder}
    mode=${4:?transaction or session}
    own_folder "$dir"
    cat >"$dir/pgbouncer.ini" <<EOF
[databases]
* = host=$primary user=postgres
[pgbouncer]
listen_addr =
listen_port = $pooler_port
unix_socket_dir = $dir
auth_type = any
pool_mode = $mode
max_client_conn = 400
default_pool_size = 6
logfile = $dir/pgbouncer.log
pidfile = $dir/pgbouncer.pid
EOF
    if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir/pgbouncer.ini"; fi
    # Debian puts it in /usr/sbin, which is not on every user's PATH.
    as_owner "$(command -v pgbouncer || echo /usr/sbin/pgbouncer)" -d "$dir/pgbouncer.ini"
    for _ in $(seq 1 50); do
      [ -S "$dir/.s.PGSQL.$pooler_port" ] && break
      sleep 0.1
    done
    [ -S "$dir/.s.PGSQL.$pooler_port" ] || { cat "$dir/pgbouncer.log" >&2; exit 1; }
    echo "postgresql://postgres@localhost/postgres?host=$dir&port=$pooler_port"
    ;;
  *)
    echo "start, stop, restart, halt, standby, promote or pgbouncer" >&2; exit 2 ;;
esac
