// The operating-system seam where every system behaves alike: the same tests, on real files,
// for the POSIX build and the Windows one.

#include "Temporaria.h"
#include "platform/Plataforma.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vvz::teste;
namespace plat = vvz::plataforma;

namespace {

class PlataformaComum : public ::testing::Test {
protected:
    PastaTemporaria dir;
    std::string em(const std::string& nome) const { return dir.em(nome); }
};

}  // namespace

TEST_F(PlataformaComum, NamesAreFoundWhateverTheirCase) {
    std::filesystem::create_directories(caminhoDe(em("Loja/Versões")));
    escrever(em("Loja/Versões/Talvo.exe"), "x");
    for (const char* pedido :
         {"LOJA/VERSÕES/TALVO.EXE", "loja/versões/talvo.EXE", "Loja/Versões/Talvo.exe"}) {
        SCOPED_TRACE(pedido);
        EXPECT_TRUE(plat::abreParaLeitura(plat::resolverNome(em(pedido))));
        EXPECT_TRUE(plat::abreParaLeitura(em(pedido)));
    }
    EXPECT_TRUE(plat::existePasta(em("LOJA/VERSÕES")));
    EXPECT_FALSE(plat::abreParaLeitura(em("LOJA/Novo/TALVO.EXE")));
    EXPECT_TRUE(plat::mesmoNome("AÇÚCAR.EXE", "açúcar.exe"));
    EXPECT_FALSE(plat::mesmoNome("a.exe", "b.exe"));
}

TEST_F(PlataformaComum, FolderAndFileTests) {
    escrever(em("Arquivo.txt"), "abc");
    std::filesystem::create_directory(caminhoDe(em("Pasta")));
    EXPECT_TRUE(plat::existePasta(dir.caminho()));
    EXPECT_TRUE(plat::existePasta(em("PASTA")));
    EXPECT_FALSE(plat::existePasta(em("Arquivo.txt")));
    EXPECT_FALSE(plat::existePasta(""));
    EXPECT_FALSE(plat::existePasta(em("nada")));

    EXPECT_TRUE(plat::abreParaLeitura(em("ARQUIVO.TXT")));
    EXPECT_FALSE(plat::abreParaLeitura(em("Pasta")));
    EXPECT_FALSE(plat::abreParaLeitura(em("nada.txt")));
    EXPECT_FALSE(plat::abreParaLeitura(""));
}

TEST_F(PlataformaComum, CopyReplacesTheExistingNameWhole) {
    const std::string origem = em("novo.exe");
    const std::string existente = em("Talvo.exe");
    escrever(origem, std::string(3 << 20, 'n'));
    escrever(existente, "velho");
    tornarSomenteLeitura(existente);

    ASSERT_FALSE(plat::copiar(origem, plat::resolverNome(em("TALVO.EXE"))));
    EXPECT_EQ(ler(existente), std::string(3 << 20, 'n'));
    EXPECT_EQ(entradas(dir.caminho()), (std::vector<std::string>{"Talvo.exe", "novo.exe"}));

    // A new file takes the name as given.
    ASSERT_FALSE(plat::copiar(origem, em("Outro.EXE")));
    EXPECT_EQ(ler(em("Outro.EXE")).size(), 3u << 20);
    EXPECT_EQ(entradas(dir.caminho()),
              (std::vector<std::string>{"Outro.EXE", "Talvo.exe", "novo.exe"}));
}

