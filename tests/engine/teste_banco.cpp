// The database engine on real SQLite files in a temporary folder.

#include "Arquivos.h"
#include "engine/Banco.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vvz;
using namespace vvz::motor;
using vvz::teste::escrever;
using vvz::teste::ler;

namespace {

// Schema for every test's file. LOCAIS gets COD from the database, compares PASTA without case and
// refuses a PASTA longer than 20 characters. ESCOLHAS has a unique index on PROG, which the seek
// and duplicate-key tests use.
const QStringList kDefinicoes{
    QStringLiteral("CREATE TABLE LOCAIS (COD INTEGER PRIMARY KEY AUTOINCREMENT, PROG INTEGER, "
                   "PASTA TEXT COLLATE NOCASE CHECK (length(PASTA) <= 20))"),
    QStringLiteral("CREATE TABLE ESCOLHAS (PROG INTEGER, MARCADO INTEGER NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE UNIQUE INDEX ID_ESCOLHA ON ESCOLHAS (PROG)"),
};

// Each test gets a fresh file in its own temporary folder, opened with the password and holding
// four LOCAIS rows. dir is declared first, so it is destroyed last: the folder outlives banco's
// connection to the file inside it.
class Motor : public ::testing::Test {
protected:
    // An Erro reads as true on failure, so ASSERT_FALSE here and below means the call succeeded.
    void SetUp() override {
        arquivo = dir.filePath(QStringLiteral("teste.mdb"));
        ASSERT_FALSE(criarArquivo(arquivo, QStringLiteral("segredo"), kDefinicoes));
        banco = abrirArquivo(arquivo, QStringLiteral("segredo"), erro);
        ASSERT_TRUE(banco) << erro.descricao.toStdString();
        // On a fresh AUTOINCREMENT table these four inserts get COD 1 to 4 in this order:
        // (1,"/b"), (0,"/z"), (0,"/A"), (3,"/o'brien"). Later tests count on these numbers, for
        // example deleting COD 1 and 2 leaves "/A" first. The texts are bound as parameters, not
        // spliced into the SQL.
        for (auto [prog, pasta] : {std::pair{1, "/b"}, {0, "/z"}, {0, "/A"}, {3, "/o'brien"}})
            ASSERT_FALSE(
                banco->executar(QStringLiteral("INSERT INTO LOCAIS (PROG, PASTA) VALUES (?, ?)"),
                                {prog, QString::fromLatin1(pasta)}));
    }
    // Records a non-fatal failure with the engine's description and returns whatever abrirConsulta
    // gave, which is null on failure.
    std::unique_ptr<Registros> consulta(const QString& sql, const QVariantList& p = {}) {
        auto rs = banco->abrirConsulta(sql, p, erro);
        EXPECT_TRUE(rs) << erro.descricao.toStdString();
        return rs;
    }

    QTemporaryDir dir;
    QString arquivo;
    // Shared failure slot: abrirArquivo, abrirConsulta and abrirTabela write into it when they
    // fail.
    Erro erro;
    std::unique_ptr<Banco> banco;
};

}  // namespace

// The fixture's connection stays open, so each row here is a shared opening next to it. A password
// that differs only in case, or an empty one, is refused just like a wrong one.
TEST_F(Motor, OpeningChecksFileAndPassword) {
    const struct {
        QString arquivo, senha;
        long numero;
    } casos[] = {
        {dir.filePath(QStringLiteral("teste.mdb")), QStringLiteral("segredo"), 0},
        {dir.filePath(QStringLiteral("TESTE.MDB")), QStringLiteral("segredo"), 0},  // case ignored
        {dir.filePath(QStringLiteral("teste.mdb")), QStringLiteral("Segredo"), kSenhaInvalida},
        {dir.filePath(QStringLiteral("teste.mdb")), QString(), kSenhaInvalida},
        {dir.filePath(QStringLiteral("falta.mdb")), QStringLiteral("segredo"),
         kArquivoNaoEncontrado},
    };
    for (const auto& c : casos) {
        Erro e;
        auto b = abrirArquivo(c.arquivo, c.senha, e);
        // The file and password are printed so a failing row can be told apart.
        EXPECT_EQ(e.numero, c.numero) << c.arquivo.toStdString() << " " << c.senha.toStdString();
        // A connection comes back exactly when no error number was set.
        EXPECT_EQ(b != nullptr, c.numero == 0);
    }
    // ler returns the file's raw bytes, and the password must not appear in them as plain text.
    EXPECT_FALSE(ler(arquivo).contains("segredo"));  // only a salted hash is kept

    // A file that is not a database of this engine is refused with kFormatoNaoReconhecido,
    // whatever text it starts with. It is not reported as a wrong password or a missing file.
    escrever(dir.filePath(QStringLiteral("texto.mdb")), "Standard Jet DB, but not really");
    Erro e;
    EXPECT_FALSE(abrirArquivo(dir.filePath(QStringLiteral("texto.mdb")), QStringLiteral("x"), e));
    EXPECT_EQ(e.numero, kFormatoNaoReconhecido);
}

