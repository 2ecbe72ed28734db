// The private-profile reader and writer against the golden table made with the real functions
// (tools/ini-referencia): every row is replayed on a real file, and the result, the buffer and
// the file's bytes afterwards must be the same. A file the write must leave alone keeps its
// very inode: it was not rewritten, not even with the same bytes.

#include "Arquivos.h"
#include "TabelaPerfil.h"
#include "platform/PerfilPrivado.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace vvz::teste;
namespace plat = vvz::plataforma;

namespace {

using Linha = LinhaPerfil;

std::vector<Linha> lerTabela() {
    std::vector<std::string> malformadas;
    auto tabela = lerTabelaPerfil(
        QFile::encodeName(caminhoDeDados(QStringLiteral("ini/referencia.tsv"))).toStdString(),
        malformadas);
    for (const std::string& texto : malformadas) ADD_FAILURE() << "linha malformada: " << texto;
    return tabela;
}

ino_t inode(const std::string& caminho) {
    struct stat st {};
    return ::stat(caminho.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST(PerfilPrivado, EveryRowOfTheGoldenTable) {
    const std::vector<Linha> tabela = lerTabela();
    ASSERT_GE(tabela.size(), 150u) << "a tabela de referência não foi lida";
    QTemporaryDir dir;
    for (const Linha& l : tabela) {
        SCOPED_TRACE("caso " + l.id + " (" + l.operacao + ")");
        const std::string arquivo =
            dir.filePath(QStringLiteral("caso%1.ini").arg(QString::fromStdString(l.id)))
                .toStdString();
        if (l.antes) escrever(QString::fromStdString(arquivo), QByteArray::fromStdString(*l.antes));
        const ino_t antes = inode(arquivo);

        if (l.operacao == "ler") {
            const std::string r =
                plat::lerTextoPerfil(l.secao, l.chave, l.terceiro, l.tamanho, arquivo);
            EXPECT_EQ(r.size(), l.retorno);
            EXPECT_EQ(r, l.buffer);
            // The pure reading on the content gives the same.
            EXPECT_EQ(plat::lerTextoPerfilDe(l.antes.value_or(""), l.secao, l.chave, l.terceiro,
                                             l.tamanho),
                      l.buffer);
        } else if (l.operacao == "inteiro") {
            EXPECT_EQ(plat::lerInteiroPerfil(*l.secao, *l.chave, std::stoi(*l.terceiro), arquivo),
                      l.retorno);
        } else {
            ASSERT_EQ(l.operacao, "gravar");
            EXPECT_EQ(plat::gravarTextoPerfil(l.secao, l.chave, l.terceiro, arquivo),
                      l.retorno == 1);
        }

        const bool existe = QFile::exists(QString::fromStdString(arquivo));
        ASSERT_EQ(existe, l.depois.has_value());
        if (!existe) continue;
        EXPECT_EQ(ler(QString::fromStdString(arquivo)).toStdString(), *l.depois);
        if (l.antes == l.depois) {
            EXPECT_EQ(inode(arquivo), antes) << "o arquivo foi regravado";
        }
    }
    // Nothing but the cases' own files: no temporary copy left behind by a write.
    for (const QString& nome : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(nome.startsWith(QStringLiteral("caso")) &&
                    nome.endsWith(QStringLiteral(".ini")))
            << nome.toStdString();
}

TEST(PerfilPrivado, FileNamesAndLatinLettersMatchIgnoringCase) {
    QTemporaryDir dir;
    escrever(dir.filePath(QStringLiteral("Config.ini")), "[Seção]\r\nAção=sim\r\n");
    const std::string pedido = dir.filePath(QStringLiteral("CONFIG.INI")).toStdString();
    EXPECT_EQ(plat::lerTextoPerfil("SEÇÃO", "ação", "não", 256, pedido), "sim");

    // The existing file is written, never a second one that differs only in case.
    EXPECT_TRUE(plat::gravarTextoPerfil("seção", "AÇÃO", "talvez", pedido));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Config.ini")});
    EXPECT_EQ(ler(dir.filePath(QStringLiteral("Config.ini"))),
              QByteArray("[Seção]\r\nAção=talvez\r\n"));
}

TEST(PerfilPrivado, AFileThatCannotBeReadOrWrittenFails) {
    QTemporaryDir dir;
    // A folder in the file's place: the read gives the default as given, quotes and all (the
    // home platform copies it straight when the file does not open), and the write fails.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta.ini")));
    const std::string pasta = dir.filePath(QStringLiteral("pasta.ini")).toStdString();
    EXPECT_EQ(plat::lerTextoPerfil("S", "k", "\"pad\"  ", 256, pasta), "\"pad\"");
    EXPECT_EQ(plat::lerTextoPerfil("S", "k", "padrao", 4, pasta), "pad");
    EXPECT_EQ(plat::lerInteiroPerfil("S", "k", 9, pasta), 9u);
    EXPECT_FALSE(plat::gravarTextoPerfil("S", "k", "v", pasta));

    // A folder that does not exist: nothing is created.
    const std::string semPasta = dir.filePath(QStringLiteral("nada/x.ini")).toStdString();
    EXPECT_FALSE(plat::gravarTextoPerfil("S", "k", "v", semPasta));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("nada"))).exists());

    // A read-only folder: the old file stays whole.
    if (::geteuid() != 0) {
        const QString ro = dir.filePath(QStringLiteral("ro"));
        ASSERT_TRUE(QDir().mkdir(ro));
        escrever(ro + QStringLiteral("/x.ini"), "[S]\r\nk=1\r\n");
        ASSERT_EQ(::chmod(ro.toUtf8().constData(), 0555), 0);
        EXPECT_FALSE(
            plat::gravarTextoPerfil("S", "k", "2", (ro + QStringLiteral("/x.ini")).toStdString()));
        EXPECT_EQ(ler(ro + QStringLiteral("/x.ini")), QByteArray("[S]\r\nk=1\r\n"));
        ::chmod(ro.toUtf8().constData(), 0755);
    }
}
