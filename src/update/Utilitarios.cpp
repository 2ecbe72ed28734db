/*
 * File helpers for the update runs: testing whether a file is in use, replacing a file without
 * deleting the old one first, comparing files, listing DLLs, files and folders, returning to the
 * start folder, writing a file, and filling in numbered catalog messages. A replacement waits in
 * up to two attempts for the destination to be free. Each attempt first polls at
 * kIntervaloExclusao for kTempoExclusao seconds, then once a second up to 60 times, reporting the
 * elapsed seconds through an optional callback; after that the copy is tried at most twice.
 */
#include "Utilitarios.h"

#include "base/Caminhos.h"
#include "platform/Plataforma.h"
#include "platform/VersaoPE.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <functional>

namespace vvz {

namespace plat = plataforma;

namespace {

// Defined at the end of this file, in the same unnamed namespace.
QString textoCatalogo(int numero);

// toStdString produces UTF-8.
std::string nativo(const QString& caminho) {
    return caminho.toStdString();
}

// Each attempt at freeing the destination waits at most this many one-second pauses.
constexpr int kEsperasPorTentativa = 60;
// Bounds both the waits for a free destination and the copy attempts.
constexpr int kTentativas = 2;

/// The destination can be replaced: it is missing, or no other process holds it. A read-only
/// destination is no obstacle, since the old routine reset its attributes before deleting it.
bool destinoLivre(const QString& destino) {
    return !plat::emUso(nativo(destino), plat::SomenteLeitura::ignorar);
}

/// Tells how long the destination has been waited for, when anyone asks.
void avisarEspera(Ambiente& amb, const AvisoDeEspera& aoEsperar, const QString& destino,
                  double inicio) {
    // Seconds are counted from the start of the whole wait, so the figure keeps growing across
    // attempts.
    if (aoEsperar) aoEsperar(destino, static_cast<int>(amb.relogio.segundos() - inicio));
}

/// One attempt at freeing the destination: retry for 15 seconds as the deletion did, then wait
/// a second at a time, at most 60 times. `inicio` is when the whole wait began.
bool esperarDestinoLivre(Ambiente& amb, const QString& destino, double inicio,
                         const AvisoDeEspera& aoEsperar) {
    // Each look at a busy system costs a scan of its open files: look once per wait.
    if (destinoLivre(destino)) return true;
    const double comeco = amb.relogio.segundos();
    while (amb.relogio.segundos() - comeco < kTempoExclusao) {
        avisarEspera(amb, aoEsperar, destino, inicio);
        pEsperar(amb, kIntervaloExclusao);
        if (destinoLivre(destino)) return true;
    }
    // Runs only after the polling phase has ended without finding the destination free.
    for (int i = 0; i < kEsperasPorTentativa; ++i) {
        avisarEspera(amb, aoEsperar, destino, inicio);
        pEsperar(amb, 1.0);
        if (destinoLivre(destino)) return true;
    }
    return false;
}

}  // namespace

// A file that does not exist and open for reading is never in use: the platform's test says
// so itself, so the file is not tested twice.
bool fArquivoEmUso(Ambiente& amb, const QString& caminho) {
    amb.interacao.processarMensagens();
    return plat::emUso(nativo(caminho));
}

// Tests against an open-files list the caller already has, so several files share one scan.
bool fArquivoEmUso(Ambiente& amb, const QString& caminho, const plat::ArquivosAbertos& abertos) {
    amb.interacao.processarMensagens();
    return plat::emUso(nativo(caminho), abertos);
}

ExameDeArquivo fExaminarArquivo(Ambiente& amb, const QString& caminho,
                                const plat::ArquivosAbertos& abertos) {
    amb.interacao.processarMensagens();
    plat::InfoVersao versao;
    const plat::ExameArquivo exame =
        plat::examinar(nativo(caminho), abertos, plat::SomenteLeitura::emUso, &versao);
    ExameDeArquivo r;
    r.existe = exame.abre;
    r.emUso = exame.emUso;
    if (exame.abre) r.ProductVersion = QString::fromStdString(versao.productVersion);
    return r;
}

bool fSubstituirArquivo(Ambiente& amb, const QString& origem, const QString& destino, bool mover) {
    std::error_code erro;
    // The error code is dropped; the caller gets only true or false.
    return fSubstituirArquivo(amb, origem, destino, mover, erro);
}

namespace {

/// The destination is never deleted first: the copy replaces it in one step, so a copy that
/// fails leaves the old file whole where it was. `copiar` makes one attempt.
bool substituirPor(Ambiente& amb, const QString& destino,
                   const std::function<std::error_code()>& copiar, std::error_code& erro,
                   const AvisoDeEspera& aoEsperar) {
    const double inicio = amb.relogio.segundos();
    bool livre = false;
    // Stops at the first attempt that finds the destination free.
    for (int tentativa = 0; tentativa < kTentativas && !livre; ++tentativa)
        livre = esperarDestinoLivre(amb, destino, inicio, aoEsperar);
    const std::error_code ocupado = std::make_error_code(std::errc::device_or_resource_busy);
    if (!livre) {
        erro = ocupado;
        return false;
    }

    // A second copy attempt waits a second and checks again. If the destination is busy on that
    // last attempt, erro stays busy and false is returned.
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
        if (tentativa > 0) {
            avisarEspera(amb, aoEsperar, destino, inicio);
            pEsperar(amb, 1.0);
            if (!destinoLivre(destino)) {
                erro = ocupado;
                continue;
            }
        }
        erro = copiar();
        if (!erro) return true;
    }
    return false;
}

}  // namespace

