// The old engine's functions as a real SQLite file answers them through the engine.

#include "engine/Banco.h"
#include "engine/FuncoesJet.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QTemporaryDir>
#include <cmath>

using namespace vvz;
using namespace vvz::motor;

namespace {

// Turns a calendar day and time into the serial number the tests expect: whole days counted from
// 30 Dec 1899 plus the time as a fraction of a day. For example, serial(1899, 12, 31, 6) is 1 +
// 21600/86400 = 1.25.
double serial(int a, int m, int d, int h = 0, int n = 0, int s = 0) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(a, m, d))) +
           (h * 3600 + n * 60 + s) / 86400.0;
}

// Every test gets a fresh file in a temporary folder with table T. Row 1 holds a date, a text with
// a quote and a number; row 2 is all NULL, so the tests can check how each function treats NULL.
class FuncoesJet : public ::testing::Test {
protected:
    void SetUp() override {
        const QString arquivo = dir.filePath(QStringLiteral("jet.mdb"));
        // An Erro converts to true on failure, so ASSERT_FALSE means it succeeded. abrirArquivo
        // below is given the same second argument as criarArquivo.
        ASSERT_FALSE(criarArquivo(arquivo, QStringLiteral("s"),
                                  {QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, "
                                                  "DATA DATETIME, TEXTO TEXT, VALOR DOUBLE)")}));
        banco = abrirArquivo(arquivo, QStringLiteral("s"), erro);
        ASSERT_TRUE(banco) << erro.descricao.toStdString();
        // The date goes in as its serial number, bound as a parameter, so DATA holds the same
        // number that serial() computes in the expectations.
        ASSERT_FALSE(
            banco->executar(QStringLiteral("INSERT INTO T VALUES (1, ?, ?, ?)"),
                            {serial(2026, 12, 13, 10, 20, 30), QStringLiteral("O'Brien"), 1234.5}));
        ASSERT_FALSE(
            banco->executar(QStringLiteral("INSERT INTO T VALUES (2, NULL, NULL, NULL)"), {}));
    }
    // Wraps an expression as SELECT <expression> FROM T WHERE ID = ?, so it is evaluated against
    // exactly one row (row 1 by default). This uses EXPECT rather than ASSERT because gtest's
    // ASSERT can only return from a function that returns void.
    QVariant valor(const QString& expressao, int id = 1) {
        Resultado r;
        const Erro e = banco->consultar(
            QStringLiteral("SELECT ") + expressao + QStringLiteral(" FROM T WHERE ID = ?"), {id},
            r);
        EXPECT_FALSE(e) << expressao.toStdString() << ": " << e.descricao.toStdString();
        // A failed or empty query gives a null QVariant instead of indexing an empty list. A
        // failure then shows up both in the EXPECT above and as a mismatched value.
        return r.linhas.empty() ? QVariant() : r.linhas.front().value(0);
    }

    QTemporaryDir dir;
    Erro erro;
    std::unique_ptr<Banco> banco;
};

}  // namespace

