/*
 * Keeps a run's history as one string and tells listeners how it changed. alterado carries the
 * whole text after an append or a clear, reescrito the whole text after only the tail changed, and
 * acrescentado just the new piece, for the console. An entry in progress is tracked by the offset
 * where it starts; pHistorico concludes it first, so the console receives it once, in its final
 * form.
 */
#include "Historico.h"

#include <algorithm>

namespace vvz {

namespace {

// A window's text box of the home platform slows to a crawl with long texts, so the history
// keeps only its tail once it grows past this many characters.
constexpr qsizetype kTamanhoMaximo = 19999;
constexpr qsizetype kCaracteresMantidos = 1000;

const QString kFimDeLinha = QStringLiteral("\r\n");

}  // namespace

Historico::Historico(Relogio& relogio, QObject* parent) : QObject(parent), relogio_(relogio) {}

// The cut happens before an append, so the text can go past the limit by one entry. Example: at
// 20000 characters, the text becomes the header, two line ends and the last 1000 characters.
void Historico::pCortarSeLongo() {
    if (texto_.size() <= kTamanhoMaximo) return;
    texto_ = QStringLiteral("CONTINUAÇÃO ...") + kFimDeLinha + kFimDeLinha +
             texto_.right(kCaracteresMantidos);
}

QString Historico::montarEntrada(int linhasAntes, int linhasDepois, int tabulacoes, bool comHora,
                                 const QString& texto) const {
    // Negative counts are treated as zero.
    QString entrada = kFimDeLinha.repeated(std::max(linhasAntes, 0));
    // Fixed digits, whatever the operator's locale: the history is read and printed as it is.
    if (comHora)
        entrada += relogio_.agora().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                   QStringLiteral("   ");
    entrada += QString(std::max(tabulacoes, 0), QLatin1Char('\t'));
    entrada += texto;
    entrada += kFimDeLinha.repeated(std::max(linhasDepois, 0));
    return entrada;
}

void Historico::pHistorico(int linhasAntes, int linhasDepois, int tabulacoes, bool comHora,
                           const QString& texto) {
    pConcluirEmCurso();
    pCortarSeLongo();
    const QString entrada = montarEntrada(linhasAntes, linhasDepois, tabulacoes, comHora, texto);
    texto_ += entrada;
    Q_EMIT acrescentado(entrada);
    Q_EMIT alterado(texto_);
}

void Historico::pHistoricoEmCurso(int linhasAntes, int tabulacoes, const QString& texto) {
    const QString entrada = montarEntrada(linhasAntes, 0, tabulacoes, false, texto);
    if (emCurso()) {
        // A rewrite with the same text emits nothing.
        if (texto_.mid(inicioEmCurso_) == entrada) return;
        texto_.truncate(inicioEmCurso_);
        texto_ += entrada;
        Q_EMIT reescrito(texto_);
        return;
    }
    // The text is cut before the offset is recorded, so a later cut cannot move the start of the
    // entry in progress.
    pCortarSeLongo();
    inicioEmCurso_ = texto_.size();
    texto_ += entrada;
    Q_EMIT alterado(texto_);
}

void Historico::pConcluirEmCurso() {
    if (!emCurso()) return;
    const QString entrada = texto_.mid(inicioEmCurso_);
    // The offset is cleared before the signal, so listeners already see no entry in progress.
    inicioEmCurso_ = -1;
    Q_EMIT acrescentado(entrada);
}

void Historico::pDescartarEmCurso() {
    if (!emCurso()) return;
    texto_.truncate(inicioEmCurso_);
    inicioEmCurso_ = -1;
    Q_EMIT reescrito(texto_);
}

void Historico::limpar() {
    texto_.clear();
    inicioEmCurso_ = -1;
    Q_EMIT alterado(texto_);
}

}  // namespace vvz
