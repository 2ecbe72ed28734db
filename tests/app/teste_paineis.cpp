// The versions and backups panes on real folders, and the site's versions from the stand-in site.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "SiteLocal.h"
#include "app/Aplicacao.h"
#include "app/PainelBackups.h"
#include "app/PainelVersoes.h"
#include "net/Cifra.h"

#include <gtest/gtest.h>
#include <QDir>

using namespace vvz;
using namespace vvz::teste;

namespace {

// Fixture for the pane tests: the application, its temporary folder, the captured messages and the
// configuration come from AplicacaoDeTeste, and each TEST_F gets a fresh one, so folders and state
// never carry over between tests.
class Paineis : public ::testing::Test, protected AplicacaoDeTeste {
protected:
    // Every test needs the Versoes and Backups folders under the temporary folder; the helpers
    // below append names straight onto PastaVersoes and PastaBackups, which relies on those paths
    // ending in a slash.
    void SetUp() override { ASSERT_FALSE(app.fixarPastas(dir.path()).ocorreu()); }
    // Replaces all four flags at once; index 0 is Magnus and index 3 is Talvo OF, as the expected
    // nodes show (with {true,false,false,false} no OF line appears).
    void comLocais(std::array<bool, 4> locais) { app.estado().ProgramaComLocal = locais; }
    // Only the file names matter to the cases; the content is a placeholder.
    void pacotes(const QStringList& nomes) {
        for (const QString& n : nomes) escrever(app.estado().PastaVersoes + n, "pacote");
    }
    // mkpath comes first, so an empty list still leaves an empty version folder behind.
    void backup(const QString& versao, const QStringList& arquivos) {
        QDir().mkpath(app.estado().PastaBackups + versao);
        for (const QString& a : arquivos)
            escrever(app.estado().PastaBackups + versao + QLatin1Char('/') + a, "copia");
    }
    /// "key parent text image tag" of every node, in index order.
    QStringList nos(const ModeloArvore& m) {
        QStringList r;
        for (const auto* n : m.nos())
            r << QStringList{n->chave, n->pai ? n->pai->chave : QString(), n->texto,
                             QString::number(n->imagem), n->tag}
                     .join(QLatin1Char('|'));
        return r;
    }
};

}  // namespace

