// The layer's error treatment (classes, answers, messages) and the error log on real files.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "base/ErrosBanco.h"
#include "data/Camada_BaseDados.h"
#include "data/TratamentoErro.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

using namespace vvz;
using namespace vvz::teste;

namespace {

// This notice closes the composed description in ComposesTheMessage.
const QString kMovimentacao =
    QStringLiteral("A movimentação não foi efetuada. Você deve refazer a operação.");
// This notice closes the question asked when the base is busy.
const QString kOcupada =
    QStringLiteral("A movimentação não pode ser efetuada pois a base de dados está ocupada!");

// AmbienteDeTeste supplies amb, the recorded dialogs in interacao, the clock relogio and the
// folder dir. SetUp makes dir the application folder, so the log lands at dir/LOGs/Log_Err.txt.
class Tratamento_ : public ::testing::Test, protected AmbienteDeTeste {
protected:
    void SetUp() override { mod_TratamentoErro().PastaSistema = dir.path(); }
    QString log() const { return dir.filePath(QStringLiteral("LOGs/Log_Err.txt")); }
};

}  // namespace

TEST_F(Tratamento_, ComposesTheMessage) {
    Camada_BaseDados camada(amb);
    camada.Erro_Carregar(Erro{3075, QStringLiteral("Erro de sintaxe.")});
    // The trailing SQL text does not show up in the composed description, as the expected text
    // below shows.
    const Tratamento t =
        camada.Erro_Tratar(true, QStringLiteral("Modulo.Rotina"), QStringLiteral("detalhe"), true,
                           false, true, QStringLiteral(" SQL = SELECT"));
    // The layout is the header, an empty line, the detail, an empty line, the movement notice,
    // then the routine in parentheses. A new layer with no kind set is named "(Access)".
    const QString esperado = QStringLiteral(
                                 "Ocorreu o erro 3075 na ATUALIZAÇÃO da base de dados "
                                 "(Access). Erro de sintaxe.") +
                             kCrLf + kCrLf + QStringLiteral("detalhe") + kCrLf + kCrLf +
                             kMovimentacao + kCrLf + QStringLiteral("(Modulo.Rotina)");
    EXPECT_EQ(t.resposta, kRespostaCancelar);
    EXPECT_FALSE(t.encerrarPrograma);
    EXPECT_EQ(camada.ErroDescricao, esperado);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens.front().texto, esperado);
    EXPECT_EQ(interacao.mensagens.front().icone, Icone::erro);

    // Without the movement notice an empty line parts the description from the routine.
    interacao.mensagens.clear();
    // In the server kind the header names "SQL Server".
    camada.TipoBancoDados = kTipoServidor;
    camada.Erro_Carregar(Erro{208, QStringLiteral("Nome inválido.")});
    // With showing off, the description is still composed, but no box appears.
    camada.Erro_Tratar(false, QStringLiteral("M.R"), QString(), false, false, false);
    EXPECT_EQ(camada.ErroDescricao,
              QStringLiteral("Ocorreu o erro 208 na base de dados (SQL Server). Nome inválido.") +
                  kCrLf + kCrLf + QStringLiteral("(M.R)"));
    EXPECT_TRUE(interacao.mensagens.empty());
}

