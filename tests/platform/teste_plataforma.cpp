// The POSIX side of the operating-system seam on real files and real processes: what only this
// side does (the cases every system shares are in teste_plataforma_comum.cpp).

#include "Arquivos.h"
#include "platform/FormatoExecutavel.h"
#include "platform/Plataforma.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vvz;
using namespace vvz::teste;
namespace plat = vvz::plataforma;

namespace {

std::string s(const QString& q) {
    return q.toStdString();
}

class Plataforma : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString em(const QString& nome) const { return dir.filePath(nome); }
};

}  // namespace

TEST_F(Plataforma, NamesResolveIgnoringCase) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Loja/Versões")));
    escrever(em(QStringLiteral("Loja/Versões/Talvo.exe")), "x");
    struct Caso {
        QString pedido, esperado;
    } casos[] = {
        {QStringLiteral("LOJA/VERSÕES/TALVO.EXE"), QStringLiteral("Loja/Versões/Talvo.exe")},
        {QStringLiteral("loja/versões/talvo.EXE"), QStringLiteral("Loja/Versões/Talvo.exe")},
        {QStringLiteral("LOJA/Novo/TALVO.EXE"), QStringLiteral("Loja/Novo/TALVO.EXE")},
        {QStringLiteral("LOJA/VERSÕES/"), QStringLiteral("Loja/Versões/")},
        {QStringLiteral("Loja/Versões/Talvo.exe"), QStringLiteral("Loja/Versões/Talvo.exe")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(plat::resolverNome(s(em(c.pedido))), s(em(c.esperado))) << s(c.pedido);
    EXPECT_TRUE(plat::mesmoNome("AÇÚCAR.EXE", "açúcar.exe"));
    EXPECT_FALSE(plat::mesmoNome("a.exe", "b.exe"));
}

TEST_F(Plataforma, InUseCoversRunningLockedAndReadOnlyFiles) {
    const QString livre = em(QStringLiteral("livre.dll"));
    const QString somenteLeitura = em(QStringLiteral("somente.dll"));
    const QString travado = em(QStringLiteral("travado.mdb"));
    const QString executavel = em(QStringLiteral("TALVO.EXE"));
    for (const QString& f : {livre, somenteLeitura, travado}) escrever(f, "conteudo");
    ::chmod(QFile::encodeName(somenteLeitura).constData(), 0444);
    Processo trava = Processo::travar(travado);
    Processo rodando = Processo::executarComo(executavel);

    EXPECT_FALSE(plat::emUso(s(livre)));
    EXPECT_FALSE(plat::emUso(s(em(QStringLiteral("nada.dll")))));
    EXPECT_FALSE(plat::emUso(s(dir.path())));
    // Read-only counts as in use even for the superuser, who could open it for writing.
    EXPECT_TRUE(plat::emUso(s(somenteLeitura))) << "superuser: " << superusuario();
    EXPECT_FALSE(plat::emUso(s(somenteLeitura), plat::SomenteLeitura::ignorar));
    EXPECT_TRUE(plat::emUso(s(travado)));
    EXPECT_TRUE(plat::emUso(s(em(QStringLiteral("talvo.exe")))));

    // One look at the open files serves many tests; where the kernel answers for each file
    // (a write lease), the look at every process is never taken.
    const auto abertos = plat::ArquivosAbertos::capturar();
    EXPECT_TRUE(plat::emUso(s(travado), abertos));
    EXPECT_FALSE(plat::emUso(s(livre), abertos));
    EXPECT_TRUE(plat::emUso(s(executavel), abertos));
    EXPECT_FALSE(abertos.tirada());

    trava.encerrar();
    rodando.encerrar();
    EXPECT_FALSE(plat::emUso(s(travado)));
    EXPECT_FALSE(plat::emUso(s(executavel)));
}

TEST_F(Plataforma, DeletionResetsAttributesAndRefusesFilesInUse) {
    const QString somenteLeitura = em(QStringLiteral("Somente.txt"));
    const QString travado = em(QStringLiteral("travado.txt"));
    const QString executavel = em(QStringLiteral("BLC.EXE"));
    escrever(somenteLeitura, "a");
    escrever(travado, "b");
    ::chmod(QFile::encodeName(somenteLeitura).constData(), 0444);
    Processo trava = Processo::travar(travado);
    Processo rodando = Processo::executarComo(executavel);

    EXPECT_TRUE(plat::excluir(s(em(QStringLiteral("SOMENTE.TXT")))));
    EXPECT_FALSE(QFile::exists(somenteLeitura));
    EXPECT_FALSE(plat::excluir(s(travado)));
    EXPECT_EQ(ler(travado), "b");
    EXPECT_FALSE(plat::excluir(s(executavel)));
    EXPECT_TRUE(QFile::exists(executavel));
    EXPECT_TRUE(plat::excluir(s(em(QStringLiteral("nunca-existiu")))));
    EXPECT_FALSE(plat::excluir(s(dir.path())));
}

TEST_F(Plataforma, DeletionAndAttributeResetActOnALinkNotItsTarget) {
    const QString alvo = em(QStringLiteral("alvo.txt"));
    const QString link = em(QStringLiteral("Link.txt"));
    escrever(alvo, "a");
    ::chmod(QFile::encodeName(alvo).constData(), 0444);
    ASSERT_TRUE(QFile::link(alvo, link));

    EXPECT_TRUE(plat::tornarNormal(s(link)));
    EXPECT_TRUE(plat::excluir(s(link)));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(alvo).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(ler(alvo), "a");
}

TEST_F(Plataforma, CopyKeepsTheReplacedFilesOwnerAndModeAndDropsSpecialBits) {
    const QString origem = em(QStringLiteral("novo.exe"));
    const QString existente = em(QStringLiteral("Talvo.exe"));
    escrever(origem, "novo");
    escrever(existente, "velho");
    ::chmod(QFile::encodeName(origem).constData(), 06755);
    ::chmod(QFile::encodeName(existente).constData(), 0664);
    const bool outroDono = superusuario();
    if (outroDono) ::chown(QFile::encodeName(existente).constData(), 1000, 1001);

    ASSERT_FALSE(plat::copiar(s(origem), s(existente)));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(existente).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    if (outroDono) {
        EXPECT_EQ(st.st_uid, 1000u);
        EXPECT_EQ(st.st_gid, 1001u);
    }

    // A new file is the folder's, as if its owner had put it there: the owner and group of the
    // folder (given away only by the superuser), and rwxr-xr-x less what the folder withholds,
    // whatever the source's bits (an archive's 0700, setuid).
    struct Caso {
        mode_t pasta;
        mode_t origem;
        mode_t novo;
    };
    for (const Caso& caso : {Caso{0755, 07700, 0755}, Caso{0750, 0700, 0750},
                             Caso{0777, 0444, 0755}, Caso{0700, 0755, 0700}}) {
        SCOPED_TRACE(caso.pasta);
        QTemporaryDir loja;
        const QByteArray pasta = QFile::encodeName(loja.path());
        ::chmod(pasta.constData(), caso.pasta);
        if (outroDono) ::chown(pasta.constData(), 1000, 1001);
        ::chmod(QFile::encodeName(origem).constData(), caso.origem);
        const QString novo = loja.filePath(QStringLiteral("Outro.exe"));
        ASSERT_FALSE(plat::copiar(s(origem), s(novo)));
        ASSERT_EQ(::stat(QFile::encodeName(novo).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, caso.novo);
        EXPECT_EQ(st.st_uid, outroDono ? 1000u : ::geteuid());
        EXPECT_EQ(st.st_gid, outroDono ? 1001u : ::getegid());
        EXPECT_EQ(ler(novo), "novo");
    }
}

// A run killed mid-copy leaves its temporary file beside the destination; the next run removes
// such files before it writes there, but never one that a live copy is still writing (it holds
// it locked until the file has its name).
TEST_F(Plataforma, TemporariesOfDeadCopiesGoAndLiveOnesStay) {
    const QString morto = em(QStringLiteral(".vvz-TALVO.EXE-a1B2c3"));
    const QString vivo = em(QStringLiteral(".vvz-PREPARO.EXE-x9Y8z7"));
    escrever(morto, QByteArray(4096, 'm'));
    escrever(vivo, "sendo escrito");
    escrever(em(QStringLiteral("TALVO.EXE")), "programa");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".vvz-pasta")));
    ASSERT_TRUE(
        QFile::link(em(QStringLiteral("TALVO.EXE")), em(QStringLiteral(".vvz-link-q1w2e3"))));
    Processo copia = Processo::travar(vivo);

    EXPECT_EQ(plat::limparTemporarios(s(dir.path())),
              (std::vector<std::string>{".vvz-TALVO.EXE-a1B2c3"}));
    EXPECT_EQ(
        entradas(dir.path()),
        (QStringList{QStringLiteral(".vvz-PREPARO.EXE-x9Y8z7"), QStringLiteral(".vvz-link-q1w2e3"),
                     QStringLiteral(".vvz-pasta"), QStringLiteral("TALVO.EXE")}));
    copia.encerrar();
    EXPECT_EQ(plat::limparTemporarios(s(dir.path())),
              (std::vector<std::string>{".vvz-PREPARO.EXE-x9Y8z7"}));
    EXPECT_TRUE(plat::limparTemporarios(s(em(QStringLiteral("nenhuma")))).empty());

    // A copy's own temporary file is never taken for a dead one while it writes.
    escrever(em(QStringLiteral("grande.exe")), QByteArray(8 << 20, 'g'));
    EXPECT_FALSE(
        plat::copiar(s(em(QStringLiteral("grande.exe"))), s(em(QStringLiteral("TALVO.EXE")))));
    EXPECT_EQ(ler(em(QStringLiteral("TALVO.EXE"))).size(), 8 << 20);
}

