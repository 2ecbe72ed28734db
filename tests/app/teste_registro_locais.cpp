// The location form's record logic on a real database and real folders holding real files:
// modes, position, validation, the questions and the failures.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "app/RegistroLocais.h"
#include "engine/Banco.h"
#include "registry/BancoUpdater.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QSignalSpy>

using namespace vvz;
using namespace vvz::teste;

namespace {

// Tests RegistroLocais, the record form over TABELA_LOCAIS, on a base created in a temporary
// folder that is also the current directory. pasta makes folders with or without an executable.
// gravar types a program and a folder and runs the save command. linhas reads the stored rows back
// through a separate connection, and textos lists the captured messages. Each test opens the form
// with pSetarBanco, answers its questions in advance with interacao.responder, and checks mode,
// position, fields, messages and rows.
const QString kNaoExiste = QStringLiteral("Não existe este programa no local informado!");
// Tests compare whole messages against these texts, so any change in the form's wording must be
// matched here.
const QString kDuplicado = QStringLiteral("Este local já foi informado para este programa!");
const QString kPergunta = QStringLiteral("O registro atual foi Alterado. Deseja gravá-lo ?");
const QString kDeletar = QStringLiteral("Deseja deletar o registro selecionado ?");

// Every test starts from a newly created base with no location rows.
class FichaDeLocais : public ::testing::Test, protected AmbienteDeTeste {
protected:
    // SetUp only creates the base. The form opens it when a test calls pSetarBanco, so a test can
    // still change the ini or remove the file before that.
    void SetUp() override { criarBase(dir.path()); }

    /// A folder under the start folder holding the named executable (none when "").
    QString pasta(const QString& nome, const QString& executavel = {}) {
        // mkpath creates missing parents, so a nested name like "l/xxx/..." works. An existing
        // folder is kept, which lets a later call add a second executable to it.
        QDir(dir.path()).mkpath(nome);
        if (!executavel.isEmpty()) escrever(em(nome + QLatin1Char('/') + executavel), "MZ");
        // The path comes back without a trailing separator, so tests can see the separator the
        // form adds when it saves.
        return em(nome);
    }

    /// The rows as stored, in code order: "code program folder".
    QStringList linhas() {
        Erro erro;
        // A connection apart from the form's shows what was committed rather than what the form
        // displays.
        auto banco = abrirBancoUpdater(amb.config, erro);
        EXPECT_TRUE(banco) << erro.descricao.toStdString();
        motor::Resultado r;
        // ORDER BY LOC_COD makes the list comparable with literal expectations such as "2 3
        // <folder>/".
        banco->consultar(QStringLiteral("SELECT LOC_COD, LOC_PROGRAMA, LOC_LOCAL FROM "
                                        "TABELA_LOCAIS ORDER BY LOC_COD"),
                         {}, r);
        QStringList l;
        for (const auto& v : r.linhas)
            l << QStringLiteral("%1 %2 %3").arg(v[0].toString(), v[1].toString(), v[2].toString());
        return l;
    }

    QStringList textos() const {
        QStringList r;
        for (const auto& m : interacao.mensagens) r << m.texto;
        return r;
    }

    /// Types a location into the form and saves it; the messages it gave.
    QStringList gravar(int programa, const QString& local) {
        // Old messages are cleared first, so the returned list holds only what this save produced.
        interacao.mensagens.clear();
        ficha.definirPrograma(programa);
        ficha.definirLocal(local);
        ficha.executarComando(kComandoGravar);
        return textos();
    }

