// The version cookies: the cache listing, which files are the site's cookie files, and the
// rewrite that keeps every byte around the value, on real files standing for the cache.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "update/Cookies.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>

using namespace vvz;
using namespace vvz::teste;

namespace {

// A cookie file as the browser keeps it: name, value, site, flags and times, one per line. The
// comma and the CR LF further on must come through a rewrite untouched.
const QByteArray kCookieTrm =
    "VERSAOTALVOTRM\n61234\nvantrix.com.br/\n1536\n3567587328,30026648\r\n*\n"
    "OUTRO\nvalor,com virgula\nvantrix.com.br/\n1536\n*\n";

std::uint64_t inode(const QString& arquivo) {
    struct stat st {};
    return ::stat(QFile::encodeName(arquivo).constData(), &st) == 0 ? st.st_ino : 0;
}

// The temporary folder's name holds no "COOKIES" (AmbienteDeTeste sees to it): only the files
// a test names so are the site's cookie files.
class Cookies : public ::testing::Test, protected AmbienteDeTeste {
protected:
    /// Makes that folder (under the temporary one) the cache, through the settings file.
    void usarCache(const QString& pasta) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(pasta));
        escrever(em(QStringLiteral("Vuveruzarav.ini")),
                 "[Cache]\nPasta=" + QFile::encodeName(em(pasta)) + "\n");
        amb.config = Configuracao::carregar(dir.path());
    }
};

}  // namespace

TEST_F(Cookies, ListingEndsWithOneEmptySlot) {
    pListarCache(amb);  // no setting
    EXPECT_EQ(amb.estado.ArquivosCache, QStringList{QString()});

    usarCache(QStringLiteral("Cookies"));
    escrever(em(QStringLiteral("Cookies/a@vantrix[1].txt")), "a");
    escrever(em(QStringLiteral("Cookies/b@vantrix[1].txt")), "b");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Cookies/pasta")));  // not an entry
    pListarCache(amb);
    ASSERT_TRUE(amb.estado.ArquivosCache);
    QStringList lista = *amb.estado.ArquivosCache;
    ASSERT_EQ(lista.size(), 3);
    EXPECT_EQ(lista.takeLast(), QString());
    lista.sort();
    EXPECT_EQ(lista, (QStringList{em(QStringLiteral("Cookies/a@vantrix[1].txt")),
                                  em(QStringLiteral("Cookies/b@vantrix[1].txt"))}));

    ASSERT_TRUE(QDir(em(QStringLiteral("Cookies"))).removeRecursively());
    pListarCache(amb);
    EXPECT_EQ(amb.estado.ArquivosCache, QStringList{QString()});
}

TEST_F(Cookies, RewritesTheWholeValueAndKeepsEveryOtherByte) {
    usarCache(QStringLiteral("Cookies"));
    const QString trm = em(QStringLiteral("Cookies/usuario@vantrix[2].txt"));
    escrever(trm, kCookieTrm);
    pListarCache(amb);

    QByteArray esperado = kCookieTrm;
    esperado.replace("\n61234\n", "\n110123\n");
    pAtualizarCookie(amb, QStringLiteral("TRM.EXE"), 110123);
    EXPECT_EQ(ler(trm), esperado);

    // A six-digit value is replaced whole: no digit of it is left behind.
    esperado.replace("\n110123\n", "\n110124\n");
    pAtualizarCookie(amb, QStringLiteral("trm.exe"), 110124);
    EXPECT_EQ(ler(trm), esperado);

    // The same version again: the file is not written at all.
    const std::uint64_t antes = inode(trm);
    pAtualizarCookie(amb, QStringLiteral("TRM.EXE"), 110124);
    EXPECT_EQ(inode(trm), antes);
    EXPECT_EQ(entradas(em(QStringLiteral("Cookies"))),
              QStringList{QStringLiteral("usuario@vantrix[2].txt")});  // no temporary left
}

TEST_F(Cookies, TheRewrittenFileKeepsItsOwnerGroupAndMode) {
    // The browser's user must still read its cookies after an updater run as root rewrote them.
    usarCache(QStringLiteral("Cookies"));
    const QString arquivo = em(QStringLiteral("Cookies/usuario@vantrix[1].txt"));
    escrever(arquivo, "VERSAOTALVOMAG=61234; caminho=/\n");
    const QByteArray nativo = QFile::encodeName(arquivo);
    ASSERT_EQ(::chmod(nativo.constData(), 0640), 0);
    const bool root = superusuario();
    if (root) {
        ASSERT_EQ(::chown(nativo.constData(), 1000, 1000), 0);
    }
    pListarCache(amb);

    pAtualizarCookie(amb, QStringLiteral("TALVO.EXE"), 110123);
    EXPECT_EQ(ler(arquivo), "VERSAOTALVOMAG=110123; caminho=/\n");
    struct stat st {};
    ASSERT_EQ(::stat(nativo.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1000u);
        EXPECT_EQ(st.st_gid, 1000u);
    }
}

