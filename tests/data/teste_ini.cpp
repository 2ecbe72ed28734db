// ClassINI on real INI files in a Temp folder of the test's own, set as the updater's settings
// set it.

#include "Arquivos.h"
#include "base/Configuracao.h"
#include "data/ClassINI.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vvz;
using namespace vvz::teste;

namespace {

class INI : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test if the Temp folder cannot be made, so no test body
        // runs against a settings file that points to a folder that does not exist.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Temp")));
        // The settings file points PastaTemp at the test's own Temp folder with a trailing slash,
        // yet FilesLiveInTheTempFolder expects exactly one separator between folder and file name.
        escrever(dir.filePath(QStringLiteral("Vuveruzarav.ini")),
                 "[Dados]\r\nPastaTemp=" + QFile::encodeName(temp()) + "/\r\n");
    }
    QString temp() const { return dir.filePath(QStringLiteral("Temp")); }
    QString emTemp(const QString& nome) const { return temp() + QLatin1Char('/') + nome; }
    // Each call reloads the settings from the test folder and builds a new ClassINI, so no state
    // is carried from one call to the next.
    ClassINI ini() const { return ClassINI(Configuracao::carregar(dir.path())); }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(INI, FilesLiveInTheTempFolder) {
    EXPECT_EQ(ini().GetIniFileName(QStringLiteral("CONFIG.INI")),
              emTemp(QStringLiteral("CONFIG.INI")));
    // Built in, the system's Temp folder.
    QTemporaryDir semAjustes;
    // A fresh folder has no Vuveruzarav.ini, so the folder comes from the system, and this
    // expectation assumes that folder is /tmp.
    EXPECT_EQ(ClassINI(Configuracao::carregar(semAjustes.path()))
                  .GetIniFileName(QStringLiteral("CONFIG.INI")),
              QStringLiteral("/tmp/CONFIG.INI"));
}

// A name that leaves the Temp folder is refused: reading gives the default, writing fails and
// writes nothing anywhere.
TEST_F(INI, ANameThatLeavesTheTempFolderIsRefused) {
    // The "sub" folder exists, so "sub/dentro.ini" is refused for leaving Temp and not because its
    // folder is missing.
    ASSERT_TRUE(QDir(temp()).mkdir(QStringLiteral("sub")));
    // The cases cover a parent escape, a subfolder with either separator, the dot names, the empty
    // name and an absolute path.
    const char* nomes[] = {"../fora.ini", "sub/dentro.ini", "sub\\dentro.ini", "..", ".", "",
                           "/fora.ini"};
    for (const char* n : nomes) {
        const QString nome = QString::fromUtf8(n);
        // An empty name is how GetIniFileName reports a refused name.
        EXPECT_EQ(ini().GetIniFileName(nome), QString()) << n;
        // WriteString returns 0 on failure and nonzero on success.
        EXPECT_EQ(
            ini().WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), nome),
            0)
            << n;
        EXPECT_EQ(ini().GetString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("pad"),
                                  255, nome),
                  QStringLiteral("pad"))
            << n;
        EXPECT_EQ(ini().GetInt(QStringLiteral("S"), QStringLiteral("k"), 7, nome), 7) << n;
    }
    // The refused writes are checked on disk: nothing in the test folder, nothing in "sub", and
    // Temp holds only "sub".
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fora.ini"))));
    EXPECT_EQ(entradas(temp() + QStringLiteral("/sub")), QStringList());
    EXPECT_EQ(entradas(temp()), QStringList{QStringLiteral("sub")});
}

TEST_F(INI, AWrittenValueLosesItsLineBreaks) {
    EXPECT_NE(ini().WriteString(QStringLiteral("Loja"), QStringLiteral("Nome"),
                                QStringLiteral("Casa\r\nde\rPão\nNovo"), QStringLiteral("a.ini")),
              0);
    // The breaks are dropped, not replaced, so "Casa\r\nde" becomes "Casade". The new file gets a
    // section header and CRLF line endings.
    EXPECT_EQ(ler(emTemp(QStringLiteral("a.ini"))), QByteArray("[Loja]\r\nNome=CasadePãoNovo\r\n"));
    // Section, key and file name are all matched without regard to case.
    EXPECT_EQ(ini().GetString(QStringLiteral("LOJA"), QStringLiteral("nome"), QString(), 255,
                              QStringLiteral("A.INI")),
              QStringLiteral("CasadePãoNovo"));
}

// Names that would change the file's shape are refused before anything is written: a key with
// "=" or a line break, one that reads as a section or a comment, a section with "]".
TEST_F(INI, NamesThatWouldCorruptTheFileAreRefused) {
    // The file's bytes are kept so that each refused write can be checked to leave them exactly as
    // they were.
    const QByteArray antes = "[S]\r\nk=1\r\n";
    escrever(emTemp(QStringLiteral("b.ini")), antes);
    const struct {
        const char *secao, *chave;
    } casos[] = {{"S", "a=b"},    {"S", "[x]"},  {"S", ";x"},  {"S", "  ;x"},
                 {"S", "a\r\nb"}, {"S", "a\nb"}, {"a]b", "k"}, {"S\r\n[T", "k"}};
    for (const auto& c : casos) {
        EXPECT_EQ(ini().WriteString(QString::fromUtf8(c.secao), QString::fromUtf8(c.chave),
                                    QStringLiteral("v"), QStringLiteral("b.ini")),
                  0)
            << c.secao << " " << c.chave;
        // A refusal leaves the file untouched, not even rewritten with the same content.
        EXPECT_EQ(ler(emTemp(QStringLiteral("b.ini"))), antes) << c.secao << " " << c.chave;
    }
    // Any other name is fine, "=" in the value too.
    EXPECT_EQ(ini().WriteString(QStringLiteral("Loja [1"), QStringLiteral("a;b[c]"),
                                QStringLiteral("x=y"), QStringLiteral("b.ini")),
              1);
    EXPECT_EQ(ini().GetString(QStringLiteral("Loja [1"), QStringLiteral("a;b[c]"), QString(), 255,
                              QStringLiteral("b.ini")),
              QStringLiteral("x=y"));
}

