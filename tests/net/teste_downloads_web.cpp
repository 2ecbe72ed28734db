// The download control against the stand-in site on 127.0.0.1: real transfers into a temporary
// folder, every signal recorded in the order it came, and the folder looked at afterwards.

#include "Arquivos.h"
#include "DownloadDeTeste.h"
#include "InteracaoTeste.h"
#include "ProxyLocal.h"
#include "ServidoresReais.h"
#include "SiteLocal.h"
#include "net/DownloadsWEB.h"
#include "net/Resumos.h"
#include "net/Retomada.h"
#include "net/TransferenciaCurl.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace vvz;
using namespace vvz::teste;

namespace {

const QString kMime = QStringLiteral("WEBTipoMIME(application/octet-stream)");
const QString kConectado = QStringLiteral("WEBConectado(127.0.0.1)");

}  // namespace

TEST(TextoTamanho, ThresholdsAndLocale) {
    const QLocale c = QLocale::c();
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const struct {
        std::int64_t bytes;
        const char* ponto;
        const char* virgula;
    } casos[] = {
        {0, "0b", "0b"},
        {512, "512b", "512b"},
        {1023, "1023b", "1023b"},
        {1024, "1k", "1k"},
        {2048, "2k", "2k"},
        {1048575, "1023k", "1023k"},
        {1048576, "1M", "1M"},
        {1700000, "1.6M", "1,6M"},
        {3000000, "2.9M", "2,9M"},
        {10485760, "10M", "10M"},
        {536870911, "512M", "512M"},
        {536870912, "0.5G", "0,5G"},
        {2147483647, "2G", "2G"},
        {1099511627776LL, "1,024G", "1.024G"},  // beyond 32 bits, grouped
    };
    for (const auto& k : casos) {
        EXPECT_EQ(fTextoTamanho(k.bytes, c), QString::fromUtf8(k.ponto)) << k.bytes;
        EXPECT_EQ(fTextoTamanho(k.bytes, br), QString::fromUtf8(k.virgula)) << k.bytes;
    }
}

TEST(Propriedades, StoredNamesDefaultsAndTheLocalName) {
    InteracaoTeste interacao;
    DownloadsWEB c(interacao);
    c.lerPropriedades({});
    const QMap<QString, QVariant> p = c.propriedades();
    EXPECT_EQ(p.value(QStringLiteral("ArquivoRemoto")).toString(), QString());
    EXPECT_EQ(p.value(QStringLiteral("ArquivoLocal")).toString(), QString());
    EXPECT_EQ(p.value(QStringLiteral("MostrarTextoProgresso")).toString(), QString());
    EXPECT_TRUE(p.value(QStringLiteral("MostrarBarraProgresso")).toBool());
    EXPECT_TRUE(p.value(QStringLiteral("MostrarPercentualProgresso")).toBool());
    EXPECT_FALSE(p.value(QStringLiteral("MostrarTamanhoProgresso")).toBool());
    EXPECT_TRUE(p.value(QStringLiteral("CancelarSeRedirecionar")).toBool());
    EXPECT_TRUE(p.value(QStringLiteral("RenomearNoRedirecionamento")).toBool());
    EXPECT_FALSE(p.value(QStringLiteral("EnderecoSite")).toString().isEmpty());
    EXPECT_FALSE(c.propriedadesAlteradas());

    // Renaming reads false while a redirect cancels, whatever was stored.
    EXPECT_FALSE(c.RenomearNoRedirecionamento());
    c.setCancelarSeRedirecionar(false);
    EXPECT_TRUE(c.RenomearNoRedirecionamento());
    EXPECT_TRUE(c.propriedadesAlteradas());

    const struct {
        const char *remoto, *local, *nome;
    } casos[] = {
        {"http://s/Download/Talvo11/MAG110125.EXE", "/v/Versoes/", "/v/Versoes/MAG110125.EXE"},
        {"http://s/Download/Talvo11/MAG110125.EXE", "/v/Versoes", "/v/Versoes/MAG110125.EXE"},
        {"http://s/a\\b\\OF1101010.EXE", "/v", "/v/OF1101010.EXE"},
        {"MAG.EXE", "/v", "/v/MAG.EXE"},
        {"http://s/x/MAG.EXE", "", ""},
        {"", "/v", ""},
    };
    for (const auto& k : casos) {
        c.setArquivoRemoto(QString::fromUtf8(k.remoto));
        c.setArquivoLocal(QString::fromUtf8(k.local));
        EXPECT_EQ(c.NomeArquivoRemoto(), QString::fromUtf8(k.nome)) << k.remoto << " " << k.local;
    }

    // A store read back gives the same settings; a missing one takes its default.
    c.setMostrarTextoProgresso(QStringLiteral("Magnus, "));
    c.setMostrarTamanhoProgresso(true);
    DownloadsWEB outro(interacao);
    outro.lerPropriedades(c.propriedades());
    EXPECT_EQ(outro.propriedades(), c.propriedades());
    EXPECT_EQ(outro.NomeArquivoRemoto(), c.NomeArquivoRemoto());
    outro.lerPropriedades({{QStringLiteral("MostrarTamanhoProgresso"), true}});
    EXPECT_EQ(outro.MostrarTextoProgresso(), QString());
    EXPECT_TRUE(outro.MostrarTamanhoProgresso());
}

