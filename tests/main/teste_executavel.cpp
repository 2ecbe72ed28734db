// The executable's headless commands, run as a real process in a real folder.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "Executavel.h"
#include "ServidoresReais.h"
#include "SiteLocal.h"
#include "app/RegistroLocais.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <memory>

using namespace vvz::teste;

namespace {

// Keeps, in order, each line of the output that begins with the prefix, with the prefix cut off.
// For example, "no\ttvVersoes\tPSITEMAG\t..." with the prefix "no\ttvVersoes\t" gives
// "PSITEMAG\t...". Lines that do not match are dropped, and the empty piece after a final newline
// never matches a non-empty prefix.
QStringList linhasDe(const QString& saida, const QString& inicio) {
    QStringList r;
    for (const QString& l : saida.split(QLatin1Char('\n')))
        if (l.startsWith(inicio)) r << l.mid(inicio.size());
    return r;
}

/// Every entry under the folder with its size and modification time.
QStringList retrato(const QString& pasta) {
    QStringList r;
    // Hidden entries and subfolders are included, so a change anywhere below the folder shows. The
    // dot and dot-dot entries are excluded, so the parent folder's own time does not enter the
    // result.
    QDirIterator it(pasta, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        // Each line holds the path, the size and the modification time in milliseconds. Two equal
        // pictures mean no entry was added, removed, resized or touched, to millisecond
        // resolution. Folders are listed too, so creating a file inside one changes that folder's
        // line.
        r << QStringLiteral("%1 %2 %3")
                 .arg(f.filePath())
                 .arg(f.size())
                 .arg(f.lastModified().toMSecsSinceEpoch());
    }
    // QDirIterator gives no fixed order, and sorting lets two pictures of the same tree compare
    // equal.
    r.sort();
    return r;
}

}  // namespace

// An empty start folder gets exactly the two working folders and the thirteen state lines, in a
// fixed order. With no site configured, every version value is empty and SiteInacessivel is 1.
TEST(Comandos, ListInAnEmptyFolderCreatesTheTwoFolders) {
    QTemporaryDir dir;
    const Execucao s = executar(dir.path(), {QStringLiteral("--listar")});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(entradas(dir.path()),
              (QStringList{QStringLiteral("Backups"), QStringLiteral("Versoes")}));
    // The program reports the resolved start folder, so the expected line uses canonicalPath. A
    // temporary folder reached through a symbolic link still matches this way.
    const QString real = QDir(dir.path()).canonicalPath();
    EXPECT_EQ(
        s.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        (QStringList{
            QStringLiteral("estado\tPastaInicial\t") + real, QStringLiteral("estado\tVersaoSite\t"),
            QStringLiteral("estado\tVersaoSiteOF\t"), QStringLiteral("estado\tVersaoBaixada\t"),
            QStringLiteral("estado\tVersaoBaixadaOF\t"),
            QStringLiteral("estado\tSiteInacessivel\t1"),
            QStringLiteral("estado\tProgramaComLocal0\t0"),
            QStringLiteral("estado\tProgramaComLocal1\t0"),
            QStringLiteral("estado\tProgramaComLocal2\t0"),
            QStringLiteral("estado\tProgramaComLocal3\t0"),
            QStringLiteral("estado\tbotAtualizar\t0"), QStringLiteral("estado\tbotRestaurar\t0"),
            QStringLiteral("estado\tbotDownload\t0")}));
    // No settings file: the built-in site address, which does not answer from here.
    EXPECT_TRUE(s.err.startsWith(
        QStringLiteral("aviso: Não foi possível conectar-se ao servidor de licenças http://")))
        << s.err.toStdString();
}

// Both working folders already exist here, with a file in each.
TEST(Comandos, ListChangesNothingWhereTheFoldersExist) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Versoes")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Backups/1101100")));
    escrever(dir.filePath(QStringLiteral("Versoes/MAG110123.EXE")), "pacote");
    escrever(dir.filePath(QStringLiteral("Backups/1101100/TALVO.EXE")), "copia");
    const QStringList antes = retrato(dir.path());
    const Execucao s = executar(dir.path(), {QStringLiteral("--listar")});
    EXPECT_EQ(s.codigo, 0);
    // An identical picture shows that --listar neither recreates nor rewrites anything it finds in
    // place.
    EXPECT_EQ(retrato(dir.path()), antes);
}

