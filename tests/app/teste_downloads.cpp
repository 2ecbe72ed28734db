// The downloads run in process: the real stand-in site on 127.0.0.1 serving a folder of
// packages, a real updater database in a temporary start folder, the operator as tests play it.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "Minisign.h"
#include "PastaLimitada.h"
#include "ServidoresReais.h"
#include "SiteLocal.h"
#include "app/ExecucaoDownloads.h"
#include "app/Execucoes.h"
#include "base/Nos.h"
#include "net/DownloadsWEB.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <memory>

using namespace vvz;
using namespace vvz::teste;

namespace {

// Runs the downloads window's logic against a local HTTP site started by the test, serving a
// folder of two seeded random packages, with a real updater database in a temporary start folder.
// iniciar starts the site with the given switches, writes its address and the database, registers
// both programs and loads the application; that must come before execucao.carregar, then marcar
// ticks programs, and baixar runs and returns how it ended. Tests then check the files left in
// Versoes, the requests the site logged, the messages shown and the choices recorded in the
// database. A parameterised suite runs the same checks for each way a download can fail.
const QString kMagnus = QStringLiteral("MAG110124.EXE");
const QString kOF = QStringLiteral("OF1101124.EXE");
const QByteArray kVelho = "pacote baixado antes";

// A fixed seed gives the same bytes on every run. Each byte is the low eight bits of one generated
// 32-bit value.
QByteArray bytesAleatorios(qsizetype tamanho, quint32 semente) {
    QByteArray b(tamanho, Qt::Uninitialized);
    QRandomGenerator gerador(semente);
    for (char& c : b) c = static_cast<char>(gerador.generate() & 0xFF);
    return b;
}

// Relies on AplicacaoDeTeste for dir, app, amb and interacao.
class Downloads : public ::testing::Test, protected AplicacaoDeTeste {
protected:
    /// The site's packages: Magnus's with its digest, Talvo OF's without.
    void SetUp() override {
        // Members are built in the constructor, before gtest calls SetUp, so both byte arrays are
        // already filled here. Only the kMagnus package is published with its digest.
        publicar(pastaSite.path(), kMagnus, magnus, true);
        publicar(pastaSite.path(), kOF, of);
    }

    /// Start-up against the site with these switches, with Magnus and Talvo OF registered.
    void iniciar(const QStringList& chaves = {},
                 const QString& versaoOF = QStringLiteral("11.01.124")) {
        // The switches come after the fixed ones, so each test adds site behaviour on top of the
        // same folder and versions. An empty versaoOF leaves the OF version unknown to the
        // application.
        site = std::make_unique<SiteLocal>(
            QStringList{QStringLiteral("--pasta"), pastaSite.path(), QStringLiteral("--versao"),
                        QStringLiteral("11.01.0124"), QStringLiteral("--versao-of"), versaoOF} +
            chaves);
        usarSite(dir.path(), site->endereco());
        criarBase(dir.path());
        registrarLocais(dir.path(), {{kProgramaMagnus, em(QStringLiteral("Matriz"))},
                                     {kProgramaOF, em(QStringLiteral("Oficina"))}});
        // A fatal assertion here returns only from iniciar, not from the test. fixarPastas gives a
        // false value on success.
        ASSERT_FALSE(app.fixarPastas(dir.path()));
        app.carregar([](const QString&) {});
        // The streamed text is built only when the assertion fails, so indexing mensagens[0] there
        // cannot read an empty list.
        ASSERT_TRUE(interacao.mensagens.empty()) << interacao.mensagens[0].texto.toStdString();
    }
    QString versoes(const QString& nome = {}) const {
        // With an empty name this is the Versoes folder itself, which the entradas calls list.
        return QDir(dir.path()).filePath(QStringLiteral("Versoes/") + nome);
    }
    /// The requests for files under the package folder, as the site logged them.
    QStringList pedidosDePacotes() const {
        return site->requisicoes().filter(QStringLiteral("/Download/Talvo11/"));
    }
    QStringList textosMostrados() const {
        QStringList r;
        for (const auto& m : interacao.mensagens) r << m.texto;
        return r;
    }

