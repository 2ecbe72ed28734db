// The stored user theme on a real suite database through the shared data-access layer, its
// loading rules and warning, and the themes the theme menu offers by the resource files present.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "app/BaseSuite.h"
#include "app/TemaUsuario.h"
#include "data/Camada_BaseDados.h"
#include "engine/Banco.h"

#include <gtest/gtest.h>
#include <QDir>

using namespace vvz;
using namespace vvz::teste;
using namespace vvz::ui;

namespace {

// Each test gets a fresh temporary folder holding a newly created suite database, kept open as the
// shared data-access layer by `base`. The inherited AmbienteDeTeste supplies the `amb`, `dir`,
// `em`, `escrever` and `interacao` members used here.
class TemaUsuario : public ::testing::Test, protected AmbienteDeTeste {
protected:
    void SetUp() override {
        // The start folder must point at the temporary folder before `definir` runs, so that
        // "suite.mdb" is resolved inside it; `em` builds paths under that same folder.
        amb.estado.PastaInicial = dir.path();
        // `definir` returns an Erro that is false on success. The true argument lets it create the
        // file: the BaseSuite test shows that with false, a missing file is an error and nothing
        // is created.
        ASSERT_FALSE(base.definir(amb, QStringLiteral("suite.mdb"), true));
    }

    /// Runs SQL on the suite file behind the layer's back, values bound.
    void executarNaBase(const QString& sql, const QVariantList& valores = {}) {
        // This opens a connection of its own with the suite password, apart from the shared layer,
        // so tests can change or drop the table underneath the code being tested.
        Erro erro;
        auto banco =
            motor::abrirArquivo(em(QStringLiteral("suite.mdb")), amb.config.senhaSuite(), erro);
        ASSERT_TRUE(banco) << erro.descricao.toStdString();
        // The values bind to the `?` placeholders in order.
        ASSERT_FALSE(banco->executar(sql, valores)) << sql.toStdString();
    }
    void guardar(int codigo, const QVariant& tema) {
        // The theme is bound before the code to match the order of the placeholders; a code with
        // no row updates nothing.
        executarNaBase(QStringLiteral("UPDATE Tabela_Fun SET TemaTalvo = ? WHERE Codigo = ?"),
                       {tema, codigo});
    }
    void recurso(const char* nome) {
        // Only the file's name matters to the code being tested. Tests pass names in mixed case
        // ("office2013.DLL", "OFFICE2010.DLL") to show that the lookup ignores case.
        QDir(dir.path()).mkpath(QStringLiteral("Dlls"));
        escrever(em(QStringLiteral("Dlls/") + QLatin1String(nome)), "recurso");
    }

    // This owns the shared layer for the fixture's lifetime; the BaseSuite test shows
    // `fCamadaCompartilhada` becomes null once its owner is destroyed.
    BaseSuiteDefinida base;
};

}  // namespace

// User 7 has a theme, while user 8 stores 0 and user 9 stores NULL; the test expects these last
// two to read the same as a user who does not exist.
TEST_F(TemaUsuario, ReadsTheStoredThemeWithTheDefaultRule) {
    executarNaBase(
        QStringLiteral("INSERT INTO Tabela_Fun (Codigo, Nome, TemaTalvo) VALUES "
                       "(7, 'Sete', 2895), (8, 'Oito', 0), (9, 'Nove', NULL)"));
    // User 0 already exists in a new suite file (the BaseSuite test writes to it), so this UPDATE
    // finds a row.
    guardar(0, 2890);
    // `semPadrao` is the expected result with the default flag off and `comPadrao` with it on.
    // With the flag on, "nothing stored" becomes 2899 instead of 0.
    const struct {
        const char* codigo;
        std::int32_t semPadrao, comPadrao;
    } casos[] = {
        {"0", 2890, 2890},
        {"", 2890, 2890},
        {" 7 ", 2895, 2895},
        {"8", 0, 2899},
        {"9", 0, 2899},
        {"42", 0, 2899},
        {"-1", 0, 2899},
        // Only a whole number reaches the SQL: anything else is no user at all.
        {"0 OR 1=1", 0, 2899},
        {"7; DROP TABLE Tabela_Fun", 0, 2899},
        {"7a", 0, 2899},
        {"99999999999", 0, 2899},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(fLerTemaUsuario(QString::fromUtf8(c.codigo), false), c.semPadrao);
        // The same code is read twice, so one table checks both branches of the default rule.
        EXPECT_EQ(fLerTemaUsuario(QString::fromUtf8(c.codigo), true), c.comPadrao);
    }
    EXPECT_EQ(fLerTemaUsuario(QStringLiteral("7"), false), 2895);  // the table is still there
    // Reading never shows a message, not even for unknown or rejected codes.
    EXPECT_TRUE(interacao.mensagens.empty());
}

