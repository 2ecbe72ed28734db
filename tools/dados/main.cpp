// vuveruzarav-dados: the data-access layer's operations from the command line, one subcommand
// per call. The dispatch table below gathers the subcommand groups; a new group adds its line.

#include "Subcomandos.h"
#include "data/EstadoCamada.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vvz::dados {

void avisar(const std::string& mensagem) {
    std::fprintf(stderr, "aviso: %s\n", mensagem.c_str());
}

void informarErro(const std::string& mensagem) {
    std::fprintf(stderr, "erro: %s\n", mensagem.c_str());
}

}  // namespace vvz::dados

namespace {

using vvz::dados::Subcomando;

using Grupo = std::span<const Subcomando> (*)();

// Every subcommand group, in the order the usage lists them.
const Grupo kGrupos[] = {
    vvz::dados::subcomandosIni,
    vvz::dados::subcomandosCamada,
    vvz::dados::subcomandosSql,
};

void mostrarUso(std::FILE* saida) {
    std::fputs("Uso: vuveruzarav-dados SUBCOMANDO [ARGUMENTOS]\n\nSubcomandos:\n", saida);
    for (Grupo grupo : kGrupos)
        for (const Subcomando& s : grupo()) std::fprintf(saida, "  %s %s\n", s.nome, s.uso);
}

const Subcomando* acharSubcomando(std::string_view nome) {
    for (Grupo grupo : kGrupos)
        for (const Subcomando& s : grupo())
            if (nome == s.nome) return &s;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        mostrarUso(stderr);
        return 2;
    }
    const std::string_view nome = argv[1];
    if (nome == "--help") {
        mostrarUso(stdout);
        return 0;
    }
    const Subcomando* s = acharSubcomando(nome);
    if (!s) {
        vvz::dados::informarErro("subcomando desconhecido: " + std::string(nome));
        mostrarUso(stderr);
        return 2;
    }
    const std::vector<std::string> argumentos(argv + 2, argv + argc);
    if (argumentos.size() < s->minimo || argumentos.size() > s->maximo) {
        vvz::dados::informarErro(std::string("uso: vuveruzarav-dados ") + s->nome + " " + s->uso);
        return 2;
    }
    // The data layer's shared instance and error log state, this call's own.
    vvz::EstadoCamada estadoCamada;
    return s->executar(argumentos);
}
