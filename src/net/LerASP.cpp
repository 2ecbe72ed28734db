#include "LerASP.h"

#include "net/Cifra.h"
#include "net/TransferenciaHttp.h"
#include "platform/Plataforma.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace vvz {

namespace {

constexpr int kTempoConexao = 5;  // seconds for the reachability test

const QString kColunaResposta = QStringLiteral("CAMPORESPOSTA");

// Qt stops receiving while this much waits unread, so the network cannot outrun the reading.
constexpr qint64 kBufferLeitura = 1024 * 1024;

Erro respostaGrandeDemais() {
    return {erros::kErroGeral, QStringLiteral("A resposta do site é grande demais para ser lida.")};
}

void usarProxyDoSistema() {
    // Set again on every request, so that a change to the system's settings counts at once.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

}  // namespace

QString urlDaRequisicao(const QString& base, const QString& chave, const QString& arquivoAsp,
                        const QString& parametros, bool generico) {
    QString url = base + QLatin1Char('/') + arquivoAsp;
    if (parametros.trimmed().isEmpty()) return url;
    if (generico) return url + QLatin1Char('?') + parametros;
    return url + QStringLiteral("?COMANDO=") + fCifrarTexto(parametros, chave, true) +
           QStringLiteral("&CS=") + QString::number(fSomaCaracteres(parametros));
}

void LerASP::pLimparResposta() {
    Resposta.clear();
    RSResposta.reset();
}

bool LerASP::fTemConexaoServidor() {
    return fSiteAlcancavel(amb_.config.enderecoSite());
}

bool fSiteAlcancavel(const QString& endereco) {
    const QUrl url(endereco);
    if (!url.isValid() || url.host().isEmpty()) return false;
    // Behind a proxy the site is reached through it, so it is the proxy that must answer.
    QString host = url.host();
    int porta = url.port(url.scheme() == QStringLiteral("https") ? 443 : 80);
    const QNetworkProxy proxy = fProxyDoSistema(url);
    if (proxy.type() != QNetworkProxy::NoProxy) {
        host = proxy.hostName();
        porta = proxy.port();
    }
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&socket, &QTcpSocket::connected, &laco, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &laco, &QEventLoop::quit);
    QObject::connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
    socket.connectToHost(host, static_cast<quint16>(porta));
    limite.start(kTempoConexao * 1000);
    laco.exec();
    const bool conectado = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    return conectado;
}

BuscaLimitada fBuscarLimitado(const QString& url, qint64 limite, int segundos,
                              bool seguirRedirecionamentos, QByteArray& corpo,
                              const std::function<void()>& aguardando) {
    usarProxyDoSistema();
    QNetworkAccessManager rede;
    QNetworkRequest pedido{QUrl(url)};
    // Every request must reach the server, never a cache.
    pedido.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    pedido.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    pedido.setRawHeader("Cache-Control", "no-cache");
    pedido.setRawHeader("Pragma", "no-cache");
    if (!seguirRedirecionamentos)
        pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::ManualRedirectPolicy);
    // Uncompressed, so the size limit counts what arrives and a small answer cannot unpack
    // into a huge one.
    pedido.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* resposta = rede.get(pedido);
    resposta->setReadBufferSize(kBufferLeitura);
    BuscaLimitada r;
    // The body is taken as it arrives, so an answer that never ends is cut at the limit instead
    // of filling the memory.
    QObject::connect(resposta, &QNetworkReply::readyRead, resposta, [&] {
        corpo += resposta->read(limite + 1 - corpo.size());
        if (corpo.size() <= limite) return;
        r.grandeDemais = true;
        resposta->abort();
    });
    // The limit is for the whole request: a site that trickles a byte now and then must not
    // keep the operator waiting past it.
    QTimer prazo;
    prazo.setSingleShot(true);
    QObject::connect(&prazo, &QTimer::timeout, resposta, [&] {
        r.esgotado = true;
        resposta->abort();
    });
    prazo.start(segundos * 1000);
    QTimer pintura;
    if (aguardando) {
        QObject::connect(&pintura, &QTimer::timeout, [&aguardando] { aguardando(); });
        pintura.start(50);
    }
    QEventLoop laco;
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    if (!resposta->isFinished()) laco.exec();
    prazo.stop();
    pintura.stop();
    resposta->deleteLater();

    r.erro = resposta->error();
    r.textoErro = resposta->errorString();
    r.status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!r.grandeDemais) corpo += resposta->read(limite + 1 - corpo.size());
    if (corpo.size() > limite) r.grandeDemais = true;
    return r;
}

