#include "DownloadsWEB.h"

#include "base/Caminhos.h"
#include "base/Configuracao.h"
#include "net/LerASP.h"
#include "net/TransferenciaHttp.h"
#include "platform/Plataforma.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <exception>
#include <filesystem>
#include <vector>

namespace vvz {

namespace {

// The reader's buffer: the socket is read straight into it and the file written from it, so
// memory stays flat for any size.
constexpr qint64 kBlocoLeitura = 1024 * 1024;
// The most read in one pass before the window's events get their turn.
constexpr std::int64_t kLeituraPorPassagem = 16 * 1024 * 1024;
// Written data is handed to the disk in pieces this large while the transfer goes on: the
// download never holds much unwritten, and a sync before replacing a package finds little left.
constexpr std::int64_t kPassoGravacao = 2 * 1024 * 1024;
// The least time between two progress notices: a notice costs texts, signals and a repaint.
constexpr qint64 kIntervaloProgresso = 30;

// Redirects followed in one download before it counts as failed.
constexpr int kMaximoRedirecionamentos = 10;

// The number shown with an internal error that has no number of its own.
constexpr int kNumeroErroInterno = 5;
// The number shown with an address that is not of the web (an unknown protocol).
constexpr int kNumeroEnderecoInvalido = 301;

namespace nomes {
const QString EnderecoSite = QStringLiteral("EnderecoSite");
const QString ArquivoRemoto = QStringLiteral("ArquivoRemoto");
const QString ArquivoLocal = QStringLiteral("ArquivoLocal");
const QString MostrarBarraProgresso = QStringLiteral("MostrarBarraProgresso");
const QString MostrarPercentualProgresso = QStringLiteral("MostrarPercentualProgresso");
const QString MostrarTamanhoProgresso = QStringLiteral("MostrarTamanhoProgresso");
const QString MostrarTextoProgresso = QStringLiteral("MostrarTextoProgresso");
const QString CancelarSeRedirecionar = QStringLiteral("CancelarSeRedirecionar");
const QString RenomearNoRedirecionamento = QStringLiteral("RenomearNoRedirecionamento");
}  // namespace nomes

/// The number formatted with one decimal, its ".0" dropped ("1.0" gives "1", "2.9" stays).
QString umDecimal(double x, const QLocale& local, bool agrupar) {
    QLocale l = local;
    l.setNumberOptions(agrupar ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    QString texto = l.toString(x, 'f', 1);
    const QString zero = l.decimalPoint() + l.zeroDigit();
    if (texto.endsWith(zero)) texto.chop(zero.size());
    return texto;
}

/// A name a redirect may give the local file: one plain entry of the target folder.
bool nomeLocalValido(const QString& nome) {
    if (nome.isEmpty() || nome == QStringLiteral(".") || nome == QStringLiteral("..")) return false;
    for (QChar c : nome)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == separadorCaminho() ||
            c.unicode() < 0x20)
            return false;
    return true;
}

/// Gives up a transfer. It may be the sender of the signal being handled, so it goes once the
/// event loop is back; nothing it still sends reaches the control.
void largar(TransferenciaHttp* t, QObject* dono) {
    t->disconnect(dono);
    t->deleteLater();
}

// The end of a data file's name: ".MAG110124.EXE.1a2b3c4d.parcial".
constexpr const char* kSufixoParcial = ".parcial";

/// The data's file while it comes: a hidden name beside the package, unique to this download
/// (".MAG110124.EXE.1a2b3c4d.parcial"), which takes the package's name in one step once the data
/// is whole. Dropped before that, it leaves nothing behind and the package as it was.
class ArquivoParcial {
public:
    /// `destino` is the package's name as the folder spells it.
    explicit ArquivoParcial(const QString& destino)
        : destino_(destino),
          arquivo_(QFileInfo(destino).dir().filePath(
              QLatin1Char('.') + QFileInfo(destino).fileName() + QLatin1Char('.') +
              QString::number(QRandomGenerator::system()->generate(), 16) +
              QLatin1String(kSufixoParcial))) {}
    ArquivoParcial(const ArquivoParcial&) = delete;
    ArquivoParcial& operator=(const ArquivoParcial&) = delete;
    ~ArquivoParcial() { descartar(); }