// Each case sets the engine kind, the error number, whether to show, whether a duplicate link is
// expected, an optional queued answer, and the expected answer, number of boxes and program end.
TEST_F(Tratamento_, AnswersByClassAndEngineKind) {
    const struct {
        qint32 tipo;
        long numero;
        bool mostrar, linkDuplicado;
        std::optional<Escolha> operador;  // the answer to a question, when one is asked
        short resposta;
        // The number of boxes shown, questions included.
        size_t mensagens;
        bool encerrar;
    } casos[] = {
        {kTipoArquivo, 3022, true, true, {}, kRespostaRepetir, 0, false},
        {kTipoArquivo, 3022, true, false, {}, kRespostaCancelar, 1, false},
        {kTipoArquivo, 3218, false, false, Escolha::repetir, kRespostaRepetir, 1, false},
        {kTipoArquivo, 3260, false, false, Escolha::cancelar, kRespostaCancelar, 1, false},
        {kTipoArquivo, 1205, false, false, {}, kRespostaCancelar, 0, false},
        {kTipoServidor, 1205, true, false, {}, kRespostaRepetir, 0, false},
        {kTipoServidor, 2601, true, true, {}, kRespostaRepetir, 0, false},
        {kTipoServidor, 2601, false, false, {}, kRespostaCancelar, 0, false},
        {kTipoServidor, 3046, false, false, Escolha::repetir, kRespostaRepetir, 1, false},
        {kTipoServidor, 10054, false, false, {}, kRespostaCancelar, 1, true},
        {kTipoServidor, 3151, false, false, {}, kRespostaCancelar, 1, true},
        {kTipoArquivo, 3151, true, false, {}, kRespostaCancelar, 1, false},
        {2, 3022, true, true, {}, kRespostaNenhuma, 0, false},
    };
    for (const auto& c : casos) {
        // A deadlock (1205) is repeated silently on a server and cancelled on a file base. The
        // error 3151 ends the program only on a server. Kind 2 gets no answer at all.
        SCOPED_TRACE(testing::Message() << "kind " << c.tipo << " error " << c.numero);
        interacao.mensagens.clear();
        // The answer is queued before Erro_Tratar, which asks its question during the call.
        if (c.operador) interacao.responder(*c.operador);
        // A new layer per case keeps each error and description from leaking into the next case.
        Camada_BaseDados camada(amb);
        camada.TipoBancoDados = c.tipo;
        camada.Erro_Carregar(Erro{c.numero, QStringLiteral("descrição")});
        const Tratamento t =
            camada.Erro_Tratar(c.mostrar, QStringLiteral("M.R"), {}, false, c.linkDuplicado);
        EXPECT_EQ(t.resposta, c.resposta);
        EXPECT_EQ(t.encerrarPrograma, c.encerrar);
        ASSERT_EQ(interacao.mensagens.size(), c.mensagens);
        // The description is composed in every case, whether or not a box is shown.
        EXPECT_TRUE(camada.ErroDescricao.startsWith(QStringLiteral("Ocorreu o erro ")));
        if (c.operador) {
            EXPECT_EQ(interacao.mensagens.front().botoes, Botoes::repetirCancelar);
            EXPECT_EQ(interacao.mensagens.front().icone, Icone::aviso);
            // The question ends with an empty line and the busy notice.
            EXPECT_TRUE(interacao.mensagens.front().texto.endsWith(kCrLf + kCrLf + kOcupada));
        }
    }
}

TEST_F(Tratamento_, ALostServerConnectionEndsTheProgramAfterItsBox) {
    Camada_BaseDados camada(amb);
    camada.TipoBancoDados = kTipoServidor;
    camada.Erro_Carregar(Erro{10054, QStringLiteral("Conexão reiniciada.")});
    const Tratamento t = camada.Erro_Tratar(true, QStringLiteral("M.R"));
    EXPECT_TRUE(t.encerrarPrograma);
    // Here the lines are split by single CRLFs, with no empty lines, unlike the composed message
    // in ComposesTheMessage.
    const QString mensagem =
        QStringLiteral("Ocorreu o erro 10054 na base de dados (SQL Server). Conexão reiniciada.") +
        kCrLf + QStringLiteral("Não foi possível se conectar ao SQL Server.") + kCrLf +
        QStringLiteral("(M.R)");
    EXPECT_EQ(camada.ErroDescricao, mensagem);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens.front().titulo, QStringLiteral("A T E N Ç Ã O"));
    EXPECT_EQ(interacao.mensagens.front().icone, Icone::erro);
    // The box adds the program-end notice after an empty line; the stored description does not
    // have it.
    EXPECT_EQ(interacao.mensagens.front().texto,
              mensagem + kCrLf + kCrLf + QStringLiteral("O programa será encerrado!"));
}

