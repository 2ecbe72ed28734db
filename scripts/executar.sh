#!/usr/bin/env bash
# Installs what is missing, builds the updater, prepares a demo start directory (demo/) and
# opens the main window on it; with no display it lists the start-up state instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/instalar-dependencias.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target vuveruzarav
executavel="$PWD/build/dev/bin/vuveruzarav"

mkdir -p demo
cd demo
# A demo shop: the updater's database with a few registered folders, made once.
if [ ! -e Vuveruzarav.mdb ]; then
  "$executavel" --criar-base
  exe=../tests/data/pe/normal32.exe
  mkdir -p lojas/Matriz lojas/Filial lojas/Oficina
  cp "$exe" lojas/Matriz/TALVO.EXE
  cp "$exe" lojas/Filial/TALVO.EXE
  cp "$exe" lojas/Matriz/TRM.EXE
  aqui=${PWD//\'/\'\'}  # as an SQL text literal
  sqlite3 Vuveruzarav.mdb <<SQL
INSERT INTO TABELA_LOCAIS (LOC_PROGRAMA, LOC_LOCAL) VALUES (0, '$aqui/lojas/Matriz/');
INSERT INTO TABELA_LOCAIS (LOC_PROGRAMA, LOC_LOCAL) VALUES (0, '$aqui/lojas/Filial/');
INSERT INTO TABELA_LOCAIS (LOC_PROGRAMA, LOC_LOCAL) VALUES (1, '$aqui/lojas/Matriz/');
INSERT INTO TABELA_LOCAIS (LOC_PROGRAMA, LOC_LOCAL) VALUES (2, '$aqui/lojas/Antiga/');
INSERT INTO TABELA_LOCAIS (LOC_PROGRAMA, LOC_LOCAL) VALUES (3, '$aqui/lojas/Oficina/');
SQL
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$executavel" "$@"
else
  echo "Sem tela disponível: listando o estado da pasta demo/ (vuveruzarav --listar)." >&2
  exec "$executavel" --listar "$@"
fi
