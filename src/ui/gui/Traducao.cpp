#include "Traducao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

namespace vvz::ui {

QString pCarregarTraducaoQt() {
    auto* app = QCoreApplication::instance();
    if (!app) return {};
    const QString executavel = QCoreApplication::applicationDirPath();
    const QStringList pastas{executavel, QDir(executavel).filePath(QStringLiteral("translations")),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // qtbase is the module of the widgets' texts; qt_ is the catalogue that gathers the modules,
    // the one a deployment tool may leave instead.
    const QStringList nomes{QStringLiteral("qtbase_pt_BR.qm"), QStringLiteral("qt_pt_BR.qm")};
    for (const QString& pasta : pastas) {
        for (const QString& nome : nomes) {
            const QString arquivo = QDir(pasta).filePath(nome);
            if (!QFile::exists(arquivo)) continue;
            auto* tradutor = new QTranslator(app);
            if (tradutor->load(arquivo) && QCoreApplication::installTranslator(tradutor))
                return arquivo;
            delete tradutor;
        }
    }
    return {};
}

}  // namespace vvz::ui