TEST_F(Tratamento_, PasswordsNeverReachTheMessageOrTheLog) {
    Camada_BaseDados camada(amb);
    camada.BancoDados_Senha = QStringLiteral(";pwd=certa");
    camada.SQL_Password = QStringLiteral("s3rv!dor");
    camada.TipoBancoDados = kTipoServidor;
    // The error text holds the server password after PWD= and the suite password after a second
    // ;PWD=.
    camada.Erro_Carregar(
        Erro{3146, QStringLiteral("falha em ODBC;SERVER=db;UID=u;PWD=s3rv!dor;DATABASE=x e "
                                  ";PWD=") +
                       amb.config.senhaSuite()});
    // The password's text elsewhere (a file named like it) is not a password.
    camada.Erro_Tratar(true, QStringLiteral("M.R"),
                       QStringLiteral("(Base de dados = /srv/certa.mdb)"));
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    for (const QString& texto : {camada.ErroDescricao, interacao.mensagens.front().texto}) {
        EXPECT_FALSE(texto.contains(QStringLiteral("s3rv!dor"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(amb.config.senhaSuite())) << texto.toStdString();
        // Each value after PWD= is replaced by **** up to the next ";" or the end, so the text
        // around it stays as it was.
        EXPECT_TRUE(
            texto.contains(QStringLiteral("SERVER=db;UID=u;PWD=****;DATABASE=x e ;PWD=****")))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("(Base de dados = /srv/certa.mdb)")))
            << texto.toStdString();
        EXPECT_TRUE(texto.endsWith(QStringLiteral("(M.R)"))) << texto.toStdString();
    }

    // A shared layer is set so that the log routines can see its BancoDados_Senha.
    pDefinirCamadaCompartilhada(std::make_unique<Camada_BaseDados>(amb));
    fCamadaCompartilhada()->BancoDados_Senha = QStringLiteral(";pwd=certa");
    // "abc" is no known password, yet it is masked too: any value after pwd= is hidden, in
    // lowercase as well.
    Sub_MsgErr_GravaLog(amb, QStringLiteral("Ocorreu o erro 1 em /srv/certa.mdb - pwd=abc;"),
                        QStringLiteral("M.R"));
    sub_Grava_Log(amb, QStringLiteral("Err"),
                  QStringLiteral("entrada ;PWD=") + amb.config.senhaSuiteAntiga1());
    const QString conteudo = QString::fromUtf8(ler(log()));
    EXPECT_FALSE(conteudo.contains(QStringLiteral("abc")));
    EXPECT_FALSE(conteudo.contains(amb.config.senhaSuiteAntiga1()));
    EXPECT_TRUE(conteudo.contains(QStringLiteral("Ocorreu o erro 1 em /srv/certa.mdb - pwd=****;")))
        << conteudo.toStdString();
    EXPECT_TRUE(conteudo.contains(QStringLiteral("entrada ;PWD=****")));
    // The box from Sub_MsgErr_GravaLog keeps the path with "certa" in it.
    EXPECT_TRUE(interacao.mensagens.back().texto.contains(QStringLiteral("/srv/certa.mdb")));
}

TEST_F(Tratamento_, LogEntriesAreTimeStampedAndSeparatedByAnEmptyLine) {
    sub_Grava_Log(amb, QStringLiteral("Err"), QStringLiteral("primeira"));
    // The clock starts at 10:30:00, so 61 seconds later the second entry is stamped 10:31:01.
    relogio.avancar(61);
    Sub_MsgErr_GravaLog(amb, QStringLiteral("Ocorreu o erro 5 - Chamada inválida"),
                        QStringLiteral("Modulo.Rotina"));
    // The last argument false writes the entry with no timestamp.
    sub_Grava_Log(amb, QStringLiteral("Err"), QStringLiteral("sem data"), false);

    ASSERT_EQ(interacao.mensagens.size(), 1u);
    // The box adds "!" to the message and puts the routine on its own line.
    EXPECT_EQ(interacao.mensagens.front().texto,
              QStringLiteral("Ocorreu o erro 5 - Chamada inválida!") + kCrLf +
                  QStringLiteral("(Modulo.Rotina)"));
    EXPECT_EQ(interacao.mensagens.front().icone, Icone::erro);
    // Each entry is written as CRLF, text, CRLF, so entries are parted by an empty line. The log
    // form names the executable before the routine.
    const QString esperado = kCrLf + QStringLiteral("2026/01/02 10:30:00 primeira") + kCrLf +
                             kCrLf + QStringLiteral("2026/01/02 10:31:01 Ocorreu o erro 5 - ") +
                             QStringLiteral("Chamada inválida! (") + fNomeExecutavel() +
                             QStringLiteral(":Modulo.Rotina)") + kCrLf + kCrLf +
                             QStringLiteral("sem data") + kCrLf;
    EXPECT_EQ(QString::fromUtf8(ler(log())), esperado);
    // DataHoraLog keeps the stamp of the last timestamped entry; the undated entry does not change
    // it.
    EXPECT_TRUE(mod_TratamentoErro().DataHoraLog.startsWith(QStringLiteral("2026/01/02 10:31")));
}

