// The download of one package from a real nginx on loopback: "vuveruzarav --baixar MAG"
// against "curl -o" of the same address from the same server, measured in the same run, at
// 300 MB and 1 GB (or the sizes given, in MB). nginx is a process of this program's own (a
// configuration in a temporary folder, a free port, "daemon off"), serving the package folder
// with the package's .sha256 and, when minisign is installed, its .minisig; the version page
// that start-up reads goes through nginx to the stand-in site. Two figures for each size:
//  - the whole command: each process's wall time and peak resident memory (from wait4);
//    --baixar's includes its start-up (settings, the site's version page, the database, the
//    panes), shown apart by a --listar of the same folder; a second --baixar over the package
//    the first one left shows what replacing a package costs (its new bytes are synced before
//    they take the old one's place; a new name is given without waiting for the disk);
//  - the transfer: from the request to the package in place, as the download control alone does
//    it (this program again, in a fresh process, driving DownloadsWEB without the updater's
//    start-up), against curl's own %{time_total} for the same address.
// With --chave the updater is also given the maker's public key, so that --baixar checks the
// signature as a shipped configuration would. With --taxa N, nginx sends no faster than N MB a
// second on each connection (its limit_rate), as a shop's network would: on loopback the
// processor, not the link, sets the pace, and the start-up and both digests weigh on it as they
// never do behind a real link.
// Usage: bench_baixar [--chave] [--taxa MB/s] [MB ...]

#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "Executavel.h"
#include "InteracaoTeste.h"
#include "Minisign.h"
#include "ServidoresReais.h"
#include "SiteLocal.h"
#include "net/DownloadsWEB.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace vvz;

namespace {

constexpr int kRepeticoes = 5;

// The hidden mode in which this program is the download control alone.
constexpr const char* kModoControle = "--controle";

struct Medida {
    double segundos = 0;
    long picoKb = 0;
    int codigo = -1;
    double transferencia = 0;  // what the process itself printed as its transfer time
};

/// Runs the program in the folder and waits with wait4 for its times. Its stderr is thrown
/// away; its stdout too, but for a number it prints (its own measure of the transfer).
Medida rodar(const QString& pasta, const QStringList& argumentos) {
    std::vector<QByteArray> guardados;
    for (const QString& a : argumentos) guardados.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : guardados) argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray dir = QFile::encodeName(pasta);

