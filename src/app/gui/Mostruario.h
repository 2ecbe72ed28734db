#pragma once
// The showcase of the suite's shared command-bar pieces: the format toolbar acting on a text,
// the "Legenda" popup, a button that shows notifications (they stack) and the theme menu, whose
// choice is applied and stored for user 0 in a suite database.

#include "app/BaseSuite.h"
#include "base/Ambiente.h"

#include <QWidget>
#include <cstdint>

class QLabel;
class QTextEdit;

namespace vvz {

namespace ui {
class CommandBars;
class ControleBarra;
}  // namespace ui

class Mostruario : public QWidget {
    Q_OBJECT
public:
    /// The ids of the showcase's own controls.
    static constexpr int kIdMostrarAviso = 300;
    static constexpr int kIdMenuTemas = 301;

    explicit Mostruario(Ambiente& amb, QWidget* pai = nullptr);

    /// Opens the suite database (created when missing; "" for none) and applies the stored
    /// theme of user 0, or without a database the theme the start directory gives. False, after
    /// telling the operator, when the database cannot be opened.
    bool carregar(const QString& base);

    ui::CommandBars* barras() const { return barras_; }
    /// The theme menu's popup.
    ui::ControleBarra* menuTemas() const { return menuTemas_; }

private:
    void executar(ui::ControleBarra* controle);
    void escolherTema(std::int32_t tema);
    void mostrarTema();

    Ambiente& amb_;
    BaseSuiteDefinida base_;
    ui::CommandBars* barras_;
    ui::ControleBarra* menuTemas_ = nullptr;
    QTextEdit* txtTexto_;
    QLabel* lblTema_;
    int avisos_ = 0;
};

}  // namespace vvz
