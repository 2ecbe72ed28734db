#pragma once
// The web-service client: one GET of a page of the maker's site with an enciphered command (or
// a plain query), the answer read from the recordset the page writes, and every failure told
// to the operator (unless silent) and in Resposta.

#include "base/Ambiente.h"
#include "base/Erro.h"
#include "net/RowsetAdo.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <optional>

namespace vvz {

/// The URL of a request: base + "/" + page, then, when the parameters are not blank, "?" and
/// either the parameters verbatim (generic) or COMANDO=<enciphered>&CS=<checksum>.
QString urlDaRequisicao(const QString& base, const QString& chave, const QString& arquivoAsp,
                        const QString& parametros, bool generico);

/// The site at that address answers a connection (through the system's proxy when there is one,
/// which must then answer); any error gives false. When it is the proxy that cannot be reached,
/// `proxyInalcancavel` (when given) gets its "host:port".
/// `continuar`, when given, is asked now and then during the wait; false abandons it (false).
bool fSiteAlcancavel(const QString& endereco, QString* proxyInalcancavel = nullptr,
                     const std::function<bool()>& continuar = {});

/// How a bounded GET ended.
struct BuscaLimitada {
    bool grandeDemais = false;  ///< more than the limit arrived; the rest was not read
    bool esgotado = false;      ///< the time limit ended the request
    bool abandonado = false;    ///< `continuar` said no: the request was dropped
    /// How the transfer failed, a TransferenciaCurl::Falha as a number; 0 (nenhuma) when the
    /// answer came whole, whatever its status.
    int erro = 0;
    /// Why, in Portuguese, for the operator: the transfer's failure ("O certificado do site
    /// expirou"), or, when the answer came with an error status, what the status means ("Erro
    /// HTTP 404 (não encontrado)"); empty otherwise.
    QString textoErro;
    int status = 0;  ///< the HTTP status, 0 when no answer came
};

/// One GET that reaches the server, never a cache, and asks for an uncompressed body (a
/// compressed one is refused), which is read as it arrives and abandoned past `limite` bytes;
/// `segundos` bounds the whole request. `seguirRedirecionamentos` false leaves a redirect as the
/// answer; `aguardando`, when given, runs now and then during the wait (a window keeps
/// painting), and so does `continuar`, whose false drops the request.
BuscaLimitada fBuscarLimitado(const QString& url, qint64 limite, int segundos,
                              bool seguirRedirecionamentos, QByteArray& corpo,
                              const std::function<void()>& aguardando = {},
                              const std::function<bool()>& continuar = {});

/// How LerASP::fLerASP fetches a page, by the names of its parameters; designated initializers
/// name what a call changes (`{.descriptografar = true}`).
struct OpcoesLeitura {
    /// The answer comes ciphered with the site's key.
    bool descriptografar = false;
    /// The page is asked through the site's generic page.
    bool acessarAspGenerico = false;
    /// Nothing is shown: no busy pointer, no message.
    bool naoMostrarMensagem = false;
};

class LerASP {
public:
    explicit LerASP(Ambiente& amb) : amb_(amb) {}

    QString Resposta;
    /// The answer of the last fetch; no value when there was none.
    std::optional<RowsetAdo> RSResposta;

    /// Fetches the page. vMensagemErro is the caller's sentence that a failure's message starts
    /// with, and comes back as the whole message that was (or, silent, would have been) shown.
    /// The operator may give up the wait (Interacao::aguardandoResposta): false, with nothing
    /// shown, and Resposta "PULADO".
    bool fLerASP(const QString& vArquivoASP, const QString& vParametros, QString& vMensagemErro,
                 const OpcoesLeitura& vOpcoes = {});
    /// The same with the options in the order the suite's callers pass them.
    bool fLerASP(const QString& vArquivoASP, const QString& vParametros, bool vDescriptografar,
                 QString& vMensagemErro, bool vAcessarAspGenerico, bool vNaoMostrarMensagem);

    /// Deletes the first cache entry whose address holds the page's base name and extension.
    void pExcluirArquivosTemporarios(const QString& vEspecificacao);

private:
    bool fTemConexaoServidor(QString* proxyInalcancavel);
    /// Asked during every wait for the site: tells the operator how long it has lasted, and
    /// false once they chose to go on without it.
    bool continuarEsperando();
    /// The GET: the body on success, the failure otherwise.
    std::optional<Erro> buscar(const QString& url, QByteArray& corpo);
    void pLimparResposta();

    Ambiente& amb_;
    QElapsedTimer espera_;
    int segundosAvisados_ = -1;
    bool pulado_ = false;
};

}  // namespace vvz
