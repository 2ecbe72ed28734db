// The data-access layer on real database files in a temporary folder: the definition of a
// suite database, the password migration and the hand-over to the converter, the error
// treatment and the error log.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "Executavel.h"
#include "base/ErrosBanco.h"
#include "data/Camada_BaseDados.h"
#include "data/Conexao.h"
#include "data/EstadoCamada.h"
#include "data/TratamentoErro.h"
#include "engine/Banco.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

using namespace vvz;
using namespace vvz::teste;

namespace {

// Each test gets the shared environment plus a folder. SetUp points the error treatment's system
// folder into that folder, with a trailing separator.
class Camada : public ::testing::Test, protected AmbienteDeTeste {
protected:
    void SetUp() override { mod_TratamentoErro().PastaSistema = dir.path() + QLatin1Char('/'); }

    // This is the password fragment the layer receives. BASE_Definir keeps it unchanged in
    // BancoDados_Senha.
    QString fragmento() const { return QStringLiteral(";pwd=") + amb.config.senhaSuite(); }

    /// A suite database guarded by that password, its configuration row as given.
    QString criarBase(const QString& nome, const QString& senha, const QVariant& un,
                      const QVariant& versao, bool comConfig = true) {
        // em gives the path of the name inside the temporary folder.
        const QString arquivo = em(nome);
        QStringList definicoes;
        // Without comConfig the file lacks TABELA_CONFIG and holds only Tabela_Fun, which makes it
        // a file foreign to the suite.
        if (comConfig)
            definicoes << QStringLiteral(
                "CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, Versao "
                "TEXT)");
        definicoes << QStringLiteral("CREATE TABLE Tabela_Fun (Codigo INTEGER PRIMARY KEY)");
        // EXPECT rather than ASSERT, since the helper returns a value. A failure is recorded and
        // the path is still returned.
        EXPECT_FALSE(motor::criarArquivo(arquivo, senha, definicoes));
        if (comConfig) {
            Erro erro;
            // The row goes in after creation, through a second open under the same password. A
            // null QVariant for un or versao is stored as NULL.
            auto banco = motor::abrirArquivo(arquivo, senha, erro);
            EXPECT_TRUE(banco);
            EXPECT_FALSE(banco->executar(QStringLiteral("INSERT INTO TABELA_CONFIG VALUES (?, ?)"),
                                         {un, versao}));
        }
        return arquivo;
    }

    /// A program that writes each of its arguments on a line of its own to <name>.args.
    QString criarRegistrador(const QString& relativo) {
        // The relative path may contain folders, such as Dlls/, which mkpath creates first.
        const QString programa = em(relativo);
        QDir().mkpath(QFileInfo(programa).absolutePath());
        // The script writes to .args.tmp and then renames it, so the .args file only appears once
        // it is complete. Its existence marks a finished run.
        escrever(programa, QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv "
                                      "\"$0.args.tmp\" \"$0.args\"\n"));
        ::chmod(QFile::encodeName(programa).constData(), 0755);
        return programa;
    }

    /// The arguments the registrar recorded, once it has run (it is started without waiting).
    QStringList argumentosRegistrados(const QString& programa) {
        const QString registro = programa + QStringLiteral(".args");
        // Polls for up to 500 × 20 ms, about ten seconds. If the record never appears, the file is
        // read anyway.
        for (int i = 0; i < 500 && !QFileInfo::exists(registro); ++i) QThread::msleep(20);
        QString texto = QString::fromUtf8(ler(registro));
        // printf ends each argument with a newline. Chopping the last one keeps split from adding
        // an empty final element.
        if (texto.endsWith(QLatin1Char('\n'))) texto.chop(1);
        return texto.split(QLatin1Char('\n'));
    }
};

}  // namespace

// --- Definition of a database in the file (kind 0) ------------------------------------------

