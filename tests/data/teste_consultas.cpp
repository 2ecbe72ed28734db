// The layer's queries, commands and record editing on real database files in a temporary
// folder; the server-only batch texts by their exact text; the data tool's consultar and
// executar as a real process.

#include "AmbienteDeTeste.h"
#include "Executavel.h"
#include "data/Camada_BaseDados.h"
#include "data/TratamentoErro.h"
#include "engine/Banco.h"

#include <gtest/gtest.h>
#include <QDir>

using namespace vvz;
using namespace vvz::teste;

namespace {

// Turns a UTF-8 literal into a QString, so accented text such as "Ávila" or "ATENÇÃO!" compares as
// written.
QString t(const char* s) {
    return QString::fromUtf8(s);
}

// Because gtest runs SetUp before each test, each test gets its own base.mdb in the temporary
// folder and a layer bound to it. Calls that return an Erro count as success when the result is
// false, so most steps are wrapped in ASSERT_FALSE.
class Consultas : public ::testing::Test, protected AmbienteDeTeste {
protected:
    void SetUp() override {
        // The error handler's system folder is set to this test's temporary folder, with a
        // trailing slash, before the database is made or opened.
        mod_TratamentoErro().PastaSistema = dir.path() + QLatin1Char('/');
        arquivo = em(QStringLiteral("base.mdb"));
        // The statements run in order on a new file. TABELA_CONFIG gets one row with unit 1 and
        // version '9.1'. The index PorNome is the one the seek test names. The autoincrement
        // CODIGO of TABELA_FLUXO numbers the rows that the movement-code test reads back.
        ASSERT_FALSE(motor::criarArquivo(
            arquivo, amb.config.senhaSuite(),
            {t("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, Versao TEXT)"),
             t("INSERT INTO TABELA_CONFIG VALUES (1, '9.1')"),
             t("CREATE TABLE Tabela_Fun (Codigo INTEGER PRIMARY KEY, Nome VARCHAR(40), "
               "Salario DOUBLE, Ativo BIT, Nascimento DATETIME)"),
             t("CREATE INDEX PorNome ON Tabela_Fun (Nome)"),
             t("CREATE TABLE TABELA_FLUXO (CODIGO INTEGER PRIMARY KEY AUTOINCREMENT, "
               "CODIGO_FLUXO INTEGER, DATA_INCLUSAO DATETIME)")}));
        // The path goes in as a named local rather than as the member itself, so arquivo keeps the
        // path that later tests reopen.
        QString local = arquivo;
        ASSERT_TRUE(camada.BASE_Definir(local, t(";pwd=") + amb.config.senhaSuite()).ok());
    }

    /// One column of a query, every row, as text.
    QStringList coluna(const QString& sql) {
        // EXPECT rather than ASSERT, so a failed query still returns: the list comes back empty
        // and the comparison that follows reports the mismatch.
        Erro erro;
        auto r = camada.CONSULTA_Carregar(sql, erro);
        EXPECT_FALSE(erro) << erro.descricao.toStdString();
        QStringList valores;
        if (!r) return valores;
        // Only column 0 is read, and each value becomes text, so numbers come back in their text
        // form, such as "1500.5" or "10".
        for (; !r->Eof(); (void)r->MoveNext()) valores << r->campo(0).toString();
        return valores;
    }

    QString arquivo;
    // The layer shares the fixture's environment, so messages it shows reach interacao, where the
    // tests count them.
    Camada_BaseDados camada{amb};
};

}  // namespace

// A query batch is the language line, READ UNCOMMITTED and then the text, joined by CRLF. A
// command batch is the language line, NOCOUNT ON, the text and a row-count SELECT. An identity
// insert sits between the ON and OFF switches for its table.
TEST(LotesServidor, BatchTextsAreExact) {
    const QString idioma = t(" SET LANGUAGE 'English' ");
    EXPECT_EQ(fLoteConsultaServidor(idioma, t("SELECT 1")),
              idioma + kCrLf + t("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED") + kCrLf +
                  t("SELECT 1"));
    EXPECT_EQ(fLoteComandoServidor(idioma, t("DELETE FROM X")),
              idioma + kCrLf + t(" SET NOCOUNT ON ") + kCrLf + t("DELETE FROM X") + kCrLf +
                  t(" SELECT @@RowCount AS RegistroAfetados "));
    // With no language, the batch starts at SET NOCOUNT ON and has no empty first line.
    EXPECT_EQ(fLoteComandoServidor({}, t("DELETE FROM X")),
              t(" SET NOCOUNT ON ") + kCrLf + t("DELETE FROM X") + kCrLf +
                  t(" SELECT @@RowCount AS RegistroAfetados "));
    EXPECT_EQ(fInsertComIdentidade(t("TABELA_OPER"), t("INSERT INTO TABELA_OPER (A) VALUES (1)")),
              t("SET IDENTITY_INSERT TABELA_OPER ON") + kCrLf +
                  t("INSERT INTO TABELA_OPER (A) VALUES (1)") + kCrLf +
                  t("SET IDENTITY_INSERT TABELA_OPER OFF"));
}

