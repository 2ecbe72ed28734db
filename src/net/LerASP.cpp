#include "LerASP.h"

#include "net/Cifra.h"
#include "platform/Plataforma.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace vvz {

namespace {

// The built-in values, used unless Vuveruzarav.ini gives others.
const char* const kEnderecoPadrao = "http://www.vantrixzerazediroz.com.br";
const char* const kChavePadrao = "VZR7T4L";
constexpr int kTempoLimitePadrao = 60;
constexpr int kTempoConexao = 5;  // seconds for the reachability test

// The data-access library's numbers: 3709, the connection cannot be used; the general failure.
constexpr long kErroConexao = 3709;
constexpr long kErroGeral = -2147467259;

const QString kColunaResposta = QStringLiteral("CAMPORESPOSTA");

}  // namespace

QString enderecoSite(const Configuracao& config) {
    QString e = config.valor(QStringLiteral("Site"), QStringLiteral("Endereco"),
                             QString::fromLatin1(kEnderecoPadrao));
    while (e.endsWith(QLatin1Char('/'))) e.chop(1);
    return e;
}

QString chaveSite(const Configuracao& config) {
    return config.valor(QStringLiteral("Site"), QStringLiteral("Chave"),
                        QString::fromLatin1(kChavePadrao));
}

int tempoLimiteSite(const Configuracao& config) {
    bool ok = false;
    const int s =
        config.valor(QStringLiteral("Site"), QStringLiteral("TempoLimite"), QString()).toInt(&ok);
    return ok && s > 0 ? s : kTempoLimitePadrao;
}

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
    const QUrl url(enderecoSite(amb_.config));
    if (!url.isValid() || url.host().isEmpty()) return false;
    QTcpSocket socket;
    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&socket, &QTcpSocket::connected, &laco, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &laco, &QEventLoop::quit);
    QObject::connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
    socket.connectToHost(
        url.host(),
        static_cast<quint16>(url.port(url.scheme() == QStringLiteral("https") ? 443 : 80)));
    limite.start(kTempoConexao * 1000);
    laco.exec();
    const bool conectado = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    return conectado;
}

std::optional<LerASP::Falha> LerASP::buscar(const QString& url, QByteArray& corpo) {
    QNetworkAccessManager rede;
    QNetworkRequest pedido{QUrl(url)};
    // Every request must reach the server, never a cache.
    pedido.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    pedido.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    pedido.setRawHeader("Cache-Control", "no-cache");
    pedido.setRawHeader("Pragma", "no-cache");
    pedido.setTransferTimeout(tempoLimiteSite(amb_.config) * 1000);
    QNetworkReply* resposta = rede.get(pedido);
    QEventLoop laco;
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    if (!resposta->isFinished()) laco.exec();
    resposta->deleteLater();

    const auto erro = resposta->error();
    if (erro == QNetworkReply::OperationCanceledError || erro == QNetworkReply::TimeoutError)
        return Falha{kErroGeral, QStringLiteral("O site não respondeu em %1 segundos")
                                     .arg(tempoLimiteSite(amb_.config))};
    if (erro != QNetworkReply::NoError && erro < QNetworkReply::ContentAccessDenied &&
        erro != QNetworkReply::ProtocolUnknownError)
        return Falha{kErroConexao, resposta->errorString()};
    const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (erro != QNetworkReply::NoError || status >= 400)
        return Falha{kErroGeral,
                     QStringLiteral("Erro HTTP %1 (%2)").arg(status).arg(resposta->errorString())};
    corpo = resposta->readAll();
    return std::nullopt;
}

bool LerASP::fLerASP(QString& vArquivoASP, QString& vParametros, bool& vDescriptografar,
                     QString& vMensagemErro, bool& vAcessarAspGenerico, bool& vNaoMostrarMensagem) {
    const bool silencioso = vNaoMostrarMensagem;
    const QString base = enderecoSite(amb_.config);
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

    auto falhar = [&](const Falha& f) {
        Resposta = QStringLiteral("ERRO");
        restaurarPonteiro();
        if (f.numero == kErroConexao) {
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

    const QString url = urlDaRequisicao(base, chaveSite(amb_.config), vArquivoASP, vParametros,
                                        vAcessarAspGenerico);
    QByteArray corpo;
    if (auto f = buscar(url, corpo)) return falhar(*f);
    RowsetAdo rowset;
    QString erroLeitura;
    if (!lerRowsetAdo(corpo, rowset, erroLeitura)) return falhar({kErroGeral, erroLeitura});
    RSResposta = rowset;
    pExcluirArquivosTemporarios(vArquivoASP);

    if (rowset.colunas.value(0) != kColunaResposta) {
        Resposta = QStringLiteral("OK");
    } else {
        if (rowset.linhas.empty())
            return falhar(
                {3021, QStringLiteral(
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
            const QString claro = fCifrarTexto(Resposta, chaveSite(amb_.config), false, &ok);
            if (!ok)
                return falhar({5, QStringLiteral("Argumento ou chamada de procedimento inválida")});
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
    const std::string pasta = pastaCache(amb_.config).toStdString();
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
