#pragma once
// The subcommands of vuveruzarav-dados: each group lives in its own file and hands its entries
// to the dispatch table of main.cpp.

#include <span>
#include <string>
#include <vector>

namespace vvz::dados {

/// One subcommand: its name, the words of its usage line after the name, how many arguments
/// it takes (at least, at most) and what runs it. It returns the exit status.
struct Subcomando {
    const char* nome;
    const char* uso;
    std::size_t minimo;
    std::size_t maximo;
    int (*executar)(const std::vector<std::string>& argumentos);
};

/// Messages to the operator go to stderr with the prefixes of the updater's headless commands.
void avisar(const std::string& mensagem);
void informarErro(const std::string& mensagem);

/// ini-ler, ini-inteiro, ini-gravar: the private-profile reader and writer, directly.
std::span<const Subcomando> subcomandosIni();

/// definir, vincular, consultar, executar: the data-access layer's definition of a database, the
/// linking of a table to a server, and a query (a header line, then one tab-separated line per
/// row) or a command (afetados<TAB>N) run through the layer.
std::span<const Subcomando> subcomandosCamada();

/// sql: the text of a dialect function of the layer for an engine kind.
std::span<const Subcomando> subcomandosSql();

}  // namespace vvz::dados
