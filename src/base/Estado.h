#pragma once
// The main window's shared state: it lives for the whole run of the program and every pane,
// rule and run reads it.

#include "Programas.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace vvz {

struct Estado {
    QString PastaInicial;  ///< start directory, without a trailing separator ("" for the root)
    QString PastaVersoes;  ///< PastaInicial + "/Versoes/"
    QString PastaBackups;  ///< PastaInicial + "/Backups/"
    std::array<bool, kNumeroProgramas> ProgramaComLocal{};
    QString VersaoSite, VersaoSiteOF;
    QString VersaoBaixada, VersaoBaixadaOF;
    bool SiteInacessivel = false;
    bool LocaisAlterados = false;
    /// The local files of the Internet cache; without a value until it is first listed.
    std::optional<QStringList> ArquivosCache;

    // Enabled state of the main window's commands, kept here so that the console sees the
    // same rules as the window.
    bool controlesHabilitados = true;  ///< the trees and the other commands (off during a run)
    bool botAtualizar = false;
    bool botRestaurar = false;
    bool botDownload = false;
    /// Why each of these buttons is off, as the headless commands word it; "" while it is on.
    QString motivoAtualizar, motivoRestaurar, motivoDownload;
};

}  // namespace vvz