    // Members are destroyed in reverse order, so site stops serving before pastaSite removes the
    // folder it serves.
    PastaAtual atual{dir.path()};
    QTemporaryDir pastaSite;
    // kMagnus is 3 × 1024 × 1024 + 17 = 3145745 bytes, so cuts at 100000 or 1000000 bytes land
    // inside it. kOF is 204800 bytes, so only the 100000 cut reaches it.
    const QByteArray magnus = bytesAleatorios(3 * 1024 * 1024 + 17, 1);
    const QByteArray of = bytesAleatorios(200 * 1024, 2);
    std::unique_ptr<SiteLocal> site;
    // controle is declared first because execucao takes it by reference at construction.
    DownloadsWEB controle{interacao};
    ExecucaoDownloads execucao{amb, controle};
};

TEST_F(Downloads, OffersTheProgramsWithLocationsTickedAsRecorded) {
    iniciar();
    // Recorded choices are written after start-up, so carregar must read them from the database.
    // kProgramaOF is recorded unticked.
    registrarEscolhas(dir.path(), {{kProgramaMagnus, true}, {kProgramaOF, false}});
    ASSERT_TRUE(execucao.carregar());
    ModeloArvore& arvore = execucao.tvDownloads();
    // The node keys P0 and P3 match the positions that fProgramasDosCodigos fills for MAG and OF.
    ASSERT_EQ(arvore.listagem(),
              (QStringList{QStringLiteral("no\ttvDownloads\tP0\t\tMagnus\t1\t1\tMAG"),
                           QStringLiteral("no\ttvDownloads\tP3\t\tTalvo OF\t4\t0\tOF")}));
    EXPECT_FALSE(execucao.Fechando());
    // The button starts enabled and follows the ticks from the operator's first click on.
    EXPECT_TRUE(execucao.botDownload());
    // Unticking the only ticked program leaves nothing to download, so the button turns off.
    // Ticking P3 turns it back on.
    arvore.setData(arvore.indice(arvore.no(QStringLiteral("P0"))), Qt::Unchecked,
                   Qt::CheckStateRole);
    EXPECT_FALSE(execucao.botDownload());
    arvore.setData(arvore.indice(arvore.no(QStringLiteral("P3"))), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(execucao.botDownload());
}

TEST_F(Downloads, BringsEveryTickedPackageWithItsDigestAndRecordsTheChoices) {
    iniciar();
    // An earlier package of the same name and a digest the site no longer publishes.
    escrever(versoes(kMagnus.toLower()), kVelho);
    escrever(versoes(kOF + QStringLiteral(".sha256")), linhaResumo(kOF, kVelho));
    // What a crash cut short in an earlier run, of a package no longer offered: it goes too,
    // and the arrival folder with it.
    ASSERT_TRUE(QDir().mkpath(versoes(QStringLiteral(".baixando"))));
    // A partial file of an older package in the arrival folder. After the run, neither it nor the
    // .baixando folder may be left.
    escrever(versoes(QStringLiteral(".baixando/.MAG110123.EXE.0badf00d.parcial")), kVelho);
    ASSERT_TRUE(execucao.carregar());
    execucao.marcar(kProgramaMagnus, true);
    execucao.marcar(kProgramaOF, true);
    QSignalSpy terminados(&execucao, &ExecucaoDownloads::pacoteTerminado);

    EXPECT_EQ(execucao.baixar(), ExecucaoDownloads::FimDosDownloads::sucesso);

    // The old name is replaced, not doubled; the stale digest is gone.
    EXPECT_EQ(entradas(versoes()),
              (QStringList{QStringLiteral("MAG110124.EXE.sha256"), QStringLiteral("OF1101124.EXE"),
                           QStringLiteral("mag110124.exe")}));
    EXPECT_EQ(ler(versoes(QStringLiteral("mag110124.exe"))), magnus);
    EXPECT_EQ(ler(versoes(kOF)), of);
    EXPECT_EQ(fConferirResumo(versoes(kMagnus)), Resumo::confere);
    // Each package is requested, then its digest and its signature, one package after the other in
    // tick order.
    EXPECT_EQ(pedidosDePacotes(),
              (QStringList{QStringLiteral("GET /Download/Talvo11/MAG110124.EXE"),
                           QStringLiteral("GET /Download/Talvo11/MAG110124.EXE.sha256"),
                           QStringLiteral("GET /Download/Talvo11/MAG110124.EXE.minisig"),
                           QStringLiteral("GET /Download/Talvo11/OF1101124.EXE"),
                           QStringLiteral("GET /Download/Talvo11/OF1101124.EXE.sha256"),
                           QStringLiteral("GET /Download/Talvo11/OF1101124.EXE.minisig")}));
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens[0].texto, QStringLiteral("Arquivos baixados com sucesso."));
    EXPECT_EQ(interacao.mensagens[0].icone, Icone::informacao);
    EXPECT_FALSE(interacao.mensagens[0].ponteiroOcupado);
    EXPECT_EQ(escolhasDownload(dir.path()),
              (std::map<int, bool>{{kProgramaMagnus, true}, {kProgramaOF, true}}));
    // One signal per package, carrying its name and whether it succeeded.
    ASSERT_EQ(terminados.size(), 2);
    EXPECT_EQ(terminados[0][0].toString(), kMagnus);
    EXPECT_TRUE(terminados[0][1].toBool());
    EXPECT_TRUE(execucao.controlesHabilitados());
    EXPECT_FALSE(interacao.ocupado);
}

// With the maker's key set, a package takes its place in Versoes only signed by that key and
// matching its signature, which comes with it; otherwise the earlier package stays whole and
// the failure says why.
TEST_F(Downloads, WithAKeyOnlyASignedPackageTakesItsPlace) {
    const ChavesDeTeste chaves;
    // The key pair's files are needed by every case below.
    VVZ_EXIGIR_CHAVES(chaves);
    const ParDeChaves& maker = chaves.fabricante;
    const ParDeChaves& outra = chaves.outra;
    const QString noSite = QDir(pastaSite.path()).filePath(kMagnus);
    struct Caso {
        const char* nome;
        std::function<void()> assinar;
        QString motivo;  // "" when the package comes
    };
    // An empty motivo means the package must arrive. Otherwise the run must fail with a reason
    // that starts with that text.
    const Caso casos[] = {
        {"signed", [&] { ASSERT_EQ(maker.assinar(noSite), QString()); }, {}},
        {"legacy signature", [&] { ASSERT_EQ(maker.assinar(noSite, true), QString()); }, {}},
        {"unsigned", [] {},
         QStringLiteral("o site não publica a assinatura do pacote (MAG110124.EXE.minisig)")},
        {"another key", [&] { ASSERT_EQ(outra.assinar(noSite), QString()); },
         QStringLiteral("a assinatura é de outra chave")},
        {"changed after signing",
         [&] {
             ASSERT_EQ(maker.assinar(noSite), QString());
             // Republishes with one byte more after signing, so the signature no longer fits the
             // package.
             publicar(pastaSite.path(), kMagnus, magnus + "x", true);
         },
         QStringLiteral("a assinatura não confere com o pacote")},
    };
    iniciar();
    // Writes the maker's key into the start folder's configuration. amb.config is reloaded so the
    // run uses it.
    usarChave(dir.path(), maker);
    amb.config = Configuracao::carregar(dir.path());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case starts the same way: the package republished, no signature, Versoes holding
        // only the old package. Then the case signs as it needs to.
        publicar(pastaSite.path(), kMagnus, magnus, true);
        QFile::remove(noSite + QStringLiteral(".minisig"));
        for (const QString& nome : entradas(versoes())) QFile::remove(versoes(nome));
        escrever(versoes(kMagnus), kVelho);
        caso.assinar();
        interacao.mensagens.clear();
        ASSERT_TRUE(execucao.carregar());
        execucao.marcar(kProgramaMagnus, true);
        execucao.marcar(kProgramaOF, false);

        const ExecucaoDownloads::FimDosDownloads d = execucao.baixar();
        if (caso.motivo.isEmpty()) {
            EXPECT_EQ(d, ExecucaoDownloads::FimDosDownloads::sucesso);
            EXPECT_EQ(ler(versoes(kMagnus)), magnus);
            // A package that arrives brings the site's signature with it into Versoes.
            EXPECT_EQ(ler(versoes(kMagnus + QStringLiteral(".minisig"))),
                      ler(noSite + QStringLiteral(".minisig")));
            continue;
        }
        EXPECT_EQ(d, ExecucaoDownloads::FimDosDownloads::comFalhas);
        EXPECT_EQ(ler(versoes(kMagnus)), kVelho);
        // On any signature failure Versoes holds only the old package, with no digest or signature
        // beside it.
        EXPECT_EQ(entradas(versoes()), QStringList{kMagnus});
        ASSERT_EQ(execucao.falhas().size(), 1u);
        EXPECT_TRUE(execucao.falhas()[0].motivo.startsWith(caso.motivo))
            << execucao.falhas()[0].motivo.toStdString();
    }
}

