// Filling the locations pane for many registered folders, each with a large executable, against
// the bare cost of opening those same files. Usage: bench_painel_locais [folders] [MB]

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "Pacote.h"
#include "app/Aplicacao.h"
#include "app/PainelLocais.h"

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    const int pastas = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int megas = argc > 2 ? std::atoi(argv[2]) : 5;

    // Filling the pane waits for nothing, so the tests' clock costs what the real one would.
    teste::AplicacaoDeTeste montagem;
    const teste::PastaAtual atual(montagem.dir.path());
    const QByteArray executavel =
        teste::comSobra(teste::ler(teste::caminhoDeDados(QStringLiteral("pe/normal32.exe"))),
                        qsizetype{megas} * 1024 * 1024, '\x5a');

    Aplicacao& app = montagem.app;
    app.fixarPastas(montagem.dir.path());
    teste::criarBase(montagem.dir.path());
    QStringList arquivos;
    std::vector<std::pair<int, QString>> locais;
    for (int i = 0; i < pastas; ++i) {
        const QString pasta = montagem.em(QStringLiteral("loja%1").arg(i, 4, 10, QLatin1Char('0')));
        QDir().mkpath(pasta);
        arquivos << pasta + QStringLiteral("/TALVO.EXE");
        teste::escrever(arquivos.last(), executavel);
        locais.emplace_back(0, pasta);
    }
    teste::registrarLocais(montagem.dir.path(), locais);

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
                montagem.interacao.mensagens.size());
    std::printf("abrir e fechar os %d executáveis: %.1f ms\n", pastas, melhorAbrir);
    std::printf("preencher o painel de locais:       %.1f ms (%.2f ms por pasta)\n", melhorPainel,
                melhorPainel / pastas);
    std::printf("razão painel / abrir:               %.1f\n", melhorPainel / melhorAbrir);
    return 0;
}
