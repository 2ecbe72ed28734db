#include "Conexao.h"

#include "engine/Odbc.h"

#include <QRegularExpression>

namespace vvz {

std::vector<AtributoConexao> fAtributosConexao(const QString& conexao) {
    // The engine's reading of the list, so that the layer and the driver see the same keys; a
    // bare word (no "=") is no attribute.
    std::vector<AtributoConexao> atributos;
    for (motor::ParConexao& par : motor::paresDaConexao(conexao))
        if (!par.chave.isEmpty() && par.texto.contains(QLatin1Char('=')))
            atributos.push_back({std::move(par.chave), std::move(par.valor)});
    return atributos;
}

QString fValorConexao(const QString& conexao, const QString& chave) {
    QString procurada = chave.trimmed();
    if (procurada.endsWith(QLatin1Char('='))) procurada.chop(1);
    for (const AtributoConexao& a : fAtributosConexao(conexao))
        if (a.chave.compare(procurada, Qt::CaseInsensitive) == 0) return a.valor;
    return {};
}

QString fSemSenhas(const QString& texto, const QStringList& senhas) {
    static const QRegularExpression atributo(
        QStringLiteral(R"(;?\s*\b(?:pwd|password)\s*=\s*(?:\{(?:[^}]|\}\})*\}?|[^;\r\n]*))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString limpo = texto;
    // The fragments first, so that a bare password that is also part of one leaves no trace.
    for (const QString& s : senhas)
        if (s.contains(QLatin1Char('='))) limpo.remove(s, Qt::CaseInsensitive);
    limpo.remove(atributo);
    for (const QString& s : senhas)
        if (!s.isEmpty() && !s.contains(QLatin1Char('='))) limpo.remove(s, Qt::CaseSensitive);
    return limpo;
}

}  // namespace vvz
