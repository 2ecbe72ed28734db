// The dialect fragments: their exact texts for both engine kinds, the file engine's texts run in
// real queries on a real file, and the data tool printing them as a real process.

#include "AmbienteDeTeste.h"
#include "Executavel.h"
#include "data/Camada_BaseDados.h"
#include "data/DialetoSql.h"
#include "engine/Banco.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QTemporaryDir>

using namespace vvz;
using namespace vvz::dialeto;
using vvz::teste::executarPrograma;

namespace {

struct Caso {
    const char* nome;
    QString obtido;
    const char* esperado;
};

void verificar(std::initializer_list<Caso> casos) {
    for (const Caso& c : casos) EXPECT_EQ(c.obtido, QString::fromUtf8(c.esperado)) << c.nome;
}

QString t(const char* s) {
    return QString::fromUtf8(s);
}

}  // namespace

// Each row pins one edge: a trailing true on Con_IIf leaves the expression open, with no closing
// parenthesis or END, so the caller appends the rest. Con_Texto doubles apostrophes for both
// kinds. Con_Valor drops the thousands dots and turns the decimal comma into a point; kind 1 wraps
// the number in parentheses, or in quoted parentheses when the last argument is true. Con_InStr
// removes apostrophes from the searched text, and a start of 0 (kind 0) or -1 (kind 1) is left
// out. An out-of-range interval or format code gives empty text.
TEST(Dialeto, EdgeCasesOfBothKinds) {
    verificar({
        {"IIf 0 open", Con_IIf(0, t("A"), t("1"), t("2"), true), " IIF(A,1,2"},
        {"IIf 1 open", Con_IIf(1, t("A"), t("1"), t("2"), true), " (CASE WHEN A THEN 1 ELSE 2"},
        {"Texto 0", Con_Texto(0, t("d'Ávila's")), " 'd''Ávila''s' "},
        {"Texto 1", Con_Texto(1, t("d'Ávila's")), " 'd''Ávila''s' "},
        {"Valor 0", Con_Valor(0, t("1.234.567,89")), "1234567.89"},
        {"Valor 1", Con_Valor(1, t("1.234,5")), "(1234.5)"},
        {"Valor 1 div", Con_Valor(1, t("1.234,5"), true), "('1234.5')"},
        {"InStr 0 '", Con_InStr(0, t("NOME"), t("d'a"), 0), " INSTR(NOME,'da') "},
        {"InStr 1 '", Con_InStr(1, t("NOME"), t("d'a"), -1), " CHARINDEX('da',NOME) "},
        {"InStr 0 start", Con_InStr(0, t("NOME"), t("x"), 3), " INSTR(3,NOME,'x') "},
        {"InStr 1 start", Con_InStr(1, t("NOME"), t("x"), 3), " CHARINDEX('x',NOME,3) "},
        {"DateDiff 0 ano", Con_DateDiff(0, 2, t("A"), t("B")), " DATEDIFF('YYYY',A,B) "},
        {"DateAdd 0 ano", Con_DateAdd(0, 2, t("1"), t("B")), " DATEADD('YYYY',1,B) "},
        {"DateDiff 3", Con_DateDiff(0, 3, t("A"), t("B")), ""},
        {"DateAdd -1", Con_DateAdd(1, -1, t("A"), t("B")), ""},
        {"Format 28", Con_Format(0, t("D"), 28), ""},
        {"Format -1", Con_Format(1, t("D"), -1), ""},
        {"Format 1 25", Con_Format(1, t("D"), 25), " DATENAME(MONTH,D) "},
        {"FormatZero 1", Con_FormatZero(1, t("N"), 3),
         " SUBSTRING(CONVERT(VARCHAR,'1000' + N),2,3) "},
        {"DataHora so hora", Con_DataHora(0, t("13/12/2026 10:20:30"), false, true, true, true),
         " CDBL(CVDATE('13/12/2026 10:20:30')) "},
        {"DataHora so hora 0h", Con_DataHora(0, t("13/12/2026"), false, true, true, true),
         " CDBL(CVDATE('13/12/2026')) "},
    });
}

