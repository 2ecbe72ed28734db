#!/usr/bin/env bash
# Installs what is missing, builds the updater, prepares a demo start directory (demo/) and
# opens the main window on it; with no display it lists the start-up state instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/instalar-dependencias.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target vuveruzarav vuveruzarav-site
executavel="$PWD/build/dev/bin/vuveruzarav"
site="$PWD/build/dev/bin/vuveruzarav-site"

mkdir -p demo
cd demo
# A demo shop: the updater's database with a few registered folders, made once.
if [ ! -e Vuveruzarav.mdb ]; then
  "$executavel" --criar-base
  exe=../tests/data/pe/normal32.exe
  mkdir -p lojas/Matriz/Dlls lojas/Filial/Dlls lojas/Oficina/Dlls
  cp "$exe" lojas/Matriz/TALVO.EXE
  cp "$exe" lojas/Filial/TALVO.EXE
  cp "$exe" lojas/Matriz/TRM.EXE
  cp "$exe" lojas/Matriz/BLC.EXE
  cp "$exe" lojas/Oficina/TALVOOF.EXE
  # Registered as the location form registers them, with its checks.
  for local in Magnus:Matriz Magnus:Filial TRM:Matriz BLC:Matriz Oficina:Oficina; do
    "$executavel" --registrar-local "${local%%:*}" "$PWD/lojas/${local#*:}"
  done
  # Downloaded packages (small self-extracting scripts that unpack version 11.01.0124 of the
  # programs) and a backup, so that every pane has something to show and a run can be tried.
  mkdir -p Versoes Backups/1101100 site novos
  perl -pe 's/1\x001\x00\.\x000\x001\x00\.\x000\x001\x002\x003/1\x001\x00.\x000\x001\x00.\x000\x001\x002\x004/g' \
    "$exe" > novos/novo.exe
  for p in MAG:Talvo.exe TRM:Trm.exe BLC:Blc.exe OF:TalvoOF.exe; do
    codigo=${p%%:*}; nome=${p#*:}; versao=110124; [ "$codigo" = OF ] && versao=1101124
    cat > "Versoes/$codigo$versao.EXE" <<PACOTE
#!/bin/sh
# Unpacks only when started as the updater starts packages.
[ \$# -eq 3 ] && [ "\$1" = -U ] && [ "\$2" = -Y ] && [ "\$3" = /admin ] || exit 2
cp "$PWD/novos/novo.exe" "$nome"
printf 'preparo 11.01.0124' > PREPARO.EXE
printf 'relatorios' > TalvoRel.dll
PACOTE
  done
  cp "$exe" Backups/1101100/TALVO.EXE
  # The site offers the same runnable packages, so a download in the demo keeps its update working.
  cp Versoes/*.EXE site/
fi

# The stand-in for the maker's site, on a free loopback port, for as long as the updater runs.
"$site" --porta 0 --pasta site > .site.saida 2>&1 &
pid_site=$!
trap 'kill $pid_site 2>/dev/null' EXIT
for _ in $(seq 50); do grep -q '^porta ' .site.saida 2>/dev/null && break; sleep 0.1; done
porta=$(sed -n 's/^porta //p' .site.saida)
printf '[Site]\nEndereco=http://127.0.0.1:%s\n' "$porta" > Vuveruzarav.ini
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$executavel" "$@"
else
  echo "Sem tela disponível: atualizando os programas da loja de demonstração (vuveruzarav --atualizar)." >&2
  "$executavel" --atualizar "$@"
  echo "Estado depois da atualização (vuveruzarav --listar):" >&2
  "$executavel" --listar
fi