TEST_F(Cookies, EachProgramWritesItsOwnCookieFoundInAnyCase) {
    usarCache(QStringLiteral("Cookies"));
    const QString arquivo = em(QStringLiteral("Cookies/usuario@vantrix[1].txt"));
    const QByteArray original =
        "versaotalvomag\n1\nvantrix.com.br/\n*\nVersaoTalvoBlc\n2\nvantrix.com.br/\n*\n"
        "VERSAOTALVOTRM\n3\nvantrix.com.br/\n*\n";
    escrever(arquivo, original);
    pListarCache(amb);

    pAtualizarCookie(amb, QStringLiteral("Talvo.exe"), 110001);
    pAtualizarCookie(amb, QStringLiteral("BLC.EXE"), 110002);
    pAtualizarCookie(amb, QStringLiteral("TRM.EXE"), 110003);
    EXPECT_EQ(ler(arquivo),
              "versaotalvomag\n110001\nvantrix.com.br/\n*\nVersaoTalvoBlc\n110002\n"
              "vantrix.com.br/\n*\nVERSAOTALVOTRM\n110003\nvantrix.com.br/\n*\n");
}

TEST_F(Cookies, FilesThatAreNotTheSiteCookiesOrCallsWithoutACookieChangeNothing) {
    usarCache(QStringLiteral("Cookies"));
    const QString cookie = em(QStringLiteral("Cookies/usuario@vantrix[2].txt"));
    const QString outroSite = em(QStringLiteral("Cookies/usuario@outrosite[1].txt"));
    const QString naoTexto = em(QStringLiteral("Cookies/usuario@vantrix[1].dat"));
    const QString semNome = em(QStringLiteral("Cookies/usuario@vantrix[3].txt"));
    for (const QString& f : {cookie, outroSite, naoTexto}) escrever(f, kCookieTrm);
    escrever(semNome, "VERSAOTALVOMAG\n5\n*\n");

    // Before the cache has been listed there is nothing to rewrite.
    pAtualizarCookie(amb, QStringLiteral("TRM.EXE"), 110123);
    EXPECT_EQ(ler(cookie), kCookieTrm);

    pListarCache(amb);
    pAtualizarCookie(amb, QStringLiteral("TALVOOF.EXE"), 110123);  // Talvo OF has no cookie
    pAtualizarCookie(amb, QStringLiteral("TRM.EXE"), 110123);
    EXPECT_NE(ler(cookie), kCookieTrm);
    EXPECT_EQ(ler(outroSite), kCookieTrm);
    EXPECT_EQ(ler(naoTexto), kCookieTrm);
    EXPECT_EQ(ler(semNome), "VERSAOTALVOMAG\n5\n*\n");

    // A cache whose path says nothing of cookies holds pages of the site, not its cookies.
    usarCache(QStringLiteral("Temporary Internet Files"));
    const QString pagina = em(QStringLiteral("Temporary Internet Files/vantrix[1].txt"));
    escrever(pagina, kCookieTrm);
    pListarCache(amb);
    pAtualizarCookie(amb, QStringLiteral("TRM.EXE"), 110123);
    EXPECT_EQ(ler(pagina), kCookieTrm);
}

TEST_F(Cookies, AFileThatCannotBeReadIsPassedOver) {
    usarCache(QStringLiteral("Cookies"));
    const QString primeiro = em(QStringLiteral("Cookies/usuario@vantrix[1].txt"));
    const QString segundo = em(QStringLiteral("Cookies/usuario@vantrix[2].txt"));
    escrever(primeiro, kCookieTrm);
    escrever(segundo, kCookieTrm);
    pListarCache(amb);
    // Gone since the listing, wherever it stands in it: the other file is still rewritten.
    ASSERT_TRUE(QFile::remove(primeiro));
    pAtualizarCookie(amb, QStringLiteral("TRM.EXE"), 110123);
    EXPECT_FALSE(QFile::exists(primeiro));
    EXPECT_TRUE(ler(segundo).startsWith("VERSAOTALVOTRM\n110123\n"));
}

TEST(ReescreverCookie, Cases) {
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        QByteArray esperado;  // empty: unchanged
    };
    const Caso casos[] = {
        {"value up to the end of the file", "VERSAOTALVOMAG=61234", "VERSAOTALVOMAG=7"},
        {"only the digits: a comma and the rest of the line stay", "x VERSAOTALVOMAG 1,2\r\ny",
         "x VERSAOTALVOMAG 7,2\r\ny"},
        {"one-line format", "VERSAOTALVOMAG=110123; outro=abc; x=1\n",
         "VERSAOTALVOMAG=7; outro=abc; x=1\n"},
        {"empty value before the line end", "VERSAOTALVOMAG\n\nz", "VERSAOTALVOMAG\n7\nz"},
        {"separator at the end of the file", "VERSAOTALVOMAG\n", "VERSAOTALVOMAG\n7"},
        {"only the first occurrence", "VERSAOTALVOMAG:1\nVERSAOTALVOMAG:2",
         "VERSAOTALVOMAG:7\nVERSAOTALVOMAG:2"},
        {"bytes outside ASCII kept", "\xC3\xA9VersaoTalvoMag\n\xFF\xFE\n\xC3\xA7",
         "\xC3\xA9VersaoTalvoMag\n7\xFF\xFE\n\xC3\xA7"},
        {"name at the very end", "abc VERSAOTALVOMAG", {}},
        {"name absent", "VERSAOTALVOTRM\n1\n", {}},
        {"part of the name", "VERSAOTALVOMA\n1\n", {}},
        {"blank", " \r\n\t", {}},
        {"empty", "", {}},
        {"same value", "VERSAOTALVOMAG\n7\n", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        bool alterou = true;
        const QByteArray r = fReescreverCookie(c.conteudo, "VERSAOTALVOMAG", 7, &alterou);
        EXPECT_EQ(alterou, !c.esperado.isEmpty());
        EXPECT_EQ(r, c.esperado.isEmpty() ? c.conteudo : c.esperado);
    }
}
