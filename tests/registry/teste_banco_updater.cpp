// The updater's database: its file, the download choices and the duplicate test.

#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "registry/BancoUpdater.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace vvz;
using namespace vvz::teste;

namespace {

class BaseDoUpdater : public ::testing::Test {
protected:
    // criarBancoUpdater reports failure by returning a true value, so ASSERT_FALSE stops here on
    // any error. It creates the file by its bare name, which lands in the temporary folder only
    // because atual has already made that folder current. The file is opened with the password
    // from the loaded settings.
    void SetUp() override {
        config = Configuracao::carregar(dir.path());
        ASSERT_FALSE(criarBancoUpdater(nomeArquivoBanco(), config.senhaBanco()));
        banco = abrirBancoUpdater(config, erro);
        ASSERT_TRUE(banco) << erro.descricao.toStdString();
    }
    // Members are built in declaration order, so dir exists before atual is made from its path.
    // They are destroyed in reverse order, so dir is removed last.
    QTemporaryDir dir;
    // The database is opened by its bare name, in the current directory.
    PastaAtual atual{dir.path()};
    Configuracao config;
    Erro erro;
    // Declared last, so it is closed first at teardown, before atual and dir go.
    std::unique_ptr<motor::Banco> banco;
};

}  // namespace

// The database was created in SetUp with the first password. Reloading the settings after writing
// another one makes the same file refuse to open with kSenhaInvalida. This shows the password is
// read from the ini and is not fixed.
TEST_F(BaseDoUpdater, PasswordIsASetting) {
    escrever(dir.filePath(QStringLiteral("Vuveruzarav.ini")), "[Base]\nSenha=outra\n");
    const Configuracao outra = Configuracao::carregar(dir.path());
    EXPECT_EQ(outra.senhaBanco(), QStringLiteral("outra"));
    EXPECT_FALSE(abrirBancoUpdater(outra, erro));
    EXPECT_EQ(erro.numero, motor::kSenhaInvalida);
}

// Codes follow registration order, so /srv/b/ is 1, /srv/z/ is 2 and /srv/A/ is 3. The expected
// list puts code 3 before code 2, so the order is neither insertion order nor code order.
TEST_F(BaseDoUpdater, LocationsComeOrderedByProgramAndFolder) {
    registrarLocal(dir.path(), 1, QStringLiteral("/srv/b/"));
    registrarLocal(dir.path(), 0, QStringLiteral("/srv/z/"));
    registrarLocal(dir.path(), 0, QStringLiteral("/srv/A/"));
    auto rs = banco->abrirConsulta(consultaLocaisOrdenada(), {}, erro);
    ASSERT_TRUE(rs);
    QStringList linhas;
    for (; !rs->Eof(); rs->MoveNext())
        linhas << QStringLiteral("%1 %2 %3")
                      .arg(rs->campo(QStringLiteral("LOC_PROGRAMA")).toInt())
                      .arg(rs->campo(QStringLiteral("LOC_LOCAL")).toString())
                      .arg(rs->campo(QStringLiteral("LOC_COD")).toInt());
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("0 /srv/A/ 3"), QStringLiteral("0 /srv/z/ 2"),
                                   QStringLiteral("1 /srv/b/ 1")}));
}

