// The operating-system seam where every system behaves alike: the same tests, on real files,
// for the POSIX build and the Windows one.

#include "Temporaria.h"
#include "platform/Bloqueio.h"
#include "platform/Plataforma.h"

#ifdef _WIN32
#include "Pastas.h"
#endif

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

#include <algorithm>
#include <filesystem>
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

// Builds a mixed-case tree with a non-ASCII folder name and expects every casing of the path to
// open, both through resolverNome and passed as is. The accented letters check that case folding
// reaches past ASCII.
TEST_F(PlataformaComum, NamesAreFoundWhateverTheirCase) {
    std::filesystem::create_directories(caminhoDe(em("Loja/Versões")));
    escrever(em("Loja/Versões/Talvo.exe"), "x");
    for (const char* pedido :
         {"LOJA/VERSÕES/TALVO.EXE", "loja/versões/talvo.EXE", "Loja/Versões/Talvo.exe"}) {
        // Tags any failure below with the casing being tried.
        SCOPED_TRACE(pedido);
        EXPECT_TRUE(plat::abreParaLeitura(plat::resolverNome(em(pedido))));
        EXPECT_TRUE(plat::abreParaLeitura(em(pedido)));
    }
    EXPECT_TRUE(plat::existePasta(em("LOJA/VERSÕES")));
    // The file name matches, but the middle folder does not exist, so the open must fail.
    EXPECT_FALSE(plat::abreParaLeitura(em("LOJA/Novo/TALVO.EXE")));
    // The comparison folds Ç and Ú as well as plain letters.
    EXPECT_TRUE(plat::mesmoNome("AÇÚCAR.EXE", "açúcar.exe"));
    EXPECT_FALSE(plat::mesmoNome("a.exe", "b.exe"));
}

// Files and folders must be told apart: a file is not a folder, a folder does not open for
// reading, and an empty or missing name gives false in both checks.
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

// 3 << 20 is 3 × 1,048,576 = 3,145,728 bytes. The existing target is read-only and is reached
// through another casing.
TEST_F(PlataformaComum, CopyReplacesTheExistingNameWhole) {
    const std::string origem = em("novo.exe");
    const std::string existente = em("Talvo.exe");
    escrever(origem, std::string(3 << 20, 'n'));
    escrever(existente, "velho");
    tornarSomenteLeitura(existente);

    // copiar returns an error code, so false here means success.
    ASSERT_FALSE(plat::copiar(origem, plat::resolverNome(em("TALVO.EXE"))));
    EXPECT_EQ(ler(existente), std::string(3 << 20, 'n'));
    // Exactly two names remain. The original spelling "Talvo.exe" survives the upper-case request,
    // and no temporary or backup from the copy is left.
    EXPECT_EQ(entradas(dir.caminho()), (std::vector<std::string>{"Talvo.exe", "novo.exe"}));

    // A new file takes the name as given.
    ASSERT_FALSE(plat::copiar(origem, em("Outro.EXE")));
    // 3u << 20 matches the 3,145,728 bytes written to the source.
    EXPECT_EQ(ler(em("Outro.EXE")).size(), 3u << 20);
    EXPECT_EQ(entradas(dir.caminho()),
              (std::vector<std::string>{"Outro.EXE", "Talvo.exe", "novo.exe"}));
}

// Two failing copies: a missing source reports no_such_file_or_directory, and a missing
// destination folder reports some error. In both cases the existing destination keeps its old text
// and no file is added.
TEST_F(PlataformaComum, ACopyFromNothingOrIntoNoFolderChangesNothing) {
    const std::string destino = em("TRM.EXE");
    escrever(em("grande.exe"), "novo");
    escrever(destino, "programa antigo");
    EXPECT_EQ(plat::copiar(em("nada.exe"), destino), std::errc::no_such_file_or_directory);
    // EXPECT_TRUE holds because a non-empty error code is returned.
    EXPECT_TRUE(plat::copiar(em("grande.exe"), em("falta/TRM.EXE")));
    EXPECT_EQ(ler(destino), "programa antigo");
    EXPECT_EQ(entradas(dir.caminho()), (std::vector<std::string>{"TRM.EXE", "grande.exe"}));
}