TEST_F(FuncoesJet, FormatPatternsOfDatesAndNumbers) {
    // The expected texts use the engine's Portuguese month and day names, a comma for decimals, a
    // dot for thousands and R$ for currency.
    const std::pair<const char*, const char*> casos[] = {
        {"FORMAT(DATA,'DD/MM/YYYY HH:MM:SS')", "13/12/2026 10:20:30"},
        {"FORMAT(DATA,'yyyy/mm/dd hh:mm:ss')", "2026/12/13 10:20:30"},
        {"FORMAT(DATA,'MM:SS')", "20:30"},  // minutes before seconds
        {"FORMAT(DATA,'MMDD')", "1213"},
        {"FORMAT(DATA,'MMMM/YYYY')", "dezembro/2026"},
        {"FORMAT(DATA,'DDDD, D MMM YY')", "domingo, 13 dez 26"},
        {"FORMAT(DATA,'YYYY/Q')", "2026/4"},
        {"FORMAT(DATA,'YYYY/')", "2026/"},
        {"FORMAT('05/01/2026','DD/MM')", "05/01"},  // text dates are day first
        {"FORMAT('2026-01-05','DD/MM')", "05/01"},  // or ISO
        {"FORMAT('texto','DD/MM')", "texto"},       // not a date: the text itself
        {"FORMAT(VALOR,'STANDARD')", "1.234,50"},
        {"FORMAT(-VALOR,'Currency')", "-R$ 1.234,50"},
        {"FORMAT(VALOR,'0')", "1235"},  // halves away from zero
        {"FORMAT(-2.5,'0')", "-3"},
        {"FORMAT(7,'000')", "007"},
        {"FORMAT(VALOR,'0.000')", "1234,500"},
        {"FORMAT(1234567.891,'#,##0.00')", "1.234.567,89"},
        {"FORMAT('1.234,5','STANDARD')", "1.234,50"},
        {"FORMAT('abc','0.00')", "abc"},
    };
    // Each case is compared as text, and the failing expression is streamed with the message.
    for (const auto& [expressao, esperado] : casos)
        EXPECT_EQ(valor(QString::fromUtf8(expressao)).toString(), QString::fromUtf8(esperado))
            << expressao;
    // One bare date part is a number, so that it compares with numbers as the old engine did.
    EXPECT_EQ(valor(QStringLiteral("FORMAT(DATA,'Q') <= 2")).toInt(), 0);
    // The month 12 plus 1 gives 13, which shows that FORMAT(DATA,'M') was added as a number and
    // not joined as text.
    EXPECT_EQ(valor(QStringLiteral("FORMAT(DATA,'M') + 1")).toInt(), 13);
    // 'WW' is the week of the year; 13 Dec 2026 falls in week 51.
    EXPECT_EQ(valor(QStringLiteral("FORMAT(DATA,'WW')")).toInt(), 51);
    EXPECT_EQ(valor(QStringLiteral("FORMAT(DATA,'W')")).toInt(), 1);  // Sunday
    // Row 2's NULL date formats to NULL, not to an empty text.
    EXPECT_TRUE(valor(QStringLiteral("FORMAT(DATA,'DD')"), 2).isNull());
}

TEST_F(FuncoesJet, DatesAreSerialNumbers) {
    // DATEADD by months clamps to the month's end: 31/01 plus one month gives 28/02/2026. Taking
    // one year from 29/02/2024 likewise gives 28/02/2023. DATEDIFF counts boundaries crossed, not
    // elapsed time: from Saturday 12/12 to Sunday 13/12 is one week. DATEVALUE(-1.25) drops the
    // time and gives -1, not -2.
    const std::pair<const char*, double> casos[] = {
        {"CVDATE('13/12/2026 10:20:30')", serial(2026, 12, 13, 10, 20, 30)},
        {"CDBL(CVDATE('13/12/26'))", serial(2026, 12, 13)},
        {"CVDATE('2026-12-13T10:20:30')", serial(2026, 12, 13, 10, 20, 30)},
        {"CVDATE('06:00')", 0.25},
        {"CVDATE('29/12/1899 06:00')", -1.25},  // before day zero the time still adds
        {"DATEVALUE(DATA)", serial(2026, 12, 13)},
        {"DATEVALUE(-1.25)", -1},
        {"DATEADD('M',1,'31/01/2026')", serial(2026, 2, 28)},
        {"DATEADD('YYYY',-1,'29/02/2024')", serial(2023, 2, 28)},
        {"DATEADD('D',-14,DATA)", serial(2026, 11, 29, 10, 20, 30)},
        {"DATEADD('H',14,DATA)", serial(2026, 12, 14, 0, 20, 30)},
        {"DATEDIFF('D',DATA,'14/12/2026 00:01')", 1},  // midnights crossed
        {"DATEDIFF('M','31/01/2026','01/02/2026')", 1},
        {"DATEDIFF('YYYY','31/12/2026','01/01/2024')", -2},
        {"DATEDIFF('WW','12/12/2026','13/12/2026')", 1},
    };
    // The 1e-9 tolerance absorbs rounding in the fraction of the day, such as 37230/86400 for
    // 10:20:30.
    for (const auto& [expressao, esperado] : casos)
        EXPECT_NEAR(valor(QString::fromUtf8(expressao)).toDouble(), esperado, 1e-9) << expressao;
    // NOW() depends on the clock, so it is only checked against a fixed earlier day.
    const double antes = valor(QStringLiteral("NOW()")).toDouble();
    EXPECT_GT(antes, serial(2020, 1, 1));
    // An impossible day such as 31 February is not a date and answers 0; a valid one answers the
    // old engine's True, -1.
    EXPECT_EQ(valor(QStringLiteral("ISDATE('31/02/2026')")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("ISDATE('28/02/2026')")).toInt(), -1);
    EXPECT_EQ(valor(QStringLiteral("ISDATE(DATA)")).toInt(), -1);
    // Row 2's NULL is not a date and answers 0 rather than NULL.
    EXPECT_EQ(valor(QStringLiteral("ISDATE(DATA)"), 2).toInt(), 0);
}