TEST_F(Download, WithAnnouncedSizeReplacesThePackageWhateverItsCase) {
    abrir();
    comPacoteAntigo();
    controle->setMostrarTextoProgresso(QStringLiteral("Magnus, "));
    controle->setMostrarTamanhoProgresso(true);
    controle->setTamanhoProvavelArquivo(3000000);
    ASSERT_TRUE(baixar());
    EXPECT_EQ(gravador->sinais,
              (QStringList{kConectado, kMime, QStringLiteral("WEBTamanhoArquivo(300000)"),
                           QStringLiteral("WEBIniciaDownload"), QStringLiteral("WEBProgresso"),
                           QStringLiteral("WEBCompleto(300000)")}));
    ASSERT_FALSE(gravador->progressos.empty());
    for (std::size_t i = 1; i < gravador->progressos.size(); ++i)
        EXPECT_GT(gravador->progressos[i].bytes, gravador->progressos[i - 1].bytes);
    EXPECT_FLOAT_EQ(gravador->progressos.back().fracao, 1.0f);
    EXPECT_EQ(gravador->progressos.back().bytes, 300000);
    EXPECT_EQ(gravador->progressos.back().total, QStringLiteral("292k"));
    EXPECT_EQ(controle->textoProgresso(), QStringLiteral("Magnus, 100% de 292k"));
    EXPECT_TRUE(controle->Concluido());
    EXPECT_FALSE(controle->Baixando());
    EXPECT_EQ(controle->BytesLidos(), 300000);
    EXPECT_EQ(controle->TipoMIME(), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(controle->IPConexao(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(controle->LocalCache(), QString());
    // The digests of what was written, taken as it came.
    EXPECT_EQ(controle->resumoSha256(), QCryptographicHash::hash(novo, QCryptographicHash::Sha256));
    EXPECT_EQ(controle->resumoBlake2b512(),
              QCryptographicHash::hash(novo, QCryptographicHash::Blake2b_512));
    // The earlier, longer file in another case is replaced, not doubled, and holds exactly
    // the new bytes.
    EXPECT_EQ(entradas(versoes.path()), QStringList{kPacote.toLower()});
    EXPECT_EQ(ler(versoes.filePath(kPacote.toLower())), novo);
}

TEST_F(Download, LeftoversOfACrashGoUnlessAnotherDownloadHoldsThemAndTheModeIsKept) {
    abrir();
    comPacoteAntigo();
    const QString antigo = versoes.filePath(kPacote.toLower());
    ASSERT_TRUE(QFile::setPermissions(
        antigo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ExeGroup));
    // What downloads of this package cut short by a crash left, in any case of its name; one
    // file is still held open by another download under way; other hidden files are not ours.
    const QString resto =
        QLatin1Char('.') + kPacote.toLower() + QStringLiteral(".0badf00d.parcial");
    const QString vivo = QLatin1Char('.') + kPacote + QStringLiteral(".1234abcd.parcial");
    const QString alheio = QLatin1Char('.') + kOutro + QStringLiteral(".0badf00d.parcial");
    for (const QString& nome : {resto, vivo, alheio}) escrever(versoes.filePath(nome), "meio");
    QProcess outro;
    outro.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("exec 3>>\"$0\"; echo pronto; read x"),
                 versoes.filePath(vivo)});
    ASSERT_TRUE(outro.waitForReadyRead(10000));

    ASSERT_TRUE(baixar());
    EXPECT_EQ(entradas(versoes.path()), (QStringList{vivo, alheio, kPacote.toLower()}));
    EXPECT_EQ(ler(antigo), novo);
    EXPECT_EQ(QFileInfo(antigo).permissions() & 0x7077,  // owner, group, others
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ExeGroup);
    outro.closeWriteChannel();
    outro.waitForFinished(10000);
}

/// The process's peak resident memory in kB since the last reset.
long picoDeMemoria() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmHWM:")) return linha.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

TEST_F(Download, MemoryStaysFlatWhateverTheSize) {
    // A package far larger than what the control may hold: it must go to disk as it arrives.
    constexpr qint64 kTamanho = 96LL * 1024 * 1024;
    {
        QFile grande(pacotes.filePath(kPacote));
        ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
        const QByteArray bloco = bytesDe(1024 * 1024, 5);
        for (qint64 i = 0; i < kTamanho / bloco.size(); ++i) grande.write(bloco);
    }
    abrir();
    // Resets the peak, so that what is measured is the download's own.
    QFile limpar(QStringLiteral("/proc/self/clear_refs"));
    if (!limpar.open(QIODevice::WriteOnly) || limpar.write("5") != 1)
        GTEST_SKIP() << "the peak of resident memory cannot be reset here";
    limpar.close();
    const long antes = picoDeMemoria();
    ASSERT_TRUE(baixar());
    const long pico = picoDeMemoria();
    EXPECT_EQ(QFileInfo(versoes.filePath(kPacote)).size(), kTamanho);
    EXPECT_LT(pico - antes, 32 * 1024) << "kB more at the peak than before the download";
}

TEST_F(Download, ProgressNoticesAreSpacedOutAndTheLastCarriesEveryByte) {
    // Pieces arrive far more often than a window can repaint: some are told, never the first
    // without the last, which always says how far the data came.
    const QByteArray grande = bytesDe(24 * 1024 * 1024, 9);
    escrever(pacotes.filePath(kPacote), grande);
    abrir();
    controle->setMostrarTamanhoProgresso(true);
    QElapsedTimer relogio;
    relogio.start();
    ASSERT_TRUE(baixar());
    const qint64 ms = relogio.elapsed();
    const auto& p = gravador->progressos;
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back().bytes, grande.size());
    EXPECT_FLOAT_EQ(p.back().fracao, 1.0f);
    EXPECT_EQ(controle->textoProgresso(), QStringLiteral("100% de 24M"));
    EXPECT_EQ(gravador->sinais.mid(gravador->sinais.size() - 2),
              (QStringList{QStringLiteral("WEBProgresso"),
                           QStringLiteral("WEBCompleto(%1)").arg(grande.size())}));
    // One notice per 30 ms at most, besides the first and the last.
    EXPECT_LE(static_cast<qint64>(p.size()), ms / 30 + 2) << p.size() << " notices in " << ms;
    EXPECT_EQ(ler(versoes.filePath(kPacote)), grande);
}

TEST_F(Download, AHandlerThatYieldsToTheMessageLoopDoesNotStallTheTransfer) {
    // The downloads window yields to the message loop on each notice; data that arrives
    // meanwhile must still be read.
    const QByteArray grande = bytesDe(16 * 1024 * 1024, 4);
    escrever(pacotes.filePath(kPacote), grande);
    abrir();
    controle->setTempoLimite(5000);
    // Long enough for more data to come while the handler runs.
    QObject::connect(controle.get(), &DownloadsWEB::WEBProgresso, controle.get(), [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5) QCoreApplication::processEvents();
    });
    ASSERT_TRUE(baixar()) << gravador->erros.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ler(versoes.filePath(kPacote)), grande);
}

TEST_F(Download, WithoutSizeTheExpectedSizeDrivesTheFractionTillTheWholeFileSays100) {
    abrir({QStringLiteral("--sem-tamanho")});
    const struct {
        std::int64_t provavel;
        const char* totalAntes;
    } casos[] = {
        {100000, "97k"},
        // Nothing to measure against: the fraction stays 0 meanwhile.
        {0, "0b"},
    };
    for (const auto& k : casos) {
        gravador->sinais.clear();
        gravador->progressos.clear();
        controle->setTamanhoProvavelArquivo(k.provavel);
        controle->setMostrarTamanhoProgresso(true);
        EXPECT_TRUE(baixar()) << k.provavel;
        EXPECT_EQ(
            gravador->sinais,
            (QStringList{kConectado, kMime, QStringLiteral("WEBTamanhoArquivo(%1)").arg(k.provavel),
                         QStringLiteral("WEBIniciaDownload"), QStringLiteral("WEBProgresso"),
                         QStringLiteral("WEBCompleto(300000)")}));
        ASSERT_FALSE(gravador->progressos.empty());
        EXPECT_EQ(gravador->progressos.front().total, QString::fromUtf8(k.totalAntes));
        // Once whole, the file's own size is the measure: the last notice says all of it.
        EXPECT_FLOAT_EQ(gravador->progressos.back().fracao, 1.0f);
        EXPECT_EQ(gravador->progressos.back().total, QStringLiteral("292k"));
        EXPECT_EQ(controle->textoProgresso(), QStringLiteral("100% de 292k"));
        EXPECT_EQ(controle->TamanhoArquivo(), 300000);
        EXPECT_EQ(ler(versoes.filePath(kPacote)), novo);
    }
}

TEST_F(Download, ProgressTextFollowsItsSwitches) {
    abrir();
    const struct {
        const char* fixo;
        bool percentual, tamanho;
        const char* texto;
    } casos[] = {
        {"Magnus, ", true, true, "Magnus, 100% de 292k"},
        {"Magnus, ", false, true, "292k"},  // the size replaces the fixed text
        {"   ", true, false, "100%"},       // a blank fixed text counts as none
        {"OF ", false, false, "OF "},
    };
    for (const auto& k : casos) {
        controle->setMostrarTextoProgresso(QString::fromUtf8(k.fixo));
        controle->setMostrarPercentualProgresso(k.percentual);
        controle->setMostrarTamanhoProgresso(k.tamanho);
        ASSERT_TRUE(baixar());
        EXPECT_EQ(controle->textoProgresso(), QString::fromUtf8(k.texto)) << k.fixo;
    }
}

TEST_F(Download, RedirectCancelsByDefaultAndWritesNothing) {
    abrir({QStringLiteral("--redirecionar-para"), kOutro});
    comPacoteAntigo();
    EXPECT_FALSE(baixar());
    const QString destino = site->endereco() + QStringLiteral("/Download/Talvo11/") + kOutro;
    EXPECT_EQ(gravador->sinais, (QStringList{kConectado, QStringLiteral("WEBErro(2)"),
                                             QStringLiteral("WEBCompleto(0)")}));
    EXPECT_EQ(gravador->erros, QStringList{QStringLiteral("Redirecionado para ") + destino});
    EXPECT_EQ(controle->EnderecoRedirecionamento(), destino);
    EXPECT_FLOAT_EQ(controle->Fracao(), 0.0f);
    esperarPacoteAntigoIntacto();
    EXPECT_TRUE(interacao.mensagens.empty());
}

TEST_F(Download, RedirectFollowedRenamesOrKeepsTheName) {
    abrir({QStringLiteral("--redirecionar-para"), kOutro});
    const QString destino = site->endereco() + QStringLiteral("/Download/Talvo11/") + kOutro;
    controle->setCancelarSeRedirecionar(false);
    ASSERT_TRUE(baixar());
    EXPECT_EQ(gravador->sinais,
              (QStringList{kConectado, QStringLiteral("WEBRedirecionado(%1)").arg(destino),
                           kConectado, kMime, QStringLiteral("WEBTamanhoArquivo(120000)"),
                           QStringLiteral("WEBIniciaDownload"), QStringLiteral("WEBProgresso"),
                           QStringLiteral("WEBCompleto(120000)")}));
    EXPECT_EQ(entradas(versoes.path()), QStringList{kOutro});
    EXPECT_EQ(ler(versoes.filePath(kOutro)), outro);
    EXPECT_EQ(controle->NomeArquivoRemoto(), versoes.filePath(kOutro));

    // Without renaming the redirected bytes take the package's own name.
    controle->setArquivoRemoto(site->endereco() + QStringLiteral("/Download/Talvo11/") + kPacote);
    controle->setRenomearNoRedirecionamento(false);
    ASSERT_TRUE(baixar());
    EXPECT_EQ(entradas(versoes.path()), (QStringList{kPacote, kOutro}));
    EXPECT_EQ(ler(versoes.filePath(kPacote)), outro);
}

