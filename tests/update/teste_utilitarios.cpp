// The shared file, folder and version routines, on real files with the fast clock.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "base/Versoes.h"
#include "update/Utilitarios.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

using namespace vvz;
using namespace vvz::teste;

namespace {

// Tests run the shared update routines on real files in a temporary folder, using the environment
// amb, the fast clock relogio and the recorded interaction interacao that AmbienteDeTeste
// supplies. Files are made and read back through em, escrever and ler, and Processo objects lock a
// file or run a program under a given name for the test. The checks cover whether a file counts as
// in use and replacing a file by copy or by move, including its waits and its failures. They also
// cover listing the suite's DLLs, writing a file, creating and returning to folders, and showing
// catalogued messages.
class Utilitarios : public ::testing::Test, protected AmbienteDeTeste {};

}  // namespace

TEST_F(Utilitarios, InUse) {
    const QString livre = em(QStringLiteral("livre.exe"));
    const QString ro = em(QStringLiteral("ro.exe"));
    const QString travado = em(QStringLiteral("travado.exe"));
    for (const QString& f : {livre, ro, travado}) escrever(f, "x");
    somenteLeitura(ro);
    Processo trava = Processo::travar(travado);
    Processo rodando = Processo::executarComo(em(QStringLiteral("TALVO.EXE")));

    // A missing file is not in use, while a read-only file and a locked file both are.
    EXPECT_FALSE(fArquivoEmUso(amb, em(QStringLiteral("nada.exe"))));
    EXPECT_FALSE(fArquivoEmUso(amb, livre));
    EXPECT_TRUE(fArquivoEmUso(amb, ro));
    EXPECT_TRUE(fArquivoEmUso(amb, travado));
    // The program runs as TALVO.EXE and is asked about as Talvo.exe, so the check does not depend
    // on letter case.
    EXPECT_TRUE(fArquivoEmUso(amb, em(QStringLiteral("Talvo.exe"))));
}

TEST_F(Utilitarios, ReplaceWithMissingSourceIsNothingToDo) {
    const QString destino = em(QStringLiteral("TALVO.EXE"));
    escrever(destino, "instalado");
    // With no source there is nothing to replace, and that counts as success.
    EXPECT_TRUE(fSubstituirArquivo(amb, em(QStringLiteral("nada.exe")), destino, true));
    EXPECT_EQ(ler(destino), "instalado");
}

TEST_F(Utilitarios, ReplaceCopiesOverTheExistingNameAndMoves) {
    const QString origem = em(QStringLiteral("Versoes/TALVO.EXE"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Versoes")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Loja")));
    escrever(origem, "novo");
    escrever(em(QStringLiteral("Loja/Talvo.exe")), "velho");
    somenteLeitura(em(QStringLiteral("Loja/Talvo.exe")));  // the old routine reset attributes

    // The destination is named in other case than the file on disk, and the file keeps its
    // existing name rather than gaining a second one. A read-only target is still overwritten, and
    // with false as the last argument the source stays where it was.
    EXPECT_TRUE(fSubstituirArquivo(amb, origem, em(QStringLiteral("Loja/TALVO.EXE")), false));
    EXPECT_EQ(ler(em(QStringLiteral("Loja/Talvo.exe"))), "novo");
    EXPECT_EQ(entradas(em(QStringLiteral("Loja"))), QStringList{QStringLiteral("Talvo.exe")});
    EXPECT_TRUE(QFile::exists(origem));

    // With true the source is moved, so it is gone afterwards.
    EXPECT_TRUE(fSubstituirArquivo(amb, origem, em(QStringLiteral("Loja/PREPARO.EXE")), true));
    EXPECT_EQ(ler(em(QStringLiteral("Loja/PREPARO.EXE"))), "novo");
    EXPECT_FALSE(QFile::exists(origem));
    // On the fast clock, under a second shows that no wait was taken when nothing blocks the copy.
    EXPECT_LT(relogio.decorrido(), 1.0);
}

