// The locations pane filled from a real database and real folders.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "app/Aplicacao.h"
#include "app/PainelLocais.h"
#include "base/Versoes.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QSignalSpy>

using namespace vvz;
using namespace vvz::teste;

namespace {

// Tests pCarregarLocais, which fills the application's locations tree from a database in a
// temporary folder. The fixture points the application's folders at that folder and makes it the
// current directory, because the pane looks for the database there. criarBanco builds the base and
// registers (program, folder) rows only when a test calls it, so the first test runs with no
// database at all. Each test then checks the tree nodes, the ProgramaComLocal flags and the
// messages captured in interacao.
class PainelDeLocais : public ::testing::Test, protected AplicacaoDeTeste {
protected:
    // The ASSERT in SetUp stops a test when fixarPastas reports an error, so no fill runs against
    // the wrong folders.
    void SetUp() override { ASSERT_FALSE(app.fixarPastas(dir.path()).ocorreu()); }
    // An empty list still creates the base, which gives the password and empty-table tests a
    // database with no rows.
    void criarBanco(const std::vector<std::pair<int, QString>>& locais) {
        criarBase(dir.path());
        registrarLocais(dir.path(), locais);
    }

    // The pane opens the database in the current directory.
    PastaAtual atual{dir.path()};
};

}  // namespace

TEST_F(PainelDeLocais, WithoutDatabaseTheFailureNamesTheStatement) {
    // A stale node and a stale flag are planted before the fill, so the checks below prove that a
    // failed load clears both.
    app.tvLocais().adicionar({}, QStringLiteral("P9"), QStringLiteral("antigo"), 1);
    app.estado().ProgramaComLocal[2] = true;
    // The fill hides the tree and must show it again even when it fails, so exactly two requests
    // are expected, the last one true.
    QSignalSpy visibilidade(&app.tvLocais(), &ModeloArvore::visibilidadePedida);
    pCarregarLocais(app);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    const auto& m = interacao.mensagens.front();
    EXPECT_EQ(m.icone, Icone::aviso);
    // Only the prefix, the file name and the suffix are pinned; the middle is the text the
    // database layer reports.
    EXPECT_TRUE(m.texto.startsWith(QStringLiteral("Ocorreu o erro 3024 - ")))
        << m.texto.toStdString();
    EXPECT_TRUE(m.texto.contains(QStringLiteral("Vuveruzarav.mdb")));
    EXPECT_TRUE(m.texto.endsWith(QStringLiteral(" - Linha: 90"))) << m.texto.toStdString();
    EXPECT_TRUE(app.tvLocais().nos().empty());
    // A value-initialised std::array<bool, 4> is all false, so every flag was reset, including
    // index 2 set above.
    EXPECT_EQ(app.estado().ProgramaComLocal, (std::array<bool, 4>{}));
    ASSERT_EQ(visibilidade.count(), 2);  // hidden while filling, shown again after the failure
    EXPECT_TRUE(visibilidade.last().at(0).toBool());
}

TEST_F(PainelDeLocais, WrongPasswordIsReportedTheSameWay) {
    criarBanco({});
    // Writing the ini after the base exists and reloading amb.config leaves a real database that
    // only the password fails to open.
    escrever(dir.filePath(QStringLiteral("Vuveruzarav.ini")), "[Base]\nSenha=errada\n");
    amb.config = Configuracao::carregar(dir.path());
    pCarregarLocais(app);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens.front().texto,
              QStringLiteral("Ocorreu o erro 3031 - Senha inválida. - Linha: 90"));
}

TEST_F(PainelDeLocais, EmptyTableGivesAnEmptyPane) {
    criarBanco({});
    pCarregarLocais(app);
    EXPECT_TRUE(interacao.mensagens.empty());
    EXPECT_TRUE(app.tvLocais().nos().empty());
    EXPECT_EQ(app.estado().ProgramaComLocal, (std::array<bool, 4>{}));
}

TEST_F(PainelDeLocais, GroupsCheckedAndExpandedWithoutRaisingCheckEvents) {
    QDir(dir.path()).mkpath(QStringLiteral("z"));
    QDir(dir.path()).mkpath(QStringLiteral("a"));
    // Keys are F, the program digit and a four-digit code. The expected list puts F20002 ("a/")
    // before F20001 ("z"), so leaves under a program follow the folder, not the code.
    criarBanco({{2, dir.filePath(QStringLiteral("z"))},
                {2, dir.filePath(QStringLiteral("a/"))},
                {0, dir.filePath(QStringLiteral("z"))}});
    // Checking nodes during a fill must not count as operator clicks.
    QSignalSpy cliques(&app.tvLocais(), &ModeloArvore::marcadoPeloOperador);
    pCarregarLocais(app);
    QStringList chaves;
    for (const auto* n : app.tvLocais().nos()) {
        chaves << n->chave;
        EXPECT_TRUE(n->marcado) << n->chave.toStdString();
        EXPECT_EQ(n->expandido, n->chave.startsWith(QLatin1Char('P')));
    }
    EXPECT_EQ(chaves,
              (QStringList{QStringLiteral("P0"), QStringLiteral("F00003"), QStringLiteral("P2"),
                           QStringLiteral("F20002"), QStringLiteral("F20001")}));
    EXPECT_EQ(cliques.count(), 0);
    // Indexes 0 and 2 are true because P0 and P2 got locations.
    EXPECT_EQ(app.estado().ProgramaComLocal, (std::array<bool, 4>{true, false, true, false}));

    // Filling again starts from an empty pane.
    pCarregarLocais(app);
    // Five nodes, not ten: a second fill clears the tree before adding.
    EXPECT_EQ(app.tvLocais().nos().size(), 5u);
}