TEST_F(Download, RedirectNameThatIsNoPlainFileIsRefused) {
    for (const QString& nome : {QString(), QStringLiteral(".."), QStringLiteral(".")}) {
        abrir({QStringLiteral("--redirecionar-para"), nome});
        comPacoteAntigo();
        controle->setCancelarSeRedirecionar(false);
        EXPECT_FALSE(baixar()) << nome.toStdString();
        EXPECT_EQ(gravador->sinais, (QStringList{kConectado, QStringLiteral("WEBErro(4)"),
                                                 QStringLiteral("WEBCompleto(0)")}))
            << nome.toStdString();
        ASSERT_EQ(gravador->erros.size(), 1);
        EXPECT_TRUE(gravador->erros.front().startsWith(
            QStringLiteral("Nome de arquivo inválido no redirecionamento")));
        EXPECT_TRUE(gravador->erros.front().endsWith(
            QStringLiteral(" [") + controle->NomeArquivoRemoto() + QLatin1Char(']')));
        esperarPacoteAntigoIntacto();
        // Nothing escaped the folder either.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(versoes.path()).dir().filePath(kOutro)));
    }
}

// Every way a transfer can fail: the error and its text, then completion with 0, the package
// that was there untouched, no temporary file, no message box. What the network cut short
// after data had come stays hidden beside it, with what asking for the rest needs.
TEST_F(Download, FailuresLeaveTheOldPackageWhole) {
    const QStringList guardado{QStringLiteral(".mag110125.exe.interrompido"),
                               QStringLiteral(".mag110125.exe.interrompido.retomada")};
    const QStringList ateOsDados{kConectado, kMime, QStringLiteral("WEBTamanhoArquivo(300000)"),
                                 QStringLiteral("WEBIniciaDownload"),
                                 QStringLiteral("WEBProgresso")};
    const QStringList comErro{QStringLiteral("WEBErro(99)"), QStringLiteral("WEBCompleto(0)")};
    const struct {
        QStringList argumentos;
        int tempoLimite;
        QStringList sinais;
        QString erro;
        QStringList guardados;
    } casos[] = {
        {{QStringLiteral("--download-erro-http"), QStringLiteral("404")},
         0,
         QStringList{kConectado} + comErro,
         QStringLiteral("Erro HTTP 404 (não encontrado)"),
         {}},
        {{QStringLiteral("--download-erro-http"), QStringLiteral("503")},
         0,
         QStringList{kConectado} + comErro,
         QStringLiteral("Erro HTTP 503 (serviço indisponível)"),
         {}},
        {{QStringLiteral("--download-vazio")},
         0,
         {kConectado, kMime, QStringLiteral("WEBTamanhoArquivo(0)"),
          QStringLiteral("WEBIniciaDownload"), QStringLiteral("WEBErro(3)"),
          QStringLiteral("WEBCompleto(0)")},
         QStringLiteral("Zero bytes recebidos"),
         {}},
        {{QStringLiteral("--download-cortar"), QStringLiteral("100000")},
         0,
         ateOsDados + comErro,
         QStringLiteral("Transferência interrompida: 100000 de 300000 bytes recebidos"),
         guardado},
        // Compressed though the request asked for the bytes as stored: never taken for them.
        {{QStringLiteral("--download-compactado")},
         0,
         QStringList{kConectado} + comErro,
         QStringLiteral("O site mandou o arquivo compactado (gzip) sem que fosse pedido"),
         {}},
        // Data keeps coming, far below 1 KiB a second.
        {{QStringLiteral("--lento"), QStringLiteral("300")},
         1000,
         ateOsDados + comErro,
         QStringLiteral("O site está lento demais: menos de 1 KiB por segundo em 1 segundos"),
         guardado},
        // A site that takes the connection and then sends nothing.
        {{QStringLiteral("--mudo")},
         1000,
         QStringList{kConectado} + comErro,
         QStringLiteral("O site não respondeu em 1 segundos"),
         {}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.argumentos.join(QLatin1Char(' ')).toStdString());
        abrir(k.argumentos);
        comPacoteAntigo();
        if (k.tempoLimite > 0) controle->setTempoLimite(k.tempoLimite);
        EXPECT_FALSE(baixar());
        EXPECT_EQ(gravador->sinais, k.sinais);
        EXPECT_EQ(gravador->erros, QStringList{k.erro});
        EXPECT_FALSE(controle->Baixando());
        EXPECT_FALSE(controle->Concluido());
        EXPECT_FLOAT_EQ(controle->Fracao(), 0.0f);
        EXPECT_TRUE(controle->resumoSha256().isEmpty());
        EXPECT_EQ(entradas(versoes.path()), k.guardados + QStringList{kPacote.toLower()});
        EXPECT_EQ(ler(versoes.filePath(kPacote.toLower())), kAntigo);
        EXPECT_TRUE(interacao.mensagens.empty());
        for (const QString& nome : k.guardados) QFile::remove(versoes.filePath(nome));
    }
}

/// The warnings Qt reports while it lives.
struct AvisosDoQt {
    AvisosDoQt() {
        capturados().clear();
        anterior = qInstallMessageHandler(
            [](QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
                if (tipo != QtDebugMsg && tipo != QtInfoMsg) capturados() << texto;
            });
    }
    ~AvisosDoQt() { qInstallMessageHandler(anterior); }
    static QStringList& capturados() {
        static QStringList lista;
        return lista;
    }
    QtMessageHandler anterior;
};

TEST_F(Download, AnErrorStatusLeavesNoWarningOfQtBehind) {
    // A transfer given up on its error status, while its socket may still have notices
    // queued, must leave nothing for Qt to complain about on stderr.
    for (const char* status : {"404", "500"}) {
        abrir({QStringLiteral("--download-erro-http"), QString::fromLatin1(status)});
        AvisosDoQt avisos;
        for (int i = 0; i < 15; ++i) {
            EXPECT_FALSE(baixar());
            // What the abandoned reply still had queued arrives before the next download.
            QCoreApplication::processEvents();
        }
        // And what comes later still.
        QEventLoop espera;
        QTimer::singleShot(200, &espera, &QEventLoop::quit);
        espera.exec();
        EXPECT_EQ(AvisosDoQt::capturados(), QStringList{}) << status;
        EXPECT_EQ(gravador->erros.size(), 15) << status;
    }
}

TEST_F(Download, WriteFailureIsErrorFourAndNamesTheFile) {
    abrir();
    comPacoteAntigo();
    {
        // A full disk: writes past 50 kB fail.
        LimiteDeTamanho limite(50000);
        EXPECT_FALSE(baixar());
    }
    ASSERT_EQ(gravador->erros.size(), 1);
    EXPECT_EQ(gravador->sinais.mid(gravador->sinais.size() - 2),
              (QStringList{QStringLiteral("WEBErro(4)"), QStringLiteral("WEBCompleto(0)")}));
    // The system's own reason, even when the disk took part of a write before it refused.
    EXPECT_EQ(gravador->erros.front(), QString::fromLocal8Bit(std::strerror(EFBIG)) +
                                           QStringLiteral(" [") + controle->NomeArquivoRemoto() +
                                           QLatin1Char(']'));
    esperarPacoteAntigoIntacto();

    // A folder that is not there.
    gravador->sinais.clear();
    gravador->erros.clear();
    controle->setArquivoLocal(versoes.filePath(QStringLiteral("nao-existe")));
    EXPECT_FALSE(baixar());
    EXPECT_EQ(gravador->sinais, (QStringList{kConectado, kMime, QStringLiteral("WEBErro(4)"),
                                             QStringLiteral("WEBCompleto(0)")}));
    ASSERT_EQ(gravador->erros.size(), 1);
    EXPECT_TRUE(gravador->erros.front().endsWith(QStringLiteral(" [") +
                                                 versoes.filePath(QStringLiteral("nao-existe/")) +
                                                 kPacote + QLatin1Char(']')));
    esperarPacoteAntigoIntacto();
}