// Which texts a deadlock undoes whole, so that the layer may send them again.
TEST(LotesServidor, WhatADeadlockUndoesWhole) {
    // Going by the cases, one data statement counts as undone whole even with subqueries, a
    // trailing semicolon, a semicolon inside a string or a statement inside a comment. Several
    // statements count only inside one transaction that ends in COMMIT, or within an identity
    // switch. Two bare statements, EXEC, anything after a COMMIT, TRY/CATCH, a variable assignment
    // or a WITH prefix do not count.
    const struct {
        const char* sql;
        bool desfeito;
    } casos[] = {
        {"UPDATE t SET x = x + 1 WHERE id IN (SELECT id FROM u)", true},
        {"update t set x = 1;", true},
        {"INSERT INTO t (a, b) SELECT a, b FROM u UNION ALL SELECT a, b FROM w", true},
        {"INSERT INTO t VALUES (1, 'a; DELETE FROM u')", true},
        {"DELETE FROM t -- DELETE FROM u\n WHERE x = 1", true},
        {"SELECT * FROM t WITH (NOLOCK) WHERE x IN (SELECT x FROM u)", true},
        {"SET IDENTITY_INSERT t ON\r\nINSERT INTO t VALUES (1)\r\nSET IDENTITY_INSERT t OFF", true},
        {"SET XACT_ABORT ON\r\nBEGIN TRANSACTION\r\nINSERT INTO t VALUES (1)\r\nUPDATE u SET "
         "x = 1\r\nCOMMIT TRANSACTION",
         true},
        {"BEGIN; INSERT INTO t VALUES (1); DELETE FROM u; COMMIT;", true},
        {"INSERT INTO t VALUES (1); UPDATE u SET x = 1", false},
        {"INSERT INTO t VALUES (1)\r\nUPDATE u SET x = 1", false},
        {"INSERT INTO t VALUES (1) SELECT * FROM u", false},
        {"UPDATE t SET x = 1 SET NOCOUNT OFF", true},
        {"UPDATE t SET x = 1 SET @y = 2", false},
        {"UPDATE t SET x = 1 WHERE y = 2 DELETE FROM u", false},
        {"SELECT 1 SELECT 2", false},
        {"EXEC sp_mover 1", false},
        {"INSERT INTO t EXEC sp_ler", false},
        {"BEGIN TRANSACTION INSERT INTO t VALUES (1) COMMIT INSERT INTO u VALUES (2)", false},
        {"BEGIN TRANSACTION INSERT INTO t VALUES (1) ROLLBACK BEGIN TRAN DELETE FROM u COMMIT",
         false},
        {"BEGIN TRY INSERT INTO t VALUES (1) END TRY BEGIN CATCH END CATCH", false},
        {"SET @x = (SELECT 1) UPDATE t SET x = @x", false},
        {"WITH c AS (SELECT 1 AS a) DELETE FROM t WHERE a IN (SELECT a FROM c)", false},
    };
    // The SQL is streamed into the failure message, so a failing case names itself.
    for (const auto& c : casos)
        EXPECT_EQ(fDesfeitoPorInteiro(QString::fromUtf8(c.sql)), c.desfeito) << c.sql;
}

TEST(CodigosMovimento, TemporaryAndFinalCodes) {
    // The temporary code is a minus sign, then the number, the minutes and seconds, and a
    // two-digit suffix. So 45 at 10:35:12 with "99" gives -45|3512|99, and 987 at midnight with
    // "7" gives -987|0000|07.
    EXPECT_EQ(fCodigoTemporario(45, QTime(10, 35, 12), t("99")), t("-45351299"));
    EXPECT_EQ(fCodigoTemporario(987, QTime(0, 0, 0), t("7")), t("-98700007"));
    // The final code is unit × 100000000 + sequence. So 1 and 123 give 100000123, and 21 and
    // 47483647 give 2147483647, the largest 32-bit signed value.
    EXPECT_EQ(fCodigoFinal(1, 123), 100000123);
    EXPECT_EQ(fCodigoFinal(21, 47483647), 2147483647);
    // Past the 32-bit range the code is refused rather than wrapped.
    EXPECT_EQ(fCodigoFinal(21, 47483648), std::nullopt);
    // 22 × 100000000 is already past the 32-bit range, and a sequence of 0 is refused as well.
    EXPECT_EQ(fCodigoFinal(22, 1), std::nullopt);
    EXPECT_EQ(fCodigoFinal(1, 0), std::nullopt);
}

