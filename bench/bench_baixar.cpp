// The download of one package from the stand-in site on loopback: "vuveruzarav --baixar MAG"
// against "curl -o" of the same address, measured in the same run, at 10 MB and 300 MB (or the
// sizes given, in MB). For each: the whole process's wall time, the throughput it gives and its
// peak resident memory (from wait4). --baixar's time includes its start-up (settings, the site's
// version page, the database, the panes), shown apart by a --listar of the same folder.
// Usage: bench_baixar [MB ...]

#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "Executavel.h"
#include "SiteLocal.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vvz;

namespace {

constexpr int kRepeticoes = 3;

struct Medida {
    double segundos = 0;
    long picoKb = 0;
    int codigo = -1;
};

/// Runs the program in the folder, its output thrown away, and waits with wait4 for its times.
Medida rodar(const QString& pasta, const QStringList& argumentos) {
    std::vector<QByteArray> guardados;
    for (const QString& a : argumentos) guardados.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : guardados) argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray dir = QFile::encodeName(pasta);

    // The child would write our buffered lines a second time.
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.constData()) != 0) _exit(127);
        // Only the figures go to our output; the programs' own lines are not measured.
        FILE* nulo = std::freopen("/dev/null", "w", stdout);
        nulo = std::freopen("/dev/null", "w", stderr);
        (void)nulo;
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Medida m;
    int estado = 0;
    rusage uso{};
    if (pid < 0 || wait4(pid, &estado, 0, &uso) != pid) return m;
    m.segundos = static_cast<double>(t.nsecsElapsed()) / 1e9;
    m.picoKb = uso.ru_maxrss;
    m.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return m;
}

/// The median of the runs by time; the highest peak of memory among them.
Medida mediana(std::vector<Medida> v) {
    std::sort(v.begin(), v.end(),
              [](const Medida& a, const Medida& b) { return a.segundos < b.segundos; });
    Medida m = v[v.size() / 2];
    for (const Medida& x : v) {
        m.picoKb = std::max(m.picoKb, x.picoKb);
        if (x.codigo != 0) m.codigo = x.codigo;
    }
    return m;
}

/// A package of that size: a non-repeating pattern written in 1 MB pieces.
void gerarPacote(const QString& caminho, qint64 megas) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) std::exit(1);
    QByteArray bloco(1024 * 1024, Qt::Uninitialized);
    for (qint64 i = 0; i < megas; ++i) {
        for (qsizetype j = 0; j < bloco.size(); ++j)
            bloco[j] = static_cast<char>((i * 131 + j * 7 + (j >> 9)) & 0xFF);
        f.write(bloco);
    }
}

void medir(qint64 megas) {
    QTemporaryDir dir;
    const QString raiz = QDir(dir.path()).canonicalPath();
    const QString pastaSite = raiz + QStringLiteral("/site");
    QDir().mkpath(pastaSite);
    const QString pacote = QStringLiteral("MAG110124.EXE");
    gerarPacote(pastaSite + QLatin1Char('/') + pacote, megas);
    teste::SiteLocal site({QStringLiteral("--pasta"), pastaSite, QStringLiteral("--versao"),
                           QStringLiteral("11.01.0124"), QStringLiteral("--versao-of"),
                           QStringLiteral("11.01.124")});
    const QString loja = raiz + QStringLiteral("/loja");
    QDir().mkpath(loja);
    teste::usarSite(loja, site.endereco());
    teste::criarBase(loja);
    teste::registrarLocal(loja, 0, loja + QStringLiteral("/Matriz"));
    const QString baixado = loja + QStringLiteral("/Versoes/") + pacote;
    const QString copia = raiz + QStringLiteral("/curl.bin");
    const QString endereco = site.endereco() + QStringLiteral("/Download/Talvo11/") + pacote;
    const QString executavel = teste::caminhoDoExecutavel();

    std::vector<Medida> nosso, curl, inicio;
    for (int i = 0; i < kRepeticoes; ++i) {
        QFile::remove(baixado);
        nosso.push_back(
            rodar(loja, {executavel, QStringLiteral("--baixar"), QStringLiteral("MAG")}));
        QFile::remove(copia);
        curl.push_back(rodar(raiz, {QStringLiteral("curl"), QStringLiteral("-s"),
                                    QStringLiteral("-o"), copia, endereco}));
        inicio.push_back(rodar(loja, {executavel, QStringLiteral("--listar")}));
    }
    const Medida n = mediana(nosso), c = mediana(curl), l = mediana(inicio);
    const double bytes = static_cast<double>(megas) * 1024 * 1024;
    const bool iguais =
        QFile(baixado).size() == QFile(copia).size() && teste::ler(baixado) == teste::ler(copia);
    std::printf("%lld MB (mediana de %d)\n", static_cast<long long>(megas), kRepeticoes);
    std::printf("  --baixar MAG : %7.3f s  %8.1f MB/s  pico %6.1f MB  (saída %d)\n", n.segundos,
                bytes / n.segundos / 1048576, n.picoKb / 1024.0, n.codigo);
    std::printf("  curl -o      : %7.3f s  %8.1f MB/s  pico %6.1f MB  (saída %d)\n", c.segundos,
                bytes / c.segundos / 1048576, c.picoKb / 1024.0, c.codigo);
    std::printf("  --listar     : %7.3f s  (a partida que --baixar inclui)\n", l.segundos);
    std::printf("  razão de vazão --baixar/curl: %.3f   (sem a partida: %.3f)\n",
                c.segundos / n.segundos, c.segundos / std::max(1e-9, n.segundos - l.segundos));
    std::printf("  bytes iguais aos do curl: %s\n", iguais ? "sim" : "NÃO");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    std::vector<qint64> tamanhos;
    for (int i = 1; i < argc; ++i) tamanhos.push_back(std::atoll(argv[i]));
    if (tamanhos.empty()) tamanhos = {10, 300};
    for (qint64 megas : tamanhos) medir(megas);
    return 0;
}