TEST_F(Camada, DefinesAFileDatabaseWithItsConfiguration) {
    // A null un gives MinhaUN 1. A null versao gives an empty VersaoBase. VersaoBase is the number
    // before the first point, so "11.2" gives "11".
    const struct {
        QVariant un, versao;
        qint32 minhaUN;
        QString versaoBase;
    } casos[] = {
        {3, QStringLiteral("9.1.2"), 3, QStringLiteral("9")},
        {7, QStringLiteral("11.2"), 7, QStringLiteral("11")},
        {QVariant(), QStringLiteral("10.0.1"), 1, QStringLiteral("10")},
        {4, QVariant(), 4, QString()},
    };
    // n gives each case a file of its own: base0.mdb, base1.mdb and so on.
    int n = 0;
    for (const auto& c : casos) {
        const QString arquivo = criarBase(QStringLiteral("base%1.mdb").arg(n++),
                                          amb.config.senhaSuite(), c.un, c.versao);
        // A fresh layer per case, so no state carries over.
        Camada_BaseDados camada(amb);
        // BASE_Definir takes the path by reference and may rewrite it, so a copy is passed.
        QString local = arquivo;
        const Conclusao d = camada.BASE_Definir(local, fragmento());
        ASSERT_TRUE(d.ok()) << d.erro.descricao.toStdString();
        EXPECT_TRUE(camada.BancoDados);
        EXPECT_EQ(camada.TipoBancoDados, kTipoArquivo);
        EXPECT_EQ(camada.BancoDados_Local, arquivo);
        EXPECT_EQ(camada.BancoDados_Senha, fragmento());
        EXPECT_EQ(camada.MinhaUN, c.minhaUN);
        EXPECT_EQ(camada.VersaoCompletaBase, c.versao.toString());
        EXPECT_EQ(camada.VersaoBase, c.versaoBase);
        EXPECT_EQ(camada.MinhaMaquina, QStringLiteral("99"));
        EXPECT_EQ(camada.BancoOriginalLocal(), arquivo);
        EXPECT_TRUE(interacao.mensagens.empty());
    }
}

// A file without TABELA_CONFIG still opens as kind 0. A server field set beforehand is not
// cleared, and MinhaUN falls back to 1.
TEST_F(Camada, AForeignFileOpensAsAFileDatabaseAndKeepsTheServerFields) {
    const QString arquivo =
        criarBase(QStringLiteral("outro.mdb"), amb.config.senhaSuite(), {}, {}, false);
    Camada_BaseDados camada(amb);
    camada.SQL_Servidor = QStringLiteral("anterior");
    QString local = arquivo;
    ASSERT_TRUE(camada.BASE_Definir(local, fragmento()).ok());
    EXPECT_EQ(camada.TipoBancoDados, kTipoArquivo);
    EXPECT_EQ(camada.SQL_Servidor, QStringLiteral("anterior"));
    EXPECT_EQ(camada.MinhaUN, 1);
    EXPECT_TRUE(camada.VersaoBase.isEmpty());
}

// With default arguments, a missing file produces one error message and a request to end the
// program; no error is handed back.
TEST_F(Camada, AMissingFileIsReportedWithItsStepAndEndsTheProgram) {
    const QString arquivo = em(QStringLiteral("falta.mdb"));
    Camada_BaseDados camada(amb);
    QString local = arquivo;
    const Conclusao d = camada.BASE_Definir(local, fragmento());
    EXPECT_TRUE(d.encerrarPrograma);
    EXPECT_FALSE(d.erro);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    // The expected detail is the fixed text with the step appended, then a line naming the file in
    // parentheses.
    const QString detalhe =
        QStringLiteral(
            "O programa não encontrou a base de dados. Para instalá-la use o CD "
            "original do Talvo.") +
        QStringLiteral(" Erro na linha: 310") + kCrLf + QStringLiteral("(Base de dados = ") +
        arquivo + QLatin1Char(')');
    const auto& m = interacao.mensagens.front();
    EXPECT_EQ(m.icone, Icone::erro);
    EXPECT_TRUE(
        m.texto.startsWith(QStringLiteral("Ocorreu o erro 3024 na base de dados (Access). ")))
        << m.texto.toStdString();
    // The message ends with two CR LF breaks, the detail, two more breaks, and the class and
    // method in parentheses.
    EXPECT_TRUE(m.texto.endsWith(kCrLf + kCrLf + detalhe + kCrLf + kCrLf +
                                 QStringLiteral("(Camada_BaseDados.BASE_Definir)")))
        << m.texto.toStdString();
    // ErroNumero records the error even though it was shown rather than returned.
    EXPECT_EQ(camada.ErroNumero, erros::kBancoNaoEncontrado);

    // A caller that handles its own failures gets the error unchanged, and nothing is shown.
    interacao.mensagens.clear();
    QString outra = arquivo;
    // With the third argument true, the caller handles its own failures: the error comes back,
    // nothing is shown and the program is not ended.
    const Conclusao proprio = camada.BASE_Definir(outra, fragmento(), true);
    EXPECT_EQ(proprio.erro.numero, erros::kBancoNaoEncontrado);
    EXPECT_FALSE(proprio.encerrarPrograma);
    EXPECT_TRUE(interacao.mensagens.empty());
}

