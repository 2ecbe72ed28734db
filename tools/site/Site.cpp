/*
 * Serves an HTTP site through cpp-httplib: a pre-routing handler logs every request and, by
 * option, answers it with a fault (held open, error status, empty body, endless body or redirect);
 * otherwise a catch-all GET route sends the path to the version page or the package folder. The
 * page deciphers the COMANDO parameter with the key, checks it against the CS sum and answers an
 * enciphered "magnus;of" version pair inside an XML rowset. Downloads find the name in the folder
 * ignoring case, honour an open "bytes=N-" range guarded by If-Range, and stream in blocks that
 * can be throttled, cut, chunked or gzipped. The shared stop flag ends every throttled wait, and
 * the log file is shared by worker threads under a mutex.
 */
#include "Site.h"

#include "base/Xml.h"
#include "net/Cifra.h"

#include <httplib.h>
#include <zlib.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace vvz::site {

namespace {

// Matched ignoring case in atender, after any redirect prefix has been removed.
const QString kPagina = QStringLiteral("/Talvo9ws.asp");
const QString kDownloads = QStringLiteral("/Download/Talvo11/");
// With redirecionar on, any path not under "/r/" is redirected there, so "/Talvo9ws.asp?x=1"
// becomes "/r/Talvo9ws.asp?x=1", and atender strips the prefix again before routing.
const QString kPrefixoRedirecao = QStringLiteral("/r");
// The only deciphered command the page accepts; any other gets "comando desconhecido".
const QString kComandoVersoes = QStringLiteral("VERSAOTALVO11");
const char* const kTipoTexto = "text/plain; charset=utf-8";

// Small pieces keep a slow transfer close to its rate and let a stop interrupt it.
constexpr std::int64_t kMaiorBloco = 64 * 1024;
// A throttled block is lento/10 clamped to 1..16 KiB, about ten writes a second: lento 50000 gives
// 5000-byte blocks, each followed by a 100 ms wait.
constexpr std::int64_t kMaiorBlocoLento = 16 * 1024;

std::string utf8(const QString& texto) {
    return texto.toUtf8().toStdString();
}

QString deUtf8(const std::string& texto) {
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

/// Query names are matched as the page's host matches them: ignoring case.
std::optional<QString> parametro(const httplib::Request& req, const QString& nome) {
    // When names differing only in case repeat, the first one met in the params map wins.
    for (const auto& [chave, valor] : req.params)
        if (deUtf8(chave).compare(nome, Qt::CaseInsensitive) == 0) return deUtf8(valor);
    return std::nullopt;
}

// Rejects names that could leave the package folder or be hidden: empty, a leading dot, "..", path
// separators, a drive colon, control characters; rejected names end as a 404.
bool nomeSimples(const QString& nome) {
    if (nome.isEmpty() || nome.startsWith(QLatin1Char('.'))) return false;
    if (nome.contains(QStringLiteral(".."))) return false;
    return std::none_of(nome.begin(), nome.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
               c.unicode() < 0x20;
    });
}

/// The folder's file of that name, an exact match first, then one that differs only in case.
QString acharArquivo(const QString& pasta, const QString& nome) {
    // An empty setting means no folder; without this check QDir would list the current directory.
    if (pasta.isEmpty()) return {};
    const QDir dir(pasta);
    // The whole listing is read so that a case-insensitive match works even on a case-sensitive
    // file system; directories are left out.
    const QStringList nomes = dir.entryList(QDir::Files);
    if (nomes.contains(nome)) return dir.filePath(nome);
    for (const QString& n : nomes)
        if (n.compare(nome, Qt::CaseInsensitive) == 0) return dir.filePath(n);
    return {};
}

// Comparing the codes as text orders them as numbers only because each pattern captures a fixed
// count of digits (six or seven); no match leaves "".
QString maiorCodigo(const QStringList& nomes, const QRegularExpression& padrao) {
    QString maior;
    for (const QString& n : nomes) {
        const QRegularExpressionMatch m = padrao.match(n);
        if (m.hasMatch() && m.captured(1) > maior) maior = m.captured(1);
    }
    return maior;
}

/// "110123" gives "11.01.23": major and minor two digits each, the revision what is left.
QString versaoDoCodigo(const QString& codigo) {
    // A seven-digit OF code "1101234" gives "11.01.234"; an empty code stays "" so a missing
    // package reports no version.
    if (codigo.isEmpty()) return {};
    return codigo.left(2) + QLatin1Char('.') + codigo.mid(2, 2) + QLatin1Char('.') + codigo.mid(4);
}

/// The host and port the client addressed, for absolute redirects.
std::string hostDe(const httplib::Request& req) {
    // Without a Host header the server's own address and port are used.
    return req.has_header("Host") ? req.get_header_value("Host")
                                  : req.local_addr + ':' + std::to_string(req.local_port);
}

void responderTexto(httplib::Response& res, int status, const QString& texto) {
    res.status = status;
    res.set_content(utf8(texto), kTipoTexto);
}

/// The file's version as a server tells it: a strong ETag of its size and time of change, and
/// that time as Last-Modified.
struct Validadores {
    std::string etag, ultimaModificacao;
};

// A 4096-byte file gives an ETag starting "\"1000-"; the C locale keeps day and month names in
// English, as HTTP dates need, whatever the system locale.
Validadores validadoresDe(const QFileInfo& arquivo) {
    const QDateTime mudou = arquivo.lastModified().toUTC();
    return {QStringLiteral("\"%1-%2\"")
                .arg(arquivo.size(), 0, 16)
                .arg(mudou.toMSecsSinceEpoch(), 0, 16)
                .toStdString(),
            QLocale::c()
                .toString(mudou, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                .toStdString()};
}

/// The first byte of a "bytes=N-" range, the only kind a resuming client asks; -1 otherwise.
std::int64_t inicioDaFaixa(const std::string& faixa) {
    // At most 18 digits keeps toLongLong from overflowing; closed or multiple ranges such as
    // "bytes=0-99" give -1, so the whole file goes with 200.
    static const QRegularExpression aberta(QStringLiteral("^bytes=([0-9]{1,18})-$"));
    const QRegularExpressionMatch m = aberta.match(QString::fromStdString(faixa).trimmed());
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

/// The bytes in a gzip stream, as a server that compresses unasked sends them.
std::string gzip(const QByteArray& dados) {
    // One deflate call with Z_FINISH suffices because deflateBound sizes the buffer for the whole
    // input.
    z_stream z{};
    // 16 over the window size asks zlib for the gzip wrapper.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib");
    std::string saida(deflateBound(&z, static_cast<uLong>(dados.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    const int r = deflate(&z, Z_FINISH);
    // The output is trimmed and the stream released before the result is checked, so a failure
    // still frees zlib's state.
    saida.resize(z.total_out);
    deflateEnd(&z);
    if (r != Z_STREAM_END) throw std::runtime_error("zlib");
    return saida;
}

}  // namespace

// Both column and value are escaped; every %1 in the template, the attribute's declaration and the
// row's attribute name, takes the column.
QString rowsetXml(const QString& coluna, const QString& valor) {
    return QStringLiteral(
               "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
               "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
               "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n"
               "<s:Schema id='RowsetSchema'>\n"
               "\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n"
               "\t\t<s:AttributeType name='%1' rs:number='1' rs:nullable='true' "
               "rs:maydefer='true' rs:write='true'>\n"
               "\t\t\t<s:datatype dt:type='string' dt:maxLength='255'/>\n"
               "\t\t</s:AttributeType>\n"
               "\t\t<s:extends type='rs:rowbase'/>\n"
               "\t</s:ElementType>\n"
               "</s:Schema>\n"
               "<rs:data>\n"
               "\t<z:row %1='%2'/>\n"
               "</rs:data>\n"
               "</xml>\n")
        .arg(fEscaparXml(coluna), fEscaparXml(valor));
}

VersoesPacotes versoesDaPasta(const QString& pasta) {
    if (pasta.isEmpty()) return {};
    // The three prefixes compete as one family: the highest six-digit code among MAG, TRM and BLC
    // files wins.
    static const QRegularExpression magnus(QStringLiteral("^(?:MAG|TRM|BLC)([0-9]{6})\\.EXE$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression of(QStringLiteral("^OF([0-9]{7})\\.EXE$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QStringList nomes = QDir(pasta).entryList(QDir::Files);
    return {versaoDoCodigo(maiorCodigo(nomes, magnus)), versaoDoCodigo(maiorCodigo(nomes, of))};
}

QString responderComando(const Opcoes& opcoes, const QString& comandoCifrado,
                         const std::optional<QString>& soma) {
    // Checks run in order: presence, deciphering, sum, command; each error is plain text, still
    // wrapped in the rowset by atenderPagina.
    if (comandoCifrado.isEmpty()) return QStringLiteral("ERRO: comando ausente");
    bool decifrou = false;
    const QString comando = fCifrarTexto(comandoCifrado, opcoes.chave, false, &decifrou);
    if (!decifrou) return QStringLiteral("ERRO: comando inválido");
    bool numero = false;
    // A missing or non-numeric CS leaves numero false, so it fails as a bad sum; the sum is taken
    // over the deciphered text.
    const qint64 valor = soma ? soma->trimmed().toLongLong(&numero) : 0;
    if (!numero || valor != fSomaCaracteres(comando))
        return QStringLiteral("ERRO: soma de verificação inválida");
    if (comando != kComandoVersoes) return QStringLiteral("ERRO: comando desconhecido");

    // The folder is read on every request so that packages added while the site runs count.
    const bool lerPasta = !opcoes.versao || !opcoes.versaoOF;
    const VersoesPacotes daPasta = lerPasta ? versoesDaPasta(opcoes.pasta) : VersoesPacotes{};
    const QString versoes = opcoes.versao.value_or(daPasta.magnus) + QLatin1Char(';') +
                            opcoes.versaoOF.value_or(daPasta.of);
    // With no OF package and no option this ciphers e.g. "11.01.23;", the empty part kept after
    // the semicolon.
    return fCifrarTexto(versoes, opcoes.chave, true);
}

// Appending keeps earlier runs' lines; an unopenable log throws rather than run without one.
Site::Site(Opcoes opcoes, const std::atomic<bool>& parar)
    : opcoes_(std::move(opcoes)), parar_(parar) {
    if (opcoes_.registro.isEmpty()) return;
    registro_.open(QFile::encodeName(opcoes_.registro).toStdString(), std::ios::app);
    if (!registro_)
        throw std::runtime_error("não foi possível abrir o registro " + utf8(opcoes_.registro));
}

void Site::instalar(httplib::Server& servidor) {
    // Pre-routing runs for every method before routes are matched, so the fault options hit the
    // page and downloads alike; Handled skips routing.
    servidor.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        return atenderGlobal(req, res) ? httplib::Server::HandlerResponse::Handled
                                       : httplib::Server::HandlerResponse::Unhandled;
    });
    servidor.Get(
        ".*", [this](const httplib::Request& req, httplib::Response& res) { atender(req, res); });
}

bool Site::atenderGlobal(const httplib::Request& req, httplib::Response& res) {
    registrar(req);
    // The library would cut any answer to the range asked; whether a range applies is the
    // site's decision (If-Range, the package folder only), as a real server makes it.
    const_cast<httplib::Request&>(req).ranges.clear();
    if (opcoes_.mudo) {
        // The library offers no way to close a connection unanswered, so this request is held
        // until the process ends, and main ends it without waiting for the workers.
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // The first fault set wins, in the order mudo, erroHttp, corpoVazio, semFim, redirecionar.
    if (opcoes_.erroHttp != 0) {
        responderTexto(res, opcoes_.erroHttp, QStringLiteral("Erro HTTP %1").arg(opcoes_.erroHttp));
        return true;
    }
    if (opcoes_.corpoVazio) {
        res.status = 200;
        res.set_content(std::string(), "text/html");
        return true;
    }
    if (opcoes_.semFim) {
        // Blanks after the rowset's opening, for as long as the client keeps reading.
        res.status = 200;
        res.set_chunked_content_provider(
            "text/xml", [this, bloco = std::string(kMaiorBloco, ' '), primeiro = true](
                            std::size_t, httplib::DataSink& sink) mutable {
                if (parar_.load()) return false;
                if (primeiro && !sink.write("<xml>", 5)) return false;
                primeiro = false;
                return sink.write(bloco.data(), bloco.size());
            });
        return true;
    }
    // Paths already under "/r/" pass, which keeps the redirect from looping; req.target carries
    // the query string along.
    if (opcoes_.redirecionar &&
        !deUtf8(req.path).startsWith(kPrefixoRedirecao + QLatin1Char('/'))) {
        res.set_redirect("http://" + hostDe(req) + utf8(kPrefixoRedirecao) + req.target, 302);
        return true;
    }
    return false;
}

void Site::atender(const httplib::Request& req, httplib::Response& res) {
    QString caminho = deUtf8(req.path);
    // atenderGlobal has redirected every path lacking the "/r/" prefix, so the first two
    // characters here are that prefix and "/" remains.
    if (opcoes_.redirecionar) caminho.remove(0, kPrefixoRedirecao.size());
    if (caminho.compare(kPagina, Qt::CaseInsensitive) == 0) return atenderPagina(req, res);
    if (caminho.startsWith(kDownloads, Qt::CaseInsensitive))
        return atenderDownload(req, caminho.mid(kDownloads.size()), res);
    responderTexto(res, 404, QStringLiteral("Não encontrado"));
}

void Site::atenderPagina(const httplib::Request& req, httplib::Response& res) {
    // A fixed answer option skips the command checks: the page returns that value whatever the
    // parameters.
    const QString valor =
        opcoes_.resposta
            ? *opcoes_.resposta
            : responderComando(opcoes_,
                               parametro(req, QStringLiteral("COMANDO")).value_or(QString()),
                               parametro(req, QStringLiteral("CS")));
    res.status = 200;
    if (!opcoes_.gotejar) {
        res.set_content(utf8(rowsetXml(opcoes_.coluna, valor)), "text/xml");
        return;
    }
    // Never silent for a second, yet far from done: only a limit on the whole request ends it.
    res.set_chunked_content_provider(
        "text/xml", [this, corpo = utf8(rowsetXml(opcoes_.coluna, valor))](
                        std::size_t offset, httplib::DataSink& sink) {
            // The offset counts bytes already written, so one byte goes per call; a 600-byte
            // rowset takes about ten minutes.
            if (offset >= corpo.size()) {
                sink.done();
                return true;
            }
            return sink.write(corpo.data() + offset, 1) && esperar(1000);
        });
}

void Site::atenderDownload(const httplib::Request& req, const QString& nome,
                           httplib::Response& res) {
    // A request already naming the target (ignoring case) is served, so the redirected request
    // does not redirect again.
    if (opcoes_.redirecionarPara &&
        nome.compare(*opcoes_.redirecionarPara, Qt::CaseInsensitive) != 0) {
        // The name goes out as given, "" and ".." included: the client must judge it.
        const QString prefixo = opcoes_.redirecionar ? kPrefixoRedirecao : QString();
        res.set_redirect(
            "http://" + hostDe(req) + utf8(prefixo + kDownloads) + utf8(*opcoes_.redirecionarPara),
            302);
        return;
    }
    if (opcoes_.downloadErroHttp != 0) {
        responderTexto(res, opcoes_.downloadErroHttp,
                       QStringLiteral("Erro HTTP %1").arg(opcoes_.downloadErroHttp));
        return;
    }
    if (opcoes_.downloadVazio) {
        res.status = 200;
        res.set_content(std::string(), "application/octet-stream");
        return;
    }
    const QString caminho = nomeSimples(nome) ? acharArquivo(opcoes_.pasta, nome) : QString();
    // Shared ownership lets the providers, run by the library after this function returns, keep
    // the file open through the copies of enviar.
    auto arquivo = std::make_shared<QFile>(caminho);
    if (caminho.isEmpty() || !arquivo->open(QIODevice::ReadOnly)) {
        responderTexto(res, 404, QStringLiteral("Não encontrado"));
        return;
    }
    const std::int64_t tamanho = arquivo->size();
    const Validadores validadores = validadoresDe(QFileInfo(caminho));
    res.set_header("ETag", validadores.etag);
    res.set_header("Last-Modified", validadores.ultimaModificacao);
    res.set_header("Accept-Ranges", "bytes");
    const std::int64_t pedido =
        req.has_header("Range") ? inicioDaFaixa(req.get_header_value("Range")) : std::int64_t{-1};
    const std::string seAinda = req.get_header_value("If-Range");
    // Without If-Range the range always applies; with it, the value must equal the ETag or the
    // date exactly, or the whole file goes with 200.
    const bool mesmoArquivo = !req.has_header("If-Range") || seAinda == validadores.etag ||
                              seAinda == validadores.ultimaModificacao;
    // Compression comes before range handling, so a gzipped answer is always the whole file with
    // 200.
    if (opcoes_.downloadCompactado) {
        res.status = 200;
        res.set_header("Content-Encoding", "gzip");
        res.set_content(gzip(arquivo->readAll()), "application/octet-stream");
        return;
    }
    std::int64_t desde = 0;
    if (pedido >= 0 && mesmoArquivo) {
        if (pedido >= tamanho) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(tamanho));
            return;
        }
        desde = pedido;
    }
    const std::int64_t lento = opcoes_.lento;
    const std::int64_t bloco =
        lento > 0 ? std::clamp<std::int64_t>(lento / 10, 1, kMaiorBlocoLento) : kMaiorBloco;

    // Sends one piece from the offset; false ends the transfer (read failure, client gone, stop).
    auto enviar = [this, arquivo, bloco, lento](std::size_t offset, std::int64_t maximo,
                                                httplib::DataSink& sink, bool& fim) {
        fim = false;
        // Seeking on each call makes every piece follow the library's offset, not wherever the
        // previous read left the file.
        if (!arquivo->seek(static_cast<qint64>(offset))) return false;
        const QByteArray dados = arquivo->read(std::min(bloco, maximo));
        if (dados.isEmpty()) {
            fim = true;
            return true;
        }
        if (!sink.write(dados.constData(), static_cast<std::size_t>(dados.size()))) return false;
        // The wait matches the rate: 5000 bytes at lento 50000 waits 100 ms.
        return lento <= 0 || esperar(dados.size() * 1000 / lento);
    };

    // Content-Range goes only with 206.
    res.status = desde > 0 ? 206 : 200;
    if (desde > 0)
        res.set_header("Content-Range", "bytes " + std::to_string(desde) + '-' +
                                            std::to_string(tamanho - 1) + '/' +
                                            std::to_string(tamanho));
    const std::string tipo = "application/octet-stream";
    // A chunked answer has no Content-Length; its end is signalled by done() once a read at the
    // file's end comes back empty.
    if (opcoes_.semTamanho) {
        res.set_chunked_content_provider(
            tipo, [enviar, desde](std::size_t offset, httplib::DataSink& sink) {
                bool fim = false;
                if (!enviar(static_cast<std::size_t>(desde) + offset, kMaiorBloco, sink, fim))
                    return false;
                if (fim) sink.done();
                return true;
            });
        return;
    }
    // A cut transfer announces the whole size, sends the first bytes of its answer and closes
    // the connection.
    const std::int64_t corte = opcoes_.downloadCortar;
    // The library counts offset within the answer, so desde is added to reach the file position.
    res.set_content_provider(
        static_cast<std::size_t>(tamanho - desde), tipo,
        [enviar, corte, desde](std::size_t offset, std::size_t comprimento,
                               httplib::DataSink& sink) {
            std::int64_t maximo = static_cast<std::int64_t>(comprimento);
            // With corte 1000 the first call sends at most 1000 bytes; the next starts at offset
            // 1000, gets maximo 0 and returns false, closing the connection; corte 0 sends
            // nothing.
            if (corte >= 0) {
                maximo = std::min(maximo, corte - static_cast<std::int64_t>(offset));
                if (maximo <= 0) return false;
            }
            bool fim = false;
            // A file that shrank since it was opened cannot fill the promised length.
            return enviar(static_cast<std::size_t>(desde) + offset, maximo, sink, fim) && !fim;
        });
}

void Site::registrar(const httplib::Request& req) {
    // No log path was given, so nothing is written.
    if (!registro_.is_open()) return;
    // Handlers run on concurrent worker threads, so lines would interleave without the lock.
    const std::lock_guard<std::mutex> trava(mutexRegistro_);
    registro_ << req.method << ' ' << req.target;
    // What a resuming client asks besides the path.
    for (const char* campo : {"Range", "If-Range"})
        if (req.has_header(campo)) registro_ << ' ' << campo << ": " << req.get_header_value(campo);
    // Each line is flushed at once so the log is complete even when the process ends without
    // waiting for its workers.
    registro_ << '\n' << std::flush;
}

bool Site::esperar(std::int64_t ms) const {
    // The steady clock ignores wall-clock changes; 20 ms slices notice a stop within about that
    // long, and zero or negative ms returns true at once unless already stopping.
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!parar_.load()) {
        const auto agora = std::chrono::steady_clock::now();
        if (agora >= fim) return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            fim - agora, std::chrono::milliseconds(20)));
    }
    return false;
}

}  // namespace vvz::site
