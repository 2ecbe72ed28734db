// vuveruzarav-dados run as a real process on real files: its INI subcommands, its usage errors
// and its messages.

#include "Arquivos.h"
#include "Executavel.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vvz::teste;

namespace {

Execucao dados(const QString& pasta, const QStringList& argumentos) {
    return executarPrograma(QStringLiteral(VVZ_FERRAMENTA_DADOS), pasta, argumentos);
}

}  // namespace

TEST(FerramentaDados, IniSubcommandsWriteAndReadARealFile) {
    QTemporaryDir dir;
    escrever(dir.filePath(QStringLiteral("Config.ini")),
             "; loja\r\n[Geral]\r\n  Nome = \"Casa Azul\" \r\nMaximo=4294967295\r\n");
    const QString arquivo = dir.filePath(QStringLiteral("CONFIG.INI"));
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
    for (const auto& c : casos) {
        const Execucao e = dados(dir.path(), c.argumentos);
        EXPECT_EQ(e.codigo, 0) << c.argumentos.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(e.out, QString::fromUtf8(c.saida));
        EXPECT_EQ(e.err, QString());
    }
    EXPECT_EQ(ler(dir.filePath(QStringLiteral("Config.ini"))),
              QByteArray("; loja\r\n[Geral]\r\nNome=Casa Verde\r\nMaximo=4294967295\r\n"
                         "[Nova]\r\nk=1\r\n"));
    EXPECT_EQ(entradas(dir.path()), QStringList{QStringLiteral("Config.ini")});
}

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
    EXPECT_EQ(entradas(dir.path()), QStringList());

    const Execucao ajuda = dados(dir.path(), {QStringLiteral("--help")});
    EXPECT_EQ(ajuda.codigo, 0);
    for (const char* s : {"ini-ler", "ini-inteiro", "ini-gravar"})
        EXPECT_TRUE(ajuda.out.contains(QString::fromUtf8(s))) << s;
}
