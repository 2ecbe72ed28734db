// The old engine's type words and answers on a real SQLite file: counters, sized texts, yes/no
// values and LIKE patterns behave as the suite's statements expect them to.

#include "engine/Banco.h"
#include "engine/FuncoesJet.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace vvz;
using namespace vvz::motor;

namespace {

// The fixture holds an empty file plus helpers to run a statement, read rows, or read one column
// as numbers. arquivo is kept so abrir() can reopen the same file.
class TiposJet : public ::testing::Test {
protected:
    void SetUp() override {
        arquivo = dir.filePath(QStringLiteral("tipos.mdb"));
        ASSERT_FALSE(criarArquivo(arquivo, QStringLiteral("s"), {}));
        abrir();
    }
    // The old connection is released before the file is opened again; tests reopen the file to see
    // what survives.
    void abrir() {
        banco.reset();
        banco = abrirArquivo(arquivo, QStringLiteral("s"), erro);
        ASSERT_TRUE(banco) << erro.descricao.toStdString();
    }
    // A failed ASSERT here only returns from this helper; the test goes on past it with the
    // failure recorded.
    void executar(const QString& sql, const QVariantList& parametros = {}) {
        const Erro e = banco->executar(sql, parametros);
        ASSERT_FALSE(e) << sql.toStdString() << ": " << e.descricao.toStdString();
    }
    std::vector<QVariantList> linhas(const QString& sql) {
        Resultado r;
        const Erro e = banco->consultar(sql, {}, r);
        EXPECT_FALSE(e) << sql.toStdString() << ": " << e.descricao.toStdString();
        return r.linhas;
    }
    // Each first-column value is read as a long long, so the comparisons do not depend on how the
    // driver typed the value.
    QVariantList coluna(const QString& sql) {
        QVariantList valores;
        for (const auto& l : linhas(sql)) valores << l.value(0).toLongLong();
        return valores;
    }

    QTemporaryDir dir;
    QString arquivo;
    Erro erro;
    std::unique_ptr<Banco> banco;
};

}  // namespace

// Trace for MOV: a, b, c get 1, 2, 3. After deleting 3 and reopening, d gets 4. An explicit 10 for
// e moves the count there, so f, inserted after everything is deleted, gets 11.
TEST_F(TiposJet, CountersNumberRowsAndNeverGiveANumberTwice) {
    executar(QStringLiteral("CREATE TABLE MOV (CONTADOR COUNTER, NOME TEXT(20))"));
    executar(
        QStringLiteral("CREATE TABLE OUTRA (ID AUTOINCREMENT CONSTRAINT PK PRIMARY KEY, X "
                       "LONG)"));
    for (const char* nome : {"a", "b", "c"})
        executar(QStringLiteral("INSERT INTO MOV (NOME) VALUES (?)"), {QString::fromLatin1(nome)});
    EXPECT_EQ(coluna(QStringLiteral("SELECT CONTADOR FROM MOV ORDER BY rowid")),
              (QVariantList{1, 2, 3}));
    // The last number deleted is not given again, not even after the file is opened anew.
    executar(QStringLiteral("DELETE FROM MOV WHERE CONTADOR = 3"));
    abrir();
    executar(QStringLiteral("INSERT INTO MOV (NOME) VALUES ('d')"));
    // A number given by hand moves the count past it.
    executar(QStringLiteral("INSERT INTO MOV (CONTADOR, NOME) VALUES (10, 'e')"));
    executar(QStringLiteral("DELETE FROM MOV"));
    executar(QStringLiteral("INSERT INTO MOV (NOME) VALUES ('f')"));
    EXPECT_EQ(coluna(QStringLiteral("SELECT CONTADOR FROM MOV")), (QVariantList{11}));

    // The row's identity handed back is the row's, and each table counts on its own.
    qint64 id = 0;
    // The third argument receives the inserted row's rowid. Looking that rowid up finds ID 1,
    // OUTRA's own first counter value.
    ASSERT_FALSE(banco->executar(QStringLiteral("INSERT INTO OUTRA (X) VALUES (7)"), {}, &id));
    EXPECT_EQ(coluna(QStringLiteral("SELECT ID FROM OUTRA WHERE rowid = %1").arg(id)),
              (QVariantList{1}));

    // A renamed table keeps its count; a table made again under a dropped one's name starts
    // from 1.
    executar(QStringLiteral("ALTER TABLE MOV RENAME TO MOVIMENTO"));
    // The renamed table goes on from 11, so g gets 12.
    executar(QStringLiteral("INSERT INTO MOVIMENTO (NOME) VALUES ('g')"));
    EXPECT_EQ(coluna(QStringLiteral("SELECT max(CONTADOR) FROM MOVIMENTO")), (QVariantList{12}));
    executar(QStringLiteral("DROP TABLE OUTRA"));
    executar(QStringLiteral("CREATE TABLE OUTRA (ID COUNTER, X LONG)"));
    executar(QStringLiteral("INSERT INTO OUTRA (X) VALUES (1)"));
    EXPECT_EQ(coluna(QStringLiteral("SELECT ID FROM OUTRA")), (QVariantList{1}));

    // A counter added to a table with rows numbers them in their order.
    executar(QStringLiteral("CREATE TABLE VELHA (NOME TEXT(5))"));
    executar(QStringLiteral("INSERT INTO VELHA VALUES ('x'), ('y')"));
    // Adding the counter numbers x and y as 1 and 2 in rowid order; z then gets 3.
    executar(QStringLiteral("ALTER TABLE VELHA ADD COLUMN NUMERO COUNTER"));
    executar(QStringLiteral("INSERT INTO VELHA (NOME) VALUES ('z')"));
    EXPECT_EQ(coluna(QStringLiteral("SELECT NUMERO FROM VELHA ORDER BY rowid")),
              (QVariantList{1, 2, 3}));

    // The field reads as a long integer, not as text.
    std::vector<Campo> campos;
    ASSERT_FALSE(banco->campos(QStringLiteral("MOVIMENTO"), campos));
    // The first field, CONTADOR, must read as kTipoLongo.
    EXPECT_EQ(campos.front().tipo, kTipoLongo);
}

