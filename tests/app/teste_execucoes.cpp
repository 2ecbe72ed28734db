// Update and restore runs of the executable, end to end: packages made here and started by the
// updater in Versoes, registered folders with real files, the stand-in site.

#include "Arquivos.h"
#include "Minisign.h"
#include "Pacote.h"
#include "PastaDeExecucao.h"
#include "PastaLimitada.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>

using namespace vvz::teste;

namespace {

const QString kMensagemAdministrador = QStringLiteral(
    "aviso: Para atualizar os programas do Talvo será necessário executar o Vuveruzarav como "
    "Administrador.\nClique com o botão da direita sobre o ícone do Vuveruzarav e escolha a "
    "opção: 'Executar como Administrador'.\n");
const QString kMensagem7 = QStringLiteral(
    "aviso: Não foi possível atualizar todos os arquivos marcados. Feche o programa e tente "
    "novamente!\n");

// The installed programs are 11.01.0123, the packages bring 11.01.0124. Each file carries its
// own overlay bytes, so that a file copied to the wrong place shows.
QByteArray exe(const char* versao, const char* marca) {
    return executavelComVersao(QString::fromLatin1(versao)) + QByteArray(marca);
}
const QByteArray kTalvoVelho = exe("11.01.0123", "talvo");
const QByteArray kTalvoVelho2 = exe("11.01.0123", "talvo da loja 2");
const QByteArray kTalvoNovo = exe("11.01.0124", "talvo");
const QByteArray kPreparoVelho = exe("11.01.0123", "preparo");
const QByteArray kPreparoNovo = exe("11.01.0124", "preparo");
const QByteArray kOFVelho = exe("11.01.0123", "of");
const QByteArray kOFNovo = exe("11.01.0124", "of");
const QByteArray kTrmVelho = exe("11.01.0123", "trm");
const QByteArray kTrmNovo = exe("11.01.0124", "trm");
const QByteArray kDllVelha = "TalvoRel 123";
const QByteArray kDllNova = "TalvoRel 124";
const QByteArray kPermOFVelha = "PermOF 123";
const QByteArray kPermOFNova = "PermOF 124";
const QByteArray kSkpVelho = "skp 123";
const QByteArray kSkpNovo = "skp 124";

const QString kPacoteMagnus = QStringLiteral("MAG110124.EXE");

void pacoteMagnus(const PastaDeExecucao& c, const QString& nome = kPacoteMagnus) {
    gerarPacote(c.versoes() + QLatin1Char('/') + nome,
                {{QStringLiteral("Talvo.exe"), kTalvoNovo},
                 {QStringLiteral("PREPARO.EXE"), kPreparoNovo},
                 {QStringLiteral("TalvoRel.dll"), kDllNova},
                 // Not one of the suite's DLLs: it stays in Versoes.
                 {QStringLiteral("Outra.dll"), "outra"}});
}

void pacoteOF(const PastaDeExecucao& c) {
    gerarPacote(c.versoes() + QStringLiteral("/OF1101124.EXE"),
                {{QStringLiteral("TalvoOF.exe"), kOFNovo},
                 {QStringLiteral("PREPARO.EXE"), kPreparoNovo},
                 {QStringLiteral("PermOF.dll"), kPermOFNova}});
}

void pacoteTRM(const PastaDeExecucao& c) {
    gerarPacote(c.versoes() + QStringLiteral("/TRM110124.EXE"),
                {{QStringLiteral("Trm.exe"), kTrmNovo}, {QStringLiteral("TALVO.SKP"), kSkpNovo}});
}

/// A Magnus location as a shop has it: executable, PREPARO.EXE and the suite's DLL.
std::map<QString, QByteArray> magnus(const QByteArray& talvo = kTalvoVelho) {
    return {{QStringLiteral("TALVO.EXE"), talvo},
            {QStringLiteral("PREPARO.EXE"), kPreparoVelho},
            {QStringLiteral("Dlls/TalvoRel.dll"), kDllVelha}};
}

/// The history lines of one file: its location, the backup when the file was there, the copy.
QStringList arquivo(const QString& caminho, bool comBackup,
                    const QString& resultado = QStringLiteral("Ok")) {
    QStringList r{QStringLiteral("\tLocal: ") + caminho};
    if (comBackup) r << QStringLiteral("\t\tFazendo o backup do arquivo... Ok");
    r << QStringLiteral("\t\tAtualizando o arquivo... ") + resultado;
    return r;
}

QStringList restaurado(const QString& caminho) {
    return {QStringLiteral("\tLocal: ") + caminho,
            QStringLiteral("\t\tRestaurando o arquivo... Ok")};
}

QStringList maiusculas(QStringList linhas) {
    for (QString& l : linhas) l = l.toUpper();
    return linhas;
}

// The run's first lines; the packages' lines follow (descompactados).
const QStringList kInicio{QStringLiteral("<hora>   INICIANDO AS ATUALIZAÇÕES"), QString(),
                          QStringLiteral(">>> ATUALIZANDO OS PROGRAMAS <<<")};
const QStringList kFim{QString(), QStringLiteral("<hora>   FIM DAS ATUALIZAÇÕES")};

/// The lines of the packages unpacked, each with the seconds it took, then a blank line.
QStringList descompactados(const QStringList& pacotes = {QStringLiteral("MAG110124.EXE")}) {
    QStringList r;
    for (const QString& p : pacotes) r << QStringLiteral("\tDescompactando %1 ... <n> s Ok").arg(p);
    return r << QString();
}

/// The line of that pane's node with that key, split at its tabs.
QStringList no(const QString& listagem, const QString& painel, const QString& chave) {
    for (const QString& l : listagem.split(QLatin1Char('\n'))) {
        const QStringList c = l.split(QLatin1Char('\t'));
        if (c.size() > 3 && c[0] == QStringLiteral("no") && c[1] == painel && c[2] == chave)
            return c;
    }
    return {};
}

/// The run may go: start-up as the update will see it enables the button.
void esperarLiberado(const PastaDeExecucao& c) {
    const Execucao s = c.rodar({QStringLiteral("--listar")});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    ASSERT_TRUE(s.out.contains(QStringLiteral("estado\tbotAtualizar\t1")))
        << s.out.toStdString() << s.err.toStdString();
}

/// The warning of a package that could not be unpacked whole, and why.
QString pacoteComFalha(const QString& motivo,
                       const QString& pacote = QStringLiteral("MAG110124.EXE")) {
    return QStringLiteral(
               "aviso: Não foi possível descompactar o arquivo de atualização %1: %2. Nenhum "
               "arquivo foi substituído. Efetue o download novamente e tente outra vez!\n")
        .arg(pacote, motivo);
}

// Why a package did not start, after "Não foi possível iniciar o pacote ...: ".
const QString kMotivoFormato =
    QStringLiteral("o arquivo não é um programa que este sistema saiba executar");
const QString kMotivoInterpretador = QStringLiteral(
    "o interpretador indicado na primeira linha do arquivo não existe ou não pode ser executado");

QString naoIniciou(const QString& motivo) {
    return QStringLiteral("aviso: Não foi possível iniciar o pacote %1: %2.\n")
        .arg(kPacoteMagnus, motivo);
}

/// The update run as user nobody, who is given the start folder first; `preparar` then lays out
/// the package.
Execucao rodarComoNinguem(const PastaDeExecucao& c,
                          const std::function<void(const PastaDeExecucao&)>& preparar) {
    QProcess dono;
    dono.start(QStringLiteral("chown"),
               {QStringLiteral("-R"), QStringLiteral("nobody:nogroup"), c.raiz()});
    if (!dono.waitForFinished() || dono.exitCode() != 0) return {};
    preparar(c);
    return executarPrograma(QStringLiteral("runuser"), c.raiz(),
                            {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                             caminhoDoExecutavel(), QStringLiteral("--atualizar")});
}

/// The file's SHA-256, so that a mismatch names the two digests instead of printing the bytes.
QString resumo(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

}  // namespace

TEST(Atualizacao, TwoMagnusAndOneTalvoOFLocations) {
    PastaDeExecucao c;
    const QString loja1 = c.local(0, QStringLiteral("loja1"), magnus());
    const QString loja2 = c.local(0, QStringLiteral("loja2"),
                                  {{QStringLiteral("Talvo.exe"), kTalvoVelho2},
                                   {QStringLiteral("Preparo.exe"), kPreparoVelho},
                                   {QStringLiteral("Dlls/TalvoRel.dll"), kDllVelha}});
    const QString oficina = c.local(3, QStringLiteral("oficina"),
                                    {{QStringLiteral("TALVOOF.EXE"), kOFVelho},
                                     {QStringLiteral("PREPARO.EXE"), kPreparoVelho},
                                     {QStringLiteral("Dlls/PermOF.dll"), kPermOFVelha}});
    pacoteMagnus(c);
    pacoteOF(c);

    const Execucao s = c.rodar({QStringLiteral("--atualizar")});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_TRUE(s.err.isEmpty()) << s.err.toStdString();
    EXPECT_FALSE(s.out.contains(QLatin1Char('\r')));
    // PREPARO.EXE goes only to the first location of the run, even though both packages bring it.
    const QStringList esperado =
        kInicio + descompactados({kPacoteMagnus, QStringLiteral("OF1101124.EXE")}) +
        QStringList{QStringLiteral(">Magnus<")} +
        arquivo(loja1 + QStringLiteral("/Talvo.exe"), true) +
        arquivo(loja1 + QStringLiteral("/Preparo.exe"), true) +
        arquivo(loja1 + QStringLiteral("/Dlls/TalvoRel.dll"), false) +
        arquivo(loja2 + QStringLiteral("/Talvo.exe"), true) +
        arquivo(loja2 + QStringLiteral("/Dlls/TalvoRel.dll"), false) +
        QStringList{QStringLiteral(">Talvo OF<")} +
        arquivo(oficina + QStringLiteral("/TalvoOF.exe"), true) +
        arquivo(oficina + QStringLiteral("/Dlls/PermOF.dll"), false) + kFim;
    EXPECT_EQ(linhasDoHistorico(s.out), esperado) << s.out.toStdString();

    // Replaced under the names the shop gave them, never beside them in another case.
    EXPECT_EQ(conteudoDe(loja1),
              (std::map<QString, QByteArray>{{QStringLiteral("TALVO.EXE"), kTalvoNovo},
                                             {QStringLiteral("PREPARO.EXE"), kPreparoNovo},
                                             {QStringLiteral("Dlls/TalvoRel.dll"), kDllNova}}));
    EXPECT_EQ(conteudoDe(loja2),
              (std::map<QString, QByteArray>{{QStringLiteral("Talvo.exe"), kTalvoNovo},
                                             {QStringLiteral("Preparo.exe"), kPreparoVelho},
                                             {QStringLiteral("Dlls/TalvoRel.dll"), kDllNova}}));
    EXPECT_EQ(conteudoDe(oficina),
              (std::map<QString, QByteArray>{{QStringLiteral("TALVOOF.EXE"), kOFNovo},
                                             {QStringLiteral("PREPARO.EXE"), kPreparoVelho},
                                             {QStringLiteral("Dlls/PermOF.dll"), kPermOFNova}}));

    // Every replaced file has its bytes in Backups: the second location's executable, of the
    // same version as the first's but built apart, in a further folder of that version.
    EXPECT_EQ(conteudoDe(c.backups()), (std::map<QString, QByteArray>{
                                           {QStringLiteral("1101123/Talvo.exe"), kTalvoVelho},
                                           {QStringLiteral("1101123/PREPARO.EXE"), kPreparoVelho},
                                           {QStringLiteral("1101123/TalvoOF.exe"), kOFVelho},
                                           {QStringLiteral("1101123-2/Talvo.exe"), kTalvoVelho2}}));

    const Execucao lista = c.rodar({QStringLiteral("--listar")});
    ASSERT_EQ(lista.codigo, 0);
    const std::pair<const char*, QString> locais[] = {
        {"F00001", loja1}, {"F00002", loja2}, {"F30003", oficina}};
    for (const auto& [chave, local] : locais) {
        const QStringList n = no(lista.out, QStringLiteral("tvLocais"), QString::fromLatin1(chave));
        ASSERT_GT(n.size(), 4) << chave << '\n' << lista.out.toStdString();
        EXPECT_EQ(n[4], QStringLiteral("11.01.124 - ") + local);
    }
    EXPECT_TRUE(lista.out.contains(QStringLiteral("estado\tbotRestaurar\t0")));
    const QStringList copia = no(lista.out, QStringLiteral("tvBackups"), QStringLiteral("P01"));
    ASSERT_GT(copia.size(), 7) << lista.out.toStdString();
    EXPECT_EQ(copia[4], QStringLiteral("Versão 11.01.123 (2)"));
    EXPECT_EQ(no(lista.out, QStringLiteral("tvBackups"), QStringLiteral("F0100")).value(7),
              c.backups() + QStringLiteral("/1101123-2/Talvo.exe"));
}

TEST(Atualizacao, MissingFilesAndAnExecutableWithoutVersion) {
    PastaDeExecucao c;
    // A Magnus folder with neither the executable nor PREPARO.EXE, two TRM executables without
    // a version resource, each with bytes of its own.
    const QString loja = c.local(0, QStringLiteral("loja"), {{QStringLiteral("Dlls/"), {}}});
    const QByteArray semVersao = ler(caminhoDeDados(QStringLiteral("pe/sem_versao.exe")));
    const QByteArray semVersao2 = semVersao + "trm da loja 2";
    const QString trm =
        c.local(1, QStringLiteral("trm"),
                {{QStringLiteral("TRM.EXE"), semVersao}, {QStringLiteral("TALVO.SKP"), kSkpVelho}});
    const QString trm2 =
        c.local(1, QStringLiteral("trm2"), {{QStringLiteral("TRM.EXE"), semVersao2}});
    pacoteMagnus(c);
    pacoteTRM(c);

    const Execucao s = c.rodar({QStringLiteral("--atualizar")});
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    const QStringList linhas = linhasDoHistorico(s.out);
    for (const QString& nome : {QStringLiteral("/Talvo.exe"), QStringLiteral("/Preparo.exe")}) {
        const qsizetype i = linhas.indexOf(QStringLiteral("\tLocal: ") + loja + nome);
        ASSERT_GE(i, 0) << s.out.toStdString();
        EXPECT_EQ(linhas.value(i + 1), QStringLiteral("\t\tAtualizando o arquivo... Ok"));
    }
    EXPECT_EQ(linhas.last(), kFim.last());
    EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoNovo);
    EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("PREPARO.EXE")), kPreparoNovo);
    EXPECT_EQ(lerSemCaixa(trm, QStringLiteral("TRM.EXE")), kTrmNovo);
    EXPECT_EQ(lerSemCaixa(trm, QStringLiteral("TALVO.SKP")), kSkpNovo);

    EXPECT_EQ(lerSemCaixa(trm2, QStringLiteral("TRM.EXE")), kTrmNovo);

    // Without a version each executable still has its backup, in a folder the pane lists.
    EXPECT_EQ(conteudoDe(c.backups()),
              (std::map<QString, QByteArray>{{QStringLiteral("SemVersao/Trm.exe"), semVersao},
                                             {QStringLiteral("SemVersao-2/Trm.exe"), semVersao2}}));
    const Execucao lista = c.rodar({QStringLiteral("--listar")});
    ASSERT_EQ(lista.codigo, 0);
    EXPECT_EQ(no(lista.out, QStringLiteral("tvBackups"), QStringLiteral("P00")).value(4),
              QStringLiteral("Sem versão"));
    EXPECT_EQ(no(lista.out, QStringLiteral("tvBackups"), QStringLiteral("F0100")).value(7),
              c.backups() + QStringLiteral("/SemVersao-2/Trm.exe"));
}