TEST_F(TemaUsuario, AFailedReadCountsAsNoThemeStored) {
    guardar(0, 2890);
    // This removes the table behind the layer's back, so the next read fails inside the shared
    // layer.
    executarNaBase(QStringLiteral("DROP TABLE Tabela_Fun"));
    EXPECT_EQ(fLerTemaUsuario(QStringLiteral("0"), false), 0);
    EXPECT_EQ(fLerTemaUsuario(QStringLiteral("0"), true), 2899);
    EXPECT_TRUE(interacao.mensagens.empty());
    // With the layer released, no database is open at all, yet reading still gives the default and
    // does not fail.
    pLiberarCamadaCompartilhada();
    EXPECT_EQ(fLerTemaUsuario(QStringLiteral("0"), true), 2899);
}

TEST_F(TemaUsuario, WritesTheThemeAndSaysWhenNothingWasStored) {
    // An Erro that is false means the row was written; reading it back gives the same value.
    EXPECT_FALSE(pGravarTemaUsuario(0, 2897));
    EXPECT_EQ(fLerTemaUsuario(QStringLiteral("0"), false), 2897);

    // An UPDATE that matches no row is reported as an error naming the code; it is not a silent
    // success.
    const Erro desconhecido = pGravarTemaUsuario(42, 2897);
    EXPECT_TRUE(desconhecido);
    EXPECT_EQ(desconhecido.descricao,
              QStringLiteral("O tema não foi gravado: não há usuário com o código 42."));

    executarNaBase(QStringLiteral("DROP TABLE Tabela_Fun"));
    const Erro falha = pGravarTemaUsuario(0, 2890);
    EXPECT_TRUE(falha);
    EXPECT_TRUE(falha.descricao.startsWith(QStringLiteral("O tema não foi gravado: ")))
        << falha.descricao.toStdString();

    pLiberarCamadaCompartilhada();
    // Writing with no shared layer is an error, which differs from reading, where a missing layer
    // just means no theme.
    EXPECT_TRUE(pGravarTemaUsuario(0, 2890));
}

TEST_F(TemaUsuario, AStoredThemeWithoutItsResourceFallsBackWithTheWarning) {
    guardar(0, 2895);
    int aplicacoes = 0;
    // The callback counts how often a theme is applied. It takes the theme by reference and hands
    // it on to `fEscolherTema`.
    const auto aplicar = [&](std::int32_t& tema) {
        ++aplicacoes;
        fEscolherTema(amb, tema);
    };
    pCarregarTemaUsuario(amb, aplicar);
    // Stored 2895 lacks its resource file, so 2902 is applied instead, and one warning names both
    // the configured theme and the one loaded.
    EXPECT_EQ(globaisTema().TemaAtual, 2902);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    const QString& aviso = interacao.mensagens[0].texto;
    EXPECT_EQ(interacao.mensagens[0].icone, Icone::aviso);
    EXPECT_EQ(aviso, QStringLiteral("Não foi possível carregar o tema CONFIGURADO [Azul 2010], não "
                                    "foi encontrado o aquivo Office2010.dll na pasta DLLs, foi "
                                    "carregado o tema [Azul 2003] que estava disponível."));

    // With its resource the stored theme applies silently; once current, nothing happens.
    interacao.mensagens.clear();
    // TemaAtual is reset so the next load does not see 2895 as already current.
    globaisTema().TemaAtual = 0;
    recurso("Office2010.dll");
    pCarregarTemaUsuario(amb, aplicar);
    EXPECT_EQ(globaisTema().TemaAtual, 2895);
    // Only the two loads that applied a theme called the callback.
    EXPECT_EQ(aplicacoes, 2);
    // Now the stored theme equals TemaAtual, so the callback is skipped and nothing is shown.
    pCarregarTemaUsuario(amb, aplicar);
    EXPECT_EQ(aplicacoes, 2);
    EXPECT_TRUE(interacao.mensagens.empty());
}

