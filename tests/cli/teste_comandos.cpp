// The executable's headless commands, run as a real process in a real folder.

#include "Arquivos.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace vvz::teste;

namespace {

// A code of -1 means the program did not start, did not finish within the limit or did not exit
// normally.
struct Saida {
    int codigo = -1;
    QString out, err;
};

Saida executar(const QString& pasta, const QStringList& argumentos) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    // `VVZ_EXECUTAVEL` is the path of the executable under test, given at build time.
    p.start(QStringLiteral(VVZ_EXECUTAVEL), argumentos);
    // An empty Saida keeps `codigo` at -1 for the caller's assertions.
    if (!p.waitForStarted() || !p.waitForFinished(60000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

/// Every entry under the folder with its size and modification time.
QStringList retrato(const QString& pasta) {
    QStringList r;
    QDirIterator it(pasta, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        // The size and modification time are included so that any rewrite shows, not just new or
        // removed entries.
        r << QStringLiteral("%1 %2 %3")
                 .arg(f.filePath())
                 .arg(f.size())
                 .arg(f.lastModified().toMSecsSinceEpoch());
    }
    // Sorting makes the snapshot independent of the order in which the iterator visits entries.
    r.sort();
    return r;
}

}  // namespace

TEST(Comandos, ListInAnEmptyFolderCreatesTheTwoFolders) {
    QTemporaryDir dir;
    const Saida s = executar(dir.path(), {QStringLiteral("--listar")});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    // An empty folder gets exactly the Versoes and Backups folders and nothing else.
    EXPECT_EQ(entradas(dir.path()),
              (QStringList{QStringLiteral("Backups"), QStringLiteral("Versoes")}));
    // PastaInicial is printed as the canonical path, so the expectation uses the canonical path
    // too.
    const QString real = QDir(dir.path()).canonicalPath();
    EXPECT_EQ(
        s.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        (QStringList{
            QStringLiteral("estado\tPastaInicial\t") + real, QStringLiteral("estado\tVersaoSite\t"),
            QStringLiteral("estado\tVersaoSiteOF\t"), QStringLiteral("estado\tVersaoBaixada\t"),
            QStringLiteral("estado\tVersaoBaixadaOF\t"),
            QStringLiteral("estado\tSiteInacessivel\t0"),
            QStringLiteral("estado\tProgramaComLocal0\t0"),
            QStringLiteral("estado\tProgramaComLocal1\t0"),
            QStringLiteral("estado\tProgramaComLocal2\t0"),
            QStringLiteral("estado\tProgramaComLocal3\t0"),
            QStringLiteral("estado\tbotAtualizar\t0"), QStringLiteral("estado\tbotRestaurar\t0"),
            QStringLiteral("estado\tbotDownload\t1")}));
}

TEST(Comandos, ListChangesNothingWhereTheFoldersExist) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Versoes")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Backups/1101100")));
    escrever(dir.filePath(QStringLiteral("Versoes/MAG110123.EXE")), "pacote");
    escrever(dir.filePath(QStringLiteral("Backups/1101100/TALVO.EXE")), "copia");
    // Existing folders and files must come out with the same names, sizes and times.
    const QStringList antes = retrato(dir.path());
    const Saida s = executar(dir.path(), {QStringLiteral("--listar")});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(retrato(dir.path()), antes);
}

TEST(Comandos, AFolderThatCannotBeCreatedEndsWithItsError) {
    QTemporaryDir dir;
    // A file named Versoes blocks the creation of that folder.
    escrever(dir.filePath(QStringLiteral("Versoes")), "um arquivo no lugar da pasta");
    const Saida s = executar(dir.path(), {QStringLiteral("--listar")});
    // The run ends with code 1, the error text goes to stderr with the "aviso" prefix, and nothing
    // is listed on stdout.
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.startsWith(QStringLiteral("aviso: Ocorreu o erro 75 - ")))
        << s.err.toStdString();
    EXPECT_TRUE(s.out.isEmpty());
}

TEST(Comandos, HelpVersionAndUnknownArguments) {
    QTemporaryDir dir;
    const Saida versao = executar(dir.path(), {QStringLiteral("--version")});
    EXPECT_EQ(versao.codigo, 0);
    EXPECT_TRUE(versao.out.contains(QStringLiteral("Versão "))) << versao.out.toStdString();
    const Saida ajuda = executar(dir.path(), {QStringLiteral("--help")});
    EXPECT_EQ(ajuda.codigo, 0);
    EXPECT_TRUE(ajuda.out.contains(QStringLiteral("--listar")));
    const Saida errado = executar(dir.path(), {QStringLiteral("--nada")});
    // An unknown argument exits with 2, and stderr names the argument.
    EXPECT_EQ(errado.codigo, 2);
    EXPECT_TRUE(errado.err.contains(QStringLiteral("--nada")));
    EXPECT_TRUE(entradas(dir.path()).isEmpty());  // only --listar touches the folder
}
