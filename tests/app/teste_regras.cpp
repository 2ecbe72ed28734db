// The selection rules on panes laid out as the fills leave them.

#include "AmbienteDeTeste.h"
#include "app/Aplicacao.h"
#include "app/Regras.h"

#include <gtest/gtest.h>
#include <algorithm>

using namespace vvz;
using vvz::teste::AplicacaoDeTeste;

namespace {

// Tests the Regras functions that enable update and restore against panes built by hand as the
// fills leave them. PaineisMontados adds program nodes keyed P plus the index and location leaves
// keyed F, the program and a four-digit code, with a version text before " - /srv/loja". It also
// adds a Baixado group of packages keyed by program index and one backup version whose four files
// are checked on request, then sets the downloaded versions. Tests run a rule or click a box
// through setData and read the flags and reasons in estado().
struct Local {
    int programa;
    int codigo;
    const char* versao;  // the version text of the leaf ("Ausente" for none)
    int imagem;
    bool marcado;
};

// Names by program index 0 to 3; nodes and packages index this array, so programa must stay below
// 4.
const char* const kNomes[] = {"Magnus", "TRM", "BLC", "Talvo OF"};

/// The panes as the fills leave them: locations, packages of the newest downloaded versions,
/// checked backups.
struct PaineisMontados : AplicacaoDeTeste {
    PaineisMontados(const std::vector<Local>& locais, const std::vector<int>& pacotes,
                    const QString& baixada, const QString& baixadaOF,
                    const std::vector<int>& backupsMarcados = {}) {
        ModeloArvore& l = app.tvLocais();
        for (const Local& x : locais) {
            const QString p = QStringLiteral("P%1").arg(x.programa);
            // A program node is added once, on its first location, with the image set to the index
            // plus one.
            if (!l.no(p))
                l.adicionar({}, p, QString::fromLatin1(kNomes[x.programa]), x.programa + 1);
            // Program 0 with code 2 becomes F00002, the key the tests click.
            auto* f = l.adicionar(
                p, QStringLiteral("F%1%2").arg(x.programa).arg(x.codigo, 4, 10, QLatin1Char('0')),
                QString::fromLatin1(x.versao) + QStringLiteral(" - /srv/loja"), x.imagem);
            l.definirMarcado(f, x.marcado);
            // The program node is checked after every leaf, even an unchecked one;
            // RestoreRuleAndClicks unchecks P0 by hand.
            l.definirMarcado(l.no(p), true);
        }
        ModeloArvore& v = app.tvVersoes();
        v.adicionar({}, QStringLiteral("PSITEMAG"), QStringLiteral("Site, Talvo 11.01.023"), 7);
        v.adicionar({}, QStringLiteral("PGRUPO"), QStringLiteral("Baixado"), 5);
        // Packages go only under PGRUPO, each keyed by its program index as text.
        for (int p : pacotes)
            v.adicionar(QStringLiteral("PGRUPO"), QString::number(p),
                        QString::fromLatin1(kNomes[p]), p + 1);
        ModeloArvore& b = app.tvBackups();
        b.adicionar({}, QStringLiteral("P00"), QStringLiteral("Versão 11.01.100"), 6);
        for (int p = 0; p < 4; ++p) {
            auto* f = b.adicionar(QStringLiteral("P00"), QStringLiteral("F000%1").arg(p),
                                  QString::fromLatin1(kNomes[p]), p + 1);
            // Only files whose program is listed in backupsMarcados start checked; by default none
            // are.
            b.definirMarcado(f, std::find(backupsMarcados.begin(), backupsMarcados.end(), p) !=
                                    backupsMarcados.end());
        }
        app.estado().VersaoBaixada = baixada;
        app.estado().VersaoBaixadaOF = baixadaOF;
    }
};

}  // namespace