    // atual is declared before ficha, so the current directory is set before the form is built and
    // restored only after it is destroyed.
    PastaAtual atual{dir.path()};
    // The form shares amb, so its messages land in interacao and its change flag in amb.estado,
    // where the tests read them.
    RegistroLocais ficha{amb};
};

TEST_F(FichaDeLocais, EmptyTableOpensInInsertModeWithMagnusChosen) {
    // The spy is attached before pSetarBanco to catch the focus request made when the form opens
    // in insert mode.
    QSignalSpy foco(&ficha, &RegistroLocais::focoPedido);
    ASSERT_TRUE(ficha.pSetarBanco());
    EXPECT_TRUE(ficha.aberta());
    EXPECT_TRUE(ficha.emInclusao());
    // With no rows there is nothing to move between or delete, so New, Delete and the navigation
    // bar are all off.
    EXPECT_FALSE(ficha.novoDisponivel());
    EXPECT_FALSE(ficha.deletarDisponivel());
    EXPECT_FALSE(ficha.barraHabilitada());
    EXPECT_EQ(ficha.mostrador(), QStringLiteral(" Inclusão"));
    EXPECT_EQ(ficha.programa(), 0);
    EXPECT_EQ(ficha.local(), QString());
    EXPECT_EQ(ficha.codigo(), QString());
    EXPECT_FALSE(ficha.alterado());
    EXPECT_EQ(ficha.total(), 0);
    ASSERT_GE(foco.count(), 1);
    // Focus goes to the program combo, whose index 0 is the first of the four items, Magnus.
    EXPECT_EQ(foco.last().at(0).toString(), RegistroLocais::cbPrograma);
    EXPECT_EQ(RegistroLocais::itensPrograma(),
              (QStringList{QStringLiteral("Magnus"), QStringLiteral("TRM"), QStringLiteral("BLC"),
                           QStringLiteral("Oficina")}));

    // Save without any change does nothing and says nothing.
    EXPECT_FALSE(ficha.pGravarRegistro());
    EXPECT_TRUE(interacao.mensagens.empty());
    EXPECT_TRUE(linhas().isEmpty());
}

TEST_F(FichaDeLocais, RefusedInputGivesTheMessagesInOrderAndSavesNothing) {
    // Across these tests program 0 pairs with TALVO.EXE, 1 with TRM.EXE, 2 with BLC.EXE and 3 with
    // TALVOOF.EXE. magnus holds TALVO.EXE; vazia holds nothing.
    const QString magnus = pasta(QStringLiteral("magnus"), QStringLiteral("TALVO.EXE"));
    const QString vazia = pasta(QStringLiteral("vazia"));
    const QString sep = QDir::separator();
    struct Caso {
        const char* nome;
        int programa;
        QString local;
        QStringList mensagens;
        QString localDepois;
    };
    // Program -1 means no program chosen. With a valid folder it gives both the program message
    // and the not-found message. With no folder it gives only the program message, and the
    // empty-folder message does not follow it.
    const Caso casos[] = {
        {"no program",
         -1,
         magnus,
         {QStringLiteral("Informe qual o programa usado!"), kNaoExiste},
         magnus + sep},
        // One message for a folder not given, and the box as the operator left it.
        {"empty folder",
         0,
         QString(),
         {QStringLiteral("O campo Local não pode estar vazio!")},
         QString()},
        {"blank folder",
         0,
         QStringLiteral("  "),
         {QStringLiteral("O campo Local não pode estar vazio!")},
         QStringLiteral("  ")},
        {"no program and no folder",
         -1,
         QString(),
         {QStringLiteral("Informe qual o programa usado!")},
         QString()},
        {"folder without the executable", 0, vazia, {kNaoExiste}, vazia + sep},
        {"another program's folder", 1, magnus, {kNaoExiste}, magnus + sep},
        {"folder that does not exist",
         0,
         em(QStringLiteral("falta")),
         {kNaoExiste},
         em(QStringLiteral("falta")) + sep},
    };
    ASSERT_TRUE(ficha.pSetarBanco());
    for (const Caso& c : casos) {
        // The loop reuses one form, so each failure is tagged with its case name.
        SCOPED_TRACE(c.nome);
        // gravar overwrites both fields each time, so one case's input does not carry into the
        // next.
        EXPECT_EQ(gravar(c.programa, c.local), c.mensagens);
        // Every refusal is an error box, never a question.
        for (const auto& m : interacao.mensagens) EXPECT_EQ(m.icone, Icone::erro);
        // Everything stays as typed, but for the separator the check appended to a folder.
        EXPECT_EQ(ficha.local(), c.localDepois);
        EXPECT_EQ(ficha.programa(), c.programa);
        EXPECT_TRUE(ficha.alterado());
        // A refused save keeps the edit pending and leaves the form in insert mode.
        EXPECT_TRUE(ficha.emInclusao());
    }
    EXPECT_TRUE(linhas().isEmpty());
    // No row reached the table, so the change flag stays false.
    EXPECT_FALSE(amb.estado.LocaisAlterados);
}

TEST_F(FichaDeLocais, SavesInInsertModeWithTheSeparatorAndStaysThere) {
    // The executable is found whatever the case of its name.
    const QString magnus = pasta(QStringLiteral("magnus"), QStringLiteral("Talvo.exe"));
    const QString oficina = pasta(QStringLiteral("oficina"), QStringLiteral("TALVOOF.EXE"));
    const QString sep = QDir::separator();
    ASSERT_TRUE(ficha.pSetarBanco());

    // The first row gets code 1 and is stored with a trailing separator, although it was typed
    // without one.
    EXPECT_TRUE(gravar(0, magnus).isEmpty());
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("1 0 ") + magnus + sep});
    EXPECT_TRUE(amb.estado.LocaisAlterados);
    // ultimoGravado exposes the row just written: its code and its stored folder.
    ASSERT_TRUE(ficha.ultimoGravado());
    EXPECT_EQ(ficha.ultimoGravado()->codigo, 1);
    EXPECT_EQ(ficha.ultimoGravado()->local, magnus + sep);
    // Ready for the next location: insert mode, cleared fields, nothing pending.
    EXPECT_TRUE(ficha.emInclusao());
    EXPECT_EQ(ficha.mostrador(), QStringLiteral(" Inclusão"));
    EXPECT_EQ(ficha.local(), QString());
    EXPECT_EQ(ficha.programa(), 0);
    EXPECT_FALSE(ficha.alterado());
    EXPECT_EQ(ficha.total(), 1);

    // A second save adds a second row; the same folder for another program is no duplicate.
    EXPECT_TRUE(gravar(3, oficina + sep).isEmpty());
    // Adding the program 3 executable to the magnus folder lets that same folder also pass the
    // program 3 check.
    pasta(QStringLiteral("magnus"), QStringLiteral("TALVOOF.EXE"));
    EXPECT_TRUE(gravar(3, magnus).isEmpty());
    // total counts the rows saved while still in insert mode.
    EXPECT_EQ(ficha.total(), 3);
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("1 0 ") + magnus + sep,
                                     QStringLiteral("2 3 ") + oficina + sep,
                                     QStringLiteral("3 3 ") + magnus + sep}));
}

