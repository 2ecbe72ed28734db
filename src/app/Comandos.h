#pragma once
// The headless commands of the executable, as code of the core: each works on the current
// directory as the start directory, takes the operator seam and a place for its results, and
// returns the exit code. Every message the window would show goes to the operator.

#include "ModeloArvore.h"
#include "base/Interacao.h"
#include "base/Relogio.h"

#include "base/Programas.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace vvz {

/// Where a command writes its results (standard output, in the executable). Each call is one
/// piece of text, ending in a line feed where a line ends.
using Saida = std::function<void(const QString&)>;

/// --listar: start-up, then the three panes and the shared state, a line each. 0 whenever
/// start-up reached its end; 1 when a working folder cannot be created.
int comandoListar(Interacao& interacao, Relogio& relogio, const Saida& saida);
/// --atualizar: start-up, then the update run over every location, if the rules allow it, with
/// the history written as it grows. 0 only when the run reached its end.
int comandoAtualizar(Interacao& interacao, Relogio& relogio, const Saida& saida);
/// --restaurar CODE: start-up, then the restore run of the backups of that version code over
/// every location, if the rules allow it. 0 only when the run reached its end.
int comandoRestaurar(Interacao& interacao, Relogio& relogio, const QString& versao,
                     const Saida& saida);
/// --baixar [CODES]: start-up, then the packages of the site's current version of the programs
/// ticked in the downloads window, or of the named ones (then recorded as ticked), into
/// Versoes. One line per package on the output; on a terminal a bar redrawn in place while it
/// comes. 0 only when every package arrived.
int comandoBaixar(Interacao& interacao, Relogio& relogio,
                  const std::optional<std::array<bool, kNumeroProgramas>>& nomeados, bool terminal,
                  const Saida& saida);
/// --criar-base: an empty updater database in the current directory, never over an existing
/// file.
int comandoCriarBase(Interacao& interacao, const Saida& saida);
/// --versao-arquivo FILE: Available and the five version strings, "name<TAB>value" a line.
int comandoVersaoArquivo(Interacao& interacao, const QString& arquivo, const Saida& saida);

/// --locais: one line per registered location, in the locations pane's order,
/// "local<TAB>code<TAB>program number<TAB>folder". 1 when the database cannot be read.
int comandoLocais(Interacao& interacao, Relogio& relogio, const Saida& saida);
/// --registrar-local PROGRAMA PASTA: the location typed into the location form and saved there,
/// the program given by its number or by its name in the form's list. Prints the row as stored,
/// as --locais does, and gives 0; 1, with the form's messages, when nothing was saved.
int comandoRegistrarLocal(Interacao& interacao, Relogio& relogio, const QString& programa,
                          const QString& pasta, const Saida& saida);
/// --remover-local CODIGO: the location of that code deleted through the form, after its
/// question. 0 when it was removed.
int comandoRemoverLocal(Interacao& interacao, Relogio& relogio, const QString& codigo,
                        const Saida& saida);

/// --tema: the theme the main window would take in the current directory, chosen by the theme
/// resources present there, as "tema<TAB>number<TAB>name". Always 0.
int comandoTema(Interacao& interacao, Relogio& relogio, const Saida& saida);

/// --temas: the entries of the theme menu in the current directory, in the menu's order, as
/// "tema<TAB>number<TAB>name" a line. Always 0.
int comandoTemas(Interacao& interacao, Relogio& relogio, const Saida& saida);
/// --tema-usuario FILE: the theme user 0 keeps in that suite database, after the rules of
/// loading it (none stored: 2899; a missing resource file: the fallback, with its warning), as
/// "tema<TAB>number<TAB>name". 1 when the database cannot be opened.
int comandoTemaUsuario(Interacao& interacao, Relogio& relogio, const QString& arquivo,
                       const Saida& saida);

/// The version folder of the backups pane whose backups are of that version code (the name of
/// the folder its files lie in); nullptr when there is none.
ModeloArvore::No* fPastaDeBackup(const ModeloArvore& backups, const QString& versao);

}  // namespace vvz
