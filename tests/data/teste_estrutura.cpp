// The schema change queues and the server's statement texts by their exact text; the schema
// queries on a real database file in a temporary folder.

#include "AmbienteDeTeste.h"
#include "Executavel.h"
#include "data/Camada_BaseDados.h"
#include "data/TratamentoErro.h"
#include "engine/Banco.h"
#include "engine/LexicoSql.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>

using namespace vvz;
using namespace vvz::teste;

namespace {

// Decodes each literal as UTF-8, so the accented expected texts such as "Índice" and "Padrão" keep
// their characters when compared with what the layer returns.
QString t(const char* s) {
    return QString::fromUtf8(s);
}

// Each case pairs a column definition in the queue's type words with the definition expected for
// the server; an empty expected text means the conversion refuses the input. For example, "CODIGO
// LONG" becomes "CODIGO INT", and "NOME text(50) " still gives "NOME NVARCHAR(50)" despite the
// lowercase type and the trailing space.
TEST(EstruturaTipos, DefinicoesJetNoServidor) {
    const std::pair<const char*, const char*> casos[] = {
        {"NOME TEXT(50)", "NOME NVARCHAR(50)"},
        {"NOME text(50) ", "NOME NVARCHAR(50)"},
        {"OBS MEMO", "OBS NVARCHAR(MAX)"},
        {"B BYTE", "B TINYINT"},
        {"I INTEGER", "I SMALLINT"},
        {"CODIGO LONG", "CODIGO INT"},
        {"S SINGLE", "S REAL"},
        {"D DOUBLE", "D FLOAT"},
        {"DT DATE", "DT DATETIME"},
        {"DH DATETIME", "DH DATETIME"},
        {"VALOR CURRENCY", "VALOR MONEY"},
        {"ID COUNTER", "ID INT IDENTITY(1,1) NOT NULL"},
        {"ATIVO YESNO", "ATIVO BIT"},
        // Unknown or spoiled types fail instead of quietly becoming bit fields.
        {"CODIGO LONG NOT NULL", ""},
        {"X VARIANT", ""},
        {"NOME TEXT(abc)", ""},
        {"SEMTIPO", ""},
        {"A'B LONG", ""},
    };
    // No database is opened: the type conversion is checked on a layer built only on the test
    // environment.
    AmbienteDeTeste a;
    Camada_BaseDados camada{a.amb};
    // Streaming the input after the check labels a failing case with the definition that produced
    // it.
    for (const auto& [jet, servidor] : casos)
        EXPECT_EQ(camada.Est_TrocarTipoCampo(t(jet)), t(servidor)) << jet;
}

// One server case: the queue the item belongs to, the item itself, and the statements expected, in
// the order they must run.
struct CasoServidor {
    FilaEstrutura fila;
    Camada_BaseDados_Estrutura item;
    QStringList esperado;
};

// Checks the exact statements built for each operation, spaces included. A field drop first drops
// the default constraint named VP_<table>_<field>, then the column. A default change drops and
// re-adds that constraint, then fills the NULLs already stored. A text default is quoted with its
// apostrophe doubled, while a value flagged as not text goes in bare. An index without flags keeps
// the doubled spaces left where UNIQUE and CLUSTERED would go.
TEST(EstruturaServidor, ComandosPorOperacao) {
    using E = Camada_BaseDados_Estrutura;
    // Every field statement starts with this prefix, so the expected lists are built from it.
    const QString alt = t("ALTER TABLE TABELA_X");
    const std::vector<CasoServidor> casos = {
        {kFilaTabela,
         E::AddTabela(kTabelaCriar, t("TABELA_X"), t("CODIGO LONG, NOME TEXT(50)")),
         {t("CREATE TABLE TABELA_X(CODIGO INT,NOME NVARCHAR(50))")}},
        {kFilaTabela, E::AddTabela(kTabelaDeletar, t("TABELA_X")), {t("DROP TABLE TABELA_X")}},
        {kFilaTabela,
         E::AddTabela(kTabelaAlterarNome, t("TABELA_X"), {}, t("TABELA_Y")),
         {t("EXEC SP_RENAME 'TABELA_X', 'TABELA_Y'")}},
        {kFilaCampo,
         E::AddCampo(kCampoCriar, t("TABELA_X"), t("VALOR CURRENCY")),
         {alt + t(" ADD VALOR MONEY")}},
        {kFilaCampo,
         E::AddCampo(kCampoDeletar, t("TABELA_X"), t("NOME")),
         {alt + t(" DROP CONSTRAINT [VP_TABELA_X_NOME]"), alt + t(" DROP COLUMN NOME")}},
        {kFilaCampo,
         E::AddCampo(kCampoAlterarNome, t("TABELA_X"), t("NOME"), t("APELIDO")),
         {t("EXEC SP_RENAME 'TABELA_X.[NOME]', 'APELIDO', 'COLUMN'")}},
        {kFilaCampo,
         E::AddCampo(kCampoAlterarValorPadrao, t("TABELA_X"), t("NOME"), {}, t("d'Ávila"), true),
         {alt + t(" DROP CONSTRAINT [VP_TABELA_X_NOME]"),
          alt + t(" ADD CONSTRAINT [VP_TABELA_X_NOME] DEFAULT 'd''Ávila' FOR NOME"),
          t("UPDATE TABELA_X SET NOME = 'd''Ávila' WHERE NOME IS NULL")}},
        {kFilaCampo,
         E::AddCampo(kCampoAlterarValorPadrao, t("TABELA_X"), t("QTD"), {}, t("0"), false),
         {alt + t(" DROP CONSTRAINT [VP_TABELA_X_QTD]"),
          alt + t(" ADD CONSTRAINT [VP_TABELA_X_QTD] DEFAULT 0 FOR QTD"),
          t("UPDATE TABELA_X SET QTD = 0 WHERE QTD IS NULL")}},
        {kFilaCampo,
         E::AddCampo(kCampoAlterarTamanho, t("TABELA_X"), t("NOME"), t("(80)")),
         {alt + t(" ALTER COLUMN NOME NVARCHAR(80)")}},
        {kFilaIndice,
         E::AddIndice(kIndiceCriar, t("TABELA_X"), t("PorNome"), t("NOME")),
         {t("CREATE  INDEX PorNome ON TABELA_X (NOME)")}},
        {kFilaIndice,
         E::AddIndice(kIndiceCriar, t("TABELA_X"), t("PK"), t("CODIGO,NOME"), true, true),
         {t("CREATE  UNIQUE  CLUSTERED  INDEX PK ON TABELA_X (CODIGO,NOME) ON [PRIMARY]")}},
        {kFilaIndice,
         E::AddIndice(kIndiceDeletar, t("TABELA_X"), t("PorNome")),
         {t("DROP INDEX PorNome ON TABELA_X")}},
        {kFilaIndice,
         E::AddIndice(kIndiceAlterarNome, t("TABELA_X"), t("PorNome"), {}, false, false,
                      t("PorApelido")),
         {t("EXEC SP_RENAME 'TABELA_X.[PorNome]', 'PorApelido', 'INDEX'")}},
    };
    // Each case starts from an empty list, so a statement left over from an earlier case cannot
    // make the comparison pass.
    for (const auto& c : casos) {
        QStringList comandos;
        // fComandosServidor returns false when it built the statements; true is the refusal
        // checked in the next test.
        EXPECT_FALSE(fComandosServidor(c.fila, c.item, comandos));
        // On a mismatch, the expected statements are printed joined by '|', so a multi-statement
        // case is readable on one line.
        EXPECT_EQ(comandos, c.esperado) << c.esperado.join(QLatin1Char('|')).toStdString();
    }
}

// Names and values from outside never change the statements' shape: the item fails instead.
TEST(EstruturaServidor, NomesEValoresInseguros) {
    using E = Camada_BaseDados_Estrutura;
    // Each case hides statement text in a table name, a new name, a definition, a field name, a
    // default, a size, an index field list or an empty new index name. Every one must be refused
    // as a whole.
    const std::vector<std::pair<FilaEstrutura, E>> casos = {
        {kFilaTabela, E::AddTabela(kTabelaDeletar, t("X; DROP TABLE Y"))},
        {kFilaTabela, E::AddTabela(kTabelaAlterarNome, t("X"), {}, t("Y', 'Z"))},
        {kFilaTabela, E::AddTabela(kTabelaCriar, t("X"), t("CODIGO LONG NOT NULL"))},
        {kFilaCampo, E::AddCampo(kCampoDeletar, t("X"), t("A]B"))},
        {kFilaCampo, E::AddCampo(kCampoAlterarNome, t("X"), t("A"), t("B'--"))},
        {kFilaCampo, E::AddCampo(kCampoAlterarValorPadrao, t("X"), t("A"), {}, t("0; DROP"))},
        {kFilaCampo, E::AddCampo(kCampoAlterarTamanho, t("X"), t("A"), t("(1);x"))},
        {kFilaIndice, E::AddIndice(kIndiceCriar, t("X"), t("I"), t("A) ; DROP TABLE X --"))},
        {kFilaIndice, E::AddIndice(kIndiceAlterarNome, t("X"), t("I"), {}, false, false, t(""))},
    };
    for (const auto& [fila, item] : casos) {
        QStringList comandos;
        // True marks the refusal, and the list must stay empty: no partial statement list is
        // handed back for a refused item.
        EXPECT_TRUE(fComandosServidor(fila, item, comandos));
        EXPECT_TRUE(comandos.isEmpty());
    }
}

// A server error is taken for "already in place" only when its number is the operation's and
// the catalogue does not show the change missing; where the catalogue cannot tell (indexes,
// default-value constraints) the number alone decides.
TEST(EstruturaServidor, ToleranciaPorOperacaoNumeroEEstado) {
    using enum EstadoEstrutura;
    // One row per check: queue, operation, server error number, catalogue state, and whether the
    // error counts as the change already being in place.
    const struct {
        FilaEstrutura fila;
        qint32 operacao;
        long numero;
        EstadoEstrutura estado;
        bool tolerado;
    } casos[] = {
        {kFilaTabela, kTabelaCriar, 2714, emVigor, true},
        {kFilaTabela, kTabelaCriar, 2714, ausente, false},
        {kFilaTabela, kTabelaCriar, 3701, emVigor, false},
        {kFilaTabela, kTabelaDeletar, 3701, emVigor, true},
        {kFilaTabela, kTabelaDeletar, 3701, ausente, false},
        {kFilaTabela, kTabelaAlterarNome, 15335, emVigor, true},
        {kFilaTabela, kTabelaAlterarNome, 15225, emVigor, true},
        {kFilaTabela, kTabelaAlterarNome, 15225, ausente, false},
        {kFilaTabela, kTabelaAlterarNome, 15248, emVigor, false},
        {kFilaCampo, kCampoCriar, 2705, emVigor, true},
        {kFilaCampo, kCampoCriar, 2705, ausente, false},
        {kFilaCampo, kCampoDeletar, 3728, desconhecido, true},
        {kFilaCampo, kCampoDeletar, 4924, emVigor, true},
        {kFilaCampo, kCampoDeletar, 4902, ausente, false},
        {kFilaCampo, kCampoAlterarNome, 15248, emVigor, true},
        {kFilaCampo, kCampoAlterarNome, 15225, emVigor, false},
        {kFilaCampo, kCampoAlterarValorPadrao, 3728, desconhecido, true},
        {kFilaCampo, kCampoAlterarValorPadrao, 2714, desconhecido, false},
        {kFilaCampo, kCampoAlterarTamanho, 3728, emVigor, true},
        {kFilaCampo, kCampoAlterarTamanho, 3728, ausente, false},
        {kFilaIndice, kIndiceCriar, 1913, desconhecido, true},
        {kFilaIndice, kIndiceCriar, 1902, desconhecido, true},
        {kFilaIndice, kIndiceCriar, 3701, desconhecido, false},
        {kFilaIndice, kIndiceDeletar, 3701, desconhecido, true},
        {kFilaIndice, kIndiceAlterarNome, 15248, desconhecido, true},
        {kFilaIndice, kIndiceAlterarNome, 15225, desconhecido, false},
        {kFilaIndice, 9, 1913, desconhecido, false},
        {kFilaTabela, kTabelaCriar, 0, emVigor, false},
        {kFilaTabela, kTabelaCriar, 102, emVigor, false},
    };
    // The failing row is printed with the state as its integer, so it can be told apart from the
    // neighbouring rows.
    for (const auto& c : casos)
        EXPECT_EQ(fErroToleradoServidor(c.fila, c.operacao, c.numero, c.estado), c.tolerado)
            << c.fila << " " << c.operacao << " " << c.numero << " " << static_cast<int>(c.estado);
}

// The detail text is the operation's title followed by one "\r\n\t"-prefixed line per argument,
// with flags written as Sim or Não. The size item reports "Campo Texto: Sim" even though no flag
// is passed to AddCampo.
TEST(EstruturaDetalhe, TextosDasOperacoes) {
    using E = Camada_BaseDados_Estrutura;
    EXPECT_EQ(fDetalheEstrutura(kFilaTabela, E::AddTabela(kTabelaCriar, t("T"), t("A LONG"))),
              t("Criando Tabela\r\n\tTabela: T\r\n\tCampos: A LONG"));
    EXPECT_EQ(fDetalheEstrutura(kFilaCampo, E::AddCampo(kCampoAlterarValorPadrao, t("T"), t("C"),
                                                        {}, t("1"), false)),
              t("Alterando Valor Padrão de Campo\r\n\tTabela: T\r\n\tCampo: C\r\n\tValor "
                "Padrão: 1\r\n\tCampo Texto: Não"));
    EXPECT_EQ(
        fDetalheEstrutura(kFilaCampo, E::AddCampo(kCampoAlterarTamanho, t("T"), t("C"), t("(80)"))),
        t("Alterando Tamanho do Campo\r\n\tTabela: T\r\n\tCampo: C\r\n\tTamanho: "
          "(80)\r\n\tCampo Texto: Sim"));
    EXPECT_EQ(fDetalheEstrutura(kFilaIndice,
                                E::AddIndice(kIndiceCriar, t("T"), t("I"), t("A"), true, false)),
              t("Criando Índice\r\n\tTabela: T\r\n\tÍndice: I\r\n\tCampos: A\r\n\tÍndice "
                "Único: Sim\r\n\tÍndice Primário: Não"));
    EXPECT_EQ(fDetalheEstrutura(kFilaIndice, E::AddIndice(kIndiceAlterarNome, t("T"), t("I"), {},
                                                          false, false, t("J"))),
              t("Alterando Nome de Índice\r\n\tTabela: T\r\n\tÍndice: I\r\n\tNovo Índice: J"));
    // An operation number the detail does not know yields an empty QString rather than a partial
    // text.
    EXPECT_EQ(fDetalheEstrutura(kFilaCampo, E::AddCampo(9, t("T"), t("C"))), QString());
}

// Fixture that builds a real database file in the environment's temporary folder and opens the
// layer on it. The file holds a configuration table and Tabela_Fun. Tabela_Fun has a two-field
// primary key, the plain index PorNome and the unique index PorSalario, which many tests below
// rely on by name.
class Estrutura : public ::testing::Test, protected AmbienteDeTeste {
protected:
    void SetUp() override {
        // Points the error treatment's system folder at the test's temporary folder, ending in a
        // slash.
        mod_TratamentoErro().PastaSistema = dir.path() + QLatin1Char('/');
        arquivo = em(QStringLiteral("base.mdb"));
        // criarArquivo returns a falsy error on success. The composite PRIMARY KEY gives the
        // engine's automatic index sqlite_autoindex_Tabela_Fun_1, which the tests use as the
        // table's primary index name.
        ASSERT_FALSE(motor::criarArquivo(
            arquivo, amb.config.senhaSuite(),
            {t("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, Versao TEXT)"),
             t("CREATE TABLE Tabela_Fun (Codigo LONG, Nome VARCHAR(40), Salario DOUBLE, "
               "PRIMARY KEY (Codigo, Nome))"),
             t("CREATE INDEX PorNome ON Tabela_Fun (Nome)"),
             t("CREATE UNIQUE INDEX PorSalario ON Tabela_Fun (Salario)")}));
        // BASE_Definir is handed a separate variable, so arquivo keeps the path exactly as built
        // here.
        QString local = arquivo;
        // The password goes in a ";pwd=" connection text, and the returned status must report ok
        // before any test body runs.
        ASSERT_TRUE(camada.BASE_Definir(local, t(";pwd=") + amb.config.senhaSuite()).ok());
    }

