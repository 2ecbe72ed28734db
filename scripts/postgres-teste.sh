#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests of the ODBC engine, on 127.0.0.1 and a free port,
# with its data in a temporary folder, one database and one user whose password is drawn for
# this run. ctest runs "iniciar" before the tests that need it and "parar" after them.
#
#   scripts/postgres-teste.sh iniciar ESTADO   starts it; writes the ODBC connect string to
#                                              ESTADO (mode 600) and the folder to ESTADO.pasta
#   scripts/postgres-teste.sh parar ESTADO     stops it and removes the folder and both files
#
# Without PostgreSQL or its ODBC driver it writes nothing and exits 0: the tests then say why
# they are skipped (or fail, under CI=true).
set -euo pipefail

acao="${1:?usage: $0 iniciar|parar ESTADO}"
estado="${2:?usage: $0 iniciar|parar ESTADO}"

bin="$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || true)"
[ -n "$bin" ] || bin="$(dirname "$(command -v pg_ctl 2>/dev/null || echo /nao/existe/pg_ctl)")"

# As root the server runs as the postgres user (it refuses root); otherwise as whoever runs this.
como() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

parar() {
  [ -f "$estado.pasta" ] || { rm -f "$estado"; return 0; }
  local pasta
  pasta="$(cat "$estado.pasta")"
  if [ -d "$pasta/dados" ]; then
    como "$bin/pg_ctl" -D "$pasta/dados" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf -- "$pasta"
  rm -f "$estado" "$estado.pasta"
}

iniciar() {
  parar
  if [ ! -x "$bin/initdb" ] || ! odbcinst -q -d -n "PostgreSQL Unicode" >/dev/null 2>&1; then
    echo "PostgreSQL 15 or its ODBC driver is missing: the server tests will be skipped" >&2
    return 0
  fi
  local pasta porta senha
  pasta="$(mktemp -d /tmp/vvz-pg.XXXXXX)"
  echo "$pasta" >"$estado.pasta"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$pasta"
  chmod 700 "$pasta"
  senha="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"

  como "$bin/initdb" -D "$pasta/dados" --no-sync -U postgres -E UTF8 --locale=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 >"$pasta/initdb.log" 2>&1
  # A free port: one where nobody answers; another try when the server still cannot take it.
  local tentativa
  for tentativa in 1 2 3 4 5; do
    porta=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$porta") 2>/dev/null && continue
    if como "$bin/pg_ctl" -D "$pasta/dados" -l "$pasta/servidor.log" -w -o \
      "-p $porta -k $pasta -c listen_addresses=127.0.0.1 -c fsync=off -c deadlock_timeout=200ms" \
      start >/dev/null; then
      break
    fi
    [ "$tentativa" -eq 5 ] && { cat "$pasta/servidor.log" >&2; exit 1; }
  done
  # The user is made over the local socket, where the superuser needs no password.
  como "$bin/psql" -q -h "$pasta" -p "$porta" -U postgres -d postgres -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE vvz LOGIN PASSWORD '$senha'" -c "CREATE DATABASE vvz_teste OWNER vvz" \
    >/dev/null
  umask 077
  printf 'DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%s;DATABASE=vvz_teste;UID=vvz;PWD=%s\n' \
    "$porta" "$senha" >"$estado"
}

case "$acao" in
  iniciar) iniciar ;;
  parar) parar ;;
  *) echo "usage: $0 iniciar|parar ESTADO" >&2; exit 2 ;;
esac
