#include "ExecucaoDownloads.h"

#include "ExecucaoUnica.h"
#include "Execucoes.h"
#include "base/Caminhos.h"
#include "base/Nos.h"
#include "net/Assinatura.h"
#include "net/DownloadsWEB.h"
#include "net/LerASP.h"
#include "platform/Plataforma.h"
#include "registry/BancoUpdater.h"
#include "update/Utilitarios.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <filesystem>
#include <map>

namespace vvz {

namespace {

namespace plat = plataforma;

const QString kCaminhoDownloads = QStringLiteral("/Download/Talvo11/");
const QString kExtensaoResumo = QStringLiteral(".sha256");
const QString kTabela = QStringLiteral("TABELA_DOWNLOADS");
const QString kIndice = QStringLiteral("ID_DOWNLOAD");
// Packages arrive in this folder of Versoes and take their place there only once they are whole
// and agree with their digest, so a bad download never replaces a good package.
const QString kPastaChegada = QStringLiteral(".baixando");

// Magnus's package is the large one; the others are assumed this size until the site tells.
constexpr std::int64_t kTamanhoMagnus = 3000000;
constexpr std::int64_t kTamanhoOutros = 1700000;
// The least time between two yields to the message loop during a download, in milliseconds.
constexpr qint64 kIntervaloPausa = 50;
/// A small file the site publishes beside a package, under the package's name and an extension:
/// its digest and its signature.
struct Companheiro {
    QString extensao;
    QString nome;        ///< as the failures name it
    QString naoBaixado;  ///< the failure of its download, before the reason
    qint64 limite;       ///< anything longer is not one
};
// A digest file holds a line of hex and perhaps the name.
const Companheiro kResumo{kExtensaoResumo, QStringLiteral("o resumo SHA-256"),
                          QStringLiteral("o resumo SHA-256 não pôde ser baixado"), 4096};
const Companheiro kAssinatura{kExtensaoAssinatura, QStringLiteral("a assinatura"),
                              QStringLiteral("a assinatura não pôde ser baixada"),
                              kTamanhoMaximoAssinatura};

/// The outcome of fetching a small file.
enum class Busca { ok, ausente, falhou };

/// Fetches a small file whole, within the site's time limit; a 404 says the site has none.
Busca buscarPequeno(const QString& url, const Companheiro& c, int tempoLimite, Interacao& interacao,
                    QByteArray& corpo, QString& motivo) {
    // The window keeps painting while the file comes.
    const BuscaLimitada r = fBuscarLimitado(url, c.limite, tempoLimite, false, corpo,
                                            [&interacao] { interacao.processarMensagens(); });
    if (r.grandeDemais) {
        motivo = QStringLiteral("%1 do site é grande demais").arg(c.nome);
        return Busca::falhou;
    }
    if (r.esgotado) {
        motivo = QStringLiteral("o site não enviou %1 em %2 segundos").arg(c.nome).arg(tempoLimite);
        return Busca::falhou;
    }
    if (r.status == 404) return Busca::ausente;
    if (r.erro != 0 || r.status != 200) {
        // The transfer's reason, or what the status means ("Erro HTTP 500 (erro interno do
        // servidor)"); a redirect, which is not followed here, has only its number.
        motivo = QStringLiteral("%1 (%2)").arg(
            c.naoBaixado,
            r.textoErro.isEmpty() ? QStringLiteral("HTTP %1").arg(r.status) : r.textoErro);
        return Busca::falhou;
    }
    return Busca::ok;
}

/// The digest file (a line of hex, perhaps followed by the name) names these digest bytes.
bool resumoConfere(const QByteArray& arquivoResumo, const QByteArray& resumo) {
    return !resumo.isEmpty() &&
           arquivoResumo.trimmed().split(' ').value(0).toLower() == resumo.toHex();
}

/// TABELA_DOWNLOADS opened as a table on its index; the database lives as long as the table.
struct TabelaDownloads {
    std::unique_ptr<motor::Banco> banco;
    std::unique_ptr<motor::Registros> tabela;
};

TabelaDownloads abrirTabelaDownloads(Ambiente& amb, Erro& erro) {
    TabelaDownloads t;
    t.banco = abrirBancoUpdater(amb.config, erro, [&amb] { amb.interacao.processarMensagens(); });
    if (t.banco) t.tabela = t.banco->abrirTabela(kTabela, erro);
    if (t.tabela) erro = t.tabela->definirIndice(kIndice);
    return t;
}

}  // namespace

QString fPacoteDoSite(const Estado& estado, const Programa& programa) {
    const QString& versao = programa.familiaPrincipal ? estado.VersaoSite : estado.VersaoSiteOF;
    return versao.isEmpty() ? QString() : nomePacote(programa, versao);
}

QString fEnderecoPacote(const Configuracao& config, const QString& pacote) {
    return config.enderecoSite() + kCaminhoDownloads + pacote;
}

QString fTextoProgressoPrograma(const Programa& programa) {
    return programa.nome + QStringLiteral(", ");
}

std::int64_t fTamanhoProvavel(const Programa& programa) {
    return programa.numero == kProgramaMagnus ? kTamanhoMagnus : kTamanhoOutros;
}

std::optional<std::array<bool, kNumeroProgramas>> fProgramasDosCodigos(const QString& codigos,
                                                                       QString& desconhecido) {
    std::array<bool, kNumeroProgramas> marcados{};
    for (const QString& parte : codigos.split(QLatin1Char(','))) {
        const QString codigo = parte.trimmed();
        bool achou = false;
        for (const Programa& p : programas()) {
            if (p.codigo.compare(codigo, Qt::CaseInsensitive) != 0) continue;
            marcados[static_cast<std::size_t>(p.numero)] = true;
            achou = true;
        }
        if (!achou) {
            desconhecido = codigo;
            return std::nullopt;
        }
    }
    return marcados;
}

ExecucaoDownloads::ExecucaoDownloads(Ambiente& amb, DownloadsWEB& controle, QObject* pai)
    : QObject(pai),
      amb_(amb),
      controle_(controle),
      tvDownloads_(QStringLiteral("tvDownloads"), true) {
    connect(&tvDownloads_, &ModeloArvore::marcadoPeloOperador, this,
            [this](ModeloArvore::No*) { pHabilitarDownload(); });
    // The control's wait already runs the message loop; a yield at every notice would only
    // cost throughput, so the window gets one at most every few frames.
    connect(&controle_, &DownloadsWEB::WEBProgresso, this, [this] {
        if (desdeUltimaPausa_.isValid() && desdeUltimaPausa_.elapsed() < kIntervaloPausa) return;
        desdeUltimaPausa_.start();
        amb_.interacao.processarMensagens();
    });
    connect(&controle_, &DownloadsWEB::WEBErro, this, [this](int erro, const QString& texto) {
        if (!erroControle_) erroControle_.emplace(erro, texto);
    });
}

void ExecucaoDownloads::habilitar(bool habilitado) {
    // The busy pointer is put on and taken off once, however many ways lead to the end.
    if (habilitados_ != habilitado) amb_.interacao.ponteiroOcupado(!habilitado);
    habilitados_ = habilitado;
    Q_EMIT estadoAlterado();
}

void ExecucaoDownloads::mostrarErroBanco(const Erro& erro) {
    habilitar(true);
    amb_.interacao.mensagem(fTextoErro(erro), Icone::aviso, Botoes::ok);
}

bool ExecucaoDownloads::carregar() {
    tvDownloads_.limpar();
    const Estado& e = amb_.estado;
    for (const Programa& p : programas())
        if (e.ProgramaComLocal[static_cast<std::size_t>(p.numero)])
            tvDownloads_.adicionar({}, chavePrograma(p.numero), p.nome, imagemDoPrograma(p.numero));
    for (const Programa& p : programas())
        if (ModeloArvore::No* no = tvDownloads_.no(chavePrograma(p.numero)))
            tvDownloads_.definirTag(no, p.codigo);
    fechando_ = false;

    // What a run cut short by a crash left in the arrival folder goes, whatever its package.
    if (fExistePasta(pastaChegada())) pDescartarRestosDeDownload(pastaChegada());

    Erro erro;
    TabelaDownloads escolhas = abrirTabelaDownloads(amb_, erro);
    if (erro) {
        mostrarErroBanco(erro);
        return false;
    }
    for (const Programa& p : programas()) {
        ModeloArvore::No* no = tvDownloads_.no(chavePrograma(p.numero));
        if (!no) continue;
        if (const std::optional<bool> baixado = fEscolhaDownload(*escolhas.tabela, p.numero))
            tvDownloads_.definirMarcado(no, *baixado);
    }
    return true;
}

void ExecucaoDownloads::pHabilitarDownload() {
    botDownload_ = false;
    for (const Programa& p : programas()) {
        if (!amb_.estado.ProgramaComLocal[static_cast<std::size_t>(p.numero)]) continue;
        const ModeloArvore::No* no = tvDownloads_.no(chavePrograma(p.numero));
        if (no && no->marcado) {
            botDownload_ = true;
            break;
        }
    }
    Q_EMIT estadoAlterado();
}

void ExecucaoDownloads::marcar(int programa, bool marcado) {
    if (ModeloArvore::No* no = tvDownloads_.no(chavePrograma(programa)))
        tvDownloads_.definirMarcado(no, marcado);
}

void ExecucaoDownloads::fechar() {
    fechando_ = true;
    controle_.CancelarDownload();
    habilitar(true);
}

ExecucaoDownloads::FimDosDownloads ExecucaoDownloads::baixar() {
    if (executando_) return FimDosDownloads::interrompido;
    // Versoes is the update's too: no download while another process updates or downloads.
    const ExecucaoUnica unica(amb_, Tarefa::download);
    if (!unica.obtida()) return FimDosDownloads::interrompido;
    executando_ = true;
    falhas_.clear();
    habilitar(false);
    bool algum = false;
    // Whichever way the run ends, the window is usable again.
    auto terminar = [&](FimDosDownloads d) {
        QDir().rmdir(pastaChegada());
        executando_ = false;
        habilitar(true);
        return d;
    };

    Erro erro;
    TabelaDownloads escolhas = abrirTabelaDownloads(amb_, erro);
    if (erro) {
        mostrarErroBanco(erro);
        return terminar(FimDosDownloads::interrompido);
    }

    for (const Programa& p : programas()) {
        if (!amb_.estado.ProgramaComLocal[static_cast<std::size_t>(p.numero)]) continue;
        // Closed while the database was awaited: nothing more is written.
        if (fechando_) return terminar(FimDosDownloads::interrompido);
        const ModeloArvore::No* no = tvDownloads_.no(chavePrograma(p.numero));
        const bool marcado = no && no->marcado;
        if (marcado) {
            const QString pacote = fPacoteDoSite(amb_.estado, p);
            if (pacote.isEmpty()) {
                falhas_.push_back(
                    {p.nome, QStringLiteral("a versão atual no site não é conhecida")});
                Q_EMIT pacoteTerminado(p.nome, false, falhas_.back().motivo);
            } else {
                if (fechando_) return terminar(FimDosDownloads::interrompido);
                amb_.interacao.processarMensagens();
                if (baixarPrograma(p, pacote) == Resultado::parar || fechando_)
                    return terminar(FimDosDownloads::interrompido);
            }
            algum = true;
        }
        if ((erro = pGravarEscolhaDownload(*escolhas.tabela, p.numero, marcado))) {
            mostrarErroBanco(erro);
            return terminar(FimDosDownloads::interrompido);
        }
    }
    escolhas = {};
    terminar(FimDosDownloads::nada);
    if (!algum) return FimDosDownloads::nada;
    if (falhas_.empty()) {
        amb_.interacao.mensagem(QStringLiteral("Arquivos baixados com sucesso."), Icone::informacao,
                                Botoes::ok);
        return FimDosDownloads::sucesso;
    }
    QString texto = QStringLiteral("Nem todos os arquivos foram baixados:");
    for (const Falha& f : falhas_) texto += QStringLiteral("\r\n%1: %2").arg(f.pacote, f.motivo);
    amb_.interacao.mensagem(texto, Icone::aviso, Botoes::ok);
    return FimDosDownloads::comFalhas;
}

ExecucaoDownloads::Resultado ExecucaoDownloads::baixarPrograma(const Programa& p,
                                                               const QString& pacote) {
    Q_EMIT pacoteIniciado(pacote);
    const QString chegada = pastaChegada();
    auto falhou = [&](const QString& motivo) {
        descartar(chegada, pacote);
        falhas_.push_back({pacote, motivo});
        Q_EMIT pacoteTerminado(pacote, false, motivo);
        return Resultado::falhou;
    };
    if (!fExistePasta(chegada))
        if (const Erro e = pCriarPasta(chegada)) return falhou(e.descricao);
    descartar(chegada, pacote);

    controle_.setEnderecoSite(amb_.config.enderecoSite());
    controle_.setArquivoRemoto(fEnderecoPacote(amb_.config, pacote));
    controle_.setArquivoLocal(chegada);
    controle_.setMostrarTextoProgresso(fTextoProgressoPrograma(p));
    controle_.setTamanhoProvavelArquivo(fTamanhoProvavel(p));
    controle_.setTempoLimite(amb_.config.tempoLimiteSite() * 1000);
    erroControle_.reset();
    bool aguardar = true;
    const bool gravou = controle_.fIniciarDownload(aguardar);
    if (fechando_) {
        descartar(chegada, pacote);
        return Resultado::parar;
    }
    if (erroControle_ && erroControle_->first == 0) {
        // The site cannot be reached: nothing further can come, and the window closes.
        descartar(chegada, pacote);
        habilitar(true);
        amb_.interacao.mensagem(erroControle_->second, Icone::aviso, Botoes::ok);
        fechando_ = true;
        Q_EMIT pacoteTerminado(pacote, false, erroControle_->second);
        Q_EMIT fechamentoPedido();
        return Resultado::parar;
    }
    if (erroControle_) return falhou(erroControle_->second);
    if (!gravou || !QFile::exists(chegada + pacote))
        return falhou(QStringLiteral("nada foi gravado"));

    QString motivo;
    const Resultado r = conferirEGuardar(chegada, pacote, motivo);
    if (r == Resultado::parar) {
        descartar(chegada, pacote);
        return r;
    }
    if (r == Resultado::falhou) return falhou(motivo);
    Q_EMIT pacoteTerminado(pacote, true, {});
    return Resultado::ok;
}

QString ExecucaoDownloads::pastaChegada() const {
    return amb_.estado.PastaVersoes + kPastaChegada + separadorCaminho();
}

void ExecucaoDownloads::descartar(const QString& chegada, const QString& pacote) {
    for (const QString& nome : {pacote, pacote + kExtensaoResumo, pacote + kExtensaoAssinatura})
        if (QFile::exists(chegada + nome)) plat::excluir((chegada + nome).toStdString());
    // What a cut download of this package kept stays for the next one to resume; what one of
    // another version of the same program kept can serve no more.
    const qsizetype digito = pacote.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
    if (digito > 0)
        pDescartarInterrompidos(chegada, pacote.left(digito) + QLatin1Char('*'), pacote);
}

ExecucaoDownloads::Resultado ExecucaoDownloads::conferirEGuardar(const QString& chegada,
                                                                 const QString& pacote,
                                                                 QString& motivo) {
    // The digest and the signature come beside the package, each when the site publishes it.
    std::map<QString, QByteArray> companheiros;
    for (const Companheiro* c : {&kResumo, &kAssinatura}) {
        QByteArray corpo;
        const Busca b = buscarPequeno(fEnderecoPacote(amb_.config, pacote + c->extensao), *c,
                                      amb_.config.tempoLimiteSite(), amb_.interacao, corpo, motivo);
        if (fechando_) return Resultado::parar;
        if (b == Busca::falhou) return Resultado::falhou;
        if (b == Busca::ausente) continue;
        // Written plainly: what makes it last is its move into Versoes, synced there when it
        // replaces a file (a sync here would also wait for the whole package's bytes).
        QFile arquivo(chegada + pacote + c->extensao);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            arquivo.write(corpo) != corpo.size() || !arquivo.flush()) {
            motivo = QStringLiteral("%1 não pôde ser gravado (%2)")
                         .arg(pacote + c->extensao, arquivo.errorString());
            return Resultado::falhou;
        }
        arquivo.close();
        companheiros[c->extensao] = corpo;
    }
    // Checked before it takes the place of the package already in Versoes, against the digest
    // taken as its bytes were written: the package is not read again.
    if (companheiros.count(kExtensaoResumo) &&
        !resumoConfere(companheiros[kExtensaoResumo], controle_.resumoSha256())) {
        motivo = QStringLiteral("o pacote não confere com o seu resumo SHA-256 (%1%2)")
                     .arg(pacote, kExtensaoResumo);
        return Resultado::falhou;
    }
    if (!conferirAssinatura(chegada + pacote, companheiros, motivo)) return Resultado::falhou;
    // The package first: a digest left over beside a new package makes the update refuse it,
    // never run it.
    const QString versoes = amb_.estado.PastaVersoes;
    for (const QString& nome : {pacote, pacote + kExtensaoResumo, pacote + kExtensaoAssinatura}) {
        const std::string destino = plat::resolverNome((versoes + nome).toStdString());
        if (!QFile::exists(chegada + nome)) {
            // The site gives no digest: one of an earlier download no longer speaks for it.
            if (QFile::exists(QString::fromStdString(destino)) && !plat::excluir(destino)) {
                motivo = QStringLiteral("o arquivo anterior %1 não pôde ser removido").arg(nome);
                return Resultado::falhou;
            }
            continue;
        }
        // A package already there goes only once the new bytes are on the disk: a crash
        // leaves the old file or the whole new one under its name.
        const bool substitui = QFile::exists(QString::fromStdString(destino));
        if (substitui && !plat::sincronizarArquivo((chegada + nome).toStdString())) {
            motivo = QStringLiteral("%1 não pôde ser gravado no disco").arg(nome);
            return Resultado::falhou;
        }
        std::error_code c;
        std::filesystem::rename(std::filesystem::path((chegada + nome).toStdString()),
                                std::filesystem::path(destino), c);
        if (c) {
            motivo = QStringLiteral("%1 não pôde ser posto na pasta Versoes (%2)")
                         .arg(nome, QString::fromLocal8Bit(c.message().c_str()));
            return Resultado::falhou;
        }
        if (substitui) plat::sincronizarPasta(versoes.toStdString());
    }
    return Resultado::ok;
}

