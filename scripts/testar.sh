#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Usage: scripts/testar.sh [dev|ci]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"

bash scripts/instalar-dependencias.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
# Widget tests draw offscreen: no display is needed.
export QT_QPA_PLATFORM=offscreen
ctest --preset "$preset" -j "$(nproc)"
# The platform library built for Windows with MinGW-w64, its tests run under Wine; skipped, with a
# message, where MinGW-w64 or Wine is missing.
bash scripts/wine-testes.sh
# CI also makes the Debian package from the same build and checks it (installed only under CI).
if [ "$preset" = ci ]; then
  bash scripts/pacote.sh build/ci
fi
