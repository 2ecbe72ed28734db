#include "Conexao.h"

#include <QRegularExpression>

namespace vvz {

namespace {

// Reads one value from position i: braced (up to the matching "}", "}}" being one "}") or up to
// the next ";". Leaves i after the value's terminating ";" or at the end.
QString lerValor(const QString& s, qsizetype& i) {
    while (i < s.size() && s.at(i) == QLatin1Char(' ')) ++i;
    QString valor;
    if (i < s.size() && s.at(i) == QLatin1Char('{')) {
        ++i;
        while (i < s.size()) {
            if (s.at(i) == QLatin1Char('}')) {
                if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('}')) {
                    valor += QLatin1Char('}');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            valor += s.at(i++);
        }
        // Whatever follows the closing brace up to the separator is not part of the value.
        while (i < s.size() && s.at(i) != QLatin1Char(';')) ++i;
    } else {
        while (i < s.size() && s.at(i) != QLatin1Char(';')) valor += s.at(i++);
        valor = valor.trimmed();
    }
    if (i < s.size()) ++i;  // the ";"
    return valor;
}

}  // namespace

std::vector<AtributoConexao> fAtributosConexao(const QString& conexao) {
    std::vector<AtributoConexao> atributos;
    qsizetype i = 0;
    while (i < conexao.size()) {
        const qsizetype inicio = i;
        while (i < conexao.size() && conexao.at(i) != QLatin1Char('=') &&
               conexao.at(i) != QLatin1Char(';'))
            ++i;
        const QString chave = conexao.mid(inicio, i - inicio).trimmed();
        if (i >= conexao.size()) break;
        if (conexao.at(i) == QLatin1Char(';')) {  // a bare word: no attribute
            ++i;
            continue;
        }
        ++i;  // the "="
        QString valor = lerValor(conexao, i);
        if (!chave.isEmpty()) atributos.push_back({chave, std::move(valor)});
    }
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
