#pragma once
// The record logic of the location form ("Computadores"), without a widget: the result set
// over TABELA_LOCAIS, the fields bound by control name, browse and insert modes, New, Save,
// Delete, Cancel, the unsaved-changes question and the validation of a location. The window
// shows what this holds and forwards the operator's input; the headless location commands
// drive the same object, so both give the same answers.

#include "base/Ambiente.h"
#include "engine/Banco.h"
#include "ui/ComandosCadastro.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace vvz {

/// The record toolbar's command ids, as the toolbar passes them to the form.
using enum ui::ComandoCadastro;

/// One row of TABELA_LOCAIS as stored.
struct RegistroLocal {
    qint64 codigo = 0;  ///< LOC_COD
    int programa = 0;   ///< LOC_PROGRAMA
    QString local;      ///< LOC_LOCAL
};

class RegistroLocais : public QObject {
    Q_OBJECT

public:
    /// The bound controls, by the names the window gives its widgets.
    static inline const QString cbPrograma = QStringLiteral("cbPrograma");
    static inline const QString txCodigo = QStringLiteral("txCodigo");
    static inline const QString txtLocal = QStringLiteral("txtLocal");

    /// The window's caption.
    static QString titulo();
    /// The program list's items; an item's position is the program number.
    static QStringList itensPrograma();
    /// The folder picker's title, "Local de gravação do arquivo.".
    static QString tituloSelecaoPasta();

    explicit RegistroLocais(Ambiente& amb, QObject* parent = nullptr);
    ~RegistroLocais() override;

    /// Opens the database and the result set and shows the first row, or enters insert mode on
    /// an empty table. False when the database cannot be opened: the error has been shown, the
    /// form is no longer open and fechamentoPedido has been emitted.
    bool pSetarBanco();
    /// Whether the database and the result set are open.
    bool aberta() const;

    // The fields, by control name: cbPrograma holds the list position (-1 for none), txCodigo
    // the row's code as text ("" in insert mode), txtLocal the folder text.
    QVariant valorCampo(const QString& controle) const;
    int programa() const;
    QString codigo() const;
    QString local() const;
    /// The operator's input: a program clicked in the list, the folder text changed. Each sets
    /// the changed flag. Only the operator's edits come here: values the logic puts into the
    /// fields (registroAtualizado) are shown without being fed back.
    void definirPrograma(int indice);
    void definirLocal(const QString& texto);
    /// Whether there is input not yet saved.
    bool alterado() const { return alterado_; }

    /// Insert mode: New and Delete are withdrawn and the scroll bar is disabled.
    bool emInclusao() const { return inclusao_; }
    bool novoDisponivel() const { return !inclusao_; }
    bool deletarDisponivel() const { return !inclusao_; }
    bool barraHabilitada() const { return !inclusao_; }

    /// " Registro n/m" in browse mode, " Inclusão" in insert mode.
    QString mostrador() const { return mostrador_; }
    /// What the last command did, for the form's status line ("Registro gravado."); empty once
    /// the operator moves on.
    QString situacao() const { return situacao_; }
    /// The scroll bar in plain row positions: 0 .. total() - 1; posicao() is the row shown
    /// (-1 when none is).
    int total() const;
    int posicao() const { return ultimaPosicao_; }
    /// The scroll bar moved to that row: asks about unsaved changes, then shows the row. False
    /// when it stays where it was (posicao() tells where to put the bar back).
    bool mudarPosicao(int posicao);

    /// The record commands. Each does nothing when it is withdrawn.
    void pNovoRegistro();
    /// True when the row was saved.
    bool pGravarRegistro();
    /// Asks first; true when the row was deleted.
    bool pDeletarRegistro();
    void pCancelarOperacao();
    /// The toolbar's dispatch by id; other ids are ignored.
    void executarComando(int id);

    /// Validates the fields, showing each message; true when the input is refused. May append
    /// the separator to the folder text; an empty one is refused alone and left empty.
    bool fCritica();
    /// The unsaved-changes question; its answer is left in podeProsseguir().
    void pPerguntarGravacao();
    bool podeProsseguir() const { return podeProsseguir_; }

    /// The folder picker: the operator's choice goes into txtLocal, or "Caminho incorreto!".
    void pSelecionarPasta();

    /// The window is closing: asks about unsaved changes; when it may close, the result set and
    /// the database are closed and true is returned.
    bool fPodeFechar();

    /// The row saved last by this form, as stored; no value before the first save.
    std::optional<RegistroLocal> ultimoGravado() const { return ultimoGravado_; }
    /// Shows the row of that code; false (nothing shown) when the set has none.
    bool fIrParaCodigo(qint64 codigo);

Q_SIGNALS:
    /// The fields, the mode or the position changed from the logic: the window reads them again.
    void registroAtualizado();
    /// The logic wants the focus on that control (cbPrograma or txtLocal).
    void focoPedido(const QString& controle);
    /// The database cannot be used: the window closes.
    void fechamentoPedido();

private:
    struct Campo {
        QString controle;
        QString dataField;
        QVariant valor;
    };

    /// The generic binding: save when gravar, else clear when limpar, else load.
    Erro pTransferirCampos(bool limpar, bool gravar);
    /// False when the test could not be made (the error has been shown).
    bool fLocalJaInformado(bool& duplicado);
    void pMostrarPosicao();
    void pEntrarInclusao();
    /// The first row, or insert mode when the set is empty.
    void pMostrarPrimeiraOuIncluir();
    bool fMostrarLinha(int posicao);
    void pFechar();
    void pErroDeOperacao(const Erro& erro);
    Campo* campo(const QString& controle);
    const Campo* campo(const QString& controle) const;
    void pedirFoco(const QString& controle);

    Ambiente& amb_;
    std::unique_ptr<motor::Banco> banco_;
    std::unique_ptr<motor::Registros> RSCadastro_;
    std::vector<Campo> campos_;
    bool alterado_ = false;
    bool podeProsseguir_ = true;
    bool inclusao_ = false;
    int ultimaPosicao_ = -1;
    int posicaoSalva_ = -1;
    QString mostrador_;
    QString situacao_;
    std::optional<RegistroLocal> ultimoGravado_;
};

}  // namespace vvz
