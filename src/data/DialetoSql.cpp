// The dialect fragments. Every function starts by giving empty text for a kind it does not know,
// then writes the file engine's form or the server's.

#include "DialetoSql.h"
#include "engine/FuncoesJet.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <optional>

namespace vvz::dialeto {

namespace {

// The value of vTipo for the file engine's dialect; kServidor is the server's. Any other vTipo
// gives empty text from every Con_ function that checks the kind.
constexpr qint32 kArquivo = 0;
constexpr qint32 kServidor = 1;

// Needed by functions that compute something before choosing a dialect, such as Con_DataHora and
// Con_DateDiff, so that an unknown kind still ends in empty text.
bool fConhecido(qint32 vTipo) {
    return vTipo == kArquivo || vTipo == kServidor;
}

// A run of n zeros for format masks, for example 3 gives "000"; a negative count is raised to 0
// and gives "".
QString fZeros(qint16 n) {
    return QString(std::max<qint16>(n, 0), QLatin1Char('0'));
}

// The interval for DATEDIFF and DATEADD: a quoted interval string for the file engine, a bare
// keyword for the server. An unknown difference kind gives "", which makes both callers return
// empty text.
QString fUnidade(qint32 vTipoDiferenca, bool servidor) {
    switch (vTipoDiferenca) {
        case kDiferencaDia:
            return servidor ? QStringLiteral("DAY") : QStringLiteral("'D'");
        case kDiferencaMes:
            return servidor ? QStringLiteral("MONTH") : QStringLiteral("'M'");
        case kDiferencaAno:
            return servidor ? QStringLiteral("YEAR") : QStringLiteral("'YYYY'");
        default:
            return {};
    }
}

// A QDateTime is used as it is and a QDate becomes its midnight in UTC. Anything else is read as
// text by motor::fLerDataJet and turned from its serial into a date and time. nullopt means the
// caller keeps the raw text.
std::optional<QDateTime> fComoData(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    const auto serial = motor::fLerDataJet(v.toString());
    if (!serial) return std::nullopt;
    return motor::fDataHoraDoSerial(*serial);
}

// The layer's patterns in Qt's notation (MM after HH is minutes, so "mm" here).
QString fPadraoDataHora(qint32 vTipo, bool vComHora, bool vSoHora, bool literalDoServidor) {
    // With soHora set, a pattern exists only when comHora is set too; soHora alone gives "", and
    // the caller then uses the general form.
    const QString hora = QStringLiteral("HH:mm:ss");
    if (vSoHora) return vComHora ? hora : QString();
    QString data;
    // The server's literal has no separators: yyyyMMdd does not depend on the session's date
    // format, while yyyy/MM/dd is kept for formatting that is not a literal.
    if (vTipo == kArquivo)
        data = QStringLiteral("dd/MM/yyyy");
    else
        data = literalDoServidor ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyy/MM/dd");
    return vComHora ? data + QLatin1Char(' ') + hora : data;
}

// An empty pattern shows the value in its general form: the date, with the time when there is
// one, or the time alone for a bare time.
QString fFormaGeral(qint32 vTipo, const QDateTime& d, bool literalDoServidor) {
    // A value exactly at midnight counts as having no time, so it prints as a date alone.
    const bool temHora = d.time() != QTime(0, 0);
    // A value on this base day with a non-zero time is a bare time and prints as HH:mm:ss alone.
    // At midnight on that same day it falls through and prints as a date.
    if (d.date() == QDate(1899, 12, 30) && temHora) return d.toString(QStringLiteral("HH:mm:ss"));
    return d.toString(fPadraoDataHora(vTipo, temHora, false, literalDoServidor));
}

// Numbers and arithmetic only: digits with an optional decimal point and exponent, + - * / and
// parentheses, blanks.
bool fSoAritmetica(const QString& s) {
    // The regex alone would also accept "", "()" or "+-". The digit check turns those away, so
    // only text with at least one number passes. For example, "1.5e3*(2-1)" passes and "1.5 OR 1"
    // fails.
    static const QRegularExpression re(
        QStringLiteral("^(?:\\s|[-+*/()]|(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)*$"));
    static const QRegularExpression digito(QStringLiteral("\\d"));
    return s.contains(digito) && re.match(s).hasMatch();
}

// Indexed by the format code 0 to kUltimoFormato. The null entries are codes 11, 13, 26 and 27,
// which fFormatArquivo builds itself, so its default branch never reads a null.
const char* const kPadroesArquivo[] = {"DD",
                                       "W",
                                       "WW",
                                       "MM/DD",
                                       "MMDD",
                                       "MM",
                                       "MM/YYYY",
                                       "MMMM/YYYY",
                                       "YYYY",
                                       "YYYY/MM",
                                       "YYYYMM",
                                       nullptr,
                                       "YYYY/Q",
                                       nullptr,
                                       "Q",
                                       "Q/YYYY",
                                       "DD/MM/YYYY",
                                       "YYYY/MM/DD",
                                       "DD/MM/YYYY HH:MM:SS",
                                       "YYYY/MM/DD HH:MM:SS",
                                       "HH",
                                       "HH:MM:SS",
                                       "0",
                                       "STANDARD",
                                       "CURRENCY",
                                       "MMMM",
                                       nullptr,
                                       nullptr};
// Keeps this table the same length as the code range checked in Con_Format; a new code without an
// entry stops the build.
static_assert(std::size(kPadroesArquivo) == kUltimoFormato + 1);

// CHOOSE picks by month number, giving the two-month period 1 to 6; month 7, for example, gives 4.
QString fBimestreArquivo(const QString& e) {
    return QStringLiteral(" CHOOSE(FORMAT(%1,'M'),1,1,2,2,3,3,4,4,5,5,6,6) ").arg(e);
}

// Quarters 1 and 2 are semester 1, and quarters 3 and 4 are semester 2.
QString fSemestreArquivo(const QString& e) {
    return QStringLiteral(" IIF(FORMAT(%1,'Q') <= 2, 1, 2) ").arg(e);
}

QString fBimestreServidor(const QString& e) {
    // Returns the period as VARCHAR so that code 11 can join it to the year text with '+' instead
    // of adding numbers.
    return QStringLiteral(
               " CONVERT(VARCHAR,(CASE CONVERT(VARCHAR,DATEPART(MONTH,%1)) WHEN 1 THEN 1 WHEN 2 "
               "THEN 1 WHEN 3 THEN 2 WHEN 4 THEN 2 WHEN 5 THEN 3 WHEN 6 THEN 3 WHEN 7 THEN 4 WHEN "
               "8 THEN 4 WHEN 9 THEN 5 WHEN 10 THEN 5 WHEN 11 THEN 6 WHEN 12 THEN 6 END)) ")
        .arg(e);
}

QString fSemestreServidor(const QString& e) {
    // Yields the text '1' or '2', which joins with the year text in code 13.
    return QStringLiteral(
               " CONVERT(VARCHAR,(CASE WHEN CONVERT(VARCHAR,DATEPART(QUARTER,%1)) <= 2 THEN '1' "
               "ELSE '2' END)) ")
        .arg(e);
}

QString fAnoServidor(const QString& e) {
    // The year as text, so that '+' between it and another part concatenates instead of adding.
    return QStringLiteral(" CONVERT(VARCHAR,DATEPART(YEAR,%1)) ").arg(e);
}

// Each case gives the server's form of the same code as kPadroesArquivo. CONVERT style 111 is
// yyyy/mm/dd, 112 is yyyymmdd, 103 is dd/mm/yyyy, 110 is mm-dd-yyyy and 08 is hh:mi:ss. RIGHT,
// LEFT or a short VARCHAR cut these down to the part asked for, as in code 6, where the last 7
// characters of style 103 give mm/yyyy.
QString fFormatServidor(const QString& e, qint32 codigo) {
    // Puts the expression into every %1 of a model; codes 7, 18 and 19 use it twice.
    auto t = [&e](const char* modelo) { return QString::fromLatin1(modelo).arg(e); };
    switch (codigo) {
        case 0:
            return t(" DATEPART(DAY,%1) ");
        case 1:
            return t(" DATEPART(WEEKDAY,%1) ");
        case 2:
            return t(" DATEPART(WEEK,%1) ");
        case 3:
            return t(" RIGHT(CONVERT(VARCHAR,%1, 111),5) ");
        case 4:
            return t(" RIGHT(CONVERT(VARCHAR,%1, 112),4) ");
        case 5:
            return t(" LEFT(CONVERT(VARCHAR,%1, 110),2) ");
        case 6:
            return t(" RIGHT(CONVERT(VARCHAR,%1, 103),7) ");
        case 7:
            return t(" CONVERT(VARCHAR,DATENAME(MONTH,%1) + '/' + DATENAME(YEAR,%1)) ");
        case 8:
            return fAnoServidor(e);
        case 9:
            return t(" CONVERT(VARCHAR(7),%1, 111) ");
        case 10:
            return t(" CONVERT(VARCHAR(6),%1, 112) ");
        case 11:
            // Codes 11 to 13 give year "/" period, joined with the server's '+' text
            // concatenation.
            return fAnoServidor(e) + QStringLiteral("+ '/' +") + fBimestreServidor(e);
        case 12:
            return fAnoServidor(e) + QStringLiteral("+ '/' +") +
                   t(" CONVERT(VARCHAR,DATEPART(QUARTER,%1)) ");
        case 13:
            return fAnoServidor(e) + QStringLiteral("+ '/' +") + fSemestreServidor(e);
        case 14:
            return t(" CONVERT(VARCHAR,DATEPART(QUARTER,%1)) ");
        case 15:
            return t(" CONVERT(VARCHAR,DATEPART(QUARTER,%1)) ") + QStringLiteral("+ '/' +") +
                   fAnoServidor(e);
        case 16:
            return t(" CONVERT(VARCHAR,%1, 103) ");
        case 17:
            return t(" CONVERT(VARCHAR,%1, 111) ");
        case 18:
            return t(" CONVERT(VARCHAR,%1, 103) + ' ' + CONVERT(VARCHAR,%1, 08) ");
        case 19:
            return t(" CONVERT(VARCHAR,%1, 111) + ' ' + CONVERT(VARCHAR,%1, 08) ");
        case 20:
            return t(" DATEPART(HOUR,%1) ");
        case 21:
            return t(" CONVERT(VARCHAR,%1, 08) ");
        case 22:
            return t(" CONVERT(INT,%1) ");
        case 23:
        // Codes 23 and 24 map to the same MONEY conversion on the server.
        case 24:
            return t(" CONVERT(MONEY,%1) ");
        case 25:
            return t(" DATENAME(MONTH,%1) ");
        case 26:
            return fSemestreServidor(e);
        case 27:
            return fBimestreServidor(e);
        default:
            return {};
    }
}

// Con_Format has already checked the code range, so indexing the table is in bounds. Every code
// whose entry is null has a case of its own here.
QString fFormatArquivo(const QString& e, qint32 codigo) {
    switch (codigo) {
        case 11:
            // '&' is the file engine's text concatenation, joining the year with its period
            // number.
            return QStringLiteral(" FORMAT(%1,'YYYY/') &").arg(e) + fBimestreArquivo(e);
        case 13:
            return QStringLiteral(" FORMAT(%1,'YYYY/') &").arg(e) + fSemestreArquivo(e);
        case 26:
            return fSemestreArquivo(e);
        case 27:
            return fBimestreArquivo(e);
        default:
            // The table's mask goes inside apostrophes as FORMAT's second argument.
            return QStringLiteral(" FORMAT(%1,'%2') ")
                .arg(e, QLatin1String(kPadroesArquivo[codigo]));
    }
}

}  // namespace

// The file engine takes TRUE and FALSE, while the server uses 1 and 0.
QString Con_Boolean(qint32 vTipo, bool vTrue) {
    if (vTipo == kArquivo) return vTrue ? QStringLiteral(" TRUE ") : QStringLiteral(" FALSE ");
    if (vTipo == kServidor) return vTrue ? QStringLiteral(" 1 ") : QStringLiteral(" 0 ");
    return {};
}

QString Con_Not(qint32 vTipo, const QString& vCampo) {
    if (vTipo == kArquivo) return QStringLiteral(" NOT ") + vCampo + QLatin1Char(' ');
    // The server gets the bitwise complement operator instead of NOT.
    if (vTipo == kServidor) return QStringLiteral(" ~ ") + vCampo + QLatin1Char(' ');
    return {};
}

// The file engine tests with the ISNULL function, the server with IS NULL. vNot turns either into
// its negation.
QString Con_IsNull(qint32 vTipo, const QString& vExpressao, bool vNot) {
    if (vTipo == kArquivo)
        return (vNot ? QStringLiteral(" NOT ") : QString()) + QStringLiteral(" ISNULL(") +
               vExpressao + QStringLiteral(") ");
    if (vTipo == kServidor)
        return QLatin1Char(' ') + vExpressao + QStringLiteral(" IS ") +
               (vNot ? QStringLiteral(" NOT ") : QString()) + QStringLiteral(" NULL ");
    return {};
}

// With vNaoFinalizar set, the closing ")" or " END) " is left off, and the caller must write it.
QString Con_IIf(qint32 vTipo, const QString& vExpressao, const QString& vParteVerdadeira,
                const QString& vParteFalsa, bool vNaoFinalizar) {
    if (vTipo == kArquivo)
        return QStringLiteral(" IIF(") + vExpressao + QLatin1Char(',') + vParteVerdadeira +
               QLatin1Char(',') + vParteFalsa + (vNaoFinalizar ? QString() : QStringLiteral(") "));
    if (vTipo == kServidor)
        return QStringLiteral(" (CASE WHEN ") + vExpressao + QStringLiteral(" THEN ") +
               vParteVerdadeira + QStringLiteral(" ELSE ") + vParteFalsa +
               (vNaoFinalizar ? QString() : QStringLiteral(" END) "));
    return {};
}

QString Con_DataHora(qint32 vTipo, const QVariant& vExpressao, bool vComHora, bool vComFormatacao,
                     bool vComApostrofe, bool vSoHora) {
    // Passes the flags on to the options form unchanged.
    return Con_DataHora(vTipo, vExpressao,
                        {.comHora = vComHora,
                         .comFormatacao = vComFormatacao,
                         .comApostrofe = vComApostrofe,
                         .soHora = vSoHora});
}

QString Con_DataHora(qint32 vTipo, const QVariant& vExpressao, const OpcoesDataHora& vOpcoes) {
    if (!fConhecido(vTipo)) return {};
    const QString q = vOpcoes.comApostrofe ? QStringLiteral("'") : QString();
    // The server reads a separated date by the session's date format: a literal is written in
    // the one form it reads the same way under every language.
    const bool literalDoServidor = vTipo == kServidor && vOpcoes.comApostrofe;
    // The raw text is what gets written when the value can't be read as a date, or when the file
    // engine is asked for no formatting.
    QString texto = vExpressao.toString();
    // The server formats every value that reads as a date, but the file engine formats only on
    // request.
    if (vTipo == kServidor || vOpcoes.comFormatacao) {
        if (const auto d = fComoData(vExpressao)) {
            const QString padrao =
                fPadraoDataHora(vTipo, vOpcoes.comHora, vOpcoes.soHora, literalDoServidor);
            texto =
                padrao.isEmpty() ? fFormaGeral(vTipo, *d, literalDoServidor) : d->toString(padrao);
        }
    }
    // Text in apostrophes stays one literal, whatever it holds.
    if (vOpcoes.comApostrofe) texto.replace(QLatin1Char('\''), QLatin1String("''"));
    // The file engine gets the date turned into its number with CDBL(CVDATE(...)).
    if (vTipo == kArquivo)
        return QStringLiteral(" CDBL(CVDATE(") + q + texto + q + QStringLiteral(")) ");
    return QLatin1Char(' ') + q + texto + q + QLatin1Char(' ');
}

QString Con_Data(qint32 vTipo, QString vExpressao, QString vAlias) {
    QString s = vExpressao;
    // Text of at most 10 characters containing "/" is treated as a date literal and goes through
    // Con_DataHora with its default options. Longer text, such as a column or an expression, is
    // wrapped as written. For an unknown kind Con_DataHora gives "", so only the alias part can
    // remain.
    if (s.size() <= 10 && s.contains(QLatin1Char('/'))) s = Con_DataHora(vTipo, s);
    if (vTipo == kArquivo)
        s = QStringLiteral("DateValue(") + s.trimmed() + QLatin1Char(')');
    else if (vTipo == kServidor)
        s = QStringLiteral("CAST(") + s.trimmed() + QStringLiteral(" AS DATE)");
    if (!vAlias.isEmpty()) s += QStringLiteral(" AS ") + vAlias;
    return s;
}

// The kind is ignored: both dialects get the same ISDATE call.
QString Con_IsDate(qint32, const QString& vExpressao) {
    return QStringLiteral(" ISDATE(") + vExpressao + QStringLiteral(") ");
}

// A comma is read as the decimal mark, and dots are dropped as thousands separators when both
// appear. So "1.234,56" becomes "1234.56" and "1,5" becomes "1.5". Text that is not pure
// arithmetic gives "". The server gets the value in parentheses, and with vDivisao in apostrophes
// inside them.
QString Con_Valor(qint32 vTipo, const QVariant& vValor, bool vDivisao) {
    QString s = vValor.toString();
    if (s.contains(QLatin1Char(',')) && s.contains(QLatin1Char('.'))) s.remove(QLatin1Char('.'));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!fSoAritmetica(s)) return {};
    if (vTipo != kServidor) return s;
    if (vDivisao) s = QLatin1Char('\'') + s + QLatin1Char('\'');
    return QLatin1Char('(') + s + QLatin1Char(')');
}