// criarArquivo refuses a path that already exists and leaves its bytes unchanged, even when given
// another password.
TEST_F(Motor, CreatingNeverTouchesAnExistingFile) {
    const QByteArray antes = ler(arquivo);
    EXPECT_TRUE(criarArquivo(arquivo, QStringLiteral("outra"), kDefinicoes));
    EXPECT_EQ(ler(arquivo), antes);
    // A failed definition leaves no file behind.
    EXPECT_TRUE(criarArquivo(dir.filePath(QStringLiteral("ruim.mdb")), QStringLiteral("x"),
                             {QStringLiteral("CREATE TABLE")}));
    // Neither the target nor the same name with ".criando" appended is left in the folder after
    // the failed definition.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ruim.mdb"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ruim.mdb.criando"))));
}

// The expected order follows ORDER BY PROG, then PASTA. First come the two PROG 0 rows ("/A"
// before "/z"), then PROG 1 ("/b"), then PROG 3.
TEST_F(Motor, DynasetReadsAndMovesInQueryOrder) {
    auto rs = consulta(QStringLiteral("SELECT * FROM LOCAIS ORDER BY PROG, PASTA"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 4);
    QStringList pastas;
    // Field names are matched without case: "pasta" finds PASTA.
    for (; !rs->Eof(); rs->MoveNext()) pastas << rs->campo(QStringLiteral("pasta")).toString();
    EXPECT_EQ(pastas, (QStringList{QStringLiteral("/A"), QStringLiteral("/z"), QStringLiteral("/b"),
                                   QStringLiteral("/o'brien")}));
    Erro e;
    // After the loop the set is at Eof, so reading a field fails. The failure comes back through
    // the optional Erro pointer.
    rs->campo(0, &e);
    EXPECT_EQ(e.numero, kSemRegistroAtual);
    rs->MoveFirst();
    EXPECT_EQ(rs->nomeCampo(0), QStringLiteral("COD"));
    // Index 2 is PASTA, because SELECT * keeps the columns in table order: COD, PROG, PASTA.
    EXPECT_EQ(rs->campo(2).toString(), QStringLiteral("/A"));
    rs->campo(QStringLiteral("NADA"), &e);
    EXPECT_EQ(e.numero, kCampoNaoEncontrado);
    // Positions count from 0 in query order, so position 2 is the third row, "/b".
    ASSERT_FALSE(rs->setAbsolutePosition(2));
    EXPECT_EQ(rs->campo(QStringLiteral("PASTA")).toString(), QStringLiteral("/b"));
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    rs->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    // With 4 rows the valid positions are 0 to 3, so 4 returns an error.
    EXPECT_TRUE(rs->setAbsolutePosition(4));

    // Values are bound: an apostrophe is only text.
    auto filtro = consulta(QStringLiteral("SELECT * FROM LOCAIS WHERE PROG = ? AND PASTA = ?"),
                           {3, QStringLiteral("/O'BRIEN")});
    ASSERT_TRUE(filtro);
    EXPECT_EQ(filtro->RecordCount(), 1);

    // A query with no rows is at Bof and at Eof at once.
    auto vazia = consulta(QStringLiteral("SELECT * FROM LOCAIS WHERE PROG = ?"), {9});
    EXPECT_TRUE(vazia->Eof());
    EXPECT_TRUE(vazia->Bof());
    // A missing table is reported through the shared erro as kTabelaNaoEncontrada.
    EXPECT_FALSE(banco->abrirConsulta(QStringLiteral("SELECT * FROM NADA"), {}, erro));
    EXPECT_EQ(erro.numero, kTabelaNaoEncontrada);
}

// Without ORDER BY the set starts on COD 1 ("/b"). That is the row edited here and deleted further
// down, which is why it is missing from the final list.
TEST_F(Motor, EditAddNewUpdateAndDeleteReachTheFile) {
    auto rs = consulta(QStringLiteral("SELECT * FROM LOCAIS"));
    // Before Edit or AddNew, both setting a field and Update fail with kAtualizarSemEditar.
    EXPECT_EQ(rs->definir(QStringLiteral("PASTA"), QStringLiteral("/x")).numero,
              kAtualizarSemEditar);
    EXPECT_EQ(rs->Update().numero, kAtualizarSemEditar);

    // Once Edit, definir and Update succeed, the current row shows the new value at once, with no
    // requery.
    ASSERT_FALSE(rs->Edit());
    ASSERT_FALSE(rs->definir(QStringLiteral("PASTA"), QStringLiteral("/editada")));
    ASSERT_FALSE(rs->Update());
    EXPECT_EQ(rs->campo(QStringLiteral("PASTA")).toString(), QStringLiteral("/editada"));

    // MoveNext puts the set at position 1. AddNew followed by Update must leave it there, not move
    // it to the new row.
    rs->MoveNext();
    const int antes = rs->AbsolutePosition();
    ASSERT_FALSE(rs->AddNew());
    ASSERT_FALSE(rs->definir(QStringLiteral("PROG"), 2));
    ASSERT_FALSE(rs->definir(QStringLiteral("PASTA"), QStringLiteral("/nova")));
    ASSERT_FALSE(rs->Update());
    EXPECT_EQ(rs->AbsolutePosition(), antes);  // the current row stays where it was
    // The added row joins the end of the set, where MoveLast reaches it.
    EXPECT_EQ(rs->RecordCount(), 5);
    rs->MoveLast();
    EXPECT_EQ(rs->campo(QStringLiteral("COD")).toInt(), 5);  // assigned by the database

    // A value too long for the field is refused and nothing is written.
    ASSERT_FALSE(rs->AddNew());
    // 21 characters is one over PASTA's CHECK limit of 20, so the insert is refused with
    // kCampoPequeno.
    rs->definir(QStringLiteral("PASTA"), QString(21, QLatin1Char('x')));
    EXPECT_EQ(rs->Update().numero, kCampoPequeno);
    // CancelUpdate drops the pending new row, so the reopened list below has no 21-character
    // entry.
    rs->CancelUpdate();

    rs->MoveFirst();
    // Delete leaves the set on the deleted row, whose fields then fail with kRegistroExcluido.
    // MoveNext moves to "/z" (COD 2), which takes position 0 because positions are renumbered over
    // the rows that remain.
    ASSERT_FALSE(rs->Delete());
    Erro e;
    rs->campo(0, &e);
    EXPECT_EQ(e.numero, kRegistroExcluido);
    rs->MoveNext();
    EXPECT_EQ(rs->AbsolutePosition(), 0);  // the row that followed the deleted one
    EXPECT_EQ(rs->campo(QStringLiteral("PASTA")).toString(), QStringLiteral("/z"));

    // Closing and reopening shows the changes reached the file. In COD order the rows are "/z"
    // (2), "/A" (3), "/o'brien" (4) and "/nova" (5). COD 1, edited earlier, was then deleted.
    banco.reset();
    banco = abrirArquivo(arquivo, QStringLiteral("segredo"), erro);
    auto outra = consulta(QStringLiteral("SELECT * FROM LOCAIS ORDER BY COD"));
    QStringList pastas;
    for (; !outra->Eof(); outra->MoveNext())
        pastas << outra->campo(QStringLiteral("PASTA")).toString();
    EXPECT_EQ(pastas, (QStringList{QStringLiteral("/z"), QStringLiteral("/A"),
                                   QStringLiteral("/o'brien"), QStringLiteral("/nova")}));
}

// abrirTabela opens the whole table. Seek returns an error until an index is chosen, and an
// unknown index name gives kIndiceNaoEncontrado. The table starts empty, so seeking 2 succeeds as
// a call but sets NoMatch.
TEST_F(Motor, TableWithIndexSeeksExactMatches) {
    auto tabela = banco->abrirTabela(QStringLiteral("ESCOLHAS"), erro);
    ASSERT_TRUE(tabela);
    EXPECT_TRUE(tabela->Seek({1}));  // no current index yet
    EXPECT_EQ(tabela->definirIndice(QStringLiteral("NADA")).numero, kIndiceNaoEncontrado);
    ASSERT_FALSE(tabela->definirIndice(QStringLiteral("ID_ESCOLHA")));
    ASSERT_FALSE(tabela->Seek({2}));
    EXPECT_TRUE(tabela->NoMatch());
    // The rows go in as 3, then 1. Seek still finds 1 through ID_ESCOLHA and makes it current, so
    // campo reads its fields. MARCADO, stored from true, reads back as true.
    for (int p : {3, 1}) {
        tabela->AddNew();
        tabela->definir(QStringLiteral("PROG"), p);
        tabela->definir(QStringLiteral("MARCADO"), true);
        ASSERT_FALSE(tabela->Update());
    }
    ASSERT_FALSE(tabela->Seek({1}));
    EXPECT_FALSE(tabela->NoMatch());
    EXPECT_EQ(tabela->campo(QStringLiteral("PROG")).toInt(), 1);
    EXPECT_TRUE(tabela->campo(QStringLiteral("MARCADO")).toBool());

    // PROG 3 already exists and ID_ESCOLHA is unique, so Update fails with kChaveDuplicada.
    tabela->AddNew();
    tabela->definir(QStringLiteral("PROG"), 3);
    EXPECT_EQ(tabela->Update().numero, kChaveDuplicada);
}

// The set is opened on COD 1 before a second connection deletes COD 1 and 2. Edit and definir
// still succeed on the stale row, and the refusal comes only at Update. MoveNext then reaches COD
// 2, also gone, so Delete is refused too.
TEST_F(Motor, EditsOfARowAnotherConnectionDeletedAreRefused) {
    auto rs = consulta(QStringLiteral("SELECT * FROM LOCAIS ORDER BY COD"));
    ASSERT_TRUE(rs);
    auto outro = abrirArquivo(arquivo, QStringLiteral("segredo"), erro);
    ASSERT_TRUE(outro);
    ASSERT_FALSE(outro->executar(QStringLiteral("DELETE FROM LOCAIS WHERE COD IN (1, 2)"), {}));

    ASSERT_FALSE(rs->Edit());
    ASSERT_FALSE(rs->definir(QStringLiteral("PASTA"), QStringLiteral("/perdida")));
    Erro e = rs->Update();
    EXPECT_EQ(e.numero, kRegistroExcluido);
    EXPECT_EQ(e.descricao, QStringLiteral("O registro foi excluído."));
    ASSERT_FALSE(rs->MoveNext());
    EXPECT_EQ(rs->Delete().numero, kRegistroExcluido);

    // Nothing was written back: the other connection's delete stands.
    Resultado r;
    // consultar fills a Resultado with every row. Only COD 3 and 4 remain, "/A" first, so
    // "/perdida" was written nowhere.
    ASSERT_FALSE(banco->consultar(QStringLiteral("SELECT PASTA FROM LOCAIS ORDER BY COD"), {}, r));
    ASSERT_EQ(r.linhas.size(), 2u);
    EXPECT_EQ(r.linhas[0].value(0).toString(), QStringLiteral("/A"));
}

// Only "/b" has PROG 1. The first step past an edge succeeds and sets Eof or Bof; only a further
// step beyond it returns kSemRegistroAtual.
TEST_F(Motor, MovesPastTheEdgesHaveNoCurrentRecord) {
    auto rs = consulta(QStringLiteral("SELECT * FROM LOCAIS WHERE PROG = ?"), {1});
    ASSERT_TRUE(rs);
    EXPECT_FALSE(rs->MoveNext());
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->MoveNext().numero, kSemRegistroAtual);
    EXPECT_EQ(rs->MoveNext().descricao, QStringLiteral("Nenhum registro atual."));
    ASSERT_FALSE(rs->MoveFirst());
    EXPECT_FALSE(rs->MovePrevious());
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(rs->MovePrevious().numero, kSemRegistroAtual);

    // Deleting the only row leaves an empty set: both edges at once, nowhere to move.
    ASSERT_FALSE(rs->MoveFirst());
    ASSERT_FALSE(rs->Delete());
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(rs->MoveFirst().numero, kSemRegistroAtual);
    EXPECT_EQ(rs->MoveLast().numero, kSemRegistroAtual);
    EXPECT_EQ(rs->MoveNext().numero, kSemRegistroAtual);

    auto vazia = consulta(QStringLiteral("SELECT * FROM LOCAIS WHERE PROG = ?"), {9});
    EXPECT_EQ(vazia->MoveFirst().numero, kSemRegistroAtual);
    EXPECT_EQ(vazia->MoveLast().numero, kSemRegistroAtual);
}