// Most rows join the kind-0 and kind-1 output, so each expected string shows both fragments with
// their own blanks. For example, " TRUE " + " FALSE " gives " TRUE  FALSE ", with two blanks in
// the middle. Some functions add no blanks: Con_Money on kind 0 returns the bare field,
// Con_CaracterEspecial the bare pattern and Con_IsNumeric nothing after its comparison. Con_Idioma
// gives empty text for kind 0, so only the server's prefix shows. For the pattern, kind 0 keeps *
// and ? while kind 1 turns them into % and _.
TEST(Dialeto, SimpleRenderingsOfBothKinds) {
    verificar({
        {"Boolean", Con_Boolean(0, true) + Con_Boolean(0, false), " TRUE  FALSE "},
        {"Boolean 1", Con_Boolean(1, true) + Con_Boolean(1, false), " 1  0 "},
        {"Not", Con_Not(0, t("A")) + Con_Not(1, t("A")), " NOT A  ~ A "},
        {"IsNull 0", Con_IsNull(0, t("A")), " ISNULL(A) "},
        {"IsNull 0 not", Con_IsNull(0, t("A"), true), " NOT  ISNULL(A) "},
        {"IsNull 1", Con_IsNull(1, t("A")), " A IS  NULL "},
        {"IsNull 1 not", Con_IsNull(1, t("A"), true), " A IS  NOT  NULL "},
        {"IIf", Con_IIf(0, t("A"), t("1"), t("2")), " IIF(A,1,2) "},
        {"IIf 1", Con_IIf(1, t("A"), t("1"), t("2")), " (CASE WHEN A THEN 1 ELSE 2 END) "},
        {"IsDate", Con_IsDate(0, t("A")) + Con_IsDate(1, t("A")), " ISDATE(A)  ISDATE(A) "},
        {"Inteiro", Con_Inteiro(0, t("A")) + Con_Inteiro(1, t("A")),
         " Int(A)  CONVERT(INT,(A), 1) "},
        {"Val", Con_Val(0, t("A")), " VAL(A) "},
        {"Val 1", Con_Val(1, t("A")), " CONVERT(INT, LEFT(A,PATINDEX('%[^0-9]%',A+' ')-1)) "},
        {"Mid", Con_Mid(0, t("A"), t("2"), t("3")) + Con_Mid(1, t("A"), t("2"), t("3")),
         " MID(A,2,3)  SUBSTRING(A,2,3) "},
        {"ASC", Con_ASC(0, t("A")) + Con_ASC(1, t("A")), " ASC(A)  ASCII(A) "},
        {"Now", Con_Now(0) + Con_Now(1), " NOW()  GETDATE() "},
        {"Idioma", Con_Idioma(0) + Con_Idioma(1), " SET LANGUAGE 'English' "},
        {"Trim", Con_Trim(0, t("A")) + Con_Trim(1, t("A")), " Trim(A)  LTrim(RTrim(A)) "},
        {"Ucase", Con_Ucase(0, t("A")) + Con_Ucase(1, t("A")), " UCASE(A)  UPPER(A) "},
        {"Str", Con_Str(0, t("A")) + Con_Str(1, t("A")), " A  Str(A) "},
        {"Money", Con_Money(0, t("A")) + Con_Money(1, t("A")), "A CONVERT(MONEY,A) "},
        {"Especial", Con_CaracterEspecial(0, t("a*b?")) + Con_CaracterEspecial(1, t("a*b?")),
         "a*b?a%b_"},
        {"IsNumeric", Con_IsNumeric(0, t("A")) + Con_IsNumeric(0, t("A"), false),
         " ISNUMERIC(A) = TRUE ISNUMERIC(A) = FALSE"},
        {"IsNumeric 1", Con_IsNumeric(1, t("A")) + Con_IsNumeric(1, t("A"), false),
         " ISNUMERIC(A) = 1 ISNUMERIC(A) = 0"},
        {"DateDiff", Con_DateDiff(0, 0, t("A"), t("B")) + Con_DateDiff(0, 1, t("A"), t("B")),
         " DATEDIFF('D',A,B)  DATEDIFF('M',A,B) "},
        {"DateDiff 1",
         Con_DateDiff(1, 0, t("A"), t("B")) + Con_DateDiff(1, 1, t("A"), t("B")) +
             Con_DateDiff(1, 2, t("A"), t("B")),
         " DATEDIFF(DAY,A,B)  DATEDIFF(MONTH,A,B)  DATEDIFF(YEAR,A,B) "},
        {"DateAdd 1",
         Con_DateAdd(1, 0, t("1"), t("B")) + Con_DateAdd(1, 1, t("1"), t("B")) +
             Con_DateAdd(1, 2, t("1"), t("B")),
         " DATEADD(DAY,1,B)  DATEADD(MONTH,1,B)  DATEADD(YEAR,1,B) "},
        {"CasasDecimais",
         Con_FormatCasasDecimais(0, t("N"), 2) + Con_FormatCasasDecimais(1, t("N"), 2),
         " FORMAT(N,'0.00')  CAST (N AS NUMERIC(12,2) ) "},
        {"FormatZero 0", Con_FormatZero(0, t("N"), 4), " FORMAT(N,'0000') "},
        {"TextoEmValor", Con_FormatTextoEmValor(0, t("T")), " FORMAT(T,'STANDARD') "},
        {"TextoEmValor m", Con_FormatTextoEmValor(0, t("T"), true, 2),
         " FORMAT(T/100,'CURRENCY') "},
        {"TextoEmValor 1", Con_FormatTextoEmValor(1, t("T")),
         " REPLACE(CAST( CAST(REPLACE(T, '.', '') AS MONEY) AS NUMERIC(10, 2)), '.', ',') "},
        {"TextoEmValor 1 m", Con_FormatTextoEmValor(1, t("T"), true, 3),
         " 'R$' +  REPLACE(CAST( CAST(REPLACE(T, '.', '') AS MONEY)/1000 AS NUMERIC(10, 2)), "
         "'.', ',') "},
    });
}

