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
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$executavel" "$@"
else
  echo "Sem tela disponível: listando o estado da pasta demo/ (vuveruzarav --listar)." >&2
  exec "$executavel" --listar "$@"
fi