TEST_F(Download, UnreachableSiteIsErrorZeroBeforeAnythingElse) {
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    const QString endereco = QStringLiteral("http://127.0.0.1:%1").arg(livre.serverPort());
    livre.close();
    abrir();
    comPacoteAntigo();
    controle->setEnderecoSite(endereco);
    EXPECT_FALSE(baixar());
    EXPECT_EQ(gravador->sinais,
              (QStringList{QStringLiteral("WEBErro(0)"), QStringLiteral("WEBCompleto(0)")}));
    EXPECT_EQ(gravador->erros,
              QStringList{QStringLiteral("Não foi possível conectar-se ao site!")});
    esperarPacoteAntigoIntacto();
    // Reported first even when there is nothing to fetch.
    gravador->sinais.clear();
    controle->setArquivoRemoto(QString());
    EXPECT_FALSE(baixar());
    EXPECT_EQ(gravador->sinais.value(0), QStringLiteral("WEBErro(0)"));
}

TEST_F(Download, SiteBehindTheSystemsProxy) {
    abrir();
    ProxyLocal proxy(site->porta());
    const QByteArray enderecoProxy = proxy.endereco().toUtf8();
    const VariavelDeAmbiente variaveis[] = {
        {"http_proxy", enderecoProxy}, {"HTTP_PROXY", enderecoProxy}, {"no_proxy", std::nullopt},
        {"NO_PROXY", std::nullopt},    {"all_proxy", std::nullopt},   {"ALL_PROXY", std::nullopt}};
    // A name that never resolves: only the proxy, which takes everything to the site, gets
    // the reachability test and the download there.
    const QString endereco = QStringLiteral("http://site-do-fabricante.invalid");
    controle->setEnderecoSite(endereco);
    controle->setArquivoRemoto(endereco + QStringLiteral("/Download/Talvo11/") + kPacote);
    ASSERT_TRUE(baixar()) << gravador->erros.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ler(versoes.filePath(kPacote)), novo);
    EXPECT_EQ(proxy.requisicoes(), QStringList{QStringLiteral("GET ") + controle->ArquivoRemoto()});
    EXPECT_EQ(gravador->sinais.front(), QStringLiteral("WEBConectado(site-do-fabricante.invalid)"));
}

TEST_F(Download, NothingToFetchOrAlreadyRunningSaysFalseSilently) {
    abrir({QStringLiteral("--lento"), QStringLiteral("200000")});
    controle->setArquivoLocal(QString());
    EXPECT_FALSE(baixar());
    controle->setArquivoLocal(versoes.path());
    controle->setArquivoRemoto(QString());
    EXPECT_FALSE(baixar());
    EXPECT_TRUE(gravador->sinais.isEmpty());
    EXPECT_TRUE(site->requisicoes().isEmpty());

    // Started without waiting, it runs on; a second start changes nothing.
    controle->setArquivoRemoto(site->endereco() + QStringLiteral("/Download/Talvo11/") + kPacote);
    bool aguardar = false;
    ASSERT_TRUE(controle->fIniciarDownload(aguardar));
    EXPECT_TRUE(controle->Baixando());
    const QStringList antes = gravador->sinais;
    bool tambemAguardar = true;
    EXPECT_FALSE(controle->fIniciarDownload(aguardar));
    EXPECT_FALSE(controle->fIniciarDownload(tambemAguardar));
    EXPECT_EQ(gravador->sinais, antes);
    QEventLoop laco;
    QObject::connect(controle.get(), &DownloadsWEB::WEBCompleto, &laco, &QEventLoop::quit);
    laco.exec();
    EXPECT_EQ(gravador->sinais.back(), QStringLiteral("WEBCompleto(300000)"));
    EXPECT_EQ(ler(versoes.filePath(kPacote)), novo);
    EXPECT_EQ(site->requisicoes().size(), 1);
}

TEST_F(Download, CancelAndClosingMidTransferKeepTheOldPackage) {
    abrir({QStringLiteral("--lento"), QStringLiteral("50000")});
    comPacoteAntigo();
    QObject::connect(controle.get(), &DownloadsWEB::WEBProgresso, controle.get(),
                     [this] { controle->CancelarDownload(); });
    EXPECT_FALSE(baixar());
    EXPECT_EQ(gravador->sinais,
              (QStringList{kConectado, kMime, QStringLiteral("WEBTamanhoArquivo(300000)"),
                           QStringLiteral("WEBIniciaDownload"), QStringLiteral("WEBProgresso"),
                           QStringLiteral("WEBCancelado")}));
    EXPECT_FALSE(controle->Baixando());
    EXPECT_FLOAT_EQ(controle->Fracao(), 0.0f);
    esperarPacoteAntigoIntacto();
    controle->CancelarDownload();  // none running: nothing happens
    EXPECT_EQ(gravador->sinais.back(), QStringLiteral("WEBCancelado"));
    EXPECT_EQ(gravador->sinais.count(QStringLiteral("WEBCancelado")), 1);

    // The window closes during the wait: the control goes, silently, and the wait ends.
    abrir({QStringLiteral("--lento"), QStringLiteral("50000")});
    QPointer<DownloadsWEB> vivo(controle.get());
    QObject::connect(controle.get(), &DownloadsWEB::WEBProgresso, controle.get(), [this] {
        QTimer::singleShot(0, [this] {
            gravador.reset();
            controle.reset();
        });
    });
    EXPECT_FALSE(baixar());
    EXPECT_TRUE(vivo.isNull());
    esperarPacoteAntigoIntacto();
}

