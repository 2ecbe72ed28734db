#pragma once
// An operator who answers Cancel to every question and sees nothing: the layer's boxes must not
// stop a fuzz run.

#include "base/Interacao.h"

namespace vvz::fuzz {

class InteracaoMuda : public Interacao {
public:
    Escolha mensagem(const QString&, Icone, Botoes) override { return Escolha::cancelar; }
    QString escolherPasta(const QString&, const QString&) override { return {}; }
    void copiarTexto(const QString&) override {}
    bool imprimir(const QString&) override { return false; }
    void processarMensagens() override {}
    void ponteiroOcupado(bool) override {}
};

}  // namespace vvz::fuzz