TEST_F(FichaDeLocais, TheSameFolderTwiceIsRefusedInAnyCaseAndWithAnApostrophe) {
    const QString sep = QDir::separator();
    const QString magnus = pasta(QStringLiteral("Magnus"), QStringLiteral("TALVO.EXE"));
    // The folder name has an apostrophe and an accented letter, and the duplicate check must still
    // match it.
    const QString apostrofo = pasta(QStringLiteral("d'Ávila"), QStringLiteral("TALVO.EXE"));
    ASSERT_TRUE(ficha.pSetarBanco());
    EXPECT_TRUE(gravar(0, magnus).isEmpty());
    EXPECT_TRUE(gravar(0, apostrofo).isEmpty());

    // These are variants of the two stored folders: bare, with a separator, in other cases and
    // with a slash. Only kDuplicado is expected, even for upper-case spellings that may name no
    // folder on a case-sensitive file system.
    const QString repetidos[] = {magnus,
                                 magnus + sep,
                                 em(QStringLiteral("MAGNUS")),
                                 em(QStringLiteral("magnus/")),
                                 apostrofo,
                                 em(QStringLiteral("D'ÁVILA"))};
    for (const QString& r : repetidos) {
        SCOPED_TRACE(r.toStdString());
        EXPECT_EQ(gravar(0, r), QStringList{kDuplicado});
    }
    EXPECT_EQ(linhas().size(), 2);

    // Re-saving an existing row over itself is no duplicate.
    ficha.pCancelarOperacao();
    ASSERT_FALSE(ficha.emInclusao());
    ASSERT_EQ(ficha.codigo(), QStringLiteral("1"));
    EXPECT_TRUE(gravar(0, ficha.local()).isEmpty());
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("1 0 ") + magnus + sep,
                                     QStringLiteral("2 0 ") + apostrofo + sep}));
}