TEST_F(Paineis, VersionsPaneShowsOnlyTheNewestPackagesOfProgramsWithLocations) {
    // Ends in a slash because each package leaf's key is this folder plus the file name.
    const QString v = dir.path() + QStringLiteral("/Versoes/");
    const struct {
        std::array<bool, 4> locais;
        QStringList arquivos;
        QString baixada, baixadaOF;
        QStringList nos;
    } casos[] = {
        {{true, false, false, true},
         {},
         {},
         {},
         {QStringLiteral("PSITEMAG||Site, Talvo 11.01.023|7|"),
          QStringLiteral("PSITEOF||Site, Talvo OF 11.01.123|7|")}},
        {{true, true, true, true},
         {QStringLiteral("MAG110123.EXE"), QStringLiteral("TRM110123.EXE"),
          QStringLiteral("MAG110122.EXE")},
         QStringLiteral("110123"),
         {},
         {QStringLiteral("PSITEMAG||Site, Talvo 11.01.023|7|"),
          QStringLiteral("P110123||Baixado, Talvo 11.01.023|5|"),
          QStringLiteral("%1MAG110123.EXE|P110123|Magnus|1|").arg(v),
          QStringLiteral("%1TRM110123.EXE|P110123|TRM|2|").arg(v),
          QStringLiteral("PSITEOF||Site, Talvo OF 11.01.123|7|")}},
        // A package of a program without a location still counts for its line.
        {{true, false, false, false},
         {QStringLiteral("BLC110124.EXE"), QStringLiteral("MAG110123.EXE")},
         QStringLiteral("110124"),
         {},
         {QStringLiteral("PSITEMAG||Site, Talvo 11.01.023|7|")}},
        {{false, true, false, true},
         {QStringLiteral("OF1101234.EXE"), QStringLiteral("TRM110123.EXE"),
          QStringLiteral("magnus.exe"), QStringLiteral("MAG910123.EXE"),
          QStringLiteral("leia.txt")},
         QStringLiteral("110123"),
         QStringLiteral("1101234"),
         {QStringLiteral("PSITEMAG||Site, Talvo 11.01.023|7|"),
          QStringLiteral("PSITEOF||Site, Talvo OF 11.01.123|7|"),
          QStringLiteral("P1101234||Baixado, Talvo OF 11.01.234|5|"),
          QStringLiteral("%1OF1101234.EXE|P1101234|Talvo OF|4|").arg(v),
          QStringLiteral("P110123||Baixado, Talvo 11.01.023|5|"),
          QStringLiteral("%1TRM110123.EXE|P110123|TRM|2|").arg(v)}},
        // Only code + version digits + ".EXE" is a package: a copy, a longer number or a
        // package's digest beside it is not, and hides nothing.
        {{true, false, false, true},
         {QStringLiteral("MAG110124.EXE"), QStringLiteral("MAG1COPIA.EXE"),
          QStringLiteral("MAG1101245.EXE"), QStringLiteral("MAG110124 (2).EXE"),
          QStringLiteral("OF11X1124.EXE"), QStringLiteral("MAG110125.EXE.sha256")},
         QStringLiteral("110124"),
         {},
         {QStringLiteral("PSITEMAG||Site, Talvo 11.01.023|7|"),
          QStringLiteral("P110124||Baixado, Talvo 11.01.024|5|"),
          QStringLiteral("%1MAG110124.EXE|P110124|Magnus|1|").arg(v),
          QStringLiteral("PSITEOF||Site, Talvo OF 11.01.123|7|")}},
        // Compared as texts: 11.01.023 is newer than 11.01.009 and older than 11.02.001.
        {{true, false, false, false},
         {QStringLiteral("MAG110109.EXE"), QStringLiteral("MAG110201.EXE"),
          QStringLiteral("MAG110123.EXE")},
         QStringLiteral("110201"),
         {},
         {QStringLiteral("PSITEMAG||Site, Talvo 11.01.023|7|"),
          QStringLiteral("P110201||Baixado, Talvo 11.02.001|5|"),
          QStringLiteral("%1MAG110201.EXE|P110201|Magnus|1|").arg(v)}},
    };
    // The cases share one fixture, so the Versoes folder is emptied and the site versions and
    // locations are set again before each load; otherwise packages from an earlier case would
    // change which version counts as newest.
    for (const auto& c : casos) {
        for (const QString& f : QDir(v).entryList(QDir::Files)) QFile::remove(v + f);
        app.estado().VersaoSite = QStringLiteral("110123");
        app.estado().VersaoSiteOF = QStringLiteral("1101123");
        comLocais(c.locais);
        pacotes(c.arquivos);
        pCarregarVersoes(app);
        // In the second case, MAG110123 and TRM110123 beat MAG110122, so VersaoBaixada is 110123
        // and only the two 11.01.023 packages are listed; MAG110122 has no node.
        EXPECT_EQ(app.estado().VersaoBaixada, c.baixada) << c.arquivos.join(' ').toStdString();
        EXPECT_EQ(app.estado().VersaoBaixadaOF, c.baixadaOF);
        EXPECT_EQ(nos(app.tvVersoes()), c.nos) << c.arquivos.join(' ').toStdString();
    }
    // Checked once after all cases: none of the loads may raise a message.
    EXPECT_TRUE(interacao.mensagens.empty());
}

TEST_F(Paineis, BackupsPaneHighestVersionFirst) {
    // The comma operator runs the load first and then checks it: with no backup folder contents
    // and no locations, the tree is empty.
    EXPECT_TRUE((pCarregarBackups(app), app.tvBackups().nos().empty()));
    comLocais({true, false, false, false});
    const QString b = dir.path() + QStringLiteral("/Backups/");
    backup(QStringLiteral("1101100"), {QStringLiteral("talvo.exe")});
    backup(QStringLiteral("1101123"),
           {QStringLiteral("PREPARO.EXE"), QStringLiteral("Talvo.exe"), QStringLiteral("Trm.exe")});
    backup(QStringLiteral("1101130"), {QStringLiteral("PREPARO.EXE")});
    backup(QStringLiteral("1001050"), {QStringLiteral("TALVO.EXE")});
    backup(QStringLiteral("0901023"), {QStringLiteral("TALVO.EXE")});
    backup(QStringLiteral("1101140"), {QStringLiteral("leia.txt")});
    // Only Talvo.exe becomes a leaf, because only Magnus has a location. A folder holding just
    // PREPARO.EXE still gets its group (P00, 1101130), and folders 1101140, 1001050 and 0901023
    // have no node at all.
    pCarregarBackups(app);
    // Leaf keys are F, then the group number, then the file's index in its folder. For example,
    // F0101 is group 01 (1101123) and file 01, since Talvo.exe comes after PREPARO.EXE there. The
    // tag of each group is the last six digits of its folder name.
    EXPECT_EQ(
        nos(app.tvBackups()),
        (QStringList{
            QStringLiteral("P00||Versão 11.01.130|6|101130"),
            QStringLiteral("P01||Versão 11.01.123|6|101123"),
            QStringLiteral("F0101|P01|Magnus|1|") + b + QStringLiteral("1101123/Talvo.exe"),
            QStringLiteral("P02||Versão 11.01.100|6|101100"),
            QStringLiteral("F0200|P02|Magnus|1|") + b + QStringLiteral("1101100/talvo.exe")}));
    // A fresh load leaves every node unchecked and collapsed.
    for (const auto* n : app.tvBackups().nos()) {
        EXPECT_FALSE(n->marcado);
        EXPECT_FALSE(n->expandido);
    }
    EXPECT_TRUE(interacao.mensagens.empty());
}