    bool abrir() {
        const QFileInfo info(destino_);
        pDescartarRestosDeDownload(info.absolutePath(), info.fileName());
        // Unbuffered: the reader's blocks are large, and every write reaches the system in
        // gravar(), where a refusal is seen with its reason.
        return arquivo_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    }
    QFile& arquivo() { return arquivo_; }

    /// Writes all the bytes. What a disk short of room took in part is written on from where it
    /// stopped, so that the refusal that follows comes with the system's reason.
    bool gravar(const char* dados, qint64 tamanho) {
        while (tamanho > 0) {
            const qint64 gravados = arquivo_.write(dados, tamanho);
            if (gravados <= 0) return false;
            dados += gravados;
            tamanho -= gravados;
        }
        return true;
    }

    /// The whole data under the package's name. A package already there is replaced only once
    /// the new bytes are on the disk, so a crash leaves the old file or the whole new one; a new
    /// name is given at once (the system writes the bytes shortly, as it does for any program's
    /// download). False with the reason when the file could not be written, synced or renamed;
    /// the old package is then untouched and the data's file gone.
    bool concluir(QString& motivo) {
        const QString parcial = arquivo_.fileName();
        arquivo_.close();
        if (arquivo_.error() != QFileDevice::NoError) return falhar(arquivo_.errorString(), motivo);
        const QFileInfo antigo(destino_);
        const bool substitui = antigo.exists();
        if (substitui) {
            // The replacement keeps what the old package allowed. The bits of "this user" are
            // Qt's reading of them for this process (the superuser may run any program that
            // anyone may) and would add to the file's own.
            QFile::setPermissions(
                parcial,
                antigo.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
            if (!plataforma::sincronizarArquivo(parcial.toStdString()))
                return falhar(QStringLiteral("Os dados não puderam ser gravados no disco"), motivo);
        }
        std::error_code c;
        std::filesystem::rename(std::filesystem::path(parcial.toStdString()),
                                std::filesystem::path(destino_.toStdString()), c);
        if (c) return falhar(QString::fromLocal8Bit(c.message().c_str()), motivo);
        concluido_ = true;
        if (substitui) plataforma::sincronizarPasta(antigo.absolutePath().toStdString());
        return true;
    }

    void descartar() {
        if (concluido_) return;
        arquivo_.close();
        if (arquivo_.exists()) plataforma::excluir(arquivo_.fileName().toStdString());
    }

private:
    bool falhar(const QString& razao, QString& motivo) {
        motivo = razao;
        descartar();
        return false;
    }

    QString destino_;
    QFile arquivo_;
    bool concluido_ = false;
};

bool enderecoHttp(const QUrl& url) {
    const QString esquema = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (esquema == QStringLiteral("http") || esquema == QStringLiteral("https"));
}

}  // namespace

QString fTextoTamanho(std::int64_t bytes) {
    return fTextoTamanho(bytes, QLocale());
}

QString fTextoTamanho(std::int64_t bytes, const QLocale& local) {
    if (bytes < 1024) return QString::number(bytes) + QLatin1Char('b');
    if (bytes <= 1048575) return QString::number(bytes / 1024) + QLatin1Char('k');
    if (bytes <= 536870911)
        return umDecimal(static_cast<double>(bytes / 1024) / 1024.0, local, false) +
               QLatin1Char('M');
    return umDecimal(static_cast<double>(bytes / 1048576) / 1024.0, local, true) + QLatin1Char('G');
}

void pDescartarRestosDeDownload(const QString& pasta, const QString& nome) {
    const std::string real = plataforma::resolverNome(pasta.toStdString());
    const std::string padrao =
        QStringLiteral(".%1.*%2").arg(nome, QLatin1String(kSufixoParcial)).toStdString();
    for (const std::string& entrada : plataforma::listar(real, padrao)) {
        const std::string caminho = real + plataforma::separador() + entrada;
        if (!plataforma::existePasta(caminho) && !plataforma::emUso(caminho))
            plataforma::excluir(caminho);
    }
}

QString fNomeDoEndereco(const QString& endereco) {
    const qsizetype barra =
        std::max(endereco.lastIndexOf(QLatin1Char('/')), endereco.lastIndexOf(QLatin1Char('\\')));
    return endereco.mid(barra + 1);
}

struct DownloadsWEB::Privado {
    explicit Privado(Interacao& i) : interacao(i) {}