// The kind is ignored. Apostrophes are doubled so the text stays one literal, so it's becomes
// 'it''s'.
QString Con_Texto(qint32, const QString& vExpressao) {
    QString s = vExpressao;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral(" '") + s + QStringLiteral("' ");
}

QString Con_Inteiro(qint32 vTipo, const QString& vExpressao) {
    if (vTipo == kArquivo) return QStringLiteral(" Int(") + vExpressao + QStringLiteral(") ");
    if (vTipo == kServidor)
        return QStringLiteral(" CONVERT(INT,(") + vExpressao + QStringLiteral("), 1) ");
    return {};
}

// On the server PATINDEX finds the first non-digit, and LEFT keeps the digits before it. The
// appended space makes sure a non-digit exists: "123abc " gives 4 and keeps "123", and "42 " gives
// 3 and keeps "42".
QString Con_Val(qint32 vTipo, const QString& vExpressao) {
    if (vTipo == kArquivo) return QStringLiteral(" VAL(") + vExpressao + QStringLiteral(") ");
    if (vTipo == kServidor)
        return QStringLiteral(" CONVERT(INT, LEFT(") + vExpressao +
               QStringLiteral(",PATINDEX('%[^0-9]%',") + vExpressao + QStringLiteral("+' ')-1)) ");
    return {};
}