// Further copies of a version and backups of files without a version have folders of their own
// ("-2" on, "SemVersao"); the pane shows each, the copy number in its text, and the version's
// tag for the restore's choice.
TEST_F(Paineis, BackupsPaneShowsEveryCopyOfAVersion) {
    comLocais({true, false, false, false});
    const QString b = dir.path() + QStringLiteral("/Backups/");
    backup(QStringLiteral("1101100"), {QStringLiteral("talvo.exe")});
    backup(QStringLiteral("1101123"), {QStringLiteral("Talvo.exe")});
    backup(QStringLiteral("1101123-2"), {QStringLiteral("Talvo.exe")});
    backup(QStringLiteral("SemVersao"), {QStringLiteral("TALVO.EXE")});
    backup(QStringLiteral("SemVersao-2"), {QStringLiteral("Talvo.exe")});
    // Names the updater never makes are not version folders.
    backup(QStringLiteral("1101123-02"), {QStringLiteral("Talvo.exe")});
    backup(QStringLiteral("Copia 1101123"), {QStringLiteral("Talvo.exe")});
    // A further copy sorts right after its version, and both "Sem versão" groups come last with an
    // empty tag. 1101123-02 and "Copia 1101123" appear nowhere in the expected list.
    pCarregarBackups(app);
    EXPECT_EQ(
        nos(app.tvBackups()),
        (QStringList{
            QStringLiteral("P00||Versão 11.01.123|6|101123"),
            QStringLiteral("F0000|P00|Magnus|1|") + b + QStringLiteral("1101123/Talvo.exe"),
            QStringLiteral("P01||Versão 11.01.123 (2)|6|101123"),
            QStringLiteral("F0100|P01|Magnus|1|") + b + QStringLiteral("1101123-2/Talvo.exe"),
            QStringLiteral("P02||Versão 11.01.100|6|101100"),
            QStringLiteral("F0200|P02|Magnus|1|") + b + QStringLiteral("1101100/talvo.exe"),
            QStringLiteral("P03||Sem versão|6|"),
            QStringLiteral("F0300|P03|Magnus|1|") + b + QStringLiteral("SemVersao/TALVO.EXE"),
            QStringLiteral("P04||Sem versão (2)|6|"),
            QStringLiteral("F0400|P04|Magnus|1|") + b + QStringLiteral("SemVersao-2/Talvo.exe"),
        }));
    EXPECT_TRUE(interacao.mensagens.empty());
}