bool fSubstituirArquivo(Ambiente& amb, const QString& origem, const QString& destino, bool mover,
                        std::error_code& erro, const AvisoDeEspera& aoEsperar) {
    erro.clear();
    // A missing source counts as success, with nothing copied.
    if (!fExisteArquivo(amb, origem)) return true;
    if (!substituirPor(
            amb, destino, [&] { return plat::copiar(nativo(origem), nativo(destino)); }, erro,
            aoEsperar))
        return false;
    // The source is deleted only after the copy has succeeded.
    if (mover) pExcluirArquivo(amb, origem);
    return true;
}

bool fSubstituirArquivo(Ambiente& amb, const plat::ArquivoRetido& origem, const QString& destino,
                        std::error_code& erro, const AvisoDeEspera& aoEsperar) {
    erro.clear();
    return substituirPor(
        amb, destino, [&] { return origem.copiarPara(nativo(destino)); }, erro, aoEsperar);
}

bool fArquivosIguais(const QString& a, const QString& b) {
    QFile x(QString::fromStdString(plat::resolverNome(nativo(a))));
    QFile y(QString::fromStdString(plat::resolverNome(nativo(b))));
    // Files that cannot be opened or that differ in size compare as unequal.
    if (!x.open(QIODevice::ReadOnly) || !y.open(QIODevice::ReadOnly) || x.size() != y.size())
        return false;
    constexpr qint64 kBloco = 1 << 16;
    // Compared in 64 KiB blocks. Two empty files are equal when neither device reports an error.
    while (!x.atEnd()) {
        const QByteArray bx = x.read(kBloco);
        if (bx.isEmpty() || bx != y.read(bx.size())) return false;
    }
    return x.error() == QFileDevice::NoError && y.error() == QFileDevice::NoError;
}

QString fListarDlls(const QString& pasta) {
    QStringList mantidos;
    for (const std::string& nome : plat::listar(nativo(pasta), "*.dll")) {
        const QString n = QString::fromStdString(nome);
        const QString maiusculo = n.toUpper();
        // Keeps names starting with TALVO, PERMTAL or EX, in any case.
        if (maiusculo.startsWith(QStringLiteral("TALVO")) ||
            maiusculo.startsWith(QStringLiteral("PERMTAL")) ||
            maiusculo.startsWith(QStringLiteral("EX")))
            mantidos << n;
    }
    // Joined with ';', which substituir splits on. No match gives an empty string.
    return mantidos.join(QLatin1Char(';'));
}

namespace {

void ordenarSemCaixa(QStringList& nomes) {
    std::sort(nomes.begin(), nomes.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names equal apart from case fall back to a case-sensitive order, so "A.dll" sorts before
        // "a.dll" every time.
        return c != 0 ? c < 0 : a < b;
    });
}

}  // namespace

