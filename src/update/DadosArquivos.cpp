#include "update/DadosArquivos.h"

#include "platform/VersaoPE.h"

#include <QDir>

namespace vvz {

namespace {

/// The full path of the name, as the system resolves one: relative to the current directory,
/// with "." and ".." folded and a trailing separator kept; "" when it cannot be resolved.
QString caminhoCompleto(const QString& nome) {
    const QString caminho = QDir::fromNativeSeparators(nome);
    if (caminho.isEmpty()) return {};
    QString completo = QDir::cleanPath(QDir::current().absoluteFilePath(caminho));
    // Without a current directory (it was removed) a relative name stays relative.
    if (QDir::isRelativePath(completo)) return {};
    // Qt keeps a ".." that climbs above the root; the system stops at the root.
    const qsizetype raiz = completo.indexOf(QLatin1Char('/')) + 1;
    while (completo.mid(raiz) == QLatin1String("..") ||
           completo.mid(raiz).startsWith(QLatin1String("../"))) {
        completo.remove(raiz, 3);
    }
    if (caminho.endsWith(QLatin1Char('/')) && !completo.endsWith(QLatin1Char('/'))) {
        completo += QLatin1Char('/');
    }
    return QDir::toNativeSeparators(completo);
}

}  // namespace

void DadosArquivos::setFullPathName(const QString& NewVal) {
    const QString completo = caminhoCompleto(NewVal);
    if (completo.isEmpty()) return;
    fullPathName_ = completo;
    Busca_Informacoes_do_Arquivo();
}

void DadosArquivos::Busca_Informacoes_do_Arquivo() {
    const auto info = plataforma::lerInfoVersaoArquivo(fullPathName_.toStdString());
    available_ = info.disponivel;
    companyName_ = QString::fromStdString(info.companyName);
    fileDescription_ = QString::fromStdString(info.fileDescription);
    productName_ = QString::fromStdString(info.productName);
    productVersion_ = QString::fromStdString(info.productVersion);
    fileVersion_ = QString::fromStdString(info.fileVersion);
}

}  // namespace vvz
