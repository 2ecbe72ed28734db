// Any text as a field name and as a value of every kind, queued as a pair of the next insert or
// update. Whatever is accepted reaches SQL text as one piece: the name is a plain or bracketed
// name, a text value one literal, a whole number only a sign and digits; anything else is
// refused and queues nothing. The text is also judged as a command that a deadlock rolled back.

#include "InteracaoMuda.h"
#include "Verificar.h"
#include "base/Ambiente.h"
#include "base/Relogio.h"
#include "data/Camada_BaseDados.h"

#include <cstddef>
#include <cstdint>

using vvz::fuzz::InteracaoMuda;
using vvz::fuzz::verificar;

namespace {

bool umLiteral(const QString& s) {
    const QString t = s.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('\'')) || !t.endsWith(QLatin1Char('\'')))
        return false;
    return !t.mid(1, t.size() - 2).remove(QLatin1String("''")).contains(QLatin1Char('\''));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    static InteracaoMuda interacao;
    static vvz::RelogioReal relogio;
    static vvz::Ambiente amb(interacao, relogio);
    static vvz::Camada_BaseDados camada(amb);
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    const qsizetype corte = texto.indexOf(QLatin1Char('|'));
    const QString campo = corte < 0 ? QStringLiteral("Campo") : texto.left(corte);
    const QString valor = corte < 0 ? texto : texto.mid(corte + 1);
    for (qint32 banco : {vvz::kTipoArquivo, vvz::kTipoServidor}) {
        camada.TipoBancoDados = banco;
        for (qint32 tipo = -1; tipo <= 7; ++tipo) {
            camada.EDITAR_Limpar();
            const vvz::Erro erro = camada.EDITAR_CampoValor(campo, valor, tipo);
            if (erro) {
                verificar(camada.EditarCampoValor.empty());
                continue;
            }
            verificar(tipo >= 0 && tipo <= 6 && vvz::fNomeSqlValido(campo.trimmed()));
            verificar(camada.EditarCampoValor.size() == 1);
            const QString& v = camada.EditarCampoValor[0].comValor;
            if (tipo == vvz::kValorTexto) verificar(umLiteral(v));
            if (tipo == vvz::kValorInteiro) {
                bool ok = false;
                QString(v).remove(QLatin1Char('+')).toLongLong(&ok);
                verificar(ok || v.size() > 18);
            }
        }
    }
    // The same text as a command that the server chose as deadlock victim: judged whether it may
    // be sent again; a ";" more at its end changes nothing.
    verificar(vvz::fDesfeitoPorInteiro(texto) ==
              vvz::fDesfeitoPorInteiro(texto + QStringLiteral(";")));
    return 0;
}