// The file is under the first old password, and the migration flag (sixth argument) is left off,
// so the layer shows a fixed message and ends the program.
TEST_F(Camada, AWrongPasswordWithoutMigrationIsTheVersion9Message) {
    const QString arquivo = criarBase(QStringLiteral("velha.mdb"), amb.config.senhaSuiteAntiga1(),
                                      1, QStringLiteral("9.0"));
    Camada_BaseDados camada(amb);
    QString local = arquivo;
    const Conclusao d = camada.BASE_Definir(local, fragmento());
    EXPECT_TRUE(d.encerrarPrograma);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens.front().texto,
              QStringLiteral("A base de dados do Talvo não se encontra na versão 9! Erro na linha: "
                             "310"));
    EXPECT_EQ(interacao.mensagens.front().icone, Icone::erro);
}

// USERPROFILE is unset and HOME is empty, so no profile folder can be found. Forcing the local
// copy (eighth argument) then fails with kCaminhoNaoEncontrado, and the description mentions the
// profile.
TEST_F(Camada, WithoutAProfileFolderTheLocalCopyIsAClearError) {
    const QString arquivo =
        criarBase(QStringLiteral("base.mdb"), amb.config.senhaSuite(), 1, QStringLiteral("9.0"));
    VariavelDeAmbiente perfil("USERPROFILE", std::nullopt);
    VariavelDeAmbiente casa("HOME", QByteArray());
    Camada_BaseDados camada(amb);
    QString local = arquivo;
    const Conclusao d =
        camada.BASE_Definir(local, fragmento(), true, true, false, false, false, true);
    EXPECT_EQ(d.erro.numero, erros::kCaminhoNaoEncontrado);
    EXPECT_TRUE(d.erro.descricao.contains(QStringLiteral("perfil")))
        << d.erro.descricao.toStdString();
}

TEST_F(Camada, ForcingTheLocalCopyOpensItInTheProfileFolder) {
    const QString perfil = em(QStringLiteral("perfil"));
    VariavelDeAmbiente variavel("USERPROFILE", perfil.toUtf8());
    // The copy folder is computed from the profile, the application name and the executable name,
    // just as the layer would compute it.
    const QString pasta =
        fPastaCopiaLocal(perfil, QCoreApplication::applicationName(), fNomeExecutavel());
    QDir().mkpath(pasta);
    const QString original =
        criarBase(QStringLiteral("base.mdb"), amb.config.senhaSuite(), 2, QStringLiteral("9.0"));
    // The copy is put in place beforehand, under the same file name.
    ASSERT_TRUE(QFile::copy(original, pasta + QStringLiteral("base.mdb")));
    Camada_BaseDados camada(amb);
    // The path given names the original in the temporary folder. The layer swaps it for the copy's
    // path.
    QString local = em(QStringLiteral("base.mdb"));
    // The third argument is false here, so any failure would also be shown.
    ASSERT_TRUE(
        camada.BASE_Definir(local, fragmento(), false, true, false, false, false, true).ok());
    EXPECT_EQ(local, pasta + QStringLiteral("base.mdb"));  // rewritten in place
    EXPECT_EQ(camada.BancoDados_Local, local);
    EXPECT_EQ(camada.MinhaUN, 2);
}

// --- Password migration and the converter ---------------------------------------------------

