#pragma once
// Start-up and the shared state of the main window, without any widget: the window and the
// headless commands run the same steps through here.

#include "ModeloArvore.h"
#include "base/Ambiente.h"
#include "base/Erro.h"
#include "update/Historico.h"

#include <QStringList>
#include <functional>

namespace vvz {

class Aplicacao : public QObject {
    Q_OBJECT
public:
    explicit Aplicacao(Ambiente& amb, QObject* parent = nullptr);

    Ambiente& ambiente() { return amb_; }
    Estado& estado() { return amb_.estado; }
    ModeloArvore& tvLocais() { return tvLocais_; }
    ModeloArvore& tvVersoes() { return tvVersoes_; }
    ModeloArvore& tvBackups() { return tvBackups_; }
    Historico& historico() { return historico_; }

    /// Fixes PastaInicial (the start directory without a trailing separator; "" for the root),
    /// PastaVersoes and PastaBackups, reads the settings there and creates each of the two
    /// folders that is missing. The error when a folder cannot be created.
    Erro fixarPastas(const QString& pastaAtual);

    /// The loading steps of start-up, in order; each step's text goes to textoAbertura before
    /// the step runs (the splash shows it).
    void carregar(const std::function<void(const QString&)>& textoAbertura);

    /// The three panes and the shared state as the headless listing prints them.
    QStringList listagem() const;

    /// While one lives, a pane fills or a run goes on; both process window messages, where a
    /// click would otherwise start a run on a half-built pane. Every command is disabled from
    /// the first one made; when the last ends, the commands follow the rules on what the panes
    /// then hold, whether the fill succeeded or not.
    class Ocupacao {
    public:
        explicit Ocupacao(Aplicacao& app);
        ~Ocupacao();
        Ocupacao(const Ocupacao&) = delete;
        Ocupacao& operator=(const Ocupacao&) = delete;

    private:
        Aplicacao& app_;
    };
    /// A pane fills or a run goes on.
    bool ocupado() const { return ocupacoes_ > 0; }

    /// The update button: the history shown, the cache listed, the run, the panes refilled.
    /// Refused (false, nothing done) while a fill or a run goes on, or when the update rule
    /// does not let it go, whatever the buttons say.
    bool atualizar();
    /// The restore button: the history shown, the run, the panes refilled; refused likewise.
    bool restaurar();
    /// Copies the history to the clipboard, unless it is blank.
    void copiarHistorico();
    /// Prints the history on the default printer, unless it is blank; errors are ignored.
    void imprimirHistorico();

    /// Tells the window that the enabled state of the commands (Estado) changed.
    void avisarComandos() { Q_EMIT comandosAlterados(); }

Q_SIGNALS:
    void comandosAlterados();
    /// A run is about to start: the window shows the history.
    void mostrarHistoricoPedido();

private:
    Ambiente& amb_;
    ModeloArvore tvLocais_;
    ModeloArvore tvVersoes_;
    ModeloArvore tvBackups_;
    Historico historico_;
    int ocupacoes_ = 0;
};

/// PastaInicial, PastaVersoes and PastaBackups for a start directory: PastaInicial loses a
/// trailing separator, so the root gives "".
void definirPastas(Estado& estado, const QString& pastaAtual);

}  // namespace vvz