TEST_F(INI, StringsAreCutToTheBufferAndTheDefaultFillsIn) {
    escrever(emTemp(QStringLiteral("c.ini")), "[S]\r\nk=abcdef\r\nu=ação\r\nvazio=\r\n");
    const ClassINI i = ini();
    // tamanho is a buffer size that includes room for a terminator, so a size of 4 holds at most 3
    // characters.
    const auto ler = [&](const char* chave, qint32 tamanho) {
        return i.GetString(QStringLiteral("S"), QString::fromUtf8(chave), QStringLiteral("pad"),
                           tamanho, QStringLiteral("c.ini"));
    };
    EXPECT_EQ(ler("k", 255), QStringLiteral("abcdef"));
    EXPECT_EQ(ler("k", 4), QStringLiteral("abc"));
    // A key that is present but empty reads as empty; only a missing key gives the default.
    EXPECT_EQ(ler("vazio", 255), QString());
    EXPECT_EQ(ler("ausente", 255), QStringLiteral("pad"));
    // The default is cut to the buffer as well: a size of 3 leaves "pa".
    EXPECT_EQ(ler("ausente", 3), QStringLiteral("pa"));
    // No buffer to speak of: the default, not an empty text.
    for (qint32 tamanho : {0, 1, -5}) EXPECT_EQ(ler("k", tamanho), QStringLiteral("pad"));
    // A cut never splits a character.
    EXPECT_EQ(ler("u", 3), QStringLiteral("a"));
    EXPECT_EQ(ler("u", 4), QStringLiteral("aç"));
}

TEST_F(INI, IntegersAsTheSystemReadsThem) {
    escrever(emTemp(QStringLiteral("d.ini")), "[N]\r\na=42\r\nb=-5\r\nc=12abc\r\nd=\r\n");
    const ClassINI i = ini();
    const std::pair<const char*, qint32> casos[] = {
        {"a", 42}, {"b", -5}, {"c", 12}, {"d", -7}, {"ausente", -7}};
    for (const auto& [chave, esperado] : casos)
        EXPECT_EQ(
            i.GetInt(QStringLiteral("N"), QString::fromUtf8(chave), -7, QStringLiteral("d.ini")),
            esperado)
            << chave;
}

// GetLong: a signed decimal, the same in every locale; anything else, or a number that does
// not fit in 32 bits, is an error for the caller, never a silent value.
TEST_F(INI, LongsAreInvariantDecimalsAndOverflowIsAnError) {
    escrever(emTemp(QStringLiteral("e.ini")),
             "[N]\r\nmax=2147483647\r\nmin=-2147483648\r\nmais=+12\r\nvazio=\r\n"
             "acima=2147483648\r\nabaixo=-2147483649\r\nmilhar=1,000\r\nponto=1.000\r\n"
             "fracao=12.5\r\ntexto=abc\r\nhexa=&H10\r\nexpoente=1e3\r\nlongo=123456\r\n");
    const ClassINI i = ini();
    // Each case gives a key, the buffer size it is read with, the value expected when there is no
    // error, and the error number expected (0 for none).
    const struct {
        const char* chave;
        qint16 tamanho;
        qint32 valor;
        long erro;
    } casos[] = {
        {"max", 255, 2147483647, 0},
        {"min", 255, -2147483647 - 1, 0},
        {"mais", 255, 12, 0},
        {"vazio", 255, 99, 0},
        {"ausente", 255, 99, 0},
        {"longo", 4, 123, 0},
        {"longo", 0, 99, 0},
        {"longo", 1, 99, 0},
        {"acima", 255, 0, erros::kEstouro},
        {"abaixo", 255, 0, erros::kEstouro},
        {"milhar", 255, 0, erros::kTiposIncompativeis},
        {"ponto", 255, 0, erros::kTiposIncompativeis},
        {"fracao", 255, 0, erros::kTiposIncompativeis},
        {"texto", 255, 0, erros::kTiposIncompativeis},
        {"hexa", 255, 0, erros::kTiposIncompativeis},
        {"expoente", 255, 0, erros::kTiposIncompativeis},
    };
    // The buffer cuts the text before it is parsed: "123456" with a size of 4 becomes "123". Sizes
    // 0 and 1 give the default 99, as a missing or empty key does.
    for (const auto& c : casos) {
        const ClassINI::Longo r = i.GetLong(QStringLiteral("N"), QString::fromUtf8(c.chave), 99,
                                            c.tamanho, QStringLiteral("e.ini"));
        EXPECT_EQ(r.erro.numero, c.erro) << c.chave << " " << c.tamanho;
        // On error the value is left unchecked; only the error number matters.
        if (!c.erro) {
            EXPECT_EQ(r.valor, c.valor) << c.chave << " " << c.tamanho;
        }
    }
}