TEST_F(Plataforma, AnEndedProcessGivesItsExitStatus) {
    const QString programa = em(QStringLiteral("pacote.sh"));
    escrever(programa, "#!/bin/sh\nexit \"$1\"\n");
    ::chmod(QFile::encodeName(programa).constData(), 0755);
    struct Caso {
        const char* argumento;
        int codigo;
    };
    for (const Caso& caso : {Caso{"0", 0}, Caso{"2", 2}, Caso{"126", 126}}) {
        SCOPED_TRACE(caso.argumento);
        int pid = -1;
        ASSERT_FALSE(plat::iniciar(s(programa), {caso.argumento}, s(dir.path()), pid));
        int codigo = 99;
        while (!plat::processoTerminou(pid, &codigo)) ::usleep(10000);
        EXPECT_EQ(codigo, caso.codigo);
    }
    // Killed, it has no status of its own; a process that is not ours neither.
    escrever(programa, "#!/bin/sh\nkill -9 $$\n");
    int pid = -1;
    ASSERT_FALSE(plat::iniciar(s(programa), {}, s(dir.path()), pid));
    int codigo = 0;
    while (!plat::processoTerminou(pid, &codigo)) ::usleep(10000);
    EXPECT_EQ(codigo, plat::kSaidaDesconhecida);
    EXPECT_TRUE(plat::processoTerminou(pid, &codigo));
    EXPECT_EQ(codigo, plat::kSaidaDesconhecida);
}