// Blank, the application folder means the current directory for the log, but never for a
// program to start: a converter or error sender left in the current folder is not run, before
// or after a log entry is written.
TEST_F(Tratamento_, ABlankApplicationFolderLogsHereButStartsNoProgramFromHere) {
    // A folder made only of spaces counts as blank.
    mod_TratamentoErro().PastaSistema = QStringLiteral("  ");
    // The current directory is the test folder here, so any program looked up relative to it would
    // be found.
    const PastaAtual atual(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("Dlls"));
    const QString marca = dir.filePath(QStringLiteral("executado"));
    for (const char* nome : {"Dlls/DidovEzo.DLL", "Dlls/VudodivaZE6r7.DLL"}) {
        const QString programa = dir.filePath(QString::fromLatin1(nome));
        // Each script creates the marker file when run, so a marker proves that a program ran.
        escrever(programa, QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marca).toUtf8());
        ::chmod(QFile::encodeName(programa).constData(), 0755);
    }
    const QString base = dir.filePath(QStringLiteral("base.mdb"));
    // The second pass runs after a log entry exists, so writing the log does not make the current
    // folder a place to start programs from.
    for (bool logAntes : {false, true}) {
        SCOPED_TRACE(logAntes ? "after a log entry" : "before any log entry");
        if (logAntes) {
            sub_Grava_Log(amb, QStringLiteral("Err"), QStringLiteral("x"));
            EXPECT_TRUE(QFileInfo::exists(log()));
        }
        // Without a sender in the application folder, sub_Envia_Erro returns false.
        EXPECT_FALSE(sub_Envia_Erro(amb, QStringLiteral("texto")));
        interacao.mensagens.clear();
        Camada_BaseDados camada(amb);
        // Atualizar_6x7 cannot find its converter, so it shows one box and ends the program.
        EXPECT_TRUE(camada.Atualizar_6x7(base).encerrarPrograma);
        ASSERT_EQ(interacao.mensagens.size(), 1u);
        EXPECT_EQ(interacao.mensagens.front().texto,
                  QStringLiteral("Não foi encontrada a DLL de conversão do banco de dados."));
    }
    // The wait gives any program that did start time to create the marker.
    QThread::msleep(200);
    EXPECT_FALSE(QFileInfo::exists(marca));
}

// A link at the log's name is not followed: the file it points to stays as it was, and the
// failure is shown.
TEST_F(Tratamento_, ALinkAtTheLogsNameIsNotFollowed) {
    QDir(dir.path()).mkpath(QStringLiteral("LOGs"));
    const QString alvo = dir.filePath(QStringLiteral("alheio.txt"));
    escrever(alvo, "de outro");
    // A symbolic link takes the log's name and points to a file outside LOGs.
    ASSERT_TRUE(QFile::link(alvo, log()));
    sub_Grava_Log(amb, QStringLiteral("Err"), QStringLiteral("entrada"));
    EXPECT_EQ(ler(alvo), "de outro");
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    // The write that was refused is reported as an error box, not raised.
    EXPECT_TRUE(interacao.mensagens.front().texto.startsWith(QStringLiteral("Ocorreu o erro ")));
}

