#pragma once
// The operator seam as the window shows it: Qt message boxes, folder picker, clipboard, printer.

#include "base/Interacao.h"

class QWidget;

namespace vvz {

class InteracaoJanela : public Interacao {
public:
    explicit InteracaoJanela(QWidget* janela = nullptr) : janela_(janela) {}
    void definirJanela(QWidget* janela) { janela_ = janela; }
    QWidget* janela() const { return janela_; }

    Escolha mensagem(const QString& texto, Icone icone, Botoes botoes) override;
    void mensagemTitulada(const QString& titulo, const QString& texto, Icone icone) override;
    QString escolherPasta(const QString& titulo, const QString& inicial) override;
    void copiarTexto(const QString& texto) override;
    bool imprimir(const QString& texto) override;
    void processarMensagens() override;
    /// Shown on the splash while it is up, which may offer to skip the wait.
    bool aguardandoResposta(const QString& oQue, int segundos) override;
    void ponteiroOcupado(bool ocupado) override;

private:
    Escolha caixa(const QString& titulo, const QString& texto, Icone icone, Botoes botoes);

    QWidget* janela_;
};

}  // namespace vvz