QStringList fListarArquivos(const QString& pasta, const QString& padrao) {
    QStringList nomes;
    for (const std::string& nome : plat::listar(nativo(pasta), nativo(padrao))) {
        const QString n = QString::fromStdString(nome);
        // Only files that can be opened for reading are kept.
        if (plat::abreParaLeitura(nativo(juntarCaminho(pasta, n)))) nomes << n;
    }
    ordenarSemCaixa(nomes);
    return nomes;
}

QStringList fListarPastas(const QString& pasta) {
    QStringList nomes;
    for (const std::string& nome : plat::listar(nativo(pasta), "*")) {
        const QString n = QString::fromStdString(nome);
        if (plat::existePasta(nativo(juntarCaminho(pasta, n)))) nomes << n;
    }
    ordenarSemCaixa(nomes);
    QStringList caminhos;
    // Sorted by name, but returned as full paths.
    for (const QString& n : nomes) caminhos << juntarCaminho(pasta, n);
    return caminhos;
}

void pVoltarPastaInicial(Ambiente& amb) {
    const QString pasta = amb.estado.PastaInicial;
    // An empty start folder means the root folder.
    plat::mudarPastaAtual(pasta.isEmpty() ? std::string(1, plat::separador()) : nativo(pasta));
}

Erro pGravarArquivo(const QString& caminho, const QByteArray& texto) {
    // Always ends the content with CR LF.
    const QByteArray conteudo = texto + QByteArrayLiteral("\r\n");
    const std::error_code codigo =
        plat::gravar(nativo(caminho), std::string(conteudo.constData(), conteudo.size()));
    if (!codigo) return {};
    return erroDeArquivo(codigo, caminho);
}

QString textoMensagem(int numero, const QStringList& argumentos) {
    // One pass, so that a "%2" inside a file name given as %1 stays as it is.
    const QString modelo = textoCatalogo(numero);
    QString texto;
    // One pass, with only one digit after '%'. Example: template "x %1: %2" with arguments
    // {"a%2b", "c"} gives "x a%2b: c". "%10" becomes argument 1 followed by '0'. A '%' without a
    // matching argument stays as it is.
    for (qsizetype i = 0; i < modelo.size(); ++i) {
        const qsizetype n = i + 1 < modelo.size() ? modelo[i + 1].digitValue() : -1;
        if (modelo[i] == QLatin1Char('%') && n >= 1 && n <= argumentos.size()) {
            texto += argumentos[n - 1];
            ++i;
        } else {
            texto += modelo[i];
        }
    }
    return texto;
}

void pMostrarMensagem(Interacao& interacao, int numero, const QStringList& argumentos) {
    const QString texto = textoMensagem(numero, argumentos);
    // An unknown number, including 0, has no text, so nothing is shown.
    if (!texto.isEmpty()) interacao.mensagem(texto, Icone::aviso, Botoes::ok);
}

namespace {

QString textoCatalogo(int numero) {
    switch (numero) {
        case 1:
            return QStringLiteral(
                "Atualização interrompida. Feche todos os bancos e tente novamente!");
        case 2:
            return QStringLiteral("Escolha quais programas devem ser atualizados!");
        case 3:
            return QStringLiteral("Não foi possível estabelecer uma conexão com o servidor!");
        case 4:
            return QStringLiteral("A conexão foi interrompida!");
        case 5:
            return QStringLiteral(
                "Não foi possível descompactar um dos arquivos de atualização. Verifique se os "
                "arquivos de compactação(Azip32.dll)/descompactação(Aunzip32.dll) existem!");
        case 6:
            return QStringLiteral("Escolha quais programas devem ser baixados!");
        case 7:
            return QStringLiteral(
                "Não foi possível atualizar todos os arquivos marcados. Feche o programa e tente "
                "novamente!");
        case 8:
            return QStringLiteral(
                "Não foi possível restaurar todos os arquivos marcados. Feche o programa e tente "
                "novamente!");
        // Takes two arguments: %1 and %2.
        case kMensagemPacoteComFalha:
            return QStringLiteral(
                "Não foi possível descompactar o arquivo de atualização %1: %2. Nenhum arquivo "
                "foi substituído. Efetue o download novamente e tente outra vez!");
        default:
            return {};
    }
}

}  // namespace

}  // namespace vvz