    QString arquivo;
    // The AmbienteDeTeste base is constructed before this member, so amb already exists when the
    // layer is built from it.
    Camada_BaseDados camada{amb};
};

// Table and field names are matched without regard to case ("TABELA_FUN", "nome"). A missing table
// or field answers false, or 0 for type and size, rather than raising an error.
TEST_F(Estrutura, ConsultasDeEsquema) {
    EXPECT_TRUE(camada.Existe_Tabela(t("TABELA_FUN")));
    EXPECT_FALSE(camada.Existe_Tabela(t("Tabela_Nada")));
    EXPECT_TRUE(camada.Existe_Campo(t("Tabela_Fun"), t("nome")));
    EXPECT_FALSE(camada.Existe_Campo(t("Tabela_Fun"), t("Apelido")));
    EXPECT_FALSE(camada.Existe_Campo(t("Tabela_Nada"), t("Nome")));
    EXPECT_TRUE(camada.Existe_Indice(t("Tabela_Fun"), t("PorNome")));
    EXPECT_FALSE(camada.Existe_Indice(t("TABELA_CONFIG"), t("PorNome")));
    EXPECT_FALSE(camada.Existe_Indice(t("Tabela_Fun"), t("PorCodigo")));
    // PorNome is neither unique nor primary, so it is not primary-exclusive.
    EXPECT_FALSE(camada.Existe_Indice_PrimarioExclusivo(t("Tabela_Fun"), t("PorNome")));
    // Unique but not the primary key.
    EXPECT_FALSE(camada.Existe_Indice_PrimarioExclusivo(t("Tabela_Fun"), t("PorSalario")));
    // Only the engine's automatic index for the declared PRIMARY KEY counts as primary-exclusive.
    EXPECT_TRUE(camada.Existe_Indice_PrimarioExclusivo(t("Tabela_Fun"),
                                                       t("sqlite_autoindex_Tabela_Fun_1")));
    EXPECT_EQ(camada.Tipo_Campo_Tabela(t("Tabela_Fun"), t("Nome")), motor::kTipoTexto);
    // The size comes from the declared VARCHAR(40).
    EXPECT_EQ(camada.Tamanho_Campo(t("Tabela_Fun"), t("Nome")), 40);
    EXPECT_EQ(camada.Tipo_Campo_Tabela(t("Tabela_Fun"), t("Salario")), motor::kTipoDuplo);
    EXPECT_EQ(camada.Tipo_Campo_Tabela(t("Tabela_Fun"), t("Nada")), 0);
    EXPECT_EQ(camada.Tamanho_Campo(t("Tabela_Nada"), t("Nome")), 0);

    // After the release there is no open database, and every query answers false or 0 instead of
    // failing.
    camada.BASE_Liberar();
    EXPECT_FALSE(camada.Existe_Tabela(t("Tabela_Fun")));
    EXPECT_FALSE(camada.Existe_Campo(t("Tabela_Fun"), t("Nome")));
    EXPECT_FALSE(camada.Existe_Indice(t("Tabela_Fun"), t("PorNome")));
    EXPECT_EQ(camada.Tipo_Campo_Tabela(t("Tabela_Fun"), t("Nome")), 0);
}

// Enqueuing only records items; nothing runs until ESTRUTURA_Executar. The third argument of
// Est_Tabela_Criar sets IgnorarErro.
TEST_F(Estrutura, FilasGuardamOsItensECriadoProcuraOPrimeiro) {
    camada.Est_Tabela_Criar(t("T"), t("A LONG"), true);
    // The numeric size is stored as the text "(80)" in CampoDestino, with CampoTexto set and
    // Criado still false.
    camada.Est_Campo_AlterarTamanho(t("T"), t("NOME"), 80);
    camada.Est_Campo_AlterarNome(t("T"), t("A"), t("B"));
    camada.Est_Indice_Criar(t("T"), t("A"), t("I"), true, true);
    // A second creation with the same table and index name is queued beside the first, not merged
    // with it; Est_Indice_Criado below looks at the first one.
    camada.Est_Indice_Criar(t("T"), t("B"), t("I"), false, false);
    ASSERT_EQ(camada.EstruturaTabela.size(), 1u);
    EXPECT_TRUE(camada.EstruturaTabela[0].IgnorarErro);
    const auto& tamanho = camada.EstruturaCampo[0];
    EXPECT_EQ(tamanho.TipoOperacao, kCampoAlterarTamanho);
    EXPECT_EQ(tamanho.CampoDestino, t("(80)"));
    EXPECT_TRUE(tamanho.CampoTexto);
    EXPECT_FALSE(tamanho.Criado);

    // Marks only the first index item as done, so Est_Indice_Criado is true only if it finds that
    // item by table, name and operation.
    camada.EstruturaIndice[0].Criado = true;
    EXPECT_TRUE(camada.Est_Indice_Criado(kIndiceCriar, t("T"), t("I")));
    // The table name is compared with case, and the operation must match too, so "t" and
    // kIndiceDeletar both miss.
    EXPECT_FALSE(camada.Est_Indice_Criado(kIndiceCriar, t("t"), t("I")));
    EXPECT_FALSE(camada.Est_Indice_Criado(kIndiceDeletar, t("T"), t("I")));
    // Item 1 of the field queue is the rename of A to B, found by its old name; the size item was
    // never marked and stays not done.
    camada.EstruturaCampo[1].Criado = true;
    EXPECT_TRUE(camada.Est_Campo_Criado(kCampoAlterarNome, t("T"), t("A")));
    EXPECT_FALSE(camada.Est_Campo_Criado(kCampoAlterarTamanho, t("T"), t("NOME")));
}

/// The file's schema as the engine keeps it: one line per table, index and column.
QStringList esquema(motor::Banco& banco) {
    motor::Resultado r;
    // consultar returns a falsy error on success; a failure is reported but still yields the lines
    // read.
    EXPECT_FALSE(banco.consultar(
        t("SELECT m.type || ' ' || m.name || ' ' || COALESCE(p.name, '') || ' ' || "
          "COALESCE(p.type, '') FROM sqlite_master m LEFT JOIN pragma_table_info(m.name) p "
          "ON m.type = 'table' WHERE m.name NOT LIKE '\\_vvz%' ESCAPE '\\' "
          "AND m.name NOT LIKE 'sqlite%' ORDER BY m.name, p.cid"),
        {}, r));
    QStringList linhas;
    for (const auto& l : r.linhas) linhas << l.value(0).toString().trimmed();
    return linhas;
}

// The lambda enqueues thirteen items over all three queues, so the very same queue can be run
// twice.
TEST_F(Estrutura, FilaCompletaNoArquivoERepeticaoToleradaSemMudar) {
    const auto enfileirar = [this] {
        camada.Est_Tabela_Criar(t("TABELA_PED"), t("CODIGO LONG, NOME TEXT(50), Z TEXT(10)"));
        camada.Est_Tabela_Deletar(t("TABELA_CONFIG"));
        camada.Est_Tabela_AlterarNome(t("Tabela_Fun"), t("TABELA_FUNC"));
        camada.Est_Campo_Criar(t("TABELA_PED"), t("VALOR CURRENCY"));
        camada.Est_Campo_Criar(t("TABELA_PED"), t("OBS MEMO"));
        camada.Est_Campo_AlterarNome(t("TABELA_PED"), t("NOME"), t("APELIDO"));
        camada.Est_Campo_Deletar(t("TABELA_PED"), t("OBS"));
        camada.Est_Campo_AlterarNome(t("TABELA_PED"), t("Z"), t("Y"));
        camada.Est_Indice_Criar(t("TABELA_PED"), t("CODIGO"), t("PorCodigo"), true, false);
        camada.Est_Indice_Criar(t("TABELA_PED"), t("APELIDO"), t("PorApelido"), false, false);
        camada.Est_Indice_Deletar(t("TABELA_PED"), t("PorApelido"));
        camada.Est_Indice_Deletar(t("TABELA_FUNC"), t("PorNome"));
        camada.Est_Indice_AlterarNome(t("TABELA_FUNC"), t("PorSalario"), t("PorRenda"));
    };
    enfileirar();
    // ESTRUTURA_Executar returns true on success, the opposite of the engine calls, which return a
    // falsy error.
    ASSERT_TRUE(camada.ESTRUTURA_Executar());
    EXPECT_EQ(camada.ErroNumero, 0) << camada.ErroDescricao.toStdString();
    // A fully successful run empties all three queues, so the second enqueue starts fresh.
    EXPECT_TRUE(camada.EstruturaTabela.empty() && camada.EstruturaCampo.empty() &&
                camada.EstruturaIndice.empty());
    const QStringList depois = esquema(*camada.BancoDados);
    EXPECT_TRUE(depois.contains(t("table TABELA_PED Y TEXT(10)")));
    // The renamed field keeps its declared type: NOME TEXT(50) becomes APELIDO TEXT(50).
    EXPECT_TRUE(depois.contains(t("table TABELA_PED APELIDO TEXT(50)")));
    EXPECT_TRUE(depois.contains(t("table TABELA_PED VALOR CURRENCY")));
    EXPECT_TRUE(depois.contains(t("index PorCodigo")));
    EXPECT_FALSE(depois.contains(t("index PorApelido")));
    EXPECT_FALSE(depois.contains(t("index PorNome")));
    EXPECT_FALSE(depois.contains(t("index PorSalario")));
    EXPECT_TRUE(depois.contains(t("index PorRenda")));
    // OBS was created and then dropped in the same run, so no trace of it may remain anywhere in
    // the schema.
    EXPECT_FALSE(depois.join(QLatin1Char('|')).contains(t("OBS")));
    EXPECT_FALSE(depois.join(QLatin1Char('|')).contains(t("TABELA_CONFIG")));
    // The renamed table keeps its columns with their declared types.
    EXPECT_TRUE(depois.contains(t("table TABELA_FUNC Salario DOUBLE")));

    // Re-running every item against a schema that already has them must be tolerated. The schema
    // stays identical, and no dialog is shown.
    enfileirar();
    ASSERT_TRUE(camada.ESTRUTURA_Executar()) << camada.ErroDescricao.toStdString();
    EXPECT_EQ(esquema(*camada.BancoDados), depois);
    EXPECT_TRUE(interacao.mensagens.empty());
}

TEST_F(Estrutura, FalhasParamEIgnorarErroSegue) {
    // An unknown type fails its item; the queue stops there and keeps its items.
    camada.Est_Tabela_Criar(t("TABELA_A"), t("A LONG"));
    camada.Est_Tabela_Criar(t("TABELA_B"), t("A VARIANT"));
    camada.Est_Tabela_Criar(t("TABELA_C"), t("A LONG"));
    // The argument false is passed to every run here that is expected to fail.
    EXPECT_FALSE(camada.ESTRUTURA_Executar(false));
    EXPECT_NE(camada.ErroNumero, 0);
    // On failure the queue keeps all three items. Only the one that ran is marked Criado, and the
    // third never ran, so TABELA_C does not exist.
    ASSERT_EQ(camada.EstruturaTabela.size(), 3u);
    EXPECT_TRUE(camada.EstruturaTabela[0].Criado);
    EXPECT_FALSE(camada.EstruturaTabela[1].Criado);
    EXPECT_FALSE(camada.Existe_Tabela(t("TABELA_B")));
    EXPECT_FALSE(camada.Existe_Tabela(t("TABELA_C")));

    // Dropping an index that is not there, under another name, is no "already in place".
    camada.EstruturaTabela.clear();
    // A field drop on a table that does not exist is a failure, not a drop already in place.
    camada.Est_Campo_Deletar(t("Tabela_Nada"), t("X"));
    EXPECT_FALSE(camada.ESTRUTURA_Executar(false));
    camada.EstruturaCampo.clear();

    // With IgnorarErro set, the failing VARIANT table is passed over, and the queue goes on to
    // create TABELA_C and reports success.
    camada.Est_Tabela_Criar(t("TABELA_B"), t("A VARIANT"), true);
    camada.Est_Tabela_Criar(t("TABELA_C"), t("A LONG"));
    EXPECT_TRUE(camada.ESTRUTURA_Executar(false));
    EXPECT_TRUE(camada.Existe_Tabela(t("TABELA_C")));
}

TEST_F(Estrutura, TamanhoEPadraoRefazemATabelaSemCortarDados) {
    // Seeds two rows, one with a NULL name, so the rebuild must keep data and the default change
    // has a NULL to fill.
    ASSERT_FALSE(camada.BancoDados->executar(
        t("INSERT INTO Tabela_Fun (Codigo, Nome, Salario) VALUES (1, 'Ana Beatriz', 10), (2, NULL, "
          "20)"),
        {}));
    camada.Est_Campo_AlterarTamanho(t("Tabela_Fun"), t("Nome"), 80);
    camada.Est_Campo_AlterarValorPadrao(t("Tabela_Fun"), t("Nome"), t("d'Ávila"), true);
    // Both items rebuild the table. The new size, the plain index and the primary key must all
    // survive, and the stored rows keep their values.
    ASSERT_TRUE(camada.ESTRUTURA_Executar()) << camada.ErroDescricao.toStdString();
    EXPECT_EQ(camada.Tamanho_Campo(t("Tabela_Fun"), t("Nome")), 80);
    EXPECT_TRUE(camada.Existe_Indice(t("Tabela_Fun"), t("PorNome")));
    EXPECT_TRUE(camada.Existe_Indice_PrimarioExclusivo(t("Tabela_Fun"),
                                                       t("sqlite_autoindex_Tabela_Fun_1")));
    motor::Resultado r;
    ASSERT_FALSE(camada.BancoDados->consultar(
        t("SELECT Codigo, Nome FROM Tabela_Fun ORDER BY Codigo"), {}, r));
    ASSERT_EQ(r.linhas.size(), 2u);
    EXPECT_EQ(r.linhas[0].value(1).toString(), t("Ana Beatriz"));
    // The NULL name was replaced by the new default, via the UPDATE ... WHERE ... IS NULL step.
    EXPECT_EQ(r.linhas[1].value(1).toString(), t("d'Ávila"));

    // Shorter than a stored text: refused, nothing changes.
    camada.Est_Campo_AlterarTamanho(t("Tabela_Fun"), t("Nome"), 5);
    EXPECT_FALSE(camada.ESTRUTURA_Executar(false));
    EXPECT_EQ(camada.ErroNumero, motor::kCampoPequeno);
    EXPECT_EQ(camada.Tamanho_Campo(t("Tabela_Fun"), t("Nome")), 80);
}

TEST_F(Estrutura, ItensFeitosNuncaRodamDeNovo) {
    // The first run creates Y and Z and empties the field queue.
    camada.Est_Campo_Criar(t("Tabela_Fun"), t("Y LONG"));
    camada.Est_Campo_Criar(t("Tabela_Fun"), t("Z TEXT(10)"));
    ASSERT_TRUE(camada.ESTRUTURA_Executar());
    camada.Est_Campo_Deletar(t("Tabela_Fun"), t("Y"));
    camada.Est_Campo_AlterarNome(t("Tabela_Fun"), t("Z"), t("Y"));
    camada.Est_Campo_Criar(t("Tabela_Fun"), t("Q VARIANT"));
    // The third item fails on VARIANT. The first two are marked Criado in the kept queue: Y
    // dropped, Z renamed to Y.
    EXPECT_FALSE(camada.ESTRUTURA_Executar(false));
    ASSERT_EQ(camada.EstruturaCampo.size(), 3u);
    EXPECT_TRUE(camada.EstruturaCampo[0].Criado && camada.EstruturaCampo[1].Criado);
    // Running "drop Y" again would drop the field that Z became.
    camada.EstruturaCampo[2].Campo = t("Q LONG");
    ASSERT_TRUE(camada.ESTRUTURA_Executar());
    EXPECT_TRUE(camada.Existe_Campo(t("Tabela_Fun"), t("Y")));
    // Y now has size 10, which shows it is the former Z and was not dropped again.
    EXPECT_EQ(camada.Tamanho_Campo(t("Tabela_Fun"), t("Y")), 10);
    EXPECT_TRUE(camada.Existe_Campo(t("Tabela_Fun"), t("Q")));
}

// Each case pairs a CREATE TABLE text with the name of its named PRIMARY KEY constraint, with
// brackets or double quotes removed. An unnamed key, a named constraint of another kind, the words
// inside a string or a nested parenthesis, a truncated text or an empty text all give an empty
// name.
TEST(EstruturaIndices, NomeDaChavePrimariaNaDefinicao) {
    const std::pair<const char*, const char*> casos[] = {
        {"CREATE TABLE T (A LONG, B TEXT(5), CONSTRAINT PK_T PRIMARY KEY (A, B))", "PK_T"},
        {"CREATE TABLE T (A LONG CONSTRAINT [Chave A] PRIMARY KEY)", "Chave A"},
        {"CREATE TABLE T (A LONG constraint \"pk\" primary key)", "pk"},
        {"CREATE TABLE T (A LONG PRIMARY KEY, B TEXT)", ""},
        // Named constraints of other kinds, and the words inside texts or nested expressions.
        {"CREATE TABLE T (A LONG CONSTRAINT U UNIQUE, B TEXT DEFAULT 'CONSTRAINT X PRIMARY KEY')",
         ""},
        {"CREATE TABLE T (A LONG CHECK (A IN (SELECT 1 CONSTRAINT X PRIMARY KEY)))", ""},
        {"CREATE TABLE T (A LONG, CONSTRAINT", ""},
        {"", ""},
    };
    for (const auto& [definicao, nome] : casos)
        EXPECT_EQ(motor::fNomeDaChavePrimaria(t(definicao)), t(nome)) << definicao;
}

// Adds three tables: one keyed by a whole-number INTEGER PRIMARY KEY, one with a named two-field
// key, and one with no index. Each table's reported indexes are then compared in order.
TEST_F(Estrutura, IndicesDoArquivoComSuasMarcas) {
    for (const char* sql :
         {"CREATE TABLE Tabela_Cli (Codigo INTEGER PRIMARY KEY, Nome TEXT(30))",
          "CREATE TABLE Tabela_Ped (Numero LONG, Cliente LONG, CONSTRAINT PK_Ped PRIMARY KEY "
          "(Numero, Cliente))",
          "CREATE TABLE Tabela_Log (Texto MEMO)"})
        ASSERT_FALSE(camada.BancoDados->executar(t(sql), {})) << sql;
    struct Caso {
        const char* tabela;
        std::vector<motor::DefinicaoIndice> esperado;
    };
    const Caso casos[] = {
        {"Tabela_Fun",
         {{t("sqlite_autoindex_Tabela_Fun_1"), {t("Codigo"), t("Nome")}, true, true, false},
          {t("PorNome"), {t("Nome")}, false, false, false},
          {t("PorSalario"), {t("Salario")}, false, true, false}}},
        // A whole-number key is the row's identity: no index of its own, the engine's name.
        {"TABELA_CLI", {{motor::kNomeChavePrimaria, {t("Codigo")}, true, true, false}}},
        {"Tabela_Ped", {{t("PK_Ped"), {t("Numero"), t("Cliente")}, true, true, false}}},
        {"Tabela_Log", {}},
    };
    for (const auto& c : casos) {
        std::vector<motor::DefinicaoIndice> lidos;
        ASSERT_FALSE(camada.BancoDados->indices(t(c.tabela), lidos)) << c.tabela;
        ASSERT_EQ(lidos.size(), c.esperado.size()) << c.tabela;
        for (std::size_t k = 0; k < lidos.size(); ++k) {
            EXPECT_EQ(lidos[k].nome, c.esperado[k].nome) << c.tabela;
            EXPECT_EQ(lidos[k].campos, c.esperado[k].campos) << c.tabela;
            EXPECT_EQ(lidos[k].primario, c.esperado[k].primario) << c.tabela;
            EXPECT_EQ(lidos[k].unico, c.esperado[k].unico) << c.tabela;
            EXPECT_FALSE(lidos[k].ignorarNulos);
        }
    }
    std::vector<motor::DefinicaoIndice> lidos;
    // A table that does not exist is the error kTabelaNaoEncontrada, not an empty list.
    EXPECT_EQ(camada.BancoDados->indices(t("Tabela_Nada"), lidos).numero,
              motor::kTabelaNaoEncontrada);
    // The named key is found without regard to case, and the whole-number key is found under
    // kNomeChavePrimaria.
    EXPECT_TRUE(camada.Existe_Indice_PrimarioExclusivo(t("Tabela_Ped"), t("pk_ped")));
    EXPECT_TRUE(camada.Existe_Indice_PrimarioExclusivo(t("Tabela_Cli"), motor::kNomeChavePrimaria));
    // Once a key has its constraint name, the automatic index name no longer finds it.
    EXPECT_FALSE(camada.Existe_Indice(t("Tabela_Ped"), t("sqlite_autoindex_Tabela_Ped_1")));
    EXPECT_FALSE(camada.Existe_Indice(t("Tabela_Cli"), t("PK_Ped")));
    // A table's seek by its primary index's name.
    Erro erro;
    auto tabela = camada.BancoDados->abrirTabela(t("Tabela_Ped"), erro);
    ASSERT_TRUE(tabela) << erro.descricao.toStdString();
    // definirIndice accepts the key's constraint name and returns a falsy error on success.
    EXPECT_FALSE(tabela->definirIndice(t("PK_Ped")));
}

TEST_F(Estrutura, IndicePrimarioCriadoRenomeadoEExcluidoPeloNome) {
    camada.Est_Tabela_Criar(t("TABELA_PED"), t("CODIGO LONG, NOME TEXT(50)"));
    // In Est_Indice_Criar the fourth argument is unique and the fifth primary; both are set here.
    camada.Est_Indice_Criar(t("TABELA_PED"), t("CODIGO"), t("PK_Ped"), true, true);
    ASSERT_TRUE(camada.ESTRUTURA_Executar()) << camada.ErroDescricao.toStdString();
    EXPECT_TRUE(camada.Existe_Indice_PrimarioExclusivo(t("TABELA_PED"), t("PK_Ped")));
    ASSERT_FALSE(camada.BancoDados->executar(
        t("INSERT INTO TABELA_PED (CODIGO, NOME) VALUES (1, 'Ana'), (2, 'Bia')"), {}));
    // A second row with CODIGO 1 is refused with kChaveDuplicada, so the key really enforces the
    // field.
    EXPECT_EQ(
        camada.BancoDados->executar(t("INSERT INTO TABELA_PED (CODIGO) VALUES (1)"), {}).numero,
        motor::kChaveDuplicada);

    // Building the table again for a size keeps the key under its name; so does running the
    // same queue again, everything then being in place.
    camada.Est_Campo_AlterarTamanho(t("TABELA_PED"), t("NOME"), 80);
    camada.Est_Indice_Criar(t("TABELA_PED"), t("CODIGO"), t("PK_Ped"), true, true);
    QStringList situacoes;
    // Passing a list collects one "status\ttitle\ttable" line per item run. The size change is
    // done, while the repeated key creation is only tolerated because the key is already in place.
    ASSERT_TRUE(camada.ESTRUTURA_Executar(true, &situacoes)) << camada.ErroDescricao.toStdString();
    EXPECT_EQ(situacoes, (QStringList{t("feito\tAlterando Tamanho do Campo\tTABELA_PED"),
                                      t("tolerado\tCriando Índice\tTABELA_PED")}));
    EXPECT_TRUE(camada.Existe_Indice_PrimarioExclusivo(t("TABELA_PED"), t("PK_Ped")));

    // The rename keeps the key primary and exclusive under its new name; the old name is gone.
    camada.Est_Indice_AlterarNome(t("TABELA_PED"), t("PK_Ped"), t("PK_Pedido"));
    ASSERT_TRUE(camada.ESTRUTURA_Executar()) << camada.ErroDescricao.toStdString();
    EXPECT_FALSE(camada.Existe_Indice(t("TABELA_PED"), t("PK_Ped")));
    EXPECT_TRUE(camada.Existe_Indice_PrimarioExclusivo(t("TABELA_PED"), t("PK_Pedido")));

    // After the key is dropped the table has no index left. Its rows and the size 80 set earlier
    // remain.
    camada.Est_Indice_Deletar(t("TABELA_PED"), t("PK_Pedido"));
    ASSERT_TRUE(camada.ESTRUTURA_Executar()) << camada.ErroDescricao.toStdString();
    std::vector<motor::DefinicaoIndice> lidos;
    ASSERT_FALSE(camada.BancoDados->indices(t("TABELA_PED"), lidos));
    EXPECT_TRUE(lidos.empty());
    motor::Resultado r;
    ASSERT_FALSE(camada.BancoDados->consultar(
        t("SELECT CODIGO, NOME FROM TABELA_PED ORDER BY CODIGO"), {}, r));
    ASSERT_EQ(r.linhas.size(), 2u);
    EXPECT_EQ(r.linhas[1].value(1).toString(), t("Bia"));
    EXPECT_EQ(camada.Tamanho_Campo(t("TABELA_PED"), t("NOME")), 80);
}

TEST_F(Estrutura, ChavePrimariaSubstituidaPelaNova) {
    // Not unique but primary: the new key replaces the table's two-field key, and the plain index
    // PorNome survives the replacement.
    camada.Est_Indice_Criar(t("Tabela_Fun"), t("Codigo"), t("PK_Codigo"), false, true);
    ASSERT_TRUE(camada.ESTRUTURA_Executar()) << camada.ErroDescricao.toStdString();
    EXPECT_TRUE(camada.Existe_Indice_PrimarioExclusivo(t("Tabela_Fun"), t("PK_Codigo")));
    EXPECT_FALSE(camada.Existe_Indice(t("Tabela_Fun"), t("sqlite_autoindex_Tabela_Fun_1")));
    EXPECT_TRUE(camada.Existe_Indice(t("Tabela_Fun"), t("PorNome")));
    EXPECT_TRUE(interacao.mensagens.empty());
}

// The old key is dropped before the new one is made: when the new one cannot be made (its field
// holds the same value twice), the table gets its old key back.
TEST_F(Estrutura, ChavePrimariaDeVoltaQuandoASubstitutaFalha) {
    // Codigo 1 appears twice under different names, which the old two-field key allows but a key
    // on Codigo alone cannot.
    ASSERT_FALSE(camada.BancoDados->executar(
        t("INSERT INTO Tabela_Fun (Codigo, Nome, Salario) VALUES (1, 'Ana', 10), (1, 'Bia', 20)"),
        {}));
    // Fails with kChaveDuplicada; the old key comes back under its engine name, and PK_Codigo is
    // not left behind.
    camada.Est_Indice_Criar(t("Tabela_Fun"), t("Codigo"), t("PK_Codigo"), true, true);
    EXPECT_FALSE(camada.ESTRUTURA_Executar(false));
    EXPECT_EQ(camada.ErroNumero, motor::kChaveDuplicada);
    EXPECT_TRUE(camada.Existe_Indice_PrimarioExclusivo(t("Tabela_Fun"),
                                                       t("sqlite_autoindex_Tabela_Fun_1")));
    EXPECT_FALSE(camada.Existe_Indice(t("Tabela_Fun"), t("PK_Codigo")));
    // Inserting a pair already stored is refused again, which shows the old two-field key is in
    // force, not merely listed.
    EXPECT_EQ(camada.BancoDados
                  ->executar(t("INSERT INTO Tabela_Fun (Codigo, Nome) VALUES (1, 'Ana')"), {})
                  .numero,
              motor::kChaveDuplicada);
}

// A key that cannot be dropped is that failure, not a key already in place passed over.
TEST_F(Estrutura, ChavePrimariaQueNaoSaiParaNaFalha) {
    // Tabela_Chk's B field carries a CHECK clause; dropping its key ends in kOperacaoNaoSuportada,
    // and PK_B is not made.
    ASSERT_FALSE(camada.BancoDados->executar(
        t("CREATE TABLE Tabela_Chk (A LONG PRIMARY KEY, B LONG CHECK (B > 0))"), {}));
    camada.Est_Indice_Criar(t("Tabela_Chk"), t("B"), t("PK_B"), true, true);
    EXPECT_FALSE(camada.ESTRUTURA_Executar(false));
    EXPECT_EQ(camada.ErroNumero, motor::kOperacaoNaoSuportada);
    EXPECT_FALSE(camada.Existe_Indice(t("Tabela_Chk"), t("PK_B")));
}

// A key over a field that holds NULLs is refused as the old engine refused it: the NULLs are
// neither filled with numbers (a whole-number key is the row's identity) nor let into the key.
TEST_F(Estrutura, ChavePrimariaSobreNulosRecusada) {
    // Runs the same case for a whole-number INTEGER field and a LONG field.
    for (const char* tipo : {"INTEGER", "LONG"}) {
        ASSERT_FALSE(camada.BancoDados->executar(
            t("CREATE TABLE Tabela_Nul (ID %1, NOME TEXT(10))").arg(t(tipo)), {}));
        ASSERT_FALSE(camada.BancoDados->executar(
            t("INSERT INTO Tabela_Nul VALUES (1, 'a'), (NULL, 'b')"), {}));
        camada.Est_Indice_Criar(t("Tabela_Nul"), t("ID"), t("PK_Nul"), true, true);
        EXPECT_FALSE(camada.ESTRUTURA_Executar(false)) << tipo;
        EXPECT_EQ(camada.ErroNumero, motor::kChavePrimariaNula) << tipo;
        EXPECT_FALSE(camada.Existe_Indice(t("Tabela_Nul"), t("PK_Nul"))) << tipo;
        motor::Resultado r;
        ASSERT_FALSE(camada.BancoDados->consultar(
            t("SELECT COUNT(*) FROM Tabela_Nul WHERE ID IS NULL AND NOME = 'b'"), {}, r));
        // The row with the NULL ID is still there and unchanged after the refusal.
        EXPECT_EQ(r.linhas.front().value(0).toInt(), 1) << tipo;
        ASSERT_FALSE(camada.BancoDados->executar(t("DROP TABLE Tabela_Nul"), {}));
        // The failed item stays queued after a failing run, so it is cleared before the next pass
        // would try it again.
        camada.EstruturaIndice.clear();
    }
}

// Each case gives a requested primary and unique flag pair, the expected answer, and the
// difference text expected.
TEST_F(Estrutura, ComparacaoDeIndiceDizADiferenca) {
    struct Caso {
        const char* tabela;
        const char* indice;
        bool primario, unico;
        bool igual;
        const char* diferenca;
    };
    const Caso casos[] = {
        {"Tabela_Fun", "PorNome", false, false, true, ""},
        {"Tabela_Fun", "pornome", false, true, false, "Unique: False <> True"},
        {"Tabela_Fun", "PorSalario", true, true, false, "Primary: False <> True"},
        {"Tabela_Fun", "sqlite_autoindex_Tabela_Fun_1", false, false, false,
         "Primary: True <> False"},
        {"Tabela_Fun", "sqlite_autoindex_Tabela_Fun_1", true, true, true, ""},
        {"Tabela_Fun", "PorNada", true, true, true, ""},
        {"TABELA_CONFIG", "PorNome", true, false, true, ""},
        {"Tabela_Nada", "PorNome", true, false, true, ""},
    };
    for (const auto& c : casos) {
        // The difference text is appended to what the caller passed, so the prefix must survive
        // every case.
        QString diferenca = t("antes; ");
        EXPECT_EQ(camada.Func_Tabela_tem_este_Indice(t(c.tabela), t(c.indice), diferenca,
                                                     {.primario = c.primario, .unico = c.unico}),
                  c.igual)
            << c.indice;
        EXPECT_EQ(diferenca, t("antes; ") + t(c.diferenca)) << c.indice;
    }
    // The suite's positional form.
    QString diferenca;
    // Positional form with ignore-nulls as the last flag. The stored index does not ignore NULLs,
    // so asking for it is a difference.
    EXPECT_FALSE(camada.Func_Tabela_tem_este_Indice(t("Tabela_Fun"), t("PorNome"), diferenca, false,
                                                    false, true));
    EXPECT_EQ(diferenca, t("IgnoreNulls: False <> True"));
    EXPECT_TRUE(interacao.mensagens.empty());
}

// The non-conforming index is dropped on a queue of its own: the caller's queued tables, fields
// and other indexes are neither run nor lost, and the scan goes on past the dropped one.
TEST_F(Estrutura, VerificacaoDeIndicesExcluiOsNaoConformesSemRodarAFila) {
    // The table and field items must stay queued and not run. The index queue mixes one
    // non-conforming creation, one conforming, one for an index not stored, a drop, and a
    // non-primary request for the primary key.
    camada.Est_Tabela_Criar(t("TABELA_A"), t("A LONG"));
    camada.Est_Campo_Criar(t("Tabela_Fun"), t("W LONG"));
    camada.Est_Indice_Criar(t("Tabela_Fun"), t("Nome"), t("PorNome"), true, false);
    camada.Est_Indice_Criar(t("Tabela_Fun"), t("Salario"), t("PorSalario"), true, false);
    camada.Est_Indice_Criar(t("Tabela_Fun"), t("Salario"), t("PorRenda"), false, false);
    camada.Est_Indice_Deletar(t("Tabela_Fun"), t("PorNada"), true);
    camada.Est_Indice_Criar(t("Tabela_Fun"), t("Codigo,Nome"), t("sqlite_autoindex_Tabela_Fun_1"),
                            false, false);
    // The call replaces the log rather than appending to it: "anterior" must be gone afterwards.
    QString log = t("anterior");
    camada.Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar(log);
    // One line per dropped index, joined by "\r\n". Each line shows the requested flags in braces,
    // then the first difference found. Both the non-unique PorNome and the primary key requested
    // as non-primary are dropped.
    EXPECT_EQ(log, t("Deletar Índice não conforme. (Tabela_Fun.PorNome) - {Unique: True; "
                     "Primario: False; IgnoreNulls: False} => Unique: False <> True\r\n"
                     "Deletar Índice não conforme. (Tabela_Fun.sqlite_autoindex_Tabela_Fun_1) - "
                     "{Unique: False; Primario: False; IgnoreNulls: False} => Primary: True <> "
                     "False"));
    EXPECT_FALSE(camada.Existe_Indice(t("Tabela_Fun"), t("PorNome")));
    EXPECT_TRUE(camada.Existe_Indice(t("Tabela_Fun"), t("PorSalario")));
    std::vector<motor::DefinicaoIndice> lidos;
    ASSERT_FALSE(camada.BancoDados->indices(t("Tabela_Fun"), lidos));
    // The first index read is no longer primary, so the table's key was the second one dropped.
    EXPECT_FALSE(lidos.front().primario);
    EXPECT_FALSE(camada.Existe_Tabela(t("TABELA_A")));
    EXPECT_FALSE(camada.Existe_Campo(t("Tabela_Fun"), t("W")));
    ASSERT_EQ(camada.EstruturaTabela.size(), 1u);
    ASSERT_EQ(camada.EstruturaCampo.size(), 1u);
    EXPECT_FALSE(camada.EstruturaTabela[0].Criado || camada.EstruturaCampo[0].Criado);
    // The items for the two dropped indexes leave the queue, and the others keep their order. No
    // dialog is shown.
    ASSERT_EQ(camada.EstruturaIndice.size(), 3u);
    EXPECT_EQ(camada.EstruturaIndice[0].Indice, t("PorSalario"));
    EXPECT_EQ(camada.EstruturaIndice[1].Indice, t("PorRenda"));
    EXPECT_EQ(camada.EstruturaIndice[2].Indice, t("PorNada"));
    EXPECT_TRUE(interacao.mensagens.empty());

    // The kept queues then run normally, creating the table, the field and PorRenda.
    ASSERT_TRUE(camada.ESTRUTURA_Executar()) << camada.ErroDescricao.toStdString();
    EXPECT_TRUE(camada.Existe_Tabela(t("TABELA_A")));
    EXPECT_TRUE(camada.Existe_Campo(t("Tabela_Fun"), t("W")));
    EXPECT_TRUE(camada.Existe_Indice(t("Tabela_Fun"), t("PorRenda")));

    // Nothing left to drop: nothing to tell.
    camada.Est_Indice_Criar(t("Tabela_Fun"), t("Salario"), t("PorRenda"), false, false);
    camada.Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar(log);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(camada.EstruturaIndice.size(), 1u);
}

// An index that cannot be read is shown as the failure it is and left alone: neither dropped
// nor taken out of the queue.
TEST_F(Estrutura, VerificacaoNaoExcluiOIndiceQueNaoPodeLer) {
    camada.Est_Indice_Criar(t("Tabela_Fun"), t("Nome"), t("PorNome"), true, false);
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Overwrites the file's first hundred bytes, so the file can no longer be read as a
        // database.
        f.write(QByteArray(100, 'x'));
    }
    QString log = t("anterior");
    camada.Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar(log);
    // Nothing is dropped and the log is emptied. The one item stays queued and not done.
    EXPECT_TRUE(log.isEmpty());
    ASSERT_EQ(camada.EstruturaIndice.size(), 1u);
    EXPECT_FALSE(camada.EstruturaIndice[0].Criado);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    const auto& m = interacao.mensagens[0];
    // One notice shows the number kFormatoNaoReconhecido, followed by the method name. It has no
    // icon and only an OK button.
    EXPECT_TRUE(m.texto.startsWith(t("Ocorreu o erro %1 - ").arg(motor::kFormatoNaoReconhecido)))
        << m.texto.toStdString();
    EXPECT_TRUE(m.texto.endsWith(t("\r\nCamada_BaseDados.Func_Tabela_tem_este_Indice")));
    EXPECT_EQ(m.icone, Icone::nenhum);
    EXPECT_EQ(m.botoes, Botoes::ok);
}

