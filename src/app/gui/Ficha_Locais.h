#pragma once
// The location form "Computadores" as a window: the program list, the folder box with its
// folder icon, the record position panel, the scroll bar and the record toolbar. It shows what
// the record logic (RegistroLocais) holds and forwards the operator's input to it.

#include "app/RegistroLocais.h"
#include "ui/Temas.h"

#include <QDialog>
#include <QLabel>

class QComboBox;
class QLineEdit;
class QScrollBar;
class QTabWidget;

namespace vvz {

namespace ui {
class CommandBars;
class Change;
class ControleBarra;
class Objetos_Inicializar;
}  // namespace ui

/// The folder icon: a picture that takes the focus, opens the picker on a click, Space or
/// Enter, and shows a thin frame while it has the focus.
class PicPasta : public QLabel {
    Q_OBJECT
public:
    explicit PicPasta(QWidget* pai);
    /// The frame drawn inside the picture (pDesenharMoldura); an invalid colour for none.
    void definirMoldura(const QColor& cor, int nivel);
    QColor corMoldura() const { return corMoldura_; }
    int nivelMoldura() const { return nivel_; }

Q_SIGNALS:
    void acionada();

protected:
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

private:
    QColor corMoldura_;
    int nivel_ = 0;
};

class Ficha_Locais : public QDialog {
    Q_OBJECT
public:
    explicit Ficha_Locais(Ambiente& amb, QWidget* pai = nullptr);
    ~Ficha_Locais() override;

    /// The load: the standard look, the caption, the toolbar, the position and the database.
    /// False when the database cannot be opened (the operator has been told); the window is
    /// then not to be shown.
    bool carregar();
    RegistroLocais& registro() { return registro_; }

public Q_SLOTS:
    /// Esc and the close box: closes only when the unsaved-changes question lets it.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void pMontarBarraFerramentas();
    /// The record position panel as wide as its widest text.
    void pAjustarMostrador();
    /// Puts what the record logic holds into the controls, without raising their events.
    void sincronizar();
    void executar(ui::ControleBarra* controle);
    void barraAlterada(int valor);
    void focar(const QString& controle);

    Ambiente& amb_;
    RegistroLocais registro_;
    ui::Objetos_Inicializar* objetos_;
    ui::CommandBars* CommandBars_;
    QTabWidget* SSTab1_;
    QComboBox* cbPrograma_;
    QLineEdit* txCodigo_;
    QLineEdit* txtLocal_;
    PicPasta* PicPasta_;
    QLabel* Mostrador_;
    QLabel* lblSituacao_;
    QScrollBar* Barra_;
    ui::Change* Change1_;
    /// The window that owned the operator's boxes before this form took them.
    QWidget* donoAnterior_ = nullptr;
};

/// Keeps the form at least that large (twips) and lays out its controls named SSTab1,
/// Mostrador and Barra; the tab's width follows the current theme.
void pAjustarFicha(QWidget* vForm, int vLarguraMinima, int vAlturaMinima);
/// Draws a thin frame inside the folder icon at level 0..2 in that colour; white stands for
/// the theme's background (white under the white theme, else the button face).
void pDesenharMoldura(PicPasta* vFigura, ui::Cor vCor, int vNivel);

}  // namespace vvz
