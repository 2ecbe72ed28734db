#pragma once
// The maker signs every package with minisign; a package runs with administrator rights only
// when its signature verifies against the maker's public key. Both files come from outside and
// are read strictly: anything that is not exactly the tool's format is refused, never guessed.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

namespace vvz {

/// The maker's public key: its id and the Ed25519 key.
struct ChavePublica {
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, 32> chave{};
};

/// The key line ("RW...") or a whole public key file; no value when it is not one, with the
/// reason in `motivo`.
std::optional<ChavePublica> fLerChavePublica(const QByteArray& texto, QString* motivo = nullptr);

/// A signature file (".minisig") as read, not yet checked.
struct Assinatura {
    /// The signature is over the package's BLAKE2b-512 digest; otherwise over its bytes.
    bool preHash = true;
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, 64> assinatura{};
    /// The text after "trusted comment: ", as its bytes.
    QByteArray comentarioConfiavel;
    /// Over the signature and the trusted comment, so that the comment cannot be edited.
    std::array<unsigned char, 64> assinaturaGlobal{};
};

/// Signature files are a few hundred bytes; anything larger is refused unread.
inline constexpr qsizetype kTamanhoMaximoAssinatura = 64 * 1024;

std::optional<Assinatura> fLerAssinatura(const QByteArray& conteudo, QString* motivo = nullptr);

/// A key id as the tool shows it ("D8C3FEA59CD530A7"), so that the operator can match it with
/// the comment of the public key file.
QString fIdChave(const std::array<unsigned char, 8>& id);

/// The trusted comment, for showing; it is the maker's word only once the signature verified.
QString fComentarioConfiavel(const Assinatura& assinatura);

/// Checks a file's bytes as they arrive (fed in order, in chunks of any size). With the
/// pre-hashed algorithm the bytes go through BLAKE2b-512 as they come; the legacy algorithm
/// signs the bytes themselves, which Ed25519 needs all at once, so it reads the file back
/// from disk at the end instead of holding a package of hundreds of megabytes in memory.
class VerificadorAssinatura {
public:
    VerificadorAssinatura(const ChavePublica& chave, const Assinatura& assinatura);
    ~VerificadorAssinatura();
    VerificadorAssinatura(VerificadorAssinatura&&) noexcept;
    VerificadorAssinatura& operator=(VerificadorAssinatura&&) noexcept;

    /// Ignored with the legacy algorithm and once the verdict is given.
    void acrescentar(const char* dados, std::size_t tamanho);

    /// The verdict: "" when the signature verifies; otherwise the reason, which always names
    /// the signature. `arquivo` is read only with the legacy algorithm. A second call gives
    /// the same verdict.
    QString concluir(const QString& arquivo);

private:
    // The digest's state is libsodium's; callers need not see its header.
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

/// The whole check of a file on disk against the content of its signature file, reading the
/// file once. "" when it verifies; the reason otherwise (an unreadable signature, a missing
/// file, a signature that does not verify).
QString fVerificarAssinatura(const QString& arquivo, const QByteArray& assinatura,
                             const ChavePublica& chave);

/// The same from the package's BLAKE2b-512 digest (64 bytes), taken as its bytes arrived, so
/// that the package is not read again; only a legacy signature, which is over the bytes
/// themselves, reads the file.
QString fVerificarAssinaturaDoResumo(const QString& arquivo, const QByteArray& resumoBlake2b512,
                                     const QByteArray& assinatura, const ChavePublica& chave);

}  // namespace vvz