TEST_F(Camada, AVersion6FileUnderAnOldPasswordGoesToTheConverter) {
    // The recording script sits at the relative path the layer starts as the converter.
    const QString conversor = criarRegistrador(QStringLiteral("Dlls/VudodivaZE6r7.DLL"));
    // Under the second old password with version 6.5.1, major 6, the file is one the layer hands
    // to the converter rather than migrating it itself.
    const QString arquivo = criarBase(QStringLiteral("seis.mdb"), amb.config.senhaSuiteAntiga2(), 1,
                                      QStringLiteral("6.5.1"));
    Camada_BaseDados camada(amb);
    QString local = arquivo;
    // Migration is on (sixth argument). The layer starts the converter without waiting and ends
    // the program with no message.
    const Conclusao d = camada.BASE_Definir(local, fragmento(), false, true, false, true);
    EXPECT_TRUE(d.encerrarPrograma);
    EXPECT_TRUE(interacao.mensagens.empty());
    // The converter works on the file that was checked, given as its one argument.
    EXPECT_EQ(argumentosRegistrados(conversor), QStringList{arquivo});
}

TEST_F(Camada, AnOldPasswordIsReplacedByTheCurrentOne) {
    // Version 10 is not older than 7: its first digit alone would have sent it to the converter.
    const QString conversor = criarRegistrador(QStringLiteral("Dlls/VudodivaZE6r7.DLL"));
    // Versions 9 and 10, and a file with no configuration at all, are migrated in place rather
    // than converted.
    const struct {
        QString nome, senha;
        QVariant versao;
        bool comConfig;
    } casos[] = {
        {QStringLiteral("nove.mdb"), amb.config.senhaSuiteAntiga1(), QStringLiteral("9.1.2"), true},
        {QStringLiteral("dez.mdb"), amb.config.senhaSuiteAntiga2(), QStringLiteral("10.0.4"), true},
        {QStringLiteral("sem_config.mdb"), amb.config.senhaSuiteAntiga1(), {}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        // Every case stores MinhaUN 1.
        const QString arquivo = criarBase(c.nome, c.senha, 1, c.versao, c.comConfig);
        Camada_BaseDados camada(amb);
        QString local = arquivo;
        // The same arguments as the converter test, but here the definition must succeed with no
        // message.
        const Conclusao d = camada.BASE_Definir(local, fragmento(), false, true, false, true);
        EXPECT_TRUE(d.ok()) << d.erro.descricao.toStdString();
        EXPECT_TRUE(interacao.mensagens.empty());
        EXPECT_EQ(camada.VersaoCompletaBase, c.versao.toString());
        // The layer is released so that the file can be reopened directly below.
        camada.BASE_Liberar();
        Erro erro;
        // After migration the current password opens the file and the old one no longer does.
        EXPECT_TRUE(motor::abrirArquivo(arquivo, amb.config.senhaSuite(), erro))
            << erro.descricao.toStdString();
        EXPECT_FALSE(motor::abrirArquivo(arquivo, c.senha, erro));
    }
    // The converter never ran for any case, so its record was never written.
    EXPECT_FALSE(QFileInfo::exists(conversor + QStringLiteral(".args")));
}

// No script is created here, so the converter is absent for a version 6.0 file.
TEST_F(Camada, WithoutTheConverterItsAbsenceIsShownAndTheProgramEnds) {
    const QString arquivo = criarBase(QStringLiteral("seis.mdb"), amb.config.senhaSuiteAntiga1(), 1,
                                      QStringLiteral("6.0"));
    Camada_BaseDados camada(amb);
    QString local = arquivo;
    const Conclusao d = camada.BASE_Definir(local, fragmento(), false, true, false, true);
    EXPECT_TRUE(d.encerrarPrograma);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens.front().texto,
              QStringLiteral("Não foi encontrada a DLL de conversão do banco de dados."));
}

// No known password opens the file. The fixed message is shown even though the third argument asks
// for errors to be returned, and unlike the no-migration case it has no step appended.
TEST_F(Camada, AFileUnderNoKnownPasswordIsNotVersion9) {
    const QString arquivo = criarBase(QStringLiteral("estranha.mdb"), QStringLiteral("outra"), 1,
                                      QStringLiteral("9.0"));
    Camada_BaseDados camada(amb);
    QString local = arquivo;
    const Conclusao d = camada.BASE_Definir(local, fragmento(), true, true, false, true);
    EXPECT_TRUE(d.encerrarPrograma);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens.front().texto,
              QStringLiteral("A base de dados do Talvo não se encontra na versão 9!"));
}

