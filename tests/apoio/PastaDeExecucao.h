#pragma once
// A start folder for the update and restore runs: its database with the registered locations,
// the settings pointing at the stand-in site, the Versoes and Backups folders. The runs happen
// there as real processes of the executable, or in process with the folder made current.

#include "Arquivos.h"
#include "Executavel.h"
#include "SiteLocal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>

namespace vvz::teste {

/// A run's output lines with the time stamp that opens a line replaced by "<hora>" and the
/// seconds a package took to unpack by "<n>", so that a history can be compared line for line;
/// the final line break dropped.
QStringList linhasDoHistorico(QString saida);

class PastaDeExecucao {
public:
    /// The stand-in site offers 11.01.0124 for every program, so start-up says nothing.
    /// The start folder is a fresh temporary one, or the named subfolder of it.
    explicit PastaDeExecucao(const QString& subpasta = {});

    /// The canonical path: the runs write the folders they touch in this form.
    const QString& raiz() const { return raiz_; }
    QString caminho(const QString& relativo) const { return raiz_ + QLatin1Char('/') + relativo; }
    QString versoes() const { return caminho(QStringLiteral("Versoes")); }
    QString backups() const { return caminho(QStringLiteral("Backups")); }

    /// A folder under the start folder holding these files (paths relative to it; a name
    /// ending in "/" is an empty folder), registered in the database for that program.
    QString local(int programa, const QString& nome, const std::map<QString, QByteArray>& arquivos);

    /// The executable run here.
    Execucao rodar(const QStringList& argumentos) const { return executar(raiz_, argumentos); }

private:
    QTemporaryDir dir_;
    SiteLocal site_;
    QString raiz_;
};

}  // namespace vvz::teste