TEST_F(Utilitarios, ReplaceGivesUpOnADestinationInUseAndLeavesItUnchanged) {
    const QString origem = em(QStringLiteral("novo.exe"));
    escrever(origem, "novo");
    const QString destino = em(QStringLiteral("BLC.EXE"));
    Processo rodando = Processo::executarComo(destino);
    const QByteArray antes = ler(destino);

    // A destination running as a program makes the call fail without touching either file.
    EXPECT_FALSE(fSubstituirArquivo(amb, origem, destino, true));
    EXPECT_EQ(ler(destino), antes);
    EXPECT_TRUE(QFile::exists(origem));  // nothing moved
    // Both attempts: 15 seconds of retries and 60 one-second waits each.
    EXPECT_GE(relogio.decorrido(), 2 * (15.0 + 60.0));
    // 2 × (15 + 60) gives the 150-second minimum, and the extra 10 seconds bound the time spent
    // outside the waits.
    EXPECT_LT(relogio.decorrido(), 2 * (15.0 + 60.0) + 10.0);

    // A lock held by another program is waited out the same way.
    const QString banco = em(QStringLiteral("dados.mdb"));
    escrever(banco, "dados");
    Processo trava = Processo::travar(banco);
    // A file held locked rather than running gives the same false result and keeps its content.
    EXPECT_FALSE(fSubstituirArquivo(amb, origem, banco, false));
    EXPECT_EQ(ler(banco), "dados");
}

TEST_F(Utilitarios, ReplaceWhoseCopyFailsKeepsTheOldDestinationWhole) {
    const QString origem = em(QStringLiteral("novo.exe"));
    const QString destino = em(QStringLiteral("TRM.EXE"));
    escrever(origem, QByteArray(512 * 1024, 'n'));
    escrever(destino, "programa da loja");

    // Starts true so that only the call's own result can make the check pass.
    bool resultado = true;
    std::error_code erro;
    {
        // The size limit lives only in this block, so it no longer applies when the files are read
        // back.
        const LimiteDeTamanho limite(16 * 1024);
        resultado = fSubstituirArquivo(amb, origem, destino, true, erro);
    }

    EXPECT_FALSE(resultado);
    // The caller learns the system's reason, not only that it failed.
    EXPECT_EQ(erro, std::errc::file_too_large) << erro.message();
    // The old destination survives a copy stopped at 16 KiB of the 512 KiB source.
    EXPECT_EQ(ler(destino), "programa da loja");
    EXPECT_TRUE(QFile::exists(origem));
    // Only the two original names remain, so no partial or extra file is left in the folder.
    EXPECT_EQ(entradas(dir.path()),
              (QStringList{QStringLiteral("TRM.EXE"), QStringLiteral("novo.exe")}));
}

TEST_F(Utilitarios, SuiteDllsByPrefixIgnoringCase) {
    // An empty folder gives an empty string, not a lone separator.
    EXPECT_EQ(fListarDlls(dir.path() + QLatin1Char('/')), QString());
    for (const char* nome : {"Talvo32.dll", "ExRel.dll", "Outro.dll", "PermTalvo.dll", "ex.DLL",
                             "Talvo.ocx", "permtal.dll"})
        escrever(em(QString::fromLatin1(nome)), "x");
    // Names come back joined by semicolons in no set order, hence the sort.
    QStringList nomes = fListarDlls(dir.path() + QLatin1Char('/')).split(QLatin1Char(';'));
    nomes.sort();
    // Names are matched ignoring case, as ex.DLL and permtal.dll show. Outro.dll is left out by
    // its name, and Talvo.ocx is left out though it starts like Talvo32.dll.
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("ExRel.dll"), QStringLiteral("PermTalvo.dll"),
                                  QStringLiteral("Talvo32.dll"), QStringLiteral("ex.DLL"),
                                  QStringLiteral("permtal.dll")}));
}

