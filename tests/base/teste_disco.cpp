// The file and folder tests every layer shares and the wait they build on, on real files with
// the fast clock.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "base/Disco.h"
#include "base/Espera.h"

#include <gtest/gtest.h>
#include <QFile>

using namespace vvz;
using namespace vvz::teste;

namespace {

// The fixture adds nothing to the shared test environment; `relogio` is the fast clock, so waits
// in seconds pass without real delay.
class Disco : public ::testing::Test, protected AmbienteDeTeste {};

}  // namespace

TEST_F(Disco, FolderAndFileTests) {
    escrever(em(QStringLiteral("a.txt")), "x");
    EXPECT_TRUE(fExistePasta(dir.path()));
    EXPECT_FALSE(fExistePasta(em(QStringLiteral("a.txt"))));
    EXPECT_FALSE(fExistePasta(QString()));
    // The existence test ignores case: "A.TXT" finds "a.txt".
    EXPECT_TRUE(fExisteArquivo(amb, em(QStringLiteral("A.TXT"))));
    // A folder is not a file.
    EXPECT_FALSE(fExisteArquivo(amb, dir.path()));
    EXPECT_GT(interacao.processamentos, 0);  // pending window messages are processed first
}

TEST_F(Disco, DeletionGivesUpAfterFifteenSeconds) {
    const QString ro = em(QStringLiteral("ro.txt"));
    escrever(ro, "x");
    somenteLeitura(ro);
    // A read-only file is still deleted, and at once.
    pExcluirArquivo(amb, ro);
    EXPECT_FALSE(QFile::exists(ro));
    EXPECT_LT(relogio.decorrido(), 1.0);

    const QString exe = em(QStringLiteral("TRM.EXE"));
    // The executable is kept in use, so every deletion attempt fails.
    Processo rodando = Processo::executarComo(exe);
    const double antes = relogio.decorrido();
    pExcluirArquivo(amb, exe);
    EXPECT_TRUE(QFile::exists(exe));
    // Deletion retries for fifteen clock seconds, then gives up and leaves the file.
    EXPECT_GE(relogio.decorrido() - antes, 15.0);
    EXPECT_LT(relogio.decorrido() - antes, 17.0);
}

TEST_F(Disco, WaitLetsTheWindowWorkUntilTheTimeHasPassed) {
    // The window's pending work is processed again and again until 1.5 seconds have passed on the
    // clock, with little overshoot.
    pEsperar(amb, 1.5);
    EXPECT_GE(relogio.decorrido(), 1.5);
    EXPECT_LT(relogio.decorrido(), 1.6);
    EXPECT_GT(interacao.processamentos, 10);
    const double antes = relogio.decorrido();
    // A zero wait returns at once.
    pEsperar(amb, 0);
    EXPECT_LT(relogio.decorrido() - antes, 0.1);
}