// paciente waits up to 300 ms for a lock, and the engine calls processarMensagens while it waits,
// which chamadas counts. Each case resets the count. The error text must say the file is locked by
// another user and whether reading or writing failed.
TEST_F(Motor, ALockedFileWaitsWithTheWindowPaintingAndSaysWhatFailed) {
    int chamadas = 0;
    OpcoesAbertura opcoes;
    opcoes.esperaBloqueioMs = 300;
    opcoes.processarMensagens = [&] { ++chamadas; };
    auto paciente = abrirArquivo(arquivo, QStringLiteral("segredo"), erro, opcoes);
    ASSERT_TRUE(paciente);
    // An exclusive transaction on the other connection keeps even readers out.
    ASSERT_FALSE(banco->executar(QStringLiteral("BEGIN EXCLUSIVE"), {}));
    const struct {
        const char* sql;
        bool leitura;
        const char* oQue;
    } casos[] = {
        {"SELECT * FROM LOCAIS", true, "não foi possível ler"},
        {"INSERT INTO LOCAIS (PROG, PASTA) VALUES (2, '/x')", false, "não foi possível gravar"},
        {"DELETE FROM LOCAIS", false, "não foi possível gravar"},
    };
    for (const auto& c : casos) {
        chamadas = 0;
        Resultado r;
        const QString sql = QString::fromUtf8(c.sql);
        // Reads go through consultar and writes through executar, so both paths' lock handling is
        // checked.
        const Erro e = c.leitura ? paciente->consultar(sql, {}, r) : paciente->executar(sql, {});
        EXPECT_EQ(e.numero, kBloqueado) << c.sql;
        EXPECT_TRUE(e.descricao.contains(QStringLiteral("bloqueado por outro usuário")))
            << e.descricao.toStdString();
        EXPECT_TRUE(e.descricao.contains(QString::fromUtf8(c.oQue))) << e.descricao.toStdString();
        EXPECT_GT(chamadas, 0) << c.sql;  // the window was given its messages while waiting
    }
    // After COMMIT the lock is released, and the same read on paciente succeeds.
    ASSERT_FALSE(banco->executar(QStringLiteral("COMMIT"), {}));
    Resultado r;
    EXPECT_FALSE(paciente->consultar(QStringLiteral("SELECT * FROM LOCAIS"), {}, r));
}

