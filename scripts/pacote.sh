#!/usr/bin/env bash
# Makes the Debian package from a built tree and checks it: Depends filled in from the binaries,
# the tools left out, lintian without errors, the menu entry valid. Under CI=true, as root, it
# also installs the package with apt-get, runs `vuveruzarav --version` from the PATH, purges it
# and checks that none of its files remain.
# Usage: scripts/pacote.sh [build folder]   (default build/ci: the CI build, not a second one)
set -euo pipefail
cd "$(dirname "$0")/.."
arvore="$(realpath "${1:-build/ci}")"

falhar() {
  echo "pacote: $*" >&2
  exit 1
}

[ -f "$arvore/CPackConfig.cmake" ] || falhar "$arvore não está configurada (cmake --preset ...)"
cache() { sed -n "s/^$1:[A-Z]*=//p" "$arvore/CMakeCache.txt"; }
# A Debug build would ship unoptimised code; the CI build's debug information is stripped.
case "$(cache CMAKE_BUILD_TYPE)" in
  Release | RelWithDebInfo | MinSizeRel) ;;
  *) falhar "$arvore é uma configuração $(cache CMAKE_BUILD_TYPE): o pacote sai de Release ou RelWithDebInfo" ;;
esac
versao="$(cache CMAKE_PROJECT_VERSION)"

saida="$arvore/pacote"
rm -f "$saida"/vuveruzarav_*.deb
cmake --build "$arvore" --target vuveruzarav
(cd "$arvore" && cpack -G DEB)
debs=("$saida"/vuveruzarav_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || falhar "cpack não fez um só pacote em $saida"
deb="${debs[0]}"
echo "pacote: $deb"

[ "$(dpkg-deb -f "$deb" Version)" = "$versao" ] || falhar "versão do pacote $(dpkg-deb -f "$deb" Version), esperada $versao"
# dpkg-shlibdeps ran: the libraries the program links are there, each by its package.
depende="$(dpkg-deb -f "$deb" Depends)"
echo "pacote: Depends: $depende"
for p in libc6 libqt6core6 libqt6widgets6 libqt6svg6 libsqlite3-0 libodbc2 libpugixml1v5 qt6-qpa-plugins \
  qt6-translations-l10n; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depende" || falhar "Depends sem $p"
done

conteudo="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for f in ./usr/bin/vuveruzarav ./usr/share/applications/vuveruzarav.desktop \
  ./usr/share/icons/hicolor/scalable/apps/vuveruzarav.svg ./usr/share/man/man1/vuveruzarav.1.gz \
  ./usr/lib/systemd/system/vuveruzarav-atualizar@.service \
  ./usr/lib/systemd/system/vuveruzarav-atualizar@.timer \
  ./usr/share/doc/vuveruzarav/copyright ./usr/share/doc/vuveruzarav/changelog.gz; do
  grep -qxF "$f" <<<"$conteudo" || falhar "o pacote não tem $f"
done
! grep -Eq 'vuveruzarav-(site|dados)$' <<<"$conteudo" || falhar "as ferramentas entraram no pacote"

lintian --fail-on error --tag-display-limit 0 "$deb"

extraido="$(mktemp -d)"
trap 'rm -rf "$extraido"' EXIT
dpkg-deb -x "$deb" "$extraido"
desktop-file-validate "$extraido/usr/share/applications/vuveruzarav.desktop"

if [ "${CI:-}" != "true" ]; then
  echo "pacote: instalação não testada: só com CI=true, porque instala e remove um pacote do" \
    "sistema (à mão: sudo apt-get install $deb; vuveruzarav --version; sudo apt-get purge vuveruzarav)"
  exit 0
fi
[ "$(id -u)" -eq 0 ] || falhar "CI=true sem root: a instalação precisa de root"

lista="$(mktemp)"
trap 'rm -rf "$extraido" "$lista"; apt-get purge -y -q vuveruzarav >/dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=600 "$deb"
[ "$(command -v vuveruzarav)" = /usr/bin/vuveruzarav ] || falhar "vuveruzarav não está no PATH"
[ "$(vuveruzarav --version)" = "vuveruzarav $versao" ] ||
  falhar "vuveruzarav --version deu \"$(vuveruzarav --version)\", esperado \"vuveruzarav $versao\""
# The units as systemd reads them, for an example start directory (the instance).
if command -v systemd-analyze >/dev/null; then
  unidades="$(mktemp -d)"
  for u in service timer; do
    cp "/usr/lib/systemd/system/vuveruzarav-atualizar@.$u" "$unidades/vuveruzarav-atualizar@srv-loja.$u"
  done
  (cd "$unidades" && systemd-analyze verify --man=no ./vuveruzarav-atualizar@srv-loja.timer \
    ./vuveruzarav-atualizar@srv-loja.service) || falhar "systemd-analyze verify recusou as unidades"
  rm -rf "$unidades"
else
  echo "pacote: unidades do systemd não verificadas: sem systemd-analyze"
fi
dpkg -L vuveruzarav >"$lista"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=600 vuveruzarav
! dpkg-query -W -f='${Status}\n' vuveruzarav 2>/dev/null | grep -q . ||
  falhar "dpkg ainda conhece o pacote depois do purge"
# Shared folders (/usr/bin) stay; every file, and every folder of the package's own, must go.
restos=0
while read -r p; do
  if [ -e "$p" ] && { [ ! -d "$p" ] || [[ "$p" == *vuveruzarav* ]]; }; then
    echo "pacote: ficou depois do purge: $p" >&2
    restos=1
  fi
done <"$lista"
[ $restos -eq 0 ] || falhar "o purge deixou arquivos"
echo "pacote: instalado, vuveruzarav --version = $versao, removido sem deixar arquivos"