std::optional<Erro> LerASP::buscar(const QString& url, QByteArray& corpo) {
    const BuscaLimitada r =
        fBuscarLimitado(url, kTamanhoMaximoRowset, amb_.config.tempoLimiteSite(), true, corpo);
    if (r.grandeDemais) return respostaGrandeDemais();
    const auto erro = static_cast<QNetworkReply::NetworkError>(r.erro);
    if (r.esgotado || erro == QNetworkReply::OperationCanceledError ||
        erro == QNetworkReply::TimeoutError)
        return Erro{erros::kErroGeral, QStringLiteral("O site não respondeu em %1 segundos")
                                           .arg(amb_.config.tempoLimiteSite())};
    if (erro != QNetworkReply::NoError && erro < QNetworkReply::ContentAccessDenied &&
        erro != QNetworkReply::ProtocolUnknownError)
        return Erro{erros::kConexaoInutilizavel, r.textoErro};
    if (erro != QNetworkReply::NoError || r.status >= 400)
        return Erro{erros::kErroGeral,
                    QStringLiteral("Erro HTTP %1 (%2)").arg(r.status).arg(r.textoErro)};
    return std::nullopt;
}

bool LerASP::fLerASP(const QString& vArquivoASP, const QString& vParametros, bool vDescriptografar,
                     QString& vMensagemErro, bool vAcessarAspGenerico, bool vNaoMostrarMensagem) {
    const bool silencioso = vNaoMostrarMensagem;
    const QString base = amb_.config.enderecoSite();
    if (!silencioso) amb_.interacao.ponteiroOcupado(true);
    auto restaurarPonteiro = [&] {
        if (!silencioso) amb_.interacao.ponteiroOcupado(false);
    };
    pLimparResposta();

    if (!fTemConexaoServidor()) {
        Resposta = QStringLiteral("SEMCONEXAO");
        if (!silencioso)
            amb_.interacao.mensagem(
                QStringLiteral("Não foi possível conectar-se ao servidor de licenças ") + base +
                    QLatin1Char('!'),
                Icone::aviso, Botoes::ok);
        restaurarPonteiro();
        return false;
    }

    auto falhar = [&](const Erro& f) {
        Resposta = QStringLiteral("ERRO");
        restaurarPonteiro();
        if (f.numero == erros::kConexaoInutilizavel) {
            if (vMensagemErro.trimmed().isEmpty())
                vMensagemErro =
                    QStringLiteral(
                        "LerASP - Não foi possível conectar-se ao servidor de licenças ") +
                    base + QLatin1Char('!');
        } else {
            if (!vMensagemErro.trimmed().isEmpty()) vMensagemErro += QStringLiteral("\r\n");
            vMensagemErro +=
                QStringLiteral("LerASP - Ocorreu o erro %1 - %2").arg(f.numero).arg(f.descricao);
        }
        if (!silencioso && !vMensagemErro.trimmed().isEmpty())
            amb_.interacao.mensagem(vMensagemErro, Icone::aviso, Botoes::ok);
        return false;
    };

    const QString url = urlDaRequisicao(base, amb_.config.chaveSite(), vArquivoASP, vParametros,
                                        vAcessarAspGenerico);
    QByteArray corpo;
    if (auto f = buscar(url, corpo)) return falhar(*f);
    RowsetAdo rowset;
    QString erroLeitura;
    if (!lerRowsetAdo(corpo, rowset, erroLeitura)) return falhar({erros::kErroGeral, erroLeitura});
    RSResposta = rowset;
    pExcluirArquivosTemporarios(vArquivoASP);

    if (rowset.colunas.value(0) != kColunaResposta) {
        Resposta = QStringLiteral("OK");
    } else {
        if (rowset.linhas.empty())
            return falhar({erros::kSemRegistroAtual,
                           QStringLiteral(
                               "O valor de BOF ou EOF é True, ou o registro atual foi excluído.")});
        Resposta = rowset.linhas.front().front().value_or(QString());
        if (Resposta.toUpper().contains(QStringLiteral("ERRO"))) {
            amb_.interacao.ponteiroOcupado(false);
            if (!silencioso)
                amb_.interacao.mensagem(vMensagemErro + QStringLiteral("\r\n") + Resposta,
                                        Icone::aviso, Botoes::ok);
            return false;
        }
        if (vDescriptografar) {
            bool ok = true;
            const QString claro = fCifrarTexto(Resposta, amb_.config.chaveSite(), false, &ok);
            if (!ok)
                return falhar({erros::kChamadaInvalida,
                               QStringLiteral("Argumento ou chamada de procedimento inválida")});
            Resposta = claro;
        }
    }
    restaurarPonteiro();
    return true;
}

void LerASP::pExcluirArquivosTemporarios(const QString& vEspecificacao) {
    const qsizetype ponto = vEspecificacao.indexOf(QLatin1Char('.'));
    const QString base = (ponto < 0 ? vEspecificacao : vEspecificacao.left(ponto)).toUpper();
    const QString extensao = (ponto < 0 ? vEspecificacao : vEspecificacao.mid(ponto + 1)).toUpper();
    const std::string pasta = amb_.config.pastaCache().toStdString();
    for (const plataforma::EntradaCache& e : plataforma::listarCacheUrl(pasta)) {
        if (!(e.tipo & plataforma::kEntradaNormal)) continue;
        const QString url = QString::fromStdString(e.url).toUpper();
        if (url.contains(base) && url.contains(extensao)) {
            plataforma::excluirEntradaCache(pasta, e.url);
            return;
        }
    }
}

}  // namespace vvz
