#include "DownloadsWEB.h"

#include "base/Caminhos.h"
#include "base/Configuracao.h"
#include "net/LerASP.h"
#include "net/Resumos.h"
#include "net/Retomada.h"
#include "net/TransferenciaCurl.h"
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
#include <optional>
#include <utility>
#include <vector>

namespace vvz {

namespace {

// The kept part of a resumed download is read in pieces this large to be hashed once.
constexpr qint64 kBlocoReleitura = 1024 * 1024;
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

/// Gives up a transfer at once: nothing more reaches the control or the file. It may be the
/// sender of the signal being handled, so the object goes once the event loop is back.
void largar(TransferenciaCurl* t, QObject* dono) {
    t->parar();
    t->disconnect(dono);
    t->deleteLater();
}

// The end of a data file's name while a download writes it: ".MAG110124.EXE.1a2b3c4d.parcial".
constexpr const char* kSufixoParcial = ".parcial";
// What a download cut by the network keeps for the next one: its data
// (".MAG110124.EXE.interrompido") and what asking for the rest needs (the same + ".retomada").
constexpr const char* kSufixoInterrompido = ".interrompido";
constexpr const char* kSufixoRetomada = ".retomada";

QString nomeInterrompido(const QString& destino) {
    const QFileInfo info(destino);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() +
                               QLatin1String(kSufixoInterrompido));
}

QString nomeRetomada(const QString& destino) {
    return nomeInterrompido(destino) + QLatin1String(kSufixoRetomada);
}

/// The existing file of that name, in whatever case the folder spells it.
QString real(const QString& caminho) {
    return QString::fromStdString(plataforma::resolverNome(caminho.toStdString()));
}

void excluirSeExiste(const QString& caminho) {
    if (QFileInfo::exists(caminho)) plataforma::excluir(caminho.toStdString());
}

void descartarInterrompido(const QString& destino) {
    excluirSeExiste(real(nomeRetomada(destino)));
    excluirSeExiste(real(nomeInterrompido(destino)));
}

/// What a cut download of that package kept, and how many bytes of it there are; nothing (and
/// nothing left behind) when the two files do not agree.
std::optional<std::pair<Retomada, std::int64_t>> interrompidoGuardado(const QString& destino) {
    const QFileInfo dados(real(nomeInterrompido(destino)));
    QFile arquivo(real(nomeRetomada(destino)));
    if (!dados.exists() && !arquivo.exists()) return std::nullopt;
    std::optional<Retomada> r;
    if (dados.isFile() && arquivo.open(QIODevice::ReadOnly))
        r = fLerRetomada(arquivo.read(kTamanhoMaximoRetomada + 1));
    arquivo.close();
    if (!r || dados.size() <= 0 || dados.size() >= r->tamanho) {
        descartarInterrompido(destino);
        return std::nullopt;
    }
    return std::make_pair(*r, static_cast<std::int64_t>(dados.size()));
}

/// The data's file while it comes: a hidden name beside the package, unique to this download
/// (".MAG110124.EXE.1a2b3c4d.parcial"), which takes the package's name in one step once the data
/// is whole. Dropped before that, it leaves nothing behind and the package as it was; kept for a
/// resume, it takes the kept part's name. Every byte written is hashed from the same buffer.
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
        // Unbuffered: curl's pieces are large, and every write reaches the system in gravar(),
        // where a refusal is seen with its reason.
        return arquivo_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    }

    /// Takes over the part a cut download kept (`desde` bytes of it), to write on after it; its
    /// bytes are hashed once here. False when it is not there as it was: nothing is left then.
    bool continuar(std::int64_t desde) {
        const QFileInfo info(destino_);
        pDescartarRestosDeDownload(info.absolutePath(), info.fileName());
        std::error_code c;
        std::filesystem::rename(
            std::filesystem::path(real(nomeInterrompido(destino_)).toStdString()),
            std::filesystem::path(arquivo_.fileName().toStdString()), c);
        // What resuming needed is in hand; a later cut writes it again.
        excluirSeExiste(real(nomeRetomada(destino_)));
        if (c) return false;
        if (!arquivo_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) ||
            arquivo_.size() != desde)
            return falhou();
        QFile guardado(arquivo_.fileName());
        if (!guardado.open(QIODevice::ReadOnly)) return falhou();
        std::vector<char> bloco(static_cast<std::size_t>(kBlocoReleitura));
        std::int64_t lidos = 0;
        for (qint64 n; (n = guardado.read(bloco.data(), kBlocoReleitura)) > 0; lidos += n)
            resumos_.acrescentar(bloco.data(), static_cast<std::size_t>(n));
        return lidos == desde || falhou();
    }
    QFile& arquivo() { return arquivo_; }

    /// Writes all the bytes. What a disk short of room took in part is written on from where it
    /// stopped, so that the refusal that follows comes with the system's reason.
    bool gravar(const char* dados, qint64 tamanho) {
        resumos_.acrescentar(dados, static_cast<std::size_t>(tamanho));
        while (tamanho > 0) {
            const qint64 gravados = arquivo_.write(dados, tamanho);
            if (gravados <= 0) return false;
            dados += gravados;
            tamanho -= gravados;
        }
        return true;
    }

    /// The whole data under the package's name, and its digests. A package already there is
    /// replaced only once the new bytes are on the disk, so a crash leaves the old file or the
    /// whole new one; a new name is given at once (the system writes the bytes shortly, as it
    /// does for any program's download). False with the reason when the file could not be
    /// written, synced or renamed; the old package is then untouched and the data's file gone.
    bool concluir(QString& motivo, QByteArray& sha256, QByteArray& blake2b512) {
        const QString parcial = arquivo_.fileName();
        arquivo_.close();
        if (arquivo_.error() != QFileDevice::NoError) return falhar(arquivo_.errorString(), motivo);
        resumos_.concluir(sha256, blake2b512);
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

    /// The data so far becomes the part the next download of the package continues. False
    /// when it could not be kept: then nothing of it stays.
    bool guardar(const Retomada& retomada) {
        arquivo_.close();
        descartarInterrompido(destino_);
        std::error_code c;
        std::filesystem::rename(std::filesystem::path(arquivo_.fileName().toStdString()),
                                std::filesystem::path(nomeInterrompido(destino_).toStdString()), c);
        if (c) return falhou();
        concluido_ = true;
        if (plataforma::gravar(nomeRetomada(destino_).toStdString(),
                               fTextoRetomada(retomada).toStdString())) {
            excluirSeExiste(nomeInterrompido(destino_));
            return false;
        }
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
    bool falhou() {
        descartar();
        return false;
    }

    QString destino_;
    QFile arquivo_;
    ResumosArquivo resumos_;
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

void pDescartarInterrompidos(const QString& pasta, const QString& padrao, const QString& exceto) {
    const std::string real = plataforma::resolverNome(pasta.toStdString());
    const QString guardado = QLatin1Char('.') + exceto + QLatin1String(kSufixoInterrompido);
    for (const char* fim : {"", kSufixoRetomada}) {
        const std::string nomes =
            (QLatin1Char('.') + padrao + QLatin1String(kSufixoInterrompido) + QLatin1String(fim))
                .toStdString();
        for (const std::string& entrada : plataforma::listar(real, nomes)) {
            if (!exceto.isEmpty() &&
                plataforma::mesmoNome(entrada, (guardado + QLatin1String(fim)).toStdString()))
                continue;
            const std::string caminho = real + plataforma::separador() + entrada;
            if (!plataforma::existePasta(caminho)) plataforma::excluir(caminho);
        }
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
    /// The text says "Conectando…": no byte has come yet.
    bool textoConectando = false;

    QByteArray resumoSha256, resumoBlake2b512;

    // The transfer under way.
    QPointer<TransferenciaCurl> resposta;
    std::unique_ptr<ArquivoParcial> arquivo;
    QString nomeFinal;            // NomeArquivoRemoto once the data is complete
    std::int64_t anunciado = -1;  // the file's size as the server gave it; -1 when it did not
    bool conectou = false;
    bool iniciou = false;
    bool gravacaoFalhou = false;
    int redirecionamentos = 0;
    // What a cut download kept, asked to be continued from its end; none when all is asked.
    std::optional<Retomada> retomada;
    std::int64_t desde = 0;
    QByteArray validador;                // the answer's, for asking the rest should this one be cut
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

QByteArray DownloadsWEB::resumoSha256() const {
    return d->resumoSha256;
}

QByteArray DownloadsWEB::resumoBlake2b512() const {
    return d->resumoBlake2b512;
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
    pMostrarConectando();

    QPointer<DownloadsWEB> vivo(this);
    QString proxy;
    if (!fSiteAlcancavel(d->enderecoSite, &proxy)) {
        // Behind a proxy that cannot be reached, the proxy is what the operator must look at.
        if (vivo)
            pFinalizarComErro(
                0, proxy.isEmpty()
                       ? QStringLiteral("Não foi possível conectar-se ao site!")
                       : QStringLiteral("Não foi possível conectar-se ao proxy %1 para chegar ao "
                                        "site!")
                             .arg(proxy));
        return false;
    }
    // The reachability test waits in an event loop, where the window may have closed.
    if (!vivo || d->baixando) return false;
    if (d->arquivoRemoto.isEmpty() || d->arquivoLocal.isEmpty()) {
        pEsquecerConectando();
        Q_EMIT alterado();
        return false;
    }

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
    pEsquecerConectando();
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
    d->resumoSha256.clear();
    d->resumoBlake2b512.clear();
}

void DownloadsWEB::pIniciarLeitura(const QUrl& url) {
    ++d->geracao;
    d->anunciado = -1;
    d->iniciou = false;
    d->gravacaoFalhou = false;
    d->gravacaoIniciada = 0;
    d->bytesNotificados = -1;
    d->desdeNotificacao.invalidate();
    d->redirecionamentos = 0;
    d->nomeFinal = d->nomeArquivoRemoto;
    d->retomada.reset();
    d->desde = 0;
    d->validador.clear();
    // What a cut download of this package kept is continued when it came from this address.
    if (const auto guardado = interrompidoGuardado(real(d->nomeFinal))) {
        if (guardado->first.endereco == d->arquivoRemoto) {
            d->retomada = guardado->first;
            d->desde = guardado->second;
        } else {
            descartarInterrompido(real(d->nomeFinal));
        }
    }
    pPedir(url);
}

void DownloadsWEB::pPedir(const QUrl& url, bool novaConexao) {
    if (novaConexao) d->conectou = false;
    PedidoHttp pedido;
    pedido.url = url;
    // The head is judged before a byte of the body is written.
    pedido.corpoAposAceite = true;
    if (d->tempoLimite > 0) pedido.segundosLentidao = std::max(1, d->tempoLimite / 1000);
    if (d->retomada) {
        pedido.desde = d->desde;
        pedido.validador = d->retomada->validador;
    }
    // Not a child of the control: a handler of its own signal may end the control.
    auto* t = new TransferenciaCurl(pedido);
    d->resposta = t;
    t->setReceptor(
        [this](const char* dados, std::size_t tamanho) { return pReceber(dados, tamanho); });
    // One notice per request sent (the first and each redirect followed).
    connect(t, &TransferenciaCurl::conectando, this, [this, t] { pConectando(t); });
    connect(t, &TransferenciaCurl::cabecalhoRecebido, this, [this, t] { pCabecalhos(t); });
    connect(t, &TransferenciaCurl::dadosRecebidos, this, [this, t] { pDados(t); });
    connect(t, &TransferenciaCurl::terminou, this, [this, t] { pFim(t); });
    t->iniciar();
    pVigiarSilencio();
}

void DownloadsWEB::pVigiarSilencio() {
    if (d->tempoLimite > 0) d->silencio.start(d->tempoLimite);
}

bool DownloadsWEB::atual(TransferenciaCurl* t) const {
    return d->baixando && d->resposta == t && t != nullptr;
}

void DownloadsWEB::pConectando(TransferenciaCurl* t) {
    if (!atual(t) || d->conectou) return;
    d->conectou = true;
    d->ipConexao = t->url().host();
    Q_EMIT WEBConectado(d->ipConexao);
    Q_EMIT alterado();
}

void DownloadsWEB::pRedirecionado(TransferenciaCurl* t, const QUrl& destino) {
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
    // A kept part is continued under its own name only.
    if (d->retomada && d->nomeFinal.compare(d->nomeArquivoRemoto, Qt::CaseInsensitive) != 0) {
        d->retomada.reset();
        d->desde = 0;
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

void DownloadsWEB::pCabecalhos(TransferenciaCurl* t) {
    if (!atual(t) || d->iniciou) return;
    const CabecalhoHttp& cabecalho = t->cabecalho();
    const int codigo = cabecalho.status;
    if (codigo >= 300 && codigo < 400 && !cabecalho.local.isEmpty()) {
        pRedirecionado(t, t->url().resolved(QUrl::fromEncoded(cabecalho.local)));
        return;
    }
    // The rest was asked for, and the server has no such part of the file.
    if (d->retomada && codigo == 416) {
        pPedirInteiro(t);
        return;
    }
    if (codigo < 200 || codigo >= 300 || (codigo == 206 && !d->retomada)) {
        const QString texto =
            codigo == 206 ? QStringLiteral("Resposta inválida do site") : t->textoStatus();
        pSoltarTransferencia();
        pFinalizarComErro(99, texto);
        return;
    }
    std::int64_t tamanho = cabecalho.tamanho;
    if (codigo == 206) {
        // The rest, exactly from where the kept part ends, of the file of the size it had.
        const std::optional<FaixaHttp> faixa = fLerFaixaHttp(cabecalho.faixa);
        if (!faixa || faixa->inicio != d->desde || faixa->fim != faixa->total - 1 ||
            faixa->total != d->retomada->tamanho) {
            pPedirInteiro(t);
            return;
        }
        auto arquivo = std::make_unique<ArquivoParcial>(real(d->nomeFinal));
        if (!arquivo->continuar(d->desde)) {
            pPedirInteiro(t);
            return;
        }
        d->arquivo = std::move(arquivo);
        tamanho = faixa->total;
        d->bytesLidos = d->desde;
        d->gravacaoIniciada = d->desde;
    } else if (d->retomada) {
        // The whole file came instead (the server takes no ranges, or the file has changed):
        // the kept part is done with.
        descartarInterrompido(real(d->nomeFinal));
        d->retomada.reset();
        d->desde = 0;
    }
    d->validador = fValidadorDaResposta(cabecalho.etag, cabecalho.ultimaModificacao);
    if (d->validador.isEmpty() && d->retomada) d->validador = d->retomada->validador;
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
    if (!d->arquivo) {
        d->arquivo = std::make_unique<ArquivoParcial>(real(d->nomeFinal));
        if (!d->arquivo->abrir()) {
            pFalhaGravacao();
            return;
        }
    }

    d->anunciado = tamanho;
    d->tamanhoTotal = tamanho > 0 ? tamanho : d->tamanhoProvavel;
    Q_EMIT WEBTamanhoArquivo(d->tamanhoTotal);
    if (!seguiu()) return;
    Q_EMIT WEBIniciaDownload();
    if (!seguiu()) return;
    Q_EMIT alterado();
    if (!seguiu()) return;
    t->aceitarCorpo();
}

void DownloadsWEB::pPedirInteiro(TransferenciaCurl* t) {
    const QUrl url = t->url();
    d->resposta = nullptr;
    largar(t, this);
    d->arquivo.reset();
    descartarInterrompido(real(d->nomeFinal));
    d->retomada.reset();
    d->desde = 0;
    d->bytesLidos = 0;
    d->gravacaoIniciada = 0;
    pPedir(url, false);
}

bool DownloadsWEB::pReceber(const char* dados, std::size_t tamanho) {
    // Inside curl: the bytes go to the file and its digests, nothing is told from here.
    if (!d->arquivo || !d->arquivo->gravar(dados, static_cast<qint64>(tamanho))) {
        d->gravacaoFalhou = true;
        return false;
    }
    d->bytesLidos += static_cast<std::int64_t>(tamanho);
    return true;
}

void DownloadsWEB::pDados(TransferenciaCurl* t) {
    if (!atual(t) || !d->iniciou || !d->arquivo) return;
    pVigiarSilencio();
    if (d->bytesLidos - d->gravacaoIniciada >= kPassoGravacao) {
        plataforma::iniciarGravacao(d->arquivo->arquivo().handle(), d->gravacaoIniciada,
                                    d->bytesLidos - d->gravacaoIniciada);
        d->gravacaoIniciada = d->bytesLidos;
    }
    if (d->desdeNotificacao.isValid() && d->desdeNotificacao.elapsed() < kIntervaloProgresso)
        return;
    pNotificarProgresso(t);
}

void DownloadsWEB::pNotificarProgresso(TransferenciaCurl* t) {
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

void DownloadsWEB::pMostrarConectando() {
    // Until the first byte the bar stands still; the text says why, so that a slow site does
    // not look like a stuck download.
    d->textoProgresso = (d->mostrarTexto.trimmed().isEmpty() ? QString() : d->mostrarTexto) +
                        QStringLiteral("Conectando…");
    d->textoConectando = true;
    Q_EMIT alterado();
}

void DownloadsWEB::pEsquecerConectando() {
    if (!d->textoConectando) return;
    d->textoConectando = false;
    d->textoProgresso.clear();
}

void DownloadsWEB::pMostrarProgresso(const QString& tamanho) {
    d->textoConectando = false;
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

void DownloadsWEB::pFim(TransferenciaCurl* t) {
    if (!atual(t)) return;
    const quint64 geracao = d->geracao;
    QPointer<DownloadsWEB> vivo(this);
    // A whole file is as large as what came, whatever was announced or assumed: its last
    // notice says 100%.
    const bool inteiro = t->completa() && !d->gravacaoFalhou && d->iniciou && d->bytesLidos > 0;
    if (inteiro) d->tamanhoTotal = d->bytesLidos;
    // Notices are spaced out in time; the last one always says how far the data came.
    if (d->iniciou && d->bytesLidos > 0 &&
        (d->bytesNotificados != d->bytesLidos || (inteiro && d->fracao != 1.0f))) {
        pNotificarProgresso(t);
        if (!vivo || d->geracao != geracao || !atual(t)) return;
    }
    d->silencio.stop();
    if (!d->iniciou) {
        // No answer came: the connection failed, or the answer was refused.
        const QString texto = t->textoErro();
        pSoltarTransferencia();
        pFinalizarComErro(99, texto);
        return;
    }
    if (d->gravacaoFalhou) {
        pFalhaGravacao();
        return;
    }
    if (!t->completa()) {
        using Falha = TransferenciaCurl::Falha;
        const bool curto = d->anunciado >= 0 && d->bytesLidos > 0 && d->bytesLidos < d->anunciado;
        const QString texto =
            curto && (t->falha() == Falha::interrompida || t->falha() == Falha::conexao)
                ? QStringLiteral("Transferência interrompida: %1 de %2 bytes recebidos")
                      .arg(d->bytesLidos)
                      .arg(d->anunciado)
                : t->textoErro();
        pInterromperTransferencia();
        pFinalizarComErro(99, texto);
        return;
    }
    if (d->bytesLidos == 0) {
        pSoltarTransferencia();
        pFinalizarComErro(3, QStringLiteral("Zero bytes recebidos"));
        return;
    }
    // The package's name holds either the old file or the whole new one.
    if (QString motivo; !d->arquivo->concluir(motivo, d->resumoSha256, d->resumoBlake2b512)) {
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
    pInterromperTransferencia();
    pFinalizarComErro(99, QStringLiteral("O site não respondeu em %1 segundos").arg(segundos));
}

void DownloadsWEB::pSoltarTransferencia() {
    d->silencio.stop();
    if (TransferenciaCurl* t = d->resposta.data()) {
        d->resposta = nullptr;
        largar(t, this);
    }
    // Dropping the unfinished file removes it; the package stays as it was.
    d->arquivo.reset();
}

void DownloadsWEB::pInterromperTransferencia() {
    d->silencio.stop();
    if (TransferenciaCurl* t = d->resposta.data()) {
        d->resposta = nullptr;
        largar(t, this);
    }
    // The next download asks only for the rest, which needs the file's version and its size.
    if (d->arquivo && d->bytesLidos > 0 && !d->validador.isEmpty() && d->anunciado > d->bytesLidos)
        d->arquivo->guardar({d->arquivoRemoto, d->validador, d->anunciado});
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
    pEsquecerConectando();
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