TEST_F(FuncoesJet, TextAndNumberFunctions) {
    // The MID positions start at 1: in O'Brien, MID(…,3,4) takes characters 3 to 6. VAL skips
    // blanks and stops at the first character it cannot read, so ' 1 2.5e1xyz' reads as 12.5e1 =
    // 125. INT rounds down, so -8.4 gives -9. CHOOSE rounds its index, so 2.6 picks the third
    // item, and an index past the end gives NULL. NOT ISNULL gives SQLite's 1, not -1. In 1 - 6 /
    // 3 / 2 the divisions group left to right: 6/3 = 2, 2/2 = 1, and 1 - 1 = 0.
    const std::pair<const char*, QVariant> casos[] = {
        {"MID(TEXTO,3,4)", QStringLiteral("Brie")},
        {"MID(TEXTO,3)", QStringLiteral("Brien")},
        {"UCASE('ação')", QStringLiteral("AÇÃO")},
        {"INSTR(TEXTO,'b')", 3},  // case ignored
        {"INSTR(4,'abcabc','B')", 5},
        {"INSTR(9,'abc','a')", 0},
        {"INSTR(2,'abc','')", 2},
        {"VAL(' 1 2.5e1xyz')", 125.0},
        {"VAL('&HFF')", 255.0},
        {"VAL('abc')", 0.0},
        {"INT(-8.4)", -9},
        {"INT('3.7')", 3},
        {"CDBL('1.234,5')", 1234.5},
        {"ASC('A')", 65},
        {"STR(12)", QStringLiteral(" 12")},
        {"STR(-1.5)", QStringLiteral("-1.5")},
        {"ISNUMERIC('1.234,5')", -1},  // the old engine's True
        {"ISNUMERIC('1e3')", -1},
        {"ISNUMERIC('12a')", 0},
        {"ISNUMERIC('')", 0},
        {"CHOOSE(3,'a','b','c')", QStringLiteral("c")},
        {"CHOOSE(2.6,'a','b','c')", QStringLiteral("c")},
        {"CHOOSE(4,'a','b','c')", QVariant()},
        {"ISNULL(TEXTO)", 0},
        {"NOT ISNULL(TEXTO)", 1},
        {"'a' & 1 & 'b'", QStringLiteral("a1b")},
        {"7 / 2", 3.5},
        {"'Vuveruzarav' LIKE 'vuv*'", 1},
        {"'Vuveruzarav' LIKE 'vuv%z_rav'", 0},  // % and _ are themselves
        {"'abc' LIKE 'a?c' AND 'a1' LIKE 'a#' AND 'a' NOT LIKE '#'", 1},
        {"'b' LIKE '[a-c]' AND 'd' LIKE '[!a-c]' AND 'd' NOT LIKE '[a-c]'", 1},
        {"'ação' LIKE 'AÇ*'", 1},
        {"'a*b' LIKE 'a\\*b' ESCAPE '\\'", 1},
        {"'axb' LIKE 'a\\*b' ESCAPE '\\'", 0},
        {"'abcbxd' LIKE '*b?d'", 1},
        {"'abc' LIKE 'ab'", 0},
        {"1 - 6 / 3 / 2", 0.0},
    };
    for (const auto& [expressao, esperado] : casos) {
        const QVariant v = valor(QString::fromUtf8(expressao));
        // The null check comes first, so a case expecting NULL is never compared as a number,
        // where NULL and 0 would look alike.
        if (esperado.isNull())
            EXPECT_TRUE(v.isNull()) << expressao;
        else if (esperado.typeId() == QMetaType::QString)
            EXPECT_EQ(v.toString(), esperado.toString()) << expressao;
        else
            EXPECT_DOUBLE_EQ(v.toDouble(), esperado.toDouble()) << expressao;
    }
    // NULL passes through; the boolean ones answer false.
    for (const char* expressao :
         {"MID(TEXTO,1,1)", "UCASE(TEXTO)", "CVDATE(DATA)", "VAL(TEXTO)", "INT(VALOR)",
          "STR(VALOR)", "FORMAT(VALOR,'0')", "DATEADD('D',1,DATA)", "INSTR(TEXTO,'a')"})
        EXPECT_TRUE(valor(QString::fromLatin1(expressao), 2).isNull()) << expressao;
    // ISNULL on NULL answers -1, while ISNUMERIC on NULL below answers 0 and not NULL.
    EXPECT_EQ(valor(QStringLiteral("ISNULL(TEXTO)"), 2).toInt(), -1);
    EXPECT_EQ(valor(QStringLiteral("ISNUMERIC(TEXTO)"), 2).toInt(), 0);
}

