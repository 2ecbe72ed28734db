// The private-profile functions on Windows are the system's own: each row of the golden table is
// replayed through them on a real file, and the project's own reader and writer (which the POSIX
// build uses) are checked against the same row in the same test.

#include "Pastas.h"
#include "TabelaPerfil.h"
#include "platform/PerfilPrivado.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vvz::teste;
namespace plat = vvz::plataforma;

TEST(PerfilPrivadoWin32, TheSystemAndTheOwnReaderAgreeOnEveryRowOfTheGoldenTable) {
    std::vector<std::string> malformadas;
    // The table is looked up beside the test program, so the build must copy referencia.tsv into
    // the test folder; a file that does not open reads as zero rows.
    const auto tabela = lerTabelaPerfil(beiraDoPrograma("referencia.tsv"), malformadas);
    // The message is only streamed when the check fails, so front() is only reached on a list that
    // is not empty.
    EXPECT_TRUE(malformadas.empty()) << malformadas.front();
    ASSERT_GE(tabela.size(), 150u) << "a tabela de referência não foi lida";
    PastaTemporaria dir;
    for (const LinhaPerfil& l : tabela) {
        SCOPED_TRACE("caso " + l.id + " (" + l.operacao + ")");
        // Each row gets its own file, named by its id, so no row sees what another wrote; with no
        // "before" text the file is never created.
        const std::string arquivo = dir.em("caso" + l.id + ".ini");
        if (l.antes) escrever(arquivo, *l.antes);
        // The pure reader and writer take text, so a missing file is given to them as empty
        // content.
        const std::string antes = l.antes.value_or("");

        if (l.operacao == "ler") {
            const std::string r =
                plat::lerTextoPerfil(l.secao, l.chave, l.terceiro, l.tamanho, arquivo);
            EXPECT_EQ(r.size(), l.retorno);
            EXPECT_EQ(r, l.buffer) << "o sistema";
            if (l.antes) {
                EXPECT_EQ(plat::lerTextoPerfilDe(antes, l.secao, l.chave, l.terceiro, l.tamanho),
                          l.buffer)
                    << "o leitor do projeto";
            }
        } else if (l.operacao == "inteiro") {
            // Only "inteiro" rows keep the third field raw, so the default here is the digits as
            // written.
            const auto padrao = std::stoi(*l.terceiro);
            EXPECT_EQ(plat::lerInteiroPerfil(*l.secao, *l.chave, padrao, arquivo), l.retorno)
                << "o sistema";
            EXPECT_EQ(plat::lerInteiroPerfilDe(antes, *l.secao, *l.chave, padrao), l.retorno)
                << "o leitor do projeto";
        } else {
            ASSERT_EQ(l.operacao, "gravar");
            EXPECT_EQ(plat::gravarTextoPerfil(l.secao, l.chave, l.terceiro, arquivo),
                      l.retorno == 1)
                << "o sistema";
            // An empty result from the project's writer is compared as the old content left
            // unchanged.
            if (l.retorno == 1 && l.depois) {
                const auto novo = plat::gravarTextoPerfilEm(antes, l.secao, l.chave, l.terceiro);
                EXPECT_EQ(novo.value_or(antes), *l.depois) << "o gravador do projeto";
            }
        }

        // A write that fails must not leave a file behind, and one that succeeds must leave one.
        const bool existe = std::filesystem::exists(caminhoDe(arquivo));
        ASSERT_EQ(existe, l.depois.has_value());
        if (existe) {
            EXPECT_EQ(ler(arquivo), *l.depois);
        }
    }
}

TEST(PerfilPrivadoWin32, AFolderInTheFilesPlaceGivesTheDefaultAndRefusesTheWrite) {
    PastaTemporaria dir;
    const std::string pasta = dir.em("pasta.ini");
    std::filesystem::create_directory(caminhoDe(pasta));
    EXPECT_EQ(plat::lerTextoPerfil("S", "k", "\"pad\"  ", 256, pasta), "\"pad\"");
    // A buffer of 4 holds three characters and the terminator, so "padrao" comes back as "pad".
    EXPECT_EQ(plat::lerTextoPerfil("S", "k", "padrao", 4, pasta), "pad");
    EXPECT_EQ(plat::lerInteiroPerfil("S", "k", 9, pasta), 9u);
    EXPECT_FALSE(plat::gravarTextoPerfil("S", "k", "v", pasta));
    // The missing folder "nada" must not be created just to hold the file.
    EXPECT_FALSE(plat::gravarTextoPerfil("S", "k", "v", dir.em("nada/x.ini")));
    EXPECT_FALSE(std::filesystem::exists(caminhoDe(dir.em("nada"))));
}