// While another process holds the file, the migration cannot rewrite it. The message names the
// file and asks that nobody be using it.
TEST_F(Camada, AFileThatAnotherProcessHoldsIsNotMigrated) {
    const QString arquivo = criarBase(QStringLiteral("aberta.mdb"), amb.config.senhaSuiteAntiga1(),
                                      1, QStringLiteral("9.0"));
    const Processo outro = Processo::travar(arquivo);
    Camada_BaseDados camada(amb);
    QString local = arquivo;
    const Conclusao d = camada.BASE_Definir(local, fragmento(), true, true, false, true);
    EXPECT_TRUE(d.encerrarPrograma);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens.front().texto,
              QStringLiteral("Não foi possível atualizar a versão da base ") + arquivo + kCrLf +
                  QStringLiteral("Certifique-se que ninguém esteja utilizando este arquivo!"));
}

// --- The local copy ------------------------------------------------------------------------

TEST_F(Camada, TheCopyIsASnapshotOfCommittedDataSwappedIn) {
    const QString origem =
        criarBase(QStringLiteral("origem.mdb"), amb.config.senhaSuite(), 1, QStringLiteral("9.0"));
    const QString destino = em(QStringLiteral("copia/origem.mdb"));
    QDir().mkpath(em(QStringLiteral("copia")));
    // The destination starts with stale content that the copy must replace whole.
    escrever(destino, "lixo antigo");
    Erro erro;
    auto escritor = motor::abrirArquivo(origem, amb.config.senhaSuite(), erro);
    ASSERT_TRUE(escritor);
    // Row 1 is committed. Row 2 is still inside an open transaction when the copy is taken.
    ASSERT_FALSE(escritor->executar(QStringLiteral("INSERT INTO Tabela_Fun VALUES (1)"), {}));
    // A write in progress when the copy is made is not part of it.
    ASSERT_FALSE(escritor->executar(QStringLiteral("BEGIN"), {}));
    ASSERT_FALSE(escritor->executar(QStringLiteral("INSERT INTO Tabela_Fun VALUES (2)"), {}));

    ASSERT_FALSE(motor::copiarArquivo(origem, destino));
    // The commit comes after the copy, so row 2 must not reach it.
    ASSERT_FALSE(escritor->executar(QStringLiteral("COMMIT"), {}));
    // The swap leaves no temporary file beside the copy.
    EXPECT_EQ(entradas(em(QStringLiteral("copia"))), QStringList{QStringLiteral("origem.mdb")});
    auto copia = motor::abrirArquivo(destino, amb.config.senhaSuite(), erro);
    ASSERT_TRUE(copia) << erro.descricao.toStdString();
    motor::Resultado r;
    ASSERT_FALSE(copia->consultar(QStringLiteral("SELECT Codigo FROM Tabela_Fun"), {}, r));
    // The copy holds exactly one row, 1.
    ASSERT_EQ(r.linhas.size(), 1u);
    EXPECT_EQ(r.linhas.front().value(0).toInt(), 1);

    // A missing source leaves the destination as it was.
    EXPECT_EQ(motor::copiarArquivo(em(QStringLiteral("falta.mdb")), destino).numero,
              erros::kBancoNaoEncontrado);
    // The destination still opens under the suite password after the failed copy.
    EXPECT_TRUE(motor::abrirArquivo(destino, amb.config.senhaSuite(), erro));
}

// --- The data tool ---------------------------------------------------------------------------