TEST_F(TemaUsuario, NoStoredThemeGivesTheWhiteThemeOrTheDefaultsWarning) {
    // The new suite file stores no theme for user 0, so loading takes the default 2899.
    const auto aplicar = [&](std::int32_t& tema) { fEscolherTema(amb, tema); };
    pCarregarTemaUsuario(amb, aplicar);
    // The default's resource is missing, so the same 2902 fallback applies, with a warning that
    // names the default rather than a configured theme.
    EXPECT_EQ(globaisTema().TemaAtual, 2902);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens[0].texto,
              QStringLiteral("Não foi possível carregar o tema PADRÃO [Branco 2013], não foi "
                             "encontrado o aquivo Office2013.dll na pasta DLLs, foi carregado o "
                             "tema [Azul 2003] que estava disponível."));

    interacao.mensagens.clear();
    globaisTema().TemaAtual = 0;
    // The file name's case differs from the one in the warning, yet it is found and 2899 applies
    // without a message.
    recurso("office2013.DLL");
    pCarregarTemaUsuario(amb, aplicar);
    EXPECT_EQ(globaisTema().TemaAtual, 2899);
    EXPECT_TRUE(interacao.mensagens.empty());
}

TEST_F(TemaUsuario, TheMenuOffersTheThemesOfTheResourcesPresentInOrder) {
    // With no resource files, only 2903 is offered.
    EXPECT_EQ(fTemasDoMenu(amb), std::vector<std::int32_t>{2903});
    recurso("Office2007.dll");
    // The second resource's themes are inserted after 2903 and ahead of the first resource's
    // group, so the order does not follow the order in which the files were created.
    EXPECT_EQ(fTemasDoMenu(amb), (std::vector<std::int32_t>{2903, 2892, 2891, 2890, 2893}));
    recurso("OFFICE2010.DLL");
    recurso("Office2013.dll");
    EXPECT_EQ(fTemasDoMenu(amb),
              (std::vector<std::int32_t>{2903, 2899, 2897, 2896, 2895, 2892, 2891, 2890, 2893}));
}

// A new file gets a layer whose MinhaUN is 1, and the write to user 0 succeeds, which shows that
// user 0 exists.
TEST(BaseSuite, ANewSuiteFileHasUserZeroAndIsNeverOverwritten) {
    AmbienteDeTeste a;
    a.amb.estado.PastaInicial = a.dir.path();
    {
        BaseSuiteDefinida base;
        ASSERT_FALSE(base.definir(a.amb, QStringLiteral("nova.mdb"), true));
        EXPECT_EQ(base.arquivo(), a.em(QStringLiteral("nova.mdb")));
        ASSERT_NE(fCamadaCompartilhada(), nullptr);
        EXPECT_EQ(fCamadaCompartilhada()->MinhaUN, 1);
        EXPECT_FALSE(pGravarTemaUsuario(0, 2896));
    }
    // Leaving the scope destroys `base` and releases the layer with it.
    EXPECT_EQ(fCamadaCompartilhada(), nullptr);  // released with its owner
    // A true Erro means creation refused the existing file; the theme 2896 read back below shows
    // it was not overwritten.
    EXPECT_TRUE(fCriarBaseSuite(a.em(QStringLiteral("nova.mdb")), a.amb.config.senhaSuite()));

    BaseSuiteDefinida outra;
    ASSERT_FALSE(outra.definir(a.amb, QStringLiteral("nova.mdb"), false));
    EXPECT_EQ(fLerTemaUsuario(QStringLiteral("0"), false), 2896);
    BaseSuiteDefinida ausente;
    // With the create flag off, a missing file is an error and is not created.
    EXPECT_TRUE(ausente.definir(a.amb, QStringLiteral("ausente.mdb"), false));
    EXPECT_FALSE(QFileInfo::exists(a.em(QStringLiteral("ausente.mdb"))));
}