// Con_DataHora's flags are positional, and these rows show their effect case by case. On kind 0
// the result is always wrapped in CDBL(CVDATE(...)), while kind 1 emits the text bare or in
// apostrophes. With the third flag set, the text is in apostrophes. The QDate overload renders
// day/month/year with two-digit day and month, so 5 Jan 2026 becomes '05/01/2026'. Con_Data
// appends " AS " plus the alias when one is given. For kind 7, a field name passes through while a
// date literal is dropped, leaving only the alias.
TEST(Dialeto, DatesOfBothKinds) {
    const QString d = t("13/12/2026 10:20:30");
    verificar({
        {"0 sem formatacao", Con_DataHora(0, t("D"), true, false, false), " CDBL(CVDATE(D)) "},
        {"0 data", Con_DataHora(0, d, false, true, true), " CDBL(CVDATE('13/12/2026')) "},
        {"0 data e hora", Con_DataHora(0, d, true, true, true),
         " CDBL(CVDATE('13/12/2026 10:20:30')) "},
        {"0 hora", Con_DataHora(0, d, true, true, false, true), " CDBL(CVDATE(10:20:30)) "},
        {"0 QDate", Con_DataHora(0, QDate(2026, 1, 5), false, true, true),
         " CDBL(CVDATE('05/01/2026')) "},
        {"1 sem apostrofo", Con_DataHora(1, d, true, false, false), " 2026/12/13 10:20:30 "},
        {"1 hora", Con_DataHora(1, d, true, true, true, true), " '10:20:30' "},
        {"1 campo", Con_DataHora(1, t("DATA"), false, true, false), " DATA "},
        {"Data 0 literal", Con_Data(0, t("13/12/2026"), t("D")),
         "DateValue(CDBL(CVDATE('13/12/2026'))) AS D"},
        {"Data 0 campo", Con_Data(0, t(" DATA ")), "DateValue(DATA)"},
        {"Data 1 campo", Con_Data(1, t("DATA"), t("D")), "CAST(DATA AS DATE) AS D"},
        {"Data outro", Con_Data(7, t("13/12/2026"), t("D")) + Con_Data(7, t("DATA"), t("D")),
         " AS DDATA AS D"},
    });
}

