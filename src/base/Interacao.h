#pragma once
// The operator seam: every message box, question, folder choice, clipboard and printer use, and
// the processing of pending window messages goes through here. The window shows Qt dialogs,
// the console writes to stderr, and tests queue answers and read back what was shown.

#include <QString>

namespace vvz {

enum class Icone { nenhum, aviso, erro, informacao, pergunta };
enum class Botoes { ok, simNao, okCancelar, repetirCancelar };
/// The button of a message box the operator chose (the site's answers are Resposta, in LerASP).
enum class Escolha { ok, cancelar, sim, nao, repetir };

class Interacao {
public:
    virtual ~Interacao() = default;

    /// Shows a message box and returns the operator's answer.
    virtual Escolha mensagem(const QString& texto, Icone icone, Botoes botoes = Botoes::ok) = 0;
    /// A box with OK under its own title; without a title bar the title is dropped.
    virtual void mensagemTitulada(const QString& /*titulo*/, const QString& texto, Icone icone) {
        mensagem(texto, icone, Botoes::ok);
    }
    /// The folder the operator picked, or "" when the choice was cancelled.
    virtual QString escolherPasta(const QString& titulo, const QString& inicial) = 0;
    /// Puts the text on the clipboard.
    virtual void copiarTexto(const QString& texto) = 0;
    /// Prints the text on the default printer; false when nothing was printed.
    virtual bool imprimir(const QString& texto) = 0;
    /// Lets the window handle what is waiting (clicks, repaints) during a long wait.
    virtual void processarMensagens() = 0;
    /// The busy mouse pointer while a pane fills; nothing to show without a window.
    virtual void ponteiroOcupado(bool /*ocupado*/) {}
    /// A wait for an answer from outside (the site, named by oQue) that the operator may cut
    /// short: told when it starts (0) and at each whole second waited. False once the operator
    /// chose to go on without it; the caller then gives up as if no answer could come.
    virtual bool aguardandoResposta(const QString& /*oQue*/, int /*segundos*/) { return true; }
};

/// The name under which headless commands announce a message of this icon ("aviso", ...).
QString nomeDoIcone(Icone icone);

/// Headless operator: messages go to stderr as "<icon>: <text>"; questions take the answer
/// given on the command line; there is no clipboard, printer or folder picker.
class InteracaoConsole : public Interacao {
public:
    explicit InteracaoConsole(Escolha respostaPerguntas = Escolha::nao)
        : respostaPerguntas_(respostaPerguntas) {}

    Escolha mensagem(const QString& texto, Icone icone, Botoes botoes) override;
    QString escolherPasta(const QString& titulo, const QString& inicial) override;
    void copiarTexto(const QString& texto) override;
    bool imprimir(const QString& texto) override;
    void processarMensagens() override;

    /// How many times in a row one question is answered Retry before it is answered Cancel:
    /// with nobody to give up, a file held for ever would hold the command for ever.
    static constexpr int kRepeticoesMaximas = 2;

private:
    Escolha respostaPerguntas_;
    QString ultimaPergunta_;
    int repeticoes_ = 0;
};

}  // namespace vvz
