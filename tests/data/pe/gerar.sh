#!/bin/sh
# Rebuilds the PE fixtures of the version reader from the .rc sources beside this script.
# Needs binutils-mingw-w64-i686 and binutils-mingw-w64-x86-64 (windres, as, ld) and cpp; the
# fixtures are committed, so the tests never need these.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ligar <arquitetura> <saida> [fonte .rc]: one stub program, with the resources when given.
ligar() {
    arq=$1 saida=$2 fonte=${3:-}
    "$arq-as" entrada.s -o "$tmp/entrada.o"
    objetos="$tmp/entrada.o"
    if [ -n "$fonte" ]; then
        # windres calls the cross gcc to preprocess; the host's cpp does the same job here.
        "$arq-windres" --preprocessor=cpp --preprocessor-arg=-P "$fonte" -O coff -o "$tmp/rc.o"
        objetos="$objetos $tmp/rc.o"
    fi
    # shellcheck disable=SC2086
    "$arq-ld" -s --no-insert-timestamp --subsystem windows -e _start -o "$saida" $objetos
}

ligar i686-w64-mingw32 normal32.exe normal.rc
ligar x86_64-w64-mingw32 normal64.exe normal.rc
ligar i686-w64-mingw32 outra_lingua.exe outra_lingua.rc
ligar i686-w64-mingw32 sem_traducao.exe sem_traducao.rc
ligar i686-w64-mingw32 texto_vazio.exe texto_vazio.rc
ligar i686-w64-mingw32 caixa_trocada.exe caixa_trocada.rc
ligar i686-w64-mingw32 sem_versao.exe sem_versao.rc
ligar i686-w64-mingw32 sem_recursos.exe

# normal32.exe cut in the middle of its resource section.
rsrc=$(i686-w64-mingw32-objdump -h normal32.exe | awk '$2 == ".rsrc" { print $3, $6 }')
tamanho=$(printf '%d' "0x${rsrc% *}")
posicao=$(printf '%d' "0x${rsrc#* }")
head -c $((posicao + tamanho / 2)) normal32.exe >truncado.exe