TEST_F(Camada, TheToolPrintsTheDefinedStateOrEndsNonZero) {
    const QString arquivo =
        criarBase(QStringLiteral("base.mdb"), amb.config.senhaSuite(), 6, QStringLiteral("9.4.1"));
    // The relative base.mdb is found through the folder passed to executarPrograma.
    const Execucao ok = executarPrograma(QStringLiteral(VVZ_FERRAMENTA_DADOS), dir.path(),
                                         {QStringLiteral("definir"), QStringLiteral("base.mdb")});
    EXPECT_EQ(ok.codigo, 0) << ok.err.toStdString();
    // definir prints one tab-separated state line per field. For a file database the three SQL
    // fields are empty.
    EXPECT_EQ(ok.out, QStringLiteral("estado\tTipoBancoDados\t0\n"
                                     "estado\tBancoDados_Local\t%1\n"
                                     "estado\tVersaoBase\t9\n"
                                     "estado\tVersaoCompletaBase\t9.4.1\n"
                                     "estado\tMinhaUN\t6\n"
                                     "estado\tSQL_Servidor\t\n"
                                     "estado\tSQL_Base\t\n"
                                     "estado\tSQL_User\t\n")
                          .arg(arquivo));

    const Execucao falta =
        executarPrograma(QStringLiteral(VVZ_FERRAMENTA_DADOS), dir.path(),
                         {QStringLiteral("definir"), QStringLiteral("falta.mdb")});
    // On failure the exit is nonzero, nothing goes to standard output, and the layer's message
    // goes to standard error after "erro: ".
    EXPECT_NE(falta.codigo, 0);
    EXPECT_TRUE(falta.out.isEmpty());
    EXPECT_TRUE(falta.err.startsWith(QStringLiteral("erro: Ocorreu o erro 3024")));
    // The message's CR LF line breaks come out as plain LF.
    EXPECT_TRUE(falta.err.contains(QStringLiteral(" Erro na linha: 310\n")));
}

// Headless, --sim answers Retry, but not for ever: the third time the same question comes it
// is answered Cancel, so a file another program never lets go of does not hold the tool.
TEST_F(Camada, TheToolAnswersRetryABoundedNumberOfTimes) {
    const QString arquivo =
        criarBase(QStringLiteral("base.mdb"), amb.config.senhaSuite(), 6, QStringLiteral("9.4.1"));
    QProcess outro;
    // The helper holds the base open. Its "pronto" line, awaited for up to 60 s, marks the moment
    // it holds the file.
    outro.start(QStringLiteral(VVZ_OCUPAR_BASE), {arquivo, amb.config.senhaSuite()});
    ASSERT_TRUE(outro.waitForStarted() && outro.waitForReadyRead(60000) &&
                outro.readLine().trimmed() == "pronto");
    // The queue holds one tab-separated structure command, which cannot proceed while the file is
    // held.
    escrever(dir.filePath(QStringLiteral("fila.txt")), "Est_Tabela_Criar\tTABELA_X\tCODIGO LONG\n");
    const Execucao s = executarPrograma(QStringLiteral(VVZ_FERRAMENTA_DADOS), dir.path(),
                                        {QStringLiteral("estrutura"), QStringLiteral("base.mdb"),
                                         QStringLiteral("fila.txt"), QStringLiteral("--sim")});
    // Once the tool has returned, a line on the helper's input and the closed channel let the
    // helper finish.
    outro.write("\n");
    outro.closeWriteChannel();
    outro.waitForFinished(60000);
    // The assertion message treats -1 as a run that never ended.
    ASSERT_NE(s.codigo, -1) << "still asking after three minutes";
    EXPECT_NE(s.codigo, 0);
    // The same question is answered Retry twice and then Cancel once.
    EXPECT_EQ(s.err.count(QStringLiteral("novamente? [Repetir]")), 2) << s.err.toStdString();
    EXPECT_EQ(s.err.count(QStringLiteral("novamente? [Cancelar]")), 1) << s.err.toStdString();
}

// --- Pure rules -----------------------------------------------------------------------------

// --- The owner of the layer's shared state -----------------------------------------------------

