// The digests a package is checked with (SHA-256 against the site's .sha256, BLAKE2b-512 for its
// signature), each by the three libraries at hand, over the same bytes fed in the pieces a
// download writes them in: Qt's QCryptographicHash, libsodium (crypto_hash_sha256,
// crypto_generichash) and OpenSSL's EVP. The download takes the fastest of each (net/Resumos).
// Usage: bench_resumos [MB]   (300 when not given)

#include <openssl/evp.h>
#include <sodium.h>
#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// What curl hands over in one piece, as the download sets it.
constexpr std::size_t kPedaco = 512 * 1024;
// Each case is timed this many times and the median is kept, so one slow run caused by a page
// fault or a scheduler pause does not set the figure.
constexpr int kRepeticoes = 5;

using Resumir = std::function<QByteArray(const std::vector<unsigned char>&, std::size_t)>;

// Feeds the same block into one hash pedacos times, so the digest covers pedacos × bloco.size()
// bytes, like the consecutive pieces of a download.
QByteArray qt(QCryptographicHash::Algorithm algoritmo, const std::vector<unsigned char>& bloco,
              std::size_t pedacos) {
    QCryptographicHash h(algoritmo);
    for (std::size_t i = 0; i < pedacos; ++i)
        h.addData(QByteArrayView(reinterpret_cast<const char*>(bloco.data()),
                                 static_cast<qsizetype>(bloco.size())));
    return h.result();
}

QByteArray openssl(const EVP_MD* algoritmo, const std::vector<unsigned char>& bloco,
                   std::size_t pedacos) {
    // The context is created on each call and freed before returning. The digest is written into a
    // buffer of the largest size EVP can produce, then cut to the n bytes EVP reports: 32 for
    // SHA-256 and 64 for BLAKE2b-512.
    EVP_MD_CTX* c = EVP_MD_CTX_new();
    EVP_DigestInit_ex(c, algoritmo, nullptr);
    for (std::size_t i = 0; i < pedacos; ++i) EVP_DigestUpdate(c, bloco.data(), bloco.size());
    QByteArray r(EVP_MAX_MD_SIZE, '\0');
    unsigned int n = 0;
    EVP_DigestFinal_ex(c, reinterpret_cast<unsigned char*>(r.data()), &n);
    EVP_MD_CTX_free(c);
    r.resize(static_cast<qsizetype>(n));
    return r;
}

QByteArray sodiumSha256(const std::vector<unsigned char>& bloco, std::size_t pedacos) {
    crypto_hash_sha256_state s;
    crypto_hash_sha256_init(&s);
    for (std::size_t i = 0; i < pedacos; ++i)
        crypto_hash_sha256_update(&s, bloco.data(), bloco.size());
    QByteArray r(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256_final(&s, reinterpret_cast<unsigned char*>(r.data()));
    return r;
}

QByteArray sodiumBlake2b(const std::vector<unsigned char>& bloco, std::size_t pedacos) {
    crypto_generichash_state s;
    // Uses no key and the maximum output length of 64 bytes, which matches the BLAKE2b-512 the
    // other two libraries compute.
    crypto_generichash_init(&s, nullptr, 0, crypto_generichash_BYTES_MAX);
    for (std::size_t i = 0; i < pedacos; ++i)
        crypto_generichash_update(&s, bloco.data(), bloco.size());
    QByteArray r(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash_final(&s, reinterpret_cast<unsigned char*>(r.data()),
                             crypto_generichash_BYTES_MAX);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const long long megas = argc > 1 ? std::atoll(argv[1]) : 300;
    // libsodium must be initialised before any of its functions are called; if that fails, the run
    // ends with status 1.
    if (sodium_init() < 0) return 1;
    std::vector<unsigned char> bloco(kPedaco);
    // The pattern is fixed and reproducible, so every case hashes the same bytes.
    for (std::size_t i = 0; i < bloco.size(); ++i)
        bloco[i] = static_cast<unsigned char>((i * 131 + (i >> 9)) & 0xFF);
    // Only whole pieces are hashed. With the default 300 MB and 512 KiB pieces, 300 × 1024 × 1024
    // / 524288 gives 600 pieces; any size that is not a multiple of 512 KiB is rounded down.
    const std::size_t pedacos = static_cast<std::size_t>(megas) * 1024 * 1024 / kPedaco;

    struct Caso {
        const char* nome;
        Resumir resumir;
    };
    const Caso casos[] = {
        {"SHA-256      Qt QCryptographicHash",
         [](auto& b, auto n) { return qt(QCryptographicHash::Sha256, b, n); }},
        {"SHA-256      libsodium crypto_hash_sha256", sodiumSha256},
        {"SHA-256      OpenSSL EVP_sha256",
         [](auto& b, auto n) { return openssl(EVP_sha256(), b, n); }},
        {"BLAKE2b-512  Qt QCryptographicHash",
         [](auto& b, auto n) { return qt(QCryptographicHash::Blake2b_512, b, n); }},
        {"BLAKE2b-512  libsodium crypto_generichash", sodiumBlake2b},
        {"BLAKE2b-512  OpenSSL EVP_blake2b512",
         [](auto& b, auto n) { return openssl(EVP_blake2b512(), b, n); }},
    };
    std::printf("%lld MB em pedaços de %zu KiB, mediana de %d\n", megas, kPedaco / 1024,
                kRepeticoes);
    QByteArray sha256, blake2b;
    for (const Caso& k : casos) {
        std::vector<double> tempos;
        QByteArray resumo;
        for (int i = 0; i < kRepeticoes; ++i) {
            QElapsedTimer t;
            t.start();
            // Each repetition recomputes the digest from scratch; only the last result is kept for
            // the comparison below.
            resumo = k.resumir(bloco, pedacos);
            tempos.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
        }
        std::sort(tempos.begin(), tempos.end());
        // With five sorted times, index 2 is the median.
        const double s = tempos[tempos.size() / 2];
        // The three of a kind must agree, or the figures compare nothing.
        QByteArray& referencia = resumo.size() == 32 ? sha256 : blake2b;
        if (referencia.isEmpty()) referencia = resumo;
        // Throughput is the requested megabytes divided by the median seconds.
        std::printf("  %-44s %7.3f s %8.0f MB/s%s\n", k.nome, s, static_cast<double>(megas) / s,
                    resumo == referencia ? "" : "  RESUMO DIFERENTE");
    }
    return 0;
}