TEST_F(PlataformaComum, WriteReplacesTheContentUnderTheExistingName) {
    const std::string arquivo = em("cookie.txt");
    ASSERT_FALSE(plat::gravar(arquivo, "primeiro"));
    EXPECT_EQ(ler(arquivo), "primeiro");
    // The literal is built with an explicit length of 8, so the embedded NUL and "undo" are kept.
    // It checks that gravar writes the bytes as given rather than stopping at the NUL.
    ASSERT_FALSE(plat::gravar(plat::resolverNome(em("COOKIE.TXT")), std::string("seg\0undo", 8)));
    EXPECT_EQ(ler(arquivo), std::string("seg\0undo", 8));
    // The rewrite kept the single existing entry; no second name or leftover temporary appears.
    EXPECT_EQ(entradas(dir.caminho()), std::vector<std::string>{"cookie.txt"});
    // Unlike gravar and copiar, the sync calls return true on success.
    EXPECT_TRUE(plat::sincronizarPasta(dir.caminho()));
    // Any case of the name reaches the file; a missing file cannot be synced.
    EXPECT_TRUE(plat::sincronizarArquivo(em("COOKIE.TXT")));
    EXPECT_EQ(ler(arquivo), std::string("seg\0undo", 8));
    EXPECT_FALSE(plat::sincronizarArquivo(em("nada.txt")));
}

TEST_F(PlataformaComum, AppendingCreatesThenAddsAtTheEnd) {
    const std::string arquivo = em("Log_Err.txt");
    // The first append creates the file.
    ASSERT_FALSE(plat::acrescentar(arquivo, "um\r\n"));
    ASSERT_FALSE(plat::acrescentar(arquivo, std::string("do\0is", 5)));
    // The result is 9 bytes: 4 from "um\r\n" and 5 from the NUL-bearing part. CR LF is stored
    // untranslated.
    EXPECT_EQ(ler(arquivo), std::string("um\r\ndo\0is", 9));
    // Into a folder that is not there: refused with the system's reason.
    EXPECT_TRUE(plat::acrescentar(em("falta/Log_Err.txt"), "x"));
}

// criarPasta returns an empty error on success and file_exists when the folder is already there.
// It fails when the parent is missing, so it does not make intermediate folders.
TEST_F(PlataformaComum, FoldersAndCurrentDirectory) {
    const std::string nova = em("Nova");
    EXPECT_FALSE(plat::criarPasta(nova));
    EXPECT_TRUE(plat::existePasta(nova));
    EXPECT_EQ(plat::criarPasta(nova), std::errc::file_exists);
    EXPECT_TRUE(plat::criarPasta(em("falta/Nova")));

    // The current directory belongs to the whole process, so it is saved here and restored below;
    // later tests would otherwise resolve relative names against this folder.
    const std::string antes = plat::pastaAtual();
    ASSERT_FALSE(plat::mudarPastaAtual(em("NOVA")));
    // The upper-case "NOVA" was given, so the result is compared with the canonical path of "Nova"
    // through mesmoNome rather than byte for byte.
    EXPECT_TRUE(
        plat::mesmoNome(plat::pastaAtual(), utf8(std::filesystem::canonical(caminhoDe(nova)))))
        << plat::pastaAtual();
    ASSERT_FALSE(plat::mudarPastaAtual(antes));
    // Changing into a missing folder fails with an error.
    EXPECT_TRUE(plat::mudarPastaAtual(em("nada")));
}

// caminhoCompleto joins relative names to the current directory and folds "." and "..". Talvo.exe,
// Outra and MAG.EXE are never created, so the results do not need the files to exist.
TEST_F(PlataformaComum, FullPathsAreResolvedAgainstTheCurrentDirectory) {
    std::filesystem::create_directories(caminhoDe(em("Loja/Versoes")));
    const std::string antes = plat::pastaAtual();
    ASSERT_FALSE(plat::mudarPastaAtual(em("Loja")));
    const std::string loja = plat::pastaAtual();
    const char sep = plat::separador();
    // The parent is the current folder cut at its last separator; for the Loja folder that is the
    // temporary folder itself.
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
    // Expected results from the table above: "./Versoes/../Talvo.exe" folds to Loja/Talvo.exe, a
    // trailing separator is kept, and an empty name stays empty.
    for (const Caso& c : casos) EXPECT_EQ(plat::caminhoCompleto(c.nome), c.esperado) << c.nome;
    ASSERT_FALSE(plat::mudarPastaAtual(antes));
}

// Here excluir returns true on success. A read-only file reached through another casing goes, a
// name that never existed also counts as success, and a folder is refused and stays.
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
    // Matching ignores case and includes the folder "Pasta.Dll", but not the plain file "dll",
    // which has no ".dll" ending. The names are sorted before comparing.
    auto nomes = plat::listar(dir.caminho(), "*.dll");
    std::sort(nomes.begin(), nomes.end());
    EXPECT_EQ(nomes, (std::vector<std::string>{"Pasta.Dll", "Talvo32.DLL", "ex.dll"}));
    // Each ? takes exactly one character; "32" fills the two.
    nomes = plat::listar(dir.caminho(), "TALVO??.dll");
    EXPECT_EQ(nomes, std::vector<std::string>{"Talvo32.DLL"});
    // A missing folder lists nothing rather than failing.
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
    // Table checks: ? needs a character, so "TRM.EXE" misses "TRM?.EXE"; the pattern must cover
    // the whole name, so "a.exe.bak" misses "*.exe"; * matches an empty name; É folds to é.
    for (const auto& c : casos)
        EXPECT_EQ(plat::casaPadrao(c.nome, c.padrao), c.casa) << c.nome << " " << c.padrao;
}