/// Another program holding the file's write lock: a process of its own that lets go when a line
/// reaches it.
struct OutroProcesso {
    QProcess processo;

    bool ocupar(const QString& arquivo, const QString& senha) {
        // The helper program gets the file and the password. ocupar succeeds only once the helper
        // prints "pronto", waiting up to 60 seconds.
        processo.start(t(VVZ_OCUPAR_BASE), {arquivo, senha});
        return processo.waitForStarted() && processo.waitForReadyRead(60000) &&
               processo.readLine().trimmed() == "pronto";
    }
    bool liberar() {
        // The newline tells the helper to let go; closing the channel also ends its input.
        processo.write("\n");
        processo.closeWriteChannel();
        // liberar succeeds only on exit code 0 with "livre" as the helper's last output.
        return processo.waitForFinished(60000) && processo.exitCode() == 0 &&
               processo.readAll().trimmed() == "livre";
    }
    // A helper still running, for example after a failed ASSERT, is killed so it does not keep
    // holding the file.
    ~OutroProcesso() {
        if (processo.state() != QProcess::NotRunning) {
            processo.kill();
            processo.waitForFinished();
        }
    }
};

TEST_F(Estrutura, OutroProcessoOcupadoPerguntaERepetirRetomaNoItemQueFalhou) {
    OutroProcesso outro;
    ASSERT_TRUE(outro.ocupar(arquivo, amb.config.senhaSuite()));
    // Tabela_Fun already exists, so its creation is tolerated even while the file is busy. The
    // next item is the first to meet the lock.
    camada.Est_Tabela_Criar(t("Tabela_Fun"), t("Codigo LONG"));
    camada.Est_Tabela_Criar(t("TABELA_PED"), t("CODIGO LONG, NOME TEXT(50)"));
    camada.Est_Campo_Criar(t("TABELA_PED"), t("VALOR CURRENCY"));
    camada.Est_Campo_AlterarTamanho(t("TABELA_PED"), t("NOME"), 80);
    camada.Est_Indice_Criar(t("TABELA_PED"), t("CODIGO"), t("PK_Ped"), true, true);
    camada.Est_Indice_Criar(t("TABELA_PED"), t("NOME"), t("PorNomePed"), false, false);

    // Retry while the other program still holds the file asks again; Cancel stops there.
    interacao.responder(Escolha::repetir);
    interacao.responder(Escolha::cancelar);
    QStringList situacoes;
    EXPECT_FALSE(camada.ESTRUTURA_Executar(false, &situacoes));
    const QString pergunta =
        t("As modificações na base de dados não puderam ser efetuadas pois a base de dados está "
          "ocupada!\r\n\r\nGostaria de tentar fazer a operação novamente?");
    // The two questions, then the error treatment's own notice of the stop.
    ASSERT_GE(interacao.mensagens.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(interacao.mensagens[k].texto, pergunta);
        EXPECT_EQ(interacao.mensagens[k].icone, Icone::erro);
        EXPECT_EQ(interacao.mensagens[k].botoes, Botoes::repetirCancelar);
    }
    EXPECT_EQ(camada.ErroNumero, motor::kBloqueado);
    // The tolerated item counts as done, while the busy item is reported as an error and stays
    // queued, not done.
    EXPECT_EQ(situacoes, (QStringList{t("tolerado\tCriando Tabela\tTabela_Fun"),
                                      t("erro\tCriando Tabela\tTABELA_PED")}));
    ASSERT_EQ(camada.EstruturaTabela.size(), 2u);
    EXPECT_TRUE(camada.EstruturaTabela[0].Criado);
    EXPECT_FALSE(camada.EstruturaTabela[1].Criado);

    // This time the operator has the other program let go before answering Retry: the queue goes
    // on from the item that found the file busy.
    interacao.mensagens.clear();
    situacoes.clear();
    bool liberado = false;
    // Runs on each message shown, so the file is freed before the queued Retry is answered.
    interacao.aoMostrar = [&](const InteracaoTeste::Mensagem&) { liberado = outro.liberar(); };
    interacao.responder(Escolha::repetir);
    // Only one question is asked, and the run resumes at TABELA_PED. The Tabela_Fun item already
    // done does not appear again.
    ASSERT_TRUE(camada.ESTRUTURA_Executar(false, &situacoes)) << camada.ErroDescricao.toStdString();
    EXPECT_TRUE(liberado);
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens[0].texto, pergunta);
    EXPECT_EQ(situacoes,
              (QStringList{
                  t("feito\tCriando Tabela\tTABELA_PED"), t("feito\tCriando Campo\tTABELA_PED"),
                  t("feito\tAlterando Tamanho do Campo\tTABELA_PED"),
                  t("feito\tCriando Índice\tTABELA_PED"), t("feito\tCriando Índice\tTABELA_PED")}));
    const QStringList depois = esquema(*camada.BancoDados);
    // Each queued change reached the file: the size 80, the converted CURRENCY field and the plain
    // index.
    for (const char* linha : {"table TABELA_PED CODIGO LONG", "table TABELA_PED NOME TEXT(80)",
                              "table TABELA_PED VALOR CURRENCY", "index PorNomePed"})
        EXPECT_TRUE(depois.contains(t(linha))) << linha;
    EXPECT_TRUE(camada.Existe_Indice_PrimarioExclusivo(t("TABELA_PED"), t("PK_Ped")));
}