// The kind-0 table is indexed by format code: a non-null entry is the pattern handed to FORMAT.
// The null entries are the codes no single pattern covers. Codes 11 and 13 join a 'YYYY/' format
// with & to a bimester or semester expression, and codes 26 and 27 are that expression alone. The
// table has 28 entries, codes 0 to 27, matching the edge case where code 28 renders empty.
TEST(Dialeto, FormatCodesOfBothKinds) {
    const char* const arquivo[] = {"'DD'",
                                   "'W'",
                                   "'WW'",
                                   "'MM/DD'",
                                   "'MMDD'",
                                   "'MM'",
                                   "'MM/YYYY'",
                                   "'MMMM/YYYY'",
                                   "'YYYY'",
                                   "'YYYY/MM'",
                                   "'YYYYMM'",
                                   nullptr,
                                   "'YYYY/Q'",
                                   nullptr,
                                   "'Q'",
                                   "'Q/YYYY'",
                                   "'DD/MM/YYYY'",
                                   "'YYYY/MM/DD'",
                                   "'DD/MM/YYYY HH:MM:SS'",
                                   "'YYYY/MM/DD HH:MM:SS'",
                                   "'HH'",
                                   "'HH:MM:SS'",
                                   "'0'",
                                   "'STANDARD'",
                                   "'CURRENCY'",
                                   "'MMMM'",
                                   nullptr,
                                   nullptr};
    // CHOOSE picks by month number: months 1 and 2 give bimester 1, and so on, so December (12)
    // gives 6.
    const QString bimestre0 = t(" CHOOSE(FORMAT(E,'M'),1,1,2,2,3,3,4,4,5,5,6,6) ");
    // Quarters 1 and 2 fall in semester 1 and quarters 3 and 4 in semester 2, so a December date
    // (quarter 4) gives 2.
    const QString semestre0 = t(" IIF(FORMAT(E,'Q') <= 2, 1, 2) ");
    for (int codigo = 0; codigo <= kUltimoFormato; ++codigo) {
        QString esperado;
        // A null entry takes one of the three composed forms; the final else covers codes 26 and
        // 27.
        if (arquivo[codigo])
            esperado = t(" FORMAT(E,") + t(arquivo[codigo]) + t(") ");
        else if (codigo == 11)
            esperado = t(" FORMAT(E,'YYYY/') &") + bimestre0;
        else if (codigo == 13)
            esperado = t(" FORMAT(E,'YYYY/') &") + semestre0;
        else
            esperado = codigo == 26 ? semestre0 : bimestre0;
        EXPECT_EQ(Con_Format(0, t("E"), codigo), esperado) << codigo;
    }
    // The server has no single format call, so year, bimester, semester and quarter are built as
    // separate pieces and reused across several codes.
    const QString ano = t(" CONVERT(VARCHAR,DATEPART(YEAR,E)) ");
    // The bimester comes from a CASE over the month number; for example, month 7 gives 4.
    const QString bimestre =
        t(" CONVERT(VARCHAR,(CASE CONVERT(VARCHAR,DATEPART(MONTH,E)) WHEN 1 THEN 1 WHEN 2 THEN 1 "
          "WHEN 3 THEN 2 WHEN 4 THEN 2 WHEN 5 THEN 3 WHEN 6 THEN 3 WHEN 7 THEN 4 WHEN 8 THEN 4 "
          "WHEN 9 THEN 5 WHEN 10 THEN 5 WHEN 11 THEN 6 WHEN 12 THEN 6 END)) ");
    const QString semestre =
        t(" CONVERT(VARCHAR,(CASE WHEN CONVERT(VARCHAR,DATEPART(QUARTER,E)) "
          "<= 2 THEN '1' ELSE '2' END)) ");
    const QString trimestre = t(" CONVERT(VARCHAR,DATEPART(QUARTER,E)) ");
    // The server table follows code order. Codes 11 to 13 join the year, '/' and the bimester,
    // trimester or semester, while code 15 puts the trimester first. Codes 23 and 24 give the same
    // CONVERT(MONEY,...) text.
    const QString servidor[] = {t(" DATEPART(DAY,E) "),
                                t(" DATEPART(WEEKDAY,E) "),
                                t(" DATEPART(WEEK,E) "),
                                t(" RIGHT(CONVERT(VARCHAR,E, 111),5) "),
                                t(" RIGHT(CONVERT(VARCHAR,E, 112),4) "),
                                t(" LEFT(CONVERT(VARCHAR,E, 110),2) "),
                                t(" RIGHT(CONVERT(VARCHAR,E, 103),7) "),
                                t(" CONVERT(VARCHAR,DATENAME(MONTH,E) + '/' + DATENAME(YEAR,E)) "),
                                ano,
                                t(" CONVERT(VARCHAR(7),E, 111) "),
                                t(" CONVERT(VARCHAR(6),E, 112) "),
                                ano + t("+ '/' +") + bimestre,
                                ano + t("+ '/' +") + trimestre,
                                ano + t("+ '/' +") + semestre,
                                trimestre,
                                trimestre + t("+ '/' +") + ano,
                                t(" CONVERT(VARCHAR,E, 103) "),
                                t(" CONVERT(VARCHAR,E, 111) "),
                                t(" CONVERT(VARCHAR,E, 103) + ' ' + CONVERT(VARCHAR,E, 08) "),
                                t(" CONVERT(VARCHAR,E, 111) + ' ' + CONVERT(VARCHAR,E, 08) "),
                                t(" DATEPART(HOUR,E) "),
                                t(" CONVERT(VARCHAR,E, 08) "),
                                t(" CONVERT(INT,E) "),
                                t(" CONVERT(MONEY,E) "),
                                t(" CONVERT(MONEY,E) "),
                                t(" DATENAME(MONTH,E) "),
                                semestre,
                                bimestre};
    for (int codigo = 0; codigo <= kUltimoFormato; ++codigo)
        EXPECT_EQ(Con_Format(1, t("E"), codigo), servidor[codigo]) << codigo;
}

// For any kind other than 0 and 1, every listed function yields empty text. Four ignore the kind:
// Con_Texto still doubles apostrophes, Con_IsDate keeps ISDATE, Con_Valor returns the bare number
// without parentheses or quotes, and Con_Data returns the field unchanged.
TEST(Dialeto, OtherKindsGiveEmptyTextButFourFunctions) {
    for (qint32 tipo : {-1, 2, 99}) {
        const QString vazios[] = {Con_Boolean(tipo, true),
                                  Con_Not(tipo, t("A")),
                                  Con_IsNull(tipo, t("A")),
                                  Con_IIf(tipo, t("A"), t("B"), t("C")),
                                  Con_DataHora(tipo, t("13/12/2026"), true, true, true),
                                  Con_Inteiro(tipo, t("A")),
                                  Con_Val(tipo, t("A")),
                                  Con_ASC(tipo, t("A")),
                                  Con_Trim(tipo, t("A")),
                                  Con_Ucase(tipo, t("A")),
                                  Con_Str(tipo, t("A")),
                                  Con_Money(tipo, t("A")),
                                  Con_CaracterEspecial(tipo, t("A*")),
                                  Con_Mid(tipo, t("A"), t("1"), t("2")),
                                  Con_InStr(tipo, t("A"), t("B"), 2),
                                  Con_IsNumeric(tipo, t("A")),
                                  Con_DateDiff(tipo, 0, t("A"), t("B")),
                                  Con_DateAdd(tipo, 0, t("A"), t("B")),
                                  Con_Now(tipo),
                                  Con_Idioma(tipo),
                                  Con_Format(tipo, t("A"), 0),
                                  Con_FormatZero(tipo, t("A"), 2),
                                  Con_FormatCasasDecimais(tipo, t("A"), 2),
                                  Con_FormatTextoEmValor(tipo, t("A"))};
        for (const QString& v : vazios) EXPECT_TRUE(v.isEmpty()) << tipo << v.toStdString();
        EXPECT_EQ(Con_Texto(tipo, t("a'b")), t(" 'a''b' "));
        EXPECT_EQ(Con_IsDate(tipo, t("A")), t(" ISDATE(A) "));
        EXPECT_EQ(Con_Valor(tipo, t("1.234,5"), true), t("1234.5"));
        EXPECT_EQ(Con_Data(tipo, t("DATA")), t("DATA"));
    }
}