// Three rows of program 1 with codes 1 to 3, in folders a, b and c, each holding TRM.EXE. locais
// keeps their paths with the trailing separator, as stored.
class FichaComTresLinhas : public FichaDeLocais {
protected:
    void SetUp() override {
        FichaDeLocais::SetUp();
        for (const char* nome : {"a", "b", "c"})
            locais << pasta(QString::fromLatin1(nome), QStringLiteral("TRM.EXE")) +
                          QDir::separator();
        // The rows are registered before pSetarBanco, so the form loads all three when it opens.
        registrarLocais(dir.path(), {{1, locais[0]}, {1, locais[1]}, {1, locais[2]}});
        ASSERT_TRUE(ficha.pSetarBanco());
    }
    QStringList locais;
};

TEST_F(FichaComTresLinhas, BrowsesByPlainPositions) {
    EXPECT_FALSE(ficha.emInclusao());
    EXPECT_TRUE(ficha.novoDisponivel());
    EXPECT_TRUE(ficha.barraHabilitada());
    EXPECT_EQ(ficha.total(), 3);
    // posicao is zero-based while the display is one-based: position 0 shows "Registro 1/3".
    EXPECT_EQ(ficha.posicao(), 0);
    EXPECT_EQ(ficha.mostrador(), QStringLiteral(" Registro 1/3"));
    EXPECT_EQ(ficha.local(), locais[0]);
    EXPECT_EQ(ficha.programa(), 1);
    EXPECT_EQ(ficha.codigo(), QStringLiteral("1"));

    EXPECT_TRUE(ficha.mudarPosicao(2));
    EXPECT_EQ(ficha.mostrador(), QStringLiteral(" Registro 3/3"));
    EXPECT_EQ(ficha.local(), locais[2]);
    EXPECT_EQ(ficha.codigo(), QStringLiteral("3"));
    // Positions 3 and -1 lie outside three rows; both are refused and the position stays at 2.
    EXPECT_FALSE(ficha.mudarPosicao(3));
    EXPECT_FALSE(ficha.mudarPosicao(-1));
    EXPECT_EQ(ficha.posicao(), 2);
    // fIrParaCodigo looks up the stored code, so code 2 lands on position 1. The unknown code 9
    // returns false and leaves position 1 in place.
    EXPECT_TRUE(ficha.fIrParaCodigo(2));
    EXPECT_EQ(ficha.mostrador(), QStringLiteral(" Registro 2/3"));
    EXPECT_FALSE(ficha.fIrParaCodigo(9));
    EXPECT_EQ(ficha.posicao(), 1);
    EXPECT_TRUE(interacao.mensagens.empty());
}