TEST(Regras, UpdateRule) {
    // "igual ao baixado" pairs the leaf "11.01.123" with the download "110123". Image 9 marks a
    // location in use (see the last test), so two Magnus leaves refuse the update. "Ausente"
    // passes. An unchecked leaf one minor version back refuses, while one in the same minor
    // version does not.
    const struct {
        const char* caso;
        std::vector<Local> locais;
        std::vector<int> pacotes;
        const char *baixada, *baixadaOF;
        bool atualizar;
    } casos[] = {
        {"igual ao baixado", {{0, 1, "11.01.123", 8, true}}, {0}, "110123", "", true},
        {"mais novo que o baixado", {{0, 1, "11.01.123", 8, true}}, {0}, "110122", "", false},
        {"um local em uso",
         {{0, 1, "11.01.100", 8, true}, {0, 2, "11.01.100", 9, true}},
         {0},
         "110123",
         "",
         false},
        {"ausente passa", {{0, 1, "Ausente", 8, true}}, {0}, "110123", "", true},
        {"sem pacote do programa", {{1, 1, "11.01.100", 8, true}}, {0}, "110123", "", false},
        {"nenhum marcado", {{0, 1, "11.01.100", 8, false}}, {0}, "110123", "", false},
        {"desmarcado uma menor atrás",
         {{0, 1, "11.01.100", 8, true}, {0, 2, "11.00.050", 8, false}},
         {0},
         "110123",
         "",
         false},
        {"desmarcado na mesma menor",
         {{0, 1, "11.01.100", 8, true}, {0, 2, "11.01.010", 8, false}},
         {0},
         "110123",
         "",
         true},
        {"OF desmarcado com outra maior",
         {{0, 1, "11.01.100", 8, true}, {3, 2, "10.09.100", 8, false}},
         {0, 3},
         "110123",
         "1101123",
         false},
        {"OF marcado sem pacote OF",
         {{0, 1, "11.01.100", 8, true}, {3, 2, "11.01.100", 8, true}},
         {0},
         "110123",
         "1101123",
         false},
        {"OF marcado com pacote OF", {{3, 2, "11.01.100", 8, true}}, {3}, "", "1101123", true},
    };
    for (const auto& c : casos) {
        // Each case gets a fresh application, so no pane or flag carries over between cases.
        PaineisMontados s(c.locais, c.pacotes, QString::fromLatin1(c.baixada),
                          QString::fromLatin1(c.baixadaOF));
        QString motivo;
        EXPECT_EQ(fPodeAtualizar(s.app, &motivo), c.atualizar) << c.caso;
        // motivo is filled exactly when the update is refused.
        EXPECT_EQ(motivo.isEmpty(), c.atualizar) << c.caso << ": " << motivo.toStdString();
        pHabilitarAtualizar(s.app);
        // pHabilitarAtualizar stores the same verdict in botAtualizar.
        EXPECT_EQ(s.app.estado().botAtualizar, c.atualizar) << c.caso;
    }
}