bool ExecucaoDownloads::conferirAssinatura(const QString& arquivo,
                                           const std::map<QString, QByteArray>& companheiros,
                                           QString& motivo) const {
    const QString textoChave = amb_.config.chavePublicaSite();
    if (textoChave.isEmpty()) return true;
    const std::optional<ChavePublica> chave = fLerChavePublica(textoChave.toLatin1(), &motivo);
    if (!chave) {
        motivo = QStringLiteral(
                     "a chave pública da configuração ([Site] ChavePublica) não pôde "
                     "ser lida, e sem ela a assinatura não é conferida: %1")
                     .arg(motivo);
        return false;
    }
    const auto assinatura = companheiros.find(kExtensaoAssinatura);
    if (assinatura == companheiros.end()) {
        motivo = QStringLiteral("o site não publica a assinatura do pacote (%1)")
                     .arg(arquivo.section(separadorCaminho(), -1) + kExtensaoAssinatura);
        return false;
    }
    // The digest taken as the bytes arrived: the package is not read again (but for a legacy
    // signature, which is over the bytes themselves).
    motivo = fVerificarAssinaturaDoResumo(arquivo, controle_.resumoBlake2b512(), assinatura->second,
                                          *chave);
    return motivo.isEmpty();
}

}  // namespace vvz
