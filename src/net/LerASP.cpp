/*
 * Builds the request address for a page of the licence site, checks that the site (or its proxy)
 * answers, fetches the body with a size and time bound, and reads the answer from the recordset
 * the page returns. A private event-loop helper drives each transfer, and a timer in it lets the
 * caller repaint or give up the wait. `fLerASP` runs these in a fixed order: reachability, GET,
 * recordset parse, cache cleanup, then the answer column. The wait state (`espera_`,
 * `segundosAvisados_`, `pulado_`) is reset per call and shared by both waits through
 * `continuarEsperando`.
 */
#include "LerASP.h"

#include "net/Cifra.h"
#include "net/TransferenciaCurl.h"
#include "platform/Plataforma.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace vvz {

namespace {

// A recordset whose first column has this name carries the answer in its first cell; any other
// recordset is taken as a plain "OK" answer.
const QString kColunaResposta = QStringLiteral("CAMPORESPOSTA");

// How often a caller's wait gets its turn while a small file comes.
constexpr int kIntervaloAguardando = 50;

Erro respostaGrandeDemais() {
    return {erros::kErroGeral, QStringLiteral("A resposta do site é grande demais para ser lida.")};
}

/// Runs the transfer to its end in an event loop of its own; false when `continuar` dropped it
/// first.
bool aguardar(TransferenciaCurl& t, const std::function<void()>& aguardando = {},
              const std::function<bool()>& continuar = {}) {
    QEventLoop laco;
    QObject::connect(&t, &TransferenciaCurl::terminou, &laco, &QEventLoop::quit);
    QTimer pintura;
    bool abandonado = false;
    if (aguardando || continuar) {
        // Every 50 ms the caller's paint hook runs, then `continuar` is asked; `abandonado` keeps
        // it from being asked again once it said no, so the transfer is stopped and the loop left
        // only once.
        QObject::connect(&pintura, &QTimer::timeout, [&] {
            if (aguardando) aguardando();
            if (!continuar || abandonado || continuar()) return;
            abandonado = true;
            t.parar();
            laco.quit();
        });
        pintura.start(kIntervaloAguardando);
    }
    // Asked once before anything goes out: a wait given up already is not started.
    if (continuar && !continuar()) return false;
    t.iniciar();
    laco.exec();
    // A transfer that ended by itself, failed or not, counts as waited for; only a give-up gives
    // false.
    return !abandonado;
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

bool LerASP::fTemConexaoServidor(QString* proxyInalcancavel) {
    return fSiteAlcancavel(amb_.config.enderecoSite(), proxyInalcancavel,
                           [this] { return continuarEsperando(); });
}

bool LerASP::continuarEsperando() {
    if (pulado_) return false;
    // Whole seconds since `fLerASP` started the timer; the operator hook is called at most once
    // per second, and `segundosAvisados_` starting at -1 makes the very first call (second 0) ask
    // too.
    const int segundos = static_cast<int>(espera_.elapsed() / 1000);
    if (segundos == segundosAvisados_) return true;
    segundosAvisados_ = segundos;
    const QString site = QUrl(amb_.config.enderecoSite()).host();
    // Once the operator declines, `pulado_` stays true and every later call answers false without
    // asking again.
    pulado_ = !amb_.interacao.aguardandoResposta(site, segundos);
    return !pulado_;
}

bool fSiteAlcancavel(const QString& endereco, QString* proxyInalcancavel,
                     const std::function<bool()>& continuar) {
    const QUrl url(endereco);
    // No request is made for an address that is invalid or has no host.
    if (!url.isValid() || url.host().isEmpty()) return false;
    // Behind a proxy the site is reached through it, so it is the proxy that must answer.
    PedidoHttp pedido;
    pedido.url = url;
    pedido.soConectar = true;
    TransferenciaCurl t(pedido);
    if (!aguardar(t, {}, continuar)) return false;
    // The proxy name is written only when the failure is the proxy's and the caller gave somewhere
    // to put it.
    if (!t.completa() && t.falha() == TransferenciaCurl::Falha::proxy && proxyInalcancavel)
        *proxyInalcancavel = fNomeProxy(t.proxy());
    return t.completa();
}

BuscaLimitada fBuscarLimitado(const QString& url, qint64 limite, int segundos,
                              bool seguirRedirecionamentos, QByteArray& corpo,
                              const std::function<void()>& aguardando,
                              const std::function<bool()>& continuar) {
    PedidoHttp pedido;
    pedido.url = QUrl(url);
    pedido.seguirRedirecionamentos = seguirRedirecionamentos;
    // The limit is for the whole request: a site that trickles a byte now and then must not
    // keep the operator waiting past it.
    pedido.prazoMs = segundos * 1000;
    TransferenciaCurl t(pedido);
    BuscaLimitada r;
    // The body is taken as it arrives, so an answer that never ends is cut at the limit instead
    // of filling the memory.
    t.setReceptor([&](const char* dados, std::size_t tamanho) {
        // One byte beyond the limit is let in so that overflow can be told from an exact fit: with
        // limite 10, 8 bytes held and a chunk of 5, cabe is 3, the body reaches 11, and returning
        // false stops the transfer. Bytes already in `corpo` count against the limit.
        const qint64 cabe = limite + 1 - corpo.size();
        corpo.append(dados, static_cast<qsizetype>(std::min<qint64>(cabe, tamanho)));
        if (corpo.size() <= limite) return true;
        r.grandeDemais = true;
        return false;
    });
    if (!aguardar(t, aguardando, continuar)) {
        r.abandonado = true;
        return r;
    }
    // The status is taken even for a cut-off answer, so the caller still sees what the server
    // said.
    r.status = t.cabecalho().status;
    if (r.grandeDemais) return r;
    // A complete answer with status 400 or more keeps `erro` at 0 and gets only the status text.
    if (!t.completa()) {
        r.erro = static_cast<int>(t.falha());
        r.esgotado = t.falha() == TransferenciaCurl::Falha::prazo;
        r.textoErro = t.textoErro();
    } else if (r.status >= 400) {
        r.textoErro = t.textoStatus();
    }
    return r;
}

std::optional<Erro> LerASP::buscar(const QString& url, QByteArray& corpo) {
    const BuscaLimitada r =
        fBuscarLimitado(url, kTamanhoMaximoRowset, amb_.config.tempoLimiteSite(), true, corpo, {},
                        [this] { return continuarEsperando(); });
    // Given up by the operator: the caller tells nobody.
    if (r.abandonado) return Erro{erros::kErroGeral, QString()};
    if (r.grandeDemais) return respostaGrandeDemais();
    if (r.esgotado)
        return Erro{erros::kErroGeral, QStringLiteral("O site não respondeu em %1 segundos")
                                           .arg(amb_.config.tempoLimiteSite())};
    using Falha = TransferenciaCurl::Falha;
    const auto falha = static_cast<Falha>(r.erro);
    // The way to the site, not the site's answer: the connection, the proxy, the certificate.
    if (falha == Falha::conexao || falha == Falha::proxy || falha == Falha::certificado)
        return Erro{erros::kConexaoInutilizavel, r.textoErro};
    // A redirect left unfollowed is not reached here, since this GET follows redirects; any other
    // failure or error status is a general error with the transfer's text.
    if (falha != Falha::nenhuma || r.status >= 400) return Erro{erros::kErroGeral, r.textoErro};
    return std::nullopt;
}

bool LerASP::fLerASP(const QString& vArquivoASP, const QString& vParametros, bool vDescriptografar,
                     QString& vMensagemErro, bool vAcessarAspGenerico, bool vNaoMostrarMensagem) {
    return fLerASP(vArquivoASP, vParametros, vMensagemErro,
                   {.descriptografar = vDescriptografar,
                    .acessarAspGenerico = vAcessarAspGenerico,
                    .naoMostrarMensagem = vNaoMostrarMensagem});
}

bool LerASP::fLerASP(const QString& vArquivoASP, const QString& vParametros, QString& vMensagemErro,
                     const OpcoesLeitura& vOpcoes) {
    const bool silencioso = vOpcoes.naoMostrarMensagem;
    const QString base = amb_.config.enderecoSite();
    if (!silencioso) amb_.interacao.ponteiroOcupado(true);
    auto restaurarPonteiro = [&] {
        if (!silencioso) amb_.interacao.ponteiroOcupado(false);
    };
    // The wait state is reset before the reachability check because both it and the GET ask
    // `continuarEsperando`, and one decline must cover both.
    pLimparResposta();
    espera_.start();
    segundosAvisados_ = -1;
    pulado_ = false;
    auto pular = [&] {
        Resposta = QStringLiteral("PULADO");
        restaurarPonteiro();
        return false;
    };

    if (QString proxy; !fTemConexaoServidor(&proxy)) {
        // Giving up during the reachability check shows nothing, unlike an unreachable site.
        if (pulado_) return pular();
        Resposta = QStringLiteral("SEMCONEXAO");
        // Behind a proxy that cannot be reached, the proxy is what the operator must look at.
        if (!silencioso)
            amb_.interacao.mensagem(
                proxy.isEmpty()
                    ? QStringLiteral("Não foi possível conectar-se ao servidor de licenças ") +
                          base + QLatin1Char('!')
                    : QStringLiteral("Não foi possível conectar-se ao proxy %1 para chegar ao "
                                     "servidor de licenças %2!")
                          .arg(proxy, base),
                Icone::aviso, Botoes::ok);
        restaurarPonteiro();
        return false;
    }

    // Connection failures use the caller's sentence (or a default one when it is blank) and add
    // the reason on its own line; every other failure appends "Ocorreu o erro N - texto" after the
    // caller's sentence.
    auto falhar = [&](const Erro& f) {
        Resposta = QStringLiteral("ERRO");
        restaurarPonteiro();
        if (f.numero == erros::kConexaoInutilizavel) {
            if (vMensagemErro.trimmed().isEmpty())
                vMensagemErro =
                    QStringLiteral(
                        "LerASP - Não foi possível conectar-se ao servidor de licenças ") +
                    base + QLatin1Char('!');
            // Why, on a line of its own: the certificate, the proxy, the connection.
            if (!f.descricao.isEmpty()) vMensagemErro += QStringLiteral("\r\n") + f.descricao;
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
                                        vOpcoes.acessarAspGenerico);
    QByteArray corpo;
    if (auto f = buscar(url, corpo)) return pulado_ ? pular() : falhar(*f);
    RowsetAdo rowset;
    QString erroLeitura;
    // `RSResposta` is set only after the body parses; on a parse failure it stays empty from
    // `pLimparResposta`.
    if (!lerRowsetAdo(corpo, rowset, erroLeitura)) return falhar({erros::kErroGeral, erroLeitura});
    RSResposta = rowset;
    // The page's cache entry is deleted only after a successful parse.
    pExcluirArquivosTemporarios(vArquivoASP);

    if (rowset.colunas.value(0) != kColunaResposta) {
        Resposta = QStringLiteral("OK");
    } else {
        // An answer column with no rows is an error, while a recordset of any other shape with no
        // rows is still "OK".
        if (rowset.linhas.empty())
            return falhar({erros::kSemRegistroAtual,
                           QStringLiteral(
                               "O valor de BOF ou EOF é True, ou o registro atual foi excluído.")});
        // A null first cell gives an empty answer.
        Resposta = rowset.linhas.front().front().value_or(QString());
        // An answer that holds "ERRO" in any case is a failure: `Resposta` keeps the server's text
        // and `vMensagemErro` is left unchanged.
        if (Resposta.toUpper().contains(QStringLiteral("ERRO"))) {
            amb_.interacao.ponteiroOcupado(false);
            if (!silencioso)
                amb_.interacao.mensagem(vMensagemErro + QStringLiteral("\r\n") + Resposta,
                                        Icone::aviso, Botoes::ok);
            return false;
        }
        if (vOpcoes.descriptografar) {
            bool ok = true;
            // The answer is deciphered with the same site key that enciphered the command; `ok`
            // false means it could not be deciphered, and then `Resposta` keeps the ciphered text.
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
    // The name is split at its first dot: "lic.asp" gives "LIC" and "ASP". A name with no dot uses
    // the whole name for both parts.
    const qsizetype ponto = vEspecificacao.indexOf(QLatin1Char('.'));
    const QString base = (ponto < 0 ? vEspecificacao : vEspecificacao.left(ponto)).toUpper();
    const QString extensao = (ponto < 0 ? vEspecificacao : vEspecificacao.mid(ponto + 1)).toUpper();
    const std::string pasta = amb_.config.pastaCache().toStdString();
    for (const plataforma::EntradaCache& e : plataforma::listarCacheUrl(pasta)) {
        if (!(e.tipo & plataforma::kEntradaNormal)) continue;
        const QString url = QString::fromStdString(e.url).toUpper();
        // Both parts are matched anywhere in the upper-cased address, in any order. Only normal
        // entries are considered, and the loop stops after the first deletion.
        if (url.contains(base) && url.contains(extensao)) {
            plataforma::excluirEntradaCache(pasta, e.url);
            return;
        }
    }
}

}  // namespace vvz
