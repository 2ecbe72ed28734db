// Any text as a line of a schema queue file, and what it queues as the server's statements.
// A refused line queues nothing; an accepted one queues exactly one item, and whatever
// statements it gives, and the batch that records it, keep outside text inside names that are
// plain or inside one literal.

#include "InteracaoMuda.h"
#include "Verificar.h"
#include "base/Ambiente.h"
#include "base/Relogio.h"
#include "data/Camada_BaseDados.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

using vvz::fuzz::InteracaoMuda;
using vvz::fuzz::verificar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    static InteracaoMuda interacao;
    static vvz::RelogioReal relogio;
    static vvz::Ambiente amb(interacao, relogio);
    static vvz::Camada_BaseDados camada(amb);
    const QString linha =
        QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    camada.EstruturaTabela.clear();
    camada.EstruturaCampo.clear();
    camada.EstruturaIndice.clear();
    const vvz::Erro erro = camada.fEnfileirarLinha(linha);
    const std::size_t n = camada.EstruturaTabela.size() + camada.EstruturaCampo.size() +
                          camada.EstruturaIndice.size();
    verificar(erro ? n == 0 : n == 1);
    if (erro) return 0;
    const std::pair<vvz::FilaEstrutura, std::vector<vvz::Camada_BaseDados_Estrutura>*> filas[] = {
        {vvz::kFilaTabela, &camada.EstruturaTabela},
        {vvz::kFilaCampo, &camada.EstruturaCampo},
        {vvz::kFilaIndice, &camada.EstruturaIndice},
    };
    // Outside its literals a statement holds no separator, comment or stray apostrophe.
    static const QRegularExpression literal(QStringLiteral("'([^']|'')*'"));
    for (const auto& [fila, itens] : filas)
        for (const auto& item : *itens) {
            QStringList comandos;
            if (vvz::fComandosServidor(fila, item, comandos)) verificar(comandos.isEmpty());
            // The last statement goes to the server in one batch with the item's record, which
            // holds the same outside text.
            if (!comandos.isEmpty())
                comandos << vvz::fLoteDiarioServidor(fila, item, 0, comandos.back());
            for (QString c : comandos) {
                c.remove(literal);
                verificar(!c.contains(QLatin1Char(';')) && !c.contains(QLatin1Char('\'')) &&
                          !c.contains(QLatin1String("--")));
            }
        }
    return 0;
}
