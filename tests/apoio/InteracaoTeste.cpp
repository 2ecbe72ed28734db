/*
 * Plays the operator: boxes and folder prompts are answered from queues filled in advance, each
 * box recorded first, and the test's hooks run when a box shows or messages are processed.
 */
#include "InteracaoTeste.h"

namespace vvz {

Escolha InteracaoTeste::mensagem(const QString& texto, Icone icone, Botoes botoes) {
    mensagens.push_back({texto, icone, botoes, ocupado, {}});
    if (aoMostrar) aoMostrar(mensagens.back());
    if (!respostas_.empty()) {
        const Escolha r = respostas_.front();
        respostas_.pop_front();
        return r;
    }
    // With no queued answer the box is declined: No, Cancel where offered, else OK.
    switch (botoes) {
        case Botoes::simNao:
            return Escolha::nao;
        case Botoes::okCancelar:
        case Botoes::repetirCancelar:
            return Escolha::cancelar;
        case Botoes::ok:
            break;
    }
    return Escolha::ok;
}

QString InteracaoTeste::escolherPasta(const QString&, const QString&) {
    if (pastas_.empty()) return {};
    const QString p = pastas_.front();
    pastas_.pop_front();
    return p;
}

bool InteracaoTeste::imprimir(const QString& texto) {
    if (!temImpressora) return false;
    impressos << texto;
    return true;
}

void InteracaoTeste::processarMensagens() {
    ++processamentos;
    // processamentos counts every call, nested ones included, which processando_ keeps from
    // running aoProcessar again.
    if (!aoProcessar || processando_) return;
    processando_ = true;
    aoProcessar();
    processando_ = false;
}

}  // namespace vvz
