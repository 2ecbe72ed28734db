// ini-ler, ini-inteiro and ini-gravar: the private-profile reader and writer of the platform
// seam, called directly with full paths, to look at an INI file as the suite's programs see it.

#include "Subcomandos.h"

#include "platform/PerfilPrivado.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace vvz::dados {

namespace {

// Large enough for any value of a settings file.
constexpr std::uint32_t kTamanhoLeitura = 65536;

void imprimir(const std::string& texto) {
    std::fwrite(texto.data(), 1, texto.size(), stdout);
    std::fputc('\n', stdout);
}

int iniLer(const std::vector<std::string>& a) {
    const plataforma::NomePerfil padrao =
        a.size() > 3 ? plataforma::NomePerfil(a[3]) : plataforma::NomePerfil(std::string());
    imprimir(plataforma::lerTextoPerfil(a[1], a[2], padrao, kTamanhoLeitura, a[0]));
    return 0;
}

int iniInteiro(const std::vector<std::string>& a) {
    std::int32_t padrao = 0;
    const char* fim = a[3].data() + a[3].size();
    const auto [p, erro] = std::from_chars(a[3].data(), fim, padrao);
    if (erro != std::errc() || p != fim) {
        informarErro("padrão não é um número inteiro de 32 bits: " + a[3]);
        return 2;
    }
    const auto valor =
        static_cast<std::int32_t>(plataforma::lerInteiroPerfil(a[1], a[2], padrao, a[0]));
    imprimir(std::to_string(valor));
    return 0;
}

int iniGravar(const std::vector<std::string>& a) {
    if (plataforma::gravarTextoPerfil(a[1], a[2], a[3], a[0])) return 0;
    informarErro("não foi possível gravar em " + a[0]);
    return 1;
}

const Subcomando kSubcomandos[] = {
    {"ini-ler", "CAMINHO SECAO CHAVE [PADRAO]", 3, 4, iniLer},
    {"ini-inteiro", "CAMINHO SECAO CHAVE PADRAO", 4, 4, iniInteiro},
    {"ini-gravar", "CAMINHO SECAO CHAVE VALOR", 4, 4, iniGravar},
};

}  // namespace

std::span<const Subcomando> subcomandosIni() {
    return kSubcomandos;
}

}  // namespace vvz::dados