TEST_F(Plataforma, FailedCopyLeavesTheOldFileWholeAndNoTemporary) {
    const QString origem = em(QStringLiteral("grande.exe"));
    const QString destino = em(QStringLiteral("TRM.EXE"));
    escrever(origem, QByteArray(1 << 20, 'g'));
    escrever(destino, "programa antigo");
    {
        LimiteDeTamanho limite(64 * 1024);
        EXPECT_TRUE(plat::copiar(s(origem), s(destino)));
    }
    EXPECT_EQ(ler(destino), "programa antigo");
    EXPECT_EQ(entradas(dir.path()),
              (QStringList{QStringLiteral("TRM.EXE"), QStringLiteral("grande.exe")}));
}

// Whoever can swap a file of Versoes or Backups for a link after it was looked at must still
// not have a run copy what the link leads to.
TEST_F(Plataforma, CopyRefusesASourceThatIsALink) {
    const QString segredo = em(QStringLiteral("segredo"));
    const QString destino = em(QStringLiteral("TRM.EXE"));
    escrever(segredo, "segredo");
    escrever(destino, "programa antigo");
    ASSERT_TRUE(QFile::link(segredo, em(QStringLiteral("Trm.exe.novo"))));

    for (const char* origem : {"Trm.exe.novo", "TRM.EXE.NOVO"}) {
        SCOPED_TRACE(origem);
        EXPECT_EQ(plat::copiar(s(em(QString::fromLatin1(origem))), s(destino)),
                  std::errc::too_many_symbolic_link_levels);
        EXPECT_EQ(ler(destino), "programa antigo");
        EXPECT_EQ(plat::copiar(s(em(QString::fromLatin1(origem))), s(em(QStringLiteral("Novo")))),
                  std::errc::too_many_symbolic_link_levels);
        EXPECT_FALSE(QFileInfo::exists(em(QStringLiteral("Novo"))));
    }
}

