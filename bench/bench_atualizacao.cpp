// An update run over many Magnus locations with a large executable, by the real executable,
// against copying the same bytes with cp (one process per file) followed by sync, and against
// one process that copies them all and syncs once, measured in the same run. The package
// unpacks in two steps, its executable first; the run's fixed waits (what comes before the first
// copy beyond start-up and the package's own time) are shown apart from its copies, against
// their budget: the one-second pause after unpacking. The run is also timed with many idle
// processes on the machine, each holding open files, as on a shop's server: whatever the run
// learns from every process's open files must not grow with their number. Usage:
// bench_atualizacao [locations] [MB] [extra idle processes]
// (1000 1 600 is a large chain of shops with small executables; 0 idle processes skips that run.)

#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "Executavel.h"
#include "Pacote.h"
#include "SiteLocal.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

using namespace vvz;
using teste::escrever;

namespace {

double ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

bool rodar(const QString& programa, const QStringList& argumentos, const QString& pasta = {}) {
    QProcess p;
    p.setWorkingDirectory(pasta.isEmpty() ? QDir::currentPath() : pasta);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programa, argumentos);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

/// The row's label padded to its column by characters, not bytes ("á" is two of them).
std::string rotulo(const char* texto) {
    constexpr qsizetype kLargura = 42;
    const QString t = QString::fromUtf8(texto);
    return (t + QString(std::max<qsizetype>(0, kLargura - t.size()), QLatin1Char(' ')))
        .toStdString();
}

void linhaMs(const char* texto, double valor, const std::string& nota = {}) {
    std::printf("%s %9.0f ms%s\n", rotulo(texto).c_str(), valor, nota.c_str());
}

void linhaRazao(const char* texto, double valor, double meta = 0) {
    std::string nota;
    if (meta > 0)
        nota = " (meta " + QString::number(meta, 'f', 1).toStdString() + ": " +
               (valor <= meta ? "dentro" : "ACIMA") + ")";
    std::printf("%s %9.2f%s\n", rotulo(texto).c_str(), valor, nota.c_str());
}

QString nomeLoja(int i) {
    return QStringLiteral("loja%1").arg(i, 3, 10, QLatin1Char('0'));
}

struct Medida {
    double total = 0, primeiraCopia = -1;
    int codigo = -1;
};

/// The update run, noting when its history first names a file: everything before that is
/// start-up and the package.
Medida atualizar(const QString& raiz) {
    Medida m;
    QProcess p;
    p.setWorkingDirectory(raiz);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(teste::caminhoDoExecutavel(), {QStringLiteral("--atualizar")});
    QByteArray saida;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        p.waitForReadyRead(20);
        saida += p.readAllStandardOutput();
        if (m.primeiraCopia < 0 && saida.contains("\tLocal: ")) m.primeiraCopia = ms(t);
    }
    m.total = ms(t);
    m.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return m;
}

/// Idle processes while this lives: a shell turned into a long sleeper, its standard input and
/// two more descriptors open on a file, as the programs a machine keeps running hold theirs.
class Ociosos {
public:
    Ociosos(int quantos, const QString& arquivo) {
        const QByteArray caminho = QFile::encodeName(arquivo);
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, 0, caminho.constData(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("sh"),
                        const_cast<char*>("-c"),
                        const_cast<char*>("exec sleep 1000 3<\"$1\" 4<\"$1\""),
                        const_cast<char*>("sh"),
                        const_cast<char*>(caminho.constData()),
                        nullptr};
        for (int i = 0; i < quantos; ++i) {
            pid_t pid = -1;
            if (::posix_spawn(&pid, "/bin/sh", &acoes, nullptr, argv, environ) != 0) break;
            pids_.push_back(pid);
        }
        posix_spawn_file_actions_destroy(&acoes);
        esperarQueDurmam();
    }
    ~Ociosos() {
        for (pid_t pid : pids_) ::kill(pid, SIGKILL);
        for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
    }
    Ociosos(const Ociosos&) = delete;
    Ociosos& operator=(const Ociosos&) = delete;