// After the delete the rows hold 1 and 2 and the count stands at 3. The copy keeps both the rowids
// and the counter values, so the next row gets 4.
TEST_F(TiposJet, ACounterSurvivesATableRebuiltUnderAnotherName) {
    // How a change of size or key rebuilds a table: a copy under a reserved name takes the old
    // one's place.
    executar(QStringLiteral("CREATE TABLE MOV (CONTADOR COUNTER, NOME TEXT(5))"));
    for (int i = 0; i < 3; ++i) executar(QStringLiteral("INSERT INTO MOV (NOME) VALUES ('a')"));
    executar(QStringLiteral("DELETE FROM MOV WHERE CONTADOR = 3"));
    // BEGIN IMMEDIATE makes the copy, the drop and the rename one transaction.
    executar(QStringLiteral("BEGIN IMMEDIATE"));
    executar(QStringLiteral("CREATE TABLE _vvz_refazer_MOV (CONTADOR COUNTER, NOME TEXT(8))"));
    executar(
        QStringLiteral("INSERT INTO _vvz_refazer_MOV (rowid, CONTADOR, NOME) SELECT rowid, "
                       "CONTADOR, NOME FROM MOV"));
    executar(QStringLiteral("DROP TABLE MOV"));
    executar(QStringLiteral("ALTER TABLE _vvz_refazer_MOV RENAME TO MOV"));
    executar(QStringLiteral("COMMIT"));
    // The new table's TEXT(8) applies: 8 characters fit, and 9 are refused with kCampoPequeno.
    executar(QStringLiteral("INSERT INTO MOV (NOME) VALUES ('12345678')"));
    EXPECT_EQ(coluna(QStringLiteral("SELECT CONTADOR FROM MOV ORDER BY rowid")),
              (QVariantList{1, 2, 4}));
    EXPECT_EQ(
        banco->executar(QStringLiteral("INSERT INTO MOV (NOME) VALUES ('123456789')"), {}).numero,
        kCampoPequeno);
}

