#pragma once
// The web-service client: one GET of a page of the maker's site with an enciphered command (or
// a plain query), the answer read from the recordset the page writes, and every failure told
// to the operator (unless silent) and in Resposta.

#include "app/Ambiente.h"
#include "net/RowsetAdo.h"

#include <QString>
#include <optional>

namespace vvz {

/// [Site] Endereco: the site base address, without a trailing slash.
QString enderecoSite(const Configuracao& config);
/// [Site] Chave: the cipher key shared with the site.
QString chaveSite(const Configuracao& config);
/// [Site] TempoLimite: the most seconds a request may take before it counts as failed.
int tempoLimiteSite(const Configuracao& config);

/// The URL of a request: base + "/" + page, then, when the parameters are not blank, "?" and
/// either the parameters verbatim (generic) or COMANDO=<enciphered>&CS=<checksum>.
QString urlDaRequisicao(const QString& base, const QString& chave, const QString& arquivoAsp,
                        const QString& parametros, bool generico);

class LerASP {
public:
    explicit LerASP(Ambiente& amb) : amb_(amb) {}

    QString Resposta;
    /// The answer of the last fetch; no value when there was none.
    std::optional<RowsetAdo> RSResposta;

    bool fLerASP(QString& vArquivoASP, QString& vParametros, bool& vDescriptografar,
                 QString& vMensagemErro, bool& vAcessarAspGenerico, bool& vNaoMostrarMensagem);

    /// Deletes the first cache entry whose address holds the page's base name and extension.
    void pExcluirArquivosTemporarios(const QString& vEspecificacao);

private:
    struct Falha {
        long numero;
        QString descricao;
    };
    bool fTemConexaoServidor();
    /// The GET: the body on success, the failure otherwise.
    std::optional<Falha> buscar(const QString& url, QByteArray& corpo);
    void pLimparResposta();

    Ambiente& amb_;
};

}  // namespace vvz