    int quantos() const { return static_cast<int>(pids_.size()); }

private:
    /// Until every shell has become the sleeper, the machine is not yet in its idle state.
    void esperarQueDurmam() const {
        QElapsedTimer t;
        t.start();
        for (pid_t pid : pids_) {
            const QString comm = QStringLiteral("/proc/%1/comm").arg(pid);
            while (teste::ler(comm) != "sleep\n" && t.elapsed() < 30000) QThread::msleep(1);
        }
    }

    std::vector<pid_t> pids_;
};

/// The same bytes as the run copies, as pairs (from, to) into a fresh tree under `copias`:
/// the backups (of the old files kept in the start folder) of the first location, then every
/// location's executable and DLLs, PREPARO.EXE at the first.
std::vector<std::pair<QString, QString>> copiasDoRun(const QString& raiz, const QString& copias,
                                                     int locais) {
    const QString versoes = raiz + QStringLiteral("/Versoes/");
    QDir().mkpath(copias + QStringLiteral("/Backups"));
    for (int i = 0; i < locais; ++i)
        QDir().mkpath(copias + QLatin1Char('/') + nomeLoja(i) + QStringLiteral("/Dlls"));
    std::vector<std::pair<QString, QString>> r{
        {raiz + QStringLiteral("/velho.exe"), copias + QStringLiteral("/Backups/Talvo.exe")},
        {raiz + QStringLiteral("/preparo-velho.exe"),
         copias + QStringLiteral("/Backups/PREPARO.EXE")}};
    for (int i = 0; i < locais; ++i) {
        const QString pasta = copias + QLatin1Char('/') + nomeLoja(i) + QLatin1Char('/');
        r.emplace_back(versoes + QStringLiteral("Talvo.exe"), pasta + QStringLiteral("TALVO.EXE"));
        if (i == 0)
            r.emplace_back(versoes + QStringLiteral("PREPARO.EXE"),
                           pasta + QStringLiteral("PREPARO.EXE"));
        for (const char* dll : {"TalvoRel.dll", "ExTalvo.dll"})
            r.emplace_back(versoes + QString::fromLatin1(dll),
                           pasta + QStringLiteral("Dlls/") + QString::fromLatin1(dll));
    }
    return r;
}