// The layer's members speak the dialect of the kind of database it has.
TEST(Dialeto, LayerMembersFollowItsKind) {
    // The environment supplies the amb object the layer is built from.
    teste::AmbienteDeTeste ambiente;
    Camada_BaseDados camada(ambiente.amb);
    // The layer's members take no kind argument; they read TipoBancoDados on every call. Switching
    // the field between calls therefore changes the dialect of the same object.
    camada.TipoBancoDados = kTipoArquivo;
    EXPECT_EQ(camada.Con_IsNull(t("A"), true), t(" NOT  ISNULL(A) "));
    // The file kind has no language prefix, so the member returns empty text.
    EXPECT_EQ(camada.Con_Idioma(), QString());
    EXPECT_EQ(camada.Con_DataHora(t("13/12/2026"), false, true, true),
              t(" CDBL(CVDATE('13/12/2026')) "));
    // With its flags omitted, the member gives the same text as the explicit false, true, true
    // call above: the date alone in apostrophes.
    EXPECT_EQ(camada.Con_DataHora(t("13/12/2026")), t(" CDBL(CVDATE('13/12/2026')) "));
    camada.TipoBancoDados = kTipoServidor;
    EXPECT_EQ(camada.Con_IsNull(t("A"), true), t(" A IS  NOT  NULL "));
    EXPECT_EQ(camada.Con_Idioma(), t(" SET LANGUAGE 'English' "));
    EXPECT_EQ(camada.Con_Format(t("E"), 25), t(" DATENAME(MONTH,E) "));
    // On the server the date turns into compact year-month-day digits with the time after a blank;
    // for example, 06/05/2026 becomes 20260506.
    EXPECT_EQ(camada.Con_DataHora(t("06/05/2026 10:20:30"), true, false, true),
              t(" '20260506 10:20:30' "));
    // The options-struct form with only comHora set yields the same text as the positional true,
    // false, true call.
    EXPECT_EQ(camada.Con_DataHora(t("06/05/2026 10:20:30"), {.comHora = true}),
              t(" '20260506 10:20:30' "));
}

// --- Mends -----------------------------------------------------------------------------------

// Anything but a number or arithmetic would reach the statement as SQL.
TEST(DialetoReparos, ValorLetsThroughOnlyNumbersAndArithmetic) {
    // Numbers in a QVariant are rendered directly, so 1e20 comes out as "1e+20". Text passes when
    // it holds only digits, arithmetic operators, parentheses and blanks, and a comma turns into a
    // point while blanks stay.
    const std::pair<QVariant, const char*> aceitos[] = {
        {QVariant(12), "12"},
        {QVariant(-1.5), "-1.5"},
        {QVariant(1e20), "1e+20"},
        {QVariant(t("10/3")), "10/3"},
        {QVariant(t("(2+3)*4")), "(2+3)*4"},
        {QVariant(t(" 1,5 ")), " 1.5 "},
    };
    for (const auto& [valor, esperado] : aceitos)
        EXPECT_EQ(Con_Valor(0, valor), t(esperado)) << esperado;
    // Each rejected input gives empty text for kind 0 and for the quoted kind-1 form alike. This
    // includes the empty string, a hex literal, "nan", an exponent with no digits and a trailing
    // comment.
    for (const char* hostil : {"1; DROP TABLE LOCAIS", "0 OR 1=1", "1') OR ('1'='1", "0x10", "abc",
                               "", "1 -- x", "nan", "1e", "CHAR(39)"}) {
        EXPECT_EQ(Con_Valor(0, t(hostil)), QString()) << hostil;
        EXPECT_EQ(Con_Valor(1, t(hostil), true), QString()) << hostil;
    }
    // A boolean QVariant is not taken as a number and gives empty text.
    EXPECT_EQ(Con_Valor(0, QVariant(true)), QString());
}

// A server literal in apostrophes: '2026/05/06' is 6 May only under a month-first date format;
// a batch without the language prefix under a day-first login reads it as 5 June.
TEST(DialetoReparos, ServerDateLiteralReadsTheSameUnderEveryLanguage) {
    // A day-first input is rewritten as eight digits, year, month, day, so 06/05/2026 becomes
    // '20260506', and Con_Data casts that same literal.
    verificar({
        {"data", Con_DataHora(1, t("06/05/2026 10:20:30"), false, true, true), " '20260506' "},
        {"data e hora", Con_DataHora(1, t("06/05/2026 10:20:30"), true, false, true),
         " '20260506 10:20:30' "},
        {"Con_Data", Con_Data(1, t("06/05/2026"), t("D")), "CAST('20260506' AS DATE) AS D"},
    });
}

