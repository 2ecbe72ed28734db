// vuveruzarav-dados run as a real process on real files: its INI subcommands, its usage errors
// and its messages.

#include "Arquivos.h"
#include "Executavel.h"
#include "Marca.h"
#include "engine/Banco.h"
#include "engine/Odbc.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vvz::teste;

namespace {

// Runs the program whose path the VVZ_FERRAMENTA_DADOS macro names, handing the folder on to
// executarPrograma; later tests pass file names relative to that folder. The environment defaults
// to this process's own, so only a run that needs a changed one passes it.
Execucao dados(const QString& pasta, const QStringList& argumentos,
               const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment()) {
    return executarPrograma(QStringLiteral(VVZ_FERRAMENTA_DADOS), pasta, argumentos, ambiente);
}

}  // namespace

TEST(FerramentaDados, IniSubcommandsWriteAndReadARealFile) {
    // The file is written as Config.ini with a comment line, CR LF endings, a padded key and a
    // quoted value with a trailing space, so a read has to trim and unquote to give "Casa Azul".
    QTemporaryDir dir;
    escrever(dir.filePath(QStringLiteral("Config.ini")),
             "; loja\r\n[Geral]\r\n  Nome = \"Casa Azul\" \r\nMaximo=4294967295\r\n");
    // The cases name the file CONFIG.INI; the final checks show that the reads and writes reached
    // Config.ini and that no second file was made.
    const QString arquivo = dir.filePath(QStringLiteral("CONFIG.INI"));
    // Each case holds the arguments and the exact standard output. Every case must also exit 0
    // with empty standard error.
    const struct {
        QStringList argumentos;
        const char* saida;
    } casos[] = {
        {{QStringLiteral("ini-ler"), arquivo, QStringLiteral("geral"), QStringLiteral("NOME")},
         "Casa Azul\n"},
        {{QStringLiteral("ini-ler"), arquivo, QStringLiteral("Geral"), QStringLiteral("Falta")},
         "\n"},
        {{QStringLiteral("ini-ler"), arquivo, QStringLiteral("Geral"), QStringLiteral("Falta"),
          QStringLiteral("padrão")},
         "padrão\n"},
        {{QStringLiteral("ini-inteiro"), arquivo, QStringLiteral("Geral"), QStringLiteral("Maximo"),
          QStringLiteral("0")},
         "-1\n"},
        {{QStringLiteral("ini-inteiro"), arquivo, QStringLiteral("Geral"), QStringLiteral("Falta"),
          QStringLiteral("-2147483648")},
         "-2147483648\n"},
        // The write keeps the key's spelling and the comment, and rewrites in CR LF.
        {{QStringLiteral("ini-gravar"), arquivo, QStringLiteral("GERAL"), QStringLiteral("nome"),
          QStringLiteral("Casa Verde")},
         ""},
        {{QStringLiteral("ini-gravar"), arquivo, QStringLiteral("Nova"), QStringLiteral("k"),
          QStringLiteral("1")},
         ""},
    };
    // The cases run in order and share one file, so the reads see the original content and the
    // writes build on each other.
    for (const auto& c : casos) {
        const Execucao e = dados(dir.path(), c.argumentos);
        // The joined arguments label the failing case in the test report.
        EXPECT_EQ(e.codigo, 0) << c.argumentos.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(e.out, QString::fromUtf8(c.saida));
        EXPECT_EQ(e.err, QString());
    }
    // After both writes, the Nome line has lost its padding and quotes and kept the file's
    // spelling rather than the argument's "nome". Maximo, still 4294967295, is left as written
    // even though ini-inteiro reads it back as -1 (2^32-1 wrapped to a signed 32-bit value). The
    // new section goes at the end.
    EXPECT_EQ(ler(dir.filePath(QStringLiteral("Config.ini"))),
              QByteArray("; loja\r\n[Geral]\r\nNome=Casa Verde\r\nMaximo=4294967295\r\n"
                         "[Nova]\r\nk=1\r\n"));
    // Only the one file is left: no temporary or backup entry, and no CONFIG.INI beside it.
    EXPECT_EQ(entradas(dir.path()), QStringList{QStringLiteral("Config.ini")});
}

// Only the start of standard error is compared, so longer usage text may follow. Standard output
// must stay empty in every case. Usage errors exit 2; the failed write into a missing folder exits
// 1.
TEST(FerramentaDados, UsageErrorsAndFailuresGoToStderr) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("a.ini"));
    const struct {
        QStringList argumentos;
        int codigo;
        const char* inicio;
    } casos[] = {
        {{}, 2, "Uso: vuveruzarav-dados"},
        {{QStringLiteral("nada")}, 2, "erro: subcomando desconhecido: nada\n"},
        {{QStringLiteral("ini-ler"), arquivo, QStringLiteral("S")},
         2,
         "erro: uso: vuveruzarav-dados ini-ler CAMINHO SECAO CHAVE [PADRAO]\n"},
        {{QStringLiteral("ini-gravar"), arquivo, QStringLiteral("S"), QStringLiteral("k")},
         2,
         "erro: uso: vuveruzarav-dados ini-gravar"},
        {{QStringLiteral("ini-inteiro"), arquivo, QStringLiteral("S"), QStringLiteral("k"),
          QStringLiteral("12x")},
         2,
         "erro: padrão não é um número inteiro de 32 bits: 12x\n"},
        {{QStringLiteral("ini-inteiro"), arquivo, QStringLiteral("S"), QStringLiteral("k"),
          QStringLiteral("2147483648")},
         2,
         "erro: padrão não é um número inteiro de 32 bits"},
        {{QStringLiteral("ini-gravar"), dir.filePath(QStringLiteral("falta/a.ini")),
          QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")},
         1,
         "erro: não foi possível gravar em "},
    };
    for (const auto& c : casos) {
        const Execucao e = dados(dir.path(), c.argumentos);
        EXPECT_EQ(e.codigo, c.codigo) << c.argumentos.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(e.err.startsWith(QString::fromUtf8(c.inicio))) << e.err.toStdString();
        EXPECT_EQ(e.out, QString());
    }
    // None of the failing runs created a.ini or anything else in the folder.
    EXPECT_EQ(entradas(dir.path()), QStringList());

    // Unlike the bare run, which exits 2, --help exits 0 and writes its text to standard output,
    // naming each INI subcommand.
    const Execucao ajuda = dados(dir.path(), {QStringLiteral("--help")});
    EXPECT_EQ(ajuda.codigo, 0);
    for (const char* s : {"ini-ler", "ini-inteiro", "ini-gravar"})
        EXPECT_TRUE(ajuda.out.contains(QString::fromUtf8(s))) << s;
}