// Kinds by number: 0 is quoted text, trimmed and with apostrophes doubled; 1 is an integer; 2 is a
// number, where "1.234,567891" with dot thousands and a comma decimal becomes 1234.5679 at four
// places; 5 is a boolean; and any kind turns a null value into NULL. Kind 7, and a field name
// holding spaces or punctuation, fail with kChamadaInvalida. A value that is not of its kind fails
// with kTiposIncompativeis.
TEST_F(Consultas, PairsRenderByKindAndBadInputIsRefused) {
    const struct {
        QString campo;
        QVariant valor;
        qint32 tipo;
        long erro;
        QString esperado;
    } casos[] = {
        {t("Nome"), QVariant(), 0, 0, t("NULL")},
        {t("Nome"), QVariant(), 6, 0, t("NULL")},
        {t("Nome"), t("  O'Hara "), 0, 0, t(" 'O''Hara' ")},
        {t("Codigo"), t(" 12 "), 1, 0, t("12")},
        {t("Codigo"), t("1; DELETE FROM Tabela_Fun"), 1, erros::kTiposIncompativeis, {}},
        {t("Salario"), t("10-2"), 2, 0, t("10-2")},
        {t("Salario"), t("1.234,567891"), 2, 0, t("1234.5679")},
        // A floating value copied from a row is not rounded to currency.
        {t("Salario"), 0.123456789, 2, 0, t("0.123456789")},
        {t("Salario"), t("abc"), 2, erros::kTiposIncompativeis, {}},
        {t("Ativo"), true, 5, 0, t(" TRUE ")},
        {t("Ativo"), t("talvez"), 5, erros::kTiposIncompativeis, {}},
        {t("Nome"), t("x"), 7, erros::kChamadaInvalida, {}},
        {t("Nome = 1 --"), t("x"), 0, erros::kChamadaInvalida, {}},
    };
    for (const auto& c : casos) {
        // The pending pairs are cleared before each case, so the size check sees only the pair
        // that case added.
        camada.EDITAR_Limpar();
        const Erro e = camada.EDITAR_CampoValor(c.campo, c.valor, c.tipo);
        EXPECT_EQ(e.numero, c.erro) << c.valor.toString().toStdString();
        if (c.erro) {
            // A refused pair is not kept, so nothing of it can reach a later statement.
            EXPECT_TRUE(camada.EditarCampoValor.empty());
            continue;
        }
        ASSERT_EQ(camada.EditarCampoValor.size(), 1u);
        EXPECT_EQ(camada.EditarCampoValor[0].comValor, c.esperado)
            << c.valor.toString().toStdString();
    }
}