// Limits count characters: "ação" fits TEXT(4) even though its UTF-8 takes more bytes. MEMO has no
// limit, so 300 characters are accepted.
TEST_F(TiposJet, ALongerTextIsRefusedAndNothingIsStored) {
    executar(QStringLiteral("CREATE TABLE T (ID LONG, NOME TEXT(4), OBS TEXT(10), RESTO MEMO)"));
    executar(QStringLiteral("INSERT INTO T VALUES (1, ?, 'ok', ?)"),
             {QStringLiteral("ação"), QString(300, QLatin1Char('m'))});  // characters, not bytes
    struct Caso {
        const char* sql;
        QVariantList parametros;
    };
    // Each case goes one character over: 5 in TEXT(4), 11 in TEXT(10), "ação" plus "x" for 5, and
    // 11 z's.
    const Caso casos[] = {
        {"INSERT INTO T VALUES (2, 'cinco', NULL, NULL)", {}},
        {"INSERT INTO T (ID, OBS) VALUES (3, ?)", {QStringLiteral("onze letras")}},
        {"UPDATE T SET NOME = NOME & 'x' WHERE ID = 1", {}},
        {"UPDATE T SET OBS = ? WHERE ID = 1", {QString(11, QLatin1Char('z'))}},
    };
    // A refusal leaves exactly one engine error, kCampoPequeno, and the row check after the loop
    // shows nothing changed.
    for (const Caso& c : casos) {
        const Erro e = banco->executar(QString::fromLatin1(c.sql), c.parametros);
        EXPECT_EQ(e.numero, kCampoPequeno) << c.sql << ": " << e.descricao.toStdString();
        ASSERT_EQ(banco->errosDoMotor().size(), 1u);
        EXPECT_EQ(banco->errosDoMotor().front().numero, kCampoPequeno);
    }
    const auto l = linhas(QStringLiteral("SELECT ID, NOME, OBS FROM T"));
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l.front().value(1).toString(), QStringLiteral("ação"));
    EXPECT_EQ(l.front().value(2).toString(), QStringLiteral("ok"));

    // A field added, renamed or dropped keeps the rule right.
    executar(QStringLiteral("ALTER TABLE T ADD COLUMN SIGLA TEXT(2)"));
    EXPECT_EQ(banco->executar(QStringLiteral("UPDATE T SET SIGLA = 'SPX'"), {}).numero,
              kCampoPequeno);
    executar(QStringLiteral("ALTER TABLE T RENAME COLUMN SIGLA TO UF"));
    EXPECT_EQ(banco->executar(QStringLiteral("UPDATE T SET UF = 'SPX'"), {}).numero, kCampoPequeno);
    executar(QStringLiteral("UPDATE T SET UF = 'SP'"));
    executar(QStringLiteral("ALTER TABLE T DROP COLUMN UF"));
    executar(QStringLiteral("ALTER TABLE T DROP COLUMN NOME"));
    EXPECT_EQ(
        banco->executar(QStringLiteral("UPDATE T SET OBS = ?"), {QString(11, QLatin1Char('z'))})
            .numero,
        kCampoPequeno);
    executar(QStringLiteral("UPDATE T SET OBS = ?"), {QString(10, QLatin1Char('z'))});
}