TEST_F(Camada, AnOwnerInsideAnotherKeepsItsOwnStateAndClosesItsDatabaseAtItsEnd) {
    const QString arquivo =
        criarBase(QStringLiteral("base.mdb"), amb.config.senhaSuite(), 3, QStringLiteral("9.1"));
    // The fixture's folder, to compare once the inner owner is gone.
    const QString pasta = mod_TratamentoErro().PastaSistema;
    // The layer installed here is the outer owner's shared layer.
    pDefinirCamadaCompartilhada(std::make_unique<Camada_BaseDados>(amb));
    Camada_BaseDados* const fora = fCamadaCompartilhada();
    motor::OpcoesAbertura exclusiva;
    exclusiva.exclusivo = true;
    Erro erro;
    {
        // Creating an EstadoCamada makes it the current state, starting with no shared layer and
        // an empty system folder.
        EstadoCamada dentro;
        EXPECT_EQ(&EstadoCamada::atual(), &dentro);
        EXPECT_EQ(fCamadaCompartilhada(), nullptr);
        EXPECT_TRUE(mod_TratamentoErro().PastaSistema.isEmpty());
        // These changes touch only the inner state.
        mod_TratamentoErro().PastaSistema = em(QStringLiteral("outra/"));
        mod_TratamentoErro().LogConferido = true;
        pDefinirCamadaCompartilhada(std::make_unique<Camada_BaseDados>(amb));
        QString local = arquivo;
        ASSERT_TRUE(fCamadaCompartilhada()->BASE_Definir(local, fragmento()).ok());
        // While the inner layer holds the base open, an exclusive open fails with
        // kAbertoExclusivamente.
        EXPECT_FALSE(motor::abrirArquivo(arquivo, amb.config.senhaSuite(), erro, exclusiva));
        EXPECT_EQ(erro.numero, motor::kAbertoExclusivamente);
    }
    // When the inner owner ends, the fixture's state is current again and the outer layer, folder
    // and flag are back as they were.
    EXPECT_EQ(&EstadoCamada::atual(), &estadoCamada);
    EXPECT_EQ(fCamadaCompartilhada(), fora);
    EXPECT_EQ(mod_TratamentoErro().PastaSistema, pasta);
    EXPECT_FALSE(mod_TratamentoErro().LogConferido);
    // Its database closed with it: the file opens alone and can go.
    EXPECT_TRUE(motor::abrirArquivo(arquivo, amb.config.senhaSuite(), erro, exclusiva))
        << erro.descricao.toStdString();
    EXPECT_TRUE(QFile::remove(arquivo));
}

// The whole run of digits counts, so "10.0" gives 10, not 1. Leading space is skipped. Empty text,
// or text starting with a non-digit, gives 0.
TEST(CamadaRegras, MajorVersionIsTheWholeNumberBeforeThePoint) {
    const std::pair<const char*, int> casos[] = {
        {"6.5.1", 6}, {"9.1.2", 9}, {"10.0", 10}, {"11", 11}, {" 7.1", 7}, {"", 0}, {"x.1", 0},
    };
    for (const auto& [texto, maior] : casos)
        EXPECT_EQ(fVersaoMaior(QString::fromLatin1(texto)), maior) << texto;
}

