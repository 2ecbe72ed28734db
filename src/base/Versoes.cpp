/*
 * Converts between a version's digit code and its display, site, package and backup-folder forms.
 * fDigitosDoMaior decides where the minor and the revision start in each of these forms.
 */
#include "Versoes.h"

#include "Versao.h"

namespace vvz {

int fDigitosDoMaior(const QString& codigo) {
    // An empty code counts as a two-digit major.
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
    // For 1101123, n is 2, the minor is "01" and the revision is "123", giving 11.01.123. A
    // six-digit 110123 has revision "23", which is padded to "023".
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
    // "11.01.0123" gives "11.01" plus "123", then without the dots "1101123".
    QString codigo = productVersion.left(5) + productVersion.right(3);
    return codigo.remove(QLatin1Char('.'));
}

QString fFormaDoSite(const QString& codigo) {
    const int n = fDigitosDoMaior(codigo);
    // 1101123 gives "11" + "01" + the last two digits of "123", which makes "110123". The
    // six-digit 110123 gives the same.
    return codigo.left(n) + codigo.mid(n, 2) + codigo.mid(n + 2).right(2);
}

namespace {

const QString kSemVersao = QStringLiteral("SemVersao");

bool soDigitos(const QString& texto) {
    return !texto.isEmpty() && fSoNumeros(texto) == texto;
}

}  // namespace

QString fNomePastaBackup(const PastaBackup& pasta) {
    const QString base = pasta.codigo.isEmpty() ? kSemVersao : pasta.codigo;
    // Copy 1, or anything below it, carries no suffix.
    return pasta.copia > 1 ? base + QLatin1Char('-') + QString::number(pasta.copia) : base;
}

std::optional<PastaBackup> fLerPastaBackup(const QString& nome) {
    const qsizetype traco = nome.indexOf(QLatin1Char('-'));
    // Without a dash, indexOf gives -1 and left(-1) takes the whole name as the base.
    const QString base = nome.left(traco);
    PastaBackup pasta;
    // "SemVersao" in any case is read as an empty code.
    if (base.compare(kSemVersao, Qt::CaseInsensitive) != 0) {
        if (!soDigitos(base)) return std::nullopt;
        pasta.codigo = base;
    }
    if (traco >= 0) {
        const QString copia = nome.mid(traco + 1);
        if (!soDigitos(copia)) return std::nullopt;
        pasta.copia = copia.toInt();
    }
    // One name for one folder: "-1", "-02" and the like are never made, so never read.
    if (fNomePastaBackup(pasta).compare(nome, Qt::CaseInsensitive) != 0) return std::nullopt;
    return pasta;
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

QString fVersaoPacote() {
    return QString::fromLatin1(kVersaoPacote);
}

QString fFormaDoPacote(const QString& codigo, bool oficina) {
    // A one-digit major is padded with a leading 0 first. 1101124 gives "1101" + "24" = "110124",
    // or "1101" + "124" for Talvo OF.
    const QString forma = fDigitosDoMaior(codigo) == 1 ? QStringLiteral("0") + codigo : codigo;
    return forma.left(4) + forma.right(oficina ? 3 : 2);
}

}  // namespace vvz