// A connection whose DRIVER names a library file is refused at both points: when vincular stores
// it and when definir reads it back from a link already stored.
TEST(FerramentaDados, ADriverNamedByPathIsNeitherLinkedNorLoadedByADefinition) {
    QTemporaryDir dir;
    const QString senha = QStringLiteral("segredo");
    // The "server": a file reached through the SQLite3 ODBC driver, a registered one.
    const QString servidor =
        QStringLiteral("DRIVER=SQLite3;Database=") + dir.filePath(QStringLiteral("servidor.db"));
    {
        // The block closes this session before the tool opens the same server file.
        vvz::Erro erro;
        auto s = vvz::motor::abrirOdbc(servidor, erro);
        // The test is skipped, not failed, when the driver cannot be opened.
        if (!s) GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
        ASSERT_FALSE(s->executar(
            QStringLiteral("CREATE TABLE tabela_config (MINHA_UN INTEGER, Versao VARCHAR(20))"),
            {}));
        ASSERT_FALSE(
            s->executar(QStringLiteral("INSERT INTO tabela_config VALUES (7, '9.1')"), {}));
    }
    const QString frente = dir.filePath(QStringLiteral("frente.mdb"));
    // The front file starts empty under the password that every run below passes with --senha.
    ASSERT_FALSE(vvz::motor::criarArquivo(frente, senha, {}));
    Marca marca;
    // Every run gets the password flag appended and uses the environment from marca.
    const auto rodar = [&](QStringList argumentos) {
        argumentos << QStringLiteral("--senha") << senha;
        return dados(dir.path(), argumentos, marca.ambiente());
    };

    // A registered driver links and defines as before.
    const Execucao vinculo =
        rodar({QStringLiteral("vincular"), frente, QStringLiteral("TABELA_CONFIG"), servidor,
               QStringLiteral("tabela_config")});
    // vincular stores in the front file a link named TABELA_CONFIG to the server's tabela_config.
    ASSERT_EQ(vinculo.codigo, 0) << vinculo.err.toStdString();
    // definir reads the configuration through that link, so MinhaUN 7 comes from the row inserted
    // on the server.
    const Execucao definida = rodar({QStringLiteral("definir"), frente});
    ASSERT_EQ(definida.codigo, 0) << definida.err.toStdString();
    EXPECT_TRUE(definida.out.contains(QStringLiteral("estado\tMinhaUN\t7\n")))
        << definida.out.toStdString();

    // The library by path: refused when linked...
    const QString alheia = QStringLiteral("DRIVER=%1;Database=%2")
                               .arg(Marca::biblioteca(), dir.filePath(QStringLiteral("x")));
    // Linking the same table through the library path must fail, with the error naming the DRIVER
    // key.
    const Execucao recusada = rodar({QStringLiteral("vincular"), frente, QStringLiteral("OUTRA"),
                                     alheia, QStringLiteral("tabela_config")});
    EXPECT_NE(recusada.codigo, 0);
    EXPECT_TRUE(recusada.err.contains(QStringLiteral("DRIVER"))) << recusada.err.toStdString();

    // ...and when the stored link of the configuration table names it, the definition fails;
    // so it does when the link repeats a key (the driver would take the last, the layer read
    // the first).
    const struct {
        // Each case pairs a connection with the key its error message must name.
        QString conexao;
        const char* chave;
    } casos[] = {{alheia, "DRIVER"}, {servidor + QStringLiteral(";UID=a;uid=b"), "uid"}};
    // Each case writes the stored link straight into _vvz_vinculos, with the ODBC; prefix, so
    // vincular's refusal is not involved.
    for (const auto& c : casos) {
        {
            vvz::Erro erro;
            // The block closes this handle before the tool opens the front file.
            auto banco = vvz::motor::abrirArquivo(frente, senha, erro);
            ASSERT_TRUE(banco) << erro.descricao.toStdString();
            ASSERT_FALSE(banco->executar(QStringLiteral("UPDATE _vvz_vinculos SET conexao = ? "
                                                        "WHERE nome = 'TABELA_CONFIG'"),
                                         {QStringLiteral("ODBC;") + c.conexao}));
        }
        // definir must fail, name the offending key, and print no MinhaUN state line.
        const Execucao definicao = rodar({QStringLiteral("definir"), frente});
        EXPECT_NE(definicao.codigo, 0) << c.chave << " " << definicao.out.toStdString();
        EXPECT_TRUE(definicao.err.contains(QString::fromLatin1(c.chave)))
            << definicao.err.toStdString();
        EXPECT_FALSE(definicao.out.contains(QStringLiteral("estado\tMinhaUN")));
    }
    // Checked once, after all the runs of this test.
    EXPECT_FALSE(marca.deixada());
}