// Past a hundred version folders, or a hundred executables in one, the numbers in the keys take
// more digits: every backup keeps a node of its own, and a click reaches its own group only.
TEST_F(Paineis, BackupsPaneBeyondAHundredFolders) {
    comLocais({true, false, false, false});
    // Taken from the state rather than built from dir.path(), so the writes below land where the
    // pane reads.
    const QString b = app.estado().PastaBackups;
    // Folder number n (highest version first) is 1101101 - n.
    for (int i = 0; i <= 101; ++i)
        backup(QString::number(1101000 + i), {QStringLiteral("Talvo.exe")});
    // Folder 10 lists a hundred other executables before Talvo.exe, which is its file 100.
    for (int i = 0; i < 100; ++i)
        escrever(b + QStringLiteral("1101091/A%1.EXE").arg(i, 3, 10, QLatin1Char('0')), "outro");
    // The keys widen to three digits: P000 is 1101101 and P101 is 1101000. In folder 1101091 the
    // hundred A###.EXE files come before Talvo.exe, making it file 100, so its key is F010100.
    pCarregarBackups(app);
    EXPECT_TRUE(interacao.mensagens.empty());

    ModeloArvore& m = app.tvBackups();
    int folhas = 0;
    for (const auto* n : m.nos()) {
        if (!n->pai) continue;
        ++folhas;
        // Each leaf lies in the folder its version node names.
        EXPECT_EQ(n->tag.section(QLatin1Char('/'), -2, -2).right(6), n->pai->tag)
            << n->chave.toStdString();
    }
    // One Talvo.exe in each of the 102 folders; the A###.EXE files are not leaves.
    EXPECT_EQ(folhas, 102);
    ASSERT_TRUE(m.no(QStringLiteral("P000")) && m.no(QStringLiteral("P010")) &&
                m.no(QStringLiteral("P100")) && m.no(QStringLiteral("P101")));
    EXPECT_EQ(m.no(QStringLiteral("P100"))->texto, QStringLiteral("Versão 11.01.001"));
    EXPECT_EQ(m.no(QStringLiteral("P010"))->texto, QStringLiteral("Versão 11.01.091"));

    // Goes through setData with the check-state role, the same path a click in the view takes, so
    // any propagation between group and leaves runs.
    auto clicar = [&m](ModeloArvore::No* n, bool marcar) {
        ASSERT_TRUE(n);
        m.setData(m.indice(n), marcar ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    };
    auto marcados = [&m] {
        QStringList r;
        for (const auto* n : m.nos())
            if (n->marcado) r << n->chave;
        return r;
    };
    // Checking group P100 also checks its only leaf F10000, and nothing in P010 or P000, whose
    // keys share digits with it.
    clicar(m.no(QStringLiteral("P100")), true);
    EXPECT_EQ(marcados(), (QStringList{QStringLiteral("P100"), QStringLiteral("F10000")}));
    clicar(m.no(QStringLiteral("P100")), false);
    EXPECT_TRUE(marcados().isEmpty());
    ModeloArvore::No* talvo10 = m.no(QStringLiteral("P010"))->filhos.at(0);
    // Checking a leaf checks its group too; unchecking it clears both again.
    clicar(talvo10, true);
    EXPECT_EQ(marcados(), (QStringList{QStringLiteral("P010"), QStringLiteral("F010100")}));
    clicar(talvo10, false);
    EXPECT_TRUE(marcados().isEmpty());
}

// Each case runs a local site that answers with the given arguments, and the expected values show
// how each field is stored. The OF version keeps only its digits ("V 11.01.0123" becomes
// 11010123), while the Talvo version is cut differently (9.1.0023 becomes 91023).
TEST_F(Paineis, SiteVersionsAreCutAndKept) {
    const struct {
        QStringList argumentos;
        QString site, siteOF;
        bool inacessivel;
        QString mensagem;
    } casos[] = {
        {{QStringLiteral("--versao"), QStringLiteral("11.01.0023"), QStringLiteral("--versao-of"),
          QStringLiteral("11.01.123")},
         QStringLiteral("110123"),
         QStringLiteral("1101123"),
         false,
         {}},
        {{QStringLiteral("--versao"), QStringLiteral("11.01.023"), QStringLiteral("--versao-of"),
          QStringLiteral("V 11.01.0123")},
         QStringLiteral("110123"),
         QStringLiteral("11010123"),
         false,
         {}},
        {{QStringLiteral("--versao"), QStringLiteral("9.1.0023"), QStringLiteral("--versao-of"),
          QStringLiteral("9.1.5")},
         QStringLiteral("91023"),
         QStringLiteral("915"),
         false,
         {}},
        // No second field: the first is kept, then the error.
        {{QStringLiteral("--resposta"),
          fCifrarTexto(QStringLiteral("11.01.0023"), QStringLiteral("VZR7T4L"), true)},
         QStringLiteral("110123"),
         {},
         true,
         QStringLiteral("Não foi possível buscar as versões atuais no site!\r\nOcorreu o erro 9 - "
                        "Subscrito fora do intervalo!")},
    };
    // Each case gets a new site, points the configuration in the temporary folder at it and
    // reloads that configuration. It then clears the state and the messages, so nothing from the
    // previous case carries over.
    for (const auto& c : casos) {
        SiteLocal site(c.argumentos);
        usarSite(dir.path(), site.endereco());
        amb.config = Configuracao::carregar(dir.path());
        app.estado() = Estado{};
        interacao.mensagens.clear();
        // In the last case the answer is encrypted and has one field: VersaoSite is still stored,
        // VersaoSiteOF stays empty and the site is marked unreachable.
        pBuscarVersoesSite(app);
        EXPECT_EQ(app.estado().VersaoSite, c.site) << c.argumentos.join(' ').toStdString();
        EXPECT_EQ(app.estado().VersaoSiteOF, c.siteOF);
        EXPECT_EQ(app.estado().SiteInacessivel, c.inacessivel);
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(interacao.mensagens.empty());
        } else {
            // An assertion rather than an expectation, so the [0] below never indexes an empty
            // list.
            ASSERT_EQ(interacao.mensagens.size(), 1u);
            EXPECT_EQ(interacao.mensagens[0].texto, c.mensagem);
        }
    }
}
