#pragma once
// A lock file that tells everyone that a database file is open, and how: shared by many, or
// exclusive to one. The lock is the system's own (released when the holder ends, even by a
// crash); the file exists while anyone holds it, and the last one out removes it.

#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

namespace vvz::plataforma {

class ArquivoDeBloqueio {
public:
    enum class Modo { compartilhado, exclusivo };
    enum class Resultado {
        obtido,
        ocupado,  ///< someone else holds it in a way that excludes this mode
        falhou,   ///< the lock file could not be made or opened
    };

    ArquivoDeBloqueio() = default;
    ArquivoDeBloqueio(const ArquivoDeBloqueio&) = delete;
    ArquivoDeBloqueio& operator=(const ArquivoDeBloqueio&) = delete;
    ArquivoDeBloqueio(ArquivoDeBloqueio&& outro) noexcept
        : descritor_(std::exchange(outro.descritor_, -1)), caminho_(std::move(outro.caminho_)) {}
    ArquivoDeBloqueio& operator=(ArquivoDeBloqueio&& outro) noexcept {
        if (this != &outro) {
            liberar();
            descritor_ = std::exchange(outro.descritor_, -1);
            caminho_ = std::move(outro.caminho_);
        }
        return *this;
    }
    ~ArquivoDeBloqueio() { liberar(); }

    /// Creates the lock file when missing and takes it in that mode, without waiting.
    Resultado obter(const std::string& caminho, Modo modo, std::error_code& erro);
    /// Lets go; removes the file when nobody else holds it.
    void liberar();
    /// Writes into the held lock file what its holder is doing, for whoever finds it taken.
    /// The text lies past the byte that the system locks, so that others can read it.
    bool descrever(const std::string& texto);
    /// What the holder of that lock file wrote with descrever; "" when nothing can be read.
    static std::string lerDescricao(const std::string& caminho);
    bool obtido() const { return descritor_ >= 0; }

private:
    // The file descriptor on POSIX, the file's HANDLE on Windows; negative when nothing is held.
    std::intptr_t descritor_ = -1;
    std::string caminho_;
};

}  // namespace vvz::plataforma