TEST_F(FichaComTresLinhas, MovingWithUnsavedChangesAsks) {
    // No: the move happens and the input is left behind.
    ficha.definirLocal(QStringLiteral("/outro"));
    // The answer is set before the call that asks the question.
    interacao.responder(Escolha::nao);
    EXPECT_TRUE(ficha.mudarPosicao(1));
    EXPECT_EQ(textos(), QStringList{kPergunta});
    EXPECT_EQ(interacao.mensagens.front().icone, Icone::pergunta);
    EXPECT_EQ(interacao.mensagens.front().botoes, Botoes::simNao);
    EXPECT_EQ(ficha.local(), locais[1]);
    // Answering no drops the edit: the next row shows its stored folder and nothing is pending.
    EXPECT_FALSE(ficha.alterado());

    // Yes with input that is refused: the form stays on the row with the input.
    interacao.mensagens.clear();
    ficha.definirLocal(em(QStringLiteral("falta")));
    interacao.responder(Escolha::sim);
    // Answering yes tries the save first. The save is refused, so mudarPosicao returns false and
    // the position stays at 1.
    EXPECT_FALSE(ficha.mudarPosicao(2));
    EXPECT_EQ(textos(), (QStringList{kPergunta, kNaoExiste}));
    EXPECT_EQ(ficha.posicao(), 1);
    EXPECT_FALSE(ficha.podeProsseguir());
    EXPECT_EQ(ficha.local(), em(QStringLiteral("falta")) + QDir::separator());

    // The same question on New: refused, it stays on the row instead of inserting.
    interacao.responder(Escolha::sim);
    // New asks the same question; after another refused save the form stays in browsing mode.
    ficha.executarComando(kComandoNovo);
    EXPECT_FALSE(ficha.emInclusao());

    // Yes with valid input: saved, then moved.
    interacao.mensagens.clear();
    const QString novo = pasta(QStringLiteral("d"), QStringLiteral("BLC.EXE"));
    // Program 2 with BLC.EXE is a valid pair, so yes saves over the row at position 1 (code 2) and
    // then moves.
    ficha.definirPrograma(2);
    ficha.definirLocal(novo);
    interacao.responder(Escolha::sim);
    EXPECT_TRUE(ficha.mudarPosicao(2));
    EXPECT_EQ(textos(), QStringList{kPergunta});
    EXPECT_EQ(ficha.posicao(), 2);
    EXPECT_TRUE(amb.estado.LocaisAlterados);
    EXPECT_EQ(linhas()[1], QStringLiteral("2 2 ") + novo + QDir::separator());
    // Row 1 is unchanged, so the save went to the shown row only.
    EXPECT_EQ(linhas()[0], QStringLiteral("1 1 ") + locais[0]);
}

TEST_F(FichaComTresLinhas, DeleteAsksFirstAndShowsTheFirstRowAfter) {
    ASSERT_TRUE(ficha.mudarPosicao(1));
    interacao.responder(Escolha::nao);
    // Answering no cancels the delete: false is returned, and the table and the change flag are
    // untouched.
    EXPECT_FALSE(ficha.pDeletarRegistro());
    EXPECT_EQ(textos(), QStringList{kDeletar});
    EXPECT_EQ(interacao.mensagens.front().icone, Icone::pergunta);
    EXPECT_EQ(linhas().size(), 3);
    EXPECT_FALSE(amb.estado.LocaisAlterados);

    interacao.responder(Escolha::sim);
    ficha.executarComando(kComandoDeletar);
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("1 1 ") + locais[0],
                                     QStringLiteral("3 1 ") + locais[2]}));
    EXPECT_TRUE(amb.estado.LocaisAlterados);
    // After code 2 is deleted the form shows the first remaining row, not the next one after it.
    EXPECT_EQ(ficha.mostrador(), QStringLiteral(" Registro 1/2"));
    EXPECT_EQ(ficha.codigo(), QStringLiteral("1"));

    // Deleting the last rows ends in insert mode.
    interacao.responder(Escolha::sim);
    // Each of the two remaining deletes asks its own question; together they empty the table.
    EXPECT_TRUE(ficha.pDeletarRegistro());
    interacao.responder(Escolha::sim);
    EXPECT_TRUE(ficha.pDeletarRegistro());
    EXPECT_TRUE(linhas().isEmpty());
    EXPECT_TRUE(ficha.emInclusao());
    EXPECT_EQ(ficha.mostrador(), QStringLiteral(" Inclusão"));
    // Delete is withdrawn in insert mode: no question.
    interacao.mensagens.clear();
    // In insert mode there is no row to delete, so false is returned without asking.
    EXPECT_FALSE(ficha.pDeletarRegistro());
    EXPECT_TRUE(interacao.mensagens.empty());
}

