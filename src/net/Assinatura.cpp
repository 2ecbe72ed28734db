// Reading is strict on purpose: a signature file that the tool itself would not have written
// is refused with its reason, so a damaged or doctored file never reaches the check by luck.
// Every decoded field must have exactly its length, so the arrays are filled whole or not at
// all. All cryptography is libsodium's; this file only takes the format apart.

#include "Assinatura.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <vector>

#include <sodium.h>

namespace vvz {

namespace {

constexpr char kComentario[] = "untrusted comment: ";
constexpr char kComentarioConfiavel[] = "trusted comment: ";
constexpr std::size_t kTamanhoResumo = 64;  // BLAKE2b-512
constexpr qint64 kPedacoLeitura = 1024 * 1024;

/// sodium_init is thread-safe and may be called again; once is enough.
bool sodiumPronto() {
    static const bool pronto = sodium_init() >= 0;
    return pronto;
}

/// The lines of a small text. Only LF or CRLF ends a line (a lone CR stays in its line, where
/// the check of that line refuses it); the last line may lack its end, and empty lines at the
/// end count for nothing.
QList<QByteArray> linhas(const QByteArray& texto) {
    QList<QByteArray> r = texto.split('\n');
    for (qsizetype i = 0; i + 1 < r.size(); ++i)
        if (r[i].endsWith('\r')) r[i].chop(1);
    while (!r.isEmpty() && r.back().isEmpty()) r.removeLast();
    return r;
}

/// One base64 line into a field of exactly its size. The original alphabet with its padding,
/// nothing ignored, nothing left over, and no bits set past the data: one spelling per value.
template <std::size_t N>
bool decodificar(const QByteArray& linha, std::array<unsigned char, N>& campo, const QString& oQue,
                 QString& motivo) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(linha.size()) + 1);
    std::size_t tamanho = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), linha.constData(),
                          static_cast<std::size_t>(linha.size()), nullptr, &tamanho, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        motivo = QStringLiteral("%1 não está em base64").arg(oQue);
        return false;
    }
    if (tamanho != N) {
        motivo = QStringLiteral("%1 tem %2 bytes em vez de %3").arg(oQue).arg(tamanho).arg(N);
        return false;
    }
    std::copy_n(bytes.begin(), N, campo.begin());
    return true;
}

template <std::size_t N>
bool algoritmo(const std::array<unsigned char, N>& campo, char segundo) {
    return campo[0] == 'E' && campo[1] == segundo;
}

template <typename T>
std::optional<T> recusar(QString* motivo, const QString& texto) {
    if (motivo) *motivo = texto;
    return std::nullopt;
}

/// Before any byte of the package: a signature of another key is told as such, not as a
/// package that does not match.
QString fConferirChave(const ChavePublica& chave, const Assinatura& assinatura) {
    if (!sodiumPronto())
        return QStringLiteral("a assinatura não pôde ser conferida: a libsodium não iniciou");
    if (assinatura.id != chave.id)
        return QStringLiteral("a assinatura é de outra chave (id %1; a chave esperada é %2)")
            .arg(fIdChave(assinatura.id), fIdChave(chave.id));
    return {};
}

/// After the package, as the tool does it: a damaged signature then reads as not matching the
/// package, and only a signature that matches can be let down by its comment.
QString fConferirComentario(const ChavePublica& chave, const Assinatura& assinatura) {
    QByteArray assinado(reinterpret_cast<const char*>(assinatura.assinatura.data()),
                        static_cast<qsizetype>(assinatura.assinatura.size()));
    assinado += assinatura.comentarioConfiavel;
    if (crypto_sign_verify_detached(assinatura.assinaturaGlobal.data(),
                                    reinterpret_cast<const unsigned char*>(assinado.constData()),
                                    static_cast<unsigned long long>(assinado.size()),
                                    chave.chave.data()) != 0)
        return QStringLiteral("o comentário confiável da assinatura não confere");
    return {};
}

QString fPacoteIlegivel(const QFile& arquivo) {
    return QStringLiteral("o pacote %1 não pôde ser lido para conferir a assinatura: %2")
        .arg(arquivo.fileName(), arquivo.errorString());
}

bool confere(const Assinatura& assinatura, const ChavePublica& chave, const unsigned char* dados,
             std::size_t tamanho) {
    return crypto_sign_verify_detached(assinatura.assinatura.data(), dados, tamanho,
                                       chave.chave.data()) == 0;
}

const QString kNaoConfere = QStringLiteral("a assinatura não confere com o pacote");

}  // namespace

