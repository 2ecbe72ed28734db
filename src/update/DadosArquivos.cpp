/*
 * Resolves a path through the platform and then reads that file's version strings into the fields.
 * Setting the path triggers the read, so the fields describe the last path that resolved.
 */
#include "update/DadosArquivos.h"

#include "platform/Plataforma.h"
#include "platform/VersaoPE.h"

#include <QDir>

namespace vvz {

namespace {

/// The full path of the name as the system resolves one (the platform's resolution).
QString caminhoCompleto(const QString& nome) {
    // The platform call takes and returns forward-slash paths; the result is turned back into
    // native separators.
    return QDir::toNativeSeparators(QString::fromStdString(
        plataforma::caminhoCompleto(QDir::fromNativeSeparators(nome).toStdString())));
}

}  // namespace

void DadosArquivos::setFullPathName(const QString& NewVal) {
    const QString completo = caminhoCompleto(NewVal);
    // An empty result means the path did not resolve, so the old path and its data stay.
    if (completo.isEmpty()) return;
    fullPathName_ = completo;
    Busca_Informacoes_do_Arquivo();
}

void DadosArquivos::Busca_Informacoes_do_Arquivo() {
    // Each field is overwritten, so nothing is left over from a previous file.
    const auto info = plataforma::lerInfoVersaoArquivo(fullPathName_.toStdString());
    available_ = info.disponivel;
    companyName_ = QString::fromStdString(info.companyName);
    fileDescription_ = QString::fromStdString(info.fileDescription);
    productName_ = QString::fromStdString(info.productName);
    productVersion_ = QString::fromStdString(info.productVersion);
    fileVersion_ = QString::fromStdString(info.fileVersion);
}

}  // namespace vvz