// Before an executable is replaced, Backups holds a copy of its very bytes: an identical backup
// is kept as it is, a different one of the same version stays and the file gets a folder of
// its own.
TEST(Atualizacao, AnExistingBackupCountsOnlyWhenItIsTheSameFile) {
    using Arquivos = std::map<QString, QByteArray>;
    const struct {
        const char* caso;
        Arquivos antes, novos;  // in Backups before the run; what the run adds
    } casos[] = {
        {"the same bytes", {{QStringLiteral("1101123/Talvo.exe"), kTalvoVelho}}, {}},
        {"other bytes",
         {{QStringLiteral("1101123/TALVO.EXE"), kTalvoVelho2}},
         {{QStringLiteral("1101123-2/Talvo.exe"), kTalvoVelho}}},
        {"the same bytes in a further copy",
         {{QStringLiteral("1101123/Talvo.exe"), kTalvoVelho2},
          {QStringLiteral("1101123-2/Talvo.exe"), kTalvoVelho}},
         {}},
        {"the first copy missing",
         {{QStringLiteral("1101123-2/Talvo.exe"), kTalvoVelho2}},
         {{QStringLiteral("1101123/Talvo.exe"), kTalvoVelho}}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        PastaDeExecucao c;
        const QString loja = c.local(0, QStringLiteral("loja"), magnus());
        pacoteMagnus(c);
        for (const auto& [relativo, bytes] : caso.antes) {
            QDir().mkpath(QFileInfo(c.backups() + QLatin1Char('/') + relativo).path());
            escrever(c.backups() + QLatin1Char('/') + relativo, bytes);
        }

        const Execucao s = c.rodar({QStringLiteral("--atualizar")});
        EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
        EXPECT_EQ(linhasDoHistorico(s.out).mid(kInicio.size() + descompactados().size() + 1, 6),
                  arquivo(loja + QStringLiteral("/Talvo.exe"), true) +
                      arquivo(loja + QStringLiteral("/Preparo.exe"), true))
            << s.out.toStdString();
        Arquivos depois = caso.antes;
        depois.insert(caso.novos.begin(), caso.novos.end());
        depois[QStringLiteral("1101123/PREPARO.EXE")] = kPreparoVelho;
        EXPECT_EQ(conteudoDe(c.backups()), depois);
        EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoNovo);
    }
}

