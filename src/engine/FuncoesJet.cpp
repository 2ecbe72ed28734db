// The old engine's functions on SQLite connections. Each function takes SQLite's values as they
// come (numbers, text, NULL): NULL gives NULL except where the old engine answers a boolean, and
// a value of the wrong kind fails the statement with the old engine's message.

#include "FuncoesJet.h"
#include "LexicoSql.h"

#include <sqlite3.h>
#include <QDateTime>
#include <QRegularExpression>
#include <array>
#include <cmath>
#include <limits>

namespace vvz::motor {

namespace {

// Day zero of the serial dates: fSerial counts whole days from it, so 31/12/1899 is serial 1 and
// 1/1/1900 is serial 2.
const QDate kDiaZero(1899, 12, 30);
// Seconds in a day; the fraction of a serial is seconds over this, so noon is 0.5.
constexpr qint64 kSegundosDia = 86400;
// Message for an argument that cannot be read as the kind the function needs; the -1 length given
// with it tells SQLite to read up to the terminating zero.
const char* const kTiposIncompativeis = "Tipos de dados incompatíveis na expressão.";
// Message for an argument that reads but lies outside what the function accepts, such as a start
// below 1 or an unknown interval.
const char* const kChamadaInvalida = "Argumento ou chamada de procedimento inválida.";
// The name fReescreverJet gives to ISNULL( calls and the name kFuncoes registers fnIsNull under,
// so both must use this one constant.
const char* const kFuncaoIsNull = "_VVZ_ISNULL";
// The old engine's True: every bit set. Stored yes/no fields and comparisons with True rely on it.
constexpr int kVerdadeiro = -1;

// Indexed by month - 1; MMM takes the first three characters, so March gives "mar".
const std::array<const char*, 12> kMeses = {"janeiro",  "fevereiro", "março",    "abril",
                                            "maio",     "junho",     "julho",    "agosto",
                                            "setembro", "outubro",   "novembro", "dezembro"};
// Indexed by fDiaDaSemana - 1, so Sunday comes first.
const std::array<const char*, 7> kDiasSemana = {"domingo",      "segunda-feira", "terça-feira",
                                                "quarta-feira", "quinta-feira",  "sexta-feira",
                                                "sábado"};

// --- Serial dates ---------------------------------------------------------------------------

double fSerial(const QDate& data, qint64 segundos) {
    const qint64 dias = kDiaZero.daysTo(data);
    const double fracao = static_cast<double>(segundos) / kSegundosDia;
    // Before day zero the time is subtracted, so the serial's magnitude grows with the time:
    // 29/12/1899 at 06:00 is -1 - 0.25 = -1.25, which fDataHoraDoSerial reads back by truncating
    // toward zero and taking the fraction's absolute value.
    return dias >= 0 ? static_cast<double>(dias) + fracao : static_cast<double>(dias) - fracao;
}

// Two-digit years 00–29 become 2000–2029 and 30–99 become 1930–1999; longer years are kept as
// written.
int fAnoDeDoisDigitos(int ano, qsizetype digitos) {
    if (digitos > 2) return ano;
    return ano < 30 ? 2000 + ano : 1900 + ano;
}

// Building a QTime makes an out-of-range part such as 25:00 or 10:61 give nullopt instead of
// spilling into the next day; a missing seconds group counts as zero.
std::optional<qint64> fSegundosDoDia(const QString& h, const QString& m, const QString& s) {
    const QTime t(h.toInt(), m.toInt(), s.isEmpty() ? 0 : s.toInt());
    if (!t.isValid()) return std::nullopt;
    return t.msecsSinceStartOfDay() / 1000;
}

// --- Values of SQLite -----------------------------------------------------------------------

QString fTexto(sqlite3_value* v) {
    // The byte count keeps an embedded zero from cutting the text; the text is fetched first so
    // the count is that of its UTF-8 form.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
}

bool fNulo(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// Only stored numbers count here; a number inside text is read through fNumeroDe.
bool fNumerico(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// Maps by storage class: integer to qlonglong, real to double, NULL to an invalid QVariant, and
// anything else (text, blobs) to UTF-8 text.
QVariant fVariante(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(v));
        case SQLITE_NULL:
            return QVariant();
        default:
            return QVariant(fTexto(v));
    }
}

// A stored number passes as a double; anything else must read as a whole number text through
// fLerNumeroJet, or the result is nullopt.
std::optional<double> fNumeroDe(sqlite3_value* v) {
    if (fNumerico(v)) return sqlite3_value_double(v);
    return fLerNumeroJet(fTexto(v));
}

// A date argument: a number is a serial, text a date text (or a number in text).
std::optional<double> fSerialDe(const QVariant& v) {
    // Numbers are taken as serials as they stand, so 2.5 is 1/1/1900 at noon.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double ||
        v.typeId() == QMetaType::Int)
        return v.toDouble();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        return fSerial(d.date(), d.time().msecsSinceStartOfDay() / 1000);
    }
    if (v.typeId() == QMetaType::QDate) return fSerial(v.toDate(), 0);
    // Text is tried as a date before a number, so "1/2/2020" is a date and "43831" is serial
    // 43831.
    const QString texto = v.toString();
    if (auto s = fLerDataJet(texto)) return s;
    return fLerNumeroJet(texto);
}

