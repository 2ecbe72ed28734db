# Installation and the Debian package. `cmake --install` puts the program, its icon, its menu
# entry, its manual page and the disabled update timer under the prefix; the stand-in site and
# the data tool only with `--component tools`. `cpack -G DEB` packs the default install.

include(GNUInstallDirs)

install(TARGETS vuveruzarav RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programa)
# They serve tests, demos and support, never a shop's everyday run: left out of the package.
install(TARGETS vuveruzarav-site vuveruzarav-dados
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools EXCLUDE_FROM_ALL)

# The menu entry, the icon, the manual, the timer and the package's own documents belong to a
# Linux desktop; Windows takes the executable and the Qt libraries beside it (windeployqt).
if(NOT UNIX OR APPLE)
  return()
endif()

set(VVZ_PACOTE_FONTE ${PROJECT_SOURCE_DIR}/packaging)
set(VVZ_PACOTE_GERADO ${PROJECT_BINARY_DIR}/packaging)

install(FILES ${PROJECT_SOURCE_DIR}/resources/icone.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME vuveruzarav.svg COMPONENT programa)
install(FILES ${VVZ_PACOTE_FONTE}/vuveruzarav.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT programa)
# Installed only, never enabled: a shop turns the timer on for its own start directory.
install(FILES ${VVZ_PACOTE_FONTE}/systemd/vuveruzarav-atualizar@.service
              ${VVZ_PACOTE_FONTE}/systemd/vuveruzarav-atualizar@.timer
        DESTINATION lib/systemd/system COMPONENT programa)

# The built-in maintainer is a placeholder: a release names its real one.
set(VVZ_MANTENEDOR "Equipe Vuveruzarav <vuveruzarav@example.org>"
    CACHE STRING "Maintainer of the Debian package: name <address>")

# Debian wants the manual page and the changelog compressed without a name or a time stamp, so
# the same sources always give the same package.
find_program(VVZ_GZIP gzip REQUIRED)
string(TIMESTAMP VVZ_DATA_PACOTE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${VVZ_PACOTE_FONTE}/changelog.in ${VVZ_PACOTE_GERADO}/changelog @ONLY)
configure_file(${VVZ_PACOTE_FONTE}/vuveruzarav.1.in ${VVZ_PACOTE_GERADO}/vuveruzarav.1 @ONLY)
foreach(arquivo changelog vuveruzarav.1)
  execute_process(COMMAND ${VVZ_GZIP} -9nc ${VVZ_PACOTE_GERADO}/${arquivo}
                  OUTPUT_FILE ${VVZ_PACOTE_GERADO}/${arquivo}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${VVZ_PACOTE_GERADO}/vuveruzarav.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programa)
install(FILES ${VVZ_PACOTE_FONTE}/copyright ${VVZ_PACOTE_GERADO}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vuveruzarav COMPONENT programa)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vuveruzarav)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Equipe Vuveruzarav")
set(CPACK_PACKAGE_CONTACT "${VVZ_MANTENEDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "atualizador dos programas da suíte Talvo")
# Debian shows the long description as it is written: lines kept under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Mantém atualizados os quatro programas da suíte Talvo (Magnus, TRM, BLC e"
  "Talvo OF) em todas as pastas onde a loja os instalou: consulta no site as"
  "versões atuais, baixa os pacotes, guarda um backup de cada executável"
  "substituído e troca os arquivos sem nunca deixar um programa faltando ou pela"
  "metade."
  ""
  "Tem uma janela e comandos sem janela (vuveruzarav --help), e um timer do"
  "systemd, instalado desligado, para atualizar sem operador.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/pacote)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VVZ_MANTENEDOR}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binaries (dpkg-shlibdeps). The window's platform plugin and Qt's
# Portuguese texts are loaded at run time, so no binary names them; pkexec starts the packages
# when the updater is not root.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbc-postgresql")

include(CPack)