// Each expression is evaluated on row 1 and must make the whole statement fail, not yield NULL.
// The cases are an impossible date, a non-number, MID starting at 0, ASC of empty text, an unknown
// interval, an unreadable date, INSTR starting at 0, and a year pushed out of range.
TEST_F(FuncoesJet, WrongArgumentsFailTheStatement) {
    for (const char* expressao :
         {"CVDATE('31/02/2026')", "CDBL('abc')", "MID(TEXTO,0,1)", "ASC('')", "DATEADD('X',1,DATA)",
          "DATEDIFF('D','ontem',DATA)", "INSTR(0,'a','a')", "DATEADD('YYYY',9000,DATA)"}) {
        Resultado r;
        const Erro e = banco->consultar(
            QStringLiteral("SELECT %1 FROM T WHERE ID = 1").arg(QLatin1String(expressao)), {}, r);
        EXPECT_TRUE(e) << expressao;
    }
}

// fReescreverJet is a text-only rewrite; no database is involved. A null expectation means the
// text must come back unchanged. Quoted texts, double-quoted names, bracketed names and comments
// are left alone. Every division gains "* 1.0" so that 7 / 2 gives 3.5.
TEST(ReescritaJet, OnlyOperatorsOutsideQuotesAndComments) {
    const std::pair<const char*, const char*> casos[] = {
        {"SELECT A & B", "SELECT A || B"},
        {"WHERE NOT isNull(X)", "WHERE NOT _VVZ_ISNULL(X)"},
        {"WHERE ISNULL ( X )", "WHERE _VVZ_ISNULL ( X )"},
        {"SELECT 'a & b', \"ISNULL(\", [x&y] -- & ISNULL(\n", nullptr},
        {"WHERE X ISNULL", nullptr},  // SQLite's own postfix form
        {"SELECT A || B", nullptr},
        {"SELECT A / B /* / */", "SELECT A * 1.0 /  B /* / */"},
        // Two divisions in a row never become the start of a comment (found by the fuzzer).
        {"SELECT 8 //2", "SELECT 8 * 1.0 / * 1.0 / 2"},
    };
    for (const auto& [sql, esperado] : casos) {
        const QString entrada = QString::fromLatin1(sql);
        EXPECT_EQ(fReescreverJet(entrada), esperado ? QString::fromLatin1(esperado) : entrada)
            << sql;
    }
}