QString Con_ASC(qint32 vTipo, const QString& vExpressao) {
    if (vTipo == kArquivo) return QStringLiteral(" ASC(") + vExpressao + QStringLiteral(") ");
    if (vTipo == kServidor) return QStringLiteral(" ASCII(") + vExpressao + QStringLiteral(") ");
    return {};
}

QString Con_Trim(qint32 vTipo, const QString& vExpressao) {
    if (vTipo == kArquivo) return QStringLiteral(" Trim(") + vExpressao + QStringLiteral(") ");
    if (vTipo == kServidor)
        return QStringLiteral(" LTrim(RTrim(") + vExpressao + QStringLiteral(")) ");
    return {};
}

QString Con_Ucase(qint32 vTipo, const QString& vExpressao) {
    if (vTipo == kArquivo) return QStringLiteral(" UCASE(") + vExpressao + QStringLiteral(") ");
    if (vTipo == kServidor) return QStringLiteral(" UPPER(") + vExpressao + QStringLiteral(") ");
    return {};
}

QString Con_Str(qint32 vTipo, const QString& vExpressao) {
    // The file engine gets the expression unchanged, only padded with spaces.
    if (vTipo == kArquivo) return QLatin1Char(' ') + vExpressao + QLatin1Char(' ');
    if (vTipo == kServidor) return QStringLiteral(" Str(") + vExpressao + QStringLiteral(") ");
    return {};
}

