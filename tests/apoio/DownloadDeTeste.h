#pragma once
// The download control against the stand-in site, as the tests of the control and of its widget
// both set it up: a package on the site, a temporary Versoes folder, and every signal recorded in
// the order it came.

#include "Arquivos.h"
#include "InteracaoTeste.h"
#include "SiteLocal.h"
#include "net/DownloadsWEB.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

namespace vvz::teste {

inline const QString kPacote = QStringLiteral("MAG110125.EXE");
inline const QString kOutro = QStringLiteral("OUTRO.EXE");
inline const QByteArray kAntigo = QByteArray("pacote antigo, mais longo que nada ").repeated(3000);

inline QByteArray bytesDe(int tamanho, char semente) {
    QByteArray b(tamanho, '\0');
    for (int i = 0; i < tamanho; ++i) b[i] = static_cast<char>((i * 131 + semente) & 0xFF);
    return b;
}

/// Every signal of the control, in the order it came; the progress ones with their arguments.
struct Gravador {
    struct Progresso {
        float fracao;
        std::int64_t bytes;
        QString total;
    };

    explicit Gravador(DownloadsWEB& c) {
        QObject::connect(
            &c, &DownloadsWEB::WEBProgresso, &c, [this](float f, std::int64_t b, const QString& t) {
                progressos.push_back({f, b, t});
                // Runs of progress count as one step of the sequence.
                if (sinais.isEmpty() || sinais.back() != QStringLiteral("WEBProgresso"))
                    sinais << QStringLiteral("WEBProgresso");
            });
        QObject::connect(&c, &DownloadsWEB::WEBCancelado, &c,
                         [this] { sinais << QStringLiteral("WEBCancelado"); });
        QObject::connect(&c, &DownloadsWEB::WEBErro, &c, [this](int codigo, const QString& texto) {
            sinais << QStringLiteral("WEBErro(%1)").arg(codigo);
            erros << texto;
        });
        QObject::connect(&c, &DownloadsWEB::WEBCompleto, &c, [this](std::int64_t b) {
            sinais << QStringLiteral("WEBCompleto(%1)").arg(b);
        });
        QObject::connect(&c, &DownloadsWEB::WEBConectado, &c, [this](const QString& e) {
            sinais << QStringLiteral("WEBConectado(%1)").arg(e);
        });
        QObject::connect(&c, &DownloadsWEB::WEBRedirecionado, &c, [this](const QString& e) {
            sinais << QStringLiteral("WEBRedirecionado(%1)").arg(e);
        });
        QObject::connect(&c, &DownloadsWEB::WEBLocalCache, &c, [this](const QString& e) {
            sinais << QStringLiteral("WEBLocalCache(%1)").arg(e);
        });
        QObject::connect(&c, &DownloadsWEB::WEBTipoMIME, &c, [this](const QString& e) {
            sinais << QStringLiteral("WEBTipoMIME(%1)").arg(e);
        });
        QObject::connect(&c, &DownloadsWEB::WEBTamanhoArquivo, &c, [this](std::int64_t t) {
            sinais << QStringLiteral("WEBTamanhoArquivo(%1)").arg(t);
        });
        QObject::connect(&c, &DownloadsWEB::WEBIniciaDownload, &c,
                         [this] { sinais << QStringLiteral("WEBIniciaDownload"); });
    }

    QStringList sinais;
    QStringList erros;
    std::vector<Progresso> progressos;
};

class Download : public ::testing::Test {
protected:
    Download() {
        escrever(pacotes.filePath(kPacote), novo);
        escrever(pacotes.filePath(kOutro), outro);
    }

    /// The site with these switches, and the control pointed at the package on it.
    void abrir(const QStringList& argumentos = {}) {
        // The old control first: the old site's stop would wait for its idle connection.
        gravador.reset();
        controle.reset();
        site.reset();
        site = std::make_unique<SiteLocal>(QStringList{QStringLiteral("--pasta"), pacotes.path()} +
                                           argumentos);
        controle = std::make_unique<DownloadsWEB>(interacao);
        gravador = std::make_unique<Gravador>(*controle);
        controle->setEnderecoSite(site->endereco());
        controle->setArquivoRemoto(site->endereco() + QStringLiteral("/Download/Talvo11/") +
                                   kPacote);
        controle->setArquivoLocal(versoes.path());
    }
    bool baixar() {
        bool aguardar = true;
        return controle->fIniciarDownload(aguardar);
    }
    /// An earlier package under the name in another case: whatever fails must leave it whole.
    void comPacoteAntigo() { escrever(versoes.filePath(kPacote.toLower()), kAntigo); }
    void esperarPacoteAntigoIntacto() {
        EXPECT_EQ(entradas(versoes.path()), QStringList{kPacote.toLower()});
        EXPECT_EQ(ler(versoes.filePath(kPacote.toLower())), kAntigo);
    }

    QTemporaryDir pacotes, versoes;
    const QByteArray novo = bytesDe(300000, 7);
    const QByteArray outro = bytesDe(120000, 3);
    InteracaoTeste interacao;
    std::unique_ptr<SiteLocal> site;
    std::unique_ptr<DownloadsWEB> controle;
    std::unique_ptr<Gravador> gravador;
};

}  // namespace vvz::teste
