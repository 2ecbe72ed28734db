#include "Resumos.h"

#include <openssl/evp.h>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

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

// The bytes wait for the hashes in a ring of pieces: enough to ride out a moment when the hashes
// fall behind, small enough to keep a download's memory low.
constexpr std::size_t kTamanhoPedaco = std::size_t{1} << 20;
constexpr std::size_t kPedacos = 8;

// One digest, taken by a thread of its own from the pieces of the ring, in order.
struct Algoritmo {
    explicit Algoritmo(const EVP_MD* a) : md(a), contexto(novoContexto(a)) {}
    const EVP_MD* md;
    Contexto contexto;
    std::size_t tomados = 0;  // pieces of the ring this digest has taken so far
    bool falhou = false;      // none is expected of a software hash; it leaves no digest to trust
};

}  // namespace

// The window's thread copies the bytes into the ring and goes back to the network; each digest
// has a thread of its own, so that on a fast link the two hashes run beside the transfer rather
// than after each piece of it. When the ring is full the copy waits for the slower digest: the
// wait is bounded by one piece's hashing, a few milliseconds. Should no thread be available, the
// digests are taken right there, as the bytes come.
struct ResumosArquivo::Privado {
    std::array<Algoritmo, 2> algoritmos{Algoritmo(EVP_sha256()), Algoritmo(EVP_blake2b512())};

    std::mutex trava;
    std::condition_variable mudou;
    std::vector<std::vector<char>> anel;  // kPedacos pieces, allocated when the first bytes come
    std::array<std::size_t, kPedacos> ocupados{};  // bytes in each piece
    std::size_t entregues = 0;                     // pieces handed to the digests so far
    std::size_t preenchendo = 0;  // bytes in the piece being filled (anel[entregues % kPedacos])
    bool parar = false;
    std::vector<std::thread> fios;
    bool semFios = false;  // no thread could be started: the digests are taken in place

    ~Privado() {
        {
            std::lock_guard<std::mutex> l(trava);
            parar = true;
        }
        mudou.notify_all();
        for (std::thread& f : fios) f.join();
    }

    static void atualizar(Algoritmo& a, const char* dados, std::size_t tamanho) {
        if (tamanho > 0 && EVP_DigestUpdate(a.contexto.get(), dados, tamanho) != 1) a.falhou = true;
    }

    void trabalhar(Algoritmo& a) {
        std::unique_lock<std::mutex> l(trava);
        for (;;) {
            mudou.wait(l, [&] { return parar || a.tomados < entregues; });
            if (a.tomados == entregues) return;  // stopped with nothing left to take
            const std::vector<char>& pedaco = anel[a.tomados % kPedacos];
            const std::size_t tamanho = ocupados[a.tomados % kPedacos];
            l.unlock();
            atualizar(a, pedaco.data(), tamanho);
            l.lock();
            ++a.tomados;
            mudou.notify_all();
        }
    }

    /// Starts the threads on the first bytes; false (and the digests taken in place from then
    /// on) when the memory or a thread cannot be had.
    bool preparar() {
        if (semFios) return false;
        if (!fios.empty()) return true;
        try {
            anel.assign(kPedacos, std::vector<char>(kTamanhoPedaco));
            for (Algoritmo& a : algoritmos) fios.emplace_back([this, &a] { trabalhar(a); });
            return true;
        } catch (...) {
            // Whatever thread did start has taken nothing yet; it is stopped and the hashing
            // goes on in place.
            {
                std::lock_guard<std::mutex> l(trava);
                parar = true;
            }
            mudou.notify_all();
            for (std::thread& f : fios) f.join();
            fios.clear();
            anel.clear();
            semFios = true;
            return false;
        }
    }

    std::size_t maisAtrasado() const {
        std::size_t m = entregues;
        for (const Algoritmo& a : algoritmos) m = std::min(m, a.tomados);
        return m;
    }

    /// Hands the piece being filled to the digests, waiting for room in the ring when both are
    /// still at it. Called with the lock held.
    void entregar(std::unique_lock<std::mutex>& l) {
        ocupados[entregues % kPedacos] = preenchendo;
        ++entregues;
        preenchendo = 0;
        mudou.notify_all();
        mudou.wait(l, [&] { return entregues - maisAtrasado() < kPedacos; });
    }

    void acrescentar(const char* dados, std::size_t tamanho) {
        if (!preparar()) {
            for (Algoritmo& a : algoritmos) atualizar(a, dados, tamanho);
            return;
        }
        std::unique_lock<std::mutex> l(trava);
        while (tamanho > 0) {
            // The piece being filled is one no digest is reading: entregar() left room.
            char* destino = anel[entregues % kPedacos].data() + preenchendo;
            const std::size_t n = std::min(tamanho, kTamanhoPedaco - preenchendo);
            l.unlock();
            std::memcpy(destino, dados, n);
            l.lock();
            preenchendo += n;
            dados += n;
            tamanho -= n;
            if (preenchendo == kTamanhoPedaco) entregar(l);
        }
    }

    /// Every byte taken so far is in both digests once this returns; the threads are then idle
    /// and the contexts may be used here.
    void esperar() {
        if (fios.empty()) return;
        std::unique_lock<std::mutex> l(trava);
        if (preenchendo > 0) entregar(l);
        mudou.wait(l, [&] { return maisAtrasado() == entregues; });
    }
};

ResumosArquivo::ResumosArquivo() : d(std::make_unique<Privado>()) {}

ResumosArquivo::~ResumosArquivo() = default;

void ResumosArquivo::acrescentar(const char* dados, std::size_t tamanho) noexcept {
    d->acrescentar(dados, tamanho);
}

void ResumosArquivo::concluir(QByteArray& sha256, QByteArray& blake2b512) {
    d->esperar();
    Algoritmo& a = d->algoritmos[0];
    Algoritmo& b = d->algoritmos[1];
    sha256 = terminar(a.contexto.get(), a.md);
    blake2b512 = terminar(b.contexto.get(), b.md);
    if (a.falhou || b.falhou) {
        sha256.clear();
        blake2b512.clear();
    }
    a.falhou = b.falhou = false;
}

void ResumosArquivo::reiniciar() {
    d->esperar();
    for (Algoritmo& a : d->algoritmos) {
        EVP_DigestInit_ex(a.contexto.get(), a.md, nullptr);
        a.falhou = false;
    }
}

}  // namespace vvz