/// A server on 127.0.0.1 that answers every request with the same raw bytes, then closes:
/// for answers the stand-in site never gives. Given several answers, it gives them in turn,
/// the last one to every request after.
class ServidorBruto : public QObject {
public:
    /// With a TLS configuration it answers https only.
    explicit ServidorBruto(QByteArray resposta,
                           const std::optional<QSslConfiguration>& tls = std::nullopt)
        : ServidorBruto(std::vector<QByteArray>{std::move(resposta)}, tls) {}
    explicit ServidorBruto(std::vector<QByteArray> respostas,
                           const std::optional<QSslConfiguration>& tls = std::nullopt)
        : respostas_(std::move(respostas)), seguro_(tls.has_value()) {
        if (tls) {
            auto servidor = std::make_unique<QSslServer>();
            servidor->setSslConfiguration(*tls);
            servidor_ = std::move(servidor);
        } else {
            servidor_ = std::make_unique<QTcpServer>();
        }
        servidor_->listen(QHostAddress::LocalHost);
        connect(servidor_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* s = servidor_->nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                // The reachability test connects without asking anything: only a request
                // gets the answer.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    pedido_ += s->readAll();
                    if (!pedido_.contains("\r\n\r\n")) return;
                    pedidos_.push_back(pedido_);
                    pedido_.clear();
                    s->write(respostas_[std::min(pedidos_.size(), respostas_.size()) - 1]);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString endereco() const {
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(seguro_ ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(servidor_->serverPort());
    }

    /// The head of the last request answered.
    QByteArray ultimoPedido() const { return pedidos_.empty() ? QByteArray() : pedidos_.back(); }
    /// The heads of every request answered, in turn.
    const std::vector<QByteArray>& pedidos() const { return pedidos_; }

private:
    std::unique_ptr<QTcpServer> servidor_;
    std::vector<QByteArray> respostas_;
    bool seguro_;
    QByteArray pedido_;
    std::vector<QByteArray> pedidos_;
};

TEST_F(Download, AnswersTheSiteNeverGives) {
    const QByteArray corpo = bytesDe(5000, 1);
    const QByteArray cabecalhoPartes =
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        "Transfer-Encoding: chunked\r\n\r\n";
    const struct {
        const char* caso;
        QByteArray resposta;
        bool completo;
        QString erro;  // empty: any text
    } casos[] = {
        {"no length: the close ends the body",
         "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n" + corpo,
         true,
         {}},
        {"an interim answer first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + corpo,
         true,
         {}},
        {"parts cut short", cabecalhoPartes + "1388\r\n" + corpo.left(3000), false, {}},
        {"parts that make no sense", cabecalhoPartes + "1388;\r\n" + corpo + "XX0\r\n\r\n", false,
         QStringLiteral("Resposta inválida do site")},
        {"no HTTP at all", "ICY 200 OK\r\n\r\n" + corpo, false,
         QStringLiteral("Resposta inválida do site")},
        {"a head that never ends",
         "HTTP/1.1 200 OK\r\n" + QByteArray("X-Enchimento: a\r\n").repeated(5000), false,
         QStringLiteral("Resposta inválida do site")},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        abrir();
        comPacoteAntigo();
        ServidorBruto servidor(k.resposta);
        controle->setEnderecoSite(servidor.endereco());
        controle->setArquivoRemoto(servidor.endereco() + QStringLiteral("/Download/Talvo11/") +
                                   kPacote);
        controle->setTempoLimite(10000);
        EXPECT_EQ(baixar(), k.completo) << gravador->erros.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(controle->Baixando());
        if (k.completo) {
            EXPECT_EQ(gravador->sinais.back(), QStringLiteral("WEBCompleto(5000)"));
            EXPECT_EQ(entradas(versoes.path()), QStringList{kPacote.toLower()});
            EXPECT_EQ(ler(versoes.filePath(kPacote.toLower())), corpo);
            continue;
        }
        EXPECT_EQ(gravador->sinais.mid(gravador->sinais.size() - 2),
                  (QStringList{QStringLiteral("WEBErro(99)"), QStringLiteral("WEBCompleto(0)")}));
        ASSERT_EQ(gravador->erros.size(), 1);
        EXPECT_FALSE(gravador->erros.front().isEmpty());
        if (!k.erro.isEmpty()) {
            EXPECT_EQ(gravador->erros.front(), k.erro);
        }
        esperarPacoteAntigoIntacto();
    }
}

TEST_F(Download, TheRequestAsksForFreshPlainBytesAndCarriesNoInjectedLine) {
    const QByteArray corpo = bytesDe(1000, 2);
    ServidorBruto servidor("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + corpo);
    abrir();
    controle->setEnderecoSite(servidor.endereco());
    // Line breaks in the address are sent encoded, never as lines of the request.
    controle->setArquivoRemoto(servidor.endereco() +
                               QStringLiteral("/Download/Talvo11/A\r\nX-Injetado: 1\r\n.EXE"));
    ASSERT_TRUE(baixar()) << gravador->erros.join(QLatin1Char('|')).toStdString();
    const QList<QByteArray> linhas = servidor.ultimoPedido().split('\n');
    EXPECT_EQ(linhas.front(), "GET /Download/Talvo11/A%0D%0AX-Injetado:%201%0D%0A.EXE HTTP/1.1\r");
    for (const char* campo : {"Accept-Encoding: identity\r", "Cache-Control: no-cache\r",
                              "Pragma: no-cache\r", "Connection: close\r"})
        EXPECT_TRUE(linhas.contains(campo)) << campo;
    for (const QByteArray& linha : linhas) EXPECT_FALSE(linha.startsWith("X-Injetado"));
}

/// A certificate for 127.0.0.1 and its key, made for the test by openssl in the folder.
std::optional<QSslConfiguration> configuracaoTls(const QString& pasta) {
    const QString chave = pasta + QStringLiteral("/chave.pem");
    const QString certificado = pasta + QStringLiteral("/certificado.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), chave, QStringLiteral("-out"), certificado,
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:site-do-fabricante.invalid")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return std::nullopt;
    const QList<QSslCertificate> certificados = QSslCertificate::fromPath(certificado);
    QFile arquivoChave(chave);
    if (certificados.isEmpty() || !arquivoChave.open(QIODevice::ReadOnly)) return std::nullopt;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificados.front());
    tls.setPrivateKey(QSslKey(arquivoChave.readAll(), QSsl::Ec));
    return tls;
}

TEST_F(Download, SecureAddressOnlyWithACertificateTheSystemTrustsDirectOrTunnelled) {
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    QTemporaryDir pasta;
    const std::optional<QSslConfiguration> tls = configuracaoTls(pasta.path());
    if (!tls) GTEST_SKIP() << "openssl could not make a certificate";
    // Trust is the system's: the certificate joins the authorities OpenSSL is pointed at, as an
    // operator would add it.
    const QByteArray autoridades =
        QFile::encodeName(pasta.filePath(QStringLiteral("certificado.pem")));
    // More than one piece of curl's buffer.
    const QByteArray corpo = bytesDe(3000000, 8);
    ServidorBruto servidor(
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        "Content-Length: 3000000\r\n\r\n" +
            corpo,
        tls);
    for (const bool confiavel : {false, true}) {
        SCOPED_TRACE(confiavel ? "trusted" : "not trusted");
        const VariavelDeAmbiente confianca(
            "SSL_CERT_FILE", confiavel ? std::optional<QByteArray>(autoridades) : std::nullopt);
        abrir();
        comPacoteAntigo();
        controle->setEnderecoSite(servidor.endereco());
        controle->setArquivoRemoto(servidor.endereco() + QStringLiteral("/Download/Talvo11/") +
                                   kPacote);
        controle->setTempoLimite(10000);
        const bool baixou = baixar();
        EXPECT_EQ(baixou, confiavel) << gravador->erros.join(QLatin1Char('|')).toStdString();
        if (!confiavel) {
            EXPECT_EQ(gravador->sinais, (QStringList{kConectado, QStringLiteral("WEBErro(99)"),
                                                     QStringLiteral("WEBCompleto(0)")}));
            EXPECT_EQ(gravador->erros,
                      QStringList{QStringLiteral("O certificado do site é autoassinado: nenhuma "
                                                 "autoridade confiável o emitiu")});
            esperarPacoteAntigoIntacto();
            continue;
        }
        EXPECT_EQ(gravador->sinais,
                  (QStringList{kConectado, kMime, QStringLiteral("WEBTamanhoArquivo(3000000)"),
                               QStringLiteral("WEBIniciaDownload"), QStringLiteral("WEBProgresso"),
                               QStringLiteral("WEBCompleto(3000000)")}));
        EXPECT_EQ(ler(versoes.filePath(kPacote.toLower())), corpo);
    }

    // Behind the system's proxy the cipher runs through a tunnel the proxy opens, to a name
    // that only the proxy can reach (loopback addresses never go through a proxy).
    const int porta = QUrl(servidor.endereco()).port();
    const QString endereco = QStringLiteral("https://site-do-fabricante.invalid:%1").arg(porta);
    ProxyLocal proxy(porta);
    const QByteArray enderecoProxy = proxy.endereco().toUtf8();
    const VariavelDeAmbiente variaveis[] = {
        {"https_proxy", enderecoProxy}, {"HTTPS_PROXY", enderecoProxy},
        {"http_proxy", enderecoProxy},  {"HTTP_PROXY", enderecoProxy},
        {"no_proxy", std::nullopt},     {"NO_PROXY", std::nullopt},
        {"all_proxy", std::nullopt},    {"ALL_PROXY", std::nullopt},
        {"SSL_CERT_FILE", autoridades}};
    abrir();
    controle->setEnderecoSite(endereco);
    controle->setArquivoRemoto(endereco + QStringLiteral("/Download/Talvo11/") + kPacote);
    controle->setTempoLimite(10000);
    EXPECT_TRUE(baixar()) << gravador->erros.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ler(versoes.filePath(kPacote.toLower())), corpo);
    EXPECT_EQ(proxy.requisicoes(),
              QStringList{QStringLiteral("CONNECT site-do-fabricante.invalid:%1").arg(porta)});
}

TEST_F(Download, BadAddressIsAnInternalErrorWithItsBox) {
    abrir();
    controle->setArquivoRemoto(QStringLiteral("ftp://127.0.0.1/MAG110125.EXE"));
    EXPECT_FALSE(baixar());
    EXPECT_EQ(gravador->sinais,
              (QStringList{QStringLiteral("WEBErro(1)"), QStringLiteral("WEBCompleto(0)")}));
    const QString descricao =
        QStringLiteral("Endereço de download inválido: ftp://127.0.0.1/") + kPacote;
    EXPECT_EQ(gravador->erros, QStringList{descricao});
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens[0].icone, Icone::erro);
    EXPECT_EQ(interacao.mensagens[0].titulo, QStringLiteral("Erro interno do objeto: 301"));
    EXPECT_EQ(interacao.mensagens[0].texto, QStringLiteral("301Error: \n") + descricao);
}

// --- resuming a cut download --------------------------------------------------------------

namespace {

const QString kInterrompido = QLatin1Char('.') + kPacote + QStringLiteral(".interrompido");
const QString kRetomada = kInterrompido + QStringLiteral(".retomada");

QByteArray sha256(const QByteArray& b) {
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256);
}

QByteArray blake2b512(const QByteArray& b) {
    return QCryptographicHash::hash(b, QCryptographicHash::Blake2b_512);
}

}  // namespace

// The digests are taken on threads of their own from a ring of pieces the caller's bytes are
// copied into: pieces of every size, across the pieces' edges and around the ring more than
// once, must give the digests of the whole, and each stream must start clean.
TEST(ResumosArquivo, PiecesOfAnySizeGiveTheDigestsOfTheWhole) {
    QByteArray dados(21 * 1024 * 1024 + 777, Qt::Uninitialized);
    for (qsizetype i = 0; i < dados.size(); ++i)
        dados[i] = static_cast<char>((i * 131 + i / 4093) & 0xff);
    const struct {
        const char* caso;
        std::vector<qsizetype> pedacos;  // taken in turn until the data runs out
    } casos[] = {
        {"one piece", {dados.size()}},
        {"a download's pieces", {16384}},
        {"odd sizes across the edges", {1, 7, 1048576 + 3, 65535, 2097152 - 1, 0}},
        {"bytes one at a time, then large", {1, 1, 1, 3145728}},
    };
    ResumosArquivo resumos;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // What a stream cut short took is forgotten.
        resumos.acrescentar(dados.constData(), 5000000);
        resumos.reiniciar();
        qsizetype feito = 0;
        for (std::size_t i = 0; feito < dados.size(); ++i) {
            const qsizetype n = std::min(c.pedacos[i % c.pedacos.size()], dados.size() - feito);
            resumos.acrescentar(dados.constData() + feito, static_cast<std::size_t>(n));
            feito += n;
        }
        QByteArray sha, blake;
        resumos.concluir(sha, blake);
        EXPECT_EQ(sha, sha256(dados));
        EXPECT_EQ(blake, blake2b512(dados));
    }
    // A finished stream gives way to a new one; nothing at all is the empty stream's digest.
    QByteArray sha, blake;
    resumos.concluir(sha, blake);
    EXPECT_EQ(sha, sha256({}));
    EXPECT_EQ(blake, blake2b512({}));
}