// TRUE, a bound true and a stored 1 all read back as -1. A DEFAULT TRUE reads -1, and the 5 stored
// in MARCADO for row 4 also reads -1, while false and 0 read 0.
TEST_F(TiposJet, TrueIsMinusOneAndYesNoFieldsHoldIt) {
    executar(QStringLiteral("CREATE TABLE T (ID LONG, ATIVO YESNO, MARCADO BIT DEFAULT TRUE)"));
    executar(QStringLiteral("INSERT INTO T (ID, ATIVO) VALUES (1, TRUE)"));
    executar(QStringLiteral("INSERT INTO T (ID, ATIVO) VALUES (2, ?)"), {true});
    executar(QStringLiteral("INSERT INTO T (ID, ATIVO, MARCADO) VALUES (3, 1, ?)"), {false});
    executar(QStringLiteral("INSERT INTO T (ID, ATIVO, MARCADO) VALUES (4, 0, 5)"));
    const auto l = linhas(QStringLiteral("SELECT ID, ATIVO, MARCADO FROM T ORDER BY ID"));
    const std::vector<QVariantList> esperado{{1, -1, -1}, {2, -1, -1}, {3, -1, 0}, {4, 0, -1}};
    ASSERT_EQ(l.size(), esperado.size());
    for (std::size_t i = 0; i < l.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(l[i].value(k).toLongLong(), esperado[i].value(k).toLongLong())
                << "linha " << i << " campo " << k;
    EXPECT_EQ(coluna(QStringLiteral("SELECT ID FROM T WHERE ATIVO = TRUE AND MARCADO = True")),
              (QVariantList{1, 2}));
    // Comparing with TRUE answers SQLite's 1, while the function itself answers -1. The quoted
    // 'TRUE' is text, not the keyword; it is checked as text below, and its 0 here is never
    // compared.
    const std::pair<const char*, qint64> respostas[] = {
        {"SELECT TRUE", -1},
        {"SELECT FALSE", 0},
        {"SELECT NOT TRUE", 0},
        {"SELECT ISNUMERIC('12') = TRUE", 1},
        {"SELECT ISNUMERIC('12')", -1},
        {"SELECT ISDATE('28/02/2026')", -1},
        {"SELECT ISNULL(NULL)", -1},
        {"SELECT 'TRUE'", 0},
    };
    for (const auto& [sql, valor] : respostas) {
        const auto r = linhas(QString::fromLatin1(sql));
        ASSERT_EQ(r.size(), 1u) << sql;
        if (QByteArray(sql) == "SELECT 'TRUE'")
            EXPECT_EQ(r.front().value(0).toString(), QStringLiteral("TRUE"));
        else
            EXPECT_EQ(r.front().value(0).toLongLong(), valor) << sql;
    }
}

// The triggers are dropped so the file looks like one written before the rules: counters left
// empty and yes/no fields holding 1.
TEST_F(TiposJet, AFileMadeBeforeIsBroughtInLineWhenOpened) {
    // A file written before the rules: no triggers, counters left empty, yes/no fields holding 1.
    executar(QStringLiteral("CREATE TABLE MOV (CONTADOR COUNTER, ATIVO YESNO, NOME TEXT(3))"));
    for (const auto& l : linhas(QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                               "'trigger'")))
        executar(QStringLiteral("DROP TRIGGER \"%1\"").arg(l.value(0).toString()));
    executar(QStringLiteral("INSERT INTO MOV (ATIVO, NOME) VALUES (1, 'a'), (0, 'b')"));
    // A read-only open changes nothing, so both counters are still NULL.
    OpcoesAbertura leitura;
    leitura.somenteLeitura = true;
    banco.reset();
    banco = abrirArquivo(arquivo, QStringLiteral("s"), erro, leitura);
    ASSERT_TRUE(banco) << erro.descricao.toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT CONTADOR FROM MOV WHERE CONTADOR IS NULL")).size(), 2u);

    // A normal open fills the counters 1 and 2 in rowid order, turns ATIVO's 1 into -1, and brings
    // the rules back. The next counter is 3, and TEXT(3) refuses "abcd".
    abrir();
    const auto l = linhas(QStringLiteral("SELECT CONTADOR, ATIVO FROM MOV ORDER BY rowid"));
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], (QVariantList{1, -1}));
    EXPECT_EQ(l[1], (QVariantList{2, 0}));
    EXPECT_EQ(coluna(QStringLiteral("SELECT CONTADOR FROM MOV WHERE ATIVO = TRUE")),
              (QVariantList{1}));
    executar(QStringLiteral("INSERT INTO MOV (NOME) VALUES ('c')"));
    EXPECT_EQ(coluna(QStringLiteral("SELECT max(CONTADOR) FROM MOV")), (QVariantList{3}));
    EXPECT_EQ(banco->executar(QStringLiteral("INSERT INTO MOV (NOME) VALUES ('abcd')"), {}).numero,
              kCampoPequeno);
}

// Here "_" and "%" match only themselves. "?" matches one character, "#" one digit, "*" any run,
// and brackets a set, so "[%]" matches a literal percent sign. Case is ignored: 'abc' LIKE 'A*'.
TEST_F(TiposJet, LikeReadsTheOldEnginesWildcardsOnly) {
    // SQLite's own numbering of this table lives in one of its reserved tables.
    executar(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT)"));
    executar(QStringLiteral("INSERT INTO T DEFAULT VALUES"));
    const std::pair<const char*, int> casos[] = {
        {"'AXB' LIKE 'A_B'", 0},   {"'A_B' LIKE 'A_B'", 1}, {"'1000' LIKE '100%'", 0},
        {"'100%' LIKE '100%'", 1}, {"'AXB' LIKE 'A?B'", 1}, {"'A1B' LIKE 'A#B'", 1},
        {"'AXB' LIKE 'A#B'", 0},   {"'abc' LIKE 'A*'", 1},  {"'b' LIKE '[a-c]'", 1},
        {"'x%y' LIKE '*[%]*'", 1}, {"'xy' LIKE '*%*'", 0},  {"'x_y' LIKE 'x_y'", 1},
    };
    for (const auto& [expressao, esperado] : casos)
        EXPECT_EQ(coluna(QStringLiteral("SELECT %1").arg(QString::fromLatin1(expressao))),
                  (QVariantList{esperado}))
            << expressao;
    // The engine's own lists do not lean on SQLite's wildcards.
    executar(QStringLiteral("CREATE TABLE sqliteX (ID LONG)"));
    QStringList nomes;
    for (const DefinicaoTabela& d : banco->tabelas()) nomes << d.nome;
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("sqliteX"), QStringLiteral("T")}));
}