TEST_F(Tratamento_, ALogOf75MegabytesIsStartedAnewOncePerRun) {
    QDir(dir.path()).mkpath(QStringLiteral("LOGs"));
    {
        QFile f(log());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize grows the file without writing data, so the test needs no 80 MB of disk.
        ASSERT_TRUE(f.resize(80LL * 1024 * 1024));  // sparse
    }
    sub_Grava_Log(amb, QStringLiteral("Err"), QStringLiteral("nova"));
    // The oversized log is set aside and the new one holds only the new entry.
    EXPECT_EQ(QString::fromUtf8(ler(log())),
              kCrLf + QStringLiteral("2026/01/02 10:30:00 nova") + kCrLf);
    // The full log is kept, once: the one kept before gives way to it.
    const QString anterior = dir.filePath(QStringLiteral("LOGs/Log_Err.1.txt"));
    // The set-aside log is Log_Err.1.txt with its full size.
    EXPECT_EQ(QFileInfo(anterior).size(), 80LL * 1024 * 1024);

    // Later writes of the same run do not look at the size again.
    {
        QFile f(log());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(80LL * 1024 * 1024));
    }
    sub_Grava_Log(amb, QStringLiteral("Err"), QStringLiteral("depois"));
    // The file grew past 80 MB, so the size was not checked again and the entry was appended.
    EXPECT_GT(QFileInfo(log()).size(), 80LL * 1024 * 1024);

    // Just under the limit (74.99 MB) a new run keeps the file.
    mod_TratamentoErro().LogConferido = false;
    {
        QFile f(log());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // 74.99 * 1048576 is 78632222 bytes, below the 78643200 bytes of 75 MiB, so the log is
        // kept.
        ASSERT_TRUE(f.resize(static_cast<qint64>(74.99 * 1048576)));
    }
    sub_Grava_Log(amb, QStringLiteral("Err"), QStringLiteral("mantida"));
    EXPECT_GT(QFileInfo(log()).size(), 74LL * 1024 * 1024);

    // Over the limit again in a later run: the newer full log replaces the kept one.
    mod_TratamentoErro().LogConferido = false;
    {
        QFile f(log());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(90LL * 1024 * 1024));
    }
    sub_Grava_Log(amb, QStringLiteral("Err"), QStringLiteral("outra"));
    // The 90 MB log now replaces the 80 MB one kept earlier.
    EXPECT_EQ(QFileInfo(anterior).size(), 90LL * 1024 * 1024);
    // The new log holds just the one entry, well under 1 KB.
    EXPECT_LT(QFileInfo(log()).size(), 1024);
}

TEST_F(Tratamento_, TheErrorSenderGetsTheTextAsOneArgument) {
    EXPECT_FALSE(sub_Envia_Erro(amb, QStringLiteral("sem enviador")));

    const QString enviador = dir.filePath(QStringLiteral("Dlls/DidovEzo.DLL"));
    QDir(dir.path()).mkpath(QStringLiteral("Dlls"));
    // The script writes its argument count and first argument to a .tmp file, then renames it, so
    // the poll below never reads a half-written file.
    escrever(enviador, QByteArray("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.tmp\" && mv "
                                  "\"$0.tmp\" \"$0.args\"\n"));
    ::chmod(QFile::encodeName(enviador).constData(), 0755);
    // Looked for and started at the application folder, whatever the current directory.
    const PastaAtual outra(QDir::tempPath());
    // DataHoraLog opens the text sent, parted from it by ";".
    mod_TratamentoErro().DataHoraLog = QStringLiteral("2026/01/02 10:30:00");
    // Shell command text and a password test that the text is passed as data and masked.
    const QString texto =
        QStringLiteral("falhou \"$(touch invadido)\"; rm x ;pwd=") + amb.config.senhaSuite();
    ASSERT_TRUE(sub_Envia_Erro(amb, texto));
    const QString registro = enviador + QStringLiteral(".args");
    // This polls every 20 ms for up to 10 s while the sender runs in the background.
    for (int i = 0; i < 500 && !QFileInfo::exists(registro); ++i) QThread::msleep(20);
    // "1" means one argument. Its form is stamp;text; and the password is shown as ****.
    EXPECT_EQ(QString::fromUtf8(ler(registro)),
              QStringLiteral("1\n2026/01/02 10:30:00;falhou \"$(touch invadido)\"; rm x "
                             ";pwd=****;\n"));
    // No shell ran the text, so the command inside it was never carried out.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("invadido"))));
}