// The drop of a non-conforming index stopped by a busy file: the failure is shown, the index
// and every queue stay as they were.
TEST_F(Estrutura, VerificacaoComArquivoOcupadoMostraAFalhaEGuardaAsFilas) {
    OutroProcesso outro;
    ASSERT_TRUE(outro.ocupar(arquivo, amb.config.senhaSuite()));
    camada.Est_Tabela_Criar(t("TABELA_A"), t("A LONG"));
    camada.Est_Indice_Criar(t("Tabela_Fun"), t("Nome"), t("PorNome"), true, false);
    // The log starts empty here, and no answer is queued for the busy question.
    QString log;
    camada.Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar(log);
    // The helper is released before the checks, so the file and the helper are back to normal
    // whatever they show.
    EXPECT_TRUE(outro.liberar());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(camada.Existe_Indice(t("Tabela_Fun"), t("PorNome")));
    // The table item and the index item both remain queued, and the index is still stored.
    EXPECT_EQ(camada.EstruturaTabela.size(), 1u);
    ASSERT_EQ(camada.EstruturaIndice.size(), 1u);
    EXPECT_EQ(camada.EstruturaIndice[0].Indice, t("PorNome"));
    ASSERT_FALSE(interacao.mensagens.empty());
    EXPECT_EQ(interacao.mensagens.front().botoes, Botoes::repetirCancelar);
    const auto& m = interacao.mensagens.back();
    // The last message is the notice with kBloqueado and the layer's own error description,
    // followed by the method name; the first was the Retry/Cancel question.
    EXPECT_EQ(m.texto, t("Ocorreu o erro %1 - %2\r\n"
                         "Camada_BaseDados.Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_"
                         "tentando_criar")
                           .arg(motor::kBloqueado)
                           .arg(camada.ErroDescricao));
    EXPECT_EQ(m.icone, Icone::nenhum);
    EXPECT_EQ(m.botoes, Botoes::ok);
}