TEST(Comandos, AFolderThatCannotBeCreatedEndsWithItsError) {
    QTemporaryDir dir;
    // A plain file named Versoes takes the folder's place, so the folder cannot be made.
    escrever(dir.filePath(QStringLiteral("Versoes")), "um arquivo no lugar da pasta");
    const Execucao s = executar(dir.path(), {QStringLiteral("--listar")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.startsWith(QStringLiteral("aviso: Ocorreu o erro 75 - ")))
        << s.err.toStdString();
    // The failure ends the run before any state line is printed.
    EXPECT_TRUE(s.out.isEmpty());
}

TEST(Comandos, CreateDatabaseNeverOverwrites) {
    QTemporaryDir dir;
    // The first run creates the database file and names it on stdout.
    const Execucao criada = executar(dir.path(), {QStringLiteral("--criar-base")});
    ASSERT_EQ(criada.codigo, 0) << criada.err.toStdString();
    EXPECT_TRUE(criada.out.contains(QStringLiteral("Vuveruzarav.mdb")));
    const QByteArray antes = ler(dir.filePath(QStringLiteral("Vuveruzarav.mdb")));
    EXPECT_FALSE(antes.isEmpty());
    const Execucao outra = executar(dir.path(), {QStringLiteral("--criar-base")});
    // A second run refuses with exit code 1, and the byte comparison below shows the existing file
    // was left as it was.
    EXPECT_EQ(outra.codigo, 1);
    EXPECT_TRUE(outra.err.startsWith(QStringLiteral("aviso: O arquivo Vuveruzarav.mdb já existe")))
        << outra.err.toStdString();
    EXPECT_EQ(ler(dir.filePath(QStringLiteral("Vuveruzarav.mdb"))), antes);

    // The created file is what start-up reads: an empty pane, no message.
    SiteLocal site;
    // Pointing the start folder at the local site removes the connection warning. An empty stderr
    // then shows that the new database opens without error.
    usarSite(dir.path(), site.endereco());
    const Execucao lista = executar(dir.path(), {QStringLiteral("--listar")});
    EXPECT_EQ(lista.codigo, 0);
    EXPECT_TRUE(lista.err.isEmpty()) << lista.err.toStdString();
}

// A missing database is only a warning. The exit code stays 0 and no tree node is printed.
TEST(Comandos, ListWithoutDatabaseWarnsAndGoesOn) {
    QTemporaryDir dir;
    SiteLocal site;
    usarSite(dir.path(), site.endereco());
    const Execucao s = executar(dir.path(), {QStringLiteral("--listar")});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_TRUE(s.err.startsWith(QStringLiteral("aviso: Ocorreu o erro 3024 - ")))
        << s.err.toStdString();
    // The warning carries the error number and a line number, and the test checks its start and
    // its end.
    EXPECT_TRUE(s.err.trimmed().endsWith(QStringLiteral(" - Linha: 90"))) << s.err.toStdString();
    EXPECT_FALSE(s.out.contains(QStringLiteral("no\t")));
}

// One location of each kind the locations pane can show, across programs 0 to 3. The expected keys
// show that children under each program follow folder order, not code order. For example, code 6
// (/sumiu) comes before code 3 (/trm1) because "sumiu" sorts before "trm1".
TEST(Comandos, ListShowsEveryKindOfLocation) {
    QTemporaryDir dir;
    ASSERT_EQ(executar(dir.path(), {QStringLiteral("--criar-base")}).codigo, 0);
    // Every path built below starts from the canonical folder, so it matches the paths the program
    // prints.
    const QString raiz = QDir(dir.path()).canonicalPath();
    SiteLocal site;
    usarSite(raiz, site.endereco());
    auto pasta = [&](const QString& nome) {
        QDir(raiz).mkpath(nome);
        return raiz + QLatin1Char('/') + nome;
    };
    // Every installed executable is a copy of the same versioned PE file, which is why each one
    // that is found reads as 11.01.123.
    const QString fixture = caminhoDeDados(QStringLiteral("pe/normal32.exe"));
    auto instalar = [&](const QString& destino) { ASSERT_TRUE(QFile::copy(fixture, destino)); };

    const QString lojaA = pasta(QStringLiteral("lojaA"));      // Magnus, free, trailing separator
    const QString lojaB = pasta(QStringLiteral("lojaB"));      // Magnus, PREPARO.EXE running
    const QString lojaC = pasta(QStringLiteral("lojaC"));      // Magnus in use: PREPARO not tested
    const QString trmTravado = pasta(QStringLiteral("trm1"));  // TRM locked by another program
    const QString trmVazia = pasta(QStringLiteral("trm2"));    // TRM folder without executable
    const QString blc = pasta(QStringLiteral("blc"));          // BLC read-only
    const QString oficina = pasta(QStringLiteral("oficina"));  // Talvo OF running
    instalar(lojaA + QStringLiteral("/TALVO.EXE"));
    // The file on disk is "Talvo.exe", yet the expected tag below spells it "TALVO.EXE" and its
    // version is still read. The name is matched regardless of case.
    instalar(lojaB + QStringLiteral("/Talvo.exe"));
    instalar(lojaC + QStringLiteral("/TALVO.EXE"));
    instalar(trmTravado + QStringLiteral("/TRM.EXE"));
    instalar(blc + QStringLiteral("/BLC.EXE"));
    // The read-only BLC.EXE still shows its version, with the same image (9) as the locked
    // TRM.EXE.
    QFile::setPermissions(blc + QStringLiteral("/BLC.EXE"), QFile::ReadOwner | QFile::ReadGroup);
    // These processes and locks are held in locals that live until the end of the test, across the
    // --listar run below.
    Processo preparo = Processo::executarComo(lojaB + QStringLiteral("/PREPARO.EXE"));
    Processo preparoC = Processo::executarComo(lojaC + QStringLiteral("/PREPARO.EXE"));
    Processo trava = Processo::travar(trmTravado + QStringLiteral("/TRM.EXE"));
    Processo trava2 = Processo::travar(lojaC + QStringLiteral("/TALVO.EXE"));
    Processo rodando = Processo::executarComo(oficina + QStringLiteral("/TALVOOF.EXE"));

    // Codes 1 to 8 in this order: the keys below name them.
    registrarLocais(raiz, {{0, lojaA + QLatin1Char('/')},
                           {0, lojaB},
                           {1, trmTravado},
                           {1, trmVazia},
                           {2, blc},
                           {1, raiz + QStringLiteral("/sumiu")},
                           {3, oficina},
                           {0, lojaC}});

    // With the database, the site and every fixture in place, the listing must finish without any
    // warning.
    const Execucao s = executar(dir.path(), {QStringLiteral("--listar")});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_TRUE(s.err.isEmpty()) << s.err.toStdString();
    QStringList nos;
    for (const QString& l : s.out.split(QLatin1Char('\n')))
        if (l.startsWith(QStringLiteral("no\ttvLocais"))) nos << l.mid(12);
    auto no = [](const QString& chave, const QString& pai, const QString& texto, int imagem,
                 const QString& tag) {
        // The node fields are key, parent, text, image, a fifth field that is "1" for every node
        // in this pane, and tag. Program nodes have an empty parent and tag.
        return QStringList{chave, pai, texto, QString::number(imagem), QStringLiteral("1"), tag}
            .join(QLatin1Char('\t'));
    };
    const QStringList esperado{
        no(QStringLiteral("P0"), {}, QStringLiteral("Magnus"), 1, {}),
        no(QStringLiteral("F00001"), QStringLiteral("P0"),
           QStringLiteral("11.01.123 - ") + lojaA + QLatin1Char('/'), 8,
           lojaA + QStringLiteral("/TALVO.EXE")),
        no(QStringLiteral("F00002"), QStringLiteral("P0"), QStringLiteral("11.01.123 - ") + lojaB,
           11, lojaB + QStringLiteral("/TALVO.EXE")),
        no(QStringLiteral("F00008"), QStringLiteral("P0"), QStringLiteral("11.01.123 - ") + lojaC,
           9, lojaC + QStringLiteral("/TALVO.EXE")),
        no(QStringLiteral("P1"), {}, QStringLiteral("TRM"), 2, {}),
        no(QStringLiteral("F10006"), QStringLiteral("P1"),
           QStringLiteral("Ausente - ") + raiz + QStringLiteral("/sumiu"), 10,
           raiz + QStringLiteral("/sumiu/TRM.EXE")),
        no(QStringLiteral("F10003"), QStringLiteral("P1"),
           QStringLiteral("11.01.123 - ") + trmTravado, 9, trmTravado + QStringLiteral("/TRM.EXE")),
        no(QStringLiteral("F10004"), QStringLiteral("P1"), QStringLiteral("Ausente - ") + trmVazia,
           8, trmVazia + QStringLiteral("/TRM.EXE")),
        no(QStringLiteral("P2"), {}, QStringLiteral("BLC"), 3, {}),
        no(QStringLiteral("F20005"), QStringLiteral("P2"), QStringLiteral("11.01.123 - ") + blc, 9,
           blc + QStringLiteral("/BLC.EXE")),
        no(QStringLiteral("P3"), {}, QStringLiteral("Talvo OF"), 4, {}),
        no(QStringLiteral("F30007"), QStringLiteral("P3"), QStringLiteral("Ausente - ") + oficina,
           9, oficina + QStringLiteral("/TALVOOF.EXE")),
    };
    EXPECT_EQ(nos, esperado);
    // Programs 0 to 3 each have at least one location here, so all four flags are 1.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(s.out.contains(QStringLiteral("estado\tProgramaComLocal%1\t1").arg(i)));
}

TEST(Comandos, ListWithTheStandInSiteFillsAllThreePanes) {
    QTemporaryDir dir;
    const QString raiz = QDir(dir.path()).canonicalPath();
    // The site announces Magnus 11.01.0024 and Talvo OF 11.01.125. These match the downloaded
    // packages MAG110124.EXE and OF1101125.EXE placed in Versoes below.
    SiteLocal site({QStringLiteral("--versao"), QStringLiteral("11.01.0024"),
                    QStringLiteral("--versao-of"), QStringLiteral("11.01.125")});
    usarSite(raiz, site.endereco());
    ASSERT_EQ(executar(raiz, {QStringLiteral("--criar-base")}).codigo, 0);
    registrarLocais(raiz,
                    {{0, raiz + QStringLiteral("/loja")}, {3, raiz + QStringLiteral("/oficina")}});
    QDir(raiz).mkpath(QStringLiteral("Versoes"));
    QDir(raiz).mkpath(QStringLiteral("Backups/1101123"));
    // MAG110123.EXE is an older package. The expected tvVersoes lines show that only
    // MAG110124.EXE, the one matching the site's version, gets a node.
    for (const char* nome : {"Versoes/MAG110124.EXE", "Versoes/OF1101125.EXE",
                             "Versoes/MAG110123.EXE", "Backups/1101123/TALVO.EXE"})
        escrever(raiz + QLatin1Char('/') + QString::fromLatin1(nome), "x");

    const Execucao s = executar(raiz, {QStringLiteral("--listar")});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_TRUE(s.err.isEmpty()) << s.err.toStdString();
    const QString v = raiz + QStringLiteral("/Versoes/");
    // Each program gets a site node (image 7), then a downloaded node (image 5) with the package
    // file as its child. The child's key is the package's full path.
    EXPECT_EQ(linhasDe(s.out, QStringLiteral("no\ttvVersoes\t")),
              (QStringList{QStringLiteral("PSITEMAG\t\tSite, Talvo 11.01.024\t7\t0\t"),
                           QStringLiteral("P110124\t\tBaixado, Talvo 11.01.024\t5\t0\t"),
                           QStringLiteral("%1MAG110124.EXE\tP110124\tMagnus\t1\t0\t").arg(v),
                           QStringLiteral("PSITEOF\t\tSite, Talvo OF 11.01.125\t7\t0\t"),
                           QStringLiteral("P1101125\t\tBaixado, Talvo OF 11.01.125\t5\t0\t"),
                           QStringLiteral("%1OF1101125.EXE\tP1101125\tTalvo OF\t4\t0\t").arg(v)}));
    // The backup folder 1101123 becomes one version node, with one child for the executable it
    // holds.
    EXPECT_EQ(
        linhasDe(s.out, QStringLiteral("no\ttvBackups\t")),
        (QStringList{
            QStringLiteral("P00\t\tVersão 11.01.123\t6\t0\t101123"),
            QStringLiteral("F0000\tP00\tMagnus\t1\t0\t%1/Backups/1101123/TALVO.EXE").arg(raiz)}));
    EXPECT_EQ(
        linhasDe(s.out, QStringLiteral("estado\t")).mid(1, 5),
        (QStringList{QStringLiteral("VersaoSite\t110124"), QStringLiteral("VersaoSiteOF\t1101125"),
                     QStringLiteral("VersaoBaixada\t110124"),
                     QStringLiteral("VersaoBaixadaOF\t1101125"),
                     QStringLiteral("SiteInacessivel\t0")}));
    EXPECT_TRUE(s.out.contains(QStringLiteral("estado\tbotDownload\t1")));
    // The whole listing asks the site exactly one thing.
    EXPECT_EQ(site.requisicoes().size(), 1);
}

TEST(Comandos, ListWithTheSiteNotAnswering) {
    QTemporaryDir dir;
    const QString raiz = QDir(dir.path()).canonicalPath();
    // Nothing answers on port 9 of the loopback address, so the site query fails quickly.
    usarSite(raiz, QStringLiteral("http://127.0.0.1:9"));
    ASSERT_EQ(executar(raiz, {QStringLiteral("--criar-base")}).codigo, 0);
    registrarLocais(raiz,
                    {{0, raiz + QStringLiteral("/loja")}, {3, raiz + QStringLiteral("/oficina")}});
    const Execucao s = executar(raiz, {QStringLiteral("--listar")});
    ASSERT_EQ(s.codigo, 0);
    // The failure is the only thing on stderr: one warning line, naming the configured address.
    EXPECT_EQ(
        s.err,
        QStringLiteral(
            "aviso: Não foi possível conectar-se ao servidor de licenças http://127.0.0.1:9!\n"));
    // With no version known, each site node shows ".." in place of the version, and no downloaded
    // nodes appear because Versoes is empty.
    EXPECT_EQ(linhasDe(s.out, QStringLiteral("no\ttvVersoes\t")),
              (QStringList{QStringLiteral("PSITEMAG\t\tSite, Talvo ..\t7\t0\t"),
                           QStringLiteral("PSITEOF\t\tSite, Talvo OF ..\t7\t0\t")}));
    EXPECT_TRUE(s.out.contains(QStringLiteral("estado\tSiteInacessivel\t1")));
    EXPECT_TRUE(s.out.contains(QStringLiteral("estado\tbotDownload\t0")));
}

TEST(Comandos, FileVersionPrintsTheFiveStrings) {
    QTemporaryDir dir;
    // The output is Available followed by five resource strings, one tab-separated pair per line.
    // ProductVersion keeps its text form, while FileVersion is printed as four dotted numbers.
    const Execucao s = executar(dir.path(), {QStringLiteral("--versao-arquivo"),
                                             caminhoDeDados(QStringLiteral("pe/normal32.exe"))});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(s.out,
              QStringLiteral(
                  "Available\t1\nCompanyName\tTalvo Sistemas Ltda.\n"
                  "FileDescription\tTalvo Magnus — Gestão de Lojas\nProductName\tTalvo Magnus\n"
                  "ProductVersion\t11.01.0123\nFileVersion\t11.1.0.123\n"));
    const Execucao sem = executar(
        dir.path(),
        {QStringLiteral("--versao-arquivo"), caminhoDeDados(QStringLiteral("pe/sem_versao.exe"))});
    // A PE file without version resources is not an error: it prints Available 0 and exits 0.
    EXPECT_EQ(sem.codigo, 0);
    EXPECT_TRUE(sem.out.startsWith(QStringLiteral("Available\t0\n")));
    const Execucao falta = executar(
        dir.path(), {QStringLiteral("--versao-arquivo"), dir.filePath(QStringLiteral("nada.exe"))});
    // A missing file is an error with exit code 1.
    EXPECT_EQ(falta.codigo, 1);
    EXPECT_TRUE(falta.err.startsWith(QStringLiteral("erro: ")));
}

TEST(Comandos, HelpVersionAndUnknownArguments) {
    QTemporaryDir dir;
    const Execucao versao = executar(dir.path(), {QStringLiteral("--version")});
    EXPECT_EQ(versao.codigo, 0);
    // The package's version, as the build's project version gives it to dpkg too.
    EXPECT_EQ(versao.out, QStringLiteral("vuveruzarav " VVZ_VERSAO_PROJETO "\n"));
    const Execucao ajuda = executar(dir.path(), {QStringLiteral("--help")});
    EXPECT_EQ(ajuda.codigo, 0);
    EXPECT_TRUE(ajuda.out.contains(QStringLiteral("--listar")));
    const Execucao errado = executar(dir.path(), {QStringLiteral("--nada")});
    // An unknown option is a usage error, code 2, and the message names the option.
    EXPECT_EQ(errado.codigo, 2);
    EXPECT_TRUE(errado.err.contains(QStringLiteral("--nada")));
    // --version, --help and an unknown option each leave the start folder empty.
    EXPECT_TRUE(entradas(dir.path()).isEmpty());  // only --listar touches the folder
}

namespace {

/// A start folder with Magnus and Talvo OF registered and a site whose folder the test fills.
struct PastaDeDownload {
    // Builds the start folder with a database, Magnus (0) at Matriz and Talvo OF (3) at Oficina,
    // and an empty Versoes. The program folders themselves are not created.
    PastaDeDownload() {
        raiz = QDir(dir.path()).canonicalPath();
        criarBase(raiz);
        registrarLocais(
            raiz, {{0, raiz + QStringLiteral("/Matriz")}, {3, raiz + QStringLiteral("/Oficina")}});
        QDir(raiz).mkpath(QStringLiteral("Versoes"));
    }
    // Starts a site that serves the files in pastaSite and announces 11.01.0124 and 11.01.124.
    // Extra arguments are appended after those, and the start folder is pointed at the site. It
    // must be called after the test has published its packages and before baixar.
    void iniciarSite(const QStringList& chaves = {}) {
        site = std::make_unique<SiteLocal>(
            QStringList{QStringLiteral("--pasta"), pastaSite.path(), QStringLiteral("--versao"),
                        QStringLiteral("11.01.0124"), QStringLiteral("--versao-of"),
                        QStringLiteral("11.01.124")} +
            chaves);
        usarSite(raiz, site->endereco());
    }
    QString versoes(const QString& nome) const { return raiz + QStringLiteral("/Versoes/") + nome; }
    // Runs --baixar in the start folder. The optional value is the comma-separated list of
    // programs; without it, the ticked programs are used.
    Execucao baixar(const QStringList& valor = {}) const {
        return executar(raiz, QStringList{QStringLiteral("--baixar")} + valor);
    }

    // The two folders are declared before raiz and site, so both exist when the constructor body
    // runs. Members are destroyed in reverse order, so the site goes before the folders it serves
    // from are removed.
    QTemporaryDir dir, pastaSite;
    QString raiz;
    std::unique_ptr<SiteLocal> site;
};

}  // namespace

// The exact first line every --baixar run prints on stderr when no public key is configured.
const QString kSemChave = QStringLiteral(
    "aviso: As assinaturas dos pacotes não são conferidas: nenhuma chave pública foi configurada "
    "([Site] ChavePublica).\n");

TEST(Baixar, NamedProgramsComeALineEachAndStayTickedForTheNextRun) {
    PastaDeDownload p;
    // Packages of 600 KiB and 300 KiB, filled with distinct bytes, so a mix-up between them fails
    // the byte comparison.
    const QByteArray magnus(600 * 1024, 'm'), of(300 * 1024, 'o');
    publicar(p.pastaSite.path(), QStringLiteral("MAG110124.EXE"), magnus, true);
    publicar(p.pastaSite.path(), QStringLiteral("OF1101124.EXE"), of);
    p.iniciarSite();

    // Each download gets one line on stdout: package name, "ok" or "falhou", then the program name
    // and the progress.
    const Execucao s = p.baixar({QStringLiteral("MAG,OF")});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    // Not a terminal: whole lines only, no bar redrawn in place.
    EXPECT_FALSE(s.out.contains(QLatin1Char('\r')));
    const QStringList linhas = s.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2) << s.out.toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("MAG110124.EXE\tok\tMagnus, 100% de ")))
        << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("OF1101124.EXE\tok\tTalvo OF, 100% de ")))
        << linhas[1].toStdString();
    // Without the maker's key, --baixar says once that signatures go unchecked.
    EXPECT_EQ(s.err, kSemChave + QStringLiteral("informacao: Arquivos baixados com sucesso.\n"));
    EXPECT_EQ(ler(p.versoes(QStringLiteral("MAG110124.EXE"))), magnus);
    EXPECT_EQ(ler(p.versoes(QStringLiteral("OF1101124.EXE"))), of);
    // Programs named on the command line are recorded as ticked, keyed by program number.
    EXPECT_EQ(escolhasDownload(p.raiz), (std::map<int, bool>{{0, true}, {3, true}}));

    // Alone, --baixar takes the ticked programs: Magnus only, once it is the only one recorded.
    registrarEscolhas(p.raiz, {{3, false}});
    const Execucao marcados = p.baixar();
    EXPECT_EQ(marcados.codigo, 0) << marcados.err.toStdString();
    // Magnus is fetched again even though the package is already in Versoes, and the run still
    // reports "ok".
    EXPECT_EQ(marcados.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 1);
    EXPECT_TRUE(marcados.out.startsWith(QStringLiteral("MAG110124.EXE\tok\t")));
}