std::optional<ChavePublica> fLerChavePublica(const QByteArray& texto, QString* motivo) {
    if (texto.size() > kTamanhoMaximoAssinatura)
        return recusar<ChavePublica>(
            motivo,
            QStringLiteral("a chave pública tem %1 bytes: não é uma chave").arg(texto.size()));
    const QList<QByteArray> l = linhas(texto);
    if (l.isEmpty())
        return recusar<ChavePublica>(motivo, QStringLiteral("a chave pública está vazia"));
    if (l.size() > 2)
        return recusar<ChavePublica>(motivo, QStringLiteral("há linhas a mais na chave pública"));
    // A whole key file has its comment first; a setting holds the key line alone.
    if (l.size() == 2 && !l[0].startsWith(kComentario))
        return recusar<ChavePublica>(
            motivo, QStringLiteral("a primeira linha da chave pública não começa com \"%1\"")
                        .arg(QLatin1String(kComentario)));
    std::array<unsigned char, 42> bytes{};
    QString porque;
    if (!decodificar(l.back(), bytes, QStringLiteral("a chave pública"), porque))
        return recusar<ChavePublica>(motivo, porque);
    if (!algoritmo(bytes, 'd'))
        return recusar<ChavePublica>(motivo, QStringLiteral("a chave pública não é Ed25519"));
    ChavePublica chave;
    std::copy_n(bytes.begin() + 2, 8, chave.id.begin());
    std::copy_n(bytes.begin() + 10, 32, chave.chave.begin());
    return chave;
}

std::optional<Assinatura> fLerAssinatura(const QByteArray& conteudo, QString* motivo) {
    if (conteudo.size() > kTamanhoMaximoAssinatura)
        return recusar<Assinatura>(
            motivo,
            QStringLiteral("o arquivo tem %1 bytes, mais que os %2 que uma assinatura pode ter")
                .arg(conteudo.size())
                .arg(kTamanhoMaximoAssinatura));
    const QList<QByteArray> l = linhas(conteudo);
    if (l.size() < 4)
        return recusar<Assinatura>(motivo,
                                   QStringLiteral("faltam linhas (há %1 de 4)").arg(l.size()));
    if (l.size() > 4)
        return recusar<Assinatura>(motivo,
                                   QStringLiteral("há linhas a mais depois da assinatura global"));
    if (!l[0].startsWith(kComentario))
        return recusar<Assinatura>(motivo, QStringLiteral("a primeira linha não começa com \"%1\"")
                                               .arg(QLatin1String(kComentario)));
    if (!l[2].startsWith(kComentarioConfiavel))
        return recusar<Assinatura>(motivo, QStringLiteral("a terceira linha não começa com \"%1\"")
                                               .arg(QLatin1String(kComentarioConfiavel)));

    std::array<unsigned char, 74> bytes{};
    Assinatura a;
    QString porque;
    if (!decodificar(l[1], bytes, QStringLiteral("a assinatura do pacote"), porque) ||
        !decodificar(l[3], a.assinaturaGlobal, QStringLiteral("a assinatura global"), porque))
        return recusar<Assinatura>(motivo, porque);
    // "ED" signs the BLAKE2b-512 digest of the file, "Ed" (the tool's legacy form) the file.
    if (algoritmo(bytes, 'D'))
        a.preHash = true;
    else if (algoritmo(bytes, 'd'))
        a.preHash = false;
    else
        return recusar<Assinatura>(
            motivo,
            QStringLiteral("o algoritmo (bytes %1) não é Ed nem ED")
                .arg(QString::fromLatin1(
                    QByteArray(reinterpret_cast<const char*>(bytes.data()), 2).toHex(' '))));
    std::copy_n(bytes.begin() + 2, 8, a.id.begin());
    std::copy_n(bytes.begin() + 10, 64, a.assinatura.begin());
    a.comentarioConfiavel = l[2].mid(qsizetype(sizeof kComentarioConfiavel) - 1);
    return a;
}

QString fIdChave(const std::array<unsigned char, 8>& id) {
    // The tool reads the eight bytes as a little-endian number and prints it in hexadecimal,
    // without leading zeros: shown the same way, the id can be found in the key file's comment.
    quint64 numero = 0;
    for (std::size_t i = id.size(); i-- > 0;) numero = (numero << 8) | id[i];
    return QString::number(numero, 16).toUpper();
}

QString fComentarioConfiavel(const Assinatura& assinatura) {
    return QString::fromUtf8(assinatura.comentarioConfiavel);
}

struct VerificadorAssinatura::Estado {
    ChavePublica chave;
    Assinatura assinatura;
    crypto_generichash_state resumo{};
    std::optional<QString> veredito;

    QString fJulgar(const QString& arquivo);
    QString fConferirPacote(const QString& arquivo);
};

