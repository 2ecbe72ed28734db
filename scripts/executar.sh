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
  # A backup, so that the backups pane has something to show.
  mkdir -p Versoes Backups/1101100 site novos
  perl -pe 's/1\x001\x00\.\x000\x001\x00\.\x000\x001\x002\x003/1\x001\x00.\x000\x001\x00.\x000\x001\x002\x004/g' \
    "$exe" > novos/novo.exe
  cp "$exe" Backups/1101100/TALVO.EXE
  primeira=1
fi

# The maker's key pair for the demo (unencrypted, made once): the site's packages are signed
# with it and the updater is given its public key, so a download and an update check it.
mkdir -p chave
if [ ! -f chave/demo.key ]; then
  minisign -G -W -p chave/demo.pub -s chave/demo.key >/dev/null
fi
chave_publica=$(sed -n 2p chave/demo.pub)

# The site's packages (small self-extracting scripts that unpack version 11.01.0124 of the
# programs) with their SHA-256 digests and signatures, written on every start so that a download
# in the demo brings packages the update can run. The first start also puts them in Versoes, so
# that every pane has something to show and a run can be tried at once.
mkdir -p site
for p in MAG:Talvo.exe TRM:Trm.exe BLC:Blc.exe OF:TalvoOF.exe; do
  codigo=${p%%:*}; nome=${p#*:}; versao=110124; [ "$codigo" = OF ] && versao=1101124
  pacote="$codigo$versao.EXE"
  cat > "site/$pacote" <<PACOTE
#!/bin/sh
# Unpacks only when started as the updater starts packages.
[ \$# -eq 3 ] && [ "\$1" = -U ] && [ "\$2" = -Y ] && [ "\$3" = /admin ] || exit 2
cp "$PWD/novos/novo.exe" "$nome"
printf 'preparo 11.01.0124' > PREPARO.EXE
printf 'relatorios' > TalvoRel.dll
PACOTE
  (cd site && sha256sum "$pacote" > "$pacote.sha256")
  minisign -S -s chave/demo.key -m "site/$pacote" -t "$pacote, demonstração" >/dev/null
  if [ -n "${primeira:-}" ]; then
    cp "site/$pacote" "site/$pacote.sha256" "site/$pacote.minisig" Versoes/
  fi
done

# The stand-in for the maker's site, on a free loopback port, for as long as the updater runs.
"$site" --porta 0 --pasta site > .site.saida 2>&1 &
pid_site=$!
trap 'kill $pid_site 2>/dev/null' EXIT
for _ in $(seq 50); do grep -q '^porta ' .site.saida 2>/dev/null && break; sleep 0.1; done
porta=$(sed -n 's/^porta //p' .site.saida)
printf '[Site]\nEndereco=http://127.0.0.1:%s\nChavePublica=%s\n' "$porta" "$chave_publica" \
  > Vuveruzarav.ini
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$executavel" "$@"
else
  echo "Sem tela disponível: baixando os pacotes do site (vuveruzarav --baixar MAG,TRM,BLC,OF)." >&2
  "$executavel" --baixar MAG,TRM,BLC,OF
  echo "Atualizando os programas da loja de demonstração (vuveruzarav --atualizar)." >&2
  "$executavel" --atualizar "$@"
  echo "Estado depois da atualização (vuveruzarav --listar):" >&2
  "$executavel" --listar
fi