TEST_F(FichaComTresLinhas, CancelDiscardsTheInputAndReturnsToTheRow) {
    ASSERT_TRUE(ficha.mudarPosicao(2));
    ficha.definirLocal(QStringLiteral("/outro"));
    // Cancel in browsing mode reloads the shown row's stored values.
    ficha.executarComando(kComandoCancelar);
    EXPECT_EQ(ficha.local(), locais[2]);
    EXPECT_FALSE(ficha.alterado());

    // From insert mode back to the row shown before New, without a question.
    ficha.executarComando(kComandoNovo);
    ASSERT_TRUE(ficha.emInclusao());
    ficha.definirLocal(QStringLiteral("/outro"));
    // Cancelling insert mode returns to position 2, held before New, without asking, even though a
    // folder was typed.
    ficha.pCancelarOperacao();
    EXPECT_TRUE(interacao.mensagens.empty());
    EXPECT_FALSE(ficha.emInclusao());
    EXPECT_TRUE(ficha.novoDisponivel());
    EXPECT_EQ(ficha.posicao(), 2);
    EXPECT_EQ(ficha.mostrador(), QStringLiteral(" Registro 3/3"));
    EXPECT_EQ(ficha.local(), locais[2]);
    EXPECT_FALSE(ficha.alterado());

    // Rows saved in insert mode count when it is cancelled.
    ficha.executarComando(kComandoNovo);
    const QString d = pasta(QStringLiteral("d"), QStringLiteral("TALVO.EXE"));
    // Saving in insert mode adds row 4 and stays in insert mode.
    EXPECT_TRUE(gravar(0, d).isEmpty());
    ficha.pCancelarOperacao();
    // Cancel returns to position 2, and the total now includes the new row: 3/4.
    EXPECT_EQ(ficha.mostrador(), QStringLiteral(" Registro 3/4"));
    EXPECT_TRUE(ficha.mudarPosicao(3));
    EXPECT_EQ(ficha.local(), d + QDir::separator());
}

TEST_F(FichaDeLocais, CancelOnAnEmptyTableStaysInInsertMode) {
    ASSERT_TRUE(ficha.pSetarBanco());
    ficha.definirLocal(QStringLiteral("/outro"));
    // With no rows there is no row to return to, so cancel only clears the input and stays in
    // insert mode.
    ficha.pCancelarOperacao();
    EXPECT_TRUE(ficha.emInclusao());
    EXPECT_EQ(ficha.local(), QString());
    EXPECT_FALSE(ficha.alterado());
    EXPECT_TRUE(interacao.mensagens.empty());
}

TEST_F(FichaComTresLinhas, AFailedSaveLeavesNoPendingEdit) {
    // A real folder whose path is longer than the field holds.
    QString longa = QStringLiteral("l");
    // "l" plus three segments of a slash and 100 'x' is 1 + 3 × 101 = 304 characters before the
    // temporary folder is prefixed.
    for (int i = 0; i < 3; ++i) longa += QLatin1Char('/') + QString(100, QLatin1Char('x'));
    const QString pastaLonga = pasta(longa, QStringLiteral("TRM.EXE"));

    ficha.definirLocal(pastaLonga);
    // The folder and its TRM.EXE exist, so validation passes and it is the database write that
    // fails.
    EXPECT_FALSE(ficha.pGravarRegistro());
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_TRUE(interacao.mensagens.front().texto.startsWith(QStringLiteral("Ocorreu o erro ")));
    EXPECT_TRUE(
        interacao.mensagens.front().texto.endsWith(QStringLiteral(" e a operação será cancelada!")))
        << interacao.mensagens.front().texto.toStdString();
    EXPECT_EQ(interacao.mensagens.front().icone, Icone::erro);
    EXPECT_FALSE(ficha.podeProsseguir());
    // After the write error the edit stays pending and row 1 keeps its stored folder.
    EXPECT_TRUE(ficha.alterado());
    EXPECT_EQ(linhas()[0], QStringLiteral("1 1 ") + locais[0]);

    // Leaving the input behind, the next row shows its own values, and saves as itself.
    interacao.responder(Escolha::nao);
    // Answering no abandons the failed input; position 1 shows row 2's own values.
    ASSERT_TRUE(ficha.mudarPosicao(1));
    EXPECT_EQ(ficha.local(), locais[1]);
    EXPECT_EQ(ficha.codigo(), QStringLiteral("2"));
    const QString e = pasta(QStringLiteral("e"), QStringLiteral("TRM.EXE"));
    // The save updates row 2 in place, not row 1, where the failure happened.
    EXPECT_EQ(gravar(1, e).size(), 0);
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("1 1 ") + locais[0],
                                     QStringLiteral("2 1 ") + e + QDir::separator(),
                                     QStringLiteral("3 1 ") + locais[2]}));

    // In insert mode the same failure adds nothing, and the next save adds one row.
    ficha.executarComando(kComandoNovo);
    // One error message and a total still at 3: the failed insert left no row.
    EXPECT_EQ(gravar(1, pastaLonga).size(), 1);
    EXPECT_EQ(ficha.total(), 3);
    const QString f = pasta(QStringLiteral("f"), QStringLiteral("TRM.EXE"));
    EXPECT_TRUE(gravar(1, f).isEmpty());
    EXPECT_EQ(ficha.total(), 4);
    EXPECT_EQ(linhas().size(), 4);
}

