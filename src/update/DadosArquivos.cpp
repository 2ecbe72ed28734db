#include "update/DadosArquivos.h"

#include "platform/VersaoPE.h"

#include <QDir>
#include <QFileInfo>

namespace vvz {

namespace {

/// The folder holding the file of a path with ".." in it, as the system reaches it: a ".."
/// after a symbolic link climbs from where the link leads, which folding the text would not
/// see. "" when that folder cannot be reached, and the text is folded instead.
QString pastaReal(const QString& absoluto) {
    const bool comPai =
        absoluto.contains(QLatin1String("/../")) || absoluto.endsWith(QLatin1String("/.."));
    if (!comPai) return {};
    const qsizetype barra = absoluto.lastIndexOf(QLatin1Char('/'));
    if (barra <= 0 || absoluto.mid(barra + 1) == QLatin1String("..")) return {};
    return QFileInfo(absoluto.left(barra)).canonicalFilePath();
}

/// The full path of the name, as the system resolves one: relative to the current directory,
/// with "." and ".." folded and a trailing separator kept; "" when it cannot be resolved.
QString caminhoCompleto(const QString& nome) {
    const QString caminho = QDir::fromNativeSeparators(nome);
    if (caminho.isEmpty()) return {};
    // The current directory is asked for only when the name is relative to it.
    const QString absoluto =
        QDir::isAbsolutePath(caminho) ? caminho : QDir::current().absoluteFilePath(caminho);
    const QString pasta = pastaReal(absoluto);
    if (!pasta.isEmpty() && !caminho.endsWith(QLatin1Char('/')))
        return QDir::toNativeSeparators(pasta + QLatin1Char('/') +
                                        absoluto.mid(absoluto.lastIndexOf(QLatin1Char('/')) + 1));
    QString completo = QDir::cleanPath(absoluto);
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
