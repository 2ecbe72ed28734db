// The theme commands of the executable, run as a real process in a real folder: the theme
// menu's entries and the stored theme of a suite database after the loading rules.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "Executavel.h"
#include "app/BaseSuite.h"
#include "engine/Banco.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

using namespace vvz;
using namespace vvz::teste;

namespace {

// Creates the Dlls subfolder if needed and writes a file of that name into it. The contents don't
// matter to these tests, only the file's presence: the first test expects the lower-case
// office2010.dll to bring in the 2010 entries just as the capitalised names bring in theirs.
void recurso(const QTemporaryDir& dir, const char* nome) {
    QDir(dir.path()).mkpath(QStringLiteral("Dlls"));
    escrever(dir.filePath(QStringLiteral("Dlls/") + QLatin1String(nome)), "recurso");
}

/// A suite database in the folder with that theme stored for user 0 (a null QVariant: none).
void baseComTema(const QTemporaryDir& dir, const QVariant& tema) {
    // The database sits at a fixed name in the folder, which is the name the theme tests pass to
    // --tema-usuario.
    const QString arquivo = dir.filePath(QStringLiteral("suite.mdb"));
    const QString senha = Configuracao().senhaSuite();
    // A false result means success here. An ASSERT inside this void helper returns only from the
    // helper, so the calling test goes on and fails later on what it reads.
    ASSERT_FALSE(fCriarBaseSuite(arquivo, senha));
    Erro erro;
    // The database is opened with the same password it was created with.
    auto banco = motor::abrirArquivo(arquivo, senha, erro);
    ASSERT_TRUE(banco);
    // The statement runs with the variant as its one bound value, so a null QVariant stores NULL,
    // the case of a user with no theme.
    ASSERT_FALSE(banco->executar(
        QStringLiteral("UPDATE Tabela_Fun SET TemaTalvo = ? WHERE Codigo = 0"), {tema}));
}

}  // namespace

// With no Dlls folder, the menu holds only the one entry that needs no resource. With three
// resource files present, it holds nine lines, and the test fixes both their order and their
// codes.
TEST(ComandosTemas, TheThemeMenusEntriesByTheResourcesPresent) {
    QTemporaryDir dir;
    // Each run is a separate process whose working folder is the temporary one, so the Dlls folder
    // it looks for is dir/Dlls.
    Execucao s = executar(dir.path(), {QStringLiteral("--temas")});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.out, QStringLiteral("tema\t2903\tAzul 2003\n"));

    recurso(dir, "office2010.dll");
    recurso(dir, "Office2013.dll");
    recurso(dir, "Office2007.dll");
    // The same folder now holds the 2010, 2013 and 2007 resources, so the entries of all three
    // appear.
    s = executar(dir.path(), {QStringLiteral("--temas")});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.out, QStringLiteral("tema\t2903\tAzul 2003\ntema\t2899\tBranco 2013\n"
                                    "tema\t2897\tPreto 2010\ntema\t2896\tPrata 2010\n"
                                    "tema\t2895\tAzul 2010\ntema\t2892\tPreto 2007\n"
                                    "tema\t2891\tPrata 2007\ntema\t2890\tAzul 2007\n"
                                    "tema\t2893\tAqua 2007\n"));
    EXPECT_TRUE(s.err.isEmpty()) << s.err.toStdString();
}

// A stored theme whose resource is missing still exits with 0: the fallback theme is printed and
// the reason goes to standard error as a warning. Once the resource exists, the stored theme
// itself is printed with no warning. A NULL theme with only the 2013 resource present gives the
// 2013 theme.
TEST(ComandosTemas, TheStoredThemeAfterTheLoadingRules) {
    QTemporaryDir dir;
    // 2895 is the code the menu test lists as Azul 2010, whose resource is not present yet.
    baseComTema(dir, 2895);
    const QStringList argumentos{QStringLiteral("--tema-usuario"), QStringLiteral("suite.mdb")};
    Execucao s = executar(dir.path(), argumentos);
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.out, QStringLiteral("tema\t2902\tAzul 2003\n"));
    EXPECT_EQ(s.err.trimmed(),
              QStringLiteral("aviso: Não foi possível carregar o tema CONFIGURADO [Azul 2010], não "
                             "foi encontrado o aquivo Office2010.dll na pasta DLLs, foi carregado "
                             "o tema [Azul 2003] que estava disponível."));

    recurso(dir, "Office2010.dll");
    s = executar(dir.path(), argumentos);
    EXPECT_EQ(s.out, QStringLiteral("tema\t2895\tAzul 2010\n"));
    EXPECT_TRUE(s.err.isEmpty()) << s.err.toStdString();

    // A second folder holds a database whose theme is NULL, with neither the stored theme's
    // resource nor the first database beside it.
    QTemporaryDir semTema;
    baseComTema(semTema, QVariant());
    recurso(semTema, "Office2013.dll");
    s = executar(semTema.path(), argumentos);
    EXPECT_EQ(s.out, QStringLiteral("tema\t2899\tBranco 2013\n"));
}

// Exit code 1 is a failure to do the command, and 2 is bad usage. A missing database must also not
// be created as a side effect of trying to open it.
TEST(ComandosTemas, AMissingDatabaseAndAMisplacedBaseOptionAreRefused) {
    QTemporaryDir dir;
    Execucao s =
        executar(dir.path(), {QStringLiteral("--tema-usuario"), QStringLiteral("ausente.mdb")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.out.isEmpty());
    EXPECT_TRUE(s.err.startsWith(
        QStringLiteral("erro: Não foi possível abrir a base de dados ausente.mdb.")))
        << s.err.toStdString();
    // Opening the missing file must leave nothing behind in the folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("ausente.mdb"))));

    s = executar(dir.path(),
                 {QStringLiteral("--temas"), QStringLiteral("--base"), QStringLiteral("x.mdb")});
    // --base is refused after --temas as an unknown argument, not silently ignored.
    EXPECT_EQ(s.codigo, 2);
    EXPECT_TRUE(s.err.contains(QStringLiteral("argumento desconhecido: --base")));
    // --tema-usuario without its file name is a usage error as well.
    s = executar(dir.path(), {QStringLiteral("--tema-usuario")});
    EXPECT_EQ(s.codigo, 2);
}