    // The child would write our buffered lines a second time.
    std::fflush(stdout);
    // Each run starts with nothing of the last one left to write: a run that syncs its own file
    // must not also wait for the disk to take the unsynced bytes of the run before.
    ::sync();
    int tubo[2];
    if (pipe(tubo) != 0) std::exit(1);
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.constData()) != 0) _exit(127);
        // Only the figures go to our output; the programs' own lines are not measured.
        dup2(tubo[1], STDOUT_FILENO);
        close(tubo[0]);
        close(tubo[1]);
        FILE* nulo = std::freopen("/dev/null", "w", stderr);
        (void)nulo;
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(tubo[1]);
    // Read as it comes, so that a talkative child never blocks on a full pipe.
    std::string saida;
    char pedaco[4096];
    for (ssize_t n; (n = read(tubo[0], pedaco, sizeof pedaco)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        saida.append(pedaco, static_cast<std::size_t>(n));
    }
    close(tubo[0]);
    Medida m;
    int estado = 0;
    rusage uso{};
    if (pid < 0 || wait4(pid, &estado, 0, &uso) != pid) return m;
    m.transferencia = std::atof(saida.c_str());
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
    std::vector<double> transferencias;
    for (const Medida& x : v) transferencias.push_back(x.transferencia);
    std::sort(transferencias.begin(), transferencias.end());
    m.transferencia = transferencias[transferencias.size() / 2];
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

/// The row's label padded to its column by characters, not bytes ("á" is two of them).
std::string rotulo(const char* texto) {
    constexpr qsizetype kLargura = 38;
    const QString t = QString::fromUtf8(texto);
    return (t + QString(std::max<qsizetype>(0, kLargura - t.size()), QLatin1Char(' ')))
        .toStdString();
}

/// The digest the site publishes beside the package, in sha256sum's form.
bool publicarResumo(const QString& pasta, const QString& pacote) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.setStandardOutputFile(pasta + QLatin1Char('/') + pacote + QStringLiteral(".sha256"));
    p.start(QStringLiteral("sha256sum"), {pacote});
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

void medir(qint64 megas, bool comChave, int taxa) {
    QTemporaryDir dir;
    const QString raiz = QDir(dir.path()).canonicalPath();
    const QString pastaSite = raiz + QStringLiteral("/site");
    QDir().mkpath(pastaSite);
    const QString pacote = QStringLiteral("MAG110124.EXE");
    gerarPacote(pastaSite + QLatin1Char('/') + pacote, megas);
    if (!publicarResumo(pastaSite, pacote)) std::exit(1);
    // Signed as the maker signs, when the tool is there.
    teste::ParDeChaves chaves;
    const bool assinado = !QStandardPaths::findExecutable(QStringLiteral("minisign")).isEmpty() &&
                          chaves.gerar(raiz, QStringLiteral("fabricante")).isEmpty() &&
                          chaves.assinar(pastaSite + QLatin1Char('/') + pacote).isEmpty();
    teste::SiteLocal pagina({QStringLiteral("--pasta"), pastaSite, QStringLiteral("--versao"),
                             QStringLiteral("11.01.0124"), QStringLiteral("--versao-of"),
                             QStringLiteral("11.01.124")});
    teste::NginxLocal site(
        {.pasta = pastaSite,
         .mais = QStringLiteral("location = /Talvo9ws.asp { proxy_pass "
                                "http://127.0.0.1:%1; }")
                     .arg(pagina.porta()),
         .maisNoPacote = taxa > 0 ? QStringLiteral("limit_rate %1m;").arg(taxa) : QString()});
    const QString loja = raiz + QStringLiteral("/loja");
    QDir().mkpath(loja);
    teste::escrever(loja + QStringLiteral("/Vuveruzarav.ini"),
                    QStringLiteral("[Site]\nEndereco=%1\n%2")
                        .arg(site.endereco(), comChave && assinado
                                                  ? QStringLiteral("ChavePublica=") +
                                                        QString::fromLatin1(chaves.linhaPublica()) +
                                                        QLatin1Char('\n')
                                                  : QString())
                        .toUtf8());
    teste::criarBase(loja);
    teste::registrarLocal(loja, 0, loja + QStringLiteral("/Matriz"));
    const QString baixado = loja + QStringLiteral("/Versoes/") + pacote;
    const QString copia = raiz + QStringLiteral("/curl.bin");
    const QString endereco = site.endereco() + QStringLiteral("/Download/Talvo11/") + pacote;
    const QString executavel = teste::caminhoDoExecutavel();

    const QString pastaControle = raiz + QStringLiteral("/controle");
    QDir().mkpath(pastaControle);
    const QString programa = QCoreApplication::applicationFilePath();

    std::vector<Medida> nosso, sobre, curl, inicio, controle, curlTransf;
    for (int i = 0; i < kRepeticoes; ++i) {
        QFile::remove(baixado);
        nosso.push_back(
            rodar(loja, {executavel, QStringLiteral("--baixar"), QStringLiteral("MAG")}));
        sobre.push_back(
            rodar(loja, {executavel, QStringLiteral("--baixar"), QStringLiteral("MAG")}));
        QFile::remove(copia);
        curl.push_back(rodar(raiz, {QStringLiteral("curl"), QStringLiteral("-s"),
                                    QStringLiteral("-o"), copia, endereco}));
        inicio.push_back(rodar(loja, {executavel, QStringLiteral("--listar")}));
        QFile::remove(pastaControle + QLatin1Char('/') + pacote);
        controle.push_back(
            rodar(raiz, {programa, QString::fromLatin1(kModoControle), endereco, pastaControle}));
        QFile::remove(copia);
        curlTransf.push_back(
            rodar(raiz, {QStringLiteral("curl"), QStringLiteral("-s"), QStringLiteral("-w"),
                         QStringLiteral("%{time_total}"), QStringLiteral("-o"), copia, endereco}));
    }
    const Medida n = mediana(nosso), r = mediana(sobre), c = mediana(curl), l = mediana(inicio);
    const Medida tc = mediana(controle), tk = mediana(curlTransf);
    const double megasD = static_cast<double>(megas);
    const bool iguais = QFile(baixado).size() == QFile(copia).size() &&
                        teste::ler(baixado) == teste::ler(copia) &&
                        teste::ler(pastaControle + QLatin1Char('/') + pacote) == teste::ler(copia);
    const auto vazao = [&](double s) { return s > 0 ? megasD / s : 0.0; };
    std::printf("%lld MB (mediana de %d), nginx em %s%s; .sha256%s\n",
                static_cast<long long>(megas), kRepeticoes, qPrintable(site.endereco()),
                taxa > 0 ? qPrintable(QStringLiteral(" a %1 MB/s por conexão").arg(taxa)) : "",
                assinado ? (comChave ? " e .minisig, assinatura conferida"
                                     : " e .minisig, assinatura não conferida (sem chave)")
                         : "; sem .minisig (minisign ausente)");
    std::printf("  %s %9s %10s %10s %6s\n", rotulo("").c_str(), "tempo s", "MB/s", "pico MB",
                "saída");
    std::printf("  %s %9.3f %10.1f %10.1f %6d\n",
                rotulo("comando: vuveruzarav --baixar MAG").c_str(), n.segundos, vazao(n.segundos),
                n.picoKb / 1024.0, n.codigo);
    std::printf("  %s %9.3f %10.1f %10.1f %6d\n",
                rotulo("comando: o mesmo, pacote já existente").c_str(), r.segundos,
                vazao(r.segundos), r.picoKb / 1024.0, r.codigo);
    std::printf("  %s %9.3f %10.1f %10.1f %6d\n", rotulo("comando: curl -o").c_str(), c.segundos,
                vazao(c.segundos), c.picoKb / 1024.0, c.codigo);
    std::printf("  %s %9.3f %10s %10.1f %6d\n", rotulo("comando: vuveruzarav --listar").c_str(),
                l.segundos, "(partida)", l.picoKb / 1024.0, l.codigo);
    std::printf("  %s %9.3f %10.1f %10.1f %6d\n", rotulo("transferência: DownloadsWEB").c_str(),
                tc.transferencia, vazao(tc.transferencia), tc.picoKb / 1024.0, tc.codigo);
    std::printf("  %s %9.3f %10.1f %10.1f %6d\n",
                rotulo("transferência: curl %{time_total}").c_str(), tk.transferencia,
                vazao(tk.transferencia), tk.picoKb / 1024.0, tk.codigo);
    std::printf("  razão de vazão, comando inteiro --baixar/curl: %.3f (meta: 0,9)\n",
                c.segundos / n.segundos);
    std::printf("  razão de vazão, pacote já existente/curl: %.3f\n", c.segundos / r.segundos);
    std::printf("  razão de vazão, transferência DownloadsWEB/curl: %.3f\n",
                tc.transferencia > 0 ? tk.transferencia / tc.transferencia : 0.0);
    std::printf("  bytes iguais aos do curl: %s\n", iguais ? "sim" : "NÃO");
    std::printf("  pico de memória de --baixar: %.1f MB (meta: < 64 MB)\n", n.picoKb / 1024.0);
}

/// The download control alone, in this fresh process: one download of the address into the
/// folder, waited for; prints the seconds from the request to the package in place.
int transferir(const QString& endereco, const QString& pasta) {
    InteracaoTeste interacao;
    DownloadsWEB controle(interacao);
    const QUrl url(endereco);
    controle.setEnderecoSite(url.adjusted(QUrl::RemovePath).toString());
    controle.setArquivoRemoto(endereco);
    controle.setArquivoLocal(pasta + QLatin1Char('/'));
    controle.setMostrarTamanhoProgresso(true);
    bool aguardar = true;
    QElapsedTimer t;
    t.start();
    const bool ok = controle.fIniciarDownload(aguardar);
    const double segundos = static_cast<double>(t.nsecsElapsed()) / 1e9;
    std::printf("%.6f\n", segundos);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], kModoControle) == 0)
        return transferir(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (!teste::NginxLocal::disponivel()) {
        std::fprintf(stderr, "nginx não está instalado (/usr/sbin/nginx)\n");
        return 1;
    }
    bool comChave = false;
    int taxa = 0;
    std::vector<qint64> tamanhos;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--chave") == 0)
            comChave = true;
        else if (std::strcmp(argv[i], "--taxa") == 0 && i + 1 < argc)
            taxa = std::atoi(argv[++i]);
        else
            tamanhos.push_back(std::atoll(argv[i]));
    }
    if (tamanhos.empty()) tamanhos = {300, 1024};
    for (qint64 megas : tamanhos) medir(megas, comChave, taxa);
    return 0;
}
