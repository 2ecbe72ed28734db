# The libraries the program is built on. A configuration that lacks any of them stops once, naming
# every missing one and where it comes from on this system, instead of at the first bare "not
# found" deep inside a package's configuration file.

set(VVZ_COMPONENTES_QT Core Network Widgets PrintSupport Svg)
if(VVZ_TESTES)
  list(APPEND VVZ_COMPONENTES_QT Test)
endif()

find_package(Qt6 6.4 QUIET COMPONENTS ${VVZ_COMPONENTES_QT})
find_package(SQLite3 QUIET)
find_package(ODBC QUIET)
find_package(pugixml QUIET)
# libsodium ships no CMake package; its pkg-config file is there on Debian and in MSYS2.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(SODIUM QUIET IMPORTED_TARGET libsodium)
  # Every HTTP request goes through libcurl; OpenSSL's libcrypto hashes a package as it arrives.
  pkg_check_modules(CURL QUIET IMPORTED_TARGET libcurl>=7.85)
  pkg_check_modules(LIBCRYPTO QUIET IMPORTED_TARGET libcrypto>=1.1.1)
endif()

# Where each one comes from: Debian's packages here, the Qt installer or MSYS2/vcpkg on Windows.
if(WIN32)
  set(VVZ_ORIGEM_QT "Qt 6.4 or newer for MinGW 64-bit or MSVC 64-bit, with Qt SVG (the Qt \
installer, or MSYS2's mingw-w64-ucrt-x86_64-qt6-base and -qt6-svg); pass its folder as \
-DCMAKE_PREFIX_PATH=C:/Qt/6.5.3/mingw_64 (or msvc2019_64)")
  set(VVZ_ORIGEM_SQLITE "SQLite 3 (MSYS2 mingw-w64-ucrt-x86_64-sqlite3, or vcpkg sqlite3 with \
its toolchain file); or point -DSQLite3_INCLUDE_DIR and -DSQLite3_LIBRARY at it")
  set(VVZ_ORIGEM_ODBC "ODBC: odbc32 comes with the Windows SDK (MSVC) and with MinGW-w64; check \
that the compiler's own libraries are on its path")
  set(VVZ_ORIGEM_PUGIXML "pugixml (MSYS2 mingw-w64-ucrt-x86_64-pugixml, or vcpkg pugixml); or \
-Dpugixml_DIR=<folder of pugixml-config.cmake>")
  set(VVZ_ORIGEM_SODIUM "libsodium and pkg-config (MSYS2 mingw-w64-ucrt-x86_64-libsodium and \
mingw-w64-ucrt-x86_64-pkgconf); or point PKG_CONFIG_PATH at the folder of libsodium.pc")
  set(VVZ_ORIGEM_CURL "libcurl 7.85 or newer (MSYS2 mingw-w64-ucrt-x86_64-curl); or point \
PKG_CONFIG_PATH at the folder of libcurl.pc")
  set(VVZ_ORIGEM_LIBCRYPTO "OpenSSL's libcrypto 1.1.1 or newer (MSYS2 \
mingw-w64-ucrt-x86_64-openssl); or point PKG_CONFIG_PATH at the folder of libcrypto.pc")
else()
  set(VVZ_ORIGEM_QT "Qt 6.4 or newer (Debian: qt6-base-dev qt6-svg-dev)")
  set(VVZ_ORIGEM_SQLITE "SQLite 3 (Debian: libsqlite3-dev)")
  set(VVZ_ORIGEM_ODBC "the unixODBC driver manager (Debian: unixodbc-dev)")
  set(VVZ_ORIGEM_PUGIXML "pugixml (Debian: libpugixml-dev)")
  set(VVZ_ORIGEM_SODIUM "libsodium, found through pkg-config (Debian: libsodium-dev pkg-config)")
  set(VVZ_ORIGEM_CURL "libcurl 7.85 or newer, found through pkg-config (Debian: \
libcurl4-openssl-dev pkg-config)")
  set(VVZ_ORIGEM_LIBCRYPTO "OpenSSL's libcrypto, found through pkg-config (Debian: libssl-dev \
pkg-config)")
endif()

set(VVZ_FALTAM "")
if(NOT Qt6_FOUND)
  set(VVZ_QT_FALTAM "")
  foreach(c IN LISTS VVZ_COMPONENTES_QT)
    if(NOT Qt6${c}_FOUND)
      list(APPEND VVZ_QT_FALTAM ${c})
    endif()
  endforeach()
  list(JOIN VVZ_QT_FALTAM ", " VVZ_QT_FALTAM)
  string(APPEND VVZ_FALTAM "\n  - Qt modules ${VVZ_QT_FALTAM}: ${VVZ_ORIGEM_QT}")
endif()
if(NOT SQLite3_FOUND)
  string(APPEND VVZ_FALTAM "\n  - ${VVZ_ORIGEM_SQLITE}")
endif()
if(NOT ODBC_FOUND)
  string(APPEND VVZ_FALTAM "\n  - ${VVZ_ORIGEM_ODBC}")
endif()
if(NOT pugixml_FOUND)
  string(APPEND VVZ_FALTAM "\n  - ${VVZ_ORIGEM_PUGIXML}")
endif()
if(NOT TARGET PkgConfig::SODIUM)
  string(APPEND VVZ_FALTAM "\n  - ${VVZ_ORIGEM_SODIUM}")
endif()
if(NOT TARGET PkgConfig::CURL)
  string(APPEND VVZ_FALTAM "\n  - ${VVZ_ORIGEM_CURL}")
endif()
if(NOT TARGET PkgConfig::LIBCRYPTO)
  string(APPEND VVZ_FALTAM "\n  - ${VVZ_ORIGEM_LIBCRYPTO}")
endif()

if(VVZ_FALTAM)
  if(WIN32)
    set(VVZ_PASSOS "The README's \"Building for Windows\" lists the steps. The operating-system \
seam alone (vvz_platform and its tests) needs none of these: the mingw preset builds it.")
  else()
    set(VVZ_PASSOS "scripts/instalar-dependencias.sh installs all of them.")
  endif()
  message(FATAL_ERROR "Vuveruzarav cannot be built here: missing${VVZ_FALTAM}\n${VVZ_PASSOS}")
endif()
