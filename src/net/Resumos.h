#pragma once
// SHA-256 and BLAKE2b-512 of one stream of bytes, taken in order in pieces of any size: a
// package is hashed from the very buffer it is written from, so that its digest (checked
// against the site's .sha256) and the digest its signature covers need no second reading.
// OpenSSL's, the fastest of those measured (bench/bench_resumos), each on a thread of its own:
// the caller only copies the bytes, so the hashes do not slow a fast transfer down.

#include <QByteArray>
#include <cstddef>
#include <memory>

namespace vvz {

class ResumosArquivo {
public:
    /// Throws std::bad_alloc when the hash contexts cannot be made.
    ResumosArquivo();
    ~ResumosArquivo();
    ResumosArquivo(const ResumosArquivo&) = delete;
    ResumosArquivo& operator=(const ResumosArquivo&) = delete;

    /// Never throws, so that it may run inside a C library's callback.
    void acrescentar(const char* dados, std::size_t tamanho) noexcept;
    /// Both digests as raw bytes (32 and 64 of them); then a new stream starts.
    void concluir(QByteArray& sha256, QByteArray& blake2b512);
    /// Forgets what was taken: a new stream starts.
    void reiniciar();

private:
    struct Privado;
    std::unique_ptr<Privado> d;
};

}  // namespace vvz
