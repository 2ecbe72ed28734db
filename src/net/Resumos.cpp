#include "Resumos.h"

#include <openssl/evp.h>
#include <new>

namespace vvz {

namespace {

struct LiberarContexto {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Contexto = std::unique_ptr<EVP_MD_CTX, LiberarContexto>;

Contexto novoContexto(const EVP_MD* algoritmo) {
    Contexto c(EVP_MD_CTX_new());
    if (!c || EVP_DigestInit_ex(c.get(), algoritmo, nullptr) != 1) throw std::bad_alloc();
    return c;
}

QByteArray terminar(EVP_MD_CTX* c, const EVP_MD* algoritmo) {
    QByteArray resumo(EVP_MAX_MD_SIZE, '\0');
    unsigned int tamanho = 0;
    if (EVP_DigestFinal_ex(c, reinterpret_cast<unsigned char*>(resumo.data()), &tamanho) != 1)
        return {};
    resumo.resize(static_cast<qsizetype>(tamanho));
    EVP_DigestInit_ex(c, algoritmo, nullptr);
    return resumo;
}

}  // namespace

struct ResumosArquivo::Privado {
    Contexto sha256 = novoContexto(EVP_sha256());
    Contexto blake2b = novoContexto(EVP_blake2b512());
    // A failed update (none is expected of a software hash) leaves no digest to trust.
    bool falhou = false;
};

ResumosArquivo::ResumosArquivo() : d(std::make_unique<Privado>()) {}

ResumosArquivo::~ResumosArquivo() = default;

void ResumosArquivo::acrescentar(const char* dados, std::size_t tamanho) noexcept {
    if (EVP_DigestUpdate(d->sha256.get(), dados, tamanho) != 1 ||
        EVP_DigestUpdate(d->blake2b.get(), dados, tamanho) != 1)
        d->falhou = true;
}

void ResumosArquivo::concluir(QByteArray& sha256, QByteArray& blake2b512) {
    sha256 = terminar(d->sha256.get(), EVP_sha256());
    blake2b512 = terminar(d->blake2b.get(), EVP_blake2b512());
    if (d->falhou) {
        sha256.clear();
        blake2b512.clear();
    }
    d->falhou = false;
}

void ResumosArquivo::reiniciar() {
    EVP_DigestInit_ex(d->sha256.get(), EVP_sha256(), nullptr);
    EVP_DigestInit_ex(d->blake2b.get(), EVP_blake2b512(), nullptr);
    d->falhou = false;
}

}  // namespace vvz