TEST(Retomada, OnlyTheRecordAsWrittenIsRead) {
    const Retomada r{QStringLiteral("http://127.0.0.1:8080/Download/Talvo11/MAG110125.EXE"),
                     "\"493e0-1a272adbea3\"", 300000};
    const QByteArray texto = fTextoRetomada(r);
    const std::optional<Retomada> lido = fLerRetomada(texto);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->endereco, r.endereco);
    EXPECT_EQ(lido->validador, r.validador);
    EXPECT_EQ(lido->tamanho, r.tamanho);
    const char* hostis[] = {
        "",
        "endereco=http://s/x\nvalidador=\"a\"\ntamanho=10",    // no last line end
        "endereco=http://s/x\ntamanho=10\nvalidador=\"a\"\n",  // out of order
        "endereco=http://s/x\nvalidador=\"a\"\ntamanho=10\nmais=1\n",
        "endereco=\nvalidador=\"a\"\ntamanho=10\n",
        "endereco=http://s/x\nvalidador=\nvalidador=\"a\"\ntamanho=10\n",
        // A line break in the validator would make a line of its own in the request.
        "endereco=http://s/x\nvalidador=\"a\"\r\ntamanho=10\n",
        "endereco=http://s/x\nvalidador=\"a\"\ntamanho=0\n",
        "endereco=http://s/x\nvalidador=\"a\"\ntamanho=-10\n",
        "endereco=http://s/x\nvalidador=\"a\"\ntamanho= 10\n",
        "endereco=http://s/x\nvalidador=\"a\"\ntamanho=010\n",
        "endereco=http://s/x\nvalidador=\"a\"\ntamanho=99999999999999999999\n",
    };
    for (const char* h : hostis) EXPECT_FALSE(fLerRetomada(QByteArray(h))) << h;
    EXPECT_FALSE(fLerRetomada(QByteArray("endereco=http://s/") + QByteArray(5000, 'x') +
                              "\nvalidador=\"a\"\ntamanho=10\n"));

    // What the server gives for asking the rest later: a strong ETag, else the date.
    EXPECT_EQ(fValidadorDaResposta("\"v1\"", "Mon, 14 Dec 2026 03:51:58 GMT"), "\"v1\"");
    EXPECT_EQ(fValidadorDaResposta("W/\"v1\"", "Mon, 14 Dec 2026 03:51:58 GMT"),
              "Mon, 14 Dec 2026 03:51:58 GMT");
    EXPECT_EQ(fValidadorDaResposta({}, {}), QByteArray());
}

TEST(FaixaHttp, OneRangeInsideAGivenTotal) {
    const struct {
        const char* texto;
        std::optional<std::array<std::int64_t, 3>> faixa;
    } casos[] = {
        {"bytes 100000-299999/300000", std::array<std::int64_t, 3>{100000, 299999, 300000}},
        {"  bytes 0-0/1 ", std::array<std::int64_t, 3>{0, 0, 1}},
        {"bytes */300000", std::nullopt},
        {"bytes 100-99/300", std::nullopt},
        {"bytes 100-300/300", std::nullopt},
        {"bytes 100-199/*", std::nullopt},
        {"bytes -1-199/300", std::nullopt},
        {"items 0-1/2", std::nullopt},
        {"bytes 99999999999999999999-1/2", std::nullopt},
    };
    for (const auto& k : casos) {
        const std::optional<FaixaHttp> f = fLerFaixaHttp(QByteArray(k.texto));
        ASSERT_EQ(f.has_value(), k.faixa.has_value()) << k.texto;
        if (!f) continue;
        EXPECT_EQ(f->inicio, (*k.faixa)[0]) << k.texto;
        EXPECT_EQ(f->fim, (*k.faixa)[1]) << k.texto;
        EXPECT_EQ(f->total, (*k.faixa)[2]) << k.texto;
    }
}

TEST_F(Download, ACutDownloadAsksOnlyForTheRestAndHashesTheWholeFile) {
    // The same address twice: a site that cuts the transfer, then one that does not.
    const QStringList naPorta{QStringLiteral("--porta"), QString::number(portaLivre())};
    abrir(naPorta + QStringList{QStringLiteral("--download-cortar"), QStringLiteral("100000")});
    comPacoteAntigo();
    ASSERT_FALSE(baixar());
    ASSERT_EQ(entradas(versoes.path()),
              (QStringList{
                  QLatin1Char('.') + kPacote.toLower() + QStringLiteral(".interrompido"),
                  QLatin1Char('.') + kPacote.toLower() + QStringLiteral(".interrompido.retomada"),
                  kPacote.toLower()}));

    abrir(naPorta);
    controle->setMostrarTamanhoProgresso(true);
    ASSERT_TRUE(baixar()) << gravador->erros.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ler(versoes.filePath(kPacote.toLower())), novo);
    EXPECT_EQ(entradas(versoes.path()), QStringList{kPacote.toLower()});
    const QStringList pedidos = site->requisicoes();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos.front().startsWith(QStringLiteral("GET /Download/Talvo11/") + kPacote +
                                           QStringLiteral(" Range: bytes=100000- If-Range: \"")))
        << pedidos.front().toStdString();
    EXPECT_EQ(gravador->sinais,
              (QStringList{kConectado, kMime, QStringLiteral("WEBTamanhoArquivo(300000)"),
                           QStringLiteral("WEBIniciaDownload"), QStringLiteral("WEBProgresso"),
                           QStringLiteral("WEBCompleto(300000)")}));
    // The kept part counts from the first notice on.
    EXPECT_GT(gravador->progressos.front().bytes, 100000);
    EXPECT_EQ(controle->textoProgresso(), QStringLiteral("100% de 292k"));
    // Over the whole file, the kept part included.
    EXPECT_EQ(controle->resumoSha256(), sha256(novo));
    EXPECT_EQ(controle->resumoBlake2b512(), blake2b512(novo));
}