QString Con_Money(qint32 vTipo, const QString& vExpressao) {
    // The file engine takes the expression unchanged, with no padding.
    if (vTipo == kArquivo) return vExpressao;
    if (vTipo == kServidor)
        return QStringLiteral(" CONVERT(MONEY,") + vExpressao + QStringLiteral(") ");
    return {};
}

QString Con_CaracterEspecial(qint32 vTipo, const QString& vExpressao) {
    if (vTipo == kArquivo) return vExpressao;
    if (vTipo != kServidor) return {};
    QString s = vExpressao;
    // Turns the file engine's wildcards into the server's LIKE wildcards, so "AB*?" becomes
    // "AB%_".
    return s.replace(QLatin1Char('*'), QLatin1Char('%'))
        .replace(QLatin1Char('?'), QLatin1Char('_'));
}

QString Con_Mid(qint32 vTipo, const QString& vExpressao, const QString& vStart,
                const QString& vLength) {
    // Both dialects take the same arguments in the same order; only the function name differs.
    const QString argumentos =
        vExpressao + QLatin1Char(',') + vStart + QLatin1Char(',') + vLength + QStringLiteral(") ");
    if (vTipo == kArquivo) return QStringLiteral(" MID(") + argumentos;
    if (vTipo == kServidor) return QStringLiteral(" SUBSTRING(") + argumentos;
    return {};
}

