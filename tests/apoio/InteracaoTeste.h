#pragma once
// The operator as tests play it: answers queued in advance, everything shown recorded.

#include "Impressao.h"
#include "base/Interacao.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace vvz {

class InteracaoTeste : public Interacao {
public:
    struct Mensagem {
        QString texto;
        Icone icone;
        Botoes botoes;
        bool ponteiroOcupado = false;  ///< the busy pointer was on when the box came up
        QString titulo;                ///< "" for a box under the program's own title
    };

    /// The answer to the next message box; without one, a box is answered OK, No or Cancel.
    void responder(Escolha r) { respostas_.push_back(r); }
    void responderPasta(const QString& pasta) { pastas_.push_back(pasta); }

    Escolha mensagem(const QString& texto, Icone icone, Botoes botoes) override;
    void mensagemTitulada(const QString& titulo, const QString& texto, Icone icone) override {
        mensagem(texto, icone, Botoes::ok);
        mensagens.back().titulo = titulo;
    }
    QString escolherPasta(const QString& titulo, const QString& inicial) override;
    void copiarTexto(const QString& texto) override { areaTransferencia = texto; }
    bool imprimir(const QString& texto) override;
    void processarMensagens() override;
    void ponteiroOcupado(bool o) override { ocupado = o; }
    bool aguardandoResposta(const QString& oQue, int segundos) override {
        esperas.push_back({oQue, segundos});
        return pularAos < 0 || segundos < pularAos;
    }

    std::vector<Mensagem> mensagens;
    QString areaTransferencia;
    QStringList impressos;
    bool temImpressora = false;
    long processamentos = 0;
    bool ocupado = false;  ///< the busy pointer is on
    struct Espera {
        QString oQue;
        int segundos;
    };
    /// Every notice of a wait for an answer, in order.
    std::vector<Espera> esperas;
    /// The operator gives up a wait once it has lasted this many seconds; -1: never.
    int pularAos = -1;
    /// Stands for what the operator does while a long wait lets the window handle its messages
    /// (a click in the middle of a fill or a run). It never runs inside itself, as one click
    /// does not happen in the middle of another.
    std::function<void()> aoProcessar;
    /// What the operator does when a box comes up, before answering it (lets go of a file that
    /// another program holds, say).
    std::function<void(const Mensagem&)> aoMostrar;

private:
    std::deque<Escolha> respostas_;
    std::deque<QString> pastas_;
    bool processando_ = false;
};

}  // namespace vvz