TEST_F(Estrutura, FerramentaEstruturaRodaAFilaEDepoisSoTolera) {
    // The layer lets go of the file so the tool's process can open it.
    camada.BASE_Liberar();
    const QString fila = em(QStringLiteral("fila.txt"));
    QFile f(fila);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One call per line, fields split by tabs. A line ending "\r\n" and an empty line are both
    // accepted, and a numeric flag may follow the field definition.
    f.write(
        "Est_Tabela_Criar\tTABELA_PED\tCODIGO LONG, NOME TEXT(50)\n"
        "Est_Campo_Criar\tTABELA_PED\tOBS MEMO\t0\r\n"
        "Est_Campo_AlterarNome\tTABELA_PED\tNOME\tAPELIDO\n"
        "\n"
        "Est_Indice_Criar\tTABELA_PED\tCODIGO\tPorCodigo\t1\t0\n"
        "Est_Indice_Deletar\tTabela_Fun\tPorNome\n");
    f.close();
    const QString ferramenta = t(VVZ_FERRAMENTA_DADOS);
    auto r = executarPrograma(ferramenta, dir.path(), {t("estrutura"), arquivo, fila});
    EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
    // The tool prints one "status\ttitle\ttable" line per item, in queue order.
    EXPECT_EQ(r.out, t("feito\tCriando Tabela\tTABELA_PED\nfeito\tCriando Campo\tTABELA_PED\n"
                       "feito\tAlterando Nome de Campo\tTABELA_PED\n"
                       "feito\tCriando Índice\tTABELA_PED\nfeito\tDeletando Índice\tTabela_Fun\n"));
    r = executarPrograma(ferramenta, dir.path(), {t("estrutura"), arquivo, fila});
    EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
    // The output must not change once every "feito" is replaced by "tolerado"; together with the
    // count of five, every item was tolerated.
    EXPECT_EQ(r.out, QString(r.out).replace(t("feito"), t("tolerado")));
    EXPECT_EQ(r.out.count(t("tolerado")), 5);

    // A line that is not a queue call stops before anything runs.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "sim" is not a number. The tool exits with 1 before running even the valid first line, and
    // prints nothing.
    f.write("Est_Tabela_Criar\tTABELA_NOVA\tA LONG\nEst_Indice_Criar\tT\tA\tI\tsim\t0\n");
    f.close();
    r = executarPrograma(ferramenta, dir.path(), {t("estrutura"), arquivo, fila});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(r.out.isEmpty());
}

