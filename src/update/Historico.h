#pragma once
// The history of a run: the text the window shows and the console prints as it grows, with the
// suite's own layout of blank lines, tabs and time stamps.

#include "base/Relogio.h"

#include <QObject>
#include <QString>

namespace vvz {

class Historico : public QObject {
    Q_OBJECT
public:
    explicit Historico(Relogio& relogio, QObject* parent = nullptr);

    /// Appends one entry: linhasAntes times CR LF; when comHora the time stamp
    /// "dd/MM/yyyy hh:mm:ss" and three blanks; tabulacoes times a tab; texto; linhasDepois times
    /// CR LF. A history grown past its limit is first cut down to its last characters. An entry
    /// in progress is concluded first, as it was last written.
    void pHistorico(int linhasAntes, int linhasDepois, int tabulacoes, bool comHora,
                    const QString& texto);
    /// An entry that says how a wait goes on: the first call appends it, as pHistorico would
    /// with no line end after it; every further call, until another entry comes, rewrites it in
    /// place, so that a wait of a minute is one line and not sixty.
    void pHistoricoEmCurso(int linhasAntes, int tabulacoes, const QString& texto);
    /// The entry in progress stays as it was last written and is given to the console.
    void pConcluirEmCurso();
    /// The entry in progress is taken out, as if it had never been written: a wait that only
    /// mattered while it lasted.
    void pDescartarEmCurso();
    bool emCurso() const { return inicioEmCurso_ >= 0; }

    const QString& texto() const { return texto_; }
    /// Empties the history: a run starts with a clean one.
    void limpar();

Q_SIGNALS:
    /// The whole text after an entry was appended or the history was cleared.
    void alterado(const QString& texto);
    /// The whole text after the entry in progress was rewritten or taken out: only the last
    /// line changed.
    void reescrito(const QString& texto);
    /// Only the entry just appended; an entry in progress comes once, in its last form, when it
    /// is concluded (one taken out never comes), so what the console prints is the history.
    void acrescentado(const QString& entrada);

private:
    void pCortarSeLongo();
    QString montarEntrada(int linhasAntes, int linhasDepois, int tabulacoes, bool comHora,
                          const QString& texto) const;

    Relogio& relogio_;
    QString texto_;
    /// Where the entry in progress begins in the text; -1 when there is none.
    qsizetype inicioEmCurso_ = -1;
};

}  // namespace vvz