TEST_F(Plataforma, WriteReplacesContentKeepingMode) {
    const QString arquivo = em(QStringLiteral("cookie.txt"));
    ASSERT_FALSE(plat::gravar(s(arquivo), "primeiro"));
    EXPECT_EQ(ler(arquivo), "primeiro");
    ::chmod(QFile::encodeName(arquivo).constData(), 0640);
    ASSERT_FALSE(plat::gravar(s(em(QStringLiteral("COOKIE.TXT"))), std::string("seg\0undo", 8)));
    EXPECT_EQ(ler(arquivo), QByteArray("seg\0undo", 8));
    struct stat st {};
    ::stat(QFile::encodeName(arquivo).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entradas(dir.path()), QStringList{QStringLiteral("cookie.txt")});
}

TEST(Elevacao, NoPathIsTakenForAnythingElse) {
    const std::vector<std::string> args{"-U", "-Y", "/admin"};
    // Started directly, the program's own path goes first.
    EXPECT_EQ(plat::comandoElevado("/a=b/Versoes/MAG.EXE", args, "/a=b/Versoes", true),
              (std::vector<std::string>{"/a=b/Versoes/MAG.EXE", "-U", "-Y", "/admin"}));
    // Through the helper, env would read a path holding "=" as a variable: it gets the
    // folder and then the program relative to it.
    EXPECT_EQ(plat::comandoElevado("/a=b/Versoes/MAG.EXE", args, "/a=b/Versoes", false),
              (std::vector<std::string>{"/usr/bin/pkexec", "/usr/bin/env", "--chdir=/a=b/Versoes",
                                        "./MAG.EXE", "-U", "-Y", "/admin"}));
    // A name that holds "=" itself cannot be passed to env safely, nor one starting with "-".
    EXPECT_TRUE(plat::comandoElevado("/v/a=b.EXE", args, "/v", false).empty());
}

namespace {

/// The bytes of a program of this machine, with its machine field changed when `maquina` is
/// given (the field's two bytes, in the file's byte order).
QByteArray programaDaMaquina(const char* maquina = nullptr) {
    QByteArray bytes = ler(QStringLiteral("/bin/true"));
    if (maquina) bytes.replace(18, 2, maquina, 2);
    return bytes;
}

}  // namespace