// A queue file whose index line asks for a primary index: the key replaces the table's own, and
// the tool's existe finds it by its name.
TEST_F(Estrutura, FerramentaEstruturaComIndicePrimario) {
    camada.BASE_Liberar();
    const QString fila = em(QStringLiteral("fila.txt"));
    QFile f(fila);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The flags are unique then primary, and the last line adds one more numeric field.
    f.write(
        "Est_Tabela_Criar\tTABELA_PED\tCODIGO LONG, NOME TEXT(50)\n"
        "Est_Indice_Criar\tTABELA_PED\tCODIGO\tPK_Ped\t1\t1\n"
        "Est_Indice_Criar\tTabela_Fun\tCodigo\tPK_Fun\t1\t1\t0\n");
    f.close();
    const QString ferramenta = t(VVZ_FERRAMENTA_DADOS);
    auto r = executarPrograma(ferramenta, dir.path(), {t("estrutura"), arquivo, fila});
    EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, t("feito\tCriando Tabela\tTABELA_PED\nfeito\tCriando Índice\tTABELA_PED\n"
                       "feito\tCriando Índice\tTabela_Fun\n"));
    r = executarPrograma(ferramenta, dir.path(), {t("estrutura"), arquivo, fila});
    EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
    // The second run tolerates all three items.
    EXPECT_EQ(r.out.count(t("tolerado")), 3) << r.out.toStdString();
    const std::pair<QStringList, const char*> casos[] = {
        {{t("TABELA_PED"), t("PK_Ped")}, "1\n"},
        {{t("Tabela_Fun"), t("pk_fun")}, "1\n"},
        {{t("Tabela_Fun"), t("sqlite_autoindex_Tabela_Fun_1")}, "0\n"},
    };
    for (const auto& [args, saida] : casos) {
        r = executarPrograma(
            ferramenta, dir.path(),
            QStringList{t("existe"), arquivo, t("Existe_Indice_PrimarioExclusivo")} + args);
        EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, t(saida)) << args.join(QLatin1Char(' ')).toStdString();
    }
}

