#!/usr/bin/env bash
# Installs what building, running, testing, fuzzing and benchmarking need on Debian 12. Safe to
# run again: when every package is already there it does nothing, not even apt-get update.
set -euo pipefail

pacotes=(
  # Build: compiler, CMake and Ninja, pkg-config (it describes cpp-httplib on Debian), Qt 6
  # (Core, Network, Widgets, PrintSupport, Test; Svg apart), SQLite, pugixml, cpp-httplib.
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev
  libsqlite3-dev libpugixml-dev libcpp-httplib-dev
  # The packages' signatures: libsodium checks them; the tests sign with the real minisign.
  libsodium-dev minisign
  # HTTP: every request goes through libcurl (its OpenSSL build); OpenSSL's libcrypto hashes a
  # package as it arrives; zlib compresses what the stand-in site sends compressed on purpose.
  libcurl4-openssl-dev libssl-dev zlib1g-dev
  # ODBC: the driver manager's headers; the servers' drivers (PostgreSQL, and SQLite3 as a
  # serverless one) and PostgreSQL itself for the tests of the ODBC engine.
  unixodbc-dev odbc-postgresql libsqliteodbc postgresql-15
  # Tests; openssl makes the certificate of the https download test, strace watches the order
  # in which a download syncs and renames its package.
  libgtest-dev openssl strace
  # Packages made by a real self-extractor (the 7-Zip console SFX) for the update tests.
  p7zip-full
  # Real peers of the HTTP tests and the download benchmark: nginx serves packages (ranges, TLS
  # with openssl's certificates), tinyproxy is a proxy that demands a login; the benchmark
  # measures against curl.
  nginx tinyproxy curl
  # The Debian package: dpkg-shlibdeps (dpkg-dev) fills in its dependencies, lintian and
  # desktop-file-validate check it.
  dpkg-dev lintian desktop-file-utils
  # The window falls back to Liberation Sans, a face with Arial's metrics; Qt's own dialogs,
  # menus and buttons speak Portuguese with Qt's translations.
  fonts-liberation2 qt6-translations-l10n
  # The Windows build of the platform library (mingw preset) and its tests under Wine:
  # MinGW-w64 with POSIX threads, GoogleTest's sources to build for it, Wine's 64-bit loader.
  mingw-w64 g++-mingw-w64-x86-64-posix googletest wine wine64
  # The fuzz preset: clang, its libFuzzer and sanitizer runtimes, and llvm-symbolizer for
  # readable sanitizer reports.
  clang libclang-rt-dev llvm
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
