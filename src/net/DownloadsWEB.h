#pragma once
// The download control without its widget: fetches one file from a web address into a local
// folder, reports every stage through signals, and can be waited for. The widget in app/gui
// (ControleDownloadsWEB) paints it and keeps its colours; the downloads run and the headless
// --baixar drive it directly.
//
// The data goes to a temporary file beside the target and is renamed over the package's name
// only when complete, so memory stays flat and a failed, cancelled or abandoned download never
// touches a package that was already there. It is hashed from the same buffer it is written
// from. A download cut by the network keeps its data, hidden beside the package, so that the
// next one of the same name asks only for the rest.

#include "base/Interacao.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <memory>

class QLocale;
class QUrl;

namespace vvz {

class TransferenciaCurl;

/// The short size text of the progress: 512b, 2k, 1M, 1.6M, 0.5G (the locale's decimal point).
QString fTextoTamanho(std::int64_t bytes);
QString fTextoTamanho(std::int64_t bytes, const QLocale& local);

/// The file name an address ends with: the text after its last "/" or "\" (all of it without).
QString fNomeDoEndereco(const QString& endereco);

/// Removes from the folder the data files that downloads of that file name (any, by default)
/// cut short by a crash left there; one that another process still writes is its download's own.
/// What a download cut by the network kept to be resumed stays.
void pDescartarRestosDeDownload(const QString& pasta, const QString& nome = QStringLiteral("*"));

/// Removes from the folder what downloads cut by the network kept to be resumed (their data and
/// what resuming needs), for the file names that match the pattern ('*' and '?', case ignored),
/// but for the name `exceto`.
void pDescartarInterrompidos(const QString& pasta, const QString& padrao,
                             const QString& exceto = {});

class DownloadsWEB : public QObject {
    Q_OBJECT
public:
    /// The operator seam shows the critical box of an internal error (code 1).
    explicit DownloadsWEB(Interacao& interacao, QObject* pai = nullptr);
    /// A running download is cancelled without any signal.
    ~DownloadsWEB() override;

    // The stored settings, under the names and with the defaults of the control; the colours
    // are the widget's.
    void setEnderecoSite(const QString& v);
    QString ArquivoRemoto() const;
    void setArquivoRemoto(const QString& v);
    QString ArquivoLocal() const;
    void setArquivoLocal(const QString& v);
    QString NomeArquivoRemoto() const;
    void setTamanhoProvavelArquivo(std::int64_t v);
    bool MostrarBarraProgresso() const;
    void setMostrarBarraProgresso(bool v);
    bool MostrarPercentualProgresso() const;
    void setMostrarPercentualProgresso(bool v);
    bool MostrarTamanhoProgresso() const;
    void setMostrarTamanhoProgresso(bool v);
    QString MostrarTextoProgresso() const;
    void setMostrarTextoProgresso(const QString& v);
    bool CancelarSeRedirecionar() const;
    void setCancelarSeRedirecionar(bool v);
    /// The stored value and not CancelarSeRedirecionar.
    bool RenomearNoRedirecionamento() const;
    void setRenomearNoRedirecionamento(bool v);
    /// Bounds a stalled transfer ([Site] TempoLimite), in milliseconds: that long without any
    /// data, or less than 1 KiB a second over that long, ends the download with error 99.
    /// 0 = no bound; built in, the setting's own default.
    void setTempoLimite(int ms);

    // The status of the last download.
    std::int64_t BytesLidos() const;
    QString LocalCache() const;
    QString IPConexao() const;
    QString TipoMIME() const;
    QString EnderecoRedirecionamento() const;
    std::int64_t TamanhoArquivo() const;
    float Fracao() const;
    bool Baixando() const;
    bool Concluido() const;
    /// The progress text as the label shows it ("Magnus, 46% de 2.9M"); once a download has
    /// completed, at 100%.
    QString textoProgresso() const;
    /// The digests of the whole file of the last download that completed, as raw bytes (32 and
    /// 64 of them), a resumed one's earlier part included; empty otherwise.
    QByteArray resumoSha256() const;
    QByteArray resumoBlake2b512() const;

    /// Every stored setting by its stored name (the widget adds BackColor, CorBarra, ...).
    QMap<QString, QVariant> propriedades() const;
    void lerPropriedades(const QMap<QString, QVariant>& valores);
    /// A stored setting was written since the settings were last read.
    bool propriedadesAlteradas() const;

    /// Starts the download; with vAguardar true returns only when it has ended (the message
    /// loop runs meanwhile). False when one is running, when the site cannot be reached, when
    /// the address or the folder is empty, or, waiting, when nothing was written.
    bool fIniciarDownload(bool& vAguardar);
    void CancelarDownload();
    bool fTemConexaoSite() const;

Q_SIGNALS:
    // In the control's declared order; arguments by value (the control passed them by
    // reference, which signal spies cannot record).
    void WEBProgresso(float Percentual, std::int64_t BytesLidos, QString TotalBytes);
    void WEBCancelado();
    void WEBErro(int vErro, QString vMensagemError);
    void WEBCompleto(std::int64_t BytesLidos);
    void WEBConectado(QString Endereco);
    void WEBRedirecionado(QString Endereco);
    void WEBLocalCache(QString LocalCache);
    void WEBTipoMIME(QString TipoMIME);
    void WEBTamanhoArquivo(std::int64_t TamanhoArquivo);
    void WEBIniciaDownload();
    /// The bar or the text changed: the widget repaints.
    void alterado();

private:
    void pAtualizarNomeArquivo();
    void pLimparStatus();
    void pIniciarLeitura(const QUrl& url);
    /// Sends the request; a second one of the same download (the whole file after a resume was
    /// refused) is not told as a new connection.
    void pPedir(const QUrl& url, bool novaConexao = true);
    void pVigiarSilencio();
    /// The transfer is the one of the download running now.
    bool atual(TransferenciaCurl* t) const;
    void pConectando(TransferenciaCurl* t);
    void pRedirecionado(TransferenciaCurl* t, const QUrl& destino);
    void pCabecalhos(TransferenciaCurl* t);
    /// The server would not give the rest of the kept part: it goes, and the whole file is
    /// asked for.
    void pPedirInteiro(TransferenciaCurl* t);
    bool pReceber(const char* dados, std::size_t tamanho);
    void pDados(TransferenciaCurl* t);
    void pNotificarProgresso(TransferenciaCurl* t);
    /// Error 4 for the package's file: the reason given, or the file's own error.
    void pFalhaGravacao(const QString& razao = QString());
    void pMostrarProgresso(const QString& tamanho);
    /// "Conectando…" after the fixed text, till the first progress shows.
    void pMostrarConectando();
    /// A download that ends before its first byte does not go on saying it connects.
    void pEsquecerConectando();
    void pFim(TransferenciaCurl* t);
    void pEsgotado();
    /// Stops the transfer without a signal and drops the unfinished file.
    void pSoltarTransferencia();
    /// The same, but data the network cut short is kept, when the server gave what asking for
    /// the rest needs.
    void pInterromperTransferencia();
    void pTerminar();
    void pLiberarEsperas();
    void pFinalizarComErro(int codigo, const QString& texto);
    void pErroInterno(int numero, const QString& descricao);

    struct Privado;
    std::unique_ptr<Privado> d;
};

}  // namespace vvz