// The suite runs its queues at every start: the same queue file run three times by the tool, a
// process each, changes the file once. "Drop Y; rename Z to Y" must not drop the renamed Y, and
// "add VALOR; rename VALOR to PRECO" must not add VALOR again; "add W; drop W; add W" leaves W.
TEST_F(Estrutura, FerramentaFilaRodadaTresVezesMudaUmaVezSo) {
    // Seeds rows whose values show afterwards which field or table each name ended up holding.
    ASSERT_FALSE(camada.BancoDados->executar(
        t("CREATE TABLE TABELA_PED (CODIGO LONG, Y TEXT(10), Z TEXT(10))"), {}));
    ASSERT_FALSE(
        camada.BancoDados->executar(t("INSERT INTO TABELA_PED VALUES (1, 'velho', 'novo')"), {}));
    ASSERT_FALSE(camada.BancoDados->executar(t("CREATE TABLE TABELA_Y (A LONG)"), {}));
    ASSERT_FALSE(camada.BancoDados->executar(t("CREATE TABLE TABELA_Z (B TEXT(10))"), {}));
    ASSERT_FALSE(camada.BancoDados->executar(t("INSERT INTO TABELA_Z VALUES ('guardado')"), {}));
    // Releases the file so that only the tool's processes change it.
    camada.BASE_Liberar();
    const QString fila = em(QStringLiteral("fila.txt"));
    QFile f(fila);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Eleven items, including a drop followed by a rename onto the dropped name, in both the table
    // and field queues.
    f.write(
        "Est_Tabela_Deletar\tTABELA_Y\n"
        "Est_Tabela_AlterarNome\tTABELA_Z\tTABELA_Y\n"
        "Est_Campo_Deletar\tTABELA_PED\tY\n"
        "Est_Campo_AlterarNome\tTABELA_PED\tZ\tY\n"
        "Est_Campo_Criar\tTABELA_PED\tVALOR CURRENCY\n"
        "Est_Campo_AlterarNome\tTABELA_PED\tVALOR\tPRECO\n"
        "Est_Campo_Criar\tTABELA_PED\tW LONG\n"
        "Est_Campo_Deletar\tTABELA_PED\tW\n"
        "Est_Campo_Criar\tTABELA_PED\tW LONG\n"
        "Est_Indice_Criar\tTABELA_PED\tY\tPorY\t0\t0\n"
        "Est_Indice_AlterarNome\tTABELA_PED\tPorY\tPorYNovo\n");
    f.close();
    const QString ferramenta = t(VVZ_FERRAMENTA_DADOS);
    const QString feito =
        t("feito\tDeletando Tabela\tTABELA_Y\nfeito\tAlterando Nome de Tabela\tTABELA_Z\n"
          "feito\tDeletando Campo\tTABELA_PED\nfeito\tAlterando Nome de Campo\tTABELA_PED\n"
          "feito\tCriando Campo\tTABELA_PED\nfeito\tAlterando Nome de Campo\tTABELA_PED\n"
          "feito\tCriando Campo\tTABELA_PED\nfeito\tDeletando Campo\tTABELA_PED\n"
          "feito\tCriando Campo\tTABELA_PED\n"
          "feito\tCriando Índice\tTABELA_PED\nfeito\tAlterando Nome de Índice\tTABELA_PED\n");
    // Each run is a new process. The first does every item, and the second and third only tolerate
    // them.
    for (int vez = 1; vez <= 3; ++vez) {
        const auto r = executarPrograma(ferramenta, dir.path(), {t("estrutura"), arquivo, fila});
        EXPECT_EQ(r.codigo, 0) << vez << ' ' << r.err.toStdString();
        EXPECT_EQ(r.out, vez == 1 ? feito : QString(feito).replace(t("feito"), t("tolerado")))
            << vez;
    }
    QString local = arquivo;
    // Reopens the file in this process to inspect the result.
    ASSERT_TRUE(camada.BASE_Definir(local, t(";pwd=") + amb.config.senhaSuite()).ok());
    motor::Resultado r;
    ASSERT_FALSE(camada.BancoDados->consultar(t("SELECT * FROM TABELA_PED"), {}, r));
    // The same item twice in one queue is two changes: W is made again after its drop.
    EXPECT_EQ(r.colunas, (QStringList{t("CODIGO"), t("Y"), t("PRECO"), t("W")}));
    ASSERT_EQ(r.linhas.size(), 1u);
    // Y holds the value stored in Z before the rename, so the rename was never followed by a
    // second drop.
    EXPECT_EQ(r.linhas[0].value(1).toString(), t("novo"));
    ASSERT_FALSE(camada.BancoDados->consultar(t("SELECT * FROM TABELA_Y"), {}, r));
    EXPECT_EQ(r.colunas, QStringList{t("B")});
    ASSERT_EQ(r.linhas.size(), 1u);
    // TABELA_Y holds TABELA_Z's column and row, so the original TABELA_Y was dropped only once.
    EXPECT_EQ(r.linhas[0].value(0).toString(), t("guardado"));
    EXPECT_FALSE(camada.Existe_Tabela(t("TABELA_Z")));
    EXPECT_TRUE(camada.Existe_Indice(t("TABELA_PED"), t("PorYNovo")));
    EXPECT_FALSE(camada.Existe_Indice(t("TABELA_PED"), t("PorY")));
    // The record of what was applied is none of the suite's tables.
    for (const auto& d : camada.BancoDados->tabelas())
        EXPECT_FALSE(d.nome.startsWith(t("_vvz"), Qt::CaseInsensitive)) << d.nome.toStdString();
}

