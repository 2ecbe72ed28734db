#!/bin/sh
# What a fuzz target's committed seeds reach: the target built once more with clang's source
# coverage on top of the fuzz preset (in build/cobertura), run over fuzz/corpus/<name> without
# fuzzing, and the lines, branches and functions of the given source files it ran. A target that
# gains nothing while fuzzing either has its code covered already (then it needs stronger checks,
# not more seeds) or misses branches its seeds never reach (shown with --linhas).
#   scripts/cobertura-fuzz.sh fuzz_hexa src/net/Cifra.cpp
#   scripts/cobertura-fuzz.sh --linhas fuzz_codigos src/app/ExecucaoDownloads.cpp
set -eu

linhas=0
if [ "${1:-}" = "--linhas" ]; then
    linhas=1
    shift
fi
if [ $# -lt 2 ]; then
    echo "uso: $0 [--linhas] <alvo> <fonte>..." >&2
    exit 2
fi
alvo=$1
shift
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz"

pasta=build/cobertura
cmake --preset fuzz -B "$pasta" \
    -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
    -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$pasta" --target "$alvo"

corpus=fuzz/corpus/${alvo#fuzz_}
bruto=$pasta/$alvo.profraw
perfil=$pasta/$alvo.profdata
rm -f "$bruto"
LLVM_PROFILE_FILE=$bruto "$pasta/fuzz/$alvo" -runs=0 "$corpus" 2>&1 | grep -E '^#[0-9]+[[:space:]]+DONE'
llvm-profdata merge -sparse "$bruto" -o "$perfil"

fontes=""
for f in "$@"; do fontes="$fontes $raiz/$f"; done
# shellcheck disable=SC2086 # one argument per source file
llvm-cov report "$pasta/fuzz/$alvo" -instr-profile="$perfil" -show-branch-summary $fontes
if [ "$linhas" -eq 1 ]; then
    # shellcheck disable=SC2086
    llvm-cov show "$pasta/fuzz/$alvo" -instr-profile="$perfil" -show-branches=count \
        -show-line-counts-or-regions $fontes
fi