TEST(Regras, RestoreRuleAndClicks) {
    // Only the TRM location is checked, and there are no packages or downloaded versions.
    PaineisMontados s({{1, 1, "11.01.100", 8, true}, {0, 2, "11.01.100", 8, false}}, {}, "", "");
    s.app.tvLocais().definirMarcado(s.app.tvLocais().no(QStringLiteral("P0")), false);
    pHabilitarRestaurar(s.app);
    // No backup is checked, so restore is off.
    EXPECT_FALSE(s.app.estado().botRestaurar);
    ModeloArvore& b = s.app.tvBackups();
    // clicar changes the check through setData with CheckStateRole, as a click in a view does, and
    // the rules are expected to react to it.
    auto clicar = [](ModeloArvore& m, const QString& chave, bool marcar) {
        m.setData(m.indice(m.no(chave)), marcar ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    };
    clicar(b, QStringLiteral("F0001"), true);  // the TRM backup
    // Checking the TRM backup, which matches the checked TRM location, enables restore and checks
    // its version node.
    EXPECT_TRUE(s.app.estado().botRestaurar);
    EXPECT_TRUE(b.no(QStringLiteral("P00"))->marcado);
    clicar(b, QStringLiteral("F0001"), false);
    EXPECT_FALSE(s.app.estado().botRestaurar);
    EXPECT_FALSE(b.no(QStringLiteral("P00"))->marcado);
    // Checking the version node checks all four files under it.
    clicar(b, QStringLiteral("P00"), true);  // a version node sets all its files
    for (const auto* n : b.nos()) EXPECT_TRUE(n->marcado);

    // Locations: a program node sets all its locations; the last unchecked location unchecks it.
    ModeloArvore& l = s.app.tvLocais();
    clicar(l, QStringLiteral("P0"), true);
    EXPECT_TRUE(l.no(QStringLiteral("F00002"))->marcado);
    clicar(l, QStringLiteral("F00002"), false);
    // Unchecking the only Magnus location unchecks P0; checking it again checks P0.
    EXPECT_FALSE(l.no(QStringLiteral("P0"))->marcado);
    clicar(l, QStringLiteral("F00002"), true);
    EXPECT_TRUE(l.no(QStringLiteral("P0"))->marcado);
}

TEST(Regras, ControlsAroundARunKeepDownloadOffWithoutSite) {
    PaineisMontados s({{0, 1, "11.01.100", 8, true}}, {0}, "110123", "");
    s.app.estado().SiteInacessivel = true;
    // Passing false turns every control off, the update button included, whatever the rule says.
    pHabilitarControles(s.app, false);
    EXPECT_FALSE(s.app.estado().controlesHabilitados);
    EXPECT_FALSE(s.app.estado().botAtualizar);
    pHabilitarControles(s.app, true);
    EXPECT_TRUE(s.app.estado().controlesHabilitados);
    EXPECT_TRUE(s.app.estado().botAtualizar);
    // With the site unreachable, download stays off after the controls come back.
    EXPECT_FALSE(s.app.estado().botDownload);
}

// Each button that is off keeps why, in the words the headless commands print; one that is on
// keeps nothing; while a pane fills, the reason is the wait itself.
TEST(Regras, ABlockedButtonKeepsItsReason) {
    // Leaf F00002 has image 9 and blocks the update; the reason quotes the leaf text and the
    // program name.
    PaineisMontados s({{0, 1, "11.01.100", 8, true}, {0, 2, "11.01.100", 9, true}}, {0}, "110123",
                      "");
    s.app.estado().SiteInacessivel = true;
    pHabilitarControles(s.app, true);
    pHabilitarAtualizar(s.app);
    pHabilitarRestaurar(s.app);
    const Estado& e = s.app.estado();
    QString motivo;
    ASSERT_FALSE(fPodeAtualizar(s.app, &motivo));
    EXPECT_EQ(e.motivoAtualizar,
              QStringLiteral("A atualização não pode ser feita: 11.01.100 - /srv/loja (Magnus): o "
                             "programa está em uso"));
    // The stored reason is fTextoRecusaAtualizar applied to the raw reason from fPodeAtualizar.
    EXPECT_EQ(e.motivoAtualizar, fTextoRecusaAtualizar(motivo));
    EXPECT_EQ(e.motivoRestaurar,
              QStringLiteral("A restauração não pode ser feita: 11.01.100 - /srv/loja (Magnus): "
                             "nenhum backup deste programa marcado"));
    EXPECT_EQ(e.motivoDownload, fTextoSemSite());

    {
        // While the Ocupacao lives, the update and restore reasons are a wait text; download keeps
        // its no-site text.
        const Aplicacao::Ocupacao ocupacao(s.app);
        EXPECT_TRUE(e.motivoAtualizar.startsWith(QStringLiteral("Aguarde")));
        EXPECT_TRUE(e.motivoRestaurar.startsWith(QStringLiteral("Aguarde")));
        EXPECT_EQ(e.motivoDownload, fTextoSemSite());
    }
    // The location in use unchecked: the update may go and says nothing.
    ModeloArvore& l = s.app.tvLocais();
    // Unchecking the location in use re-runs the rule at once, turning the button on and clearing
    // the reason.
    l.setData(l.indice(l.no(QStringLiteral("F00002"))), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(e.botAtualizar);
    EXPECT_EQ(e.motivoAtualizar, QString());
}