TEST_F(FichaComTresLinhas, ClosingAsksAboutUnsavedChanges) {
    ficha.definirLocal(em(QStringLiteral("falta")));
    // Yes tries to save a folder that does not exist. The save fails, so closing is refused and
    // the form stays open.
    interacao.responder(Escolha::sim);
    EXPECT_FALSE(ficha.fPodeFechar());
    EXPECT_TRUE(ficha.aberta());
    // No drops the edit, so the form closes without writing anything.
    interacao.responder(Escolha::nao);
    EXPECT_TRUE(ficha.fPodeFechar());
    EXPECT_FALSE(ficha.aberta());
    EXPECT_EQ(linhas().size(), 3);
}

TEST_F(FichaDeLocais, ADatabaseThatCannotBeOpenedClosesTheForm) {
    struct Caso {
        const char* nome;
        QByteArray ini;
        QString inicio;
    };
    // The two failures differ only in the code at the start of the message.
    const Caso casos[] = {
        {"missing file", {}, QStringLiteral("Ocorreu o erro 3024 - ")},
        {"wrong password", "[Base]\nSenha=errada\n", QStringLiteral("Ocorreu o erro 3031 - ")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // An empty ini marks the missing-file case, which removes the base created by SetUp. The
        // other case rebuilds the base and writes the ini beside it.
        if (c.ini.isEmpty())
            QFile::remove(em(nomeArquivoBanco()));
        else {
            criarBase(dir.path());
            escrever(em(QStringLiteral("Vuveruzarav.ini")), c.ini);
        }
        // The configuration is reloaded so the form built next reads the new ini.
        amb.config = Configuracao::carregar(dir.path());
        interacao.mensagens.clear();
        RegistroLocais f(amb);
        QSignalSpy fechar(&f, &RegistroLocais::fechamentoPedido);
        EXPECT_FALSE(f.pSetarBanco());
        EXPECT_FALSE(f.aberta());
        // A form that cannot open asks to be closed exactly once.
        EXPECT_EQ(fechar.count(), 1);
        ASSERT_EQ(interacao.mensagens.size(), 1u);
        EXPECT_TRUE(interacao.mensagens.front().texto.startsWith(c.inicio))
            << interacao.mensagens.front().texto.toStdString();
        // Nothing to do without the database, and nothing to ask on closing.
        f.definirLocal(QStringLiteral("/x"));
        EXPECT_FALSE(f.pGravarRegistro());
        // Without a database, save does nothing and closing asks nothing; the opening message
        // stays the only one.
        EXPECT_TRUE(f.fPodeFechar());
        EXPECT_EQ(interacao.mensagens.size(), 1u);
    }
}

TEST_F(FichaDeLocais, FolderPicker) {
    ASSERT_TRUE(ficha.pSetarBanco());
    const QString existe = pasta(QStringLiteral("escolhida"));
    const QString sep = QDir::separator();

    // A blank answer stands for a cancelled dialog and leaves the field as it was.
    interacao.responderPasta(QStringLiteral("  "));  // cancelled
    ficha.definirLocal(QStringLiteral("antes"));
    ficha.pSelecionarPasta();
    EXPECT_EQ(ficha.local(), QStringLiteral("antes"));

    interacao.responderPasta(existe);
    ficha.pSelecionarPasta();
    // An existing folder is taken with a separator added and marks the form as changed, without
    // any message.
    EXPECT_EQ(ficha.local(), existe + sep);
    EXPECT_TRUE(ficha.alterado());
    EXPECT_TRUE(interacao.mensagens.empty());

    interacao.responderPasta(em(QStringLiteral("falta")));
    ficha.pSelecionarPasta();
    // A folder that does not exist gives one error and clears the field.
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Caminho incorreto!")});
    EXPECT_EQ(interacao.mensagens.front().icone, Icone::erro);
    EXPECT_EQ(ficha.local(), QString());
}

TEST_F(FichaDeLocais, PositionsGoPastSixteenBits) {
    const QString a = pasta(QStringLiteral("a"), QStringLiteral("TALVO.EXE")) + QDir::separator();
    // 70000 rows, above 65535, all program 0 in the same folder.
    std::vector<std::pair<int, QString>> muitos(70000, {0, a});
    registrarLocais(dir.path(), muitos);
    ASSERT_TRUE(ficha.pSetarBanco());
    EXPECT_EQ(ficha.total(), 70000);
    // Position 69999 shows 70000/70000 and code 70000, so neither positions nor codes wrap at 16
    // bits.
    EXPECT_TRUE(ficha.mudarPosicao(69999));
    EXPECT_EQ(ficha.mostrador(), QStringLiteral(" Registro 70000/70000"));
    EXPECT_EQ(ficha.codigo(), QStringLiteral("70000"));
}

}  // namespace

