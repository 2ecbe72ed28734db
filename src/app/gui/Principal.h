#pragma once
// The main window: three panes, the run and command buttons, the history, the legend strip.
// It shows the core's models and forwards clicks; rules and runs live in the core.

#include <QWidget>
#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeView;
class QFrame;

namespace vvz {

class Aplicacao;
class ModeloArvore;

class Principal : public QWidget {
    Q_OBJECT
public:
    explicit Principal(Aplicacao& app, QWidget* parent = nullptr);

    /// The start-up sequence, splash included. False when a working folder cannot be created
    /// (the operator has been told why); the program then ends.
    bool carregar();
    /// The fixed layout, measured in twips (15 to a pixel).
    void pAjustarTela();
    /// Switches between the compact layout and the layout with history.
    void pMostrarHistorico(bool mostrar);

protected:
    void closeEvent(QCloseEvent* evento) override;
    bool event(QEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QTreeView* criarArvore(const char* nome, ModeloArvore& modelo);
    QPushButton* criarBotao(const char* nome, const QString& texto);
    void sincronizarBotoes();
    /// The status line: the text in place of the legend strip, without changing the window's
    /// size; the legend comes back when the text is empty.
    void mostrarStatus(const QString& texto);
    void mostrarHistorico(const QString& texto, bool noFim);
    /// The column of a version pane takes its widest text, so that no version is ever cut.
    void ajustarColuna(QTreeView* arvore);
    /// The downloads window, modal; then the versions pane again.
    void abrirDownloads();
    /// "&Computadores": the location form, then the panes refilled when it changed anything.
    void abrirComputadores();

    Aplicacao& app_;
    QLabel* ImgMain_;
    QLabel* imgFundo_;
    QLabel* lblAguarde_;
    QLabel* lblLocais_;
    QLabel* lblVersoes_;
    QLabel* lblBackups_;
    QTreeView* tvLocais_;
    QTreeView* tvVersoes_;
    QTreeView* tvBackups_;
    QPushButton* botAtualizar_;
    QPushButton* botRefresh_;
    QPushButton* botLocais_;
    QPushButton* botDownload_;
    QPushButton* botRestaurar_;
    QPlainTextEdit* txtHistorico_;
    QPushButton* botCopiar_;
    QPushButton* botImprimir_;
    std::array<QPushButton*, 2> botHistorico_{};
    QFrame* fundoStatus_;
    QLabel* lblStatus_;
    /// The button whose reason the status line shows while the pointer is over it.
    QWidget* dicaDe_ = nullptr;
};

/// Twips to pixels at 96 dots per inch.
int tw(int twips);

}  // namespace vvz
