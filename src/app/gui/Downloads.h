#pragma once
// The downloads window: the programs with locations, ticked as at the last run, and the download
// of the ticked programs' packages with the download control's progress. It shows the core's
// run (app/ExecucaoDownloads) and forwards the operator's clicks.

#include "app/ExecucaoDownloads.h"

#include <QDialog>
#include <QPointer>

class QGroupBox;
class QPushButton;
class QTreeView;

namespace vvz {

namespace ui {
class Objetos_Inicializar;
}

class ControleDownloadsWEB;
class InteracaoJanela;

class Downloads : public QDialog {
    Q_OBJECT
public:
    explicit Downloads(Ambiente& amb, QWidget* parent = nullptr);
    ~Downloads() override;

    ExecucaoDownloads& execucao() { return execucao_; }
    /// Re-places the group box, the download control and the button in the inner area.
    void pLayout();
    /// Gives the list the height of its rows, so that no program hides behind a scroll bar.
    void pAjustarLista();

protected:
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void reject() override;

private:
    void carregar();
    void sincronizar();

    Ambiente& amb_;
    ControleDownloadsWEB* DownloadsWEB1_;
    ExecucaoDownloads execucao_;
    ui::Objetos_Inicializar* padrao_;
    QGroupBox* GroupBox1_;
    QTreeView* tvDownloads_;
    QPushButton* botDownload_;
    bool carregado_ = false;
    // Message boxes belong to this window while it is open.
    InteracaoJanela* interacaoJanela_ = nullptr;
    QPointer<QWidget> janelaAnterior_;
};

}  // namespace vvz