namespace {

TEST_F(FichaComTresLinhas, ARowAnotherUserDeletedIsReportedAndLeavesTheSet) {
    // Rows are deleted through a separate connection, so the form's loaded set still holds them.
    auto apagarPorFora = [this](int codigo) {
        Erro erro;
        auto banco = abrirBancoUpdater(amb.config, erro);
        ASSERT_TRUE(banco);
        // The ASSERT expects executar to report no error.
        ASSERT_FALSE(banco->executar(QStringLiteral("DELETE FROM TABELA_LOCAIS WHERE LOC_COD = ?"),
                                     {codigo}));
    };
    const QString texto = QStringLiteral("Ocorreu o erro 3167 e a operação será cancelada!");

    // Delete: the message once, then the rows that are left.
    ASSERT_TRUE(ficha.mudarPosicao(1));
    apagarPorFora(2);
    interacao.responder(Escolha::sim);
    // The question comes first; the delete of a row already gone then fails with the message.
    EXPECT_FALSE(ficha.pDeletarRegistro());
    EXPECT_EQ(textos(), (QStringList{kDeletar, texto}));
    // The vanished row leaves the set: 1/2, showing code 1.
    EXPECT_EQ(ficha.mostrador(), QStringLiteral(" Registro 1/2"));
    EXPECT_EQ(ficha.codigo(), QStringLiteral("1"));

    // Save over a row that is gone: the message, and nothing is written anywhere.
    interacao.mensagens.clear();
    // Row 1 vanishes while it is shown, so saving over it must fail.
    apagarPorFora(1);
    const QString outra = pasta(QStringLiteral("outra"), QStringLiteral("TRM.EXE"));
    ficha.definirLocal(outra);
    EXPECT_FALSE(ficha.pGravarRegistro());
    EXPECT_EQ(textos(), QStringList{texto});
    // Only row 3 remains in the table and in the form: 1/1 with code 3.
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("3 1 ") + locais[2]});
    EXPECT_EQ(ficha.mostrador(), QStringLiteral(" Registro 1/1"));
    EXPECT_EQ(ficha.codigo(), QStringLiteral("3"));
    // This failure leaves no pending edit, unlike the long-path failure, which kept it.
    EXPECT_FALSE(ficha.alterado());
}

}  // namespace
