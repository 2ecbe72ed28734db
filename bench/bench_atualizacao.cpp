// An update run over many Magnus locations with a large executable, by the real executable,
// against copying the same bytes with cp (one process per file) followed by sync, measured in
// the same run. The package unpacks in two steps, its executable first; the run's fixed waits
// (what comes before the first copy beyond start-up and the package's own time) are shown apart
// from its copies, against their budget: the one-second pause after unpacking. Usage:
// bench_atualizacao [locations] [MB]

#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "Executavel.h"
#include "Pacote.h"
#include "SiteLocal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    const int locais = argc > 1 ? std::atoi(argv[1]) : 100;
    const int megas = argc > 2 ? std::atoi(argv[2]) : 20;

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
        const QString pasta = raiz + QStringLiteral("/loja%1").arg(i, 3, 10, QLatin1Char('0'));
        QDir().mkpath(pasta + QStringLiteral("/Dlls"));
        escrever(pasta + QStringLiteral("/TALVO.EXE"), talvoVelho);
        escrever(pasta + QStringLiteral("/PREPARO.EXE"), preparoVelho);
        escrever(pasta + QStringLiteral("/Dlls/TalvoRel.dll"), "r");
        escrever(pasta + QStringLiteral("/Dlls/ExTalvo.dll"), "x");
        registros.emplace_back(0, pasta);
        pastas << pasta;
    }
    teste::registrarLocais(raiz, registros);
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

    const Medida run = atualizar(raiz);
    rodar(QStringLiteral("sync"), {});
    int certos = 0;
    for (const QString& pasta : pastas) {
        QFile f(pasta + QStringLiteral("/TALVO.EXE"));
        if (f.open(QIODevice::ReadOnly) && f.readAll() == talvoNovo) ++certos;
    }

    // The same bytes with cp: the backups of the first location, then every location's
    // executable and DLLs, PREPARO.EXE at the first.
    const QString versoes = raiz + QStringLiteral("/Versoes/");
    const QString copias = raiz + QStringLiteral("/copias");
    QDir().mkpath(copias + QStringLiteral("/Backups"));
    for (int i = 0; i < locais; ++i)
        QDir().mkpath(copias + QStringLiteral("/loja%1/Dlls").arg(i, 3, 10, QLatin1Char('0')));
    escrever(copias + QStringLiteral("/velho.exe"), talvoVelho);
    escrever(copias + QStringLiteral("/preparo-velho.exe"), preparoVelho);
    rodar(QStringLiteral("sync"), {});
    t.restart();
    const QString cp = QStringLiteral("/bin/cp");
    rodar(cp,
          {copias + QStringLiteral("/velho.exe"), copias + QStringLiteral("/Backups/Talvo.exe")});
    rodar(cp, {copias + QStringLiteral("/preparo-velho.exe"),
               copias + QStringLiteral("/Backups/PREPARO.EXE")});
    for (int i = 0; i < locais; ++i) {
        const QString pasta = copias + QStringLiteral("/loja%1/").arg(i, 3, 10, QLatin1Char('0'));
        rodar(cp, {versoes + QStringLiteral("Talvo.exe"), pasta + QStringLiteral("TALVO.EXE")});
        if (i == 0)
            rodar(cp,
                  {versoes + QStringLiteral("PREPARO.EXE"), pasta + QStringLiteral("PREPARO.EXE")});
        for (const char* dll : {"TalvoRel.dll", "ExTalvo.dll"})
            rodar(cp, {versoes + QString::fromLatin1(dll),
                       pasta + QStringLiteral("Dlls/") + QString::fromLatin1(dll)});
    }
    const double soCp = ms(t);
    rodar(QStringLiteral("sync"), {});
    const double cpComSync = ms(t);

    const double espera = run.primeiraCopia;
    const double copiasRun = run.total - espera;
    const double esperasFixas = espera - inicio - soPacote;
    // The one-second pause, and some slack for the 50 ms look at the package and the 20 ms
    // look at the history here.
    constexpr double kLimiteEsperas = 1000, kFolga = 100;
    const double manual = soPacote + cpComSync;
    std::printf("locais: %d, executável: %d MB, saída: %d, locais com o novo executável: %d\n",
                locais, megas, run.codigo, certos);
    std::printf("vuveruzarav --atualizar:            %9.0f ms\n", run.total);
    std::printf(
        "  até a primeira cópia (início,\n"
        "  pacote e esperas fixas):          %9.0f ms\n",
        espera);
    std::printf("    a inicialização (--listar):     %9.0f ms\n", inicio);
    std::printf("    o pacote sozinho:               %9.0f ms\n", soPacote);
    std::printf("    esperas fixas (o resto):        %9.0f ms (limite %.0f ms: %s)\n", esperasFixas,
                kLimiteEsperas, esperasFixas <= kLimiteEsperas + kFolga ? "dentro" : "ACIMA");
    std::printf("  cópias, do primeiro local ao fim: %9.0f ms\n", copiasRun);
    std::printf("cp, um processo por arquivo:        %9.0f ms\n", soCp);
    std::printf("cp e depois sync:                   %9.0f ms\n", cpComSync);
    std::printf("razão cópias do run / cp:           %9.2f\n", copiasRun / soCp);
    std::printf("razão cópias do run / (cp + sync):  %9.2f\n", copiasRun / cpComSync);
    std::printf("pacote, cp e sync (o run à mão):    %9.0f ms\n", manual);
    std::printf("razão run inteiro / (cp + sync):    %9.2f\n", run.total / cpComSync);
    std::printf("razão run inteiro / (pacote, cp e sync): %4.2f\n", run.total / manual);
    return 0;
}