TEST(Baixar, AFailedPackageIsNamedKeepsItsBytesAndTheExitCodeSaysSo) {
    PastaDeDownload p;
    // Only the Talvo OF package is published, so the Magnus request gets a 404.
    publicar(p.pastaSite.path(), QStringLiteral("OF1101124.EXE"), "novo");
    p.iniciarSite();
    // An older MAG110124.EXE is already in Versoes, and the failed download must leave it
    // untouched.
    escrever(p.versoes(QStringLiteral("MAG110124.EXE")), "velho");

    const Execucao s = p.baixar({QStringLiteral("MAG,OF")});
    // A single failed package makes the exit code 1, even though the other one arrived.
    EXPECT_EQ(s.codigo, 1);
    const QStringList linhas = s.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2) << s.out.toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("MAG110124.EXE\tfalhou\t")));
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("OF1101124.EXE\tok\t")));
    // Only the warning: the refused package leaves no line of Qt's own behind.
    EXPECT_EQ(s.err, kSemChave + QStringLiteral("aviso: Nem todos os arquivos foram baixados:\n"
                                                "MAG110124.EXE: Erro HTTP 404 (não encontrado)\n"));
    EXPECT_EQ(ler(p.versoes(QStringLiteral("MAG110124.EXE"))), "velho");
    // The choices are recorded even when a package fails.
    EXPECT_EQ(escolhasDownload(p.raiz), (std::map<int, bool>{{0, true}, {3, true}}));
}