TEST_F(BaseDoUpdater, FoldersSortWithTheirBaseLettersCaseIgnored) {
    // The order the locations pane shows them in; stored in another order.
    const QStringList ordem{
        QStringLiteral("/srv/agora/"), QStringLiteral("/srv/Ágora/"), QStringLiteral("/srv/Águas/"),
        QStringLiteral("/srv/Beta/"),  QStringLiteral("/srv/ÇARO/"),  QStringLiteral("/srv/Cobra/"),
        QStringLiteral("/srv/éden/"),  QStringLiteral("/srv/Eva/"),   QStringLiteral("/srv/Zeta/"),
    };
    // Registered from last to first, so insertion order and code order are both the reverse of the
    // expected one. The test passes only if the query really sorts.
    for (int i = ordem.size() - 1; i >= 0; --i) registrarLocal(dir.path(), 0, ordem[i]);
    auto rs = banco->abrirConsulta(consultaLocaisOrdenada(), {}, erro);
    ASSERT_TRUE(rs);
    QStringList lidos;
    for (; !rs->Eof(); rs->MoveNext()) lidos << rs->campo(QStringLiteral("LOC_LOCAL")).toString();
    // Joined into one string each, so a failure prints both whole orders side by side.
    EXPECT_EQ(lidos.join(QLatin1Char(' ')).toStdString(),
              ordem.join(QLatin1Char(' ')).toStdString());
}

TEST_F(BaseDoUpdater, DownloadChoiceIsOneRowPerProgram) {
    auto tabela = banco->abrirTabela(QStringLiteral("TABELA_DOWNLOADS"), erro);
    ASSERT_TRUE(tabela);
    // definirIndice also returns false on success. fEscolhaDownload then looks up rows by program
    // through this index.
    ASSERT_FALSE(tabela->definirIndice(QStringLiteral("ID_DOWNLOAD")));
    EXPECT_FALSE(fEscolhaDownload(*tabela, 2).has_value());
    ASSERT_FALSE(pGravarEscolhaDownload(*tabela, 2, true));
    EXPECT_EQ(fEscolhaDownload(*tabela, 2), std::optional<bool>(true));
    ASSERT_FALSE(pGravarEscolhaDownload(*tabela, 2, false));
    ASSERT_FALSE(pGravarEscolhaDownload(*tabela, 0, true));
    // Program 2 was written twice, and the second write replaced its row rather than adding one,
    // so its choice reads false. Program 0 adds the second row.
    EXPECT_EQ(fEscolhaDownload(*tabela, 2), std::optional<bool>(false));
    EXPECT_EQ(tabela->RecordCount(), 2);

    // ORDER BY 1 puts program 0 first, so row 1 is program 2, and its false choice is stored as 0.
    motor::Resultado r;
    ASSERT_FALSE(banco->consultar(
        QStringLiteral("SELECT DOW_PROGRAMA, DOW_BAIXADO FROM TABELA_DOWNLOADS ORDER BY 1"), {},
        r));
    ASSERT_EQ(r.linhas.size(), 2u);
    EXPECT_EQ(r.linhas[1].value(0).toInt(), 2);
    EXPECT_EQ(r.linhas[1].value(1).toInt(), 0);
}

TEST_F(BaseDoUpdater, DuplicateLocationTest) {
    registrarLocal(dir.path(), 0, QStringLiteral("/srv/Loja d'Água/"));
    registrarLocal(dir.path(), 1, QStringLiteral("/srv/trm/"));
    const struct {
        int programa;
        const char* local;
        qint64 codigo;
        bool duplicado;
    } casos[] = {
        {0, "/srv/Loja d'Água/", 0, true},   // a new row with the same folder
        {0, "/SRV/LOJA D'áGUA/", 0, true},   // folder text compared ignoring case
        {0, "/srv/Loja d'Água/", 1, false},  // the row saved over itself
        {1, "/srv/Loja d'Água/", 0, false},  // another program
        {0, "/srv/outra/", 0, false},
        {0, "/srv/Loja d'Agua/", 0, false},  // another folder: accents still count
        {0, "/srv/loja d'agua/", 0, false},
    };
    for (const auto& c : casos) {
        // Starts as the opposite of the expected answer, so a call that returns without setting
        // the flag fails the check.
        bool duplicado = !c.duplicado;
        ASSERT_FALSE(
            fLocalDuplicado(config, c.programa, QString::fromUtf8(c.local), c.codigo, duplicado));
        EXPECT_EQ(duplicado, c.duplicado) << c.local << " " << c.codigo;
    }
}