// What keeps a program from starting is found before it is started, so that a start that fails
// inside the elevation helper can only be a refused consent.
TEST_F(Plataforma, AStartIsCheckedBeforeItHappens) {
    const std::error_code ok;
    const std::error_code formato = plat::Impedimento::formatoDesconhecido;
    const std::error_code interpretador = plat::Impedimento::interpretadorAusente;
    const QString semExecucao = em(QStringLiteral("sh"));
    escrever(semExecucao, "#!/bin/sh\n");
    struct Caso {
        const char* nome;
        QByteArray bytes;
        std::error_code esperado;
    };
    const Caso casos[] = {
        {"program of this machine", programaDaMaquina(), ok},
        {"script", "#!/bin/sh\nexit 0\n", ok},
        {"script line with a blank and an argument", "#! /bin/sh -e\r\n", ok},
        {"program of another machine", programaDaMaquina("\x02\x00"), formato},
        {"program cut short", programaDaMaquina().left(19), formato},
        {"text", "MAG110124\r\n", formato},
        {"empty", "", formato},
        {"random bytes", QByteArray("\x9f\x01\xc3\x17\x88\x00\x42\xe5", 8), formato},
        {"script line without interpreter", "#!   \n", formato},
        {"missing interpreter", "#!/nao/existe/sh\n", interpretador},
        {"interpreter that is a folder", "#!/tmp\n", interpretador},
        {"interpreter without execute bit", "#!" + QFile::encodeName(semExecucao) + "\n",
         interpretador},
    };
    const QString programa = em(QStringLiteral("MAG110124.EXE"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        escrever(programa, caso.bytes);
        ::chmod(QFile::encodeName(programa).constData(), 0644);
        EXPECT_EQ(plat::conferirInicio(s(programa), true), caso.esperado);
        EXPECT_EQ(plat::conferirInicio(s(em(QStringLiteral("mag110124.exe"))), true),
                  caso.esperado);
    }

    // Only a regular file starts: never a folder, nor a link, whatever it leads to.
    const std::error_code naoComum = plat::Impedimento::naoArquivoComum;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Pasta.EXE")));
    EXPECT_EQ(plat::conferirInicio(s(em(QStringLiteral("Pasta.EXE"))), true), naoComum);
    escrever(programa, "#!/bin/sh\n");
    ASSERT_TRUE(QFile::link(programa, em(QStringLiteral("Link.EXE"))));
    EXPECT_EQ(plat::conferirInicio(s(em(QStringLiteral("Link.EXE"))), true), naoComum);
    EXPECT_EQ(plat::conferirInicio(s(em(QStringLiteral("nada.EXE"))), true),
              std::errc::no_such_file_or_directory);
    // Each reason has a message of its own.
    EXPECT_NE(formato.message(), interpretador.message());
}

TEST_F(Plataforma, AProgramOnAFolderMountedWithoutExecutionIsRefused) {
    const QString pasta = em(QStringLiteral("Versoes"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Versoes")));
    MontagemSemExecucao montagem(pasta);
    if (!montagem.montada()) GTEST_SKIP() << "this process may not mount a file system";
    const QString programa = pasta + QStringLiteral("/MAG110124.EXE");
    escrever(programa, "#!/bin/sh\n");
    ::chmod(QFile::encodeName(programa).constData(), 0755);
    EXPECT_EQ(plat::conferirInicio(s(programa), true),
              std::error_code(plat::Impedimento::pastaSemExecucao));
    int pid = -1;
    EXPECT_EQ(plat::iniciarElevado(s(programa), {}, s(pasta), pid),
              std::error_code(plat::Impedimento::pastaSemExecucao));
    EXPECT_EQ(pid, -1);
}

// Formats the system was given interpreters for (entries as it writes them): the packages of the
// home platform run where one is registered for them.
TEST(FormatosRegistrados, EntriesAreReadAndMatchedAsTheSystemDoes) {
    const std::string pe = std::string("MZ\x90\x00", 4) + "resto";
    struct Caso {
        const char* entrada;
        std::string bytes, nome;
        bool casa;
    };
    const Caso casos[] = {
        {"enabled\ninterpreter /usr/bin/wine\nflags: \noffset 0\nmagic 4d5a\n", pe, "MAG.EXE",
         true},
        {"enabled\ninterpreter /usr/bin/wine\nflags: \noffset 0\nmagic 4d5a\n", "#!/bin/sh\n",
         "MAG.EXE", false},
        {"disabled\ninterpreter /usr/bin/wine\nflags: \noffset 0\nmagic 4d5a\n", pe, "MAG.EXE",
         false},
        // Under a mask only the bits it keeps count; past a short file's end come zeros.
        {"enabled\ninterpreter /x\nflags: \noffset 1\nmagic 5a00\nmask ff0f\n", "MZ\xf0", "a",
         true},
        {"enabled\ninterpreter /x\nflags: \noffset 1\nmagic 5a00\nmask ff0f\n", "MZ\xf1", "a",
         false},
        {"enabled\ninterpreter /x\nflags: \noffset 8\nmagic 0000\n", "MZ", "a", true},
        {"enabled\ninterpreter /x\nflags: \noffset 255\nmagic 0000\n", "MZ", "a", false},
        // By the name's last extension, as written.
        {"enabled\ninterpreter /usr/bin/mono\nflags: \nextension .EXE\n", "x", "MAG110124.EXE",
         true},
        {"enabled\ninterpreter /usr/bin/mono\nflags: \nextension .EXE\n", "x", "mag110124.exe",
         false},
        {"enabled\ninterpreter /usr/bin/mono\nflags: \nextension .EXE\n", "x", "EXE", false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.entrada);
        const auto f = plat::lerFormatoRegistrado(caso.entrada);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(plat::casaFormatoRegistrado(*f, caso.bytes, caso.nome), caso.casa);
    }
    for (const char* invalida :
         {"", "enabled\n", "enabled\noffset 0\nmagic 4d5\n", "enabled\nmagic 4d5a\nmask ff\n",
          "enabled\noffset x\nmagic 4d5a\n", "enabled\nmagic zz\n", "enabled\nextension \n"}) {
        SCOPED_TRACE(invalida);
        EXPECT_FALSE(plat::lerFormatoRegistrado(invalida).has_value());
    }
}

namespace {

/// conferirInicio as user nobody, in a child process: 0 when nothing stops the start, 100 plus
/// the reason when one does, 1 for any other error.
int conferirComoNinguem(const QString& programa, bool direto) {
    const pid_t filho = ::fork();
    if (filho == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const std::error_code c = plat::conferirInicio(programa.toStdString(), direto);
        if (!c) ::_exit(0);
        ::_exit(c.category() == plat::categoriaImpedimento() ? 100 + c.value() : 1);
    }
    int estado = 0;
    if (filho < 0 || ::waitpid(filho, &estado, 0) != filho || !WIFEXITED(estado)) return -1;
    return WEXITSTATUS(estado);
}

}  // namespace

// Without root, the program must already carry an execute bit or be this user's to give one, and
// the elevation helper must be there.
TEST_F(Plataforma, WithoutRootTheExecuteBitAndTheHelperAreChecked) {
    if (!superusuario()) GTEST_SKIP() << "running a check as another user needs root";
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString alheio = em(QStringLiteral("ALHEIO.EXE"));
    const QString executavel = em(QStringLiteral("EXECUTA.EXE"));
    const QString proprio = em(QStringLiteral("PROPRIO.EXE"));
    for (const QString& p : {alheio, executavel, proprio}) escrever(p, "#!/bin/sh\n");
    ::chmod(QFile::encodeName(alheio).constData(), 0644);
    ::chmod(QFile::encodeName(executavel).constData(), 0755);
    ::chmod(QFile::encodeName(proprio).constData(), 0644);
    ASSERT_EQ(::chown(QFile::encodeName(proprio).constData(), 65534, 65534), 0);

    const auto motivo = [](plat::Impedimento i) { return 100 + static_cast<int>(i); };
    EXPECT_EQ(conferirComoNinguem(alheio, true), motivo(plat::Impedimento::semPermissao));
    EXPECT_EQ(conferirComoNinguem(executavel, true), 0);
    EXPECT_EQ(conferirComoNinguem(proprio, true), 0);
    const bool ajudante = ::access("/usr/bin/pkexec", X_OK) == 0;
    EXPECT_EQ(conferirComoNinguem(executavel, false),
              ajudante ? 0 : motivo(plat::Impedimento::semElevacao));
    // The file's own faults come first: the helper could not help them.
    EXPECT_EQ(conferirComoNinguem(alheio, false), motivo(plat::Impedimento::semPermissao));
}