TEST_F(Downloads, NothingTickedRecordsEveryOfferedProgramUntickedAndSaysNothing) {
    iniciar();
    registrarEscolhas(dir.path(), {{kProgramaMagnus, true}});
    ASSERT_TRUE(execucao.carregar());
    // Unticking everything makes baixar return nada. Both offered programs are recorded unticked,
    // including kProgramaOF, which had no record.
    execucao.marcar(kProgramaMagnus, false);
    EXPECT_EQ(execucao.baixar(), ExecucaoDownloads::FimDosDownloads::nada);
    EXPECT_TRUE(interacao.mensagens.empty());
    EXPECT_TRUE(pedidosDePacotes().isEmpty());
    EXPECT_EQ(escolhasDownload(dir.path()),
              (std::map<int, bool>{{kProgramaMagnus, false}, {kProgramaOF, false}}));
}

// One way a download can fail. Each flag changes the site folder before start-up, and chaves adds
// site switches.
struct CasoDeFalha {
    const char* nome;
    QStringList chaves;         ///< the site's switches
    bool semPacote = false;     ///< the site has no Magnus package
    bool resumoErrado = false;  ///< the site's digest is not the package's
    bool guardaPartes = false;  ///< what came of each package stays, to be resumed
};

// Gives gtest the case name to print instead of the struct's bytes.
void PrintTo(const CasoDeFalha& caso, std::ostream* saida) {
    *saida << caso.nome;
}

