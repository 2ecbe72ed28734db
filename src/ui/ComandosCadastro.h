#pragma once
// The command ids of the record toolbar: the toolbar passes them to the form that owns it, the
// record logic dispatches on them, and the same ids pick the buttons' icons.

namespace vvz::ui {

enum ComandoCadastro : int {
    kComandoNovo = 1,
    kComandoCancelar = 2,
    kComandoGravar = 3,
    kComandoDeletar = 4,
};

}  // namespace vvz::ui
