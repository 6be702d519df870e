#!/usr/bin/env bash
# Stops the server that start.sh started for <run folder> and removes its cluster.
set -uo pipefail
run=${1:?usage: stop.sh <run folder>}
[ -f "$run/cluster" ] || exit 0
cluster=$(cat "$run/cluster")
case "$cluster" in
  */tessal-pg.*) ;;
  *) echo "stop.sh: unexpected cluster path '$cluster'" >&2; exit 1 ;;
esac
bindir=""
for d in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
  if [ -x "$d/pg_ctl" ]; then bindir=$d; break; fi
done
cd /
if [ -d "$cluster/data" ] && [ -n "$bindir" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$bindir/pg_ctl" -D "$cluster/data" -m fast -w -t 60 stop >/dev/null 2>&1
  else
    "$bindir/pg_ctl" -D "$cluster/data" -m fast -w -t 60 stop >/dev/null 2>&1
  fi
fi
rm -rf "$cluster"
rm -f "$run/cluster" "$run/port"
exit 0