// Five pairs of different kinds make one row. On success the insert sets RegistrosAfetados and
// empties the pending pairs, which is why the second row starts from only two pairs.
TEST_F(Consultas, InsertUpdateAndReadBack) {
    ASSERT_FALSE(camada.EDITAR_CampoValor(t("Codigo"), 1, 1));
    ASSERT_FALSE(camada.EDITAR_CampoValor(t("Nome"), t("Ana d'Ávila"), 0));
    ASSERT_FALSE(camada.EDITAR_CampoValor(t("Salario"), t("1500,50"), 2));
    ASSERT_FALSE(camada.EDITAR_CampoValor(t("Ativo"), true, 5));
    ASSERT_FALSE(camada.EDITAR_CampoValor(t("Nascimento"), QDate(1990, 5, 17), 3));
    ASSERT_FALSE(camada.EDITAR_Executar_INSERT(t("Tabela_Fun")));
    EXPECT_EQ(camada.RegistrosAfetados, 1);
    EXPECT_TRUE(camada.EditarCampoValor.empty());
    ASSERT_FALSE(camada.EDITAR_CampoValor(t("Codigo"), 2, 1));
    ASSERT_FALSE(camada.EDITAR_CampoValor(t("Nome"), t("Bia"), 0));
    ASSERT_FALSE(camada.EDITAR_Executar_INSERT(t("Tabela_Fun")));

    EXPECT_EQ(coluna(t("SELECT Nome FROM Tabela_Fun ORDER BY Codigo")),
              (QStringList{t("Ana d'Ávila"), t("Bia")}));
    // The salary given as "1500,50" was read with a comma decimal and is stored as 1500.5.
    EXPECT_EQ(coluna(t("SELECT Salario FROM Tabela_Fun WHERE Codigo = 1")),
              QStringList{t("1500.5")});

    ASSERT_FALSE(camada.EDITAR_CampoValor(t("Salario"), t("10"), 2));
    // Func_Get_SQL_EDITAR_Executar_UPDATE only builds the text. The pending pair is still there
    // afterwards, so the real update that follows uses the same pair.
    const QString previsto =
        camada.Func_Get_SQL_EDITAR_Executar_UPDATE(t("Tabela_Fun"), t("Codigo > 0"));
    EXPECT_EQ(previsto, t("UPDATE Tabela_Fun SET Salario = 10 WHERE Codigo > 0"));
    EXPECT_EQ(camada.EditarCampoValor.size(), 1u);
    ASSERT_FALSE(camada.EDITAR_Executar_UPDATE(t("Tabela_Fun"), t("Codigo > 0")));
    // The condition Codigo > 0 matches both rows, so 2 are counted as affected.
    EXPECT_EQ(camada.RegistrosAfetados, 2);
    EXPECT_EQ(coluna(t("SELECT Salario FROM Tabela_Fun")), (QStringList{t("10"), t("10")}));

    // A bare table name is read whole; an editable read of it is the table itself.
    EXPECT_EQ(coluna(t("Tabela_Fun")).size(), 2);
    Erro erro;
    // The third argument asks for an editable set, which the assertion checks through editavel().
    auto r = camada.CONSULTA_Carregar(t("Tabela_Fun"), erro, true);
    ASSERT_TRUE(r && r->editavel()) << erro.descricao.toStdString();
    EXPECT_EQ(r->RecordCount(), 2);
    camada.CONSULTA_Refresh(*r, true, false);
    // The size is the declared length of the text column, 40 for VARCHAR(40). A column that does
    // not exist gives -1.
    EXPECT_EQ(camada.CONSULTA_TamanhoCampo(t("Tabela_Fun"), t("Nome")), 40);
    EXPECT_EQ(camada.CONSULTA_TamanhoCampo(t("Tabela_Fun"), t("NaoHa")), -1);
}

// A failed insert, and an update refused for a table name containing a semicolon, both empty the
// pending pairs. So the insert of Codigo 5 is made of its own pair only, and the later update adds
// nothing.
TEST_F(Consultas, PendingPairsNeverReachTheNextStatement) {
    // An insert that fails takes its pairs with it.
    ASSERT_FALSE(camada.EDITAR_CampoValor(t("Coluna_Que_Nao_Ha"), 1, 1));
    EXPECT_TRUE(camada.EDITAR_Executar_INSERT(t("Tabela_Fun")));
    EXPECT_TRUE(camada.EditarCampoValor.empty());
    ASSERT_FALSE(camada.EDITAR_CampoValor(t("Codigo"), 5, 1));
    EXPECT_FALSE(camada.EDITAR_Executar_INSERT(t("Tabela_Fun")));
    // An update refused for its table name as well.
    ASSERT_FALSE(camada.EDITAR_CampoValor(t("Nome"), t("x"), 0));
    EXPECT_TRUE(camada.EDITAR_Executar_UPDATE(t("Tabela_Fun; DROP TABLE X"), t("Codigo = 5")));
    EXPECT_TRUE(camada.EditarCampoValor.empty());
    EXPECT_EQ(coluna(t("SELECT Codigo FROM Tabela_Fun")), QStringList{t("5")});
}

// A blank condition is refused with one warning, and the pair stays pending; here only a refused
// table name empties the list. TABELA_CONFIG is the exception: an update with no condition runs on
// it without a new message.
TEST_F(Consultas, UpdateWithoutConditionIsGuardedExceptOnConfiguration) {
    ASSERT_FALSE(camada.EDITAR_CampoValor(t("Nome"), t("x"), 0));
    EXPECT_TRUE(camada.EDITAR_Executar_UPDATE(t("Tabela_Fun"), t("  ")));
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens[0].texto, t("Erro catastrófico: UPDATE SEM TABELA!") + kCrLf +
                                                t("O comando não foi executado!"));
    EXPECT_EQ(interacao.mensagens[0].titulo, t("ATENÇÃO!"));
    EXPECT_EQ(camada.EditarCampoValor.size(), 1u);

    camada.EDITAR_Limpar();
    ASSERT_FALSE(camada.EDITAR_CampoValor(t("Versao"), t("9.2"), 0));
    EXPECT_FALSE(camada.EDITAR_Executar_UPDATE(t("TABELA_CONFIG"), {}));
    EXPECT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(coluna(t("SELECT Versao FROM TABELA_CONFIG")), QStringList{t("9.2")});
}

