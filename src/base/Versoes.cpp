#include "Versoes.h"

#include "Versao.h"

namespace vvz {

int fDigitosDoMaior(const QString& codigo) {
    return (!codigo.isEmpty() && codigo.at(0) > QLatin1Char('2')) ? 1 : 2;
}

QString fSoNumeros(const QString& texto) {
    QString digitos;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digitos += c;
    return digitos;
}

QString fFormatarVersao(const QString& codigo) {
    const QString c = codigo.trimmed();
    const int n = fDigitosDoMaior(c);
    const QString revisao = c.mid(n + 2, 3);
    // Format "000": a number with at least three digits; an empty part stays empty, and a part
    // that is not a number is left as it is.
    bool numero = false;
    const qlonglong valor = revisao.toLongLong(&numero);
    const QString revisaoFormatada =
        numero ? QStringLiteral("%1").arg(valor, 3, 10, QLatin1Char('0')) : revisao;
    return c.left(n) + QLatin1Char('.') + c.mid(n, 2) + QLatin1Char('.') + revisaoFormatada;
}

QString fCodigoDaVersao(const QString& productVersion) {
    QString codigo = productVersion.left(5) + productVersion.right(3);
    return codigo.remove(QLatin1Char('.'));
}

QString fTextoVersao(int maior, int menor, int revisao) {
    return QStringLiteral("Versão %1.%2.%3")
        .arg(maior)
        .arg(menor, 2, 10, QLatin1Char('0'))
        .arg(revisao, 3, 10, QLatin1Char('0'));
}

QString textoVersaoPrograma() {
    return fTextoVersao(kVersaoMaior, kVersaoMenor, kVersaoRevisao);
}

}  // namespace vvz