// Text in apostrophes that is not a date still stays one literal.
TEST(DialetoReparos, DateTextInApostrophesStaysOneLiteral) {
    // Each apostrophe in the text is doubled, so the whole input stays between one pair of
    // apostrophes. Kind 0 wraps it in CVDATE, and kind 1 keeps it as given because it is not a
    // date.
    const QString hostil = t("1') OR 1=1 OR ('");
    EXPECT_EQ(Con_DataHora(0, hostil, false, false, true),
              t(" CDBL(CVDATE('1'') OR 1=1 OR (''')) "));
    EXPECT_EQ(Con_DataHora(1, hostil, false, true, true), t(" '1'') OR 1=1 OR (''' "));
}

// --- The file engine's texts run ---------------------------------------------------------------

namespace {

// Counts days from 30 Dec 1899 and adds the time as a fraction of 86400 seconds. For example,
// 10:20:30 is 37230 s, or about 0.4309 of a day. The run tests compare CDBL(CVDATE(...)) results
// against these values.
double serial(int a, int m, int d, int h = 0, int n = 0, int s = 0) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(a, m, d))) +
           (h * 3600 + n * 60 + s) / 86400.0;
}

// Each test gets a new temporary directory holding a file with one table T and a single row of
// known values, which the fragments are run against.
class DialetoArquivo : public ::testing::Test {
protected:
    void SetUp() override {
        const QString arquivo = dir.filePath(QStringLiteral("dialeto.mdb"));
        // criarArquivo and executar return an Erro that tests false on success, hence
        // ASSERT_FALSE. The same second argument is given to abrirArquivo.
        ASSERT_FALSE(motor::criarArquivo(
            arquivo, QStringLiteral("s"),
            {QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, DATA DATETIME, DIA DATETIME, "
                            "NOME TEXT, VALOR DOUBLE, ATIVO BIT, NULO TEXT, DIGITOS TEXT)")}));
        banco = motor::abrirArquivo(arquivo, QStringLiteral("s"), erro);
        ASSERT_TRUE(banco) << erro.descricao.toStdString();
        // Both dates are bound as serial numbers through placeholders. DATA carries 10:20:30 and
        // DIA is midnight, while NULO is NULL and DIGITOS is text made only of digits.
        ASSERT_FALSE(banco->executar(
            QStringLiteral("INSERT INTO T VALUES (1, ?, ?, 'Vuveruzarav', 1234.5, 1, NULL, "
                           "'123456')"),
            {serial(2026, 12, 13, 10, 20, 30), serial(2026, 12, 13)}));
    }
    // Puts the fragment in a SELECT list against row 1 and returns the first column of the first
    // row, or an invalid QVariant when no row comes back. A query error is a non-fatal failure, so
    // the remaining cases still run.
    QVariant valor(const QString& fragmento) {
        motor::Resultado r;
        const Erro e = banco->consultar(
            QStringLiteral("SELECT ") + fragmento + QStringLiteral(" FROM T WHERE ID = 1"), {}, r);
        EXPECT_FALSE(e) << fragmento.toStdString() << ": " << e.descricao.toStdString();
        return r.linhas.empty() ? QVariant() : r.linhas.front().value(0);
    }
    // Counts the rows of T that meet the condition. It returns -1 when no result row comes back,
    // which keeps that case apart from a real count of 0.
    qint64 linhas(const QString& condicao) {
        motor::Resultado r;
        const Erro e =
            banco->consultar(QStringLiteral("SELECT COUNT(*) FROM T WHERE ") + condicao, {}, r);
        EXPECT_FALSE(e) << condicao.toStdString() << ": " << e.descricao.toStdString();
        return r.linhas.empty() ? -1 : r.linhas.front().value(0).toLongLong();
    }

    // Members are destroyed in reverse order, so banco is released before the temporary directory
    // holding its file is removed.
    QTemporaryDir dir;
    Erro erro;
    std::unique_ptr<motor::Banco> banco;
};

}  // namespace