TEST(Baixar, APackageThatReplacesAnotherIsOnTheDiskBeforeItTakesItsName) {
    // The test needs strace to see the order of system calls, and is skipped where strace is
    // absent.
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) GTEST_SKIP() << "strace is not installed";
    PastaDeDownload p;
    const QByteArray magnus(900 * 1024, 'm');
    publicar(p.pastaSite.path(), QStringLiteral("MAG110124.EXE"), magnus);
    p.iniciarSite();
    const QString registro = p.dir.filePath(QStringLiteral("chamadas.txt"));
    // The syncs, each with the file it reached, and the renames, in the order they were made.
    const auto chamadas = [&] {
        QFile::remove(registro);
        // -f follows child processes, and -y prints the path behind each descriptor. That path is
        // what lets a sync be matched to the arrival file.
        const Execucao s =
            executarPrograma(strace, p.raiz,
                             {QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-qq"),
                              QStringLiteral("-e"),
                              QStringLiteral("trace=fsync,fdatasync,rename,renameat,renameat2"),
                              QStringLiteral("-o"), registro, caminhoDoExecutavel(),
                              QStringLiteral("--baixar"), QStringLiteral("MAG")});
        EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
        QStringList r;
        const QString chegada = p.versoes(QStringLiteral(".baixando/MAG110124.EXE"));
        for (const QString& linha : QString::fromUtf8(ler(registro)).split(QLatin1Char('\n'))) {
            // A sync counts when the descriptor's path in angle brackets is the arrival file. A
            // rename counts when its first quoted path is the arrival file.
            if (linha.contains(QStringLiteral("sync(")) &&
                linha.contains(QLatin1Char('<') + chegada + QLatin1Char('>')))
                r << QStringLiteral("sync");
            else if (linha.contains(QStringLiteral("rename")) &&
                     linha.contains(QLatin1Char('"') + chegada + QStringLiteral("\", ")))
                r << QStringLiteral("rename");  // from the arrival folder into Versoes
        }
        return r;
    };

    // A new name: given as soon as the data is whole, without waiting for the disk.
    EXPECT_EQ(chamadas(), QStringList{QStringLiteral("rename")});
    // The first run had no earlier MAG110124.EXE, so only the rename is expected.
    EXPECT_EQ(ler(p.versoes(QStringLiteral("MAG110124.EXE"))), magnus);
    // The same package again: the old one goes only once the new bytes are on the disk.
    EXPECT_EQ(chamadas(), (QStringList{QStringLiteral("sync"), QStringLiteral("rename")}));
    EXPECT_EQ(ler(p.versoes(QStringLiteral("MAG110124.EXE"))), magnus);
}