// A link in Backups that leads to the very file being replaced is no copy of it: counted as one,
// the old bytes would be gone once the location's file is swapped.
TEST(Atualizacao, ABackupThatIsALinkIsNoBackup) {
    PastaDeExecucao c;
    const QString loja = c.local(0, QStringLiteral("loja"), magnus());
    pacoteMagnus(c);
    QDir().mkpath(c.backups() + QStringLiteral("/1101123"));
    ASSERT_TRUE(QFile::link(loja + QStringLiteral("/TALVO.EXE"),
                            c.backups() + QStringLiteral("/1101123/Talvo.exe")));

    const Execucao s = c.rodar({QStringLiteral("--atualizar")});
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoNovo);
    const QFileInfo copia(c.backups() + QStringLiteral("/1101123-2/Talvo.exe"));
    EXPECT_TRUE(copia.isFile() && !copia.isSymLink());
    EXPECT_EQ(ler(copia.filePath()), kTalvoVelho);
}

TEST(Atualizacao, AFailingFileStopsTheRun) {
    PastaDeExecucao c;
    // The first location has no Dlls folder: its DLL cannot be written.
    const QString loja1 = c.local(0, QStringLiteral("loja1"),
                                  {{QStringLiteral("TALVO.EXE"), kTalvoVelho},
                                   {QStringLiteral("PREPARO.EXE"), kPreparoVelho}});
    const QString loja2 = c.local(0, QStringLiteral("loja2"), magnus());
    pacoteMagnus(c);

    const Execucao s = c.rodar({QStringLiteral("--atualizar")});
    EXPECT_NE(s.codigo, 0);
    EXPECT_EQ(s.err, kMensagem7);
    EXPECT_EQ(linhasDoHistorico(s.out),
              kInicio + descompactados() + QStringList{QStringLiteral(">Magnus<")} +
                  arquivo(loja1 + QStringLiteral("/Talvo.exe"), true) +
                  arquivo(loja1 + QStringLiteral("/Preparo.exe"), true) +
                  arquivo(loja1 + QStringLiteral("/Dlls/TalvoRel.dll"), false,
                          QStringLiteral("Falhou (") +
                              QString::fromLocal8Bit(std::strerror(ENOENT)) + QStringLiteral(")")))
        << s.out.toStdString();
    // What was replaced before the failure is whole; what comes after is untouched.
    EXPECT_EQ(conteudoDe(loja1),
              (std::map<QString, QByteArray>{{QStringLiteral("TALVO.EXE"), kTalvoNovo},
                                             {QStringLiteral("PREPARO.EXE"), kPreparoNovo}}));
    EXPECT_EQ(conteudoDe(loja2), magnus());
}

// A location's executable that is a link would have its target's bytes copied into Backups, where
// whoever reads the backups could read them: the copy refuses it and the run stops there.
TEST(Atualizacao, ALocationFileThatIsALinkIsNotBackedUp) {
    PastaDeExecucao c;
    const QString loja = c.local(0, QStringLiteral("loja"), magnus());
    pacoteMagnus(c);
    const QString segredo = c.caminho(QStringLiteral("segredo.exe"));
    escrever(segredo, kTalvoVelho2);
    ASSERT_TRUE(QFile::remove(loja + QStringLiteral("/TALVO.EXE")));
    ASSERT_TRUE(QFile::link(segredo, loja + QStringLiteral("/TALVO.EXE")));

    const Execucao s = c.rodar({QStringLiteral("--atualizar")});
    EXPECT_EQ(s.err, kMensagem7);
    const QString destino = loja + QStringLiteral("/Talvo.exe");
    EXPECT_TRUE(s.out.contains(QStringLiteral("Fazendo o backup do arquivo... Falhou\n")))
        << s.out.toStdString();
    EXPECT_TRUE(s.out.contains(
        QStringLiteral("O arquivo %1 é um link simbólico, não um arquivo comum: não foi copiado.")
            .arg(destino)))
        << s.out.toStdString();
    EXPECT_TRUE(conteudoDe(c.backups()).empty());
    EXPECT_TRUE(QFileInfo(loja + QStringLiteral("/TALVO.EXE")).isSymLink());
    EXPECT_EQ(ler(segredo), kTalvoVelho2);
}

