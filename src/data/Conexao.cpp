#include "Conexao.h"

#include "engine/Odbc.h"

namespace vvz {

namespace {

/// A password item's key: the last word of the key is PWD or PASSWORD. In a sentence ("falha
/// em pwd=x") the key is everything before the "=", so its last word decides; a longer name
/// ("MYPWD", "PWD_ANTIGA") is another key.
bool chaveDeSenha(const QString& chave) {
    qsizetype i = chave.size();
    while (i > 0 && (chave.at(i - 1).isLetterOrNumber() || chave.at(i - 1) == QLatin1Char('_')))
        --i;
    const QStringView palavra = QStringView(chave).mid(i);
    return palavra.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
           palavra.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::vector<AtributoConexao> fAtributosConexao(const QString& conexao) {
    // The engine's reading of the list, so that the layer and the driver see the same keys; a
    // bare word (no "=") is no attribute.
    std::vector<AtributoConexao> atributos;
    for (motor::ParConexao& par : motor::paresDaConexao(conexao))
        if (!par.chave.isEmpty() && par.temValor())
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

QString fSemSenhas(const QString& texto) {
    // Each password value, from its first character to its item's end (closing brace and
    // anything after it included), becomes the mask: the mask ends nowhere else, so the text
    // keeps its items and no new one is made of what lay around the value.
    QString limpo;
    qsizetype copiado = 0;
    for (const motor::ParConexao& par : motor::paresDaConexao(texto)) {
        if (!par.temValor() || par.fim <= par.inicioValor || !chaveDeSenha(par.chave)) continue;
        limpo += QStringView(texto).mid(copiado, par.inicioValor - copiado);
        limpo += QLatin1String(kSenhaMascarada);
        copiado = par.fim;
    }
    limpo += QStringView(texto).mid(copiado);
    return limpo;
}

}  // namespace vvz
