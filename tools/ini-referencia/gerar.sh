#!/bin/sh
# Regenerates tests/data/ini/referencia.tsv, the golden table of the private-profile functions:
# builds referencia.c with MinGW-w64 against the real Windows functions and runs it under Wine,
# in a Wine prefix and a working folder of its own. Needs mingw-w64 and wine (apt-get install
# mingw-w64 wine wine64); CI never runs this, it only reads the committed table.
set -eu

raiz=$(cd "$(dirname "$0")/../.." && pwd)
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT

x86_64-w64-mingw32-gcc -O1 -Wall -Wextra -o "$trabalho/referencia.exe" \
    "$raiz/tools/ini-referencia/referencia.c"

# A fresh prefix, quiet, without the desktop integration a first start would install.
export WINEPREFIX="$trabalho/prefixo" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$trabalho/casos"
cd "$trabalho/casos"
wine "$trabalho/referencia.exe" tabela.tsv </dev/null
wineserver -w 2>/dev/null || true

mkdir -p "$raiz/tests/data/ini"
cp tabela.tsv "$raiz/tests/data/ini/referencia.tsv"
echo "$(grep -vc '^#' tabela.tsv) casos em tests/data/ini/referencia.tsv"