// A table built again (size, default, primary key) keeps what hangs on it: its triggers, the
// views that read it, its indexes, its defaults and its NOT NULL fields.
TEST_F(Estrutura, TabelaRefeitaGuardaGatilhosVisoesIndicesPadroesENaoNulos) {
    // The table has NOT NULL fields, a text default and a numeric default, an index, a trigger
    // copying inserts into TABELA_LOG, and a view filtering on VALOR.
    for (const char* sql : {
             "CREATE TABLE TABELA_PRECO (CODIGO LONG NOT NULL, NOME TEXT(20) DEFAULT 'sem nome', "
             "VALOR DOUBLE NOT NULL DEFAULT 0)",
             "CREATE TABLE TABELA_LOG (CODIGO LONG, NOME TEXT(40))",
             "CREATE INDEX PorValor ON TABELA_PRECO (VALOR)",
             "CREATE TRIGGER AoInserirPreco AFTER INSERT ON TABELA_PRECO BEGIN INSERT INTO "
             "TABELA_LOG VALUES (NEW.CODIGO, NEW.NOME); END",
             "CREATE VIEW VisaoPreco AS SELECT CODIGO, NOME FROM TABELA_PRECO WHERE VALOR > 1",
             "INSERT INTO TABELA_PRECO (CODIGO, NOME, VALOR) VALUES (1, 'Ana', 5)",
         })
        ASSERT_FALSE(camada.BancoDados->executar(t(sql), {})) << sql;
    camada.Est_Campo_AlterarTamanho(t("TABELA_PRECO"), t("NOME"), 40);
    camada.Est_Campo_AlterarValorPadrao(t("TABELA_PRECO"), t("VALOR"), t("2"), false);
    camada.Est_Indice_Criar(t("TABELA_PRECO"), t("CODIGO"), t("PK_Preco"), true, true);
    // All three items rebuild the table; the new size, the key under its name and PorValor must
    // all be present afterwards.
    ASSERT_TRUE(camada.ESTRUTURA_Executar()) << camada.ErroDescricao.toStdString();
    EXPECT_EQ(camada.Tamanho_Campo(t("TABELA_PRECO"), t("NOME")), 40);
    EXPECT_TRUE(camada.Existe_Indice_PrimarioExclusivo(t("TABELA_PRECO"), t("PK_Preco")));
    EXPECT_TRUE(camada.Existe_Indice(t("TABELA_PRECO"), t("PorValor")));

    // The trigger fires and both defaults hold.
    ASSERT_FALSE(
        camada.BancoDados->executar(t("INSERT INTO TABELA_PRECO (CODIGO) VALUES (2)"), {}));
    motor::Resultado r;
    ASSERT_FALSE(camada.BancoDados->consultar(
        t("SELECT CODIGO, NOME FROM TABELA_LOG ORDER BY CODIGO"), {}, r));
    ASSERT_EQ(r.linhas.size(), 2u);
    EXPECT_EQ(r.linhas[1].value(1).toString(), t("sem nome"));
    ASSERT_FALSE(camada.BancoDados->consultar(
        t("SELECT CODIGO, NOME FROM VisaoPreco ORDER BY CODIGO"), {}, r));
    ASSERT_EQ(r.linhas.size(), 2u);
    EXPECT_EQ(r.linhas[1].value(0).toLongLong(), 2);
    // NOT NULL still refuses.
    EXPECT_TRUE(camada.BancoDados->executar(
        t("INSERT INTO TABELA_PRECO (CODIGO, VALOR) VALUES (3, NULL)"), {}));
    EXPECT_TRUE(camada.BancoDados->executar(t("INSERT INTO TABELA_PRECO (NOME) VALUES ('x')"), {}));
}

// An index that the conformity check drops must be made again by its queued creation, which
// the record holds as done since its first run.
TEST_F(Estrutura, IndiceExcluidoPelaVerificacaoEFeitoDeNovo) {
    camada.Est_Indice_Criar(t("Tabela_Fun"), t("Salario"), t("PorRenda"), false, false);
    // The first run records the PorRenda creation as done.
    ASSERT_TRUE(camada.ESTRUTURA_Executar()) << camada.ErroDescricao.toStdString();
    // Made unique by other means.
    ASSERT_FALSE(camada.BancoDados->executar(t("DROP INDEX PorRenda"), {}));
    ASSERT_FALSE(
        camada.BancoDados->executar(t("CREATE UNIQUE INDEX PorRenda ON Tabela_Fun (Salario)"), {}));
    // The conformity check drops the now-unique PorRenda because a non-unique one is requested;
    // the log reports the drop.
    camada.Est_Indice_Criar(t("Tabela_Fun"), t("Salario"), t("PorRenda"), false, false);
    QString log;
    camada.Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar(log);
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(camada.Existe_Indice(t("Tabela_Fun"), t("PorRenda")));
    // The check left the queue holding no creation of PorRenda, so it is enqueued once more.
    camada.EstruturaIndice.clear();
    camada.Est_Indice_Criar(t("Tabela_Fun"), t("Salario"), t("PorRenda"), false, false);
    QStringList situacoes;
    ASSERT_TRUE(camada.ESTRUTURA_Executar(true, &situacoes)) << camada.ErroDescricao.toStdString();
    // The creation is done, not tolerated, even though an earlier run recorded it, because the
    // index is missing now.
    EXPECT_EQ(situacoes, QStringList{t("feito\tCriando Índice\tTabela_Fun")});
    EXPECT_TRUE(camada.Existe_Indice(t("Tabela_Fun"), t("PorRenda")));
    EXPECT_FALSE(camada.Existe_Indice_PrimarioExclusivo(t("Tabela_Fun"), t("PorRenda")));
}

// A catalogue that cannot be read says nothing of whether a drop is in place: the item is a
// failure and stays queued, never passed over as done.
TEST_F(Estrutura, CatalogoQueNaoPodeSerLidoNaoDaAExclusaoPorFeita) {
    using E = Camada_BaseDados_Estrutura;
    // The index drop runs first, and the table drop second, after the first case's rerun has
    // succeeded.
    const std::vector<std::pair<FilaEstrutura, E>> casos = {
        {kFilaIndice, E::AddIndice(kIndiceDeletar, t("Tabela_Fun"), t("PorNome"))},
        {kFilaTabela, E::AddTabela(kTabelaDeletar, t("Tabela_Fun"))},
    };
    for (const auto& [fila, item] : casos) {
        Erro erro;
        // A second connection takes an exclusive transaction, so the layer cannot read the
        // catalogue.
        auto outro = motor::abrirArquivo(arquivo, amb.config.senhaSuite(), erro);
        ASSERT_TRUE(outro) << erro.descricao.toStdString();
        ASSERT_FALSE(outro->executar(t("BEGIN EXCLUSIVE"), {}));
        // Replaces the whole queue with just this item.
        auto& itens = fila == kFilaTabela ? camada.EstruturaTabela : camada.EstruturaIndice;
        itens = {item};
        interacao.mensagens.clear();
        // More Cancel answers are queued than needed, so no question can hang waiting for one.
        for (int k = 0; k < 4; ++k) interacao.responder(Escolha::cancelar);
        QStringList situacoes;
        EXPECT_FALSE(camada.ESTRUTURA_Executar(false, &situacoes))
            << situacoes.join('|').toStdString();
        EXPECT_NE(camada.ErroNumero, 0);
        ASSERT_EQ(itens.size(), 1u);
        EXPECT_FALSE(itens[0].Criado);
        // Exactly one status line, starting with "erro", and the item stays queued and not done.
        ASSERT_EQ(situacoes.size(), 1u);
        EXPECT_TRUE(situacoes[0].startsWith(t("erro\t"))) << situacoes[0].toStdString();
        // Ends the transaction and closes the other connection, after which the kept item runs
        // successfully.
        ASSERT_FALSE(outro->executar(t("ROLLBACK"), {}));
        outro.reset();
        ASSERT_TRUE(camada.ESTRUTURA_Executar(false)) << camada.ErroDescricao.toStdString();
    }
    EXPECT_FALSE(camada.Existe_Tabela(t("Tabela_Fun")));
}

TEST_F(Estrutura, FerramentaExiste) {
    const QString ferramenta = t(VVZ_FERRAMENTA_DADOS);
    const std::pair<QStringList, const char*> casos[] = {
        {{t("Existe_Tabela"), t("tabela_fun")}, "1\n"},
        {{t("Existe_Tabela"), t("Tabela_Nada")}, "0\n"},
        {{t("Existe_Campo"), t("Tabela_Fun"), t("Salario")}, "1\n"},
        {{t("Existe_Indice"), t("Tabela_Fun"), t("PorNome")}, "1\n"},
        {{t("Existe_Indice_PrimarioExclusivo"), t("Tabela_Fun"), t("PorSalario")}, "0\n"},
    };
    // Releases the layer so the tool's process opens the file on its own.
    camada.BASE_Liberar();
    for (const auto& [args, saida] : casos) {
        const auto r =
            executarPrograma(ferramenta, dir.path(), QStringList{t("existe"), arquivo} + args);
        EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, t(saida)) << args.join(QLatin1Char(' ')).toStdString();
    }
    // A query name the tool does not know exits with code 2.
    const auto r = executarPrograma(ferramenta, dir.path(),
                                    {t("existe"), arquivo, t("Existe_Tudo"), t("Tabela_Fun")});
    EXPECT_EQ(r.codigo, 2);
}

}  // namespace