namespace {

using Bloqueio = plat::ArquivoDeBloqueio;
using Resultado = Bloqueio::Resultado;
constexpr auto kCompartilhado = Bloqueio::Modo::compartilhado;
constexpr auto kExclusivo = Bloqueio::Modo::exclusivo;

/// Another process that holds a lock file until it is killed, as a program that crashed.
class OutroProcesso {
public:
    /// True once the process holds the lock.
    bool segurar(const std::string& lock, Bloqueio::Modo modo, const std::string& pasta) {
#ifdef _WIN32
        // The Windows side starts a helper program instead of forking. saida is removed first so
        // that output from an earlier run cannot be mistaken for the new signal.
        const std::string marca = pasta + "/marca", saida = pasta + "/saida";
        escrever(marca, "");
        std::filesystem::remove(caminhoDe(saida));
        // The lock request goes through an environment variable: "e:" or "c:" for the mode, then
        // the path. It is set only around CreateProcessW because the child takes its environment
        // at creation.
        const std::wstring valor = std::wstring(modo == kExclusivo ? L"e:" : L"c:") + largo(lock);
        ::SetEnvironmentVariableW(L"VVZ_ESPERA_BLOQUEIO", valor.c_str());
        // Each path is quoted so names with spaces survive the command line.
        std::wstring linha = L"\"" + largo(beiraDoPrograma("vvz_espera.exe")) + L"\" \"" +
                             largo(marca) + L"\" \"" + largo(saida) + L"\"";
        STARTUPINFOW inicio{};
        inicio.cb = sizeof inicio;
        const bool iniciado = ::CreateProcessW(nullptr, linha.data(), nullptr, nullptr, FALSE, 0,
                                               nullptr, nullptr, &inicio, &processo_);
        ::SetEnvironmentVariableW(L"VVZ_ESPERA_BLOQUEIO", nullptr);
        // Only the process handle is kept; the thread handle is closed at once.
        if (!iniciado) return false;
        ::CloseHandle(processo_.hThread);
        // The helper writes its output only once it holds the lock.
        for (int volta = 0; volta < 3000; ++volta) {
            if (!ler(saida).empty()) return true;
            if (::WaitForSingleObject(processo_.hProcess, 20) == WAIT_OBJECT_0) return false;
        }
        return false;
#else
        (void)pasta;
        // The POSIX side forks a child that takes the lock itself and reports one byte through a
        // pipe: '1' if it got the lock, '0' otherwise. The child then pauses until it is killed.
        int canal[2];
        if (::pipe(canal) != 0) return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            Bloqueio b;
            std::error_code erro;
            const char r = b.obter(lock, modo, erro) == Resultado::obtido ? '1' : '0';
            (void)!::write(canal[1], &r, 1);
            for (;;) ::pause();
        }
        ::close(canal[1]);
        char r = '0';
        // When fork fails, pid_ is not positive and no read is tried.
        const bool lido = pid_ > 0 && ::read(canal[0], &r, 1) == 1;
        ::close(canal[0]);
        return lido && r == '1';
#endif
    }

    /// Ends it at once, with no chance to let go of anything itself.
    void matar() {
#ifdef _WIN32
        // The cleared handle makes a second call, such as the destructor's after an explicit
        // matar, do nothing.
        if (!processo_.hProcess) return;
        ::TerminateProcess(processo_.hProcess, 9);
        ::WaitForSingleObject(processo_.hProcess, INFINITE);
        ::CloseHandle(processo_.hProcess);
        processo_.hProcess = nullptr;
#else
        // Same guard as on Windows: a pid of -1 means there is nothing left to end.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // waitpid reaps the child, so it is fully gone before the test tries the lock again.
        pid_ = -1;
#endif
    }
    ~OutroProcesso() {
        matar();
    }

private:
#ifdef _WIN32
    PROCESS_INFORMATION processo_{};
#else
    pid_t pid_ = -1;
#endif
};

}  // namespace