/// Reads the file and writes its bytes under the new name, in this process.
bool copiarAqui(const QString& origem, const QString& destino) {
    static std::vector<char> bloco(1024 * 1024);
    const int de = ::open(QFile::encodeName(origem).constData(), O_RDONLY | O_CLOEXEC);
    const int para = ::open(QFile::encodeName(destino).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = de >= 0 && para >= 0;
    for (ssize_t n; ok && (n = ::read(de, bloco.data(), bloco.size())) != 0;)
        ok = n > 0 && ::write(para, bloco.data(), static_cast<size_t>(n)) == n;
    if (de >= 0) ::close(de);
    if (para >= 0) ::close(para);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    const int locais = argc > 1 ? std::atoi(argv[1]) : 100;
    const int megas = argc > 2 ? std::atoi(argv[2]) : 20;
    const int ociosos = argc > 3 ? std::atoi(argv[3]) : 600;

    QTemporaryDir dir;
    const QString raiz = QDir(dir.path()).canonicalPath();
    const qsizetype tamanho = qsizetype{megas} * 1024 * 1024;
    const QByteArray talvoVelho =
        teste::comSobra(teste::executavelComVersao(QStringLiteral("11.01.0123")), tamanho, 'v');
    const QByteArray talvoNovo =
        teste::comSobra(teste::executavelComVersao(QStringLiteral("11.01.0124")), tamanho, 'n');
    const QByteArray preparoVelho = teste::comSobra(
        teste::executavelComVersao(QStringLiteral("11.01.0123")), 2 * 1024 * 1024, 'p');
    const QByteArray preparoNovo = teste::comSobra(
        teste::executavelComVersao(QStringLiteral("11.01.0124")), 2 * 1024 * 1024, 'P');
    const std::map<QString, QByteArray> novos{
        {QStringLiteral("Talvo.exe"), talvoNovo},
        {QStringLiteral("PREPARO.EXE"), preparoNovo},
        {QStringLiteral("TalvoRel.dll"), QByteArray(1024 * 1024, 'r')},
        {QStringLiteral("ExTalvo.dll"), QByteArray(1024 * 1024, 'x')}};

    // The site is a closed port: start-up says so and goes on; the run needs only Versoes.
    teste::usarSite(raiz, QStringLiteral("http://127.0.0.1:9"));
    teste::criarBase(raiz);
    QStringList pastas;
    std::vector<std::pair<int, QString>> registros;
    for (int i = 0; i < locais; ++i) {
        const QString pasta = raiz + QLatin1Char('/') + nomeLoja(i);
        QDir().mkpath(pasta + QStringLiteral("/Dlls"));
        escrever(pasta + QStringLiteral("/PREPARO.EXE"), preparoVelho);
        registros.emplace_back(0, pasta);
        pastas << pasta;
    }
    teste::registrarLocais(raiz, registros);
    // What a run changes, put back before each run so that every run finds the same shops: the
    // old executable, the DLLs, PREPARO.EXE where the run replaces it, and no backups.
    const auto prepararLojas = [&] {
        for (const QString& pasta : pastas) {
            escrever(pasta + QStringLiteral("/TALVO.EXE"), talvoVelho);
            escrever(pasta + QStringLiteral("/Dlls/TalvoRel.dll"), "r");
            escrever(pasta + QStringLiteral("/Dlls/ExTalvo.dll"), "x");
        }
        if (!pastas.isEmpty())
            escrever(pastas.first() + QStringLiteral("/PREPARO.EXE"), preparoVelho);
        QDir(raiz + QStringLiteral("/Backups")).removeRecursively();
        QDir().mkpath(raiz + QStringLiteral("/Backups"));
        rodar(QStringLiteral("sync"), {});
    };
    const auto lojasAtualizadas = [&] {
        int certos = 0;
        for (const QString& pasta : pastas) {
            QFile f(pasta + QStringLiteral("/TALVO.EXE"));
            if (f.open(QIODevice::ReadOnly) && f.readAll() == talvoNovo) ++certos;
        }
        return certos;
    };
    const QString pacote = raiz + QStringLiteral("/Versoes/MAG110124.EXE");
    QDir().mkpath(raiz + QStringLiteral("/Versoes"));
    // The executable first, the companion files half a second later, as a large package does.
    std::map<QString, QByteArray> companheiros = novos;
    companheiros.erase(QStringLiteral("Talvo.exe"));
    teste::gerarPacoteEmEtapas(
        pacote, {{0, {{QStringLiteral("Talvo.exe"), talvoNovo}}}, {500, companheiros}});

    // The package on its own, in a scratch folder: what unpacking costs without any wait.
    const QString rascunho = raiz + QStringLiteral("/rascunho");
    QDir().mkpath(rascunho);
    QElapsedTimer t;
    t.start();
    rodar(QStringLiteral("/bin/sh"),
          {pacote, QStringLiteral("-U"), QStringLiteral("-Y"), QStringLiteral("/admin")}, rascunho);
    const double soPacote = ms(t);
    rodar(QStringLiteral("sync"), {});

    // The same start-up alone: what comes before the run.
    t.restart();
    teste::executar(raiz, {QStringLiteral("--listar")});
    const double inicio = ms(t);

    // With the idle processes first: what the first run pays for a cold start counts against
    // them, not for them.
    Medida comOciosos;
    int certosComOciosos = 0, ociososVivos = 0;
    if (ociosos > 0) {
        const QString aberto = raiz + QStringLiteral("/aberto-pelos-ociosos.txt");
        escrever(aberto, "um arquivo que os processos ociosos mantêm aberto\n");
        prepararLojas();
        Ociosos processos(ociosos, aberto);
        ociososVivos = processos.quantos();
        comOciosos = atualizar(raiz);
        rodar(QStringLiteral("sync"), {});
        certosComOciosos = lojasAtualizadas();
    }

    prepararLojas();
    const Medida run = atualizar(raiz);
    rodar(QStringLiteral("sync"), {});
    const int certos = lojasAtualizadas();

    escrever(raiz + QStringLiteral("/velho.exe"), talvoVelho);
    escrever(raiz + QStringLiteral("/preparo-velho.exe"), preparoVelho);

    // The same bytes with cp, one process per file.
    const auto porCp = copiasDoRun(raiz, raiz + QStringLiteral("/copias"), locais);
    rodar(QStringLiteral("sync"), {});
    t.restart();
    for (const auto& [origem, destino] : porCp) rodar(QStringLiteral("/bin/cp"), {origem, destino});
    const double soCp = ms(t);
    rodar(QStringLiteral("sync"), {});
    const double cpComSync = ms(t);

    // The same bytes by this one process, then one sync: the floor of what copying them costs.
    const auto aqui = copiasDoRun(raiz, raiz + QStringLiteral("/copias-aqui"), locais);
    rodar(QStringLiteral("sync"), {});
    bool copiouAqui = true;
    t.restart();
    for (const auto& [origem, destino] : aqui) copiouAqui &= copiarAqui(origem, destino);
    const double soAqui = ms(t);
    ::sync();
    const double aquiComSync = ms(t);

    const double espera = run.primeiraCopia;
    const double copiasRun = run.total - espera;
    const double esperasFixas = espera - inicio - soPacote;
    // The one-second pause, and some slack for the 50 ms look at the package and the 20 ms
    // look at the history here.
    constexpr double kLimiteEsperas = 1000, kFolga = 100;
    const double manual = soPacote + cpComSync;
    std::printf("locais: %d, executável: %d MB, saída: %d, locais com o novo executável: %d\n",
                locais, megas, run.codigo, certos);
    linhaMs("vuveruzarav --atualizar:", run.total);
    linhaMs("  até a primeira cópia:", espera);
    linhaMs("    a inicialização (--listar):", inicio);
    linhaMs("    o pacote sozinho:", soPacote);
    linhaMs("    esperas fixas (o resto):", esperasFixas,
            " (limite " + std::to_string(static_cast<int>(kLimiteEsperas)) +
                " ms: " + (esperasFixas <= kLimiteEsperas + kFolga ? "dentro" : "ACIMA") + ")");
    linhaMs("  cópias, do primeiro local ao fim:", copiasRun);
    linhaMs("cp, um processo por arquivo:", soCp);
    linhaMs("cp e depois sync:", cpComSync);
    linhaMs("um processo só, ler e gravar cada arquivo:", soAqui);
    linhaMs("um processo só e depois sync:", aquiComSync,
            copiouAqui ? std::string() : std::string(" (FALHOU uma cópia)"));
    linhaRazao("razão cópias do run / cp:", copiasRun / soCp);
    linhaRazao("razão cópias do run / (cp + sync):", copiasRun / cpComSync);
    linhaMs("pacote, cp e sync (o run à mão):", manual);
    linhaRazao("razão run inteiro / (cp + sync):", run.total / cpComSync);
    linhaRazao("razão run inteiro / (pacote, cp e sync):", run.total / manual);
    linhaRazao("razão run inteiro / (um processo + sync):", run.total / aquiComSync, 2.0);
    if (ociosos > 0) {
        std::printf("processos ociosos: %d, saída: %d, locais com o novo executável: %d\n",
                    ociososVivos, comOciosos.codigo, certosComOciosos);
        linhaMs("vuveruzarav --atualizar com os ociosos:", comOciosos.total);
        linhaMs("vuveruzarav --atualizar sem eles:", run.total);
        linhaRazao("razão com / sem os ociosos:", comOciosos.total / run.total, 1.3);
    }
    return 0;
}
