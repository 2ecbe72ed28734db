#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12. Safe to run again: when every
# package is already there it does nothing.
set -euo pipefail

pacotes=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev libgl-dev
  libsqlite3-dev sqlite3 unixodbc-dev libpugixml-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev
  xvfb xauth xdotool imagemagick fonts-dejavu-core fonts-liberation2 psmisc
)

faltam=()
for p in "${pacotes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltam+=("$p")
done
[ ${#faltam[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Instalando: ${faltam[*]}"
$sudo apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  -o DPkg::Lock::Timeout=600 "${faltam[@]}"