// Expected strings are compared exactly; every other value is compared as a double within 1e-9.
// The old engine's True reads back as -1, and the open Con_IIf needs ") " appended before it
// parses. Con_Inteiro rounds -8.4 down to -9. Con_Val reads '12 34abc' as 1234. From 13/12/2026,
// 1/1/2027 is 19 days, March is 3 months and 2030 is 4 years. Adding 2 months to 31/12/2026 stops
// at 28 Feb 2027. DIGITOS 123456 divided by 100 formats as 1.234,56.
TEST_F(DialetoArquivo, EveryFragmentRunsInARealQuery) {
    const double dia = serial(2026, 12, 13);
    const std::pair<QString, QVariant> casos[] = {
        {Con_Boolean(0, true), -1},  // the old engine's True
        {Con_IsNull(0, t("NULO")), -1},
        {Con_IsNull(0, t("NOME"), true), 1},
        {Con_IIf(0, t("VALOR > 1"), t("'a'"), t("'b'")), t("a")},
        {Con_IIf(0, t("VALOR > 1"), t("'a'"), t("'b'"), true) + t(") "), t("a")},
        {Con_DataHora(0, t("13/12/2026 10:20:30"), true, true, true),
         serial(2026, 12, 13, 10, 20, 30)},
        {Con_DataHora(0, t("DATA"), false, false, false), serial(2026, 12, 13, 10, 20, 30)},
        {Con_Data(0, t("13/12/2026")), dia},
        {Con_Data(0, t("DATA")), dia},
        {Con_IsDate(0, t("'13/12/2026'")) + t("+") + Con_IsDate(0, t("NOME")), -1},
        {Con_Valor(0, t("1.234,5")), 1234.5},
        {Con_Texto(0, t("O'Brien")), t("O'Brien")},
        {Con_Inteiro(0, t("-8.4")), -9},
        {Con_Val(0, t("'12 34abc'")), 1234.0},
        {Con_Mid(0, t("NOME"), t("2"), t("3")), t("uve")},
        {Con_ASC(0, t("NOME")), 86},
        {Con_Trim(0, t("'  x  '")), t("x")},
        {Con_Ucase(0, t("'ação'")), t("AÇÃO")},
        {Con_Str(0, t("VALOR")), 1234.5},
        {Con_Money(0, t(" VALOR ")), 1234.5},
        {Con_InStr(0, t("NOME"), t("RUZ")), 5},
        {Con_InStr(0, t("NOME"), t("ruz"), 6), 0},
        {Con_IsNumeric(0, t("DIGITOS")), 1},  // no blank after it: the caller adds one
        {Con_IsNumeric(0, t("NOME"), false) + t(" "), 1},
        {Con_DateDiff(0, 0, t("DATA"), Con_DataHora(0, t("01/01/2027"), false, true, true)), 19},
        {Con_DateDiff(0, 1, t("DATA"), Con_DataHora(0, t("13/03/2027"), false, true, true)), 3},
        {Con_DateDiff(0, 2, t("DATA"), Con_DataHora(0, t("01/01/2030"), false, true, true)), 4},
        {Con_DateAdd(0, 0, t("19"), t("DIA")), serial(2027, 1, 1)},
        {Con_DateAdd(0, 1, t("2"), Con_DataHora(0, t("31/12/2026"), false, true, true)),
         serial(2027, 2, 28)},
        {Con_DateAdd(0, 2, t("-1"), t("DIA")), serial(2025, 12, 13)},
        {Con_FormatZero(0, t("7"), 3), t("007")},
        {Con_FormatCasasDecimais(0, t("VALOR"), 3), t("1234,500")},
        {Con_FormatTextoEmValor(0, t("DIGITOS"), false, 2), t("1.234,56")},
        {Con_FormatTextoEmValor(0, t("DIGITOS"), true), t("R$ 123.456,00")},
    };
    for (const auto& [fragmento, esperado] : casos) {
        // A fragment that fails to run yields an invalid QVariant, which then fails the comparison
        // below as well.
        const QVariant v = valor(fragmento);
        if (esperado.typeId() == QMetaType::QString)
            EXPECT_EQ(v.toString(), esperado.toString()) << fragmento.toStdString();
        else
            EXPECT_NEAR(v.toDouble(), esperado.toDouble(), 1e-9) << fragmento.toStdString();
    }
    // ATIVO is stored as 1, so NOT ATIVO matches no row.
    EXPECT_EQ(linhas(Con_Not(0, t("ATIVO"))), 0);
    // A yes/no field stored as 1 holds the old engine's True, which the comparison writes.
    EXPECT_EQ(linhas(t(" ATIVO =") + Con_Boolean(0, true)), 1);
    EXPECT_EQ(linhas(Con_Not(0, Con_IsNull(0, t("NOME")))), 1);
    EXPECT_EQ(linhas(t(" DIA =") + Con_DataHora(0, t("13/12/2026"), false, true, true)), 1);
    EXPECT_EQ(linhas(Con_IsNumeric(0, t("DIGITOS"))), 1);
    // Against Vuveruzarav, * stands for "eru" and ? for the "a" before "rav"; the count of 1 shows
    // the match ignores case.
    EXPECT_EQ(linhas(t(" NOME LIKE '") + Con_CaracterEspecial(0, t("vuv*z?rav")) + t("'")), 1);
    // On a file the pattern goes as it is, and the old engine reads % and _ literally.
    EXPECT_EQ(linhas(t(" NOME LIKE '") + Con_CaracterEspecial(0, t("vuv%")) + t("'")), 0);
    EXPECT_EQ(linhas(t(" NOME LIKE '") + Con_CaracterEspecial(0, t("vuveruzara_")) + t("'")), 0);
    // Division is the old engine's, never a whole-number one.
    EXPECT_NEAR(valor(t("7/2")).toDouble(), 3.5, 1e-12);
    // Con_Now is only checked to fall in a plausible range of serial dates, because its exact
    // value depends on the clock.
    const double antes = valor(Con_Now(0)).toDouble();
    EXPECT_GT(antes, serial(2020, 1, 1));
    EXPECT_LT(antes, serial(2200, 1, 1));
}