VerificadorAssinatura::VerificadorAssinatura(const ChavePublica& chave,
                                             const Assinatura& assinatura)
    : estado_(std::make_unique<Estado>()) {
    estado_->chave = chave;
    estado_->assinatura = assinatura;
    if (!sodiumPronto()) {
        estado_->veredito =
            QStringLiteral("a assinatura não pôde ser conferida: a libsodium não iniciou");
        return;
    }
    if (assinatura.preHash) crypto_generichash_init(&estado_->resumo, nullptr, 0, kTamanhoResumo);
}

VerificadorAssinatura::~VerificadorAssinatura() = default;
VerificadorAssinatura::VerificadorAssinatura(VerificadorAssinatura&&) noexcept = default;
VerificadorAssinatura& VerificadorAssinatura::operator=(VerificadorAssinatura&&) noexcept = default;

void VerificadorAssinatura::acrescentar(const char* dados, std::size_t tamanho) {
    if (!estado_->assinatura.preHash || estado_->veredito || tamanho == 0) return;
    crypto_generichash_update(&estado_->resumo, reinterpret_cast<const unsigned char*>(dados),
                              tamanho);
}

QString VerificadorAssinatura::concluir(const QString& arquivo) {
    // The digest can be finished only once.
    if (!estado_->veredito) estado_->veredito = estado_->fJulgar(arquivo);
    return *estado_->veredito;
}

QString VerificadorAssinatura::Estado::fJulgar(const QString& arquivo) {
    QString r = fConferirChave(chave, assinatura);
    if (r.isEmpty()) r = fConferirPacote(arquivo);
    if (r.isEmpty()) r = fConferirComentario(chave, assinatura);
    return r;
}

QString VerificadorAssinatura::Estado::fConferirPacote(const QString& arquivo) {
    if (assinatura.preHash) {
        std::array<unsigned char, kTamanhoResumo> r{};
        crypto_generichash_final(&resumo, r.data(), r.size());
        return confere(assinatura, chave, r.data(), r.size()) ? QString() : kNaoConfere;
    }
    // Mapped rather than read: the kernel pages the package in and out as the check walks it.
    QFile pacote(arquivo);
    if (!pacote.open(QIODevice::ReadOnly)) return fPacoteIlegivel(pacote);
    static const unsigned char kVazio = 0;
    const unsigned char* dados = &kVazio;
    const qint64 tamanho = pacote.size();
    if (tamanho > 0) {
        dados = pacote.map(0, tamanho);
        if (!dados) return fPacoteIlegivel(pacote);
    }
    return confere(assinatura, chave, dados, static_cast<std::size_t>(tamanho)) ? QString()
                                                                                : kNaoConfere;
}

QString fVerificarAssinatura(const QString& arquivo, const QByteArray& assinatura,
                             const ChavePublica& chave) {
    QString motivo;
    const std::optional<Assinatura> a = fLerAssinatura(assinatura, &motivo);
    if (!a) return QStringLiteral("a assinatura não pôde ser lida: %1").arg(motivo);
    // A signature of another key is refused before the package is read at all.
    const QString outraChave = fConferirChave(chave, *a);
    if (!outraChave.isEmpty()) return outraChave;
    VerificadorAssinatura verificador(chave, *a);
    if (a->preHash) {
        QFile pacote(arquivo);
        if (!pacote.open(QIODevice::ReadOnly)) return fPacoteIlegivel(pacote);
        std::vector<char> pedaco(kPedacoLeitura);
        for (;;) {
            const qint64 lidos = pacote.read(pedaco.data(), kPedacoLeitura);
            if (lidos < 0) return fPacoteIlegivel(pacote);
            if (lidos == 0) break;
            verificador.acrescentar(pedaco.data(), static_cast<std::size_t>(lidos));
        }
    }
    return verificador.concluir(arquivo);
}

QString fVerificarAssinaturaDoResumo(const QString& arquivo, const QByteArray& resumoBlake2b512,
                                     const QByteArray& assinatura, const ChavePublica& chave) {
    QString motivo;
    const std::optional<Assinatura> a = fLerAssinatura(assinatura, &motivo);
    if (!a) return QStringLiteral("a assinatura não pôde ser lida: %1").arg(motivo);
    const QString outraChave = fConferirChave(chave, *a);
    if (!outraChave.isEmpty()) return outraChave;
    // The legacy signature is over the bytes themselves: only the file can answer for it.
    if (!a->preHash || resumoBlake2b512.size() != static_cast<qsizetype>(kTamanhoResumo))
        return fVerificarAssinatura(arquivo, assinatura, chave);
    if (!sodiumPronto())
        return QStringLiteral("a assinatura não pôde ser conferida: a libsodium não iniciou");
    if (!confere(*a, chave, reinterpret_cast<const unsigned char*>(resumoBlake2b512.constData()),
                 kTamanhoResumo))
        return kNaoConfere;
    return fConferirComentario(chave, *a);
}

}  // namespace vvz