TEST_F(Consultas, AnInsertThatAddsNoRowIsADuplicate) {
    // The SELECT finds nothing, so the insert adds no row, and the layer reports that as a
    // duplicate key even though the statement itself succeeded.
    QString sql = t("INSERT INTO Tabela_Fun (Codigo) SELECT Codigo FROM Tabela_Fun WHERE 1 = 0");
    const Erro e = camada.COMANDO_Executar(sql);
    EXPECT_EQ(e.numero, motor::kChaveDuplicada);
    EXPECT_TRUE(e.descricao.startsWith(
        t("As alterações solicitadas para a tabela não tiveram êxito porque criariam valores "
          "duplicados no índice, chave primária ou relação.")));
    // The description ends with a blank line, the affected count and the command text, each on its
    // own CRLF line.
    EXPECT_TRUE(e.descricao.endsWith(kCrLf + kCrLf + t("RecordsAffected = 0") + kCrLf +
                                     t("Comando: ") + sql));
    // This text also adds no row, yet it returns no error and leaves RegistrosAfetados at 0,
    // because it contains the 'ms access;database' phrase.
    QString externo =
        t("INSERT INTO Tabela_Fun (Codigo) SELECT Codigo FROM Tabela_Fun WHERE 'ms "
          "access;database' = ''");
    EXPECT_FALSE(camada.COMANDO_Executar(externo));
    EXPECT_EQ(camada.RegistrosAfetados, 0);

    // Treated by the layer: shown, loaded, and not a success.
    EXPECT_TRUE(camada.COMANDO_Executar(sql, false));
    EXPECT_EQ(camada.ErroNumero, motor::kChaveDuplicada);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_TRUE(interacao.mensagens[0].texto.contains(t("(Camada_BaseDados.COMANDO_Executar)")));
}

TEST_F(Consultas, ALockedCommandIsRepeatedWhenTheOperatorAsks) {
    Erro erro;
    // A second connection takes an exclusive lock, so the layer's first attempt fails as locked.
    auto outro = motor::abrirArquivo(arquivo, amb.config.senhaSuite(), erro);
    ASSERT_TRUE(outro);
    ASSERT_FALSE(outro->executar(t("BEGIN EXCLUSIVE"), {}));
    interacao.responder(Escolha::repetir);
    // The holder lets go once the operator has been asked.
    interacao.aoProcessar = [&] {
        if (!interacao.mensagens.empty() && outro) {
            (void)outro->executar(t("COMMIT"), {});
            outro.reset();
        }
    };
    QString sql = t("INSERT INTO Tabela_Fun (Codigo) VALUES (9)");
    EXPECT_FALSE(camada.COMANDO_Executar(sql, false));
    EXPECT_EQ(camada.ErroNumero, 0);
    EXPECT_EQ(camada.RegistrosAfetados, 1);
    EXPECT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(coluna(t("SELECT Codigo FROM Tabela_Fun")), QStringList{t("9")});
}

TEST_F(Consultas, SeekOnTheTableByItsIndex) {
    QString sql = t("INSERT INTO Tabela_Fun (Codigo, Nome) VALUES (1, 'Ana'), (2, 'Bia')");
    ASSERT_FALSE(camada.COMANDO_Executar(sql));
    Erro erro;
    auto r = camada.CONSULTA_Carregar(t("Tabela_Fun"), erro, true);
    ASSERT_TRUE(r);
    // A seek that finds its value returns no error and leaves r on that row. A value that is not
    // there, such as "Zoe", returns an error.
    EXPECT_FALSE(
        camada.CONSULTA_Seek(r, t("Tabela_Fun"), t("PorNome"), t("Nome"), t("Bia"), t("1"), erro));
    EXPECT_EQ(r->campo(t("Codigo")).toInt(), 2);
    EXPECT_TRUE(
        camada.CONSULTA_Seek(r, t("Tabela_Fun"), t("PorNome"), t("Nome"), t("Zoe"), t("1"), erro));
    // More values than a seek takes: no seek, no match.
    EXPECT_TRUE(camada.CONSULTA_Seek(r, t("Tabela_Fun"), t("PorNome"), t("Nome"),
                                     t("Bia|a|b|c|d|e"), t("1"), erro));
    // The too-many-values case fails without filling erro.
    EXPECT_FALSE(erro);
}