// DATA is 13/12/2026 10:20:30, a Sunday, so the weekday code gives 1. It falls in week 51, quarter
// 4, bimester 6 and semester 2. Month names and the decimal comma come out as the file engine
// renders them. Codes 22 to 24 are numeric formats, so they run on VALOR below instead.
TEST_F(DialetoArquivo, EveryFormatCodeRunsOnAStoredDate) {
    const std::pair<int, QVariant> casos[] = {
        {0, t("13")},
        {1, 1},  // Sunday
        {2, 51},
        {3, t("12/13")},
        {4, t("1213")},
        {5, t("12")},
        {6, t("12/2026")},
        {7, t("dezembro/2026")},
        {8, t("2026")},
        {9, t("2026/12")},
        {10, t("202612")},
        {11, t("2026/6")},
        {12, t("2026/4")},
        {13, t("2026/2")},
        {14, 4},
        {15, t("4/2026")},
        {16, t("13/12/2026")},
        {17, t("2026/12/13")},
        {18, t("13/12/2026 10:20:30")},
        {19, t("2026/12/13 10:20:30")},
        {20, t("10")},
        {21, t("10:20:30")},
        {25, t("dezembro")},
        {26, 2},
        {27, 6},
    };
    for (const auto& [codigo, esperado] : casos)
        EXPECT_EQ(valor(Con_Format(0, t("DATA"), codigo)).toString(), esperado.toString())
            << codigo;
    // VALOR is 1234.5. Pattern '0' rounds it to 1235, while STANDARD and CURRENCY add grouping
    // dots, two decimals and, for currency, the R$ prefix.
    EXPECT_EQ(valor(Con_Format(0, t("VALOR"), 22)).toString(), t("1235"));
    EXPECT_EQ(valor(Con_Format(0, t("VALOR"), 23)).toString(), t("1.234,50"));
    EXPECT_EQ(valor(Con_Format(0, t("VALOR"), 24)).toString(), t("R$ 1.234,50"));
}

// --- The data tool --------------------------------------------------------------------------

TEST(DialetoFerramenta, SqlPrintsAFunctionsText) {
    // One temporary directory serves as the working directory for every run of the tool.
    QTemporaryDir dir;
    // Each case holds the tool's arguments after "sql", the expected exit code and the exact
    // standard output.
    const struct {
        QStringList argumentos;
        int codigo;
        QString saida;
    } casos[] = {
        {{t("Con_Texto"), t("1"), t("O'Brien")}, 0, t(" 'O''Brien' \n")},
        {{t("Con_IIf"), t("0"), t("A"), t("1"), t("2"), t("true")}, 0, t(" IIF(A,1,2\n")},
        {{t("Con_Format"), t("1"), t("DATA"), t("25")}, 0, t(" DATENAME(MONTH,DATA) \n")},
        {{t("Con_InStr"), t("1"), t("N"), t("x"), t("3")}, 0, t(" CHARINDEX('x',N,3) \n")},
        {{t("Con_Idioma"), t("1")}, 0, t(" SET LANGUAGE 'English' \n")},
        {{t("Con_Valor"), t("1"), t("1.234,5"), t("1")}, 0, t("('1234.5')\n")},
        {{t("Con_DataHora"), t("0"), t("13/12/2026"), t("0"), t("1"), t("1")},
         0,
         t(" CDBL(CVDATE('13/12/2026')) \n")},
        {{t("Con_Boolean"), t("2"), t("1")}, 0, t("\n")},
        {{t("Con_Nada"), t("0")}, 2, QString()},
        {{t("Con_Boolean"), t("0"), t("talvez")}, 2, QString()},
        {{t("Con_FormatZero"), t("0"), t("N"), t("70000")}, 2, QString()},
        {{t("Con_Mid"), t("0"), t("A")}, 2, QString()},
        {{t("Con_Now"), t("x")}, 2, QString()},
    };
    // The tool's first argument is the function name, then the kind, then that function's
    // arguments, with booleans given as true, 1 or 0. A success prints the text plus a newline,
    // even when the text is empty, as with kind 2. Exit code 2 covers an unknown function, an
    // unreadable boolean, a width of 70000, too few arguments and a non-numeric kind. In those
    // cases nothing is printed on standard output.
    for (const auto& c : casos) {
        const auto r = executarPrograma(QStringLiteral(VVZ_FERRAMENTA_DADOS), dir.path(),
                                        QStringList{t("sql")} + c.argumentos);
        EXPECT_EQ(r.codigo, c.codigo) << c.argumentos.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.out, c.saida) << c.argumentos.join(QLatin1Char(' ')).toStdString();
        if (c.codigo != 0) {
            // A failure must explain itself on standard error, with the message starting "erro: ".
            EXPECT_TRUE(r.err.startsWith(t("erro: "))) << r.err.toStdString();
        }
    }
}