TEST_F(PlataformaComum, ACopyFromNothingOrIntoNoFolderChangesNothing) {
    const std::string destino = em("TRM.EXE");
    escrever(em("grande.exe"), "novo");
    escrever(destino, "programa antigo");
    EXPECT_EQ(plat::copiar(em("nada.exe"), destino), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(plat::copiar(em("grande.exe"), em("falta/TRM.EXE")));
    EXPECT_EQ(ler(destino), "programa antigo");
    EXPECT_EQ(entradas(dir.caminho()), (std::vector<std::string>{"TRM.EXE", "grande.exe"}));
}

TEST_F(PlataformaComum, WriteReplacesTheContentUnderTheExistingName) {
    const std::string arquivo = em("cookie.txt");
    ASSERT_FALSE(plat::gravar(arquivo, "primeiro"));
    EXPECT_EQ(ler(arquivo), "primeiro");
    ASSERT_FALSE(plat::gravar(plat::resolverNome(em("COOKIE.TXT")), std::string("seg\0undo", 8)));
    EXPECT_EQ(ler(arquivo), std::string("seg\0undo", 8));
    EXPECT_EQ(entradas(dir.caminho()), std::vector<std::string>{"cookie.txt"});
    EXPECT_TRUE(plat::sincronizarPasta(dir.caminho()));
}

TEST_F(PlataformaComum, FoldersAndCurrentDirectory) {
    const std::string nova = em("Nova");
    EXPECT_FALSE(plat::criarPasta(nova));
    EXPECT_TRUE(plat::existePasta(nova));
    EXPECT_EQ(plat::criarPasta(nova), std::errc::file_exists);
    EXPECT_TRUE(plat::criarPasta(em("falta/Nova")));

    const std::string antes = plat::pastaAtual();
    ASSERT_FALSE(plat::mudarPastaAtual(em("NOVA")));
    EXPECT_TRUE(
        plat::mesmoNome(plat::pastaAtual(), utf8(std::filesystem::canonical(caminhoDe(nova)))))
        << plat::pastaAtual();
    ASSERT_FALSE(plat::mudarPastaAtual(antes));
    EXPECT_TRUE(plat::mudarPastaAtual(em("nada")));
}

TEST_F(PlataformaComum, FullPathsAreResolvedAgainstTheCurrentDirectory) {
    std::filesystem::create_directories(caminhoDe(em("Loja/Versoes")));
    const std::string antes = plat::pastaAtual();
    ASSERT_FALSE(plat::mudarPastaAtual(em("Loja")));
    const std::string loja = plat::pastaAtual();
    const char sep = plat::separador();
    const std::string pai = loja.substr(0, loja.find_last_of(sep));
    struct Caso {
        std::string nome, esperado;
    } casos[] = {
        {"Talvo.exe", loja + sep + "Talvo.exe"},
        {std::string(".") + sep + "Versoes" + sep + ".." + sep + "Talvo.exe",
         loja + sep + "Talvo.exe"},
        {std::string("..") + sep + "Outra" + sep + "x.ini", pai + sep + "Outra" + sep + "x.ini"},
        {std::string("Versoes") + sep, loja + sep + "Versoes" + sep},
        {loja + sep + "." + sep + "MAG.EXE", loja + sep + "MAG.EXE"},
        {"", ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(plat::caminhoCompleto(c.nome), c.esperado) << c.nome;
    ASSERT_FALSE(plat::mudarPastaAtual(antes));
}

TEST_F(PlataformaComum, DeletionResetsTheAttributesOfAFileNotInUse) {
    escrever(em("Somente.txt"), "a");
    tornarSomenteLeitura(em("Somente.txt"));
    EXPECT_TRUE(plat::excluir(plat::resolverNome(em("SOMENTE.TXT"))));
    EXPECT_TRUE(entradas(dir.caminho()).empty());
    EXPECT_TRUE(plat::excluir(em("nunca-existiu")));
    EXPECT_FALSE(plat::excluir(dir.caminho()));
    EXPECT_TRUE(plat::existePasta(dir.caminho()));
}

TEST_F(PlataformaComum, ListingByPatternIgnoresCase) {
    for (const char* nome : {"Talvo32.DLL", "ex.dll", "leia.txt", "dll"}) escrever(em(nome), "x");
    std::filesystem::create_directory(caminhoDe(em("Pasta.Dll")));
    auto nomes = plat::listar(dir.caminho(), "*.dll");
    std::sort(nomes.begin(), nomes.end());
    EXPECT_EQ(nomes, (std::vector<std::string>{"Pasta.Dll", "Talvo32.DLL", "ex.dll"}));
    nomes = plat::listar(dir.caminho(), "TALVO??.dll");
    EXPECT_EQ(nomes, std::vector<std::string>{"Talvo32.DLL"});
    EXPECT_TRUE(plat::listar(em("nada"), "*").empty());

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