TEST_F(Download, AKeptPartOfAFileChangedSinceGivesWayToTheWholeNewFile) {
    const QStringList naPorta{QStringLiteral("--porta"), QString::number(portaLivre())};
    abrir(naPorta + QStringList{QStringLiteral("--download-cortar"), QStringLiteral("100000")});
    ASSERT_FALSE(baixar());
    // The site publishes other bytes under the same name: the validator sent back no longer
    // names its file, and the server sends it whole.
    const QByteArray mudado = bytesDe(250000, 11);
    escrever(pacotes.filePath(kPacote), mudado);
    abrir(naPorta);
    ASSERT_TRUE(baixar()) << gravador->erros.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ler(versoes.filePath(kPacote)), mudado);
    EXPECT_EQ(entradas(versoes.path()), QStringList{kPacote});
    ASSERT_EQ(site->requisicoes().size(), 1);
    EXPECT_TRUE(site->requisicoes().front().contains(QStringLiteral(" Range: bytes=100000- ")));
    EXPECT_EQ(gravador->sinais.back(), QStringLiteral("WEBCompleto(250000)"));
    EXPECT_EQ(controle->resumoSha256(), sha256(mudado));
}

// The rest is asked for; the server cannot give it as asked: the kept part goes, and the whole
// file comes in a second request of the same download.
TEST_F(Download, ARestTheServerCannotGiveMeansTheWholeFileAgain) {
    const QByteArray corpo = bytesDe(5000, 6);
    const QByteArray inteiro =
        "HTTP/1.1 200 OK\r\nETag: \"v2\"\r\nContent-Length: 5000\r\n\r\n" + corpo;
    const struct {
        const char* caso;
        QByteArray primeira;
    } casos[] = {
        {"no such part",
         "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */5000\r\n"
         "Content-Length: 0\r\n\r\n"},
        {"the part from elsewhere",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-4999/5000\r\n"
         "Content-Length: 5000\r\n\r\n" +
             corpo},
        {"a part of a file of another size",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 1000-5999/6000\r\n"
         "Content-Length: 5000\r\n\r\n" +
             bytesDe(5000, 9)},
        {"a range it cannot read",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 1000-/5000\r\n"
         "Content-Length: 4000\r\n\r\n" +
             corpo.mid(1000)},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        abrir();
        ServidorBruto servidor({k.primeira, inteiro});
        controle->setEnderecoSite(servidor.endereco());
        controle->setArquivoRemoto(servidor.endereco() + QStringLiteral("/Download/Talvo11/") +
                                   kPacote);
        controle->setTempoLimite(10000);
        // Bytes that are not the file's: appended to, they would show.
        escrever(versoes.filePath(kInterrompido), QByteArray(1000, 'x'));
        escrever(versoes.filePath(kRetomada),
                 fTextoRetomada({controle->ArquivoRemoto(), "\"v1\"", 5000}));
        ASSERT_TRUE(baixar()) << gravador->erros.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ler(versoes.filePath(kPacote)), corpo);
        EXPECT_EQ(entradas(versoes.path()), QStringList{kPacote});
        ASSERT_EQ(servidor.pedidos().size(), 2u);
        EXPECT_TRUE(servidor.pedidos()[0].contains("\r\nRange: bytes=1000-\r\n"));
        EXPECT_TRUE(servidor.pedidos()[0].contains("\r\nIf-Range: \"v1\"\r\n"));
        EXPECT_FALSE(servidor.pedidos()[1].contains("Range:"));
        EXPECT_EQ(gravador->sinais.count(kConectado), 1);
        EXPECT_EQ(controle->resumoSha256(), sha256(corpo));
    }

    // A kept part of another address, or whose record was edited, is no resume: it goes.
    for (const QByteArray& registro :
         {fTextoRetomada({QStringLiteral("http://outro/MAG110125.EXE"), "\"v1\"", 5000}),
          QByteArray("endereco=x\nvalidador=\"v1\"\r\nX-Injetado: 1\ntamanho=5000\n")}) {
        abrir();
        ServidorBruto servidor(inteiro);
        controle->setEnderecoSite(servidor.endereco());
        controle->setArquivoRemoto(servidor.endereco() + QStringLiteral("/Download/Talvo11/") +
                                   kPacote);
        escrever(versoes.filePath(kInterrompido), QByteArray(1000, 'x'));
        escrever(versoes.filePath(kRetomada), registro);
        ASSERT_TRUE(baixar());
        EXPECT_EQ(ler(versoes.filePath(kPacote)), corpo);
        EXPECT_EQ(entradas(versoes.path()), QStringList{kPacote});
        EXPECT_FALSE(servidor.ultimoPedido().contains("Range"));
        EXPECT_FALSE(servidor.ultimoPedido().contains("X-Injetado"));
    }
}

TEST_F(Download, NginxGivesTheRestOfADownloadCutForSlowness) {
    if (!NginxLocal::disponivel()) GTEST_SKIP() << "nginx is missing";
    abrir();
    const int porta = portaLivre();
    const QString endereco = QStringLiteral("http://127.0.0.1:%1").arg(porta);
    controle->setEnderecoSite(endereco);
    controle->setArquivoRemoto(endereco + QStringLiteral("/Download/Talvo11/") + kPacote);
    controle->setTempoLimite(1000);
    {
        // The first 100 KiB at once, then a trickle.
        NginxLocal lento({.pasta = pacotes.path(),
                          .maisNoPacote = QStringLiteral("limit_rate_after 100k; limit_rate 100;"),
                          .porta = porta});
        EXPECT_FALSE(baixar());
    }
    // Too slow, or silent for a second, as nginx spaces its pieces: cut either way.
    ASSERT_EQ(gravador->erros.size(), 1);
    EXPECT_TRUE(gravador->erros.front().startsWith(QStringLiteral("O site ")));
    const qint64 guardados = QFileInfo(versoes.filePath(kInterrompido)).size();
    EXPECT_GE(guardados, 100 * 1024);

    NginxLocal nginx({.pasta = pacotes.path(), .porta = porta});
    ASSERT_TRUE(baixar()) << gravador->erros.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ler(versoes.filePath(kPacote)), novo);
    EXPECT_EQ(entradas(versoes.path()), QStringList{kPacote});
    EXPECT_EQ(controle->resumoBlake2b512(), blake2b512(novo));
    const QStringList acessos = nginx.acessos();
    ASSERT_EQ(acessos.size(), 1);
    EXPECT_TRUE(acessos.front().startsWith(
        QStringLiteral("206 \"GET /Download/Talvo11/%1 HTTP/1.1\" \"bytes=%2-\" \"")
            .arg(kPacote)
            .arg(guardados)))
        << acessos.front().toStdString();
}

// --- what is named when the way to the site fails ------------------------------------------

TEST_F(Download, ACertificateProblemIsNamed) {
    if (!NginxLocal::disponivel()) GTEST_SKIP() << "nginx is missing";
    const struct {
        TipoCertificado tipo;
        bool confiavel;  // the system's authorities hold it
        const char* erro;
    } casos[] = {
        {TipoCertificado::autoassinado, false,
         "O certificado do site é autoassinado: nenhuma autoridade confiável o emitiu"},
        {TipoCertificado::expirado, true, "O certificado do site expirou"},
        {TipoCertificado::outroNome, true,
         "O certificado do site é de outro nome, não de 127.0.0.1"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.erro);
        QTemporaryDir pasta;
        const Certificado c = fazerCertificado(pasta.path(), k.tipo);
        NginxLocal nginx({.pasta = pacotes.path(), .certificado = c.certificado, .chave = c.chave});
        const VariavelDeAmbiente confianca(
            "SSL_CERT_FILE", k.confiavel
                                 ? std::optional<QByteArray>(QFile::encodeName(c.certificado))
                                 : std::nullopt);
        abrir();
        comPacoteAntigo();
        controle->setEnderecoSite(nginx.endereco());
        controle->setArquivoRemoto(nginx.endereco() + QStringLiteral("/Download/Talvo11/") +
                                   kPacote);
        EXPECT_FALSE(baixar());
        EXPECT_EQ(gravador->sinais, (QStringList{kConectado, QStringLiteral("WEBErro(99)"),
                                                 QStringLiteral("WEBCompleto(0)")}));
        EXPECT_EQ(gravador->erros, QStringList{QString::fromUtf8(k.erro)});
        esperarPacoteAntigoIntacto();
        EXPECT_TRUE(nginx.acessos().isEmpty());
    }
}