class FalhasDeDownload : public Downloads, public ::testing::WithParamInterface<CasoDeFalha> {};

// Whatever went wrong with Magnus's package: the package already in Versoes keeps its bytes,
// nothing is left behind (but what a cut transfer brought, kept where packages arrive for the
// next run to resume), the warning names the package, and the choices are recorded. Where only
// Magnus's package is wrong, Talvo OF's still comes after it.
TEST_P(FalhasDeDownload, KeepTheOldPackageNameItAndRecordTheChoices) {
    const CasoDeFalha& caso = GetParam();
    // These changes to the site folder come before iniciar so the site serves them from its start.
    if (caso.semPacote) QFile::remove(QDir(pastaSite.path()).filePath(kMagnus));
    if (caso.resumoErrado)
        escrever(QDir(pastaSite.path()).filePath(kMagnus + QStringLiteral(".sha256")),
                 linhaResumo(kMagnus, "outros bytes"));
    iniciar(caso.chaves);
    escrever(versoes(kMagnus), kVelho);
    ASSERT_TRUE(execucao.carregar());
    execucao.marcar(kProgramaMagnus, true);
    execucao.marcar(kProgramaOF, true);

    EXPECT_EQ(execucao.baixar(), ExecucaoDownloads::FimDosDownloads::comFalhas);

    EXPECT_EQ(ler(versoes(kMagnus)), kVelho);
    EXPECT_FALSE(QFile::exists(versoes(kMagnus + QStringLiteral(".sha256"))));
    // With no switches only the kMagnus package is faulty. A switch applies to every download, so
    // kOF fails too and never reaches Versoes.
    const bool soMagnus = caso.chaves.isEmpty();
    QStringList esperadas = soMagnus ? QStringList{kMagnus, kOF} : QStringList{kMagnus};
    // A cut transfer keeps, for each package, a hidden .interrompido part and its .retomada record
    // in .baixando. That folder lists first among Versoes' entries.
    if (caso.guardaPartes) {
        esperadas.prepend(QStringLiteral(".baixando"));
        QStringList partes;
        for (const QString& p : {kMagnus, kOF})
            partes << QLatin1Char('.') + p + QStringLiteral(".interrompido")
                   << QLatin1Char('.') + p + QStringLiteral(".interrompido.retomada");
        EXPECT_EQ(entradas(versoes(QStringLiteral(".baixando"))), partes);
    }
    EXPECT_EQ(entradas(versoes()), esperadas);
    if (soMagnus) {
        EXPECT_EQ(ler(versoes(kOF)), of);
    }
    ASSERT_EQ(interacao.mensagens.size(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(interacao.mensagens[0].icone, Icone::aviso);
    // The warning's text uses CRLF line breaks and puts the first failed package first.
    EXPECT_TRUE(interacao.mensagens[0].texto.startsWith(
        QStringLiteral("Nem todos os arquivos foram baixados:\r\nMAG110124.EXE: ")))
        << interacao.mensagens[0].texto.toStdString();
    EXPECT_EQ(interacao.mensagens[0].texto.contains(kOF), !soMagnus);
    ASSERT_EQ(execucao.falhas().size(), soMagnus ? 1u : 2u);
    for (const auto& falha : execucao.falhas())
        EXPECT_FALSE(falha.motivo.isEmpty()) << falha.pacote.toStdString();
    EXPECT_EQ(escolhasDownload(dir.path()),
              (std::map<int, bool>{{kProgramaMagnus, true}, {kProgramaOF, true}}));
}

// Positional aggregate initialisation sets the flags in order: semPacote third, resumoErrado
// fourth, guardaPartes fifth.
INSTANTIATE_TEST_SUITE_P(
    Downloads, FalhasDeDownload,
    ::testing::Values(
        CasoDeFalha{"NotOnTheSite", {}, true}, CasoDeFalha{"DigestDisagrees", {}, false, true},
        CasoDeFalha{"HttpError", {QStringLiteral("--download-erro-http"), QStringLiteral("500")}},
        CasoDeFalha{"EmptyBody", {QStringLiteral("--download-vazio")}},
        CasoDeFalha{"CutShort",
                    {QStringLiteral("--download-cortar"), QStringLiteral("100000")},
                    false,
                    false,
                    true},
        CasoDeFalha{"Compressed", {QStringLiteral("--download-compactado")}},
        // A redirect is cancelled, as the control does by default.
        CasoDeFalha{"Redirected",
                    {QStringLiteral("--redirecionar-para"), QStringLiteral("OUTRO.EXE")}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Downloads, ACutPackageIsResumedByTheNextRunAndCheckedWhole) {
    // The same address twice: a site that cuts every package, then one that does not.
    const QStringList naPorta{QStringLiteral("--porta"), QString::number(portaLivre())};
    iniciar(naPorta + QStringList{QStringLiteral("--download-cortar"), QStringLiteral("1000000")});
    escrever(versoes(kMagnus), kVelho);
    ASSERT_TRUE(execucao.carregar());
    execucao.marcar(kProgramaMagnus, true);
    ASSERT_EQ(execucao.baixar(), ExecucaoDownloads::FimDosDownloads::comFalhas);
    ASSERT_EQ(ler(versoes(kMagnus)), kVelho);
    // What a cut download of an older package kept can serve no more.
    const QString velhoGuardado = versoes(QStringLiteral(".baixando/.MAG110123.EXE.interrompido"));
    escrever(velhoGuardado, kVelho);
    escrever(velhoGuardado + QStringLiteral(".retomada"), "endereco=x\n");

    site.reset();
    site = std::make_unique<SiteLocal>(QStringList{QStringLiteral("--pasta"), pastaSite.path(),
                                                   QStringLiteral("--versao"),
                                                   QStringLiteral("11.01.0124")} +
                                       naPorta);
    interacao.mensagens.clear();
    // baixar runs again on the same execucao without calling carregar again, so the first run's
    // ticks still hold.
    ASSERT_EQ(execucao.baixar(), ExecucaoDownloads::FimDosDownloads::sucesso)
        << textosMostrados().join('|').toStdString();

    EXPECT_EQ(ler(versoes(kMagnus)), magnus);
    // The digest agrees with the whole file, the part kept from the first run included.
    EXPECT_EQ(fConferirResumo(versoes(kMagnus)), Resumo::confere);
    EXPECT_EQ(entradas(versoes()), (QStringList{kMagnus, QStringLiteral("MAG110124.EXE.sha256")}));
    // The package once, for its rest; then the small files beside it.
    const QStringList pedidos = pedidosDePacotes();
    ASSERT_GE(pedidos.size(), 2);
    // The first request asks only for the bytes after the 1000000 already kept, guarded by
    // If-Range.
    EXPECT_TRUE(pedidos[0].startsWith(
        QStringLiteral("GET /Download/Talvo11/MAG110124.EXE Range: bytes=1000000- If-Range: ")))
        << pedidos[0].toStdString();
    EXPECT_EQ(pedidos[1], QStringLiteral("GET /Download/Talvo11/MAG110124.EXE.sha256"));
}

TEST_F(Downloads, AnUnknownSiteVersionFailsThatProgramWithoutARequest) {
    // An empty OF version makes the run fail that program at once, without requesting anything
    // from the site.
    iniciar({}, QString());
    ASSERT_TRUE(app.estado().VersaoSiteOF.isEmpty());
    ASSERT_TRUE(execucao.carregar());
    execucao.marcar(kProgramaMagnus, true);
    execucao.marcar(kProgramaOF, true);
    EXPECT_EQ(execucao.baixar(), ExecucaoDownloads::FimDosDownloads::comFalhas);
    EXPECT_EQ(pedidosDePacotes().filter(QStringLiteral("/OF")), QStringList());
    EXPECT_EQ(ler(versoes(kMagnus)), magnus);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    // Without a known version there is no package name, so the failure names the program instead.
    EXPECT_EQ(interacao.mensagens[0].texto,
              QStringLiteral("Nem todos os arquivos foram baixados:\r\nTalvo OF: a versão atual no "
                             "site não é conhecida"));
    EXPECT_EQ(escolhasDownload(dir.path()),
              (std::map<int, bool>{{kProgramaMagnus, true}, {kProgramaOF, true}}));
}

TEST_F(Downloads, AnUnreachableSiteStopsTheRunWithTheControlsWarning) {
    iniciar();
    escrever(versoes(kMagnus), kVelho);
    ASSERT_TRUE(execucao.carregar());
    execucao.marcar(kProgramaMagnus, true);
    execucao.marcar(kProgramaOF, true);
    QSignalSpy fechamento(&execucao, &ExecucaoDownloads::fechamentoPedido);
    // The site stops after carregar, so only the run itself meets the unreachable site.
    site->parar();

    EXPECT_EQ(execucao.baixar(), ExecucaoDownloads::FimDosDownloads::interrompido);

    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens[0].texto,
              QStringLiteral("Não foi possível conectar-se ao site!"));
    EXPECT_EQ(interacao.mensagens[0].icone, Icone::aviso);
    EXPECT_EQ(fechamento.size(), 1);
    // The run asks for the window to close: the signal fires once and Fechando() reports it.
    EXPECT_TRUE(execucao.Fechando());
    EXPECT_EQ(ler(versoes(kMagnus)), kVelho);
    EXPECT_TRUE(escolhasDownload(dir.path()).empty());  // stopped before recording anything
    EXPECT_TRUE(execucao.controlesHabilitados());
}

TEST_F(Downloads, ClosingDuringADownloadCancelsItAndStopsTheRun) {
    iniciar({QStringLiteral("--lento"), QStringLiteral("500000")});
    escrever(versoes(kMagnus), kVelho);
    ASSERT_TRUE(execucao.carregar());
    execucao.marcar(kProgramaMagnus, true);
    execucao.marcar(kProgramaOF, true);
    // The operator closes the window once the first data has come.
    QObject::connect(
        &controle, &DownloadsWEB::WEBProgresso, &execucao,
        [this] { QTimer::singleShot(0, &execucao, [this] { execucao.fechar(); }); },
        Qt::SingleShotConnection);

    EXPECT_EQ(execucao.baixar(), ExecucaoDownloads::FimDosDownloads::interrompido);

    EXPECT_TRUE(interacao.mensagens.empty());
    EXPECT_EQ(ler(versoes(kMagnus)), kVelho);
    EXPECT_EQ(entradas(versoes()), QStringList{kMagnus});
    EXPECT_TRUE(pedidosDePacotes().filter(QStringLiteral("/OF")).isEmpty());
    EXPECT_TRUE(escolhasDownload(dir.path()).empty());
    EXPECT_FALSE(interacao.ocupado);
}

TEST_F(Downloads, ADatabaseErrorIsShownAndLeavesTheWindowUsable) {
    iniciar();
    // The database goes away after start-up, so both carregar and baixar meet the error.
    ASSERT_TRUE(QFile::remove(em(QStringLiteral("Vuveruzarav.mdb"))));
    // On load: the programs are offered all the same, unticked.
    EXPECT_FALSE(execucao.carregar());
    EXPECT_EQ(execucao.tvDownloads().nos().size(), 2u);
    // On the run: nothing is requested.
    execucao.marcar(kProgramaMagnus, true);
    EXPECT_EQ(execucao.baixar(), ExecucaoDownloads::FimDosDownloads::interrompido);
    // One warning for carregar and one for baixar, each with the normal pointer.
    ASSERT_EQ(interacao.mensagens.size(), 2u);
    for (const auto& m : interacao.mensagens) {
        EXPECT_TRUE(m.texto.startsWith(QStringLiteral("Ocorreu o erro 3024 - ")))
            << m.texto.toStdString();
        EXPECT_EQ(m.icone, Icone::aviso);
        EXPECT_FALSE(m.ponteiroOcupado);
    }
    EXPECT_TRUE(pedidosDePacotes().isEmpty());
    EXPECT_TRUE(execucao.controlesHabilitados());
    EXPECT_FALSE(interacao.ocupado);
}

TEST(CodigosDeDownload, NameProgramsAndRejectTheUnknown) {
    QString desconhecido;
    // Codes are matched regardless of case, with spaces after commas allowed. MAG sets position 0
    // and OF sets position 3.
    const auto dois = fProgramasDosCodigos(QStringLiteral("MAG, of"), desconhecido);
    ASSERT_TRUE(dois);
    EXPECT_EQ(*dois, (std::array<bool, kNumeroProgramas>{true, false, false, true}));
    // An unknown code, a trailing empty code and an empty text each give no result.
    for (const char* errado : {"MAG,XYZ", "MAG,", ""}) {
        EXPECT_FALSE(fProgramasDosCodigos(QString::fromLatin1(errado), desconhecido)) << errado;
    }
    // With TRM known and XYZ not, the unknown code is passed back through desconhecido.
    fProgramasDosCodigos(QStringLiteral("TRM,XYZ"), desconhecido);
    EXPECT_EQ(desconhecido, QStringLiteral("XYZ"));
}

}  // namespace
