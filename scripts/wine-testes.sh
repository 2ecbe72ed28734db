#!/usr/bin/env bash
# The Windows build of the platform library and its tests, run under Wine.
#   scripts/wine-testes.sh                 cross-builds (preset mingw) and runs the tests in a
#                                          fresh Wine prefix, removed afterwards
#   scripts/wine-testes.sh executar PROG…  runs one test program in the prefix this script set up
#                                          (ctest's emulator for the cross build)
# Without MinGW-w64 or Wine it says so and does nothing. As root, Wine runs as user nobody, so that
# a read-only file is read-only for the tests too.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)

# The user Wine runs as: this one, or nobody in place of root.
comoUsuario() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
  else
    "$@"
  fi
}

if [ "${1:-}" = executar ]; then
  shift
  if [ -z "${WINEPREFIX:-}" ]; then
    echo "wine-testes.sh executar: no prefix; run the tests through scripts/wine-testes.sh" >&2
    exit 2
  fi
  # The run's copy of the test folder, which Wine's user can read wherever the build lies.
  programa=$1
  shift
  case "$programa" in
    "$VVZ_WINE_ORIGEM"/*) programa="$VVZ_WINE_COPIA${programa#"$VVZ_WINE_ORIGEM"}" ;;
  esac
  cd "$VVZ_WINE_COPIA"
  export HOME="$VVZ_WINE_CASA" USER="$VVZ_WINE_USUARIO"
  unset DISPLAY WAYLAND_DISPLAY
  comoUsuario wine "$programa" "$@"
  exit
fi

faltam=()
for programa in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres wine wineserver; do
  command -v "$programa" >/dev/null || faltam+=("$programa")
done
[ -f /usr/src/googletest/CMakeLists.txt ] || faltam+=("/usr/src/googletest")
if [ ${#faltam[@]} -gt 0 ]; then
  echo "Testes sob Wine ignorados: faltam ${faltam[*]} (scripts/instalar-dependencias.sh os instala)."
  exit 0
fi

cd "$raiz"
cmake --preset mingw
cmake --build --preset mingw -j 2

# A prefix of its own for this run, with a home beside it, both of Wine's user.
trabalho=$(mktemp -d)
export VVZ_WINE_CASA="$trabalho/casa"
parar() {
  HOME="$VVZ_WINE_CASA" comoUsuario wineserver -k >/dev/null 2>&1 || true
  rm -rf "$trabalho"
}
trap parar EXIT
chmod 755 "$trabalho"
export WINEPREFIX="$trabalho/casa/prefixo"
mkdir -p "$WINEPREFIX"
# The test programs and what they read, copied where Wine's user can reach them (a checkout under
# /root cannot be read by nobody).
export VVZ_WINE_ORIGEM="$raiz/build/mingw/testes" VVZ_WINE_COPIA="$trabalho/testes"
cp -a "$VVZ_WINE_ORIGEM" "$VVZ_WINE_COPIA"
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$trabalho"
  export VVZ_WINE_USUARIO=nobody
else
  export VVZ_WINE_USUARIO="$(id -un)"
fi
# Quiet, and without the browser and runtime a first start would offer to install.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="


# One server for the whole run, kept after each program ends; its streams are closed so that
# nothing waits on it when the run is over.
(cd "$VVZ_WINE_CASA" && HOME="$VVZ_WINE_CASA" comoUsuario wineserver -p </dev/null >/dev/null 2>&1)
(cd "$VVZ_WINE_CASA" && HOME="$VVZ_WINE_CASA" comoUsuario wine wineboot --init \
  </dev/null >/dev/null 2>&1)

ctest --preset mingw