// The backup folder of the installed version cannot be made (a file stands in its place): the
// run stops with its message for any other error, which names line 0, before the executable is
// replaced.
TEST(Atualizacao, ABackupFolderThatCannotBeMadeStopsTheRun) {
    PastaDeExecucao c;
    const QString loja = c.local(0, QStringLiteral("loja"), magnus());
    pacoteMagnus(c);
    escrever(c.backups() + QStringLiteral("/1101123"), "um arquivo no lugar da pasta");

    const Execucao s = c.rodar({QStringLiteral("--atualizar")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.startsWith(QStringLiteral("aviso: Ocorreu o erro 75 - ")) &&
                s.err.endsWith(QStringLiteral(" - Linha: 0\n")) &&
                s.err.count(QLatin1Char('\n')) == 1)
        << s.err.toStdString();
    EXPECT_FALSE(s.out.contains(QStringLiteral("FIM DAS ATUALIZAÇÕES"))) << s.out.toStdString();
    EXPECT_EQ(linhasDoHistorico(s.out).mid(kInicio.size() + descompactados().size()),
              (QStringList{QStringLiteral(">Magnus<"),
                           QStringLiteral("\tLocal: ") + loja + QStringLiteral("/Talvo.exe"),
                           QStringLiteral("\t\tFazendo o backup do arquivo...")}))
        << s.out.toStdString();
    EXPECT_EQ(conteudoDe(loja), magnus());
}

// After a first update, Versoes holds the files that package unpacked. The second package
// unpacks slowly: its executable after 3 s, PREPARO.EXE and the DLLs (one of them new) 2 s
// later. Whatever the first package left must never be taken for what the second one brings.
TEST(Atualizacao, ASecondUpdateWithASlowPackageInstallsTheNewFiles) {
    PastaDeExecucao c;
    const QString loja1 = c.local(0, QStringLiteral("loja1"), magnus());
    const QString loja2 = c.local(0, QStringLiteral("loja2"), magnus(kTalvoVelho2));
    pacoteMagnus(c);
    const Execucao primeira = c.rodar({QStringLiteral("--atualizar")});
    ASSERT_EQ(primeira.codigo, 0) << primeira.err.toStdString();
    ASSERT_EQ(lerSemCaixa(c.versoes(), QStringLiteral("Talvo.exe")), kTalvoNovo);

    const QByteArray talvo = exe("11.01.0125", "talvo");
    const QByteArray preparo = exe("11.01.0125", "preparo");
    const QByteArray dll = "TalvoRel 125";
    const QByteArray dllNova = "ExTalvo 125";
    gerarPacoteEmEtapas(c.versoes() + QStringLiteral("/MAG110125.EXE"),
                        {{3000, {{QStringLiteral("Talvo.exe"), talvo}}},
                         {2000,
                          {{QStringLiteral("PREPARO.EXE"), preparo},
                           {QStringLiteral("TalvoRel.dll"), dll},
                           {QStringLiteral("ExTalvo.dll"), dllNova}}}});
    esperarLiberado(c);

    const Execucao s = c.rodar({QStringLiteral("--atualizar")});
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_TRUE(s.err.isEmpty()) << s.err.toStdString();
    const QStringList linhas = linhasDoHistorico(s.out);
    EXPECT_EQ(linhas.last(), kFim.last()) << s.out.toStdString();
    for (const QString& loja : {loja1, loja2}) {
        SCOPED_TRACE(loja.toStdString());
        EXPECT_EQ(resumo(lerSemCaixa(loja, QStringLiteral("TALVO.EXE"))), resumo(talvo));
        const QString dlls = loja + QStringLiteral("/Dlls");
        EXPECT_EQ(resumo(lerSemCaixa(dlls, QStringLiteral("TalvoRel.dll"))), resumo(dll));
        EXPECT_EQ(resumo(lerSemCaixa(dlls, QStringLiteral("ExTalvo.dll"))), resumo(dllNova));
        const qsizetype i = linhas.indexOf(QStringLiteral("\tLocal: ") + loja +
                                           QStringLiteral("/Dlls/ExTalvo.dll"));
        EXPECT_EQ(linhas.value(i + 1), QStringLiteral("\t\tAtualizando o arquivo... Ok"))
            << s.out.toStdString();
    }
    // The configuration program goes to the first location only, as in every run.
    EXPECT_EQ(resumo(lerSemCaixa(loja1, QStringLiteral("PREPARO.EXE"))), resumo(preparo));
    EXPECT_EQ(resumo(lerSemCaixa(loja2, QStringLiteral("PREPARO.EXE"))), resumo(kPreparoVelho));
    // The backups of the second run are the files the first one installed.
    const QString backup = c.backups() + QStringLiteral("/1101124");
    EXPECT_EQ(resumo(lerSemCaixa(backup, QStringLiteral("Talvo.exe"))), resumo(kTalvoNovo));
    EXPECT_EQ(resumo(lerSemCaixa(backup, QStringLiteral("PREPARO.EXE"))), resumo(kPreparoNovo));
}

// A package that fails partway, without its executable, after an earlier package left its files
// in Versoes: the run says the package failed and with which status (the updater runs with the
// rights, so this is no matter of consent), replaces nothing, and the earlier files are gone
// from Versoes (they were only unpacked copies); the packages and other files stay.
TEST(Atualizacao, APackageThatFailsFindsNoLeftoverToCopy) {
    PastaDeExecucao c;
    const QString loja = c.local(0, QStringLiteral("loja"), magnus());
    for (const auto& [nome, bytes] :
         std::map<QString, QByteArray>{{QStringLiteral("TALVO.EXE"), kTalvoNovo},
                                       {QStringLiteral("Preparo.exe"), kPreparoNovo},
                                       {QStringLiteral("TalvoRel.dll"), kDllNova},
                                       {QStringLiteral("Outra.dll"), "outra"},
                                       {QStringLiteral("MAG110123.EXE"), "pacote anterior"}})
        escrever(c.versoes() + QLatin1Char('/') + nome, bytes);
    gerarPacoteEmEtapas(c.versoes() + QLatin1Char('/') + kPacoteMagnus,
                        {{500, {{QStringLiteral("TalvoRel.dll"), "TalvoRel 125"}}}}, 1);
    esperarLiberado(c);

    const Execucao s = c.rodar({QStringLiteral("--atualizar")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.err, pacoteComFalha(QStringLiteral("o pacote terminou com o código de saída 1")));
    EXPECT_FALSE(s.out.contains(QStringLiteral("Local: "))) << s.out.toStdString();
    EXPECT_EQ(conteudoDe(loja), magnus());
    EXPECT_TRUE(entradas(c.backups()).isEmpty());
    EXPECT_EQ(entradas(c.versoes()),
              (QStringList{QStringLiteral("MAG110123.EXE"), kPacoteMagnus,
                           QStringLiteral("Outra.dll"), QStringLiteral("TalvoRel.dll")}));
    EXPECT_EQ(ler(c.versoes() + QStringLiteral("/TalvoRel.dll")), "TalvoRel 125");
}

// The run stops before any location is touched: the package is not a file of Versoes, refuses
// to unpack, or does not match its published digest. (A package that cannot be found at all is
// refused by the rules before the run; that the run warns when it vanishes in between is tested
// in process.)
TEST(Atualizacao, NothingIsReplacedWhenThePackageCannotBeUsed) {
    struct Caso {
        const char* nome;
        std::function<void(const PastaDeExecucao&)> preparar;
        QString mensagem;  // "" for a warning that names the package
    };
    const Caso casos[] = {
        {"link to a package outside Versoes",
         [](const PastaDeExecucao& c) {
             pacoteMagnus(c, QStringLiteral("../fora.EXE"));
             QFile::link(c.caminho(QStringLiteral("fora.EXE")),
                         c.versoes() + QLatin1Char('/') + kPacoteMagnus);
         },
         {}},
        // A package that quits without unpacking, run with the rights: it failed, and says
        // with which status; asking for the rights would be no help.
        {"package that quits",
         [](const PastaDeExecucao& c) {
             escrever(c.versoes() + QLatin1Char('/') + kPacoteMagnus,
                      "#!/bin/sh\n: >iniciado\nexit 2\n");
         },
         pacoteComFalha(QStringLiteral("o pacote terminou com o código de saída 2"))},
        {"digest of other bytes",
         [](const PastaDeExecucao& c) {
             pacoteMagnus(c);
             escrever(c.versoes() + QStringLiteral("/MAG110124.EXE.sha256"),
                      QCryptographicHash::hash("outro", QCryptographicHash::Sha256).toHex() +
                          "  MAG110124.EXE\n");
         },
         {}},
        {"empty digest file",
         [](const PastaDeExecucao& c) {
             pacoteMagnus(c);
             escrever(c.versoes() + QStringLiteral("/MAG110124.EXE.sha256"), "");
         },
         {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PastaDeExecucao c;
        const QString loja = c.local(0, QStringLiteral("loja"), magnus());
        caso.preparar(c);
        esperarLiberado(c);
        const QStringList versoes = entradas(c.versoes());

        const Execucao s = c.rodar({QStringLiteral("--atualizar")});
        EXPECT_EQ(s.codigo, 1);
        if (caso.mensagem.isEmpty())
            EXPECT_TRUE(s.err.startsWith(QStringLiteral("aviso: ")) &&
                        s.err.contains(kPacoteMagnus))
                << s.err.toStdString();
        else
            EXPECT_EQ(s.err, caso.mensagem);
        EXPECT_FALSE(s.out.contains(QStringLiteral("FIM DAS ATUALIZAÇÕES"))) << s.out.toStdString();
        EXPECT_EQ(conteudoDe(loja), magnus());
        EXPECT_TRUE(entradas(c.backups()).isEmpty());
        // Nothing unpacked: only the package that quits at once leaves its mark of having run.
        QStringList depois = entradas(c.versoes());
        depois.removeAll(QStringLiteral("iniciado"));
        EXPECT_EQ(depois, versoes);
        EXPECT_EQ(QFileInfo::exists(c.versoes() + QStringLiteral("/iniciado")),
                  caso.nome == std::string("package that quits"));
    }
}

// A package that cannot be started at all is no matter of consent: the warning gives the reason
// found before starting it, and nothing runs.
TEST(Atualizacao, APackageThatCannotStartSaysWhy) {
    struct Caso {
        const char* nome;
        QByteArray bytes;
        QString motivo;
    };
    const Caso casos[] = {
        {"text without a script line", "MAG110124\r\nTalvo.exe\r\n", kMotivoFormato},
        {"random bytes", QByteArray("\x9f\x01\xc3\x17\x88\x00\x42\xe5", 8), kMotivoFormato},
        {"empty file", "", kMotivoFormato},
        {"script whose interpreter is missing", "#!/nao/existe/sh\n: >iniciado\n",
         kMotivoInterpretador},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PastaDeExecucao c;
        const QString loja = c.local(0, QStringLiteral("loja"), magnus());
        escrever(c.versoes() + QLatin1Char('/') + kPacoteMagnus, caso.bytes);
        esperarLiberado(c);

        const Execucao s = c.rodar({QStringLiteral("--atualizar")});
        EXPECT_EQ(s.codigo, 1);
        EXPECT_EQ(s.err, naoIniciou(caso.motivo));
        EXPECT_EQ(conteudoDe(loja), magnus());
        EXPECT_TRUE(entradas(c.backups()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(c.versoes() + QStringLiteral("/iniciado")));
    }
}

TEST(Atualizacao, APackageOnAFolderMountedWithoutExecutionSaysSo) {
    PastaDeExecucao c;
    MontagemSemExecucao montagem(c.versoes());
    if (!montagem.montada()) GTEST_SKIP() << "this process may not mount a file system";
    const QString loja = c.local(0, QStringLiteral("loja"), magnus());
    pacoteMagnus(c);
    esperarLiberado(c);

    const Execucao s = c.rodar({QStringLiteral("--atualizar")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(
        s.err,
        naoIniciou(
            QStringLiteral("a pasta %1 está montada sem permissão de execução").arg(c.versoes())));
    EXPECT_EQ(conteudoDe(loja), magnus());
}

// Without root the package goes through the elevation helper, inside which a package that
// cannot be executed ends as a refused consent does: what can be known is said before. A good
// package needs the helper; where there is one, it cannot ask anyone here and the consent counts
// as refused.
TEST(Atualizacao, WithoutRootAStartFailureSaysWhyBeforeTheElevationHelper) {
    if (!superusuario()) GTEST_SKIP() << "running the updater as another user needs root";
    const QString semAjudante =
        ::access("/usr/bin/pkexec", X_OK) == 0
            ? kMensagemAdministrador
            : naoIniciou(
                  QStringLiteral("o programa de elevação /usr/bin/pkexec não foi encontrado"));
    struct Caso {
        const char* nome;
        std::function<void(const PastaDeExecucao&)> preparar;
        QString mensagem;
    };
    const Caso casos[] = {
        {"package that could run", [](const PastaDeExecucao& c) { pacoteMagnus(c); }, semAjudante},
        {"text without a script line",
         [](const PastaDeExecucao& c) {
             escrever(c.versoes() + QLatin1Char('/') + kPacoteMagnus, "MAG110124\r\n");
         },
         naoIniciou(kMotivoFormato)},
        // Root's package, which nobody may make executable.
        {"package of another owner without execute bit",
         [](const PastaDeExecucao& c) {
             pacoteMagnus(c);
             const QByteArray pacote =
                 QFile::encodeName(c.versoes() + QLatin1Char('/') + kPacoteMagnus);
             ::chown(pacote.constData(), 0, 0);
             ::chmod(pacote.constData(), 0644);
         },
         naoIniciou(
             QStringLiteral("o arquivo não tem permissão de execução e ela não pôde ser dada"))},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PastaDeExecucao c;
        const QString loja = c.local(0, QStringLiteral("loja"), magnus());
        pacoteMagnus(c);
        esperarLiberado(c);
        const Execucao s = rodarComoNinguem(c, caso.preparar);
        EXPECT_EQ(s.codigo, 1) << s.err.toStdString();
        EXPECT_TRUE(s.err.endsWith(caso.mensagem)) << s.err.toStdString();
        EXPECT_EQ(conteudoDe(loja), magnus());
        EXPECT_FALSE(s.out.contains(QStringLiteral("Local: "))) << s.out.toStdString();
    }
}

// The package's path is never read as anything but a path, whatever its folder's name holds.
TEST(Atualizacao, AStartFolderWithAnEqualsSignUpdates) {
    PastaDeExecucao c(QStringLiteral("a=b"));
    const QString loja = c.local(0, QStringLiteral("loja"), magnus());
    pacoteMagnus(c);
    const Execucao s = c.rodar({QStringLiteral("--atualizar")});
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoNovo);
}

// A package that does not unpack whole must never reach a shop: a real self-extractor that
// meets a damaged archive or a full disk stops with status 2 and leaves a wrong or cut
// executable behind; a package may also end well and still leave an executable that is cut, or
// of another version than its name. The run stops before any location is touched and says why.
TEST(Atualizacao, OnlyAWholePackageOfItsVersionIsInstalled) {
    const QByteArray grande = comSobra(kTalvoNovo, 3 * 1024 * 1024, 'n');
    const QString codigo2 = QStringLiteral("o pacote terminou com o código de saída 2");
    struct Caso {
        const char* nome;
        std::function<bool(const PastaDeExecucao&)> preparar;  // false: the fixture is missing
        QString motivo;
        qint64 limite = 0;  // Versoes on a disk of that many bytes
    };
    const auto pacote = [](const PastaDeExecucao& c) {
        return c.versoes() + QLatin1Char('/') + kPacoteMagnus;
    };
    const Caso casos[] = {
        {"damaged archive",
         [&](const PastaDeExecucao& c) {
             return gerarPacote7z(pacote(c),
                                  {{QStringLiteral("Talvo.exe"), grande},
                                   {QStringLiteral("TalvoRel.dll"), kDllNova}},
                                  Defeito::arquivoDanificado);
         },
         codigo2},
        {"full disk",
         [&](const PastaDeExecucao& c) {
             return gerarPacote7z(pacote(c), {{QStringLiteral("Talvo.exe"), grande},
                                              {QStringLiteral("TalvoRel.dll"), kDllNova}});
         },
         codigo2, 1024 * 1024},
        {"cut executable",
         [&](const PastaDeExecucao& c) {
             gerarPacote(pacote(c),
                         {{QStringLiteral("Talvo.exe"),
                           executavelComVersao(QStringLiteral("11.01.0124")).chopped(1)}});
             return true;
         },
         QStringLiteral("o arquivo Talvo.exe que ele deixou não é um executável inteiro (uma "
                        "seção termina depois do fim do arquivo)")},
        {"executable of another version",
         [&](const PastaDeExecucao& c) {
             gerarPacote(pacote(c), {{QStringLiteral("Talvo.exe"), kTalvoVelho}});
             return true;
         },
         QStringLiteral("o arquivo Talvo.exe que ele deixou é da versão 11.01.0123, e o pacote, "
                        "da versão 11.01.024")},
        {"no executable",
         [&](const PastaDeExecucao& c) {
             gerarPacote(pacote(c), {{QStringLiteral("TalvoRel.dll"), kDllNova}});
             return true;
         },
         QStringLiteral("o pacote terminou sem deixar o arquivo Talvo.exe")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PastaDeExecucao c;
        const QString loja = c.local(0, QStringLiteral("loja"), magnus());
        std::optional<PastaLimitada> disco;
        if (caso.limite > 0) {
            disco.emplace(c.versoes(), caso.limite);
            VVZ_EXIGIR_PASTA_LIMITADA(*disco);
        }
        ASSERT_TRUE(caso.preparar(c));
        esperarLiberado(c);

        const Execucao s = c.rodar({QStringLiteral("--atualizar")});
        EXPECT_EQ(s.codigo, 1);
        // What the self-extractor printed comes first, among the messages.
        EXPECT_TRUE(s.err.endsWith(pacoteComFalha(caso.motivo))) << s.err.toStdString();
        EXPECT_FALSE(s.out.contains(QStringLiteral("Local: "))) << s.out.toStdString();
        EXPECT_FALSE(s.out.contains(QStringLiteral(" Ok"))) << s.out.toStdString();
        EXPECT_EQ(conteudoDe(loja), magnus());
        EXPECT_TRUE(entradas(c.backups()).isEmpty());
    }
}

// What a real self-extractor unpacks is installed, files it leaves read-only included (once it
// has ended, they are not being written); a location's file keeps its own owner and mode, and a
// new one is the folder's, runnable by the shop's user.
TEST(Atualizacao, ARealSelfExtractorsPackageInstallsWithItsReadOnlyFiles) {
    PastaDeExecucao c;
    const QString loja1 = c.local(0, QStringLiteral("loja1"), magnus());
    const QString loja2 = c.local(0, QStringLiteral("loja2"), {{QStringLiteral("Dlls/"), {}}});
    const QByteArray talvoLoja1 = QFile::encodeName(loja1 + QStringLiteral("/TALVO.EXE"));
    ::chmod(talvoLoja1.constData(), 0750);
    const bool superusuario = ::vvz::teste::superusuario();
    const QByteArray pastaLoja2 = QFile::encodeName(loja2);
    if (superusuario) ::chown(pastaLoja2.constData(), 65534, 65534);
    ::chmod(pastaLoja2.constData(), 0775);
    ASSERT_TRUE(gerarPacote7z(c.versoes() + QLatin1Char('/') + kPacoteMagnus,
                              {{QStringLiteral("Talvo.exe"), kTalvoNovo},
                               {QStringLiteral("PREPARO.EXE"), kPreparoNovo},
                               {QStringLiteral("TalvoRel.dll"), kDllNova}},
                              Defeito::nenhum,
                              {{QStringLiteral("Talvo.exe"), 0555},
                               {QStringLiteral("PREPARO.EXE"), 0500},
                               {QStringLiteral("TalvoRel.dll"), 0444}}));
    esperarLiberado(c);

    const Execucao s = c.rodar({QStringLiteral("--atualizar")});
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    // The self-extractor's own report goes with the messages, not into the history.
    EXPECT_TRUE(s.err.contains(QStringLiteral("Everything is Ok"))) << s.err.toStdString();
    EXPECT_FALSE(s.err.contains(QStringLiteral("aviso:"))) << s.err.toStdString();
    EXPECT_FALSE(s.out.contains(QStringLiteral("7-Zip"))) << s.out.toStdString();
    EXPECT_EQ(linhasDoHistorico(s.out).last(), kFim.last());
    EXPECT_EQ(conteudoDe(loja1),
              (std::map<QString, QByteArray>{{QStringLiteral("TALVO.EXE"), kTalvoNovo},
                                             {QStringLiteral("PREPARO.EXE"), kPreparoNovo},
                                             {QStringLiteral("Dlls/TalvoRel.dll"), kDllNova}}));
    EXPECT_EQ(lerSemCaixa(loja2, QStringLiteral("TALVO.EXE")), kTalvoNovo);

    struct stat st {};
    ASSERT_EQ(::stat(talvoLoja1.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    ASSERT_EQ(::stat(QFile::encodeName(loja2 + QStringLiteral("/Talvo.exe")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    if (superusuario) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
}

// One run at a time on a start folder: a second update, a restore or a download started while
// an update runs refuses at once, naming what runs, and touches nothing; the first one's history
// is what the disk then holds.
TEST(Atualizacao, ASecondRunRefusesWhileTheFirstGoesOn) {
    PastaDeExecucao c;
    const QStringList lojas{c.local(0, QStringLiteral("loja1"), magnus()),
                            c.local(0, QStringLiteral("loja2"), magnus(kTalvoVelho2))};
    gerarPacoteEmEtapas(c.versoes() + QLatin1Char('/') + kPacoteMagnus,
                        {{3000,
                          {{QStringLiteral("Talvo.exe"), kTalvoNovo},
                           {QStringLiteral("PREPARO.EXE"), kPreparoNovo},
                           {QStringLiteral("TalvoRel.dll"), kDllNova}}}});
    // A backup that a restore could put back.
    QDir().mkpath(c.backups() + QStringLiteral("/1101122"));
    escrever(c.backups() + QStringLiteral("/1101122/Talvo.exe"),
             executavelComVersao(QStringLiteral("11.01.0122")));
    esperarLiberado(c);

    QProcess primeira;
    primeira.setWorkingDirectory(c.raiz());
    primeira.start(caminhoDoExecutavel(), {QStringLiteral("--atualizar")});
    QByteArray historico;
    while (!historico.contains("ATUALIZANDO OS PROGRAMAS") &&
           primeira.state() != QProcess::NotRunning) {
        primeira.waitForReadyRead(100);
        historico += primeira.readAllStandardOutput();
    }
    for (const QStringList& argumentos :
         {QStringList{QStringLiteral("--atualizar")},
          QStringList{QStringLiteral("--restaurar"), QStringLiteral("1101122")},
          QStringList{QStringLiteral("--baixar"), QStringLiteral("MAG")}}) {
        SCOPED_TRACE(argumentos.join(QLatin1Char(' ')).toStdString());
        const Execucao s = c.rodar(argumentos);
        EXPECT_EQ(s.codigo, 1);
        // (--baixar first says that no key is set, so signatures go unchecked.)
        const QString recusa = QStringLiteral(
                                   "aviso: Outra execução do Vuveruzarav já está atualizando os "
                                   "programas (processo %1, desde ")
                                   .arg(primeira.processId());
        EXPECT_TRUE(s.err.startsWith(recusa) || s.err.contains(QLatin1Char('\n') + recusa))
            << s.err.toStdString();
        EXPECT_EQ(s.err.count(QStringLiteral("aviso: ")),
                  argumentos[0] == QStringLiteral("--baixar") ? 2 : 1)
            << s.err.toStdString();
        EXPECT_TRUE(s.err.endsWith(
            QStringLiteral(") nesta pasta. Aguarde até que ela termine e tente novamente.\n")))
            << s.err.toStdString();
        EXPECT_FALSE(s.out.contains(QStringLiteral("INICIANDO"))) << s.out.toStdString();
        // The first one has not got past its package yet.
        EXPECT_EQ(primeira.state(), QProcess::Running);
    }
    ASSERT_TRUE(primeira.waitForFinished(60000));
    historico += primeira.readAllStandardOutput();
    EXPECT_EQ(primeira.exitCode(), 0) << primeira.readAllStandardError().toStdString();

    // Every " Ok" of the history is a file in place; every location holds the new files.
    const QStringList linhas = linhasDoHistorico(QString::fromUtf8(historico));
    EXPECT_EQ(linhas.last(), kFim.last());
    for (const QString& loja : lojas) {
        SCOPED_TRACE(loja.toStdString());
        EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoNovo);
        EXPECT_EQ(lerSemCaixa(loja + QStringLiteral("/Dlls"), QStringLiteral("TalvoRel.dll")),
                  kDllNova);
        const qsizetype i =
            linhas.indexOf(QStringLiteral("\tLocal: ") + loja + QStringLiteral("/Talvo.exe"));
        EXPECT_EQ(linhas.value(i + 2), QStringLiteral("\t\tAtualizando o arquivo... Ok"));
    }
    EXPECT_EQ(lerSemCaixa(lojas[0], QStringLiteral("PREPARO.EXE")), kPreparoNovo);
    EXPECT_EQ(conteudoDe(c.backups() + QStringLiteral("/1101123")).size(), 2u);
    EXPECT_EQ(conteudoDe(c.backups() + QStringLiteral("/1101123-2")).size(), 1u);
    // The lock is gone with the run.
    EXPECT_FALSE(QFileInfo::exists(c.caminho(QStringLiteral("Vuveruzarav.trava"))));
}

// With the maker's key set, only a package signed by it runs: right before the start, the
// bytes that will run are checked against the signature beside them. A refused package is not
// started, nothing is replaced, and the history says why.
TEST(Atualizacao, WithAKeyOnlyASignedPackageRuns) {
    const ChavesDeTeste chaves;
    VVZ_EXIGIR_CHAVES(chaves);
    const ParDeChaves& maker = chaves.fabricante;
    const ParDeChaves& outra = chaves.outra;
    struct Caso {
        const char* nome;
        std::function<void(const QString&)> assinar;  // the package's path
        QString motivo;                               // "" when the package runs
    };
    const Caso casos[] = {
        {"pre-hashed", [&](const QString& p) { ASSERT_EQ(maker.assinar(p), QString()); }, {}},
        {"legacy", [&](const QString& p) { ASSERT_EQ(maker.assinar(p, true), QString()); }, {}},
        {"unsigned", [](const QString&) {},
         QStringLiteral("o pacote não tem assinatura (MAG110124.EXE.minisig)")},
        {"signed by another key", [&](const QString& p) { ASSERT_EQ(outra.assinar(p), QString()); },
         QStringLiteral("a assinatura é de outra chave")},
        {"changed after signing",
         [&](const QString& p) {
             ASSERT_EQ(maker.assinar(p), QString());
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("\n: >iniciado\n");
         },
         QStringLiteral("a assinatura não confere com o pacote")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PastaDeExecucao c;
        const QString loja = c.local(0, QStringLiteral("loja"), magnus());
        pacoteMagnus(c);
        const QString pacote = c.versoes() + QLatin1Char('/') + kPacoteMagnus;
        caso.assinar(pacote);
        usarChave(c.raiz(), maker);

        const Execucao s = c.rodar({QStringLiteral("--atualizar")});
        if (caso.motivo.isEmpty()) {
            EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
            EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoNovo);
            continue;
        }
        EXPECT_EQ(s.codigo, 1);
        const QString recusa = QStringLiteral("O pacote MAG110124.EXE foi recusado: ");
        EXPECT_TRUE(s.err.startsWith(QStringLiteral("aviso: ") + recusa + caso.motivo))
            << s.err.toStdString();
        EXPECT_TRUE(s.err.endsWith(QStringLiteral(". Nada foi iniciado nem substituído.\n")))
            << s.err.toStdString();
        EXPECT_TRUE(s.out.contains(QStringLiteral("\t\t") + recusa + caso.motivo))
            << s.out.toStdString();
        EXPECT_FALSE(s.out.contains(QStringLiteral("FIM DAS ATUALIZAÇÕES")));
        EXPECT_EQ(conteudoDe(loja), magnus());
        EXPECT_TRUE(entradas(c.backups()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(c.versoes() + QStringLiteral("/iniciado")));
        EXPECT_FALSE(QFileInfo::exists(c.versoes() + QStringLiteral("/Talvo.exe")));
    }
}

TEST(Atualizacao, AMatchingDigestLetsThePackageRun) {
    for (const QByteArray& sufixo : {QByteArray("  MAG110124.EXE\n"), QByteArray("\n")}) {
        SCOPED_TRACE(sufixo.toStdString());
        PastaDeExecucao c;
        const QString loja = c.local(0, QStringLiteral("loja"), magnus());
        pacoteMagnus(c);
        const QString pacote = c.versoes() + QLatin1Char('/') + kPacoteMagnus;
        escrever(
            pacote + QStringLiteral(".sha256"),
            QCryptographicHash::hash(ler(pacote), QCryptographicHash::Sha256).toHex() + sufixo);
        const Execucao s = c.rodar({QStringLiteral("--atualizar")});
        EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
        EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoNovo);
    }
}

TEST(Restauracao, PutsTheBackedUpVersionBack) {
    PastaDeExecucao c;
    const QString loja1 = c.local(0, QStringLiteral("loja1"), magnus());
    const QString loja2 = c.local(0, QStringLiteral("loja2"), magnus(kTalvoVelho2));
    const QString trm =
        c.local(1, QStringLiteral("trm"),
                {{QStringLiteral("TRM.EXE"), kTrmVelho}, {QStringLiteral("TALVO.SKP"), kSkpVelho}});
    pacoteMagnus(c);
    pacoteTRM(c);
    const Execucao atualizacao = c.rodar({QStringLiteral("--atualizar")});
    ASSERT_EQ(atualizacao.codigo, 0) << atualizacao.err.toStdString();
    ASSERT_EQ(lerSemCaixa(loja1, QStringLiteral("PREPARO.EXE")), kPreparoNovo);

    const Execucao s = c.rodar({QStringLiteral("--restaurar"), QStringLiteral("1101123")});
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_TRUE(s.err.isEmpty()) << s.err.toStdString();
    // The case of the file names in the history is the program's choice, not the layout's.
    const QStringList esperado =
        QStringList{QStringLiteral("<hora>   INICIANDO AS RESTAURAÇÕES"), QString(),
                    QStringLiteral(">>> RESTAURANDO OS PROGRAMAS <<<"), QString(),
                    QStringLiteral(">Magnus<")} +
        restaurado(loja1 + QStringLiteral("/Talvo.exe")) +
        restaurado(loja1 + QStringLiteral("/PREPARO.EXE")) +
        restaurado(loja2 + QStringLiteral("/Talvo.exe")) +
        restaurado(loja2 + QStringLiteral("/PREPARO.EXE")) + QStringList{QStringLiteral(">TRM<")} +
        restaurado(trm + QStringLiteral("/Trm.exe")) +
        QStringList{QString(), QStringLiteral("<hora>   FIM DAS RESTAURAÇÕES")};
    EXPECT_EQ(maiusculas(linhasDoHistorico(s.out)), maiusculas(esperado)) << s.out.toStdString();

    // Every location gets the one backup of its name, the first location's.
    EXPECT_EQ(lerSemCaixa(loja1, QStringLiteral("TALVO.EXE")), kTalvoVelho);
    EXPECT_EQ(lerSemCaixa(loja2, QStringLiteral("TALVO.EXE")), kTalvoVelho);
    EXPECT_EQ(lerSemCaixa(loja1, QStringLiteral("PREPARO.EXE")), kPreparoVelho);
    EXPECT_EQ(lerSemCaixa(loja2, QStringLiteral("PREPARO.EXE")), kPreparoVelho);
    EXPECT_EQ(lerSemCaixa(trm, QStringLiteral("TRM.EXE")), kTrmVelho);
    EXPECT_EQ(lerSemCaixa(trm, QStringLiteral("TALVO.SKP")), kSkpNovo);
    // The backups stay for another restore.
    EXPECT_EQ(lerSemCaixa(c.backups() + QStringLiteral("/1101123"), QStringLiteral("Talvo.exe")),
              kTalvoVelho);
}

// Whoever can write in Backups must not make a restore copy any file it points to.
TEST(Restauracao, ABackupThatIsALinkIsRefused) {
    PastaDeExecucao c;
    const QString loja = c.local(0, QStringLiteral("loja"), magnus());
    pacoteMagnus(c);
    const Execucao atualizacao = c.rodar({QStringLiteral("--atualizar")});
    ASSERT_EQ(atualizacao.codigo, 0) << atualizacao.err.toStdString();
    const QString backup =
        semCaixa(c.backups() + QStringLiteral("/1101123"), QStringLiteral("Talvo.exe"));
    const QString segredo = c.versoes() + QStringLiteral("/../segredo");
    escrever(segredo, "segredo");
    ASSERT_TRUE(QFile::remove(backup));
    ASSERT_TRUE(QFile::link(segredo, backup));

    const Execucao s = c.rodar({QStringLiteral("--restaurar"), QStringLiteral("1101123")});
    EXPECT_TRUE(s.out.contains(QStringLiteral("Restaurando o arquivo... Falhou")))
        << s.out.toStdString();
    EXPECT_TRUE(s.out.contains(QStringLiteral("link simbólico"))) << s.out.toStdString();
    EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoNovo);
}

// A file that cannot be written (here: past a size limit, as on a full disk) is named with
// the system's reason on its history line.
TEST(Restauracao, AFailedCopySaysWhy) {
    PastaDeExecucao c;
    const QString loja = c.local(0, QStringLiteral("loja"), magnus());
    pacoteMagnus(c);
    const Execucao atualizacao = c.rodar({QStringLiteral("--atualizar")});
    ASSERT_EQ(atualizacao.codigo, 0) << atualizacao.err.toStdString();

    Execucao s;
    {
        const LimiteDeTamanho limite(static_cast<rlim_t>(kTalvoVelho.size() / 2));
        s = c.rodar({QStringLiteral("--restaurar"), QStringLiteral("1101123")});
    }
    EXPECT_TRUE(s.out.contains(QStringLiteral("Restaurando o arquivo... Falhou (") +
                               QString::fromLocal8Bit(std::strerror(EFBIG)) + QStringLiteral(")")))
        << s.out.toStdString();
    EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoNovo);
}

// A location that had no PREPARO.EXE before the update has none in its backup folder: the
// restore says so and leaves the PREPARO.EXE the update brought, claiming no restore of it.
TEST(Restauracao, ABackupWithoutTheConfigurationProgramLeavesItAsItWas) {
    PastaDeExecucao c;
    const QString loja = c.local(0, QStringLiteral("loja"),
                                 {{QStringLiteral("TALVO.EXE"), kTalvoVelho},
                                  {QStringLiteral("Dlls/TalvoRel.dll"), kDllVelha}});
    pacoteMagnus(c);
    ASSERT_EQ(c.rodar({QStringLiteral("--atualizar")}).codigo, 0);
    ASSERT_EQ(lerSemCaixa(loja, QStringLiteral("PREPARO.EXE")), kPreparoNovo);

    const Execucao s = c.rodar({QStringLiteral("--restaurar"), QStringLiteral("1101123")});
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(
        maiusculas(linhasDoHistorico(s.out)),
        maiusculas(QStringList{QStringLiteral("<hora>   INICIANDO AS RESTAURAÇÕES"), QString(),
                               QStringLiteral(">>> RESTAURANDO OS PROGRAMAS <<<"), QString(),
                               QStringLiteral(">Magnus<")} +
                   restaurado(loja + QStringLiteral("/Talvo.exe")) +
                   QStringList{QStringLiteral("\tLocal: ") + loja + QStringLiteral("/PREPARO.EXE"),
                               QStringLiteral("\t\tO backup não tem o PREPARO.EXE: o do "
                                              "local fica como está.")} +
                   QStringList{QString(), QStringLiteral("<hora>   FIM DAS RESTAURAÇÕES")}))
        << s.out.toStdString();
    EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoVelho);
    EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("PREPARO.EXE")), kPreparoNovo);
}

// Every folder the pane lists is restored by its name: a further copy of a version, and a
// backup of an executable without a version.
TEST(Restauracao, AnyBackupFolderByItsName) {
    const QByteArray semVersao = ler(caminhoDeDados(QStringLiteral("pe/sem_versao.exe")));
    const std::pair<const char*, QByteArray> casos[] = {
        {"1101123-2", kTalvoVelho2}, {"SemVersao", semVersao}, {"1101123", kTalvoVelho}};
    PastaDeExecucao c;
    const QString loja = c.local(0, QStringLiteral("loja"), magnus(kTalvoNovo));
    for (const auto& [pasta, bytes] : casos) {
        const QString destino = c.backups() + QLatin1Char('/') + QString::fromLatin1(pasta);
        QDir().mkpath(destino);
        escrever(destino + QStringLiteral("/Talvo.exe"), bytes);
    }
    for (const auto& [pasta, bytes] : casos) {
        SCOPED_TRACE(pasta);
        const Execucao s = c.rodar({QStringLiteral("--restaurar"), QString::fromLatin1(pasta)});
        EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
        EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), bytes);
    }
}

// The version cookies carry the site's form of what is installed after either run, and a restore
// lists the cache itself when no update ran before it in the same program run.
TEST(Restauracao, TheCookiesFollowTheRestoredVersion) {
    PastaDeExecucao c;
    const QString loja = c.local(0, QStringLiteral("loja"), magnus());
    pacoteMagnus(c);
    const QString cookie = c.caminho(QStringLiteral("Cookies/usuario@vantrix[1].txt"));
    QDir().mkpath(QFileInfo(cookie).path());
    escrever(cookie, "VERSAOTALVOMAG\n61234\nvantrix.com.br/\n*\n");
    escrever(c.caminho(QStringLiteral("Vuveruzarav.ini")),
             ler(c.caminho(QStringLiteral("Vuveruzarav.ini"))) +
                 "[Cache]\nPasta=" + QFile::encodeName(QFileInfo(cookie).path()) + "\n");

    ASSERT_EQ(c.rodar({QStringLiteral("--atualizar")}).codigo, 0);
    EXPECT_EQ(QString::fromLatin1(ler(cookie)),
              QStringLiteral("VERSAOTALVOMAG\n110124\nvantrix.com.br/\n*\n"));
    const Execucao s = c.rodar({QStringLiteral("--restaurar"), QStringLiteral("1101123")});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), kTalvoVelho);
    EXPECT_EQ(QString::fromLatin1(ler(cookie)),
              QStringLiteral("VERSAOTALVOMAG\n110123\nvantrix.com.br/\n*\n"));
}
