#pragma once
// The executable's command line, read against the table of its commands: the parser, the usage
// text and the dispatch all come from that one table, so a command is named in one place.
// Reading runs nothing and touches nothing: an argument list gives a line or a usage error.

#include "base/Interacao.h"
#include "base/Programas.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <span>
#include <variant>

namespace vvz {

class Sessao;
struct LinhaDeComando;

/// How many values follow a command's name. An optional value is taken only when the next
/// argument does not start with a dash; the others take the next arguments whatever they are.
enum class Valores { nenhum, opcional, um, dois };

/// One command of the executable: its name, its values, its line of the usage and what runs it.
struct Comando {
    const char* nome = nullptr;  ///< "--listar"
    Valores valores = Valores::nenhum;
    const char* argumentos = "";  ///< what the usage shows after the name ("PASTA"); "" for none
    const char* uso = "";         ///< its description in the usage, one '\n' between lines
    /// Opens a window: the process starts as a windowed application and the operator answers
    /// in dialogs.
    bool janela = false;
    /// The option (without its dashes) that takes a value and belongs to this command alone;
    /// nullptr for none.
    const char* opcao = nullptr;
    /// Its value names programs by their codes (MAG,OF): an unknown code is a usage error.
    bool programas = false;
    int (*executar)(Sessao& sessao, const LinhaDeComando& linha) = nullptr;
};

/// The command line as read.
struct LinhaDeComando {
    const Comando* comando = nullptr;  ///< nullptr: the main window
    QString valor;
    QString segundoValor;
    std::optional<QString> opcao;  ///< the command's own option, when given
    Escolha resposta = Escolha::nao;
    /// The programs named to a command that takes program codes (--baixar MAG,OF); none when it
    /// was given no codes.
    std::optional<std::array<bool, kNumeroProgramas>> programas;
};

/// A command line that is not understood: the argument to name, and whether it is an unknown
/// argument or an unknown program among the codes given to the command.
struct UsoIncorreto {
    enum class Motivo { argumento, programa };
    QString argumento;
    Motivo motivo = Motivo::argumento;
    const char* comando = nullptr;  ///< the command whose codes were given, for a program
};

/// Reads the arguments (the program's name first) against the commands. The codes given to
/// --baixar are checked here too: an unknown one is a usage error like an unknown argument.
std::variant<LinhaDeComando, UsoIncorreto> lerLinhaDeComando(std::span<const Comando> comandos,
                                                             const QStringList& argumentos);

/// The usage text, as --help prints it and a usage error ends with.
QString textoDeUso(std::span<const Comando> comandos);

/// What goes to the error output for a usage error: the reason, the argument, then the usage.
QByteArray textoUsoIncorreto(std::span<const Comando> comandos, const UsoIncorreto& erro);

}  // namespace vvz