QString Con_InStr(qint32 vTipo, const QString& vExpressao, const QString& vProcurarPor,
                  qint16 vStart) {
    QString p = vProcurarPor;
    // Apostrophes are removed so that the search text cannot end its literal. The argument orders
    // differ, and a start of 0 or less is left out. With vStart 3 this gives INSTR(3,expr,'x') for
    // the file engine and CHARINDEX('x',expr,3) for the server.
    p.remove(QLatin1Char('\''));
    const QString a = QString::number(vStart);
    if (vTipo == kArquivo)
        return QStringLiteral(" INSTR(") + (vStart > 0 ? a + QLatin1Char(',') : QString()) +
               vExpressao + QStringLiteral(",'") + p + QStringLiteral("') ");
    if (vTipo == kServidor)
        return QStringLiteral(" CHARINDEX('") + p + QStringLiteral("',") + vExpressao +
               (vStart > 0 ? QLatin1Char(',') + a : QString()) + QStringLiteral(") ");
    return {};
}

QString Con_IsNumeric(qint32 vTipo, const QString& vExpressao, bool vNumerico) {
    // ISNUMERIC's result is compared with the dialect's true or false: TRUE or FALSE, 1 or 0.
    const QString inicio = QStringLiteral(" ISNUMERIC(") + vExpressao + QStringLiteral(") = ");
    if (vTipo == kArquivo)
        return inicio + (vNumerico ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    if (vTipo == kServidor) return inicio + (vNumerico ? QStringLiteral("1") : QStringLiteral("0"));
    return {};
}

QString Con_DateDiff(qint32 vTipo, qint32 vTipoDiferenca, const QString& vData1,
                     const QString& vData2) {
    const QString u = fUnidade(vTipoDiferenca, vTipo == kServidor);
    // fUnidade also answers for an unknown kind, with the file engine's units, so the kind is
    // checked separately.
    if (!fConhecido(vTipo) || u.isEmpty()) return {};
    return QStringLiteral(" DATEDIFF(") + u + QLatin1Char(',') + vData1 + QLatin1Char(',') +
           vData2 + QStringLiteral(") ");
}

QString Con_DateAdd(qint32 vTipo, qint32 vTipoDiferenca, const QString& vData1,
                    const QString& vData2) {
    // Same checks as Con_DateDiff; the arguments are placed after the unit as they come.
    const QString u = fUnidade(vTipoDiferenca, vTipo == kServidor);
    if (!fConhecido(vTipo) || u.isEmpty()) return {};
    return QStringLiteral(" DATEADD(") + u + QLatin1Char(',') + vData1 + QLatin1Char(',') + vData2 +
           QStringLiteral(") ");
}

QString Con_Now(qint32 vTipo) {
    if (vTipo == kArquivo) return QStringLiteral(" NOW() ");
    if (vTipo == kServidor) return QStringLiteral(" GETDATE() ");
    return {};
}

QString Con_Idioma(qint32 vTipo) {
    // Only the server gets a session language; DATENAME in format codes 7 and 25 follows it. The
    // file engine gets "".
    if (vTipo == kServidor) return QStringLiteral(" SET LANGUAGE 'English' ");
    return {};
}

QString Con_Format(qint32 vTipo, const QString& vExpressao, qint32 vTipoFormatacao) {
    // This range check is what keeps fFormatArquivo's table index in bounds.
    if (vTipoFormatacao < 0 || vTipoFormatacao > kUltimoFormato) return {};
    if (vTipo == kArquivo) return fFormatArquivo(vExpressao, vTipoFormatacao);
    if (vTipo == kServidor) return fFormatServidor(vExpressao, vTipoFormatacao);
    return {};
}

QString Con_FormatZero(qint32 vTipo, const QString& vExpressao, qint16 vQtdZeros) {
    if (vTipo == kArquivo)
        return QStringLiteral(" FORMAT(") + vExpressao + QStringLiteral(",'") + fZeros(vQtdZeros) +
               QStringLiteral("') ");
    // On the server, '1' followed by n zeros plus a numeric expression becomes a number that the
    // server converts back to text. The 1 is then skipped. With n 3 and the value 7: 1000+7 is
    // 1007, and SUBSTRING(...,2,3) gives "007".
    if (vTipo == kServidor)
        return QStringLiteral(" SUBSTRING(CONVERT(VARCHAR,'1") + fZeros(vQtdZeros) +
               QStringLiteral("' + ") + vExpressao + QStringLiteral("),2,") +
               QString::number(vQtdZeros) + QStringLiteral(") ");
    return {};
}

QString Con_FormatCasasDecimais(qint32 vTipo, const QString& vExpressao, qint16 vQtdCasas) {
    // Two places give the mask '0.00' for the file engine and NUMERIC(12,2) for the server.
    if (vTipo == kArquivo)
        return QStringLiteral(" FORMAT(") + vExpressao + QStringLiteral(",'0.") +
               fZeros(vQtdCasas) + QStringLiteral("') ");
    if (vTipo == kServidor)
        return QStringLiteral(" CAST (") + vExpressao + QStringLiteral(" AS NUMERIC(12,") +
               QString::number(vQtdCasas) + QStringLiteral(") ) ");
    return {};
}

QString Con_FormatTextoEmValor(qint32 vTipo, const QString& vExpressao, bool vMonetario,
                               qint16 vDivisor) {
    // vDivisor is a count of zeros after 1, so 2 divides by 100.
    const QString d = vDivisor > 0 ? QStringLiteral("/1") + fZeros(vDivisor) : QString();
    if (vTipo == kArquivo)
        return QStringLiteral(" FORMAT(") + vExpressao + d +
               (vMonetario ? QStringLiteral(",'CURRENCY') ") : QStringLiteral(",'STANDARD') "));
    // The server drops "." from the text, casts it to MONEY and divides. It then rounds to two
    // places and turns "." into ","; for example '123456' with divisor 2 ends as 1234,56. With
    // vMonetario set, 'R$' is prefixed.
    if (vTipo == kServidor)
        return (vMonetario ? QStringLiteral(" 'R$' + ") : QString()) +
               QStringLiteral(" REPLACE(CAST( CAST(REPLACE(") + vExpressao +
               QStringLiteral(", '.', '') AS MONEY)") + d +
               QStringLiteral(" AS NUMERIC(10, 2)), '.', ',') ");
    return {};
}

}  // namespace vvz::dialeto
