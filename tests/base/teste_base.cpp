// What every layer shares: error texts, settings, the console operator, versions, the
// managed-programs table and the trees' node keys.

#include "Arquivos.h"
#include "base/Caminhos.h"
#include "base/Configuracao.h"
#include "base/Erro.h"
#include "base/Interacao.h"
#include "base/Nos.h"
#include "base/Programas.h"
#include "base/Versoes.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace vvz;
using namespace vvz::teste;

TEST(Mensagens, ErrorTexts) {
    const Erro erro{3024, QStringLiteral("Arquivo não encontrado")};
    struct Caso {
        std::optional<int> linha;
        const char* frase;
        const char* texto;
    } casos[] = {
        {std::nullopt, "", "Ocorreu o erro 3024 - Arquivo não encontrado!"},
        {40, "", "Ocorreu o erro 3024 - Arquivo não encontrado - Linha: 40"},
        // A run's steps carry no numbers and name line 0: not the same as no line at all.
        {0, "", "Ocorreu o erro 3024 - Arquivo não encontrado - Linha: 0"},
        {std::nullopt, "Falhou.", "Falhou.\r\nOcorreu o erro 3024 - Arquivo não encontrado!"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(fTextoErro(erro, c.linha, QString::fromUtf8(c.frase)), QString::fromUtf8(c.texto))
            << c.texto;
}

// `carregar` reads Vuveruzarav.ini in the given folder; with no file, every key takes its built-in
// value.
TEST(Configuracoes, EveryKeyHasItsBuiltInValueAndTheFileOverridesIt) {
    QTemporaryDir dir;
    const Configuracao padrao = Configuracao::carregar(dir.path());
    EXPECT_EQ(padrao.enderecoSite(), QStringLiteral("http://www.vantrixzerazediroz.com.br"));
    EXPECT_EQ(padrao.chaveSite(), QStringLiteral("VZR7T4L"));
    EXPECT_EQ(padrao.tempoLimiteSite(), 60);
    EXPECT_EQ(padrao.senhaBanco(), QStringLiteral("Vz9#Talvo11"));
    // The cache folder's built-in value is an empty string, not a path.
    EXPECT_EQ(padrao.pastaCache(), QString());
    EXPECT_EQ(padrao.pastaTempIni(), QStringLiteral("/tmp"));

    escrever(dir.filePath(QStringLiteral("Vuveruzarav.ini")),
             "[Site]\nEndereco=http://127.0.0.1:8080//\nChave=K\nTempoLimite=3\n"
             "[Base]\nSenha=outra\n[Cache]\nPasta=/tmp/cache\n[Dados]\nPastaTemp=/srv/temp\n");
    const Configuracao c = Configuracao::carregar(dir.path());
    // Every trailing slash is removed: "8080//" becomes "8080".
    EXPECT_EQ(c.enderecoSite(), QStringLiteral("http://127.0.0.1:8080"));  // no trailing slash
    EXPECT_EQ(c.chaveSite(), QStringLiteral("K"));
    EXPECT_EQ(c.tempoLimiteSite(), 3);
    EXPECT_EQ(c.senhaBanco(), QStringLiteral("outra"));
    EXPECT_EQ(c.pastaCache(), QStringLiteral("/tmp/cache"));
    EXPECT_EQ(c.pastaTempIni(), QStringLiteral("/srv/temp"));

    // Blank or unusable values fall back to the built-in ones.
    escrever(dir.filePath(QStringLiteral("Vuveruzarav.ini")),
             "[Site]\nEndereco=\nTempoLimite=-2\n[Base]\nSenha=\n");
    const Configuracao vazio = Configuracao::carregar(dir.path());
    EXPECT_EQ(vazio.enderecoSite(), padrao.enderecoSite());
    // A negative timeout counts as unusable and falls back to 60, like a blank value.
    EXPECT_EQ(vazio.tempoLimiteSite(), 60);
    EXPECT_EQ(vazio.senhaBanco(), padrao.senhaBanco());
}

// The file is read as the suite reads its INI files: a password may hold any character, and
// names match ignoring case.
TEST(Configuracoes, ValuesAreReadAsTheSuiteReadsItsIniFiles) {
    QTemporaryDir dir;
    const struct {
        const char* conteudo;
        const char* senha;
    } casos[] = {
        {"[Base]\r\nSenha=a,b\r\n", "a,b"},
        {"[Base]\nSenha=p@ss;w#rd,1\\x\n", "p@ss;w#rd,1\\x"},
        {"[base]\nSENHA = \"com espaço\" \n", "com espaço"},
        {"\xEF\xBB\xBF; comentário\n[Base]\rSenha=ç%ã\r", "ç%ã"},
        {"[Base]\nSenha=primeira\nSenha=segunda\n", "primeira"},
        {"[Base]\n;Senha=comentada\n", "Vz9#Talvo11"},
    };
    for (const auto& c : casos) {
        escrever(dir.filePath(QStringLiteral("Vuveruzarav.ini")), c.conteudo);
        EXPECT_EQ(Configuracao::carregar(dir.path()).senhaBanco(), QString::fromUtf8(c.senha))
            << c.conteudo;
    }
}

TEST(Console, MessagesGoToStderrWithTheirIcon) {
    // The constructor argument is the answer the console gives to questions; a default-built one
    // answers "Não" to yes/no.
    InteracaoConsole nao;
    InteracaoConsole sim(Escolha::sim);
    testing::internal::CaptureStderr();
    EXPECT_EQ(nao.mensagem(QStringLiteral("Continuar?"), Icone::pergunta, Botoes::simNao),
              Escolha::nao);
    EXPECT_EQ(sim.mensagem(QStringLiteral("Continuar?"), Icone::pergunta, Botoes::simNao),
              Escolha::sim);
    EXPECT_EQ(nao.mensagem(QStringLiteral("Linha 1\r\nLinha 2"), Icone::aviso, Botoes::ok),
              Escolha::ok);
    const std::string saida = testing::internal::GetCapturedStderr();
    // Each message becomes "icon: text", with "[answer]" only for yes/no buttons. CRLF inside the
    // text turns into a single newline.
    EXPECT_EQ(saida,
              "pergunta: Continuar? [Não]\npergunta: Continuar? [Sim]\naviso: Linha 1\nLinha 2\n");
}

TEST(FormasDeVersao, DigitsOnly) {
    // `fSoNumeros` keeps only the digits, in order; text with none gives an empty string.
    const std::pair<const char*, const char*> casos[] = {
        {"11.01.0123", "11010123"},      {"   ", ""}, {"", ""},
        {"Versão 11.01.001", "1101001"}, {"abc", ""}, {"1a2b3", "123"},
    };
    for (const auto& [entrada, esperado] : casos)
        EXPECT_EQ(fSoNumeros(QString::fromUtf8(entrada)), QString::fromUtf8(esperado)) << entrada;
}

TEST(FormasDeVersao, VersionText) {
    // After trimming, the major takes one digit when `fDigitosDoMaior` says so and two otherwise.
    // The next two digits are the minor, and the rest is the revision padded to three. Example:
    // "61234" becomes 6, 12 and 34, giving "6.12.034".
    const std::pair<const char*, const char*> casos[] = {
        {"1101123", "11.01.123"},
        {"110123", "11.01.023"},
        {"1101023", "11.01.023"},
        {"901023", "9.01.023"},
        {"61234", "6.12.034"},
        {"", ".."},
        {"2901123", "29.01.123"},
        {" 1101123 ", "11.01.123"},
        {"11", "11.."},
        {"1101", "11.01."},
        {"3", "3.."},
    };
    for (const auto& [codigo, esperado] : casos)
        EXPECT_EQ(fFormatarVersao(QString::fromLatin1(codigo)), QString::fromLatin1(esperado))
            << codigo;
}

TEST(FormasDeVersao, ProgramVersionText) {
    // Only the minor and the revision are padded, to two and three digits.
    struct Caso {
        int maior, menor, revisao;
        const char* texto;
    } casos[] = {{11, 1, 1, "Versão 11.01.001"},
                 {9, 12, 34, "Versão 9.12.034"},
                 {11, 10, 123, "Versão 11.10.123"}};
    for (const auto& c : casos)
        EXPECT_EQ(fTextoVersao(c.maior, c.menor, c.revisao), QString::fromUtf8(c.texto));
}

TEST(FormasDeVersao, CodeOfAProductVersionIsItsFirstFiveAndLastThreeWithoutDots) {
    // The dots are removed from the first five and the last three characters: "9.01.0023" gives
    // "9.01." and "023", which make "901023".
    const std::pair<const char*, const char*> casos[] = {
        {"11.01.0123", "1101123"},
        {"9.01.0023", "901023"},
        {"", ""},
        {"11.01.0001", "1101001"},
    };
    for (const auto& [versao, codigo] : casos)
        EXPECT_EQ(fCodigoDaVersao(QString::fromLatin1(versao)), QString::fromLatin1(codigo))
            << versao;
}

// The site, the package names and the version cookies cut the revision to its last two digits;
// an installed code and a package code of the same version give the same form.
TEST(FormasDeVersao, SiteFormOfACode) {
    // The revision's leading digit is dropped: "1101123" becomes "110123". A code already in site
    // form, such as "90123", is left as is.
    const std::pair<const char*, const char*> casos[] = {
        {"1101123", "110123"},
        {"110123", "110123"},
        {"1101124", "110124"},
        {"901023", "90123"},
        {"90123", "90123"},
        {"1101005", "110105"},
        {"", ""},
    };
    for (const auto& [codigo, forma] : casos)
        EXPECT_EQ(fFormaDoSite(QString::fromLatin1(codigo)), QString::fromLatin1(forma)) << codigo;
}

// A backup folder is named by the version code of its files, "SemVersao" for files without
// one, and "-" + a number from 2 on for each further copy of the same version.
TEST(FormasDeVersao, BackupFolderNames) {
    // Copy 1 has no suffix, so "-1", a suffix with a leading zero, and an empty or non-numeric
    // suffix are all rejected.
    const struct {
        const char* nome;
        bool valida;
        const char* codigo;
        int copia;
    } casos[] = {
        {"1101123", true, "1101123", 1},
        {"1101123-2", true, "1101123", 2},
        {"1101123-12", true, "1101123", 12},
        {"SemVersao", true, "", 1},
        {"SemVersao-3", true, "", 3},
        {"semversao-3", true, "", 3},
        {"1101123-1", false, "", 0},
        {"1101123-02", false, "", 0},
        {"1101123-", false, "", 0},
        {"1101123-x", false, "", 0},
        {"x1101123", false, "", 0},
        {"-2", false, "", 0},
        {"", false, "", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::optional<PastaBackup> p = fLerPastaBackup(QString::fromLatin1(c.nome));
        ASSERT_EQ(p.has_value(), c.valida);
        if (!p) continue;
        EXPECT_EQ(p->codigo, QString::fromLatin1(c.codigo));
        EXPECT_EQ(p->copia, c.copia);
        // The name rebuilt from what was parsed must match the input up to case; "semversao" comes
        // back in a different case.
        EXPECT_EQ(fNomePastaBackup(*p).toUpper(), QString::fromLatin1(c.nome).toUpper());
    }
}

TEST(FormasDeVersao, MajorOfOneDigitOnlyAboveTwo) {
    const std::pair<const char*, int> casos[] = {
        {"901023", 1}, {"3", 1}, {"1101123", 2}, {"2901123", 2}, {"", 2}, {"0", 2},
    };
    for (const auto& [codigo, digitos] : casos)
        EXPECT_EQ(fDigitosDoMaior(QString::fromLatin1(codigo)), digitos) << codigo;
}

TEST(Programas, TheTableNamesPackagesExecutablesAndCookies) {
    // The case-insensitive name is the program's prefix, the version code and ".EXE". Three
    // prefixes take a six-digit code and OF takes seven; a code starting with 0, a wrong length or
    // any extra suffix is rejected.
    struct Caso {
        const char* arquivo;
        int programa;  // -1: not a package
        const char* codigo;
    } casos[] = {
        {"MAG110124.EXE", kProgramaMagnus, "110124"},
        {"trm110124.exe", kProgramaTRM, "110124"},
        {"blc110124.exe", kProgramaBLC, "110124"},
        {"OF1101124.EXE", kProgramaOF, "1101124"},
        {"OF0101124.EXE", -1, ""},
        {"MAG010124.EXE", -1, ""},
        {"PREPARO.EXE", -1, ""},
        {"MAG1COPIA.EXE", -1, ""},
        {"MAG1101245.EXE", -1, ""},
        {"MAG11012.EXE", -1, ""},
        {"MAG110124.EXE.sha256", -1, ""},
        {"OF11012345.EXE", -1, ""},
        {"TRM110124.DLL", -1, ""},
        {"mag110124x.exe", -1, ""},
        {"", -1, ""},
    };
    for (const Caso& c : casos) {
        const std::optional<Pacote> p = fPacoteDoArquivo(QString::fromLatin1(c.arquivo));
        ASSERT_EQ(p.has_value(), c.programa >= 0) << c.arquivo;
        if (!p) continue;
        EXPECT_EQ(p->programa->numero, c.programa) << c.arquivo;
        EXPECT_EQ(p->codigo, QString::fromLatin1(c.codigo)) << c.arquivo;
        // `nomePacote` rebuilds the file name from the program and code, which round-trips
        // `fPacoteDoArquivo`.
        EXPECT_EQ(nomePacote(*p->programa, p->codigo).toUpper(),
                  QString::fromLatin1(c.arquivo).toUpper())
            << c.arquivo;
    }
    // Executable names match ignoring case; an unknown name gives null.
    EXPECT_EQ(programaDoExecutavel(QStringLiteral("talvooF.exe")), programa(kProgramaOF));
    EXPECT_EQ(programaDoExecutavel(QStringLiteral("PREPARO.EXE")), nullptr);
    EXPECT_EQ(fNomeCookie(QStringLiteral("Blc.exe")), QByteArray("VERSAOTALVOBLC"));
    // OF's executable has no cookie name, so the result is empty.
    EXPECT_EQ(fNomeCookie(QStringLiteral("TALVOOF.EXE")), QByteArray());
    // `kNumeroProgramas` is one past the last program, so looking it up gives null.
    EXPECT_EQ(programa(kNumeroProgramas), nullptr);
    // The result is true with index 2 set and false when only index 3 is set.
    EXPECT_TRUE(algumDaLinhaPrincipal({false, false, true, false}));
    EXPECT_FALSE(algumDaLinhaPrincipal({false, false, false, true}));
}

TEST(Nos, KeysAreBuiltAndReadInOnePlace) {
    EXPECT_EQ(chavePrograma(3), QStringLiteral("P3"));
    // The local key is "F", then the program number, then the local number padded to four digits;
    // `programaDaChave` reads the program back out of it.
    EXPECT_EQ(chaveLocal(1, 42), QStringLiteral("F10042"));
    EXPECT_EQ(programaDaChave(chaveLocal(1, 42)), 1);
    EXPECT_EQ(programaDaChave(chavePrograma(2)), 2);
    // A key not tied to a program gives -1.
    EXPECT_EQ(programaDaChave(chaveSiteTalvo()), -1);
    EXPECT_EQ(chaveVersaoBaixada(QStringLiteral("110124")), QStringLiteral("P110124"));
    EXPECT_TRUE(eChaveDeGrupo(chaveSiteOF()));
    EXPECT_FALSE(eChaveDeFolha(chaveSiteOF()));
    EXPECT_EQ(imagemDoPrograma(kProgramaOF), 4);

    // Backups: two digits up to a hundred numbers, as many as the largest number needs beyond.
    const std::pair<int, int> larguras[] = {{0, 2}, {1, 2}, {100, 2}, {101, 3}, {1001, 4}};
    for (const auto& [quantidade, largura] : larguras)
        EXPECT_EQ(fLarguraDosNumeros(quantidade), largura) << quantidade;
    // The backup folder number is padded to the width it is given.
    EXPECT_EQ(chavePastaBackup(7, 2), QStringLiteral("P07"));
    // The file key joins the folder number and the file number, each padded to its own width: 7
    // and 12 at widths 2 and 2 give "F0712".
    EXPECT_EQ(chaveArquivoBackup(7, 12, 2, 2), QStringLiteral("F0712"));
    EXPECT_EQ(chavePastaBackup(7, 3), QStringLiteral("P007"));
    EXPECT_EQ(chaveArquivoBackup(101, 0, 3, 2), QStringLiteral("F10100"));
    EXPECT_EQ(chaveArquivoBackup(10, 100, 3, 3), QStringLiteral("F010100"));
}

TEST(Caminhos, JoinPutsExactlyOneSeparator) {
    // `juntarCaminho` adds the platform separator only when the first part does not already end
    // with one.
    const QChar s = separadorCaminho();
    EXPECT_EQ(juntarCaminho(QStringLiteral("a"), QStringLiteral("b")),
              QStringLiteral("a") + s + QStringLiteral("b"));
    EXPECT_EQ(juntarCaminho(QStringLiteral("a") + s, QStringLiteral("b")),
              QStringLiteral("a") + s + QStringLiteral("b"));
    // An empty first part still gets the separator, so the result starts at the root.
    EXPECT_EQ(juntarCaminho(QString(), QStringLiteral("b")), s + QStringLiteral("b"));
}