// A real nginx, as a shop's site would be. It sends the first 12 MB and then stops; then it
// trickles what is left. Each time the download gives up within five times TempoLimite with
// the earlier package of that name whole, and keeps what came; the next --baixar asks nginx only
// for the rest and gets it (a 206 in nginx's log), and the package is the site's, byte for byte.
TEST(Baixar, ACutOrTricklingDownloadGivesUpInTimeAndTheNextRunGetsOnlyTheRest) {
    if (!NginxLocal::disponivel()) GTEST_SKIP() << "nginx is missing";
    PastaDeDownload p;
    const QString pacote = QStringLiteral("MAG110124.EXE");
    // A 16 MiB package whose bytes depend on their offset, so bytes written at the wrong offset
    // would not compare equal.
    QByteArray novo(16 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < novo.size(); ++i)
        novo[i] = static_cast<char>((i * 7 + i / 9973) & 0xff);
    // The start folder's old copy differs from the site's, so it shows whether the earlier package
    // survived.
    publicar(p.pastaSite.path(), pacote, novo, true);
    p.iniciarSite();
    escrever(p.versoes(pacote), "o pacote anterior");
    // The port is chosen once, so every nginx started below listens where the settings file
    // points.
    const int porta = portaLivre();
    const auto servir = [&](const QString& noPacote) {
        // nginx serves the site folder and passes the site's query page on to the SiteLocal
        // server. The package's pace is set per case.
        return std::make_unique<NginxLocal>(NginxLocal::Opcoes{
            .pasta = p.pastaSite.path(),
            .mais = QStringLiteral("location = /Talvo9ws.asp { proxy_pass http://127.0.0.1:%1; }")
                        .arg(p.site->porta()),
            .maisNoPacote = noPacote,
            .porta = porta});
    };
    constexpr int kTempoLimite = 2;
    // This file, written after iniciarSite, names nginx's port as the site address and sets
    // TempoLimite to 2.
    escrever(QDir(p.raiz).filePath(QStringLiteral("Vuveruzarav.ini")),
             QStringLiteral("[Site]\nEndereco=http://127.0.0.1:%1\nTempoLimite=%2\n")
                 .arg(porta)
                 .arg(kTempoLimite)
                 .toUtf8());
    // The size of the hidden part a cut download keeps beside the package.
    const auto guardado = [&] {
        qint64 maior = 0;
        QDirIterator partes(p.versoes(QString()), QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
        while (partes.hasNext()) {
            const QFileInfo f(partes.next());
            if (f.fileName().startsWith(QLatin1Char('.'))) maior = std::max(maior, f.size());
        }
        return maior;
    };

    // nginx paces in pieces of a memory page: under 1 KiB a second its gaps outlast TempoLimite,
    // so either reason may end the download (a steady trickle of bytes is the control's test).
    const struct {
        const char* caso;
        QString noPacote;  // nginx's pace for the package
    } lentos[] = {
        {"cut at 12 MB", QStringLiteral("limit_rate_after 12m; limit_rate 600;")},
        {"a trickle", QStringLiteral("limit_rate 600; postpone_output 0;")},
    };
    qint64 antes = 0;
    for (const auto& l : lentos) {
        SCOPED_TRACE(l.caso);
        // The nginx held here is destroyed at the end of each turn of the loop, before the next
        // case starts its own on the same port.
        const auto nginx = servir(l.noPacote);
        QElapsedTimer relogio;
        relogio.start();
        const Execucao s = p.baixar({QStringLiteral("MAG")});
        // The bound is five times TempoLimite in milliseconds: 5 * 2 * 1000 = 10000.
        EXPECT_LT(relogio.elapsed(), 5 * kTempoLimite * 1000);
        EXPECT_EQ(s.codigo, 1);
        EXPECT_TRUE(s.out.startsWith(pacote + QStringLiteral("\tfalhou\t")));
        EXPECT_TRUE(s.err.contains(pacote + QStringLiteral(": O site "))) << s.err.toStdString();
        EXPECT_EQ(ler(p.versoes(pacote)), "o pacote anterior");
        // In the first case the kept part must be at least 12 MiB (12582912 bytes). In the second
        // it must be larger than what the first case kept, so the trickle adds to the part rather
        // than starting over. It must stay short of the whole 16 MiB.
        EXPECT_GE(guardado(), std::max<qint64>(antes + 1, 12 * 1024 * 1024));
        EXPECT_LT(guardado(), novo.size());
        antes = guardado();
    }

    // An nginx without any limit on the package, so this run can finish.
    const auto nginx = servir(QString());
    const Execucao s = p.baixar({QStringLiteral("MAG")});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_TRUE(s.out.startsWith(pacote + QStringLiteral("\tok\t")));
    EXPECT_EQ(ler(p.versoes(pacote)), novo);
    // Once the package is whole and renamed, no hidden part is left behind.
    EXPECT_EQ(guardado(), 0);
    QStringList doPacote;
    // Only the requests for the package itself are kept. The site queries passed on by nginx are
    // ignored.
    for (const QString& linha : nginx->acessos())
        if (linha.contains(QStringLiteral("GET /Download/Talvo11/%1 ").arg(pacote)))
            doPacote << linha;
    ASSERT_EQ(doPacote.size(), 1) << nginx->acessos().join(QLatin1Char('\n')).toStdString();
    // The single request for the package is answered 206. Its Range header starts at the byte
    // count kept after the last cut run.
    EXPECT_TRUE(doPacote.front().startsWith(QStringLiteral("206 ")));
    EXPECT_TRUE(doPacote.front().contains(QStringLiteral("\"bytes=%1-\"").arg(antes)))
        << doPacote.front().toStdString();
}

TEST(Baixar, CommandLineMistakesAreUsageErrors) {
    PastaDeDownload p;
    p.iniciarSite();
    struct Caso {
        QStringList argumentos;
        int codigo;
        QString nomeado;
    };
    // An unknown program in the list, a second value, and an option given as the value are usage
    // errors (code 2). A program without a location, and no value with nothing ticked, end with
    // code 1. The error names the offending item in every case.
    const Caso casos[] = {
        {{QStringLiteral("--baixar"), QStringLiteral("MAG,XYZ")}, 2, QStringLiteral("XYZ")},
        {{QStringLiteral("--baixar"), QStringLiteral("MAG"), QStringLiteral("OF")},
         2,
         QStringLiteral("OF")},
        {{QStringLiteral("--baixar"), QStringLiteral("--listar")}, 2, QStringLiteral("--listar")},
        // A program without a location is not offered for download.
        {{QStringLiteral("--baixar"), QStringLiteral("TRM")}, 1, QStringLiteral("TRM")},
        // Nothing ticked yet.
        {{QStringLiteral("--baixar")}, 1, QStringLiteral("Nenhum programa")},
    };
    for (const Caso& c : casos) {
        const Execucao s = executar(p.raiz, c.argumentos);
        EXPECT_EQ(s.codigo, c.codigo) << c.argumentos.join(' ').toStdString();
        EXPECT_TRUE(s.err.contains(c.nomeado)) << s.err.toStdString();
        EXPECT_TRUE(s.out.isEmpty());
    }
    EXPECT_TRUE(
        executar(p.raiz, {QStringLiteral("--help")}).out.contains(QStringLiteral("--baixar")));
    // No case reached the site's download folder, so every one was refused before any transfer.
    EXPECT_TRUE(p.site->requisicoes().filter(QStringLiteral("/Download/")).isEmpty());
}

TEST(Comandos, ThemeFollowsTheResourcesOfTheStartFolderAndTouchesNothing) {
    QTemporaryDir dir;
    // With no resource files in the start folder, the theme is 2902 "Azul 2003" and nothing is
    // created.
    const Execucao semDlls = executar(dir.path(), {QStringLiteral("--tema")});
    EXPECT_EQ(semDlls.codigo, 0) << semDlls.err.toStdString();
    EXPECT_EQ(semDlls.out, QStringLiteral("tema\t2902\tAzul 2003\n"));
    EXPECT_TRUE(entradas(dir.path()).isEmpty());

    // Names are found whatever their case.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Dlls")));
    // A single file in Dlls is enough to switch the theme to 2899 "Branco 2013".
    escrever(dir.filePath(QStringLiteral("Dlls/office2013.dll")), "recurso");
    const Execucao branco = executar(dir.path(), {QStringLiteral("--tema")});
    EXPECT_EQ(branco.codigo, 0) << branco.err.toStdString();
    EXPECT_EQ(branco.out, QStringLiteral("tema\t2899\tBranco 2013\n"));
    // Dlls, made by the test, is still the only entry, so --tema wrote nothing.
    EXPECT_EQ(entradas(dir.path()), QStringList{QStringLiteral("Dlls")});

    const Execucao ajuda = executar(dir.path(), {QStringLiteral("--help")});
    EXPECT_TRUE(ajuda.out.contains(QStringLiteral("--tema"))) << ajuda.out.toStdString();
}

namespace {

/// A start folder for the location commands: an empty database and three program folders.
QString prepararLocais(const QString& raiz) {
    // Matriz holds a Magnus executable under a mixed-case name. d'Ávila, with an apostrophe and a
    // non-ASCII letter, holds TRM.EXE. Vazia stays empty. The executables hold only two bytes.
    // Returns the folder it was given, so the call can be used inline.
    criarBase(raiz);
    QDir(raiz).mkpath(QStringLiteral("Matriz"));
    QDir(raiz).mkpath(QStringLiteral("d'Ávila"));
    QDir(raiz).mkpath(QStringLiteral("Vazia"));
    escrever(raiz + QStringLiteral("/Matriz/Talvo.exe"), "MZ");
    escrever(raiz + QStringLiteral("/d'Ávila/TRM.EXE"), "MZ");
    return raiz;
}

/// What one location command answered, with the start folder written as "<raiz>".
struct Retorno {
    // The -1 default cannot be mistaken for any of the exit codes 0, 1 or 2 the tests expect.
    int codigo = -1;
    QString out, err;
    // Equality covers all three fields, so a difference in exit code, stdout or stderr fails the
    // comparison.
    bool operator==(const Retorno&) const = default;
};

// Lets gtest print a Retorno in failure messages. It is found by argument-dependent lookup because
// it shares Retorno's namespace.
void PrintTo(const Retorno& r, std::ostream* os) {
    *os << r.codigo << " out=[" << r.out.toStdString() << "] err=[" << r.err.toStdString() << "]";
}

// Replaces every occurrence of the folder with "<raiz>", so answers from two different temporary
// folders can be compared.
QString semRaiz(QString texto, const QString& raiz) {
    return texto.replace(raiz, QStringLiteral("<raiz>"));
}

/// The record logic driven in process as the form's operator would, its messages written as
/// the console writes them.
class FichaEmProcesso : public vvz::teste::AmbienteDeTeste {
public:
    // The form works in its own temporary folder, prepared with the same three program folders as
    // the command line uses.
    FichaEmProcesso() { prepararLocais(dir.path()); }

    // Follows the form's steps: a new record, then the program index, then the folder, then save.
    // On success it prints the line the console prints for a registered location, using the record
    // just saved.
    Retorno registrar(int programa, const QString& pasta) {
        return executar([&](vvz::RegistroLocais& f, QString& out) {
            f.executarComando(vvz::kComandoNovo);
            f.definirPrograma(programa);
            f.definirLocal(pasta);
            if (!f.pGravarRegistro()) return 1;
            const vvz::RegistroLocal r = *f.ultimoGravado();
            out = QStringLiteral("local\t%1\t%2\t%3\n").arg(r.codigo).arg(r.programa).arg(r.local);
            return 0;
        });
    }
    // The answer is stored before the step runs. The form reads it when it asks its question, and
    // executar reads it to print the answer after the question.
    Retorno remover(qint64 codigo, vvz::Escolha resposta) {
        resposta_ = resposta;
        interacao.responder(resposta);
        return executar([&](vvz::RegistroLocais& f, QString&) {
            // A code that is not found ends with 1, and no question is asked.
            if (!f.fIrParaCodigo(codigo)) return 1;
            return f.pDeletarRegistro() ? 0 : 1;
        });
    }

private:
    vvz::Escolha resposta_ = vvz::Escolha::nao;

    template <typename F>
    Retorno executar(F passo) {
        // A PastaAtual for the form's folder is held for the whole step.
        vvz::teste::PastaAtual atual(dir.path());
        // Earlier messages are cleared, so each call reports only its own.
        interacao.mensagens.clear();
        vvz::RegistroLocais ficha(amb);
        Retorno r;
        // If the database cannot be opened, the step is skipped and the code is 1. The messages
        // gathered so far are still reported.
        r.codigo = ficha.pSetarBanco() ? passo(ficha, r.out) : 1;
        for (const auto& m : interacao.mensagens) {
            // Each message becomes "icon name: text", the same shape the console prints on stderr.
            r.err += vvz::nomeDoIcone(m.icone) + QStringLiteral(": ") + m.texto;
            // The console prints the answer it gave after a question.
            if (m.botoes == vvz::Botoes::simNao)
                r.err += resposta_ == vvz::Escolha::sim ? QStringLiteral(" [Sim]")
                                                        : QStringLiteral(" [Não]");
            r.err += QLatin1Char('\n');
        }
        // The form's paths are built from dir.path() itself, so that exact text is what gets
        // replaced.
        r.out = semRaiz(r.out, dir.path());
        r.err = semRaiz(r.err, dir.path());
        return r;
    }
};

}  // namespace

// Each case runs once through the executable and once through the form, in separate folders with
// separate databases. Both must give the same code, stdout and stderr. Because the two runs
// succeed in step, codes 1 and 2 match on both sides.
TEST(Comandos, LocationCommandsAnswerAsTheFormDoes) {
    FichaEmProcesso ficha;
    QTemporaryDir dir;
    const QString raiz = prepararLocais(QDir(dir.path()).canonicalPath());
    auto rodar = [&](const QStringList& argumentos) {
        const Execucao e = executar(raiz, argumentos);
        return Retorno{e.codigo, semRaiz(e.out, raiz), semRaiz(e.err, raiz)};
    };
    // A registered folder is stored with a trailing native separator, as the expected lines show.
    const QString sep = QDir::separator();
    const QString naoExiste =
        QStringLiteral("erro: Não existe este programa no local informado!\n");
    const QString duplicado =
        QStringLiteral("erro: Este local já foi informado para este programa!\n");

    // An empty database lists nothing and succeeds.
    EXPECT_EQ(rodar({QStringLiteral("--locais")}), (Retorno{0, {}, {}}));

    struct Caso {
        QString programa;  ///< as given to the command
        int indice;        ///< as chosen in the form's list
        QString pasta;     ///< under the start folder; "" for an empty box
        Retorno esperada;
    };
    // The program can be given by number or by name, in any case. Matching of an existing location
    // ignores case and a trailing slash, so "MATRIZ/" and "D'ÁVILA" are duplicates. Program 9,
    // shown as index -1 in the form, gives two errors, because with no program the executable is
    // not found either. An empty folder reports only that the field is empty.
    const Caso casos[] = {
        {QStringLiteral("0"), 0, QStringLiteral("Vazia"), {1, {}, naoExiste}},
        {QStringLiteral("0"),
         0,
         QStringLiteral("Matriz"),
         {0, QStringLiteral("local\t1\t0\t<raiz>/Matriz") + sep + QLatin1Char('\n'), {}}},
        {QStringLiteral("Magnus"), 0, QStringLiteral("MATRIZ/"), {1, {}, duplicado}},
        {QStringLiteral("trm"),
         1,
         QStringLiteral("d'Ávila"),
         {0, QStringLiteral("local\t2\t1\t<raiz>/d'Ávila") + sep + QLatin1Char('\n'), {}}},
        {QStringLiteral("1"), 1, QStringLiteral("D'ÁVILA"), {1, {}, duplicado}},
        {QStringLiteral("Oficina"), 3, QStringLiteral("Matriz"), {1, {}, naoExiste}},
        {QStringLiteral("9"),
         -1,
         QStringLiteral("Matriz"),
         {1, {}, QStringLiteral("erro: Informe qual o programa usado!\n") + naoExiste}},
        {QStringLiteral("BLC"),
         2,
         QString(),
         {1, {}, QStringLiteral("erro: O campo Local não pode estar vazio!\n")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.programa.toStdString() + " " + c.pasta.toStdString());
        // The same relative folder is expanded under each side's own start folder.
        const QString pasta = c.pasta.isEmpty() ? QString() : raiz + QLatin1Char('/') + c.pasta;
        const QString pastaFicha =
            c.pasta.isEmpty() ? QString() : ficha.dir.path() + QLatin1Char('/') + c.pasta;
        EXPECT_EQ(rodar({QStringLiteral("--registrar-local"), c.programa, pasta}), c.esperada);
        EXPECT_EQ(ficha.registrar(c.indice, pastaFicha), c.esperada);
    }

    // Listed in the locations pane's order: by program, then folder.
    const QString lista = QStringLiteral("local\t1\t0\t<raiz>/Matriz") + sep +
                          QStringLiteral("\nlocal\t2\t1\t<raiz>/d'Ávila") + sep + QLatin1Char('\n');
    EXPECT_EQ(rodar({QStringLiteral("--locais")}), (Retorno{0, lista, {}}));
    // A folder relative to the start folder is registered by its full path.
    EXPECT_EQ(rodar({QStringLiteral("--registrar-local=0"), QStringLiteral("Matriz")}),
              (Retorno{1, {}, duplicado}));

    // Removal asks first: only Yes removes.
    const QString pergunta = QStringLiteral("pergunta: Deseja deletar o registro selecionado ?");
    const Retorno recusada{1, {}, pergunta + QStringLiteral(" [Não]\n")};
    // Without --sim, the console answers No to the question, leaves the record and exits 1.
    EXPECT_EQ(rodar({QStringLiteral("--remover-local"), QStringLiteral("1")}), recusada);
    EXPECT_EQ(ficha.remover(1, vvz::Escolha::nao), recusada);
    const Retorno removida{0, {}, pergunta + QStringLiteral(" [Sim]\n")};
    EXPECT_EQ(
        rodar({QStringLiteral("--remover-local"), QStringLiteral("1"), QStringLiteral("--sim")}),
        removida);
    EXPECT_EQ(ficha.remover(1, vvz::Escolha::sim), removida);
    // After removal, code 1 is no longer found, and the error comes without any question.
    const Retorno inexistente{
        1, {}, QStringLiteral("erro: Não há local cadastrado com o código 1.\n")};
    EXPECT_EQ(
        rodar({QStringLiteral("--remover-local"), QStringLiteral("1"), QStringLiteral("--sim")}),
        inexistente);
    // Only the TRM location, code 2, remains.
    EXPECT_EQ(
        rodar({QStringLiteral("--locais")}),
        (Retorno{0, QStringLiteral("local\t2\t1\t<raiz>/d'Ávila") + sep + QLatin1Char('\n'), {}}));
}

TEST(Comandos, LocationCommandsWithoutDatabaseOrWithMissingValues) {
    QTemporaryDir dir;
    // Each location command needs the database. Without it, each one exits 1 with the database
    // warning and prints nothing on stdout.
    for (const QStringList& argumentos :
         {QStringList{QStringLiteral("--locais")},
          QStringList{QStringLiteral("--registrar-local"), QStringLiteral("0"), dir.path()},
          QStringList{QStringLiteral("--remover-local"), QStringLiteral("1"),
                      QStringLiteral("--sim")}}) {
        SCOPED_TRACE(argumentos.join(QLatin1Char(' ')).toStdString());
        const Execucao e = executar(dir.path(), argumentos);
        EXPECT_EQ(e.codigo, 1);
        EXPECT_TRUE(e.err.startsWith(QStringLiteral("aviso: Ocorreu o erro 3024 - ")))
            << e.err.toStdString();
        EXPECT_TRUE(e.out.isEmpty());
    }
    // None of these commands creates the database or anything else in the start folder.
    EXPECT_TRUE(entradas(dir.path()).isEmpty());

    // The folder comes right after the program, whatever it looks like; without it the command
    // line is not understood.
    for (const QStringList& argumentos :
         {QStringList{QStringLiteral("--registrar-local"), QStringLiteral("0")},
          QStringList{QStringLiteral("--registrar-local")},
          QStringList{QStringLiteral("--remover-local")},
          QStringList{QStringLiteral("--locais"), QStringLiteral("x")},
          QStringList{QStringLiteral("--registrar-local"), QStringLiteral("0"), QStringLiteral("a"),
                      QStringLiteral("b")}}) {
        SCOPED_TRACE(argumentos.join(QLatin1Char(' ')).toStdString());
        // A missing program or folder, a value given to --locais, and an extra value are all usage
        // errors (code 2).
        EXPECT_EQ(executar(dir.path(), argumentos).codigo, 2);
    }
    // "--pasta" is taken as the folder value. The run then gets past argument parsing and fails
    // with code 1 because there is no database, not with code 2.
    const Execucao traco = executar(dir.path(), {QStringLiteral("--registrar-local"),
                                                 QStringLiteral("0"), QStringLiteral("--pasta")});
    EXPECT_EQ(traco.codigo, 1);  // a folder named like an option is still the folder
    const Execucao ajuda = executar(dir.path(), {QStringLiteral("--help")});
    // Help must show each location command, with its arguments where it takes any.
    for (const char* c : {"--locais", "--registrar-local PROGRAMA PASTA", "--remover-local CODIGO"})
        EXPECT_TRUE(ajuda.out.contains(QString::fromUtf8(c))) << c;
}
