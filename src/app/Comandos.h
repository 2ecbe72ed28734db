#pragma once
// The commands of the executable, as code of the core, and their table: each works on a session
// over the current directory as the start directory and returns the exit code. Every message the
// window would show goes to the operator.

#include "Aplicacao.h"
#include "LinhaDeComando.h"
#include "ModeloArvore.h"
#include "base/Interacao.h"
#include "base/Relogio.h"
#include "data/EstadoCamada.h"
#include "ui/Temas.h"

#include "base/Programas.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <span>

namespace vvz {

/// Where a command writes its results (standard output, in the executable). Each call is one
/// piece of text, ending in a line feed where a line ends.
using Saida = std::function<void(const QString&)>;

class Sessao;

/// What only the executable can do: open a window, for the commands that have one (the core has
/// no widgets). The operator then answers in the window's dialogs.
class Janelas {
public:
    virtual ~Janelas() = default;
    /// The main window on the session's start directory; its exit code.
    virtual int principal(Sessao& sessao) = 0;
    /// The showcase, keeping the chosen theme in that suite database.
    virtual int mostruario(Sessao& sessao, const QString& base) = 0;
};

/// What every command runs on, built one way for all of them: the operator, the clock, the
/// current directory as the start directory with its settings, where the results go, and the
/// windows. It owns the theme's state and the data layer's (its shared instance and the error
/// log's state) for as long as it lives. Building it creates nothing and reads nothing; the
/// start-up of the window, which creates the working folders and fills the panes, is iniciar().
class Sessao {
public:
    Sessao(Interacao& interacao, Relogio& relogio, Saida saida = {}, bool terminal = false,
           Janelas* janelas = nullptr);
    Sessao(const Sessao&) = delete;
    Sessao& operator=(const Sessao&) = delete;

    /// The start-up shared by the commands that look at the panes: folders, settings, site,
    /// panes and rules, as the window runs it, without a splash. False, after telling the
    /// operator, when a working folder cannot be created.
    bool iniciar();
    /// The panes and the runs over this session's environment (made on first use).
    Aplicacao& aplicacao();
    /// A run with its history written to the output as it grows, in plain line feeds.
    int executar(bool (Aplicacao::*run)());
    /// The operator told why nothing is done; 1.
    int recusar(const QString& texto);

    Ambiente amb;
    Saida saida;
    /// The output is a terminal, where a line may be redrawn in place.
    bool terminal;
    /// nullptr where no window can open (the commands without one, the tests).
    Janelas* janelas;

private:
    // After the environment, which the shared instance of the layer holds on to, and before the
    // panes and runs, which read both while they last.
    ui::EstadoTema estadoTema_;
    EstadoCamada estadoCamada_;
    std::optional<Aplicacao> app_;
};

/// The executable's commands, in the order the usage lists them.
std::span<const Comando> comandos();

/// --listar: start-up, then the three panes and the shared state, a line each. 0 whenever
/// start-up reached its end; 1 when a working folder cannot be created.
int comandoListar(Sessao& sessao);
/// --atualizar: start-up, then the update run over every location, if the rules allow it, with
/// the history written as it grows. 0 only when the run reached its end.
int comandoAtualizar(Sessao& sessao);
/// --restaurar CODE: start-up, then the restore run of the backups of that version code over
/// every location, if the rules allow it. 0 only when the run reached its end.
int comandoRestaurar(Sessao& sessao, const QString& versao);
/// --baixar [CODES]: start-up, then the packages of the site's current version of the programs
/// ticked in the downloads window, or of the named ones (then recorded as ticked), into
/// Versoes. One line per package on the output; on a terminal a bar redrawn in place while it
/// comes. 0 only when every package arrived.
int comandoBaixar(Sessao& sessao,
                  const std::optional<std::array<bool, kNumeroProgramas>>& nomeados);
/// --criar-base: an empty updater database in the current directory, never over an existing
/// file.
int comandoCriarBase(Sessao& sessao);
/// --versao-arquivo FILE: Available and the five version strings, "name<TAB>value" a line.
int comandoVersaoArquivo(Sessao& sessao, const QString& arquivo);

/// --locais: one line per registered location, in the locations pane's order,
/// "local<TAB>code<TAB>program number<TAB>folder". 1 when the database cannot be read.
int comandoLocais(Sessao& sessao);
/// --registrar-local PROGRAMA PASTA: the location typed into the location form and saved there,
/// the program given by its number or by its name in the form's list. Prints the row as stored,
/// as --locais does, and gives 0; 1, with the form's messages, when nothing was saved.
int comandoRegistrarLocal(Sessao& sessao, const QString& programa, const QString& pasta);
/// --remover-local CODIGO: the location of that code deleted through the form, after its
/// question. 0 when it was removed.
int comandoRemoverLocal(Sessao& sessao, const QString& codigo);

/// --tema: the theme the main window would take in the current directory, chosen by the theme
/// resources present there, as "tema<TAB>number<TAB>name". Always 0.
int comandoTema(Sessao& sessao);

/// --temas: the entries of the theme menu in the current directory, in the menu's order, as
/// "tema<TAB>number<TAB>name" a line. Always 0.
int comandoTemas(Sessao& sessao);
/// --tema-usuario FILE: the theme user 0 keeps in that suite database, after the rules of
/// loading it (none stored: 2899; a missing resource file: the fallback, with its warning), as
/// "tema<TAB>number<TAB>name". 1 when the database cannot be opened.
int comandoTemaUsuario(Sessao& sessao, const QString& arquivo);

/// The version folder of the backups pane whose backups are of that version code (the name of
/// the folder its files lie in); nullptr when there is none.
ModeloArvore::No* fPastaDeBackup(const ModeloArvore& backups, const QString& versao);

}  // namespace vvz