TEST_F(Utilitarios, WriteFileEndsWithCrLf) {
    const QString arquivo = em(QStringLiteral("cookie.txt"));
    escrever(arquivo, "um conteudo antigo bem mais longo");
    // The returned Erro tests false on success. The longer old content is replaced entirely, and a
    // CR LF is added even though the text already ends in a line feed.
    ASSERT_FALSE(pGravarArquivo(arquivo, "VERSAOTALVOMAG\n110123\n"));
    EXPECT_EQ(ler(arquivo), "VERSAOTALVOMAG\n110123\n\r\n");
    const Erro erro = pGravarArquivo(em(QStringLiteral("falta/cookie.txt")), "x");
    // A missing parent folder is not created, so the write reports an error.
    EXPECT_TRUE(erro.ocorreu());
}

TEST_F(Utilitarios, CreateFolderAndReturnToStart) {
    const QString nova = em(QStringLiteral("Versoes"));
    EXPECT_FALSE(pCriarPasta(nova).ocorreu());
    EXPECT_TRUE(fExistePasta(nova));
    EXPECT_FALSE(pCriarPasta(nova).ocorreu());  // an existing folder is fine
    escrever(em(QStringLiteral("Backups")), "um arquivo no caminho");
    // A file of that name blocks the folder and gives 75, while a missing parent gives 76, so the
    // two cases are told apart.
    const Erro erro = pCriarPasta(em(QStringLiteral("Backups")));
    EXPECT_EQ(erro.numero, 75);
    EXPECT_EQ(pCriarPasta(em(QStringLiteral("falta/Backups"))).numero, 76);

    amb.estado.PastaInicial = dir.path();
    // With the current folder moved into the new folder, pVoltarPastaInicial must bring the
    // process back to PastaInicial.
    const PastaAtual atual(nova);
    pVoltarPastaInicial(amb);
    // Compared with the canonical path, so a temporary folder reached through a link still
    // matches.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
}

TEST_F(Utilitarios, CatalogueMessages) {
    // Numbers outside the catalogue, such as 0, 10 and -1, show nothing.
    for (int n : {0, 10, -1}) pMostrarMensagem(interacao, n);
    EXPECT_TRUE(interacao.mensagens.empty());
    // The package that could not be unpacked: named, and why, each filled in once.
    pMostrarMensagem(interacao, kMensagemPacoteComFalha,
                     {QStringLiteral("MAG%2.EXE"), QStringLiteral("o motivo")});
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens[0].texto,
              QStringLiteral("Não foi possível descompactar o arquivo de atualização MAG%2.EXE: o "
                             "motivo. Nenhum arquivo foi substituído. Efetue o download novamente "
                             "e tente outra vez!"));
    interacao.mensagens.clear();
    // Messages 1 through 8 each show one box with a warning icon and an OK button.
    for (int n = 1; n <= 8; ++n) pMostrarMensagem(interacao, n);
    ASSERT_EQ(interacao.mensagens.size(), 8u);
    for (const auto& m : interacao.mensagens) {
        EXPECT_EQ(m.icone, Icone::aviso);
        EXPECT_EQ(m.botoes, Botoes::ok);
    }
    // Index 6 holds message 7 and index 7 holds message 8, and the two texts differ only in their
    // verb.
    EXPECT_EQ(interacao.mensagens[6].texto,
              QStringLiteral("Não foi possível atualizar todos os arquivos marcados. Feche o "
                             "programa e tente novamente!"));
    EXPECT_EQ(interacao.mensagens[7].texto,
              QStringLiteral("Não foi possível restaurar todos os arquivos marcados. Feche o "
                             "programa e tente novamente!"));
}

TEST(ListaIniciada, OnlyOnceSized) {
    std::optional<QStringList> lista;
    // Only an engaged optional counts as started, and after emplace the list is empty yet still
    // started.
    EXPECT_FALSE(fVetorIniciado(lista));
    lista.emplace();
    EXPECT_TRUE(fVetorIniciado(lista));
}