TEST_F(Tratamento_, ADeadlockIsRepeatedABoundedNumberOfTimesAndThenReported) {
    Camada_BaseDados camada(amb);
    camada.TipoBancoDados = kTipoServidor;
    int chamadas = 0;
    Tratamento t;
    // Two deadlocks, then the command goes through: nothing is shown.
    const QString sql = QStringLiteral("UPDATE t SET x = x + 1");
    // fExecutarRepetindo takes the work, its SQL, the Tratamento to fill, whether to show, and the
    // routine.
    EXPECT_TRUE(camada.fExecutarRepetindo(
        [&] {
            // An empty Erro{} counts as success.
            return ++chamadas <= 2 ? Erro{1205, QStringLiteral("vítima")} : Erro{};
        },
        sql, t, true, QStringLiteral("M.R")));
    EXPECT_EQ(chamadas, 3);
    EXPECT_TRUE(interacao.mensagens.empty());

    // A deadlock every time: the repeats end and the failure is reported, not dropped.
    chamadas = 0;
    EXPECT_FALSE(camada.fExecutarRepetindo(
        [&] {
            ++chamadas;
            return Erro{1205, QStringLiteral("vítima")};
        },
        sql, t, true, QStringLiteral("M.R")));
    // The exact bound is not fixed here; the test requires only more than one try and fewer than
    // 20.
    EXPECT_GT(chamadas, 1);
    EXPECT_LT(chamadas, 20);
    EXPECT_EQ(t.resposta, kRespostaCancelar);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_TRUE(interacao.mensagens.front().texto.startsWith(
        QStringLiteral("Ocorreu o erro 1205 na base de dados (SQL Server). vítima")));
    // ErroNumero keeps the last error after the repeats give up.
    EXPECT_EQ(camada.ErroNumero, 1205);

    // Work that the deadlock did not undo whole (two statements; anything in the caller's own
    // transaction) runs once and the deadlock is reported at once.
    for (const bool emTransacao : {false, true}) {
        interacao.mensagens.clear();
        chamadas = 0;
        camada.EmTransacao = emTransacao;
        EXPECT_FALSE(camada.fExecutarRepetindo(
            [&] {
                ++chamadas;
                return Erro{1205, QStringLiteral("vítima")};
            },
            emTransacao ? sql : sql + QStringLiteral("; DELETE FROM u"), t, false,
            QStringLiteral("M.R")));
        // A single call: no repeat was made.
        EXPECT_EQ(chamadas, 1);
        EXPECT_EQ(t.resposta, kRespostaCancelar);
        EXPECT_EQ(camada.ErroNumero, 1205);
        EXPECT_TRUE(interacao.mensagens.empty());  // told nothing when asked not to show
    }
}

TEST_F(Tratamento_, ErrorListOfTheSharedInstanceOnlyOnAServer) {
    // With no shared layer, or one that is not of the server kind, the list is empty.
    EXPECT_EQ(Camada_BaseDados::Func_Get_Error_DAO(), QString());
    pDefinirCamadaCompartilhada(std::make_unique<Camada_BaseDados>(amb));
    EXPECT_EQ(Camada_BaseDados::Func_Get_Error_DAO(), QString());
}

TEST_F(Tratamento_, ALogThatCannotBeWrittenIsShownNotRaised) {
    // The application folder is a file: no LOGs folder can be made under it.
    const QString arquivo = dir.filePath(QStringLiteral("nao_pasta"));
    escrever(arquivo, "x");
    // PastaSistema names a file, so LOGs cannot be created under it.
    mod_TratamentoErro().PastaSistema = arquivo;
    sub_Grava_Log(amb, QStringLiteral("Err"), QStringLiteral("perdida"));
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_TRUE(interacao.mensagens.front().texto.startsWith(QStringLiteral("Ocorreu o erro ")));
    // The box names the logging routine itself after "!".
    EXPECT_TRUE(interacao.mensagens.front().texto.endsWith(
        QStringLiteral("! (mod_TratamentoErro.sub_Grava_Log)")));
    EXPECT_EQ(interacao.mensagens.front().icone, Icone::erro);
}
