#!/usr/bin/env bash
# Starts a private PostgreSQL server for the database tests and writes the ODBC
# data source that the tests connect through.
#   start.sh <run folder>
# The cluster lives in a fresh temporary folder and listens on 127.0.0.1 at a
# port that is free when the server starts, so several test runs on one machine
# never meet. <run folder> receives odbc.ini, odbcinst.ini, the cluster path and
# the server log; stop.sh <run folder> ends the server and removes the cluster.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
run=${1:?usage: start.sh <run folder>}
mkdir -p "$run"
run=$(cd "$run" && pwd)

# A server left over from an interrupted run in the same folder goes first.
bash "$here/stop.sh" "$run" || true

bindir=""
for d in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
  if [ -x "$d/initdb" ]; then bindir=$d; break; fi
done
[ -n "$bindir" ] || { echo "start.sh: PostgreSQL server programs not found" >&2; exit 1; }
driver=$(dpkg -L odbc-postgresql 2>/dev/null | grep '/psqlodbcw\.so$' | head -n1 || true)
[ -n "$driver" ] || driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so
[ -f "$driver" ] || { echo "start.sh: psqlODBC driver not found" >&2; exit 1; }

# The server refuses to run as root: as root the cluster belongs to postgres.
if [ "$(id -u)" -eq 0 ]; then
  owner=postgres
  as_owner() { runuser -u postgres -- "$@"; }
else
  owner=$(id -un)
  as_owner() { "$@"; }
fi

cluster=$(mktemp -d "${TMPDIR:-/tmp}/tessal-pg.XXXXXX")
echo "$cluster" >"$run/cluster"
chmod 755 "$cluster"
chown "$owner" "$cluster"
# The server programs need a working folder that their owner may enter.
cd "$cluster"
pwfile="$cluster/superuser.pw"
head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$pwfile"
chown "$owner" "$pwfile"
chmod 600 "$pwfile"

as_owner "$bindir/initdb" -D "$cluster/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
  --pwfile="$pwfile" -E UTF8 --locale=C.UTF-8 >"$run/initdb.log" 2>&1 || {
  cat "$run/initdb.log" >&2; exit 1; }
cat >>"$cluster/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$cluster'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 60
CONF

started=""
for attempt in $(seq 1 20); do
  port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
  if as_owner "$bindir/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
       -o "-p $port" start >/dev/null 2>&1; then
    started=1; break
  fi
  # Only a taken port is worth another try.
  grep -q 'could not bind\|Address already in use\|could not create any TCP' "$cluster/server.log" 2>/dev/null || break
  : >"$cluster/server.log"
done
[ -n "$started" ] || { echo "start.sh: the server did not start" >&2; cat "$cluster/server.log" >&2 || true; exit 1; }
echo "$port" >"$run/port"

psql_admin() { as_owner "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$cluster" -p "$port" -U postgres "$@"; }
dbpw=qytest
psql_admin -d postgres -c "create role qy login password '$dbpw'" -c "create database qy owner qy encoding 'UTF8'"
# A second account whose password holds the characters of a connection string.
psql_admin -d postgres -c "create role qy_punct login password 'pw;Database=postgres}{x'"
psql_admin -d qy -c "create extension orafce" -c "alter role qy set search_path = \"\$user\", public, oracle"
for f in schema.sql procedures.sql seed.sql; do
  # Read here and fed on standard input: the checkout may be closed to the server's owner.
  psql_admin -d qy -c "set role qy" -f - <"$here/$f" >/dev/null
done

cat >"$run/odbcinst.ini" <<INI
[PostgreSQL Unicode]
Driver = $driver
INI
cat >"$run/odbc.ini" <<INI
[tessal_test]
Driver = $driver
Servername = 127.0.0.1
Port = $port
Database = qy
ByteaAsLongVarBinary = 1
UseServerSidePrepare = 1
INI
echo "$dbpw" >"$run/password"
echo "start.sh: PostgreSQL on 127.0.0.1:$port, cluster $cluster"
