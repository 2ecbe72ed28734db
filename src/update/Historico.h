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
    /// CR LF. A history grown past its limit is first cut down to its last characters.
    void pHistorico(int linhasAntes, int linhasDepois, int tabulacoes, bool comHora,
                    const QString& texto);
    const QString& texto() const { return texto_; }
    /// Empties the history: a run starts with a clean one.
    void limpar();

Q_SIGNALS:
    /// The whole text after every change.
    void alterado(const QString& texto);
    /// Only the entry just appended.
    void acrescentado(const QString& entrada);

private:
    void pCortarSeLongo();

    Relogio& relogio_;
    QString texto_;
};

}  // namespace vvz