// The file is read-only either by the somenteLeitura option or by its permission bits. In both
// cases opening and reading work, and the refusal shows only at Update. It comes as
// kSomenteLeitura with Portuguese text and no English "readonly" wording.
TEST_F(Motor, AReadOnlyFileRefusesWritesInPortuguese) {
    const struct {
        const char* caso;
        bool porPermissao;
    } casos[] = {
        {"opened for reading only", false},
        // Permission bits do not stop root (as in CI), so this row runs only for other users.
        {"file without write permission", true},
    };
    for (const auto& c : casos) {
        OpcoesAbertura opcoes;
        opcoes.somenteLeitura = !c.porPermissao;
        if (c.porPermissao) {
            QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
            // Opening for append checks whether this process can write in spite of the bits. If it
            // can, the row is skipped.
            if (QFile(arquivo).open(QIODevice::Append)) continue;  // root writes anyway
        }
        auto leitor = abrirArquivo(arquivo, QStringLiteral("segredo"), erro, opcoes);
        ASSERT_TRUE(leitor) << c.caso << " " << erro.descricao.toStdString();
        auto rs = leitor->abrirConsulta(QStringLiteral("SELECT * FROM LOCAIS"), {}, erro);
        ASSERT_TRUE(rs) << c.caso;  // reading still works
        ASSERT_FALSE(rs->Edit());
        ASSERT_FALSE(rs->definir(QStringLiteral("PASTA"), QStringLiteral("/nova")));
        const Erro e = rs->Update();
        EXPECT_EQ(e.numero, kSomenteLeitura) << c.caso;
        EXPECT_TRUE(e.descricao.contains(QStringLiteral("somente leitura")))
            << e.descricao.toStdString();
        EXPECT_FALSE(e.descricao.contains(QStringLiteral("readonly"), Qt::CaseInsensitive))
            << e.descricao.toStdString();
        // Owner read and write are restored so the next row and the fixture can use the file.
        QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST_F(Motor, LockFileTellsWhoHasTheFileOpenAndExclusiveOpeningIsAlone) {
    // arquivoDeBloqueio keeps the folder, upper-cases the file name, and either replaces a .mdb
    // ending with .LDB or appends .LDB. So teste.mdb gives TESTE.LDB and base.db gives
    // BASE.DB.LDB.
    const QString bloqueio = arquivoDeBloqueio(arquivo);
    EXPECT_EQ(QFileInfo(bloqueio).fileName(), QStringLiteral("TESTE.LDB"));
    EXPECT_EQ(arquivoDeBloqueio(QStringLiteral("/x/base.db")), QStringLiteral("/x/BASE.DB.LDB"));
    EXPECT_TRUE(QFileInfo::exists(bloqueio));  // the fixture's connection has it open

    // Asking for exclusive use fails with kAbertoExclusivamente while any other connection is
    // open, whether shared or exclusive. A shared request while an exclusive connection holds the
    // file fails with kArquivoEmUso instead. The lock file exists while any connection is open.
    OpcoesAbertura exclusiva;
    exclusiva.exclusivo = true;
    Erro e;
    EXPECT_FALSE(abrirArquivo(arquivo, QStringLiteral("segredo"), e, exclusiva));
    EXPECT_EQ(e.numero, kAbertoExclusivamente);
    auto segunda = abrirArquivo(arquivo, QStringLiteral("segredo"), e);  // shared with shared
    ASSERT_TRUE(segunda);
    segunda.reset();
    EXPECT_TRUE(QFileInfo::exists(bloqueio));  // the first one still has it
    banco.reset();
    EXPECT_FALSE(QFileInfo::exists(bloqueio));  // the last one out removes it

    auto sozinha = abrirArquivo(arquivo, QStringLiteral("segredo"), e, exclusiva);
    ASSERT_TRUE(sozinha) << e.descricao.toStdString();
    EXPECT_FALSE(abrirArquivo(arquivo, QStringLiteral("segredo"), e));
    EXPECT_EQ(e.numero, kArquivoEmUso);
    EXPECT_FALSE(abrirArquivo(arquivo, QStringLiteral("segredo"), e, exclusiva));
    EXPECT_EQ(e.numero, kAbertoExclusivamente);
    sozinha.reset();
    EXPECT_TRUE(abrirArquivo(arquivo, QStringLiteral("segredo"), e));
}

// On the fixture's shared connection trocarSenha is refused with kSenhaEmBancoCompartilhado, so
// that connection is closed and an exclusive one opened. A wrong old password gives
// kSenhaInvalida. After the change only the new password opens the file.
TEST_F(Motor, PasswordChangesOnlyOnAnExclusiveOpeningWithTheOldPassword) {
    EXPECT_EQ(banco->trocarSenha(QStringLiteral("segredo"), QStringLiteral("nova")).numero,
              kSenhaEmBancoCompartilhado);
    banco.reset();
    OpcoesAbertura exclusiva;
    exclusiva.exclusivo = true;
    Erro e;
    auto sozinha = abrirArquivo(arquivo, QStringLiteral("segredo"), e, exclusiva);
    ASSERT_TRUE(sozinha);
    EXPECT_EQ(sozinha->trocarSenha(QStringLiteral("errada"), QStringLiteral("nova")).numero,
              kSenhaInvalida);
    ASSERT_FALSE(sozinha->trocarSenha(QStringLiteral("segredo"), QStringLiteral("nova")));
    sozinha.reset();
    EXPECT_FALSE(abrirArquivo(arquivo, QStringLiteral("segredo"), e));
    EXPECT_EQ(e.numero, kSenhaInvalida);
    auto nova = abrirArquivo(arquivo, QStringLiteral("nova"), e);
    ASSERT_TRUE(nova);
    Resultado r;
    ASSERT_FALSE(nova->consultar(QStringLiteral("SELECT count(*) FROM LOCAIS"), {}, r));
    EXPECT_EQ(r.linhas.at(0).at(0).toInt(), 4);  // the data stays
}

// registrosAfetados reports the last statement's count: two rows have PROG 0. errosDoMotor is
// empty after a success.
TEST_F(Motor, FailuresFillTheEngineErrorListAndRowCounts) {
    ASSERT_FALSE(banco->executar(QStringLiteral("UPDATE LOCAIS SET PROG = 9 WHERE PROG = 0"), {}));
    EXPECT_EQ(banco->registrosAfetados(), 2);
    EXPECT_TRUE(banco->errosDoMotor().empty());
    // Two rows with PROG 1 break the unique index on ESCOLHAS. The engine list then holds exactly
    // one entry, matching the returned Erro in number and text, and the row count drops to 0.
    const Erro e =
        banco->executar(QStringLiteral("INSERT INTO ESCOLHAS VALUES (1, 0), (1, 0)"), {});
    EXPECT_EQ(e.numero, kChaveDuplicada);
    ASSERT_EQ(banco->errosDoMotor().size(), 1u);
    EXPECT_EQ(banco->errosDoMotor().front().numero, kChaveDuplicada);
    EXPECT_EQ(banco->errosDoMotor().front().descricao, e.descricao);
    EXPECT_EQ(banco->registrosAfetados(), 0);
}

// One statement per command on a file: a second one after it is refused with nothing run (as the
// old engine refused it), and a statement that changes no rows, such as one that makes a table,
// counts none, whatever the one before it counted.
TEST_F(Motor, OneStatementPerCommandAndDefinitionsCountNoRows) {
    // A CREATE TABLE right after an UPDATE of two rows reports 0, not the 2 left from before.
    ASSERT_FALSE(banco->executar(QStringLiteral("UPDATE LOCAIS SET PROG = 9 WHERE PROG = 0"), {}));
    EXPECT_EQ(banco->registrosAfetados(), 2);
    ASSERT_FALSE(banco->executar(QStringLiteral("CREATE TABLE NOVA (X INTEGER)"), {}));
    EXPECT_EQ(banco->registrosAfetados(), 0);

    const struct {
        const char* sql;
        bool aceito;
    } casos[] = {
        {"INSERT INTO NOVA VALUES (1); DROP TABLE LOCAIS", false},
        {"INSERT INTO NOVA VALUES (2);DELETE FROM NOVA", false},
        {"INSERT INTO NOVA VALUES (3) -- nota", true},
        {"INSERT INTO NOVA VALUES (4);  ", true},
        {"INSERT INTO NOVA VALUES (5); /* fim */ ;", true},
        {"INSERT INTO NOVA VALUES (6); -- it's /* not 'closed", true},
        {"INSERT INTO NOVA VALUES (7); /* -- */ 'x'", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        // Counting NOVA before and after shows whether the command ran. An accepted command adds
        // one row; a refused one adds none, so even its first INSERT did not run.
        qint64 antes = 0, depois = 0;
        motor::Resultado r;
        ASSERT_FALSE(banco->consultar(QStringLiteral("SELECT COUNT(*) FROM NOVA"), {}, r));
        antes = r.linhas.front().value(0).toLongLong();
        const Erro e = banco->executar(QString::fromLatin1(c.sql), {});
        ASSERT_FALSE(banco->consultar(QStringLiteral("SELECT COUNT(*) FROM NOVA"), {}, r));
        depois = r.linhas.front().value(0).toLongLong();
        if (c.aceito) {
            EXPECT_FALSE(e) << e.descricao.toStdString();
            EXPECT_EQ(depois, antes + 1);
        } else {
            EXPECT_EQ(e.numero, kCaracteresAposInstrucao);
            EXPECT_EQ(depois, antes);
        }
    }
    // LOCAIS still exists, so the DROP TABLE in the first case never ran.
    EXPECT_TRUE(banco->existeTabela(QStringLiteral("LOCAIS")));
}

namespace {

/// A table of n rows over several pages: N counts from 0, T is "Valor <N>" in upper case.
void encherMuitos(Banco& banco, int n) {
    // The index on T is the one the seek test chooses. BEGIN and COMMIT write all the inserts in
    // one transaction.
    ASSERT_FALSE(banco.executar(QStringLiteral("CREATE TABLE MUITOS (N INTEGER, T TEXT)"), {}));
    ASSERT_FALSE(banco.executar(QStringLiteral("CREATE INDEX ID_T ON MUITOS (T)"), {}));
    ASSERT_FALSE(banco.executar(QStringLiteral("BEGIN"), {}));
    // The number is padded to five digits with zeros, so 7 gives "VALOR 00007" and text order
    // matches N order.
    for (int i = 0; i < n; ++i)
        ASSERT_FALSE(banco.executar(QStringLiteral("INSERT INTO MUITOS VALUES (?, ?)"),
                                    {i, QStringLiteral("VALOR %1").arg(i, 5, 10, QChar(u'0'))}));
    ASSERT_FALSE(banco.executar(QStringLiteral("COMMIT"), {}));
}

}  // namespace

TEST_F(Motor, AResultReadsAPageAtATimeAndHoldsTheFileOnlyWhileRowsRemain) {
    // Two full pages plus 276 rows, so reading crosses two page boundaries and ends on a partial
    // page.
    const int n = static_cast<int>(Cursor::kLinhasPorPagina) * 2 + 276;
    encherMuitos(*banco, n);
    OpcoesAbertura opcoes;
    opcoes.esperaBloqueioMs = 200;
    // A second connection with a 200 ms lock wait. Its insert succeeds only when banco holds no
    // read lock on the file.
    auto outro = abrirArquivo(arquivo, QStringLiteral("segredo"), erro, opcoes);
    ASSERT_TRUE(outro);
    const auto gravar = [&] {
        return outro->executar(QStringLiteral("INSERT INTO LOCAIS (PROG, PASTA) VALUES (2, '/x')"),
                               {});
    };

    // A result within one page was read whole at opening: nothing stays open on the file.
    auto pequeno =
        banco->abrirCursor(QStringLiteral("SELECT N FROM MUITOS WHERE N < 10"), {}, erro);
    ASSERT_TRUE(pequeno) << erro.descricao.toStdString();
    EXPECT_FALSE(gravar());
    EXPECT_EQ(pequeno->RecordCount(), 10);

    auto cursor =
        banco->abrirCursor(QStringLiteral("SELECT N, T FROM MUITOS ORDER BY N"), {}, erro);
    ASSERT_TRUE(cursor) << erro.descricao.toStdString();
    EXPECT_EQ(cursor->colunas(), (QStringList{QStringLiteral("N"), QStringLiteral("T")}));
    EXPECT_EQ(cursor->RecordCount(), n);  // counted before the rows were all read
    std::vector<int> lidos;
    while (!cursor->Eof()) {
        lidos.push_back(cursor->valor(0).toInt());
        // Three rows into the second page the statement still has rows to read, so the write is
        // refused with kBloqueado.
        if (lidos.size() == Cursor::kLinhasPorPagina + 3) {
            // Rows remain: the statement holds the file's read lock, and a writer waits.
            EXPECT_EQ(gravar().numero, kBloqueado);
        }
        ASSERT_FALSE(cursor->MoveNext());
    }
    ASSERT_EQ(lidos.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ASSERT_EQ(lidos[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(cursor->MoveNext().numero, kSemRegistroAtual);
    EXPECT_FALSE(gravar());  // read to its end, the result holds nothing

    ASSERT_FALSE(cursor->MoveFirst());  // runs the statement again
    EXPECT_EQ(cursor->valor(1).toString(), QStringLiteral("VALOR 00000"));
    ASSERT_FALSE(cursor->MoveLast());
    EXPECT_EQ(cursor->valor(0).toInt(), n - 1);
    // A two-column result has no column 2. valor gives an invalid QVariant for it rather than an
    // error.
    EXPECT_EQ(cursor->valor(2).isValid(), false);
    EXPECT_EQ(cursor->RecordCount(), n);

    // The database closed under a cursor that still has rows to read: its next page fails.
    ASSERT_FALSE(cursor->MoveFirst());
    // After MoveFirst and kLinhasPorPagina - 1 steps, the cursor is on the last row of the first
    // page. The next MoveNext needs a page that can no longer be read once banco is gone, and the
    // write afterwards succeeds.
    for (std::size_t i = 0; i + 1 < Cursor::kLinhasPorPagina; ++i) ASSERT_FALSE(cursor->MoveNext());
    banco.reset();
    EXPECT_EQ(cursor->MoveNext().numero, kObjetoNaoMaisDefinido);
    EXPECT_FALSE(gravar());
}

TEST_F(Motor, ASetOfManyRowsKeepsOnlyItsKeysAndSeeksThroughTheIndex) {
    // Three full pages. Rows were inserted in N order, so table position and N agree, which is
    // what the seek cases check.
    const int n = static_cast<int>(Cursor::kLinhasPorPagina) * 3;
    encherMuitos(*banco, n);
    auto tabela = banco->abrirTabela(QStringLiteral("MUITOS"), erro);
    ASSERT_TRUE(tabela) << erro.descricao.toStdString();
    EXPECT_EQ(tabela->RecordCount(), n);
    ASSERT_FALSE(tabela->definirIndice(QStringLiteral("ID_T")));

    const struct {
        QVariant chave;
        int n;  // -1: no match
    } casos[] =
        {
            {QStringLiteral("VALOR 01234"), 1234},
            {QStringLiteral("valor 00007"), 7},  // case ignored, as the old engine compared texts
            {QStringLiteral("Valor 01535"), 1535},
            {QStringLiteral("VALOR 9"), -1},
            {QVariant(), -1},
        };
    // Seek returns no error even when nothing matches; the outcome shows only in NoMatch. "VALOR
    // 9" is not a whole key, and a null key matches nothing.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chave.toString().toStdString());
        ASSERT_FALSE(tabela->Seek({c.chave}));
        EXPECT_EQ(tabela->NoMatch(), c.n < 0);
        if (c.n < 0) continue;
        EXPECT_EQ(tabela->AbsolutePosition(), c.n);
        EXPECT_EQ(tabela->campo(QStringLiteral("N")).toInt(), c.n);
    }

    // Backward over pages: every row's values are its own.
    ASSERT_FALSE(tabela->MoveLast());
    // Walking backward from the last row crosses every page boundary. Each row's N must equal its
    // position, and the walk ends at Bof.
    for (int i = n - 1; i >= 0; --i, (void)tabela->MovePrevious())
        ASSERT_EQ(tabela->campo(QStringLiteral("N")).toInt(), i);
    EXPECT_TRUE(tabela->Bof());

    // Another user's work: a row added later is found by a seek; a row deleted before its page
    // was read answers as deleted, and the values of a changed one are read as they are now.
    auto outro = abrirArquivo(arquivo, QStringLiteral("segredo"), erro);
    ASSERT_TRUE(outro);
    // The row is added by the second connection after the table was opened. A seek on "novo" still
    // finds it, with case ignored.
    ASSERT_FALSE(outro->executar(QStringLiteral("INSERT INTO MUITOS VALUES (-1, 'NOVO')"), {}));
    ASSERT_FALSE(tabela->Seek({QStringLiteral("novo")}));
    EXPECT_FALSE(tabela->NoMatch());
    EXPECT_EQ(tabela->campo(QStringLiteral("N")).toInt(), -1);
    // Rows 1100 and 1101 follow the seek target 1099 in T order. Stepping from 1099 reaches 1100,
    // now deleted, then 1101, whose N now reads -2.
    ASSERT_FALSE(outro->executar(QStringLiteral("DELETE FROM MUITOS WHERE N = 1100"), {}));
    ASSERT_FALSE(outro->executar(QStringLiteral("UPDATE MUITOS SET N = -2 WHERE N = 1101"), {}));
    ASSERT_FALSE(tabela->Seek({QStringLiteral("VALOR 01099")}));
    ASSERT_FALSE(tabela->MoveNext());
    Erro e;
    (void)tabela->campo(QStringLiteral("N"), &e);
    EXPECT_EQ(e.numero, kRegistroExcluido);
    ASSERT_FALSE(tabela->MoveNext());
    EXPECT_EQ(tabela->campo(QStringLiteral("N")).toInt(), -2);
}
