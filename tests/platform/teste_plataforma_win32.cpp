// The Windows side of the operating-system seam, where it differs from POSIX: in use is a
// sharing violation, the swap is the system's replace call, programs start through the shell's
// verbs, the URL cache is the system's, and the version reader is checked against the system's
// version functions on programs the build made with the resource compiler.

#include "Pastas.h"
#include "platform/FormatoExecutavel.h"
#include "platform/Plataforma.h"
#include "platform/VersaoPE.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace vvz::teste;
namespace plat = vvz::plataforma;

namespace {

class PlataformaWin32 : public ::testing::Test {
protected:
    PastaTemporaria dir;
    std::string em(const std::string& nome) const { return dir.em(nome); }
};

/// A handle on the file that shares nothing but reading, as a program that has it open.
HANDLE abrirSemCompartilhar(const std::string& arquivo) {
    return ::CreateFileW(largo(arquivo).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

/// Polls until the process ends; false when it is still running after a minute (the helper
/// ends by itself once its mark is gone).
bool esperarFim(int pid, int* codigo = nullptr) {
    for (int volta = 0; volta < 3000; ++volta) {
        if (plat::processoTerminou(pid, codigo)) return true;
        ::Sleep(20);
    }
    return false;
}

std::vector<std::string> linhas(const std::string& texto);

/// Polls until the helper has written its output whole (its folder and `n` arguments); what it
/// wrote, or what there is after a minute.
std::vector<std::string> esperarSaida(const std::string& arquivo, std::size_t n) {
    for (int volta = 0; volta < 3000; ++volta) {
        const auto r = linhas(ler(arquivo));
        if (r.size() > n) return r;
        ::Sleep(20);
    }
    return linhas(ler(arquivo));
}

std::vector<std::string> linhas(const std::string& texto) {
    std::vector<std::string> r;
    std::string atual;
    for (char c : texto) {
        if (c == '\n') {
            r.push_back(atual);
            atual.clear();
        } else {
            atual += c;
        }
    }
    return r;
}

}  // namespace

TEST_F(PlataformaWin32, InUseIsAnOpenForWritingRefused) {
    const std::string livre = em("livre.dll"), aberto = em("aberto.mdb"),
                      somenteLeitura = em("somente.dll");
    for (const std::string& f : {livre, aberto, somenteLeitura}) escrever(f, "conteudo");
    ::SetFileAttributesW(largo(somenteLeitura).c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE h = abrirSemCompartilhar(aberto);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);

    EXPECT_FALSE(plat::emUso(livre));
    EXPECT_FALSE(plat::emUso(em("nada.dll")));
    EXPECT_FALSE(plat::emUso(dir.caminho()));
    EXPECT_TRUE(plat::emUso(aberto));
    EXPECT_TRUE(plat::emUso(em("ABERTO.MDB")));
    EXPECT_TRUE(plat::emUso(somenteLeitura));
    EXPECT_FALSE(plat::emUso(somenteLeitura, plat::SomenteLeitura::ignorar));
    const auto exame = plat::examinar(aberto, plat::ArquivosAbertos::capturar());
    EXPECT_TRUE(exame.abre);
    EXPECT_TRUE(exame.emUso);
    // A read-only file that another holds open is in use even when read-only is ignored.
    HANDLE leitor = abrirSemCompartilhar(somenteLeitura);
    ASSERT_NE(leitor, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(plat::emUso(somenteLeitura, plat::SomenteLeitura::ignorar));
    ::CloseHandle(leitor);

    // Deletion refuses a file in use and leaves it whole; a read-only one goes.
    EXPECT_FALSE(plat::excluir(aberto));
    EXPECT_EQ(ler(aberto), "conteudo");
    EXPECT_TRUE(plat::excluir(somenteLeitura));
    EXPECT_FALSE(std::filesystem::exists(caminhoDe(somenteLeitura)));

    ::CloseHandle(h);
    EXPECT_FALSE(plat::emUso(aberto));
    EXPECT_TRUE(plat::excluir(aberto));
}

TEST_F(PlataformaWin32, ARunningProgramIsInUseAndItsEndIsSeen) {
    const std::string programa = em("TALVO.EXE"), marca = em("rodando"), saida = em("saida.txt");
    ASSERT_TRUE(std::filesystem::copy_file(caminhoDe(beiraDoPrograma("vvz_espera.exe")),
                                           caminhoDe(programa)));
    escrever(marca, "");
    std::filesystem::create_directory(caminhoDe(em("Pasta com espaço")));
    const std::vector<std::string> argumentos{marca,     saida, "com espaço", "aspas\"meio",
                                              "barra\\", "",    "\\\\srv\\x", "fim\\\"aspas"};
    int pid = -1;
    ASSERT_FALSE(plat::iniciar(programa, argumentos, em("Pasta com espaço"), pid));
    ASSERT_GT(pid, 0);
    // Every argument arrives whole, in the folder given.
    const auto recebido = esperarSaida(saida, argumentos.size() - 2);
    ASSERT_EQ(recebido.size(), argumentos.size() - 1);
    EXPECT_TRUE(plat::emUso(em("talvo.exe")));
    EXPECT_FALSE(plat::excluir(programa));
    EXPECT_FALSE(plat::processoTerminou(pid));
    EXPECT_TRUE(plat::mesmoNome(recebido[0], em("Pasta com espaço")));
    for (std::size_t i = 2; i < argumentos.size(); ++i) EXPECT_EQ(recebido[i - 1], argumentos[i]);

    std::filesystem::remove(caminhoDe(marca));
    ASSERT_TRUE(esperarFim(pid));
    EXPECT_TRUE(plat::processoTerminou(pid));
    EXPECT_FALSE(plat::emUso(programa));
    EXPECT_TRUE(plat::excluir(programa));
}

TEST_F(PlataformaWin32, TheElevatedStartKeepsTheProcessToWaitFor) {
    const std::string programa = em("MAG110124.EXE"), marca = em("rodando"),
                      saida = em("saida.txt");
    ASSERT_TRUE(std::filesystem::copy_file(caminhoDe(beiraDoPrograma("vvz_espera.exe")),
                                           caminhoDe(programa)));
    escrever(marca, "");
    int pid = -1;
    ASSERT_FALSE(plat::iniciarElevado(programa, {marca, saida, "/admin"}, dir.caminho(), pid));
    ASSERT_GT(pid, 0);
    const auto recebido = esperarSaida(saida, 1);
    EXPECT_FALSE(plat::processoTerminou(pid));
    std::filesystem::remove(caminhoDe(marca));
    int codigo = -2;
    EXPECT_TRUE(esperarFim(pid, &codigo));
    EXPECT_EQ(codigo, 0);
    ASSERT_EQ(recebido.size(), 2u);
    EXPECT_TRUE(plat::mesmoNome(recebido[0], dir.caminho()));
    EXPECT_EQ(recebido[1], "/admin");
    // A process that is not ours has nothing to wait for, and no status.
    EXPECT_TRUE(plat::processoTerminou(0x7ffffff0, &codigo));
    EXPECT_EQ(codigo, plat::kSaidaDesconhecida);

    // The package's own status comes back: the helper refuses too few arguments with 2.
    ASSERT_FALSE(plat::iniciarElevado(programa, {}, dir.caminho(), pid));
    EXPECT_TRUE(esperarFim(pid, &codigo));
    EXPECT_EQ(codigo, 2);
}

// A copy's temporary file goes only once nobody writes it: one whose maker is alive, or that is
// held open, stays.
TEST_F(PlataformaWin32, TemporariesOfDeadCopiesGoAndLiveOnesStay) {
    const std::string morto = em(".vvz-TALVO.EXE-4000000-1");
    const std::string vivo =
        em(".vvz-PREPARO.EXE-" + std::to_string(::GetCurrentProcessId()) + "-2");
    const std::string aberto = em(".vvz-Trm.exe-4000001-3");
    for (const std::string& f : {morto, vivo, aberto}) escrever(f, "x");
    const HANDLE h = ::CreateFileW(largo(aberto).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(plat::limparTemporarios(dir.caminho()),
              std::vector<std::string>{".vvz-TALVO.EXE-4000000-1"});
    ::CloseHandle(h);
    EXPECT_EQ(plat::limparTemporarios(dir.caminho()),
              std::vector<std::string>{".vvz-Trm.exe-4000001-3"});
    EXPECT_TRUE(std::filesystem::exists(caminhoDe(vivo)));
}

TEST_F(PlataformaWin32, AStartIsCheckedBeforeItHappens) {
    escrever(em("texto.EXE"), "MAG110124\r\n");
    std::filesystem::create_directory(caminhoDe(em("Pasta.EXE")));
    EXPECT_EQ(plat::conferirInicio(em("texto.EXE"), true),
              std::error_code(plat::Impedimento::formatoDesconhecido));
    EXPECT_EQ(plat::conferirInicio(em("Pasta.EXE"), true),
              std::error_code(plat::Impedimento::naoArquivoComum));
    EXPECT_EQ(plat::conferirInicio(em("nada.EXE"), true), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(plat::conferirInicio(beiraDoPrograma("vvz_espera.exe"), false));
    int pid = -1;
    EXPECT_TRUE(plat::iniciarElevado(em("texto.EXE"), {}, dir.caminho(), pid));
    EXPECT_EQ(pid, -1);
}

TEST_F(PlataformaWin32, ACopyOverAFileInUseFailsAndLeavesItWhole) {
    const std::string origem = em("novo.exe"), destino = em("TRM.EXE");
    escrever(origem, std::string(1 << 20, 'n'));
    escrever(destino, "programa antigo");
    HANDLE h = abrirSemCompartilhar(destino);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(plat::copiar(origem, destino));
    EXPECT_TRUE(plat::gravar(destino, "outro"));
    ::CloseHandle(h);
    EXPECT_EQ(ler(destino), "programa antigo");
    // Neither the copy's temporary nor the old file's backup is left behind.
    const auto nomes = entradas(dir.caminho());
    EXPECT_EQ(nomes, (std::vector<std::string>{"TRM.EXE", "novo.exe"}));
}

TEST_F(PlataformaWin32, AReplacedFileKeepsItsAttributesAndTheSourcesTime) {
    const std::string origem = em("novo.exe"), destino = em("Talvo.exe");
    escrever(origem, "novo");
    escrever(destino, "velho");
    ::SetFileAttributesW(largo(destino).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    // Wine keeps the hidden attribute only where the file system stores extended attributes:
    // the attributes the file really has are the ones it must keep.
    const DWORD antes = ::GetFileAttributesW(largo(destino).c_str());
    ASSERT_TRUE(antes & FILE_ATTRIBUTE_READONLY);
    ASSERT_FALSE(plat::copiar(origem, destino));
    EXPECT_EQ(ler(destino), "novo");
    EXPECT_EQ(::GetFileAttributesW(largo(destino).c_str()), antes);
    EXPECT_EQ(std::filesystem::last_write_time(caminhoDe(destino)),
              std::filesystem::last_write_time(caminhoDe(origem)));
}

TEST_F(PlataformaWin32, TheUrlCacheIsTheSystems) {
    const std::wstring url = L"http://127.0.0.1:9/Download/Talvo11/vvz-teste-" +
                             std::to_wstring(::GetCurrentProcessId()) + L".exe";
    wchar_t local[MAX_PATH] = {};
    ASSERT_TRUE(::CreateUrlCacheEntryW(url.c_str(), 0, L"exe", local, 0));
    escrever(utf8(std::filesystem::path(local)), "pacote");
    FILETIME zero{};
    ASSERT_TRUE(::CommitUrlCacheEntryW(url.c_str(), local, zero, zero, NORMAL_CACHE_ENTRY, nullptr,
                                       0, nullptr, nullptr));
    const std::string endereco = utf8(std::filesystem::path(url));

    auto achar = [&]() -> const plat::EntradaCache* {
        static std::vector<plat::EntradaCache> entradas;
        entradas = plat::listarCacheUrl("");
        for (const auto& e : entradas)
            if (e.url == endereco) return &e;
        return nullptr;
    };
    const plat::EntradaCache* e = achar();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(plat::mesmoNome(e->arquivoLocal, utf8(std::filesystem::path(local))));
    EXPECT_TRUE(e->tipo & plat::kEntradaNormal);

    EXPECT_TRUE(plat::excluirEntradaCache("", endereco));
    EXPECT_EQ(achar(), nullptr);
    EXPECT_FALSE(plat::excluirEntradaCache("", endereco));
    EXPECT_FALSE(plat::excluirEntradaCache("", ""));
}

namespace {

/// The five strings as the system's version functions give them, first translation only.
plat::InfoVersao versaoDoSistema(const std::string& arquivo) {
    plat::InfoVersao info;
    const std::wstring nome = largo(arquivo);
    DWORD zero = 0;
    const DWORD tamanho = ::GetFileVersionInfoSizeW(nome.c_str(), &zero);
    if (tamanho == 0) return info;
    std::vector<unsigned char> bloco(tamanho);
    if (!::GetFileVersionInfoW(nome.c_str(), 0, tamanho, bloco.data())) return info;
    info.disponivel = true;
    WORD* traducao = nullptr;
    UINT n = 0;
    if (!::VerQueryValueW(bloco.data(), L"\\VarFileInfo\\Translation",
                          reinterpret_cast<void**>(&traducao), &n) ||
        n < 4)
        return info;
    wchar_t prefixo[64];
    std::swprintf(prefixo, 64, L"\\StringFileInfo\\%04x%04x\\", traducao[0], traducao[1]);
    auto texto = [&](const wchar_t* chave) {
        wchar_t* valor = nullptr;
        UINT comprimento = 0;
        const std::wstring caminho = std::wstring(prefixo) + chave;
        if (!::VerQueryValueW(bloco.data(), caminho.c_str(), reinterpret_cast<void**>(&valor),
                              &comprimento) ||
            !valor)
            return std::string();
        return utf8(std::filesystem::path(std::wstring(valor, wcsnlen(valor, comprimento))));
    };
    info.companyName = texto(L"CompanyName");
    info.fileDescription = texto(L"FileDescription");
    info.productName = texto(L"ProductName");
    info.productVersion = texto(L"ProductVersion");
    info.fileVersion = texto(L"FileVersion");
    return info;
}

}  // namespace

TEST(VersaoWin32, TheOwnReaderAgreesWithTheSystemsVersionFunctions) {
    for (const char* nome : {"normal", "outra_lingua", "sem_traducao", "texto_vazio",
                             "caixa_trocada", "sem_versao", "sem_recursos"}) {
        SCOPED_TRACE(nome);
        const std::string arquivo = beiraDoPrograma(std::string("pe\\") + nome + ".exe");
        ASSERT_TRUE(plat::abreParaLeitura(arquivo));
        const plat::InfoVersao proprio = plat::lerInfoVersaoArquivo(arquivo);
        const plat::InfoVersao sistema = versaoDoSistema(arquivo);
        EXPECT_EQ(proprio.disponivel, sistema.disponivel);
        EXPECT_EQ(proprio.companyName, sistema.companyName);
        EXPECT_EQ(proprio.fileDescription, sistema.fileDescription);
        EXPECT_EQ(proprio.productName, sistema.productName);
        EXPECT_EQ(proprio.productVersion, sistema.productVersion);
        EXPECT_EQ(proprio.fileVersion, sistema.fileVersion);
        // One look at the file reads the same resource.
        plat::InfoVersao examinado;
        EXPECT_TRUE(plat::examinar(arquivo, {}, plat::SomenteLeitura::emUso, &examinado).abre);
        EXPECT_EQ(examinado.fileVersion, proprio.fileVersion);
        // What the linker made is whole, its empty and uninitialised sections included.
        const plat::ExameImagem imagem = plat::examinarImagemArquivo(arquivo);
        EXPECT_TRUE(imagem.falha == plat::FalhaImagem::nenhuma)
            << plat::textoFalhaImagem(imagem.falha);
        EXPECT_EQ(imagem.versao.fileVersion, proprio.fileVersion);
    }
    // The fixtures are what they claim to be: the cross-check compares real strings.
    const auto normal = plat::lerInfoVersaoArquivo(beiraDoPrograma("pe\\NORMAL.EXE"));
    EXPECT_EQ(normal.companyName, "Talvo Sistemas Ltda.");
    EXPECT_EQ(normal.fileDescription, "Talvo Magnus — Gestão de Lojas");
}

TEST(FormatoWin32, AProgramIsAnImageOfThisMachineAndNothingElse) {
    using Tipo = plat::FormatoExecutavel::Tipo;
    // The first bytes the system looks at, of programs the build made.
    const std::string programa =
                          ler(beiraDoPrograma("vvz_espera.exe")).substr(0, plat::kTamanhoCabecalho),
                      janelas =
                          ler(beiraDoPrograma("pe/normal.exe")).substr(0, plat::kTamanhoCabecalho);
    ASSERT_GT(programa.size(), 0x40u);
    const std::size_t pe = static_cast<unsigned char>(programa[0x3c]) |
                           static_cast<unsigned char>(programa[0x3d]) << 8;
    ASSERT_LT(pe + 26, programa.size());
    const auto com = [&](std::size_t pos, std::string bytes) {
        std::string r = programa;
        r.replace(pos, bytes.size(), bytes);
        return r;
    };
    const std::string caracteristicas = programa.substr(pe + 22, 2);
    struct Caso {
        const char* nome;
        std::string bytes;
        Tipo tipo;
    };
    const Caso casos[] = {
        {"console program", programa, Tipo::programa},
        {"window program", janelas, Tipo::programa},
        {"32-bit x86 image", com(pe + 4, std::string("\x4c\x01", 2)), Tipo::programa},
        {"ARM64 image", com(pe + 4, std::string("\x64\xaa", 2)), Tipo::desconhecido},
        {"library", com(pe + 23, std::string(1, static_cast<char>(caracteristicas[1] | 0x20))),
         Tipo::desconhecido},
        {"not an executable image",
         com(pe + 22, std::string(1, static_cast<char>(caracteristicas[0] & ~0x02))),
         Tipo::desconhecido},
        {"no PE signature", com(pe, "PX"), Tipo::desconhecido},
        {"no optional header magic", com(pe + 24, std::string("\0\0", 2)), Tipo::desconhecido},
        {"new header past the bytes", com(0x3c, std::string("\xff\xff\xff\xff", 4)),
         Tipo::desconhecido},
        {"new header cut off", programa.substr(0, pe + 20), Tipo::desconhecido},
        {"old header only", programa.substr(0, 0x40), Tipo::desconhecido},
        {"MZ alone", "MZ", Tipo::desconhecido},
        {"empty", "", Tipo::desconhecido},
        {"interpreter line", "#!/bin/sh\necho oi\n", Tipo::desconhecido},
        {"ELF program",
         std::string("\x7f"
                     "ELF\x02\x01\x01",
                     7) +
             std::string(40, '\0'),
         Tipo::desconhecido},
    };
    for (const Caso& c : casos) {
        const plat::FormatoExecutavel f = plat::lerFormatoExecutavel(c.bytes);
        EXPECT_EQ(f.tipo, c.tipo) << c.nome;
        EXPECT_TRUE(f.interpretador.empty()) << c.nome;
    }
}
