// Lock files on POSIX: flock, which belongs to one open of the file, so two connections of one
// process exclude each other as two processes do.

#include "Bloqueio.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

namespace vvz::plataforma {

ArquivoDeBloqueio::Resultado ArquivoDeBloqueio::obter(const std::string& caminho, Modo modo,
                                                      std::error_code& erro) {
    liberar();
    erro.clear();
    // The last holder removes the file while it holds it; an open that raced with the removal
    // holds a file that no longer has the name, and starts again.
    for (int tentativa = 0; tentativa < 10; ++tentativa) {
        const int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            erro.assign(errno, std::generic_category());
            return Resultado::falhou;
        }
        const int operacao = (modo == Modo::exclusivo ? LOCK_EX : LOCK_SH) | LOCK_NB;
        if (::flock(fd, operacao) != 0) {
            const int e = errno;
            ::close(fd);
            if (e == EWOULDBLOCK) return Resultado::ocupado;
            erro.assign(e, std::generic_category());
            return Resultado::falhou;
        }
        struct stat aberto {
        }, nomeado{};
        if (::fstat(fd, &aberto) == 0 && ::stat(caminho.c_str(), &nomeado) == 0 &&
            aberto.st_dev == nomeado.st_dev && aberto.st_ino == nomeado.st_ino) {
            descritor_ = fd;
            caminho_ = caminho;
            return Resultado::obtido;
        }
        ::close(fd);
    }
    erro = std::make_error_code(std::errc::resource_unavailable_try_again);
    return Resultado::falhou;
}

void ArquivoDeBloqueio::liberar() {
    if (descritor_ < 0) return;
    // Nobody else holds it when it can be taken exclusively: then the name goes first, so that
    // nobody finds a lock file that is about to lose its last holder.
    const int fd = static_cast<int>(descritor_);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(caminho_.c_str());
    ::close(fd);
    descritor_ = -1;
    caminho_.clear();
}

bool ArquivoDeBloqueio::descrever(const std::string& texto) {
    if (descritor_ < 0) return false;
    const int fd = static_cast<int>(descritor_);
    // The first byte stays the lock's, as on the system where only that byte is locked.
    const std::string conteudo = "\n" + texto;
    return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, conteudo.data(), conteudo.size(), 0) ==
                                          static_cast<ssize_t>(conteudo.size());
}

std::string ArquivoDeBloqueio::lerDescricao(const std::string& caminho) {
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::vector<char> bloco(4096);
    const ssize_t n = ::pread(fd, bloco.data(), bloco.size(), 1);
    ::close(fd);
    return n > 0 ? std::string(bloco.data(), static_cast<std::size_t>(n)) : std::string();
}

}  // namespace vvz::plataforma