// Every folder lies under Temp in the profile and ends with a separator. The last component
// depends on the pair of title and executable, as the cases show.
TEST(CamadaRegras, LocalCopyFolderByTitleAndExecutable) {
    const QString p = QStringLiteral("/home/ana");
    const struct {
        const char *titulo, *exe, *pasta;
    } casos[] = {
        {"Quivox Caixa", "CAIXA", "/home/ana/Temp/Tramel/"},
        {"Outro", "zkt", "/home/ana/Temp/ZKT/"},
        {"Talvo", "Talvo", "/home/ana/Temp/"},
        {"Talvo", "Blc", "/home/ana/Temp/Blc/"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(fPastaCopiaLocal(p, QString::fromLatin1(c.titulo), QString::fromLatin1(c.exe)),
                  QString::fromLatin1(c.pasta))
            << c.exe;
}

// Matching ignores case and compares whole components: anabela is not inside ana, the folder must
// match from the root, ".." that leads out counts as outside, and an empty folder contains
// nothing.
TEST(CamadaRegras, FoldersAreComparedByWholeComponents) {
    const struct {
        const char *caminho, *pasta;
        bool dentro;
    } casos[] = {
        {"/home/ana/Temp/x.mdb", "/home/ana", true},    {"/HOME/ANA/x.mdb", "/home/ana/", true},
        {"/home/anabela/x.mdb", "/home/ana", false},    {"/srv/home/ana/x.mdb", "/home/ana", false},
        {"/home/ana/../bia/x.mdb", "/home/ana", false}, {"/home/ana/x.mdb", "", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(fDentroDaPasta(QString::fromLatin1(c.caminho), QString::fromLatin1(c.pasta)),
                  c.dentro)
            << c.caminho << " in " << c.pasta;
}

// Returns the text after the last slash. A trailing slash gives empty text, and a name with no
// slash comes back whole.
TEST(CamadaRegras, FileNamePartOfAPath) {
    EXPECT_EQ(Camada_BaseDados::Outros_Arquivos_RetornaBanco(QStringLiteral("/srv/dados/")),
              QString());
    EXPECT_EQ(Camada_BaseDados::Outros_Arquivos_RetornaBanco(QStringLiteral("base.mdb")),
              QStringLiteral("base.mdb"));
    EXPECT_EQ(Camada_BaseDados::Outros_Arquivos_RetornaBanco(QStringLiteral("/srv/a/b.mdb")),
              QStringLiteral("b.mdb"));
}

// A key matches only as a whole item, case-insensitively, with or without its "=", so MYSERVER
// does not match SERVER. Braces quote ";", and "}}" inside them is one brace. A missing key or
// empty text gives empty text.
TEST(CamadaRegras, ConnectStringIsAnAttributeList) {
    const QString c = QStringLiteral(
        "ODBC;DRIVER={PostgreSQL Unicode};MYSERVER=falso;Server=db.local;Port=5432;"
        "DATABASE={loja;matriz};uid=caixa;PWD={a;b}}c}");
    EXPECT_EQ(fValorConexao(c, QStringLiteral("SERVER=")), QStringLiteral("db.local"));
    EXPECT_EQ(fValorConexao(c, QStringLiteral("DATABASE")), QStringLiteral("loja;matriz"));
    EXPECT_EQ(fValorConexao(c, QStringLiteral("UID")), QStringLiteral("caixa"));
    EXPECT_EQ(fValorConexao(c, QStringLiteral("PWD")), QStringLiteral("a;b}c"));
    EXPECT_EQ(fValorConexao(c, QStringLiteral("DRIVER")), QStringLiteral("PostgreSQL Unicode"));
    EXPECT_EQ(fValorConexao(QStringLiteral("ODBC;SERVER=x"), QStringLiteral("UID")), QString());
    EXPECT_EQ(fValorConexao(QString(), QStringLiteral("UID")), QString());
}

// Password keys are found case-insensitively, whatever the white space around them. Each value is
// replaced by ****, with a braced value taken whole. An empty value stays empty.
TEST(CamadaRegras, PasswordsAreMaskedInTexts) {
    const struct {
        const char *texto, *limpo;
    } casos[] = {
        {"ODBC;DRIVER=x;SERVER=s;PWD=segredo;UID=u", "ODBC;DRIVER=x;SERVER=s;PWD=****;UID=u"},
        {"Password={a;b}}c};Server=s", "Password=****;Server=s"},
        {"pWd = x", "pWd = ****"},
        {"a;PWD\f=L a;b", "a;PWD\f=****;b"},  // any white space around the key
        // In a sentence the key is the last word before "="; the value runs to the separator.
        {"falha em pwd=outra ao abrir;depois", "falha em pwd=****;depois"},
        {"erro\r\nPWD=x\r\n(M.R)", "erro\r\nPWD=****\r\n(M.R)"},
        // The cleaning makes no password of what was around one.
        {"PW;PWD={}D=A", "PW;PWD=****"},
        {"PWD={x;y", "PWD=****"},
        // Only password items: not other keys, nor the password's text elsewhere.
        {"MYPWD=x;PWD_ANTIGA=y", "MYPWD=x;PWD_ANTIGA=y"},
        {"(Base de dados = /srv/certa.mdb)", "(Base de dados = /srv/certa.mdb)"},
        {"PWD=", "PWD="},
        {"sem nada", "sem nada"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(fSemSenhas(QString::fromLatin1(c.texto)).toStdString(), c.limpo) << c.texto;
}
