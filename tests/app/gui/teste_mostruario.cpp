// The showcase window (offscreen) on a real suite database in a temporary start folder: the
// theme menu by the resources present, a theme chosen, applied and stored, the stored theme's
// warning, and notifications stacked by the button.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "app/TemaUsuario.h"
#include "app/gui/Mostruario.h"
#include "data/Camada_BaseDados.h"
#include "engine/Banco.h"
#include "ui/gui/Avisos.h"
#include "ui/gui/BarraCadastro.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace vvz;
using namespace vvz::teste;
using namespace vvz::ui;

namespace {

// Fixture for the showcase window, with amb's start folder set to the temporary dir.
class MostruarioTeste : public ::testing::Test, protected AmbienteDeTeste {
protected:
    void SetUp() override { amb.estado.PastaInicial = dir.path(); }
    void TearDown() override {
        // Closes every warning popup still open, so popups from one test do not show up in the
        // next test's fPopupsAviso.
        for (PopupControl* p : fPopupsAviso()) p->Close();
    }
    // Writes a placeholder file under Dlls. The theme menu follows which files are there: none
    // gives only Azul 2003, and the three in the second test give nine themes.
    void recurso(const char* nome) {
        QDir(dir.path()).mkpath(QStringLiteral("Dlls"));
        escrever(em(QStringLiteral("Dlls/") + QLatin1String(nome)), "recurso");
    }
    // Lists each menu control as "Id text", in the menu's order.
    QStringList temasDoMenu(const Mostruario& m) {
        QStringList r;
        for (const ControleBarra* c : m.menuTemas()->CommandBar()->Controls())
            r << QStringLiteral("%1 %2").arg(c->Id()).arg(c->text());
        return r;
    }
};

}  // namespace

TEST_F(MostruarioTeste, WithoutResourcesTheMenuOffersOnlyAzul2003) {
    Mostruario m(amb);
    ASSERT_TRUE(m.carregar(QStringLiteral("suite.mdb")));
    EXPECT_TRUE(QFileInfo::exists(em(QStringLiteral("suite.mdb"))));
    EXPECT_EQ(temasDoMenu(m), QStringList{QStringLiteral("2903 Azul 2003")});
    // No theme stored and no white theme's resource: the default's warning.
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_TRUE(interacao.mensagens[0].texto.contains(QStringLiteral("PADRÃO [Branco 2013]")));
    EXPECT_EQ(globaisTema().TemaAtual, 2902);
}

TEST_F(MostruarioTeste, AChosenThemeIsAppliedAndStoredForUserZero) {
    recurso("Office2013.dll");
    recurso("Office2010.dll");
    recurso("Office2007.dll");
    Mostruario m(amb);
    ASSERT_TRUE(m.carregar(QStringLiteral("suite.mdb")));
    // With the 2013 resource present there is no warning, and 2899, shown as Branco 2013, is
    // current.
    EXPECT_TRUE(interacao.mensagens.empty());
    EXPECT_EQ(globaisTema().TemaAtual, 2899);
    EXPECT_EQ(temasDoMenu(m), (QStringList{
                                  QStringLiteral("2903 Azul 2003"),
                                  QStringLiteral("2899 Branco 2013"),
                                  QStringLiteral("2897 Preto 2010"),
                                  QStringLiteral("2896 Prata 2010"),
                                  QStringLiteral("2895 Azul 2010"),
                                  QStringLiteral("2892 Preto 2007"),
                                  QStringLiteral("2891 Prata 2007"),
                                  QStringLiteral("2890 Azul 2007"),
                                  QStringLiteral("2893 Aqua 2007"),
                              }));
    EXPECT_EQ(m.barras()->VisualTheme(), 12);

    // Triggering the action for 2897 applies it to the bars, stores it for user "0" and updates
    // lblTema.
    m.menuTemas()->CommandBar()->FindControl(2897)->trigger();
    EXPECT_EQ(globaisTema().TemaAtual, 2897);
    EXPECT_EQ(m.barras()->VisualTheme(), 6);
    EXPECT_EQ(fLerTemaUsuario(QStringLiteral("0"), false), 2897);
    EXPECT_TRUE(m.findChild<QLabel*>(QStringLiteral("lblTema"))
                    ->text()
                    .startsWith(QStringLiteral("Tema: Preto 2010 (2897)")));
    EXPECT_TRUE(interacao.mensagens.empty());
}

TEST_F(MostruarioTeste, AStoredThemeWithoutItsResourceShowsTheWarning) {
    // A false result from fCriarBaseSuite is taken as success. The base is created before the
    // window, so the stored theme can be written first.
    ASSERT_FALSE(fCriarBaseSuite(em(QStringLiteral("suite.mdb")), amb.config.senhaSuite()));
    {
        Erro erro;
        auto banco =
            motor::abrirArquivo(em(QStringLiteral("suite.mdb")), amb.config.senhaSuite(), erro);
        ASSERT_TRUE(banco);
        // Stores 2895, shown as Azul 2010 in the earlier menu, for user 0, while no Office2010.dll
        // exists.
        ASSERT_FALSE(banco->executar(
            QStringLiteral("UPDATE Tabela_Fun SET TemaTalvo = ? WHERE Codigo = 0"), {2895}));
    }
    Mostruario m(amb);
    ASSERT_TRUE(m.carregar(QStringLiteral("suite.mdb")));
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    const QString& aviso = interacao.mensagens[0].texto;
    EXPECT_EQ(interacao.mensagens[0].icone, Icone::aviso);
    // The warning names the configured theme, its missing resource and Azul 2003.
    for (const char* parte : {"CONFIGURADO", "[Azul 2010]", "Office2010.dll", "[Azul 2003]"})
        EXPECT_TRUE(aviso.contains(QLatin1String(parte))) << parte;
    // The current theme becomes 2902 here too, and the bars take VisualTheme 1.
    EXPECT_EQ(globaisTema().TemaAtual, 2902);
    EXPECT_EQ(m.barras()->VisualTheme(), 1);
}

TEST_F(MostruarioTeste, TheButtonStacksNotifications) {
    Mostruario m(amb);
    // An empty name loads no database, which is why fCamadaCompartilhada is null below.
    ASSERT_TRUE(m.carregar({}));
    m.show();
    auto* botao =
        m.findChild<QToolButton*>(QStringLiteral("botBarra_%1").arg(Mostruario::kIdMostrarAviso));
    ASSERT_NE(botao, nullptr);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(botao, Qt::LeftButton);
    const std::vector<PopupControl*> popups = fPopupsAviso();
    ASSERT_EQ(popups.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(popups[i]->State(), 2);
        if (i > 0) {
            // Each new popup sits 96 pixels above the one before, so they stack upward.
            EXPECT_EQ(popups[i]->Position().y(), popups[i - 1]->Position().y() - 96);
        }
    }
    // Item 1 of the third popup carries its count.
    EXPECT_TRUE(popups[2]->Items()[1]->Caption().startsWith(QStringLiteral("Aviso número 3")));
    // Without a database the choice is applied but not stored.
    EXPECT_EQ(fCamadaCompartilhada(), nullptr);
    // Without a database, the choice is applied and no message is raised.
    m.menuTemas()->CommandBar()->FindControl(2903)->trigger();
    EXPECT_EQ(globaisTema().TemaAtual, 2903);
    EXPECT_TRUE(interacao.mensagens.empty());
}

int main(int argc, char** argv) {
    // The offscreen platform is used unless the environment already names one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
