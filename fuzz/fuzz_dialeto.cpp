// Any text as a value and a pattern of the old engine's functions on SQLite, as SQL for its
// rewrite, as a declared type, a table and field name and a schema statement for the type words'
// triggers, and as a value handed to the dialect functions. The readers and FORMAT must survive
// it; the rewrite leaves nothing to rewrite; the triggers' statements quote every name and text
// (no quote left open); Con_Valor lets no quote or word through; a date literal in apostrophes
// stays one literal.

#include "Verificar.h"
#include "data/DialetoSql.h"
#include "engine/FuncoesJet.h"
#include "engine/LexicoSql.h"
#include "engine/TiposJet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

using vvz::fuzz::verificar;

namespace {

// The text between the first and the last apostrophe holds only doubled apostrophes.
bool umLiteral(const QString& s) {
    const qsizetype inicio = s.indexOf(QLatin1Char('\''));
    const qsizetype fim = s.lastIndexOf(QLatin1Char('\''));
    if (inicio < 0 || fim <= inicio) return false;
    const QString dentro = s.mid(inicio + 1, fim - inicio - 1);
    return !QString(dentro).remove(QLatin1String("''")).contains(QLatin1Char('\''));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    const qsizetype corte = texto.indexOf(QLatin1Char('|'));
    const QString valor = corte < 0 ? texto : texto.left(corte);
    const QString padrao = corte < 0 ? QStringLiteral("DD/MM/YYYY HH:MM:SS") : texto.mid(corte + 1);

    if (const auto serial = vvz::motor::fLerDataJet(valor)) {
        verificar(std::isfinite(*serial));
        // A date read back from its own text is the same date, to the second.
        const auto data = vvz::motor::fDataHoraDoSerial(*serial);
        verificar(data.has_value());
        const QString de_novo = data->toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        const auto outra = vvz::motor::fLerDataJet(de_novo);
        verificar(outra && std::fabs(*outra - *serial) < 1e-6);
    }
    if (const auto n = vvz::motor::fLerNumeroJet(valor)) verificar(std::isfinite(*n));
    (void)vvz::motor::fFormatarJet(valor, padrao);
    if (const auto n = vvz::motor::fLerNumeroJet(valor)) (void)vvz::motor::fFormatarJet(*n, padrao);

    // Nothing is left to rewrite, and every division is still there.
    const QString reescrito = vvz::motor::fReescreverJet(texto);
    const auto antes = vvz::motor::fSimbolosSql(texto);
    const auto depois = vvz::motor::fSimbolosSql(reescrito);
    auto divisoes = [](const std::vector<vvz::motor::SimboloSql>& simbolos) {
        return std::count_if(simbolos.begin(), simbolos.end(), [](const auto& s) {
            return s.tipo == vvz::motor::SimboloSql::Tipo::sinal && s.nome == QLatin1String("/");
        });
    };
    verificar(divisoes(antes) == divisoes(depois));
    for (std::size_t k = 0; k < depois.size(); ++k) {
        const auto& s = depois[k];
        verificar(!(s.tipo == vvz::motor::SimboloSql::Tipo::sinal && s.nome == QLatin1String("&")));
        verificar(!(s.tipo == vvz::motor::SimboloSql::Tipo::palavra &&
                    s.nome.compare(QLatin1String("ISNULL"), Qt::CaseInsensitive) == 0 &&
                    k + 1 < depois.size() && depois[k + 1].nome == QLatin1String("(") &&
                    depois[k + 1].tipo == vvz::motor::SimboloSql::Tipo::sinal));
    }

    for (std::size_t k = 0; k < depois.size(); ++k)
        verificar(!(depois[k].tipo == vvz::motor::SimboloSql::Tipo::palavra &&
                    depois[k].nome.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 &&
                    !(k > 0 && depois[k - 1].nome == QLatin1String("."))));

    const vvz::motor::TipoJet tipoJet = vvz::motor::fTipoJet(padrao);
    if (tipoJet.tipo == vvz::motor::TipoJet::Tipo::texto)
        verificar(tipoJet.tamanho >= 1 && tipoJet.tamanho <= 255);
    if (tipoJet.tipo == vvz::motor::TipoJet::Tipo::contador) verificar(tipoJet.passo > 0);
    const vvz::motor::ComandoEstrutura ddl = vvz::motor::fComandoEstrutura(texto);
    // Only a type word changes: every symbol is still there.
    verificar(vvz::motor::fSimbolosSql(vvz::motor::fTrocarPalavrasDeTipo(texto)).size() ==
              antes.size());
    if (ddl.tipo != vvz::motor::ComandoEstrutura::Tipo::nenhum) verificar(!ddl.tabela.isEmpty());
    const vvz::motor::TipoJet todos[] = {
        tipoJet,
        {vvz::motor::TipoJet::Tipo::contador, 0, -5, 3},
        {vvz::motor::TipoJet::Tipo::texto, 10, 1, 1},
        {vvz::motor::TipoJet::Tipo::simNao, 0, 1, 1},
    };
    std::vector<vvz::motor::ColunaJet> colunas;
    for (const auto& t : todos) colunas.push_back({padrao, t});
    for (const QString& comando : vvz::motor::fComandosJet(valor, colunas))
        for (const auto& s : vvz::motor::fSimbolosSql(comando)) {
            if (s.tipo != vvz::motor::SimboloSql::Tipo::texto &&
                s.tipo != vvz::motor::SimboloSql::Tipo::nomeCitado)
                continue;
            const QChar abre = comando[s.inicio];
            const QChar fecha = abre == QLatin1Char('[') ? QLatin1Char(']') : abre;
            verificar(s.tamanho >= 2 && comando[s.inicio + s.tamanho - 1] == fecha);
        }

    for (qint32 tipo : {0, 1}) {
        const QString v = vvz::dialeto::Con_Valor(tipo, valor, true);
        const QString miolo = tipo == 1 && !v.isEmpty() ? v.mid(2, v.size() - 4) : v;
        for (const QChar c : miolo)
            verificar(c.isDigit() || QStringLiteral(" \t\n\r\f\v.+-*/()eE").contains(c) ||
                      c.isSpace());
        verificar(umLiteral(vvz::dialeto::Con_DataHora(tipo, valor, {.comHora = true})));
        verificar(umLiteral(vvz::dialeto::Con_DataHora(tipo, valor, {.comFormatacao = false})));
        verificar(umLiteral(vvz::dialeto::Con_Texto(tipo, valor)));
    }
    return 0;
}