TEST_F(Consultas, MovementCodesBecomeFinalAndNeverCollide) {
    // With unit 3, the first row's final code is 3 × 100000000 + 1 = 300000001. On insert, the
    // layer puts that code in place of the temporary one, both in the row and in CodigoFluxoTemp.
    camada.MinhaUN = 3;
    const QString temporario = camada.Editar_Buscar_CodigoFluxo();
    EXPECT_TRUE(temporario.startsWith(QLatin1Char('-')));
    EXPECT_TRUE(temporario.endsWith(t("99")));
    ASSERT_FALSE(camada.EDITAR_CampoValor(t("CODIGO_FLUXO"), temporario, 1));
    ASSERT_FALSE(camada.EDITAR_Executar_INSERT(t("TABELA_FLUXO")));
    EXPECT_EQ(camada.CodigoFluxoTemp, t("300000001"));
    EXPECT_EQ(coluna(t("SELECT CODIGO_FLUXO FROM TABELA_FLUXO")), QStringList{t("300000001")});
    // DATA_INCLUSAO was not among the pairs, yet the row has it filled.
    EXPECT_EQ(coluna(t("SELECT COUNT(*) FROM TABELA_FLUXO WHERE DATA_INCLUSAO IS NOT NULL")),
              QStringList{t("1")});

    // Two rows that drew the same temporary code: neither is renumbered.
    camada.CodigoFluxoTemp = t("-1231299");
    for (int i = 0; i < 2; ++i) {
        ASSERT_FALSE(camada.EDITAR_CampoValor(t("CODIGO_FLUXO"), t("-1231299"), 1));
        ASSERT_FALSE(camada.EDITAR_Executar_INSERT(t("TABELA_FLUXO"), true, i == 0));
    }
    EXPECT_EQ(camada.ErroNumero, motor::kChaveDuplicada);
    EXPECT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(camada.CodigoFluxoTemp, t("-1231299"));
    EXPECT_EQ(coluna(t("SELECT CODIGO_FLUXO FROM TABELA_FLUXO WHERE CODIGO > 1")),
              (QStringList{t("-1231299"), t("-1231299")}));
}

// The movement tables as the suite makes them on a file, in the old engine's words: the counter
// numbers each row, so the final code is found, and a deleted row's number is never used again.
TEST_F(Consultas, MovementCodesOfACounterTableMadeByTheQueue) {
    // The table is only queued here. ESTRUTURA_Executar creates it and returns true on success,
    // which is why it is checked with ASSERT_TRUE.
    camada.Est_Tabela_Criar(t("TABELA_MOV"), t("CONTADOR COUNTER, CODIGO_CONTADOR LONG, "
                                               "DATA_INCLUSAO DATETIME, HISTORICO TEXT(20)"));
    ASSERT_TRUE(camada.ESTRUTURA_Executar(false)) << camada.ErroDescricao.toStdString();
    camada.MinhaUN = 3;
    // The row is deleted after each pass, yet the second code is 300000002. The counter does not
    // give a deleted row's number again, and the final code follows the counter.
    for (const char* esperado : {"300000001", "300000002"}) {
        ASSERT_FALSE(
            camada.EDITAR_CampoValor(t("CODIGO_CONTADOR"), camada.Editar_Buscar_CodigoMov(), 1));
        ASSERT_FALSE(camada.EDITAR_Executar_INSERT(t("TABELA_MOV")));
        EXPECT_EQ(camada.CodigoMovTemp, t(esperado));
        EXPECT_EQ(coluna(t("SELECT CODIGO_CONTADOR FROM TABELA_MOV")), QStringList{t(esperado)});
        QString apagar = t("DELETE FROM TABELA_MOV");
        ASSERT_FALSE(camada.COMANDO_Executar(apagar));
    }
    EXPECT_TRUE(interacao.mensagens.empty());
}

