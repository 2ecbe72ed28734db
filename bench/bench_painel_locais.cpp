// Filling the locations pane for many registered folders, each with a large executable, against
// the bare cost of opening those same files, and the system calls the fill makes per folder
// (counted by strace when it is installed). Usage: bench_painel_locais [folders] [MB]

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "Pacote.h"
#include "app/Aplicacao.h"
#include "app/PainelLocais.h"

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

using namespace vvz;

namespace {

double abrirTodos(const QStringList& arquivos) {
    QElapsedTimer t;
    t.start();
    for (const QString& a : arquivos) {
        const int fd = ::open(QFile::encodeName(a).constData(), O_RDONLY);
        if (fd >= 0) ::close(fd);
    }
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

/// A shop with that many registered folders, each holding the executable padded to megas MB.
struct Loja {
    teste::AplicacaoDeTeste montagem;
    std::optional<teste::PastaAtual> atual;
    QStringList arquivos;

    Loja(int pastas, int megas) {
        atual.emplace(montagem.dir.path());
        const QByteArray executavel = teste::comSobra(
            teste::ler(teste::caminhoDeDados(QStringLiteral("pe/normal32.exe"))),
            qsizetype{megas} * 1024 * 1024, '\x5a');
        montagem.app.fixarPastas(montagem.dir.path());
        teste::criarBase(montagem.dir.path());
        std::vector<std::pair<int, QString>> locais;
        for (int i = 0; i < pastas; ++i) {
            const QString pasta =
                montagem.em(QStringLiteral("loja%1").arg(i, 4, 10, QLatin1Char('0')));
            QDir().mkpath(pasta);
            arquivos << pasta + QStringLiteral("/TALVO.EXE");
            teste::escrever(arquivos.last(), executavel);
            locais.emplace_back(0, pasta);
        }
        teste::registrarLocais(montagem.dir.path(), locais);
    }
};

/// The system calls of a run of this program in counting mode (the shop built, then the pane
/// filled that many times), as strace -c -f totals them; -1 when it cannot be counted.
long long chamadas(const QString& strace, int pastas, int cargas) {
    QTemporaryDir pasta;
    const QString saida = pasta.filePath(QStringLiteral("contagem"));
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(strace, {QStringLiteral("-f"), QStringLiteral("-c"), QStringLiteral("-o"), saida,
                     QCoreApplication::applicationFilePath(), QStringLiteral("--contar"),
                     QString::number(pastas), QString::number(cargas)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return -1;
    QFile f(saida);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& linha : f.readAll().split('\n')) {
        const QList<QByteArray> campos = linha.simplified().split(' ');
        // "100.00 seconds usecs/call calls [errors] total"
        if (campos.size() >= 5 && campos.last() == "total") return campos.at(3).toLongLong();
    }
    return -1;
}

/// The calls one fill makes per folder: a second fill against one, with N folders and with
/// none, so that neither building the shop nor what a fill costs once (the database, the look
/// at other processes' open files) is counted.
void contarChamadas() {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        std::printf("chamadas ao sistema: strace não encontrado, sem contagem\n");
        return;
    }
    constexpr int kPastas = 1000;
    const long long n1 = chamadas(strace, kPastas, 1), n2 = chamadas(strace, kPastas, 2);
    const long long z1 = chamadas(strace, 0, 1), z2 = chamadas(strace, 0, 2);
    if (n1 < 0 || n2 < 0 || z1 < 0 || z2 < 0) {
        std::printf("chamadas ao sistema: a contagem falhou\n");
        return;
    }
    const double porPasta = static_cast<double>((n2 - n1) - (z2 - z1)) / kPastas;
    std::printf("chamadas ao sistema por pasta:      %.1f (uma carga: %lld com %d pastas, %lld "
                "sem nenhuma)\n",
                porPasta, n2 - n1, kPastas, z2 - z1);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    // Counting mode, run under strace by contarChamadas: build the shop, fill, and nothing else.
    if (argc == 4 && QByteArray(argv[1]) == "--contar") {
        Loja loja(std::atoi(argv[2]), 0);
        for (int i = 0, n = std::atoi(argv[3]); i < n; ++i) pCarregarLocais(loja.montagem.app);
        return 0;
    }
    const int pastas = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int megas = argc > 2 ? std::atoi(argv[2]) : 5;

    // Filling the pane waits for nothing, so the tests' clock costs what the real one would.
    Loja loja(pastas, megas);
    Aplicacao& app = loja.montagem.app;
    const QStringList& arquivos = loja.arquivos;

    // Warm both once so that neither pays for the first read from disk.
    abrirTodos(arquivos);
    pCarregarLocais(app);
    double melhorAbrir = 1e18, melhorPainel = 1e18;
    for (int rodada = 0; rodada < 3; ++rodada) {
        melhorAbrir = std::min(melhorAbrir, abrirTodos(arquivos));
        QElapsedTimer t;
        t.start();
        pCarregarLocais(app);
        melhorPainel = std::min(melhorPainel, static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    const auto nos = app.tvLocais().nos().size();
    std::printf("pastas: %d, executável: %d MB, nós: %zu, mensagens: %zu\n", pastas, megas, nos,
                loja.montagem.interacao.mensagens.size());
    std::printf("abrir e fechar os %d executáveis: %.1f ms\n", pastas, melhorAbrir);
    std::printf("preencher o painel de locais:       %.1f ms (%.2f ms por pasta)\n", melhorPainel,
                melhorPainel / pastas);
    std::printf("razão painel / abrir:               %.1f\n", melhorPainel / melhorAbrir);
    contarChamadas();
    return 0;
}
