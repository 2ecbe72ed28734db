// Any bytes as a public key and as a signature file: the whole input as each, and, split at its
// first NUL byte, the key before it and the signature after it, so that a seed of a real key
// and its signature keeps the check itself within reach. When both are read, a small fixed
// package is checked three ways (fed at once, fed a byte at a time, read from its file), which
// must agree; a refusal always names the signature.

#include "Verificar.h"
#include "net/Assinatura.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <optional>

using vvz::fuzz::verificar;

namespace {

// The package that the seeds with a key and a signature sign.
const QByteArray kPacote = "Talvo 11.01.0124\n";

// Written once for the whole run: a file per input would slow the fuzzer down.
const QString& caminhoPacote() {
    static QTemporaryFile arquivo;
    static const QString caminho = [] {
        verificar(arquivo.open() && arquivo.write(kPacote) == kPacote.size() && arquivo.flush());
        return arquivo.fileName();
    }();
    return caminho;
}

std::optional<vvz::Assinatura> lerAssinatura(const QByteArray& texto) {
    QString motivo;
    std::optional<vvz::Assinatura> a = vvz::fLerAssinatura(texto, &motivo);
    verificar(a ? motivo.isEmpty() : !motivo.isEmpty());
    if (!a) return a;
    verificar(texto.size() <= vvz::kTamanhoMaximoAssinatura);
    verificar(!a->comentarioConfiavel.contains('\n'));
    return a;
}

std::optional<vvz::ChavePublica> lerChave(const QByteArray& texto) {
    QString motivo;
    std::optional<vvz::ChavePublica> c = vvz::fLerChavePublica(texto, &motivo);
    verificar(c ? motivo.isEmpty() : !motivo.isEmpty());
    if (c) verificar(vvz::fIdChave(c->id).size() == 16);
    return c;
}

void conferir(const vvz::ChavePublica& chave, const vvz::Assinatura& assinatura,
              const QByteArray& textoAssinatura) {
    const QString& caminho = caminhoPacote();
    vvz::VerificadorAssinatura inteiro(chave, assinatura);
    inteiro.acrescentar(kPacote.constData(), static_cast<std::size_t>(kPacote.size()));
    const QString veredito = inteiro.concluir(caminho);
    verificar(inteiro.concluir(caminho) == veredito);

    vvz::VerificadorAssinatura aos(chave, assinatura);
    for (const char c : kPacote) aos.acrescentar(&c, 1);
    verificar(aos.concluir(caminho) == veredito);

    verificar(vvz::fVerificarAssinatura(caminho, textoAssinatura, chave) == veredito);
    verificar(veredito.isEmpty() || veredito.contains(QStringLiteral("assinatura")));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(dados),
                                                     static_cast<qsizetype>(tamanho));
    const std::optional<vvz::ChavePublica> chave = lerChave(bytes);
    const std::optional<vvz::Assinatura> assinatura = lerAssinatura(bytes);
    // A key has one or two lines, a signature file four.
    verificar(!(chave && assinatura));

    const qsizetype nulo = bytes.indexOf('\0');
    if (nulo < 0) return 0;
    const QByteArray textoChave = bytes.left(nulo);
    const QByteArray textoAssinatura = bytes.mid(nulo + 1);
    const std::optional<vvz::ChavePublica> c = lerChave(textoChave);
    const std::optional<vvz::Assinatura> a = lerAssinatura(textoAssinatura);
    if (c && a) conferir(*c, *a, textoAssinatura);
    return 0;
}