TEST_F(Consultas, PassThroughQueriesAreMadeAndRemovedByProgram) {
    // Both forms are made, and making them again succeeds too. The query names start with the
    // executable's name, such as exe + "ConsultaExecutar".
    ASSERT_FALSE(camada.CONSULTA_CriarConsultaPassagem(true));
    ASSERT_FALSE(camada.CONSULTA_CriarConsultaPassagem(false));
    const QString exe = fNomeExecutavel();
    EXPECT_EQ(camada.cConsultaExecutar, exe + t("ConsultaExecutar"));
    // The default query reads the version from TABELA_CONFIG and is flagged as returning rows.
    const auto q = camada.BancoDados->consulta(camada.cConsultaPadrao);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->sql, t("SELECT VERSAO FROM TABELA_CONFIG"));
    EXPECT_TRUE(q->retornaRegistros);
    // Made again: no failure.
    EXPECT_FALSE(camada.CONSULTA_CriarConsultaPassagem(true));

    const QString odbc = t("ODBC;DSN=x");
    // Three queries made by hand: one with the program's prefix and a server connection, one with
    // another name and a connection, and one with the prefix but no connection.
    ASSERT_FALSE(camada.BancoDados->criarConsulta({exe + t("Outra"), t("SELECT 1"), odbc}));
    ASSERT_FALSE(camada.BancoDados->criarConsulta({t("DeOutroPrograma"), t("SELECT 1"), odbc}));
    ASSERT_FALSE(camada.BancoDados->criarConsulta({exe + t("Local"), t("SELECT 1"), {}}));
    // Only the query that both has the program's prefix and carries a connection is removed.
    camada.CONSULTA_Limpar();
    QStringList restantes;
    for (const auto& c : camada.BancoDados->consultas()) restantes << c.nome;
    restantes.sort();
    // The program's own pass-through query goes; a local one of its name and another
    // program's stay (the pair made above points at a local table, so it has no server).
    EXPECT_FALSE(restantes.contains(exe + t("Outra")));
    EXPECT_TRUE(restantes.contains(t("DeOutroPrograma")));
    EXPECT_TRUE(restantes.contains(exe + t("Local")));
}

