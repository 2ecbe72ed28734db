// Filling the locations pane for many registered folders, each with a large executable, against
// the bare cost of opening those same files. Usage: bench_painel_locais [folders] [MB]

#include "InteracaoTeste.h"
#include "app/Aplicacao.h"
#include "app/PainelLocais.h"
#include "registry/BancoUpdater.h"

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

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

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QFile modelo(QStringLiteral(VVZ_DADOS "/pe/normal32.exe"));
    modelo.open(QIODevice::ReadOnly);
    QByteArray executavel = modelo.readAll();
    executavel.append(QByteArray(megas * 1024 * 1024 - executavel.size(), '\x5a'));  // overlay data

    InteracaoTeste interacao;
    RelogioReal relogio;
    Ambiente amb(interacao, relogio);
    Aplicacao app(amb);
    app.fixarPastas(dir.path());
    criarBancoUpdater(nomeArquivoBanco(), amb.config.senhaBanco());
    Erro erro;
    QStringList arquivos;
    {
        auto banco = abrirBancoUpdater(amb.config, erro);
        banco->executar(QStringLiteral("BEGIN"), {});
        for (int i = 0; i < pastas; ++i) {
            const QString pasta =
                dir.filePath(QStringLiteral("loja%1").arg(i, 4, 10, QLatin1Char('0')));
            QDir().mkpath(pasta);
            const QString arquivo = pasta + QStringLiteral("/TALVO.EXE");
            QFile f(arquivo);
            f.open(QIODevice::WriteOnly);
            f.write(executavel);
            arquivos << arquivo;
            banco->executar(
                QStringLiteral("INSERT INTO TABELA_LOCAIS (LOC_PROGRAMA, LOC_LOCAL) VALUES (0, ?)"),
                {pasta});
        }
        banco->executar(QStringLiteral("COMMIT"), {});
    }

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
                interacao.mensagens.size());
    std::printf("abrir e fechar os %d executáveis: %.1f ms\n", pastas, melhorAbrir);
    std::printf("preencher o painel de locais:       %.1f ms (%.2f ms por pasta)\n", melhorPainel,
                melhorPainel / pastas);
    std::printf("razão painel / abrir:               %.1f\n", melhorPainel / melhorAbrir);
    return 0;
}