// Unreadable text and a serial outside years 100–9999 both give nullopt, which the callers report
// as a type mismatch.
std::optional<QDateTime> fDataDe(sqlite3_value* v) {
    const auto s = fSerialDe(fVariante(v));
    if (!s) return std::nullopt;
    return fDataHoraDoSerial(*s);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is freed when this
// function returns.
void pResultadoTexto(sqlite3_context* c, const QString& texto) {
    const QByteArray b = texto.toUtf8();
    sqlite3_result_text64(c, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
}

// Whole types go out as SQLite integers, doubles as reals, a null QVariant as NULL, and everything
// else as text, such as the strings fFormatarJet builds.
void pResultadoVariante(sqlite3_context* c, const QVariant& v) {
    if (v.isNull()) {
        sqlite3_result_null(c);
    } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        sqlite3_result_int64(c, v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
        sqlite3_result_double(c, v.toDouble());
    } else {
        pResultadoTexto(c, v.toString());
    }
}

// A whole result keeps SQLite's integer type, so that it compares and shows as one.
void pResultadoNumero(sqlite3_context* c, double n) {
    // The 9.0e18 bound keeps the cast inside the 64-bit range; 3.0 becomes integer 3, 2.5 stays
    // real, and NaN fails the equality and stays real.
    if (n == std::trunc(n) && std::fabs(n) < 9.0e18)
        sqlite3_result_int64(c, static_cast<sqlite3_int64>(n));
    else
        sqlite3_result_double(c, n);
}

// --- Number texts ----------------------------------------------------------------------------

QString fAgrupar(const QString& inteiros) {
    QString r;
    for (qsizetype i = 0; i < inteiros.size(); ++i) {
        // A dot goes before each digit that starts a group of three counted from the right:
        // "1234567" gets dots before the 2 and the 5, giving "1.234.567".
        if (i > 0 && (inteiros.size() - i) % 3 == 0) r += QLatin1Char('.');
        r += inteiros[i];
    }
    return r;
}

// A number with a fixed count of decimals, halves rounded away from zero, shown the Brazilian way.
QString fNumeroFormatado(double n, int minimoInteiros, int decimais, bool agrupar) {
    // Halves are rounded by scaling because std::round rounds them away from zero: 2.5 with no
    // decimals is 3 and -2.5 is -3. Beyond 9e15 the scaled value loses integer precision, so
    // QString::number rounds it instead.
    const double escala = std::pow(10.0, decimais);
    double arredondado = n;
    if (std::fabs(n) * escala < 9.0e15) arredondado = std::round(n * escala) / escala;
    // Built from the absolute value; the sign is added at the end.
    QString texto = QString::number(std::fabs(arredondado), 'f', decimais);
    QString inteiros = texto.section(QLatin1Char('.'), 0, 0);
    const QString fracao = texto.section(QLatin1Char('.'), 1);
    // With no 0 placeholders in the integer part a zero integer part disappears, so 0.5 with
    // "#.00" gives ",50".
    if (inteiros == QLatin1String("0") && minimoInteiros == 0) inteiros.clear();
    while (inteiros.size() < minimoInteiros) inteiros.prepend(QLatin1Char('0'));
    if (agrupar) inteiros = fAgrupar(inteiros);
    QString r = inteiros;
    if (decimais > 0) r += QLatin1Char(',') + fracao;
    // A minus only when some non-zero digit shows, so -0.001 with two decimals gives "0,00", not
    // "-0,00".
    const bool negativo =
        arredondado < 0 && r.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negativo ? QLatin1Char('-') + r : r;
}

// Zeros before the dot set the minimum integer digits, every character after it is one decimal,
// and a comma before it turns grouping on. "#,##0.00" gives one digit, two decimals and grouping,
// so 1234.5 becomes "1.234,50".
QString fPadraoNumerico(double n, const QString& padrao) {
    const QString inteiro = padrao.section(QLatin1Char('.'), 0, 0);
    const QString fracao = padrao.section(QLatin1Char('.'), 1);
    return fNumeroFormatado(n, static_cast<int>(inteiro.count(QLatin1Char('0'))),
                            static_cast<int>(fracao.size()), inteiro.contains(QLatin1Char(',')));
}

// --- Date patterns ---------------------------------------------------------------------------

struct Parte {
    // Upper case; empty for literal text.
    QString simbolo;  // upper case; empty for literal text
    // Kept in the pattern's own case, since it is cut from padrao rather than the upper-case copy.
    QString literal;
};

// Splits a date pattern case-insensitively into symbols and literal text, so "dd/mm/yyyy" gives
// DD, "/", MM, "/", YYYY; a second pass then decides whether each M or MM means minutes.
std::vector<Parte> fPartesData(const QString& padrao) {
    static const char* const kSimbolos[] = {"YYYY", "YY",   "Y",   "Q",  "MMMM", "MMM", "MM",
                                            "M",    "DDDD", "DDD", "DD", "D",    "WW",  "W",
                                            "HH",   "H",    "NN",  "N",  "SS",   "S"};
    std::vector<Parte> partes;
    const QString p = padrao.toUpper();
    qsizetype i = 0;
    while (i < p.size()) {
        // Double-quoted text is literal; an unclosed quote runs to the end of the pattern and ends
        // the loop.
        if (p[i] == QLatin1Char('"')) {
            const qsizetype fim = p.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype ate = fim < 0 ? p.size() : fim;
            partes.push_back({{}, padrao.mid(i + 1, ate - i - 1)});
            i = ate + 1;
            continue;
        }
        // A backslash makes the next character literal; a trailing backslash falls through and is
        // kept as itself.
        if (p[i] == QLatin1Char('\\') && i + 1 < p.size()) {
            partes.push_back({{}, padrao.mid(i + 1, 1)});
            i += 2;
            continue;
        }
        bool achou = false;
        for (const char* s : kSimbolos) {
            const QLatin1String simbolo(s);
            // The first match in list order wins, and longer symbols come before their prefixes,
            // so "YYYY" is never read as "YY" twice.
            if (QStringView(p).mid(i).startsWith(simbolo)) {
                partes.push_back({QString(simbolo), {}});
                i += simbolo.size();
                achou = true;
                break;
            }
        }
        // Any other character is a one-character literal in its original case.
        if (!achou) partes.push_back({{}, padrao.mid(i++, 1)});
    }
    // M and MM mean minutes right after an hour or right before seconds.
    for (std::size_t k = 0; k < partes.size(); ++k) {
        if (partes[k].simbolo != QLatin1String("M") && partes[k].simbolo != QLatin1String("MM"))
            continue;
        // Finds the nearest symbol in the direction of passo, skipping literals, so in "hh:mm" the
        // MM sees HH across the colon.
        auto vizinho = [&](long passo) -> QString {
            for (long j = static_cast<long>(k) + passo;
                 j >= 0 && j < static_cast<long>(partes.size()); j += passo)
                if (!partes[static_cast<std::size_t>(j)].simbolo.isEmpty())
                    return partes[static_cast<std::size_t>(j)].simbolo;
            return {};
        };
        const QString antes = vizinho(-1), depois = vizinho(1);
        // "hh:mm" and "mm:ss" turn MM into minutes (NN); "dd/mm/yyyy" keeps it as the month.
        if (antes.startsWith(QLatin1Char('H')) || depois.startsWith(QLatin1Char('S')))
            partes[k].simbolo = partes[k].simbolo == QLatin1String("M") ? QStringLiteral("N")
                                                                        : QStringLiteral("NN");
    }
    return partes;
}

int fDiaDaSemana(const QDate& d) {
    // Qt counts Monday 1 to Sunday 7; % 7 + 1 maps Sunday to 1, Monday to 2 and Saturday to 7.
    return d.dayOfWeek() % 7 + 1;  // Sunday is 1
}

// The first week holds 1 January; weeks start on Sunday.
int fSemanaDoAno(const QDate& d) {
    const QDate primeiro(d.year(), 1, 1);
    // Offsets the day of the year by the weekday of 1 January: when 1 January is a Tuesday (3),
    // day 5 gives (4 + 2) / 7 + 1 = 1, and Sunday 6 January gives (5 + 2) / 7 + 1 = 2.
    return (d.dayOfYear() - 1 + fDiaDaSemana(primeiro) - 1) / 7 + 1;
}

// Gives the text for one symbol from fPartesData; any symbol not matched above falls to the last
// line and is read as S.
QString fParteData(const QString& s, const QDateTime& dh) {
    const QDate d = dh.date();
    const QTime t = dh.time();
    // Two digits, zero padded: 5 gives "05".
    auto dois = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (s == QLatin1String("YYYY")) return QString::number(d.year());
    if (s == QLatin1String("YY")) return dois(d.year() % 100);
    // Y is the day of the year, not a year.
    if (s == QLatin1String("Y")) return QString::number(d.dayOfYear());
    if (s == QLatin1String("Q")) return QString::number((d.month() - 1) / 3 + 1);
    if (s == QLatin1String("MMMM")) return QString::fromUtf8(kMeses[d.month() - 1]);
    if (s == QLatin1String("MMM")) return QString::fromUtf8(kMeses[d.month() - 1]).left(3);
    if (s == QLatin1String("MM")) return dois(d.month());
    if (s == QLatin1String("M")) return QString::number(d.month());
    if (s == QLatin1String("DDDD")) return QString::fromUtf8(kDiasSemana[fDiaDaSemana(d) - 1]);
    if (s == QLatin1String("DDD"))
        return QString::fromUtf8(kDiasSemana[fDiaDaSemana(d) - 1]).left(3);
    if (s == QLatin1String("DD")) return dois(d.day());
    if (s == QLatin1String("D")) return QString::number(d.day());
    if (s == QLatin1String("WW")) return QString::number(fSemanaDoAno(d));
    if (s == QLatin1String("W")) return QString::number(fDiaDaSemana(d));
    if (s == QLatin1String("HH")) return dois(t.hour());
    if (s == QLatin1String("H")) return QString::number(t.hour());
    if (s == QLatin1String("NN")) return dois(t.minute());
    if (s == QLatin1String("N")) return QString::number(t.minute());
    if (s == QLatin1String("SS")) return dois(t.second());
    return QString::number(t.second());  // S
}

// A pattern made only of 0, #, dot and comma is numeric; anything else, including an empty
// pattern, is formatted as a date.
bool fPadraoDeNumero(const QString& padrao) {
    static const QRegularExpression re(QStringLiteral("^[0#.,]+$"));
    return re.match(padrao).hasMatch();
}

// --- The functions -------------------------------------------------------------------------

using Funcao = void (*)(sqlite3_context*, int, sqlite3_value**);

void fnIsNull(sqlite3_context* c, int, sqlite3_value** a) {
    // Answers True (-1) or 0, never NULL, since it stands for the old engine's boolean.
    sqlite3_result_int(c, fNulo(a[0]) ? kVerdadeiro : 0);
}

void fnMid(sqlite3_context* c, int n, sqlite3_value** a) {
    // Mid(text, start[, length]); NULL in any given argument gives NULL.
    if (fNulo(a[0]) || fNulo(a[1]) || (n > 2 && fNulo(a[2]))) return sqlite3_result_null(c);
    const auto inicio = fNumeroDe(a[1]);
    // With no length, 1e9 reads to the end of the text.
    const auto tamanho = n > 2 ? fNumeroDe(a[2]) : std::optional<double>(1.0e9);
    if (!inicio || !tamanho) return sqlite3_result_error(c, kTiposIncompativeis, -1);
    // A start below 1 or a negative length is the old engine's invalid call; the 1e9 limit keeps
    // llround and the size conversion in range.
    if (*inicio < 1 || *tamanho < 0 || *inicio > 1.0e9)
        return sqlite3_result_error(c, kChamadaInvalida, -1);
    const QString s = fTexto(a[0]);
    // The start is 1-based and rounded: Mid("abcdef", 2, 3) gives "bcd", and a start past the end
    // gives empty text.
    pResultadoTexto(c,
                    s.mid(static_cast<qsizetype>(std::llround(*inicio)) - 1,
                          static_cast<qsizetype>(std::min(std::llround(*tamanho), 1000000000LL))));
}

void fnUcase(sqlite3_context* c, int, sqlite3_value** a) {
    if (fNulo(a[0])) return sqlite3_result_null(c);
    // Upper case through Qt, so accented letters change too.
    pResultadoTexto(c, fTexto(a[0]).toUpper());
}

void fnCdbl(sqlite3_context* c, int, sqlite3_value** a) {
    if (fNulo(a[0])) return sqlite3_result_null(c);
    const auto n = fNumeroDe(a[0]);
    if (!n) return sqlite3_result_error(c, kTiposIncompativeis, -1);
    // Always a real result, so CDbl(3) is 3.0.
    sqlite3_result_double(c, *n);
}

void fnCvdate(sqlite3_context* c, int, sqlite3_value** a) {
    if (fNulo(a[0])) return sqlite3_result_null(c);
    const auto s = fSerialDe(fVariante(a[0]));
    // A value that reads but falls outside years 100–9999 is a type mismatch. The result is the
    // serial number, not text: "1/2/2020" gives 1 February 2020's serial.
    if (!s || !fDataHoraDoSerial(*s)) return sqlite3_result_error(c, kTiposIncompativeis, -1);
    sqlite3_result_double(c, *s);
}

void fnInt(sqlite3_context* c, int, sqlite3_value** a) {
    if (fNulo(a[0])) return sqlite3_result_null(c);
    // A stored integer is returned unchanged; other values are floored, so Int(-2.5) is -3 and
    // Int("7,9") is the integer 7.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) return sqlite3_result_value(c, a[0]);
    const auto n = fNumeroDe(a[0]);
    if (!n) return sqlite3_result_error(c, kTiposIncompativeis, -1);
    pResultadoNumero(c, std::floor(*n));
}

// Blanks anywhere are skipped; the number ends at the first character that cannot continue it.
void fnVal(sqlite3_context* c, int, sqlite3_value** a) {
    if (fNulo(a[0])) return sqlite3_result_null(c);
    // A stored number is returned as it is, integer or real.
    if (fNumerico(a[0])) return sqlite3_result_value(c, a[0]);
    QString s = fTexto(a[0]);
    // Blanks are removed before matching, so " 1 2 3" reads as 123.
    s.remove(QRegularExpression(QStringLiteral("[ \\t\\r\\n]")));
    // &H takes hex digits; for &O only the leading run of 0–7 counts, so "&O178" reads "17", which
    // is 15.
    static const QRegularExpression hexa(QStringLiteral("^&([HhOo])([0-9A-Fa-f]+)"));
    if (const auto m = hexa.match(s); m.hasMatch()) {
        const bool h = m.captured(1).toUpper() == QLatin1String("H");
        static const QRegularExpression octal(QStringLiteral("^[0-7]+"));
        const QString digitos = h ? m.captured(2) : octal.match(m.captured(2)).captured(0);
        bool ok = false;
        // At most 16 digits are read; a value beyond qlonglong's range gives ok false and so 0.
        const qlonglong v = digitos.left(16).toLongLong(&ok, h ? 16 : 8);
        return sqlite3_result_double(c, ok ? static_cast<double>(v) : 0.0);
    }
    // Matches the leading number with a dot decimal and an e or d exponent; with no match the text
    // is empty and reads as 0, so Val("abc") is 0 and Val("12abc") is 12.
    static const QRegularExpression numero(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?"));
    QString achado = numero.match(s).captured(0);
    achado.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    const double v = achado.toDouble();
    // An overflowing text such as "1e999" gives 0.
    sqlite3_result_double(c, std::isfinite(v) ? v : 0.0);
}

void fnAsc(sqlite3_context* c, int, sqlite3_value** a) {
    if (fNulo(a[0])) return sqlite3_result_null(c);
    const QString s = fTexto(a[0]);
    if (s.isEmpty()) return sqlite3_result_error(c, kChamadaInvalida, -1);
    // toUcs4 makes a surrogate pair give one code point; empty text is an invalid call.
    sqlite3_result_int64(c, s.toUcs4().value(0));
}

void fnNow(sqlite3_context* c, int, sqlite3_value**) {
    const QDateTime agora = QDateTime::currentDateTime();
    // Local time as a serial; it changes between calls, so kFuncoes registers it as not
    // deterministic.
    sqlite3_result_double(c, fSerial(agora.date(), agora.time().msecsSinceStartOfDay() / 1000));
}

// A number's text with a leading blank where its sign would be.
void fnStr(sqlite3_context* c, int, sqlite3_value** a) {
    if (fNulo(a[0])) return sqlite3_result_null(c);
    QString texto;
    // Integers print as they are; reals use 15 significant digits, upper case so an exponent shows
    // as E: 1e20 gives " 1E+20", 5 gives " 5", -5 gives "-5".
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) {
        texto = QString::number(sqlite3_value_int64(a[0]));
    } else {
        const auto n = fNumeroDe(a[0]);
        if (!n) return sqlite3_result_error(c, kTiposIncompativeis, -1);
        texto = QString::number(*n, 'g', 15).toUpper();
    }
    if (!texto.startsWith(QLatin1Char('-'))) texto.prepend(QLatin1Char(' '));
    pResultadoTexto(c, texto);
}

void fnFormat(sqlite3_context* c, int, sqlite3_value** a) {
    // A NULL value arrives as an invalid QVariant, for which fFormatarJet returns null, so the
    // result is NULL.
    pResultadoVariante(c, fFormatarJet(fVariante(a[0]), fTexto(a[1])));
}

// InStr([start,] text, sought). With three arguments the start comes first; moving a past it lets
// the code below read text and sought alike in both forms.
void fnInstr(sqlite3_context* c, int n, sqlite3_value** a) {
    qsizetype inicio = 1;
    if (n == 3) {
        // A NULL start is an invalid call, not NULL.
        if (fNulo(a[0])) return sqlite3_result_error(c, kChamadaInvalida, -1);
        const auto i = fNumeroDe(a[0]);
        if (!i) return sqlite3_result_error(c, kTiposIncompativeis, -1);
        if (*i < 1 || *i > 2.0e9) return sqlite3_result_error(c, kChamadaInvalida, -1);
        inicio = static_cast<qsizetype>(std::llround(*i));
        ++a;
    }
    if (fNulo(a[0]) || fNulo(a[1])) return sqlite3_result_null(c);
    const QString s = fTexto(a[0]), p = fTexto(a[1]);
    // A start past the end of the text gives 0.
    if (inicio > s.size()) return sqlite3_result_int(c, 0);
    // An empty sought text gives the start itself: InStr(3, "abc", "") is 3.
    if (p.isEmpty()) return sqlite3_result_int64(c, inicio);
    // Case-insensitive and 1-based; indexOf's -1 for not found becomes 0, so InStr("Banana", "AN")
    // is 2.
    sqlite3_result_int64(c, s.indexOf(p, inicio - 1, Qt::CaseInsensitive) + 1);
}

enum class Intervalo { ano, trimestre, mes, dia, semana, semanaCalendario, hora, minuto, segundo };

// Reads the interval codes, trimmed and in any case; Y (day of year) counts as days like D.
std::optional<Intervalo> fIntervalo(const QString& texto) {
    const QString t = texto.trimmed().toUpper();
    if (t == QLatin1String("YYYY")) return Intervalo::ano;
    if (t == QLatin1String("Q")) return Intervalo::trimestre;
    if (t == QLatin1String("M")) return Intervalo::mes;
    if (t == QLatin1String("D") || t == QLatin1String("Y")) return Intervalo::dia;
    if (t == QLatin1String("W")) return Intervalo::semana;
    if (t == QLatin1String("WW")) return Intervalo::semanaCalendario;
    if (t == QLatin1String("H")) return Intervalo::hora;
    if (t == QLatin1String("N")) return Intervalo::minuto;
    if (t == QLatin1String("S")) return Intervalo::segundo;
    return std::nullopt;
}

qint64 fSegundosAbsolutos(const QDateTime& d) {
    // Whole seconds since day zero, negative before it.
    return kDiaZero.daysTo(d.date()) * kSegundosDia + d.time().msecsSinceStartOfDay() / 1000;
}

qint64 fPiso(qint64 a, qint64 b) {
    // Division rounded toward minus infinity: fPiso(-1, 60) is -1 where C++ gives 0. This keeps
    // hour, minute and week counts right before day zero.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Counts the boundaries of the unit crossed from the first date to the second.
void fnDateDiff(sqlite3_context* c, int, sqlite3_value** a) {
    // Year, quarter and month count calendar numbers only: 31/12/2019 to 1/1/2020 is 1 year.
    if (fNulo(a[0]) || fNulo(a[1]) || fNulo(a[2])) return sqlite3_result_null(c);
    const auto u = fIntervalo(fTexto(a[0]));
    if (!u) return sqlite3_result_error(c, kChamadaInvalida, -1);
    const auto d1 = fDataDe(a[1]), d2 = fDataDe(a[2]);
    if (!d1 || !d2) return sqlite3_result_error(c, kTiposIncompativeis, -1);
    const QDate x = d1->date(), y = d2->date();
    const qint64 dias = x.daysTo(y);
    const qint64 s1 = fSegundosAbsolutos(*d1), s2 = fSegundosAbsolutos(*d2);
    qint64 r = 0;
    switch (*u) {
        case Intervalo::ano:
            r = y.year() - x.year();
            break;
        case Intervalo::trimestre:
            r = (y.year() * 4 + (y.month() - 1) / 3) - (x.year() * 4 + (x.month() - 1) / 3);
            break;
        case Intervalo::mes:
            r = (y.year() * 12 + y.month()) - (x.year() * 12 + x.month());
            break;
        case Intervalo::dia:
            r = dias;
            break;
        case Intervalo::semana:
            // W counts whole 7-day spans, truncated toward zero.
            r = dias / 7;
            break;
        case Intervalo::semanaCalendario:
            // Day zero is a Saturday, so adding 6 makes the floor by 7 step at each Sunday:
            // Saturday 4 Jan 2020 to Sunday 5 Jan 2020 is 1.
            r = fPiso(kDiaZero.daysTo(y) + 6, 7) - fPiso(kDiaZero.daysTo(x) + 6, 7);
            break;
        case Intervalo::hora:
            // Counts hour boundaries, so 10:59 to 11:00 is 1 hour though one minute apart.
            r = fPiso(s2, 3600) - fPiso(s1, 3600);
            break;
        case Intervalo::minuto:
            r = fPiso(s2, 60) - fPiso(s1, 60);
            break;
        case Intervalo::segundo:
            r = s2 - s1;
            break;
    }
    sqlite3_result_int64(c, r);
}

void fnDateAdd(sqlite3_context* c, int, sqlite3_value** a) {
    if (fNulo(a[0]) || fNulo(a[1]) || fNulo(a[2])) return sqlite3_result_null(c);
    const auto u = fIntervalo(fTexto(a[0]));
    if (!u) return sqlite3_result_error(c, kChamadaInvalida, -1);
    const auto numero = fNumeroDe(a[1]);
    const auto d = fDataDe(a[2]);
    if (!numero || !d) return sqlite3_result_error(c, kTiposIncompativeis, -1);
    // Counts beyond 1e9 are an invalid call, which keeps the products and conversions below near
    // range.
    if (std::fabs(*numero) > 1.0e9) return sqlite3_result_error(c, kChamadaInvalida, -1);
    // A fractional count is truncated: adding 1.9 days adds 1.
    const auto n = static_cast<qint64>(std::trunc(*numero));
    QDate data = d->date();
    qint64 segundos = d->time().msecsSinceStartOfDay() / 1000;
    switch (*u) {
        case Intervalo::ano:
            // Qt moves a day that does not exist to the month's last day: 31 Jan 2020 plus one
            // month is 29 Feb 2020.
            data = data.addYears(static_cast<int>(n));
            break;
        case Intervalo::trimestre:
            data = data.addMonths(static_cast<int>(3 * n));
            break;
        case Intervalo::mes:
            data = data.addMonths(static_cast<int>(n));
            break;
        case Intervalo::dia:
        // W (weekday) adds days here, while WW adds weeks.
        case Intervalo::semana:
            data = data.addDays(n);
            break;
        case Intervalo::semanaCalendario:
            data = data.addDays(7 * n);
            break;
        case Intervalo::hora:
        case Intervalo::minuto:
        case Intervalo::segundo: {
            const qint64 passo = *u == Intervalo::hora ? 3600 : (*u == Intervalo::minuto ? 60 : 1);
            const qint64 total = segundos + n * passo;
            // Whole days carry into the date: 23:00 plus 2 hours is 01:00 the next day, and 01:00
            // minus 2 hours gives -3600 s, one day back at 82800 s, 23:00.
            data = data.addDays(fPiso(total, kSegundosDia));
            segundos = total - fPiso(total, kSegundosDia) * kSegundosDia;
            break;
        }
    }
    // A result outside years 100–9999 is an invalid call.
    if (!data.isValid() || data.year() < 100 || data.year() > 9999)
        return sqlite3_result_error(c, kChamadaInvalida, -1);
    sqlite3_result_double(c, fSerial(data, segundos));
}

void fnDateValue(sqlite3_context* c, int, sqlite3_value** a) {
    if (fNulo(a[0])) return sqlite3_result_null(c);
    const auto d = fDataDe(a[0]);
    if (!d) return sqlite3_result_error(c, kTiposIncompativeis, -1);
    // Keeps the date and drops the time.
    sqlite3_result_double(c, fSerial(d->date(), 0));
}

// A stored date is a number, so a number counts as a date.
void fnIsDate(sqlite3_context* c, int, sqlite3_value** a) {
    // NULL is not a date: 0, not NULL.
    if (fNulo(a[0])) return sqlite3_result_int(c, 0);
    // A stored number is a date if its serial falls in years 100–9999.
    if (fNumerico(a[0]))
        return sqlite3_result_int(c,
                                  fDataHoraDoSerial(sqlite3_value_double(a[0])) ? kVerdadeiro : 0);
    // Text must read as a date text; a number in text such as "43831" is not a date here.
    const auto s = fLerDataJet(fTexto(a[0]));
    sqlite3_result_int(c, s && fDataHoraDoSerial(*s) ? kVerdadeiro : 0);
}

void fnIsNumeric(sqlite3_context* c, int, sqlite3_value** a) {
    if (fNulo(a[0])) return sqlite3_result_int(c, 0);
    // Any value fNumeroDe reads: "1.234,5" is numeric, and empty text is not.
    sqlite3_result_int(c, fNumeroDe(a[0]) ? kVerdadeiro : 0);
}

// Choose(index, a, b, ...): the index is rounded half away from zero, so 1.5 picks the second
// choice, a[2]; an index outside the choices gives NULL.
void fnChoose(sqlite3_context* c, int n, sqlite3_value** a) {
    if (n < 1) return sqlite3_result_error(c, kChamadaInvalida, -1);
    if (fNulo(a[0])) return sqlite3_result_null(c);
    const auto i = fNumeroDe(a[0]);
    if (!i) return sqlite3_result_error(c, kTiposIncompativeis, -1);
    const double indice = std::round(*i);
    if (indice < 1 || indice > n - 1) return sqlite3_result_null(c);
    sqlite3_result_value(c, a[static_cast<int>(indice)]);
}

// One element of a LIKE pattern at position i: whether it matches c, and where the next starts.
// The old engine's wildcards only: * for any run, ? for one character, # for a digit, [abc],
// [a-z] and [!abc] for one of a set, the escape character before a literal one. % and _ are
// themselves, as the old engine read them: a name with an underscore matches only itself.
bool fElementoCasa(const QString& p, qsizetype& i, QChar c, QChar escape) {
    // The escape character followed by another compares that one literally, case-insensitively; an
    // escape at the end of the pattern is an ordinary character.
    const QChar x = p[i];
    if (!escape.isNull() && x == escape && i + 1 < p.size()) {
        i += 2;
        return p[i - 1].toCaseFolded() == c.toCaseFolded();
    }
    ++i;
    if (x == QLatin1Char('?')) return true;
    if (x == QLatin1Char('#')) return c.isDigit();
    if (x == QLatin1Char('[')) {
        // The set ends at the first ], so a ] cannot be a member.
        const qsizetype fim = p.indexOf(QLatin1Char(']'), i);
        // An unclosed [ matches only a literal [.
        if (fim < 0) return c == x;  // an unclosed bracket is itself
        QStringView conjunto = QStringView(p).mid(i, fim - i);
        i = fim + 1;
        // A leading ! negates the whole set.
        const bool negado = conjunto.startsWith(QLatin1Char('!'));
        if (negado) conjunto = conjunto.mid(1);
        const QChar f = c.toCaseFolded();
        bool dentro = false;
        for (qsizetype k = 0; k < conjunto.size() && !dentro; ++k) {
            // A dash between two characters makes a range; a dash first or last in the set is
            // literal.
            if (k + 2 < conjunto.size() && conjunto[k + 1] == QLatin1Char('-')) {
                dentro = f >= conjunto[k].toCaseFolded() && f <= conjunto[k + 2].toCaseFolded();
                k += 2;
            } else {
                dentro = f == conjunto[k].toCaseFolded();
            }
        }
        return dentro != negado;
    }
    // Everything else, % and _ included, matches itself case-insensitively.
    return x.toCaseFolded() == c.toCaseFolded();
}

// Called at the start of an element only, so an escaped * never gets here.
bool fQualquerSequencia(const QString& p, qsizetype i) {
    return p[i] == QLatin1Char('*');
}

// Matches with one remembered run: on a mismatch the last run takes one more character.
bool fCasaPadrao(const QString& padrao, const QString& texto, QChar escape) {
    // i and j walk the pattern and the text; corrida is the pattern position after the last *,
    // marca the text position that * started taking from.
    qsizetype i = 0, j = 0, corrida = -1, marca = 0;
    while (j < texto.size()) {
        // A * first matches nothing and records where to resume.
        if (i < padrao.size() && fQualquerSequencia(padrao, i)) {
            corrida = ++i;
            marca = j;
            continue;
        }
        qsizetype proximo = i;
        if (i < padrao.size() && fElementoCasa(padrao, proximo, texto[j], escape)) {
            i = proximo;
            ++j;
            continue;
        }
        // With no * seen, a mismatch is final.
        if (corrida < 0) return false;
        // The last * takes one more character and matching resumes after it; only that one * is
        // ever backtracked.
        i = corrida;
        j = ++marca;
    }
    while (i < padrao.size() && fQualquerSequencia(padrao, i)) ++i;
    // The whole pattern must be used: "ab" does not match "a".
    return i == padrao.size();
}

// X LIKE Y [ESCAPE Z] arrives as like(Y, X[, Z]).
void fnLike(sqlite3_context* c, int n, sqlite3_value** a) {
    // NULL in any given argument gives NULL.
    if (fNulo(a[0]) || fNulo(a[1]) || (n > 2 && fNulo(a[2]))) return sqlite3_result_null(c);
    const QString escape = n > 2 ? fTexto(a[2]) : QString();
    // The escape must be exactly one character, else the statement fails.
    if (n > 2 && escape.size() != 1)
        return sqlite3_result_error(c, "ESCAPE expression must be a single character", -1);
    // 1 or 0 here rather than -1, since SQLite's own LIKE operator is what calls this.
    sqlite3_result_int(
        c, fCasaPadrao(fTexto(a[0]), fTexto(a[1]), escape.isEmpty() ? QChar() : escape[0]) ? 1 : 0);
}

struct Registro {
    const char* nome;
    // -1 lets SQLite accept any number of arguments, which CHOOSE needs.
    int argumentos;  // -1: any number
    Funcao funcao;
    // Sets SQLITE_DETERMINISTIC; only NOW's result varies between calls.
    bool deterministica;
};

// A name listed twice with different counts is registered once per count, and SQLite picks by the
// call's argument count; LIKE here replaces SQLite's built-in like for this connection.
const Registro kFuncoes[] = {
    {kFuncaoIsNull, 1, fnIsNull, true},
    {"MID", 2, fnMid, true},
    {"MID", 3, fnMid, true},
    {"UCASE", 1, fnUcase, true},
    {"CDBL", 1, fnCdbl, true},
    {"CVDATE", 1, fnCvdate, true},
    {"INT", 1, fnInt, true},
    {"VAL", 1, fnVal, true},
    {"ASC", 1, fnAsc, true},
    {"NOW", 0, fnNow, false},
    {"STR", 1, fnStr, true},
    {"FORMAT", 2, fnFormat, true},
    {"INSTR", 2, fnInstr, true},
    {"INSTR", 3, fnInstr, true},
    {"DATEDIFF", 3, fnDateDiff, true},
    {"DATEADD", 3, fnDateAdd, true},
    {"DATEVALUE", 1, fnDateValue, true},
    {"ISDATE", 1, fnIsDate, true},
    {"ISNUMERIC", 1, fnIsNumeric, true},
    {"CHOOSE", -1, fnChoose, true},
    {"LIKE", 2, fnLike, true},
    {"LIKE", 3, fnLike, true},
};

}  // namespace

// The old engine's dates run from year 100 to 9999; whole seconds, as its texts show them.
std::optional<QDateTime> fDataHoraDoSerial(double serial) {
    // The 3.0e6 bound drops values far outside years 100–9999 before addDays; the exact check
    // follows.
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6) return std::nullopt;
    const double dias = std::trunc(serial);
    // The fraction's absolute value rounded to whole seconds; a fraction that rounds to 86400
    // carries to the next day below.
    qint64 segundos = std::llround(std::fabs(serial - dias) * kSegundosDia);
    QDate data = kDiaZero.addDays(static_cast<qint64>(dias));
    if (segundos >= kSegundosDia) {
        segundos -= kSegundosDia;
        data = data.addDays(1);
    }
    // Dates outside years 100–9999 give nullopt.
    if (data.year() < 100 || data.year() > 9999) return std::nullopt;
    // A clock time with no zone: no summer-time gap can move it.
    return QDateTime(data, QTime(0, 0).addSecs(static_cast<int>(segundos)), Qt::UTC);
}

// Registers every entry of kFuncoes on this connection with UTF-8 text; SQL rewritten by
// fReescreverJet calls the ISNULL entry, so it needs this done first on the connection that runs
// it.
void pRegistrarFuncoesJet(sqlite3* vBanco) {
    for (const Registro& r : kFuncoes)
        sqlite3_create_function_v2(vBanco, r.nome, r.argumentos,
                                   SQLITE_UTF8 | (r.deterministica ? SQLITE_DETERMINISTIC : 0),
                                   nullptr, r.funcao, nullptr, nullptr, nullptr);
}

// Rewrites old-engine SQL for SQLite: & becomes ||, / divides as reals, ISNULL( calls the
// registered function, and TRUE becomes (-1).
QString fReescreverJet(const QString& vSql) {
    // Without any of these texts nothing can need rewriting, so the SQL is returned without
    // splitting it into symbols.
    if (!vSql.contains(QLatin1Char('&')) && !vSql.contains(QLatin1Char('/')) &&
        !vSql.contains(QLatin1String("ISNULL"), Qt::CaseInsensitive) &&
        !vSql.contains(QLatin1String("TRUE"), Qt::CaseInsensitive))
        return vSql;
    // Works on the symbols fSimbolosSql reports, each with its position and length in vSql.
    const std::vector<SimboloSql> simbolos = fSimbolosSql(vSql);
    QString r = vSql;
    // From the end, so that the positions still to replace stay valid.
    for (std::size_t k = simbolos.size(); k-- > 0;) {
        const SimboloSql& s = simbolos[k];
        if (s.tipo == SimboloSql::Tipo::sinal && s.nome == QLatin1String("&")) {
            // "a & b" becomes "a || b", SQLite's concatenation.
            r.replace(s.inicio, s.tamanho, QStringLiteral("||"));
        } else if (s.tipo == SimboloSql::Tipo::sinal && s.nome == QLatin1String("/")) {
            // The old engine always divides as real numbers; "* 1.0" keeps the order of the
            // operators, as * and / bind alike from the left. The blank after it keeps a "*"
            // that follows from opening a comment.
            r.replace(s.inicio, s.tamanho, QStringLiteral("* 1.0 / "));
        } else if (s.tipo == SimboloSql::Tipo::palavra &&
                   s.nome.compare(QLatin1String("ISNULL"), Qt::CaseInsensitive) == 0 &&
                   k + 1 < simbolos.size() && simbolos[k + 1].tipo == SimboloSql::Tipo::sinal &&
                   simbolos[k + 1].nome == QLatin1String("(")) {
            // Only a call, with "(" next, is renamed; ISNULL used as a name stays.
            r.replace(s.inicio, s.tamanho, QLatin1String(kFuncaoIsNull));
        } else if (s.tipo == SimboloSql::Tipo::palavra &&
                   s.nome.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 &&
                   !(k > 0 && simbolos[k - 1].tipo == SimboloSql::Tipo::sinal &&
                     simbolos[k - 1].nome == QLatin1String("."))) {
            // In parentheses, so that "5-TRUE" never becomes the start of a comment.
            r.replace(s.inicio, s.tamanho, QStringLiteral("(-1)"));
        }
    }
    return r;
}

// Reads a time alone, day/month/year, or year-month-day with - or /, each with an optional time;
// anything else is nullopt.
std::optional<double> fLerDataJet(const QString& vTexto) {
    static const QRegularExpression dma(QStringLiteral(
        "^(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    static const QRegularExpression hora(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const QString t = vTexto.trimmed();
    // A time alone falls on day zero: "14:30" is 0.6041666…
    if (const auto m = hora.match(t); m.hasMatch()) {
        const auto s = fSegundosDoDia(m.captured(1), m.captured(2), m.captured(3));
        if (!s) return std::nullopt;
        return fSerial(kDiaZero, *s);
    }
    QDate data;
    QRegularExpressionMatch m = dma.match(t);
    if (m.hasMatch()) {
        // Day first: "1/2/2020" is 1 February 2020, and "5/6/29" falls in 2029.
        data = QDate(fAnoDeDoisDigitos(m.captured(3).toInt(), m.captured(3).size()),
                     m.captured(2).toInt(), m.captured(1).toInt());
    } else if (m = iso.match(t); m.hasMatch()) {
        data = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    } else {
        return std::nullopt;
    }
    // Invalid dates such as 31/2/2020 and years below 100 give nullopt.
    if (!data.isValid() || data.year() < 100) return std::nullopt;
    qint64 segundos = 0;
    if (m.hasCaptured(4)) {
        const auto s = fSegundosDoDia(m.captured(4), m.captured(5), m.captured(6));
        if (!s) return std::nullopt;
        segundos = *s;
    }
    return fSerial(data, segundos);
}

std::optional<double> fLerNumeroJet(const QString& vTexto) {
    static const QRegularExpression ponto(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    static const QRegularExpression virgula(
        QStringLiteral("^[+-]?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d*)?([eE][+-]?\\d+)?$|^[+-]?,\\d+$"));
    QString t = vTexto.trimmed();
    if (t.contains(QLatin1Char(','))) {
        if (!virgula.match(t).hasMatch()) return std::nullopt;
        t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (!ponto.match(t).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double n = t.toDouble(&ok);
    // An overflowing text such as "1e400" gives nullopt.
    if (!ok || !std::isfinite(n)) return std::nullopt;
    return n;
}

QVariant fFormatarJet(const QVariant& vValor, const QString& vPadrao) {
    if (vValor.isNull()) return {};
    // The named formats Standard, Fixed and Currency are recognized in any case.
    const QString nome = vPadrao.trimmed().toUpper();
    const bool numerico = nome == QLatin1String("STANDARD") || nome == QLatin1String("CURRENCY") ||
                          nome == QLatin1String("FIXED") || fPadraoDeNumero(vPadrao);
    if (numerico) {
        std::optional<double> n;
        if (vValor.typeId() == QMetaType::QString)
            n = fLerNumeroJet(vValor.toString());
        else
            n = vValor.toDouble();
        // Text that does not read as a number is returned as it is.
        if (!n) return vValor.toString();
        // Standard groups thousands and Fixed does not: 1234.5 gives "1.234,50" and "1234,50".
        if (nome == QLatin1String("STANDARD")) return fNumeroFormatado(*n, 1, 2, true);
        if (nome == QLatin1String("FIXED")) return fNumeroFormatado(*n, 1, 2, false);
        if (nome == QLatin1String("CURRENCY")) {
            // Currency gives "R$ 1.234,50", or "-R$ 5,00" for -5; a value that rounds to zero gets
            // no minus.
            const QString v = fNumeroFormatado(std::fabs(*n), 1, 2, true);
            const bool negativo = *n < 0 && v != QLatin1String("0,00");
            return (negativo ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + v;
        }
        return fPadraoNumerico(*n, vPadrao);
    }
    const auto serial = fSerialDe(vValor);
    const auto data = serial ? fDataHoraDoSerial(*serial) : std::nullopt;
    // A value that cannot be read as a date is returned as text.
    if (!data) return vValor.toString();
    const std::vector<Parte> partes = fPartesData(vPadrao);
    // A lone single-letter symbol, or WW, returns an integer, so Format(d, "m") gives 2;
    // two-letter ones like MM stay text to keep their leading zero.
    if (partes.size() == 1 && !partes[0].simbolo.isEmpty() && partes[0].simbolo.size() <= 2 &&
        (partes[0].simbolo.size() == 1 || partes[0].simbolo == QLatin1String("WW")))
        return QVariant(fParteData(partes[0].simbolo, *data).toLongLong());
    QString r;
    // Joins literal text and symbol texts in pattern order.
    for (const Parte& p : partes)
        r += p.simbolo.isEmpty() ? p.literal : fParteData(p.simbolo, *data);
    return r;
}

}  // namespace vvz::motor