TEST_F(Consultas, DataToolQueriesAndCommands) {
    // The tool runs as a separate process in the temporary folder. Its exit code, standard output
    // and error output are checked apart.
    const QString ferramenta = t(VVZ_FERRAMENTA_DADOS);
    auto r = executarPrograma(ferramenta, dir.path(),
                              {t("executar"), arquivo,
                               t("INSERT INTO Tabela_Fun (Codigo, Nome) VALUES (1, 'a\tb'), (2, "
                                 "NULL)")});
    EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
    // executar prints "afetados", a tab and the count of affected rows.
    EXPECT_EQ(r.out, t("afetados\t2\n"));
    r = executarPrograma(
        ferramenta, dir.path(),
        {t("consultar"), arquivo, t("SELECT Codigo, Nome FROM Tabela_Fun ORDER BY Codigo")});
    EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
    // consultar prints a header line, then one tab-separated line per row. A tab inside a value is
    // written as backslash-t, and NULL comes out empty.
    EXPECT_EQ(r.out, t("Codigo\tNome\n1\ta\\tb\n2\t\n"));
    // A result of several pages is printed whole, read as it is printed.
    r = executarPrograma(ferramenta, dir.path(),
                         {t("executar"), arquivo,
                          t("WITH RECURSIVE s(n) AS (SELECT 3 UNION ALL SELECT n + 1 FROM s WHERE "
                            "n < 1302) INSERT INTO Tabela_Fun (Codigo, Nome) SELECT n, 'f' || n "
                            "FROM s")});
    EXPECT_EQ(r.out, t("afetados\t1300\n")) << r.err.toStdString();
    r = executarPrograma(
        ferramenta, dir.path(),
        {t("consultar"), arquivo, t("SELECT Codigo FROM Tabela_Fun ORDER BY Codigo")});
    const QStringList linhas = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 1303) << r.err.toStdString();
    EXPECT_EQ(linhas[600], t("600"));
    EXPECT_EQ(linhas.last(), t("1302"));
    r = executarPrograma(ferramenta, dir.path(),
                         {t("executar"), arquivo, t("DELETE FROM Tabela_Que_Nao_Ha")});
    // A failed command exits with 1, writes its message only to the error output and prints
    // nothing to the standard output.
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(r.err.startsWith(t("erro: Ocorreu o erro "))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

TEST_F(Consultas, ACopiedRowIsInsertedWithItsOwnValues) {
    QString sql =
        t("INSERT INTO Tabela_Fun (Codigo, Nome, Salario, Ativo) VALUES (1, 'Ana', "
          "0.123456789, 1)");
    ASSERT_FALSE(camada.COMANDO_Executar(sql));
    Erro erro;
    auto r = camada.CONSULTA_Carregar(t("SELECT * FROM Tabela_Fun WHERE Codigo = 1"), erro);
    ASSERT_TRUE(r);
    // The key is left out; a restricted field that must not be null gets 0.
    ASSERT_TRUE(camada.EDITAR_CopiarRegistros(*r, t(",CODIGO,ATIVO,"), t(",ATIVO,"), {}));
    ASSERT_FALSE(camada.EDITAR_CampoValor(t("Codigo"), 2, 1));
    ASSERT_FALSE(camada.EDITAR_Executar_INSERT(t("Tabela_Fun"), true, true));
    auto copia = camada.CONSULTA_Carregar(t("SELECT * FROM Tabela_Fun WHERE Codigo = 2"), erro);
    ASSERT_TRUE(copia && !copia->Eof()) << erro.descricao.toStdString();
    EXPECT_EQ(copia->campo(t("Nome")).toString(), t("Ana"));
    EXPECT_EQ(copia->campo(t("Salario")).toDouble(), 0.123456789);
    EXPECT_EQ(copia->campo(t("Ativo")).toInt(), 0);
    // Nascimento was null in the source and stays null in the copy.
    EXPECT_TRUE(copia->campo(t("Nascimento")).isNull());

    // A set whose name names no table copies nothing.
    auto outra = camada.CONSULTA_Carregar(t("SELECT 1 AS Codigo"), erro);
    ASSERT_TRUE(outra);
    // With nothing copied, the result is false, the opposite of the success case above.
    EXPECT_FALSE(camada.EDITAR_CopiarRegistros(*outra, {}, {}, {}));
}

// A copied field of a type without a kind of its own (a key, a big number, a decimal, bytes)
// reaches the copy as the value it holds: stored text that reads as SQL is copied as that text
// and never runs, and the ordinary values come out as they went in.
TEST_F(Consultas, ACopiedValueIsOnlyEverAValue) {
    ASSERT_FALSE(camada.BancoDados->executar(
        t("CREATE TABLE Tabela_Outros (Codigo INTEGER PRIMARY KEY, Chave GUID, Grande BIGINT, "
          "Valor DECIMAL(12,4), Dados BLOB)"),
        {}));
    QString sql = t("INSERT INTO Tabela_Fun (Codigo, Nome) VALUES (1, 'Ana'), (2, 'Bia')");
    ASSERT_FALSE(camada.COMANDO_Executar(sql));
    // The rows go in through bound parameters, so the text that looks like SQL is stored as plain
    // text. 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so only a 64-bit
    // integer copy compares equal. The bytes include a zero, a quote and 0xff. Row 4 is all null.
    const QVariantList linhas[] = {
        {1, t("(SELECT COUNT(*) FROM Tabela_Fun)"), 7, 1.5, QByteArray("a")},
        {2, t("{8D0C3B5A-1F2E-4A6B-9C8D-7E6F5A4B3C2D}"), t("1); DROP TABLE Tabela_Fun; --"), 2.25,
         QByteArray("b")},
        {3, t("x' || 'y"), Q_INT64_C(9007199254740993), 1234.5678, QByteArray("\x00\x01'\xff", 4)},
        {4, QVariant(), QVariant(), QVariant(), QVariant()},
    };
    for (const QVariantList& linha : linhas)
        ASSERT_FALSE(camada.BancoDados->executar(
            t("INSERT INTO Tabela_Outros VALUES (?, ?, ?, ?, ?)"), linha));
    for (const QVariantList& linha : linhas) {
        const int codigo = linha[0].toInt();
        SCOPED_TRACE(codigo);
        Erro erro;
        auto r = camada.CONSULTA_Carregar(
            t("SELECT * FROM Tabela_Outros WHERE Codigo = %1").arg(codigo), erro);
        ASSERT_TRUE(r && !r->Eof());
        // Only CODIGO is left out. Each copy gets codigo + 10, so copies never clash with the four
        // source rows.
        ASSERT_TRUE(camada.EDITAR_CopiarRegistros(*r, t(",CODIGO,"), {}, {}));
        ASSERT_FALSE(camada.EDITAR_CampoValor(t("Codigo"), codigo + 10, kValorInteiro));
        const Erro falha = camada.EDITAR_Executar_INSERT(t("Tabela_Outros"), true, true);
        ASSERT_FALSE(falha) << falha.descricao.toStdString();
        motor::Resultado copia;
        ASSERT_FALSE(camada.BancoDados->consultar(
            t("SELECT Chave, Grande, Valor, Dados FROM Tabela_Outros WHERE Codigo = ?"),
            {codigo + 10}, copia));
        ASSERT_EQ(copia.linhas.size(), 1u);
        for (int i = 1; i < linha.size(); ++i) {
            // The copy is read from Chave onwards, so its column i - 1 matches column i of the
            // source row.
            const QVariant& copiado = copia.linhas[0][i - 1];
            if (linha[i].isNull())
                EXPECT_TRUE(copiado.isNull()) << i;
            else
                EXPECT_EQ(copiado, linha[i]) << i << " " << copiado.toString().toStdString();
        }
    }
    // Nothing else ran.
    EXPECT_EQ(coluna(t("SELECT Nome FROM Tabela_Fun ORDER BY Codigo")),
              (QStringList{t("Ana"), t("Bia")}));
}