TEST_F(Download, RedirectsInACircleOrFromHttpsToHttpAreRefused) {
    if (!NginxLocal::disponivel()) GTEST_SKIP() << "nginx is missing";
    QTemporaryDir pasta;
    const Certificado c = fazerCertificado(pasta.path(), TipoCertificado::autoassinado);
    const VariavelDeAmbiente confianca("SSL_CERT_FILE", QFile::encodeName(c.certificado));
    const QString laco = QStringLiteral("/Download/Talvo11/LACO.EXE");
    NginxLocal emCirculo({.pasta = pacotes.path(),
                          .mais = QStringLiteral("location = %1 { return 302 %1; }").arg(laco)});
    const int simples = portaLivre();
    const QString claro =
        QStringLiteral("http://127.0.0.1:%1/Download/Talvo11/%2").arg(simples).arg(kPacote);
    NginxLocal seguro({.pasta = pacotes.path(),
                       .certificado = c.certificado,
                       .chave = c.chave,
                       .mais = QStringLiteral("location = /Download/Talvo11/%1 { return 302 %2; }")
                                   .arg(kPacote, claro)});
    const struct {
        QString endereco;
        QString erro;
    } casos[] = {
        {emCirculo.endereco() + laco,
         QStringLiteral("Redirecionamentos demais, o último para ") + emCirculo.endereco() + laco},
        {seguro.endereco() + QStringLiteral("/Download/Talvo11/") + kPacote,
         QStringLiteral("Redirecionamento recusado para ") + claro},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.endereco.toStdString());
        abrir();
        comPacoteAntigo();
        controle->setEnderecoSite(QUrl(k.endereco).adjusted(QUrl::RemovePath).toString());
        controle->setArquivoRemoto(k.endereco);
        controle->setCancelarSeRedirecionar(false);
        EXPECT_FALSE(baixar());
        EXPECT_EQ(gravador->erros, QStringList{k.erro});
        EXPECT_EQ(gravador->sinais.mid(gravador->sinais.size() - 2),
                  (QStringList{QStringLiteral("WEBErro(99)"), QStringLiteral("WEBCompleto(0)")}));
        esperarPacoteAntigoIntacto();
    }
}

// nginx told to send its precompressed copy whatever the request asks for: the gzip bytes are
// refused with their reason, never saved under the package's name.
TEST_F(Download, NginxSendingGzipUnaskedIsRefusedAndNothingIsSaved) {
    if (!NginxLocal::disponivel()) GTEST_SKIP() << "nginx is missing";
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-k"), pacotes.filePath(kPacote)});
    ASSERT_TRUE(gzip.waitForFinished() && gzip.exitCode() == 0);
    NginxLocal nginx(
        {.pasta = pacotes.path(), .maisNoPacote = QStringLiteral("gzip_static always;")});
    abrir();
    comPacoteAntigo();
    controle->setEnderecoSite(nginx.endereco());
    controle->setArquivoRemoto(nginx.endereco() + QStringLiteral("/Download/Talvo11/") + kPacote);
    EXPECT_FALSE(baixar());
    EXPECT_EQ(gravador->erros,
              QStringList{QStringLiteral("O site mandou o arquivo compactado (gzip) sem que fosse "
                                         "pedido")});
    esperarPacoteAntigoIntacto();
    // It was nginx's compressed copy that came.
    ASSERT_EQ(nginx.acessos().size(), 1);
    EXPECT_TRUE(nginx.acessos().front().startsWith(QStringLiteral("200 ")));
}

TEST_F(Download, AProxyThatCannotBeReachedIsNamedNotTheSite) {
    abrir();
    comPacoteAntigo();
    const int porta = portaLivre();
    const QByteArray proxy = QStringLiteral("http://127.0.0.1:%1").arg(porta).toUtf8();
    const VariavelDeAmbiente variaveis[] = {
        {"http_proxy", proxy},      {"HTTP_PROXY", proxy},       {"no_proxy", std::nullopt},
        {"NO_PROXY", std::nullopt}, {"all_proxy", std::nullopt}, {"ALL_PROXY", std::nullopt}};
    const QString endereco = QStringLiteral("http://site-do-fabricante.invalid");
    controle->setEnderecoSite(endereco);
    controle->setArquivoRemoto(endereco + QStringLiteral("/Download/Talvo11/") + kPacote);
    EXPECT_FALSE(baixar());
    EXPECT_EQ(gravador->sinais,
              (QStringList{QStringLiteral("WEBErro(0)"), QStringLiteral("WEBCompleto(0)")}));
    EXPECT_EQ(gravador->erros,
              QStringList{QStringLiteral("Não foi possível conectar-se ao proxy 127.0.0.1:%1 para "
                                         "chegar ao site!")
                              .arg(porta)});
    esperarPacoteAntigoIntacto();
}

TEST_F(Download, AProxyThatWantsALoginIsNamedAndTheLoginOpensTheWay) {
    if (!TinyproxyLocal::disponivel()) GTEST_SKIP() << "tinyproxy is missing";
    abrir();
    // tinyproxy asks for the login and hands what it is asked to a proxy that takes any name
    // to the site.
    ProxyLocal acima(site->porta());
    TinyproxyLocal tinyproxy(QStringLiteral("usuario"), QStringLiteral("senha"), acima.porta());
    // A proxy that never takes the login it is given.
    ServidorBruto recusa(
        QByteArray("HTTP/1.1 407 Proxy Authentication Required\r\n"
                   "Proxy-Authenticate: Basic realm=\"vvz\"\r\n"
                   "Content-Length: 0\r\n\r\n"));
    const QString recusaComLogin =
        QStringLiteral("http://usuario:senha@127.0.0.1:%1").arg(QUrl(recusa.endereco()).port());
    const QString endereco = QStringLiteral("http://site-do-fabricante.invalid");
    const struct {
        QString proxy;
        QString erro;  // "" when the download goes through
    } casos[] = {
        {tinyproxy.endereco(),
         QStringLiteral("O proxy 127.0.0.1:%1 exige usuário e senha (HTTP 407)")
             .arg(tinyproxy.porta())},
        {recusaComLogin,
         QStringLiteral("O proxy 127.0.0.1:%1 recusou o usuário e a senha (HTTP 407)")
             .arg(QUrl(recusa.endereco()).port())},
        {tinyproxy.endereco(QStringLiteral("usuario"), QStringLiteral("senha")), {}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.proxy.toStdString());
        const QByteArray proxy = k.proxy.toUtf8();
        const VariavelDeAmbiente variaveis[] = {
            {"http_proxy", proxy},      {"HTTP_PROXY", proxy},       {"no_proxy", std::nullopt},
            {"NO_PROXY", std::nullopt}, {"all_proxy", std::nullopt}, {"ALL_PROXY", std::nullopt}};
        gravador->sinais.clear();
        gravador->erros.clear();
        comPacoteAntigo();
        controle->setEnderecoSite(endereco);
        controle->setArquivoRemoto(endereco + QStringLiteral("/Download/Talvo11/") + kPacote);
        controle->setTempoLimite(10000);
        if (k.erro.isEmpty()) {
            ASSERT_TRUE(baixar()) << gravador->erros.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(ler(versoes.filePath(kPacote.toLower())), novo);
            continue;
        }
        EXPECT_FALSE(baixar());
        EXPECT_EQ(gravador->sinais,
                  (QStringList{QStringLiteral("WEBConectado(site-do-fabricante.invalid)"),
                               QStringLiteral("WEBErro(99)"), QStringLiteral("WEBCompleto(0)")}));
        EXPECT_EQ(gravador->erros, QStringList{k.erro});
        esperarPacoteAntigoIntacto();
    }
}
