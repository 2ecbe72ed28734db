// Any text as a legend markup: reading it never fails badly, and an entry built from any text,
// colour and background reads back with that very text and the colour made opaque.

#include "Verificar.h"
#include "ui/MenuFormulario.h"

#include <cstddef>
#include <cstdint>

using vvz::fuzz::verificar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    if (const auto m = vvz::ui::fLerMarcacao(texto)) {
        for (int v : m->margemBorda) verificar(v >= 0 && v <= 200);
        for (int v : m->margemTexto) verificar(v >= 0 && v <= 200);
        verificar(m->altura >= -1 && m->altura <= 200);
    }
    if (tamanho < 4) return 0;

    // The first bytes: the styles and a colour; the rest splits into the text and background.
    const bool negrito = dados[0] & 1, italico = dados[0] & 2, sublinhado = dados[0] & 4;
    const vvz::ui::Cor cor = vvz::ui::fRGB(dados[1], dados[2], dados[3]);
    const QString resto = QString::fromUtf8(reinterpret_cast<const char*>(dados + 4),
                                            static_cast<qsizetype>(tamanho - 4));
    const qsizetype corte = resto.indexOf(QChar(u'\x1f'));
    const QString t = corte < 0 ? resto : resto.left(corte);
    const QString fundo = corte < 0 ? QStringLiteral("White") : resto.mid(corte + 1);
    const auto lida = vvz::ui::fLerMarcacao(vvz::ui::fMarcacaoLegenda(
        t, vvz::ui::fTextoCor(cor),
        {.negrito = negrito, .italico = italico, .sublinhado = sublinhado, .fundo = fundo}));
    // XML cannot hold every character (control characters, lone surrogates): such an entry
    // may be refused, but never read as something else.
    if (!lida) return 0;
    verificar(lida->texto == t);
    verificar(lida->negrito == negrito && lida->italico == italico &&
              lida->sublinhado == sublinhado);
    verificar(sublinhado ? lida->frente.isEmpty()
                         : lida->frente == QLatin1Char('#') + vvz::ui::fTextoCor(cor));
    return 0;
}
