#!/bin/sh
# Runs one fuzz target for a while: installs what is missing, configures and builds the fuzz
# preset (clang, libFuzzer, sanitizers), then fuzzes a copy of the target's corpus so the
# committed seeds stay as they are.
#   scripts/fuzz.sh fuzz_versao_pe 600
# The whole log goes to build/fuzz/<target>.log; inputs that fail land in build/fuzz/achados/.
set -eu

if [ $# -ne 2 ]; then
    echo "uso: $0 <alvo> <segundos>" >&2
    exit 2
fi
alvo=$1
segundos=$2
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz"

bash scripts/instalar-dependencias.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "$alvo"

corpus=fuzz/corpus/${alvo#fuzz_}
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT
if [ -d "$corpus" ]; then cp -R "$corpus"/. "$trabalho"/; fi
mkdir -p build/fuzz/achados
registro=build/fuzz/$alvo.log

status=0
"build/fuzz/fuzz/$alvo" -max_total_time="$segundos" -print_final_stats=1 \
    -artifact_prefix=build/fuzz/achados/ "$trabalho" >"$registro" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 40 "$registro" >&2
    echo "$alvo: falhou (código $status); veja $registro" >&2
    exit "$status"
fi
# libFuzzer's last progress line (runs, cov, ft, exec/s) and its summary.
grep -E '^#[0-9]+[[:space:]]+DONE|^Done [0-9]+ runs' "$registro"
