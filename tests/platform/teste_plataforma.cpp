// The operating-system seam on real files and real processes.

#include "Arquivos.h"
#include "platform/Plataforma.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vvz;
using namespace vvz::teste;
namespace plat = vvz::plataforma;

namespace {

std::string s(const QString& q) {
    return q.toStdString();
}

class Plataforma : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString em(const QString& nome) const { return dir.filePath(nome); }
};

}  // namespace

TEST_F(Plataforma, NamesResolveIgnoringCase) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Loja/Versões")));
    escrever(em(QStringLiteral("Loja/Versões/Talvo.exe")), "x");
    struct Caso {
        QString pedido, esperado;
    } casos[] = {
        {QStringLiteral("LOJA/VERSÕES/TALVO.EXE"), QStringLiteral("Loja/Versões/Talvo.exe")},
        {QStringLiteral("loja/versões/talvo.EXE"), QStringLiteral("Loja/Versões/Talvo.exe")},
        {QStringLiteral("LOJA/Novo/TALVO.EXE"), QStringLiteral("Loja/Novo/TALVO.EXE")},
        {QStringLiteral("LOJA/VERSÕES/"), QStringLiteral("Loja/Versões/")},
        {QStringLiteral("Loja/Versões/Talvo.exe"), QStringLiteral("Loja/Versões/Talvo.exe")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(plat::resolverNome(s(em(c.pedido))), s(em(c.esperado))) << s(c.pedido);
    EXPECT_TRUE(plat::mesmoNome("AÇÚCAR.EXE", "açúcar.exe"));
    EXPECT_FALSE(plat::mesmoNome("a.exe", "b.exe"));
}

TEST_F(Plataforma, FolderAndFileTests) {
    escrever(em(QStringLiteral("Arquivo.txt")), "abc");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Pasta")));
    EXPECT_TRUE(plat::existePasta(s(dir.path())));
    EXPECT_TRUE(plat::existePasta(s(em(QStringLiteral("PASTA")))));
    EXPECT_FALSE(plat::existePasta(s(em(QStringLiteral("Arquivo.txt")))));
    EXPECT_FALSE(plat::existePasta(""));
    EXPECT_FALSE(plat::existePasta(s(em(QStringLiteral("nada")))));

    EXPECT_TRUE(plat::abreParaLeitura(s(em(QStringLiteral("ARQUIVO.TXT")))));
    EXPECT_FALSE(plat::abreParaLeitura(s(em(QStringLiteral("Pasta")))));
    EXPECT_FALSE(plat::abreParaLeitura(s(em(QStringLiteral("nada.txt")))));
    EXPECT_FALSE(plat::abreParaLeitura(""));
}

TEST_F(Plataforma, InUseCoversRunningLockedAndReadOnlyFiles) {
    const QString livre = em(QStringLiteral("livre.dll"));
    const QString somenteLeitura = em(QStringLiteral("somente.dll"));
    const QString travado = em(QStringLiteral("travado.mdb"));
    const QString executavel = em(QStringLiteral("TALVO.EXE"));
    for (const QString& f : {livre, somenteLeitura, travado}) escrever(f, "conteudo");
    ::chmod(QFile::encodeName(somenteLeitura).constData(), 0444);
    Processo trava = Processo::travar(travado);
    Processo rodando = Processo::executarComo(executavel);

    EXPECT_FALSE(plat::emUso(s(livre)));
    EXPECT_FALSE(plat::emUso(s(em(QStringLiteral("nada.dll")))));
    EXPECT_FALSE(plat::emUso(s(dir.path())));
    // Read-only counts as in use even for the superuser, who could open it for writing.
    EXPECT_TRUE(plat::emUso(s(somenteLeitura))) << "superuser: " << superusuario();
    EXPECT_FALSE(plat::emUso(s(somenteLeitura), plat::SomenteLeitura::ignorar));
    EXPECT_TRUE(plat::emUso(s(travado)));
    EXPECT_TRUE(plat::emUso(s(em(QStringLiteral("talvo.exe")))));

    // One look at the open files serves many tests.
    const auto abertos = plat::ArquivosAbertos::capturar();
    EXPECT_TRUE(plat::emUso(s(travado), abertos));
    EXPECT_FALSE(plat::emUso(s(livre), abertos));

    trava.encerrar();
    rodando.encerrar();
    EXPECT_FALSE(plat::emUso(s(travado)));
    EXPECT_FALSE(plat::emUso(s(executavel)));
}

TEST_F(Plataforma, DeletionResetsAttributesAndRefusesFilesInUse) {
    const QString somenteLeitura = em(QStringLiteral("Somente.txt"));
    const QString travado = em(QStringLiteral("travado.txt"));
    const QString executavel = em(QStringLiteral("BLC.EXE"));
    escrever(somenteLeitura, "a");
    escrever(travado, "b");
    ::chmod(QFile::encodeName(somenteLeitura).constData(), 0444);
    Processo trava = Processo::travar(travado);
    Processo rodando = Processo::executarComo(executavel);

    EXPECT_TRUE(plat::excluir(s(em(QStringLiteral("SOMENTE.TXT")))));
    EXPECT_FALSE(QFile::exists(somenteLeitura));
    EXPECT_FALSE(plat::excluir(s(travado)));
    EXPECT_EQ(ler(travado), "b");
    EXPECT_FALSE(plat::excluir(s(executavel)));
    EXPECT_TRUE(QFile::exists(executavel));
    EXPECT_TRUE(plat::excluir(s(em(QStringLiteral("nunca-existiu")))));
    EXPECT_FALSE(plat::excluir(s(dir.path())));
}

TEST_F(Plataforma, DeletionAndAttributeResetActOnALinkNotItsTarget) {
    const QString alvo = em(QStringLiteral("alvo.txt"));
    const QString link = em(QStringLiteral("Link.txt"));
    escrever(alvo, "a");
    ::chmod(QFile::encodeName(alvo).constData(), 0444);
    ASSERT_TRUE(QFile::link(alvo, link));

    EXPECT_TRUE(plat::tornarNormal(s(link)));
    EXPECT_TRUE(plat::excluir(s(link)));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(alvo).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(ler(alvo), "a");
}

TEST_F(Plataforma, CopyReplacesTheExistingNameWhole) {
    const QString origem = em(QStringLiteral("novo.exe"));
    const QString existente = em(QStringLiteral("Talvo.exe"));
    escrever(origem, QByteArray(3 << 20, 'n'));
    ::chmod(QFile::encodeName(origem).constData(), 0755);
    escrever(existente, "velho");
    ::chmod(QFile::encodeName(existente).constData(), 0444);

    ASSERT_FALSE(plat::copiar(s(origem), s(em(QStringLiteral("TALVO.EXE")))));
    EXPECT_EQ(ler(existente), QByteArray(3 << 20, 'n'));
    EXPECT_EQ(entradas(dir.path()),
              (QStringList{QStringLiteral("Talvo.exe"), QStringLiteral("novo.exe")}));

    // A new file takes the name as given.
    ASSERT_FALSE(plat::copiar(s(origem), s(em(QStringLiteral("Outro.EXE")))));
    EXPECT_EQ(ler(em(QStringLiteral("Outro.EXE"))).size(), 3 << 20);
}

TEST_F(Plataforma, CopyKeepsTheReplacedFilesOwnerAndModeAndDropsSpecialBits) {
    const QString origem = em(QStringLiteral("novo.exe"));
    const QString existente = em(QStringLiteral("Talvo.exe"));
    escrever(origem, "novo");
    escrever(existente, "velho");
    ::chmod(QFile::encodeName(origem).constData(), 06755);
    ::chmod(QFile::encodeName(existente).constData(), 0664);
    const bool outroDono = superusuario();
    if (outroDono) ::chown(QFile::encodeName(existente).constData(), 1000, 1001);

    ASSERT_FALSE(plat::copiar(s(origem), s(existente)));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(existente).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    if (outroDono) {
        EXPECT_EQ(st.st_uid, 1000u);
        EXPECT_EQ(st.st_gid, 1001u);
    }

    // A new file takes the source's permission bits, never setuid, setgid or sticky.
    const QString novo = em(QStringLiteral("Outro.exe"));
    ::chmod(QFile::encodeName(origem).constData(), 07750);
    ASSERT_FALSE(plat::copiar(s(origem), s(novo)));
    ASSERT_EQ(::stat(QFile::encodeName(novo).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST_F(Plataforma, FailedCopyLeavesTheOldFileWholeAndNoTemporary) {
    const QString origem = em(QStringLiteral("grande.exe"));
    const QString destino = em(QStringLiteral("TRM.EXE"));
    escrever(origem, QByteArray(1 << 20, 'g'));
    escrever(destino, "programa antigo");
    {
        LimiteDeTamanho limite(64 * 1024);
        EXPECT_TRUE(plat::copiar(s(origem), s(destino)));
    }
    EXPECT_EQ(ler(destino), "programa antigo");
    EXPECT_EQ(entradas(dir.path()),
              (QStringList{QStringLiteral("TRM.EXE"), QStringLiteral("grande.exe")}));

    // A missing source or a missing folder changes nothing either.
    EXPECT_TRUE(plat::copiar(s(em(QStringLiteral("nada.exe"))), s(destino)));
    EXPECT_TRUE(plat::copiar(s(origem), s(em(QStringLiteral("falta/TRM.EXE")))));
    EXPECT_EQ(ler(destino), "programa antigo");
}

TEST_F(Plataforma, WriteReplacesContentKeepingMode) {
    const QString arquivo = em(QStringLiteral("cookie.txt"));
    ASSERT_FALSE(plat::gravar(s(arquivo), "primeiro"));
    EXPECT_EQ(ler(arquivo), "primeiro");
    ::chmod(QFile::encodeName(arquivo).constData(), 0640);
    ASSERT_FALSE(plat::gravar(s(em(QStringLiteral("COOKIE.TXT"))), std::string("seg\0undo", 8)));
    EXPECT_EQ(ler(arquivo), QByteArray("seg\0undo", 8));
    struct stat st {};
    ::stat(QFile::encodeName(arquivo).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entradas(dir.path()), QStringList{QStringLiteral("cookie.txt")});
}

TEST_F(Plataforma, FoldersAndCurrentDirectory) {
    const QString nova = em(QStringLiteral("Nova"));
    EXPECT_FALSE(plat::criarPasta(s(nova)));
    EXPECT_TRUE(plat::existePasta(s(nova)));
    EXPECT_TRUE(plat::criarPasta(s(nova)));  // already there
    EXPECT_TRUE(plat::criarPasta(s(em(QStringLiteral("falta/Nova")))));

    const std::string antes = plat::pastaAtual();
    ASSERT_FALSE(plat::mudarPastaAtual(s(em(QStringLiteral("NOVA")))));
    EXPECT_EQ(plat::pastaAtual(), s(QDir(nova).canonicalPath()));
    ASSERT_FALSE(plat::mudarPastaAtual(antes));
    EXPECT_TRUE(plat::mudarPastaAtual(s(em(QStringLiteral("nada")))));
}

TEST(Elevacao, NoPathIsTakenForAnythingElse) {
    const std::vector<std::string> args{"-U", "-Y", "/admin"};
    // Started directly, the program's own path goes first.
    EXPECT_EQ(plat::comandoElevado("/a=b/Versoes/MAG.EXE", args, "/a=b/Versoes", true),
              (std::vector<std::string>{"/a=b/Versoes/MAG.EXE", "-U", "-Y", "/admin"}));
    // Through the helper, env would read a path holding "=" as a variable: it gets the
    // folder and then the program relative to it.
    EXPECT_EQ(plat::comandoElevado("/a=b/Versoes/MAG.EXE", args, "/a=b/Versoes", false),
              (std::vector<std::string>{"/usr/bin/pkexec", "/usr/bin/env", "--chdir=/a=b/Versoes",
                                        "./MAG.EXE", "-U", "-Y", "/admin"}));
    // A name that holds "=" itself cannot be passed to env safely, nor one starting with "-".
    EXPECT_TRUE(plat::comandoElevado("/v/a=b.EXE", args, "/v", false).empty());
}

TEST_F(Plataforma, ListingByPatternIgnoresCase) {
    for (const char* nome : {"Talvo32.DLL", "ex.dll", "leia.txt", "dll"})
        escrever(em(QString::fromLatin1(nome)), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Pasta.Dll")));
    auto nomes = plat::listar(s(dir.path()), "*.dll");
    std::sort(nomes.begin(), nomes.end());
    EXPECT_EQ(nomes, (std::vector<std::string>{"Pasta.Dll", "Talvo32.DLL", "ex.dll"}));
    EXPECT_TRUE(plat::listar(s(em(QStringLiteral("nada"))), "*").empty());

    struct Caso {
        const char* nome;
        const char* padrao;
        bool casa;
    } casos[] = {
        {"TALVO.EXE", "talvo.exe", true}, {"TRM110123.EXE", "TRM*.EXE", true},
        {"TRM.EXE", "TRM?.EXE", false},   {"TRM1.exe", "TRM?.EXE", true},
        {"a.exe.bak", "*.exe", false},    {"", "*", true},
        {"ÉDITO.DLL", "é*.dll", true},    {"abc", "a*b*c*", true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(plat::casaPadrao(c.nome, c.padrao), c.casa) << c.nome << " " << c.padrao;
}
