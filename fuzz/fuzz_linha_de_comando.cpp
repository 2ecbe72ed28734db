// Any arguments, one a line, as the executable's command line: reading never runs a command, and
// what it gives keeps to the table. A command's values are the ones its table entry allows;
// only the command that takes program codes names programs; an argument named as not
// understood comes from the arguments (an '=' reading as the space between an option and its
// value).

#include "Verificar.h"
#include "app/Comandos.h"

#include <cstddef>
#include <cstdint>

using vvz::fuzz::verificar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    const QStringList argumentos =
        QStringList{QStringLiteral("vuveruzarav")} + texto.split(QLatin1Char('\n'));
    const auto lida = vvz::lerLinhaDeComando(vvz::comandos(), argumentos);
    if (const auto* erro = std::get_if<vvz::UsoIncorreto>(&lida)) {
        if (erro->motivo == vvz::UsoIncorreto::Motivo::programa) {
            verificar(erro->comando != nullptr);
            return 0;
        }
        const auto plano = [](QString t) { return t.replace(QLatin1Char('='), QLatin1Char(' ')); };
        verificar((plano(argumentos.mid(1).join(QLatin1Char(' '))) + QLatin1Char(' '))
                      .contains(plano(erro->argumento)));
        verificar(!vvz::textoUsoIncorreto(vvz::comandos(), *erro).isEmpty());
        return 0;
    }
    const vvz::LinhaDeComando& linha = std::get<vvz::LinhaDeComando>(lida);
    if (!linha.comando) {
        verificar(linha.valor.isEmpty() && !linha.opcao && !linha.programas);
        return 0;
    }
    if (linha.comando->valores == vvz::Valores::nenhum) verificar(linha.valor.isEmpty());
    if (linha.comando->valores != vvz::Valores::dois) verificar(linha.segundoValor.isEmpty());
    verificar(!linha.opcao || linha.comando->opcao != nullptr);
    verificar(!linha.programas || (linha.comando->programas && !linha.valor.isEmpty()));
    return 0;
}