    Interacao& interacao;

    // Stored settings.
    QString enderecoSite = Configuracao{}.enderecoSite();
    QString arquivoRemoto;
    QString arquivoLocal;
    bool mostrarBarra = true;
    bool mostrarPercentual = true;
    bool mostrarTamanho = false;
    QString mostrarTexto;
    bool cancelarSeRedirecionar = true;
    bool renomear = true;
    bool alteradas = false;

    // Other settings.
    QString nomeArquivoRemoto;
    std::int64_t tamanhoProvavel = 0;
    int tempoLimite = Configuracao{}.tempoLimiteSite() * 1000;

    // The status of the last download.
    std::int64_t bytesLidos = 0;
    std::int64_t tamanhoTotal = 0;
    QString localCache, ipConexao, tipoMime, enderecoRedirecionamento;
    float fracao = 0;
    bool baixando = false;
    bool concluido = false;
    QString textoProgresso;

    // The transfer under way.
    QPointer<TransferenciaHttp> resposta;
    std::unique_ptr<ArquivoParcial> arquivo;
    QString nomeFinal;            // NomeArquivoRemoto once the data is complete
    std::int64_t anunciado = -1;  // the size the server announced; -1 when none
    bool conectou = false;
    bool iniciou = false;
    int redirecionamentos = 0;
    std::vector<char> bloco;             // the reader's buffer, kept from pass to pass
    std::int64_t gravacaoIniciada = 0;   // bytes already handed to the disk
    std::int64_t bytesNotificados = -1;  // the count of the last progress notice
    QElapsedTimer desdeNotificacao;      // since that notice
    quint64 geracao = 0;  // tells a handler whether the download it served is still the one
    QTimer silencio;
    std::vector<QEventLoop*> esperas;
};

DownloadsWEB::DownloadsWEB(Interacao& interacao, QObject* pai)
    : QObject(pai), d(std::make_unique<Privado>(interacao)) {
    d->silencio.setSingleShot(true);
    connect(&d->silencio, &QTimer::timeout, this, [this] { pEsgotado(); });
}

DownloadsWEB::~DownloadsWEB() {
    // A window that closes mid-transfer leaves the old package and no temporary file behind.
    pSoltarTransferencia();
    d->baixando = false;
    pLiberarEsperas();
}

// --- settings -----------------------------------------------------------------------------

void DownloadsWEB::setEnderecoSite(const QString& v) {
    d->enderecoSite = v;
    d->alteradas = true;
}

QString DownloadsWEB::ArquivoRemoto() const {
    return d->arquivoRemoto;
}

void DownloadsWEB::setArquivoRemoto(const QString& v) {
    d->arquivoRemoto = v;
    d->alteradas = true;
    pAtualizarNomeArquivo();
}

QString DownloadsWEB::ArquivoLocal() const {
    return d->arquivoLocal;
}

void DownloadsWEB::setArquivoLocal(const QString& v) {
    d->arquivoLocal = v;
    d->alteradas = true;
    pAtualizarNomeArquivo();
}

QString DownloadsWEB::NomeArquivoRemoto() const {
    return d->nomeArquivoRemoto;
}

void DownloadsWEB::setTamanhoProvavelArquivo(std::int64_t v) {
    d->tamanhoProvavel = v;
}

bool DownloadsWEB::MostrarBarraProgresso() const {
    return d->mostrarBarra;
}

void DownloadsWEB::setMostrarBarraProgresso(bool v) {
    d->mostrarBarra = v;
    d->alteradas = true;
    Q_EMIT alterado();
}

bool DownloadsWEB::MostrarPercentualProgresso() const {
    return d->mostrarPercentual;
}

void DownloadsWEB::setMostrarPercentualProgresso(bool v) {
    d->mostrarPercentual = v;
    d->alteradas = true;
}

bool DownloadsWEB::MostrarTamanhoProgresso() const {
    return d->mostrarTamanho;
}

void DownloadsWEB::setMostrarTamanhoProgresso(bool v) {
    d->mostrarTamanho = v;
    d->alteradas = true;
}

QString DownloadsWEB::MostrarTextoProgresso() const {
    return d->mostrarTexto;
}

void DownloadsWEB::setMostrarTextoProgresso(const QString& v) {
    d->mostrarTexto = v;
    d->alteradas = true;
}

bool DownloadsWEB::CancelarSeRedirecionar() const {
    return d->cancelarSeRedirecionar;
}

void DownloadsWEB::setCancelarSeRedirecionar(bool v) {
    d->cancelarSeRedirecionar = v;
    d->alteradas = true;
}

bool DownloadsWEB::RenomearNoRedirecionamento() const {
    return d->renomear && !d->cancelarSeRedirecionar;
}

void DownloadsWEB::setRenomearNoRedirecionamento(bool v) {
    d->renomear = v;
    d->alteradas = true;
}

void DownloadsWEB::setTempoLimite(int ms) {
    d->tempoLimite = ms;
}

std::int64_t DownloadsWEB::BytesLidos() const {
    return d->bytesLidos;
}

QString DownloadsWEB::LocalCache() const {
    return d->localCache;
}

QString DownloadsWEB::IPConexao() const {
    return d->ipConexao;
}

QString DownloadsWEB::TipoMIME() const {
    return d->tipoMime;
}

QString DownloadsWEB::EnderecoRedirecionamento() const {
    return d->enderecoRedirecionamento;
}

std::int64_t DownloadsWEB::TamanhoArquivo() const {
    return d->tamanhoTotal;
}

float DownloadsWEB::Fracao() const {
    return d->fracao;
}

bool DownloadsWEB::Baixando() const {
    return d->baixando;
}

bool DownloadsWEB::Concluido() const {
    return d->concluido;
}

QString DownloadsWEB::textoProgresso() const {
    return d->textoProgresso;
}

QMap<QString, QVariant> DownloadsWEB::propriedades() const {
    return {
        {nomes::EnderecoSite, d->enderecoSite},
        {nomes::ArquivoRemoto, d->arquivoRemoto},
        {nomes::ArquivoLocal, d->arquivoLocal},
        {nomes::MostrarBarraProgresso, d->mostrarBarra},
        {nomes::MostrarPercentualProgresso, d->mostrarPercentual},
        {nomes::MostrarTamanhoProgresso, d->mostrarTamanho},
        {nomes::MostrarTextoProgresso, d->mostrarTexto},
        {nomes::CancelarSeRedirecionar, d->cancelarSeRedirecionar},
        // The stored value, not the one read through the property.
        {nomes::RenomearNoRedirecionamento, d->renomear},
    };
}

void DownloadsWEB::lerPropriedades(const QMap<QString, QVariant>& valores) {
    const auto texto = [&](const QString& nome, const QString& padrao) {
        return valores.value(nome, padrao).toString();
    };
    const auto logico = [&](const QString& nome, bool padrao) {
        return valores.value(nome, padrao).toBool();
    };
    d->enderecoSite = texto(nomes::EnderecoSite, Configuracao{}.enderecoSite());
    d->arquivoRemoto = texto(nomes::ArquivoRemoto, {});
    d->arquivoLocal = texto(nomes::ArquivoLocal, {});
    d->mostrarBarra = logico(nomes::MostrarBarraProgresso, true);
    d->mostrarPercentual = logico(nomes::MostrarPercentualProgresso, true);
    d->mostrarTamanho = logico(nomes::MostrarTamanhoProgresso, false);
    d->mostrarTexto = texto(nomes::MostrarTextoProgresso, {});
    d->cancelarSeRedirecionar = logico(nomes::CancelarSeRedirecionar, true);
    d->renomear = logico(nomes::RenomearNoRedirecionamento, true);
    d->alteradas = false;
    pAtualizarNomeArquivo();
    Q_EMIT alterado();
}

bool DownloadsWEB::propriedadesAlteradas() const {
    return d->alteradas;
}

// --- the download -------------------------------------------------------------------------

bool DownloadsWEB::fTemConexaoSite() const {
    return fSiteAlcancavel(d->enderecoSite);
}

bool DownloadsWEB::fIniciarDownload(bool& vAguardar) {
    if (d->baixando) return false;
    d->textoProgresso.clear();
    Q_EMIT alterado();

    QPointer<DownloadsWEB> vivo(this);
    if (!fTemConexaoSite()) {
        if (vivo) pFinalizarComErro(0, QStringLiteral("Não foi possível conectar-se ao site!"));
        return false;
    }
    // The reachability test waits in an event loop, where the window may have closed.
    if (!vivo || d->baixando) return false;
    if (d->arquivoRemoto.isEmpty() || d->arquivoLocal.isEmpty()) return false;

    try {
        const QUrl url(d->arquivoRemoto);
        if (!enderecoHttp(url)) {
            pErroInterno(kNumeroEnderecoInvalido,
                         QStringLiteral("Endereço de download inválido: ") + d->arquivoRemoto);
            return false;
        }
        pLimparStatus();
        d->baixando = true;
        pIniciarLeitura(url);
        if (!vAguardar) return true;

        // The window's events, the notices and the caller's handlers all run inside this wait.
        QEventLoop laco;
        d->esperas.push_back(&laco);
        if (d->baixando) laco.exec();
        if (!vivo) return false;
        std::erase(d->esperas, &laco);
        return d->concluido;
    } catch (const std::exception& e) {
        if (vivo) pErroInterno(kNumeroErroInterno, QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void DownloadsWEB::CancelarDownload() {
    if (!d->baixando) return;
    pSoltarTransferencia();
    d->fracao = 0;
    Q_EMIT alterado();
    pTerminar();
    Q_EMIT WEBCancelado();
}

void DownloadsWEB::pAtualizarNomeArquivo() {
    if (d->arquivoRemoto.isEmpty() || d->arquivoLocal.isEmpty()) {
        d->nomeArquivoRemoto.clear();
        return;
    }
    d->nomeArquivoRemoto = juntarCaminho(d->arquivoLocal, fNomeDoEndereco(d->arquivoRemoto));
}

void DownloadsWEB::pLimparStatus() {
    d->tamanhoTotal = 0;
    d->bytesLidos = 0;
    d->ipConexao.clear();
    d->localCache.clear();
    d->enderecoRedirecionamento.clear();
    d->tipoMime.clear();
    d->concluido = false;
}

void DownloadsWEB::pIniciarLeitura(const QUrl& url) {
    ++d->geracao;
    d->anunciado = -1;
    d->iniciou = false;
    d->gravacaoIniciada = 0;
    d->bytesNotificados = -1;
    d->desdeNotificacao.invalidate();
    d->redirecionamentos = 0;
    d->nomeFinal = d->nomeArquivoRemoto;
    pPedir(url);
}

void DownloadsWEB::pPedir(const QUrl& url) {
    d->conectou = false;
    // Not a child of the control: a handler of its own signal may end the control.
    auto* t = new TransferenciaHttp(url);
    d->resposta = t;
    // One notice per request sent (the first and each redirect followed).
    connect(t, &TransferenciaHttp::conectando, this, [this, t] { pConectando(t); });
    connect(t, &TransferenciaHttp::cabecalhoRecebido, this, [this, t] { pCabecalhos(t); });
    connect(t, &TransferenciaHttp::dadosProntos, this, [this, t] { pDados(t); });
    connect(t, &TransferenciaHttp::falhou, this, [this, t] { pFim(t); });
    t->iniciar();
    pVigiarSilencio();
}

void DownloadsWEB::pVigiarSilencio() {
    if (d->tempoLimite > 0) d->silencio.start(d->tempoLimite);
}

bool DownloadsWEB::atual(TransferenciaHttp* t) const {
    return d->baixando && d->resposta == t && t != nullptr;
}

void DownloadsWEB::pConectando(TransferenciaHttp* t) {
    if (!atual(t) || d->conectou) return;
    d->conectou = true;
    d->ipConexao = t->url().host();
    Q_EMIT WEBConectado(d->ipConexao);
    Q_EMIT alterado();
}

void DownloadsWEB::pRedirecionado(TransferenciaHttp* t, const QUrl& destino) {
    if (!atual(t)) return;
    const QString endereco = destino.toString();
    d->enderecoRedirecionamento = endereco;
    if (d->cancelarSeRedirecionar) {
        pSoltarTransferencia();
        pFinalizarComErro(2, QStringLiteral("Redirecionado para ") + endereco);
        return;
    }
    // Never from a secure address to a plain one, nor to anything but the web, nor forever.
    if (!enderecoHttp(destino) || (t->url().scheme().toLower() == QStringLiteral("https") &&
                                   destino.scheme().toLower() != QStringLiteral("https"))) {
        pSoltarTransferencia();
        pFinalizarComErro(99, QStringLiteral("Redirecionamento recusado para ") + endereco);
        return;
    }
    if (++d->redirecionamentos > kMaximoRedirecionamentos) {
        pSoltarTransferencia();
        pFinalizarComErro(99,
                          QStringLiteral("Redirecionamentos demais, o último para ") + endereco);
        return;
    }
    if (d->renomear) {
        // The name comes from the server: it must stay a plain file of the target folder.
        const QString nome = fNomeDoEndereco(endereco);
        if (!nomeLocalValido(nome)) {
            pSoltarTransferencia();
            pFinalizarComErro(
                4, QStringLiteral("Nome de arquivo inválido no redirecionamento: \"") + nome +
                       QStringLiteral("\" [") + d->nomeArquivoRemoto + QLatin1Char(']'));
            return;
        }
        d->nomeFinal = juntarCaminho(d->arquivoLocal, nome);
    }
    // The redirect's own answer is done with; the new address is asked for afresh.
    d->resposta = nullptr;
    largar(t, this);
    const quint64 geracao = d->geracao;
    QPointer<DownloadsWEB> vivo(this);
    Q_EMIT WEBRedirecionado(endereco);
    if (!vivo || d->geracao != geracao || !d->baixando) return;
    pPedir(destino);
}

void DownloadsWEB::pCabecalhos(TransferenciaHttp* t) {
    if (!atual(t) || d->iniciou) return;
    const CabecalhoHttp& cabecalho = t->cabecalho();
    const int codigo = cabecalho.status;
    if (codigo >= 300 && codigo < 400 && !cabecalho.local.isEmpty()) {
        pRedirecionado(t, t->url().resolved(QUrl::fromEncoded(cabecalho.local)));
        return;
    }
    if (codigo < 200 || codigo >= 300) {
        const QString motivo = QString::fromLatin1(cabecalho.motivo);
        pSoltarTransferencia();
        QString texto = QStringLiteral("Erro HTTP %1").arg(codigo);
        if (!motivo.isEmpty()) texto += QStringLiteral(" (") + motivo + QLatin1Char(')');
        pFinalizarComErro(99, texto);
        return;
    }
    d->iniciou = true;
    const quint64 geracao = d->geracao;
    QPointer<DownloadsWEB> vivo(this);
    const auto seguiu = [&] { return vivo && d->geracao == geracao && atual(t); };

    const QString mime = QString::fromLatin1(cabecalho.tipo);
    if (!mime.isEmpty()) {
        d->tipoMime = mime;
        Q_EMIT WEBTipoMIME(mime);
        if (!seguiu()) return;
    }

    // The data goes beside the package and takes its name only when whole; an existing file
    // of that name in any case is the one replaced.
    const QString real =
        QString::fromStdString(plataforma::resolverNome(d->nomeFinal.toStdString()));
    d->arquivo = std::make_unique<ArquivoParcial>(real);
    if (!d->arquivo->abrir()) {
        pFalhaGravacao();
        return;
    }

    d->anunciado = cabecalho.tamanho;
    d->tamanhoTotal = cabecalho.tamanho > 0 ? cabecalho.tamanho : d->tamanhoProvavel;
    Q_EMIT WEBTamanhoArquivo(d->tamanhoTotal);
    if (!seguiu()) return;
    Q_EMIT WEBIniciaDownload();
    if (!seguiu()) return;
    Q_EMIT alterado();
}

void DownloadsWEB::pDados(TransferenciaHttp* t) {
    if (!atual(t) || !d->iniciou) return;
    pVigiarSilencio();
    if (d->bloco.empty()) d->bloco.resize(static_cast<std::size_t>(kBlocoLeitura));
    for (std::int64_t nestaPassagem = 0;;) {
        const qint64 lidos = t->lerCorpo(d->bloco.data(), kBlocoLeitura);
        if (lidos < 0) {
            pFim(t);
            return;
        }
        if (lidos == 0) break;
        if (!d->arquivo->gravar(d->bloco.data(), lidos)) {
            pFalhaGravacao();
            return;
        }
        d->bytesLidos += lidos;
        nestaPassagem += lidos;
        if (nestaPassagem >= kLeituraPorPassagem) {
            // The rest is read once the window's events have had their turn.
            QMetaObject::invokeMethod(
                this, [this, t] { pDados(t); }, Qt::QueuedConnection);
            break;
        }
    }
    if (d->bytesLidos - d->gravacaoIniciada >= kPassoGravacao) {
        plataforma::iniciarGravacao(d->arquivo->arquivo().handle(), d->gravacaoIniciada,
                                    d->bytesLidos - d->gravacaoIniciada);
        d->gravacaoIniciada = d->bytesLidos;
    }
    if (d->desdeNotificacao.isValid() && d->desdeNotificacao.elapsed() < kIntervaloProgresso)
        return;
    pNotificarProgresso(t);
}

void DownloadsWEB::pNotificarProgresso(TransferenciaHttp* t) {
    d->desdeNotificacao.start();
    d->bytesNotificados = d->bytesLidos;
    d->fracao = d->tamanhoTotal > 0 ? static_cast<float>(static_cast<double>(d->bytesLidos) /
                                                         static_cast<double>(d->tamanhoTotal))
                                    : 0.0f;
    const quint64 geracao = d->geracao;
    QPointer<DownloadsWEB> vivo(this);
    const QString total = fTextoTamanho(d->tamanhoTotal);
    Q_EMIT WEBProgresso(d->fracao, d->bytesLidos, total);
    if (!vivo || d->geracao != geracao || !atual(t)) return;
    pMostrarProgresso(total);
}

void DownloadsWEB::pFalhaGravacao(const QString& razao) {
    const QString motivo = razao.isNull() ? d->arquivo->arquivo().errorString() : razao;
    pSoltarTransferencia();
    pFinalizarComErro(4, motivo + QStringLiteral(" [") + d->nomeFinal + QLatin1Char(']'));
}

void DownloadsWEB::pMostrarProgresso(const QString& tamanho) {
    QString texto;
    if (!d->mostrarTexto.trimmed().isEmpty()) texto = d->mostrarTexto;
    if (d->mostrarPercentual)
        texto +=
            QString::number(std::lround(static_cast<double>(d->fracao) * 100.0)) + QLatin1Char('%');
    if (d->mostrarTamanho)
        texto = (d->mostrarPercentual ? texto + QStringLiteral(" de ") : QString()) + tamanho;
    d->textoProgresso = texto;
    Q_EMIT alterado();
}

void DownloadsWEB::pFim(TransferenciaHttp* t) {
    if (!atual(t)) return;
    const quint64 geracao = d->geracao;
    QPointer<DownloadsWEB> vivo(this);
    // Notices are spaced out in time; the last one always says how far the data came.
    if (d->iniciou && d->bytesLidos > 0 && d->bytesNotificados != d->bytesLidos) {
        pNotificarProgresso(t);
        if (!vivo || d->geracao != geracao || !atual(t)) return;
    }
    d->silencio.stop();
    if (!d->iniciou) {
        // No answer came: the connection failed, or the answer was no HTTP.
        const QString texto = t->textoErro();
        pSoltarTransferencia();
        pFinalizarComErro(99, texto);
        return;
    }

    const bool curto = d->anunciado >= 0 && d->bytesLidos < d->anunciado;
    if (curto && d->bytesLidos > 0) {
        const QString texto = QStringLiteral("Transferência interrompida: %1 de %2 bytes recebidos")
                                  .arg(d->bytesLidos)
                                  .arg(d->anunciado);
        pSoltarTransferencia();
        pFinalizarComErro(99, texto);
        return;
    }
    if (!t->completa()) {
        const QString texto = t->textoErro();
        pSoltarTransferencia();
        pFinalizarComErro(99, texto);
        return;
    }
    if (d->bytesLidos == 0) {
        pSoltarTransferencia();
        pFinalizarComErro(3, QStringLiteral("Zero bytes recebidos"));
        return;
    }
    // The package's name holds either the old file or the whole new one.
    if (QString motivo; !d->arquivo->concluir(motivo)) {
        pFalhaGravacao(motivo);
        return;
    }
    d->arquivo.reset();
    const std::int64_t bytes = d->bytesLidos;
    d->nomeArquivoRemoto = d->nomeFinal;
    d->resposta = nullptr;
    largar(t, this);
    d->concluido = true;
    Q_EMIT WEBCompleto(bytes);
    if (!vivo || d->geracao != geracao) return;
    pTerminar();
}

void DownloadsWEB::pEsgotado() {
    if (!d->baixando || !d->resposta) return;
    const int segundos = std::max(1, d->tempoLimite / 1000);
    pSoltarTransferencia();
    pFinalizarComErro(99, QStringLiteral("O site não respondeu em %1 segundos").arg(segundos));
}

void DownloadsWEB::pSoltarTransferencia() {
    d->silencio.stop();
    if (TransferenciaHttp* t = d->resposta.data()) {
        d->resposta = nullptr;
        largar(t, this);
    }
    // Dropping the unfinished file removes it; the package stays as it was.
    d->arquivo.reset();
}

void DownloadsWEB::pTerminar() {
    d->baixando = false;
    pLiberarEsperas();
}

void DownloadsWEB::pLiberarEsperas() {
    for (QEventLoop* laco : d->esperas) laco->quit();
    d->esperas.clear();
}

void DownloadsWEB::pFinalizarComErro(int codigo, const QString& texto) {
    d->fracao = 0;
    Q_EMIT alterado();
    pTerminar();
    QPointer<DownloadsWEB> vivo(this);
    Q_EMIT WEBErro(codigo, texto);
    if (!vivo) return;
    Q_EMIT WEBCompleto(0);
}

void DownloadsWEB::pErroInterno(int numero, const QString& descricao) {
    pSoltarTransferencia();
    QPointer<DownloadsWEB> vivo(this);
    pFinalizarComErro(1, descricao);
    if (!vivo) return;
    d->interacao.mensagemTitulada(
        QStringLiteral("Erro interno do objeto: ") + QString::number(numero),
        QString::number(numero) + QStringLiteral("Error: \n") + descricao, Icone::erro);
}

}  // namespace vvz