TEST_F(PlataformaComum, LockFilesAreSharedByManyOrHeldByOneAndTheLastOneOutRemovesThem) {
    const std::string lock = em("base.LDB");
    std::error_code erro;
    Bloqueio a, b, c;
    ASSERT_EQ(a.obter(lock, kCompartilhado, erro), Resultado::obtido) << erro.message();
    EXPECT_TRUE(std::filesystem::exists(caminhoDe(lock)));
    EXPECT_EQ(b.obter(lock, kCompartilhado, erro), Resultado::obtido) << erro.message();
    // Two shared holders keep out an exclusive request.
    EXPECT_EQ(c.obter(lock, kExclusivo, erro), Resultado::ocupado);
    EXPECT_FALSE(c.obtido());
    a.liberar();
    // One shared holder leaving does not remove the file while another remains.
    EXPECT_TRUE(std::filesystem::exists(caminhoDe(lock))) << "another still holds it";
    EXPECT_EQ(c.obter(lock, kExclusivo, erro), Resultado::ocupado);
    // Moved, the lock is still held, by its new owner only.
    Bloqueio movido = std::move(b);
    EXPECT_TRUE(movido.obtido());
    EXPECT_FALSE(b.obtido());
    movido.liberar();
    // The last holder out removes the file.
    EXPECT_FALSE(std::filesystem::exists(caminhoDe(lock)));

    // Held by one, it refuses every other, shared or exclusive; whoever finds it taken reads
    // what its holder wrote there, past the locked byte.
    ASSERT_EQ(c.obter(lock, kExclusivo, erro), Resultado::obtido) << erro.message();
    // A fresh exclusive lock has an empty description.
    EXPECT_EQ(Bloqueio::lerDescricao(lock), "");
    EXPECT_TRUE(c.descrever("atualizando os programas (processo 12)"));
    EXPECT_TRUE(c.descrever("restaurando"));
    // A second descrever replaces the first text rather than adding to it.
    EXPECT_EQ(Bloqueio::lerDescricao(lock), "restaurando");
    EXPECT_EQ(a.obter(lock, kCompartilhado, erro), Resultado::ocupado);
    EXPECT_EQ(a.obter(lock, kExclusivo, erro), Resultado::ocupado);
    // a holds nothing, so it cannot describe the lock.
    EXPECT_FALSE(a.descrever("não é dele"));
    c.liberar();
    // Once the file is gone, lerDescricao gives an empty string.
    EXPECT_EQ(Bloqueio::lerDescricao(lock), "");
    EXPECT_FALSE(std::filesystem::exists(caminhoDe(lock)));
    EXPECT_EQ(a.obter(lock, kCompartilhado, erro), Resultado::obtido) << erro.message();
    // A second take by the same object lets go of the first.
    EXPECT_EQ(a.obter(lock, kExclusivo, erro), Resultado::obtido) << erro.message();
    a.liberar();
    // After every release, nothing is left in the folder.
    EXPECT_EQ(entradas(dir.caminho()), std::vector<std::string>{});

    // A lock file that cannot be made is a failure, with the system's reason.
    EXPECT_EQ(a.obter(em("sem pasta/base.LDB"), kCompartilhado, erro), Resultado::falhou);
    EXPECT_TRUE(erro);
    // After a failure, the object holds nothing.
    EXPECT_FALSE(a.obtido());
}

// Each mode is held by a separate process. An exclusive request is always refused, and a shared
// one is granted only when the other process holds a shared lock.
TEST_F(PlataformaComum, ALockHeldByAnotherProcessIsLetGoWhenItEnds) {
    const std::string lock = em("base.LDB");
    std::error_code erro;
    for (const auto modo : {kCompartilhado, kExclusivo}) {
        SCOPED_TRACE(modo == kExclusivo ? "exclusive" : "shared");
        OutroProcesso outro;
        ASSERT_TRUE(outro.segurar(lock, modo, dir.caminho()));
        Bloqueio meu;
        EXPECT_EQ(meu.obter(lock, kExclusivo, erro), Resultado::ocupado);
        EXPECT_EQ(meu.obter(lock, kCompartilhado, erro),
                  modo == kExclusivo ? Resultado::ocupado : Resultado::obtido);
        meu.liberar();
        // Letting go of the shared hold in this process does not remove a file that the other
        // process still holds.
        EXPECT_TRUE(std::filesystem::exists(caminhoDe(lock))) << "the other still holds it";
        // The holder is killed without releasing its lock, as a program that crashed.
        outro.matar();
        // The system let go of the dead holder's lock; the file it left is taken, and removed
        // by its last holder.
        ASSERT_EQ(meu.obter(lock, kExclusivo, erro), Resultado::obtido) << erro.message();
        meu.liberar();
        EXPECT_FALSE(std::filesystem::exists(caminhoDe(lock)));
    }
}
