// POSIX side of the operating-system seam.

#include "FormatoExecutavel.h"
#include "Nomes.h"
#include "Plataforma.h"
#include "VersaoPE.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <utility>

extern char** environ;

namespace vvz::plataforma {

using detalhe::casa;
using detalhe::dobrar;

namespace {

std::error_code erroAtual() {
    return {errno, std::system_category()};
}

/// One file descriptor, closed when it goes out of scope.
class Descritor {
public:
    explicit Descritor(int fd = -1) : fd_(fd) {}
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    ~Descritor() { fechar(); }
    int get() const { return fd_; }
    bool valido() const { return fd_ >= 0; }
    friend void swap(Descritor& a, Descritor& b) noexcept { std::swap(a.fd_, b.fd_); }
    /// Hands the descriptor over: it is no longer closed here.
    int liberar() { return std::exchange(fd_, -1); }
    /// Closes now, so that the caller sees the error a late write may report.
    int fechar() {
        if (fd_ < 0) return 0;
        int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

/// One folder read entry by entry. On Linux the entries are read straight from the folder,
/// without the look at it that opendir takes (fstat): a listing made only to find a name spelled
/// in another case costs one call less, on a network share one round trip less.
class Pasta {
public:
    explicit Pasta(const std::string& caminho) {
#ifdef __linux__
        fd_ = ::open(caminho.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
#else
        d_ = ::opendir(caminho.c_str());
#endif
    }
    Pasta(const Pasta&) = delete;
    Pasta& operator=(const Pasta&) = delete;
    ~Pasta() {
#ifdef __linux__
        if (fd_ >= 0) ::close(fd_);
#else
        if (d_) ::closedir(d_);
#endif
    }
#ifdef __linux__
    explicit operator bool() const {
        return fd_ >= 0;
    }
#else
    explicit operator bool() const {
        return d_ != nullptr;
    }
#endif

    /// The next entry's name ("." and ".." included), or nullptr past the last one.
    const char* proximo() {
#ifdef __linux__
        while (pos_ >= fim_) {
            if (fd_ < 0 || terminou_) return nullptr;
            const ssize_t n = ::getdents64(fd_, bloco_, sizeof bloco_);
            if (n <= 0) {
                terminou_ = true;
                return nullptr;
            }
            pos_ = 0;
            fim_ = static_cast<std::size_t>(n);
        }
        const char* entrada = bloco_ + pos_;
        unsigned short tamanho = 0;
        std::memcpy(&tamanho, entrada + offsetof(struct dirent64, d_reclen), sizeof tamanho);
        pos_ += tamanho;
        return entrada + offsetof(struct dirent64, d_name);
#else
        const dirent* e = d_ ? ::readdir(d_) : nullptr;
        return e ? e->d_name : nullptr;
#endif
    }

private:
#ifdef __linux__
    int fd_ = -1;
    bool terminou_ = false;
    std::size_t pos_ = 0, fim_ = 0;
    alignas(struct dirent64) char bloco_[32768];
#else
    DIR* d_ = nullptr;
#endif
};

bool existeEntrada(const std::string& caminho) {
    struct stat st {};
    return ::lstat(caminho.c_str(), &st) == 0;
}

std::string pastaDe(const std::string& caminho) {
    auto pos = caminho.find_last_of('/');
    if (pos == std::string::npos) return ".";
    if (pos == 0) return "/";
    return caminho.substr(0, pos);
}

std::string nomeDe(const std::string& caminho) {
    auto pos = caminho.find_last_of('/');
    return pos == std::string::npos ? caminho : caminho.substr(pos + 1);
}

/// The entry of the folder whose name equals the given one when case is ignored, or "".
std::string entradaSemCaixa(const std::string& pasta, const std::string& nome) {
    Pasta d(pasta.empty() ? "." : pasta);
    if (!d) return {};
    const auto alvo = dobrar(nome);
    while (const char* entrada = d.proximo()) {
        if (dobrar(entrada) == alvo) return entrada;
    }
    return {};
}

/// Opens the file by the name as written, or, when that name is missing, by the entry that
/// differs from it only in case. The folder is read only when the exact name fails, and when
/// the folder itself exists as written, only that folder. `real` receives the name opened (or
/// tried last). -1 when it does not open.
int abrirSemCaixa(const std::string& caminho, int modo, std::string& real) {
    real = caminho;
    int fd = ::open(caminho.c_str(), modo);
    if (fd >= 0 || caminho.empty()) return fd;
    if (errno == ENOENT) {
        const std::string nome = nomeDe(caminho);
        const std::string pasta = caminho.find('/') == std::string::npos ? "" : pastaDe(caminho);
        if (!nome.empty() && nome != "." && nome != "..") {
            if (Pasta d{pasta.empty() ? "." : pasta}) {
                // The exact name wins over a case variant, as the walk by components does.
                const auto alvo = dobrar(nome);
                std::string achado;
                while (const char* entrada = d.proximo()) {
                    if (nome == entrada) {
                        achado.clear();
                        break;
                    }
                    if (achado.empty() && dobrar(entrada) == alvo) achado = entrada;
                }
                if (achado.empty()) return -1;
                real = (pasta == "/" ? pasta : pasta + "/") + achado;
                if (pasta.empty()) real = achado;
                return ::open(real.c_str(), modo);
            }
        }
    }
    real = resolverNome(caminho);
    return real == caminho ? -1 : ::open(real.c_str(), modo);
}

bool escreverTudo(int fd, const char* dados, std::size_t tamanho) {
    while (tamanho > 0) {
        ssize_t n = ::write(fd, dados, tamanho);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        dados += n;
        tamanho -= static_cast<std::size_t>(n);
    }
    return true;
}

/// Writes a new content for the destination into a temporary file beside it and renames that
/// over the destination, so the destination is at every moment either the old file or the new
/// one, whole. `preparar` writes the bytes and sets what else the new file must carry. The
/// temporary file stays open and locked until it has the destination's name: a lock nobody can
/// take marks it as a live copy, which limparTemporarios leaves alone.
std::error_code trocarPorTemporario(const std::string& destino,
                                    const std::function<std::error_code(int)>& preparar) {
    const std::string pasta = pastaDe(destino);
    const std::string modelo = pasta + "/" + kPrefixoTemporario + nomeDe(destino) + "-XXXXXX";
    Descritor fd;
    std::string temporario;
    for (int tentativa = 0; tentativa < 10 && !fd.valido(); ++tentativa) {
        std::vector<char> nomeTemp(modelo.begin(), modelo.end());
        nomeTemp.push_back('\0');
        Descritor novo(::mkostemp(nomeTemp.data(), O_CLOEXEC));
        if (!novo.valido()) return erroAtual();
        temporario = nomeTemp.data();
        // A clean-up that looked at the file before it was locked may have removed its name:
        // then it is no temporary file any more, and another one is made.
        struct stat aberto {
        }, nomeado{};
        if (::flock(novo.get(), LOCK_EX) == 0 && ::fstat(novo.get(), &aberto) == 0 &&
            ::lstat(temporario.c_str(), &nomeado) == 0 && aberto.st_dev == nomeado.st_dev &&
            aberto.st_ino == nomeado.st_ino)
            swap(fd, novo);
    }
    if (!fd.valido()) return std::make_error_code(std::errc::resource_unavailable_try_again);

    std::error_code erro = preparar(fd.get());
    if (!erro && ::fsync(fd.get()) != 0) erro = erroAtual();
    if (!erro && ::rename(temporario.c_str(), destino.c_str()) != 0) erro = erroAtual();
    if (erro) {
        ::unlink(temporario.c_str());
        return erro;
    }
    fd.fechar();
    // The rename itself must reach the disk, or a crash could bring back the old name.
    Descritor d(::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.valido()) ::fsync(d.get());
    return {};
}

void lerTexto(const std::string& caminho, std::string& saida) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    saida = s.str();
}

// "maj:min" in hexadecimal, as /proc/locks and /proc/<pid>/maps write a device.
bool lerDispositivo(const std::string& texto, std::uint64_t& dispositivo) {
    unsigned maior = 0, menor = 0;
    if (std::sscanf(texto.c_str(), "%x:%x", &maior, &menor) != 2) return false;
    dispositivo = makedev(maior, menor);
    return true;
}

/// What the kernel says of one file: whether any other open of it exists anywhere.
enum class Ocupacao { livre, ocupado, semResposta };

/// Asks the kernel for a write lease on the file, which it grants only when no other process
/// has the file open, runs it or maps it, and lets it go at once. Where leases are not given
/// (a network share, a file of another owner for a process without the right, leases switched
/// off), it cannot say.
Ocupacao perguntarAoNucleo(int fd) {
#ifdef F_SETLEASE
    // An open by someone else while the lease is held sends its holder a signal, by default
    // SIGIO, which would end this process: one that is ignored unless handled is asked for.
    if (::fcntl(fd, F_SETSIG, SIGURG) != 0) return Ocupacao::semResposta;
    if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        return Ocupacao::livre;
    }
    return errno == EAGAIN || errno == EBUSY ? Ocupacao::ocupado : Ocupacao::semResposta;
#else
    (void)fd;
    return Ocupacao::semResposta;
#endif
}

}  // namespace

char separador() {
    return '/';
}

std::string resolverNome(const std::string& caminho) {
    if (caminho.empty() || existeEntrada(caminho)) return caminho;
    std::string resultado = caminho.front() == '/' ? "/" : "";
    std::size_t inicio = resultado.size();
    while (inicio <= caminho.size()) {
        std::size_t fim = caminho.find('/', inicio);
        if (fim == std::string::npos) fim = caminho.size();
        std::string parte = caminho.substr(inicio, fim - inicio);
        if (!parte.empty()) {
            std::string candidato = resultado + parte;
            if (!existeEntrada(candidato) && parte != "." && parte != "..") {
                std::string achado = entradaSemCaixa(resultado, parte);
                if (achado.empty()) return resultado + caminho.substr(inicio);
                candidato = resultado + achado;
            }
            resultado = candidato;
        }
        if (fim < caminho.size()) resultado += '/';
        inicio = fim + 1;
    }
    return resultado;
}

std::string caminhoCompleto(const std::string& nome) {
    if (nome.empty()) return {};
    // The current directory is asked for only when the name is relative to it; without one (it
    // was removed) the name cannot be resolved.
    std::string absoluto = nome;
    if (nome.front() != '/') {
        const std::string atual = pastaAtual();
        if (atual.empty()) return {};
        absoluto = (atual == "/" ? atual : atual + "/") + nome;
    }
    const bool barraFinal = nome.back() == '/';
    const std::size_t barra = absoluto.find_last_of('/');
    const std::string ultimo = absoluto.substr(barra + 1);
    // A ".." climbs from where a symbolic link before it leads, which folding the text would not
    // see: the folder of the last name is asked of the system when it can be reached.
    const bool comPai =
        absoluto.find("/../") != std::string::npos ||
        (absoluto.size() >= 3 && absoluto.compare(absoluto.size() - 3, 3, "/..") == 0);
    if (comPai && !barraFinal && barra > 0 && ultimo != "..") {
        std::vector<char> real(PATH_MAX + 1);
        if (::realpath(absoluto.substr(0, barra).c_str(), real.data()))
            return (std::string(real.data()) == "/" ? "" : std::string(real.data())) + "/" + ultimo;
    }
    // The text folded: "." and empty names dropped, ".." taking one name off (none past the root).
    std::vector<std::string> partes;
    std::size_t inicio = 0;
    while (inicio <= absoluto.size()) {
        std::size_t fim = absoluto.find('/', inicio);
        if (fim == std::string::npos) fim = absoluto.size();
        const std::string parte = absoluto.substr(inicio, fim - inicio);
        if (parte == "..") {
            if (!partes.empty()) partes.pop_back();
        } else if (!parte.empty() && parte != ".") {
            partes.push_back(parte);
        }
        inicio = fim + 1;
    }
    std::string completo;
    for (const std::string& parte : partes) completo += "/" + parte;
    if (completo.empty() || barraFinal) completo += '/';
    return completo;
}

bool existePasta(const std::string& caminho) {
    if (caminho.empty()) return false;
    struct stat st {};
    // A name that exists as written resolves to itself: no need to look any further.
    if (::stat(caminho.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string real = resolverNome(caminho);
    return real != caminho && ::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool abreParaLeitura(const std::string& caminho) {
    if (caminho.empty()) return false;
    std::string real;
    Descritor fd(abrirSemCaixa(caminho, O_RDONLY | O_NONBLOCK | O_CLOEXEC, real));
    if (!fd.valido()) return false;
    struct stat st {};
    return ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
}

ExameArquivo examinar(const std::string& caminho, const ArquivosAbertos& abertos,
                      SomenteLeitura modo, InfoVersao* versao) {
    ExameArquivo r;
    if (versao) *versao = {};
    if (caminho.empty()) return r;
    std::string real;
    Descritor fd(abrirSemCaixa(caminho, O_RDONLY | O_NONBLOCK | O_CLOEXEC, real));
    struct stat st {};
    if (!fd.valido() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return r;
    r.abre = true;

    const bool semEscrita = (st.st_mode & 0222) == 0;
    if (semEscrita && modo == SomenteLeitura::emUso) {
        r.emUso = true;
    } else {
        Descritor escrita(::open(real.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!escrita.valido()) {
            const bool soPermissao = (errno == EACCES || errno == EPERM) && semEscrita;
            if (!(soPermissao && modo == SomenteLeitura::ignorar)) r.emUso = true;
        }
    }
    if (!r.emUso) {
        switch (perguntarAoNucleo(fd.get())) {
            case Ocupacao::livre:
                break;
            case Ocupacao::ocupado:
                r.emUso = true;
                break;
            case Ocupacao::semResposta:
                r.emUso = abertos.contem(st.st_dev, st.st_ino);
                break;
        }
    }
    if (versao) *versao = lerInfoVersaoDescritor(fd.get(), static_cast<std::uint64_t>(st.st_size));
    return r;
}

ArquivosAbertos ArquivosAbertos::capturar() {
    return {};
}

void ArquivosAbertos::tirar() const {
    tirada_ = true;
    const ArquivosAbertos& r = *this;
    const pid_t eu = ::getpid();
    auto anotar = [&r](const std::string& caminho) {
        struct stat st {};
        if (::stat(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            r.arquivos_.emplace(st.st_dev, st.st_ino);
    };

    Pasta proc("/proc");
    if (proc) {
        while (const char* entrada = proc.proximo()) {
            char* fimNumero = nullptr;
            long pid = std::strtol(entrada, &fimNumero, 10);
            if (pid <= 0 || *fimNumero != '\0' || pid == eu) continue;
            const std::string base = std::string("/proc/") + entrada;
            anotar(base + "/exe");
            if (Pasta fds{base + "/fd"}) {
                while (const char* f = fds.proximo()) {
                    if (f[0] != '.') anotar(base + "/fd/" + f);
                }
            }
            // Mapped files: libraries and executables loaded by a process.
            std::string mapas;
            lerTexto(base + "/maps", mapas);
            std::istringstream linhas(mapas);
            std::string linha;
            while (std::getline(linhas, linha)) {
                std::istringstream campos(linha);
                std::string faixa, perms, deslocamento, dispositivo;
                unsigned long long inode = 0;
                if (!(campos >> faixa >> perms >> deslocamento >> dispositivo >> inode)) continue;
                std::uint64_t dev = 0;
                if (inode != 0 && lerDispositivo(dispositivo, dev)) r.arquivos_.emplace(dev, inode);
            }
        }
    }

    // Locks held through flock or fcntl, also by processes whose folders we may not read.
    std::string travas;
    lerTexto("/proc/locks", travas);
    std::istringstream linhas(travas);
    std::string linha;
    while (std::getline(linhas, linha)) {
        std::istringstream campos(linha);
        std::string campo, anterior;
        while (campos >> campo) {
            auto ultimo = campo.rfind(':');
            if (ultimo != std::string::npos && ultimo > 0 &&
                campo.find(':') != ultimo) {  // maj:min:inode
                std::uint64_t dev = 0;
                const long donoTrava = std::strtol(anterior.c_str(), nullptr, 10);
                if (donoTrava != eu && lerDispositivo(campo.substr(0, ultimo), dev))
                    r.arquivos_.emplace(dev,
                                        std::strtoull(campo.c_str() + ultimo + 1, nullptr, 10));
                break;
            }
            anterior = campo;
        }
    }
}

bool ArquivosAbertos::contem(std::uint64_t dispositivo, std::uint64_t inode) const {
    if (!tirada_) tirar();
    return arquivos_.count({dispositivo, inode}) > 0;
}

bool emUso(const std::string& caminho, SomenteLeitura modo) {
    if (!abreParaLeitura(caminho)) return false;
    return emUso(caminho, ArquivosAbertos::capturar(), modo);
}

bool emUso(const std::string& caminho, const ArquivosAbertos& abertos, SomenteLeitura modo) {
    return examinar(caminho, abertos, modo).emUso;
}

bool tornarNormal(const std::string& caminho) {
    const std::string real = resolverNome(caminho);
    struct stat st {};
    if (::lstat(real.c_str(), &st) != 0) return false;
    // A link has no mode of its own to reset here; its target is never touched.
    if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR)) return true;
    return ::chmod(real.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool excluir(const std::string& caminho) {
    const std::string real = resolverNome(caminho);
    struct stat st {};
    if (::lstat(real.c_str(), &st) != 0) return true;
    if (S_ISDIR(st.st_mode)) return false;
    // A link goes itself: its target is neither reset nor looked at.
    if (S_ISLNK(st.st_mode)) return ::unlink(real.c_str()) == 0 || !existeEntrada(real);
    tornarNormal(real);
    if (emUso(real, SomenteLeitura::ignorar)) return false;
    ::unlink(real.c_str());
    return !existeEntrada(real);
}

namespace {
std::error_code copiarDescritor(int origem, const std::string& destino);
}  // namespace

std::error_code copiar(const std::string& origem, const std::string& destino) {
    // The source's last name is never followed: a link swapped in after the caller looked is
    // refused here (ELOOP), not copied from wherever it leads. No open waits on a pipe either.
    Descritor entrada(
        ::open(resolverNome(origem).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!entrada.valido()) return erroAtual();
    return copiarDescritor(entrada.get(), destino);
}

std::error_code ArquivoRetido::abrir(const std::string& caminho) {
    fechar();
    Descritor fd(
        ::open(resolverNome(caminho).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valido()) return erroAtual();
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return erroAtual();
    if (!S_ISREG(st.st_mode)) return std::make_error_code(std::errc::invalid_argument);
    caminho_ = resolverNome(caminho);
    tamanho_ = static_cast<std::uint64_t>(st.st_size);
    nativo_ = fd.liberar();
    return {};
}

void ArquivoRetido::fechar() {
    if (nativo_ >= 0) ::close(static_cast<int>(nativo_));
    nativo_ = -1;
    caminho_.clear();
    tamanho_ = 0;
}

std::error_code ArquivoRetido::copiarPara(const std::string& destino) const {
    if (!aberto()) return std::make_error_code(std::errc::bad_file_descriptor);
    return copiarDescritor(static_cast<int>(nativo_), destino);
}

ExameImagem examinarImagem(const ArquivoRetido& arquivo) {
    if (!arquivo.aberto()) return {};
    return examinarImagemDescritor(static_cast<int>(arquivo.nativo()), arquivo.tamanho());
}

namespace {

/// Copies from a descriptor, by position from the start, leaving its offset alone.
std::error_code copiarDescritor(int origem, const std::string& destino) {
    struct stat st {};
    if (::fstat(origem, &st) != 0) return erroAtual();
    if (!S_ISREG(st.st_mode)) return std::make_error_code(std::errc::invalid_argument);
    const std::string real = resolverNome(destino);
    struct stat antigo {};
    const bool substitui = ::stat(real.c_str(), &antigo) == 0 && S_ISREG(antigo.st_mode);
    struct stat pasta {};
    if (!substitui && ::stat(pastaDe(real).c_str(), &pasta) != 0) return erroAtual();

    return trocarPorTemporario(real, [&](int saida) -> std::error_code {
        std::vector<char> bloco(1 << 20);
        for (off_t posicao = 0;;) {
            const ssize_t n = ::pread(origem, bloco.data(), bloco.size(), posicao);
            if (n < 0) {
                if (errno == EINTR) continue;
                return erroAtual();
            }
            if (n == 0) break;
            if (!escreverTudo(saida, bloco.data(), static_cast<std::size_t>(n))) return erroAtual();
            posicao += n;
        }
        // A replaced file stays its owner's, with its own mode: the source's setuid bits must
        // never reach a shop's folder. When the owner cannot be kept, the old file stays whole.
        if (substitui && ::fchown(saida, antigo.st_uid, antigo.st_gid) != 0) return erroAtual();
        // A new file is the folder's, as if its owner had put it there, not this process's with
        // the archive's mode: the shop's user must be able to run it. Only the superuser may
        // give it away; anyone else keeps it, as any program of theirs would.
        if (!substitui) (void)::fchown(saida, pasta.st_uid, pasta.st_gid);
        const mode_t modo = substitui ? antigo.st_mode & 07777 : 0755 & pasta.st_mode;
        if (::fchmod(saida, modo) != 0) return erroAtual();
        // The modification time is the source's, as a copy keeps it on the home platform.
        const struct timespec tempos[2] = {st.st_atim, st.st_mtim};
        ::futimens(saida, tempos);
        return {};
    });
}

}  // namespace

std::vector<std::string> limparTemporarios(const std::string& pasta) {
    std::vector<std::string> removidos;
    const std::string real = resolverNome(pasta.empty() ? "." : pasta);
    const std::string prefixo = kPrefixoTemporario;
    Pasta d(real);
    if (!d) return removidos;
    while (const char* entrada = d.proximo()) {
        const std::string nome = entrada;
        if (nome.compare(0, prefixo.size(), prefixo) != 0) continue;
        const std::string caminho = real + "/" + nome;
        Descritor fd(::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat aberto {
        }, nomeado{};
        if (!fd.valido() || ::fstat(fd.get(), &aberto) != 0 || !S_ISREG(aberto.st_mode)) continue;
        // A live copy holds its lock until its file has another name.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (::lstat(caminho.c_str(), &nomeado) != 0 || nomeado.st_dev != aberto.st_dev ||
            nomeado.st_ino != aberto.st_ino)
            continue;
        if (::unlink(caminho.c_str()) == 0) removidos.push_back(nome);
    }
    return removidos;
}

bool sincronizarPasta(const std::string& pasta) {
    Descritor d(::open(resolverNome(pasta.empty() ? "." : pasta).c_str(),
                       O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return d.valido() && ::fsync(d.get()) == 0;
}

bool sincronizarArquivo(const std::string& caminho) {
    // Read-only is enough for the sync, and never refused for a program being run.
    Descritor d(::open(resolverNome(caminho).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    return d.valido() && ::fsync(d.get()) == 0;
}

void iniciarGravacao(int descritor, std::int64_t inicio, std::int64_t tamanho) {
#ifdef __linux__
    if (descritor >= 0 && tamanho > 0)
        (void)::sync_file_range(descritor, inicio, tamanho, SYNC_FILE_RANGE_WRITE);
#else
    (void)descritor;
    (void)inicio;
    (void)tamanho;
#endif
}

std::error_code gravar(const std::string& caminho, const std::string& conteudo) {
    const std::string real = resolverNome(caminho);
    struct stat st {};
    mode_t modo = 0;
    const bool existia = ::stat(real.c_str(), &st) == 0;
    if (existia) {
        modo = st.st_mode & 07777;
    } else {
        const mode_t mascara = ::umask(0);
        ::umask(mascara);
        modo = 0666 & ~mascara;
    }
    return trocarPorTemporario(real, [&](int saida) -> std::error_code {
        if (!escreverTudo(saida, conteudo.data(), conteudo.size())) return erroAtual();
        // A file rewritten for another user (a browser's cookies, by an updater run as root)
        // stays theirs; when it cannot, the old file is left whole rather than taken over.
        if (existia && ::fchown(saida, st.st_uid, st.st_gid) != 0) return erroAtual();
        if (::fchmod(saida, modo) != 0) return erroAtual();
        return {};
    });
}

std::error_code acrescentar(const std::string& caminho, const std::string& conteudo) {
    Descritor fd(::open(resolverNome(caminho).c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valido()) return erroAtual();
    if (!escreverTudo(fd.get(), conteudo.data(), conteudo.size())) return erroAtual();
    return {};
}

std::error_code criarPasta(const std::string& caminho) {
    if (::mkdir(caminho.c_str(), 0777) != 0) return erroAtual();
    return {};
}

std::string pastaAtual() {
    std::vector<char> buf(PATH_MAX);
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) return buf.data();
        if (errno != ERANGE) return {};
        buf.resize(buf.size() * 2);
    }
}

std::error_code mudarPastaAtual(const std::string& caminho) {
    if (::chdir(resolverNome(caminho).c_str()) != 0) return erroAtual();
    return {};
}

std::vector<std::string> listar(const std::string& pasta, const std::string& padrao) {
    std::vector<std::string> nomes;
    Pasta d(pasta.empty() ? "." : resolverNome(pasta));
    if (!d) return nomes;
    const auto alvo = dobrar(padrao);
    while (const char* entrada = d.proximo()) {
        const std::string nome = entrada;
        if (nome == "." || nome == "..") continue;
        if (casa(dobrar(nome), alvo)) nomes.push_back(nome);
    }
    return nomes;
}

std::vector<std::string> comandoElevado(const std::string& programa,
                                        const std::vector<std::string>& argumentos,
                                        const std::string& pasta, bool direto) {
    std::vector<std::string> comando;
    if (direto) {
        comando = {programa};
    } else {
        // The helper starts in its own folder, so env changes to it; env takes any word with
        // "=" before the command for a variable, so the program goes relative to its folder.
        const std::string nome = nomeDe(programa);
        const std::string alvo = pastaDe(programa) == pasta ? "./" + nome : programa;
        if (nome.empty() || alvo.find('=') != std::string::npos) return {};
        comando = {kAjudanteElevacao, "/usr/bin/env", "--chdir=" + pasta, alvo};
    }
    comando.insert(comando.end(), argumentos.begin(), argumentos.end());
    return comando;
}

namespace {

/// The formats the system was given interpreters for, when it keeps such a list and uses it.
std::vector<FormatoRegistrado> formatosRegistrados() {
    std::vector<FormatoRegistrado> formatos;
    const std::string pasta = "/proc/sys/fs/binfmt_misc";
    std::string estado;
    lerTexto(pasta + "/status", estado);
    if (estado.compare(0, 7, "enabled") != 0) return formatos;
    Pasta d(pasta);
    if (!d) return formatos;
    while (const char* entrada = d.proximo()) {
        const std::string nome = entrada;
        if (nome == "." || nome == ".." || nome == "status" || nome == "register") continue;
        std::string texto;
        lerTexto(pasta + "/" + nome, texto);
        if (auto f = lerFormatoRegistrado(texto); f && f->ativo) formatos.push_back(*f);
    }
    return formatos;
}

/// The interpreter a script names can be executed: a regular file with an execute bit, on a
/// file system that allows execution. A relative name is taken from the script's folder, where
/// the script is started.
bool interpretadorExecutavel(const std::string& interpretador, const std::string& pasta) {
    const std::string caminho =
        interpretador.front() == '/' ? interpretador : pasta + "/" + interpretador;
    struct stat st {};
    struct statvfs fs {};
    return ::stat(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) &&
           ::statvfs(caminho.c_str(), &fs) == 0 && !(fs.f_flag & ST_NOEXEC);
}

}  // namespace

std::error_code conferirInicio(const std::string& programa, bool direto) {
    const std::string real = resolverNome(programa);
    Descritor fd(::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valido()) return errno == ELOOP ? Impedimento::naoArquivoComum : erroAtual();
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return erroAtual();
    if (!S_ISREG(st.st_mode)) return Impedimento::naoArquivoComum;
    struct statvfs fs {};
    if (::fstatvfs(fd.get(), &fs) != 0) return erroAtual();
    if (fs.f_flag & ST_NOEXEC) return Impedimento::pastaSemExecucao;

    std::string cabecalho(kTamanhoCabecalho, '\0');
    std::size_t lidos = 0;
    while (lidos < cabecalho.size()) {
        const ssize_t n = ::pread(fd.get(), cabecalho.data() + lidos, cabecalho.size() - lidos,
                                  static_cast<off_t>(lidos));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return erroAtual();
        if (n == 0) break;
        lidos += static_cast<std::size_t>(n);
    }
    cabecalho.resize(lidos);
    const FormatoExecutavel formato = lerFormatoExecutavel(cabecalho);
    if (formato.tipo == FormatoExecutavel::Tipo::desconhecido) {
        bool registrado = false;
        for (const FormatoRegistrado& f : formatosRegistrados())
            registrado = registrado || casaFormatoRegistrado(f, cabecalho, nomeDe(real));
        if (!registrado) return Impedimento::formatoDesconhecido;
    }
    if (formato.tipo == FormatoExecutavel::Tipo::script &&
        !interpretadorExecutavel(formato.interpretador, pastaDe(real)))
        return Impedimento::interpretadorAusente;

    // Whoever runs it (root, directly or through the helper) needs one execute bit; only the
    // owner or root may give it, and not on a file system mounted read-only.
    const uid_t eu = ::geteuid();
    if ((st.st_mode & 0111) == 0 && ((eu != 0 && eu != st.st_uid) || (fs.f_flag & ST_RDONLY)))
        return Impedimento::semPermissao;
    if (!direto && ::access(kAjudanteElevacao, X_OK) != 0) return Impedimento::semElevacao;
    return {};
}

std::error_code iniciarElevado(const std::string& programa,
                               const std::vector<std::string>& argumentos, const std::string& pasta,
                               int& pid) {
    pid = -1;
    const bool direto = ::geteuid() == 0;
    if (std::error_code c = conferirInicio(programa, direto)) return c;
    const std::string real = resolverNome(programa);
    {
        Descritor fd(::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (!fd.valido() || ::fstat(fd.get(), &st) != 0) return erroAtual();
        // Every execute bit, as the package has always been given; one that is there already
        // is enough when the others cannot be added (a package of another owner).
        if ((st.st_mode & 0111) != 0111 &&
            ::fchmod(fd.get(), (st.st_mode & 07777) | S_IXUSR | S_IXGRP | S_IXOTH) != 0 &&
            (st.st_mode & 0111) == 0)
            return Impedimento::semPermissao;
    }

    std::vector<std::string> comando = comandoElevado(real, argumentos, pasta, direto);
    if (comando.empty()) return std::make_error_code(std::errc::invalid_argument);
    std::vector<char*> argv;
    for (std::string& a : comando) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
    // What the package prints goes with the messages, never into the history on stdout.
    posix_spawn_file_actions_adddup2(&acoes, STDERR_FILENO, STDOUT_FILENO);
    pid_t filho = -1;
    const int r = ::posix_spawn(&filho, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    if (r != 0) return {r, std::system_category()};
    pid = filho;
    return {};
}

std::error_code iniciar(const std::string& programa, const std::vector<std::string>& argumentos,
                        const std::string& pasta, int& pid) {
    pid = -1;
    if (std::error_code c = conferirInicio(programa, true)) return c;
    std::vector<std::string> comando{resolverNome(programa)};
    comando.insert(comando.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (std::string& a : comando) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    if (!pasta.empty()) posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
    pid_t filho = -1;
    const int r = ::posix_spawn(&filho, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    if (r != 0) return {r, std::system_category()};
    pid = filho;
    return {};
}

bool processoTerminou(int pid, int* codigo) {
    if (codigo) *codigo = kSaidaDesconhecida;
    if (pid <= 0) return true;
    int estado = 0;
    const pid_t r = ::waitpid(pid, &estado, WNOHANG);
    if (r == pid && WIFEXITED(estado) && codigo) *codigo = WEXITSTATUS(estado);
    return r == pid || (r < 0 && errno == ECHILD);
}

bool temDireitosDeAdministrador() {
    return ::geteuid() == 0;
}

bool elevacaoRecusada(int codigo) {
    // The helper ends with 126 when the operator dismissed its question and 127 when the
    // rights were not given; started directly, the statuses are the program's own.
    return !temDireitosDeAdministrador() && (codigo == 126 || codigo == 127);
}

std::vector<EntradaCache> listarCacheUrl(const std::string& pastaCache) {
    std::vector<EntradaCache> entradas;
    if (pastaCache.empty()) return entradas;
    const std::string pasta = resolverNome(pastaCache);
    Pasta d(pasta);
    if (!d) return entradas;
    while (const char* entrada = d.proximo()) {
        const std::string nome = entrada;
        if (nome == "." || nome == "..") continue;
        const std::string caminho = pasta + "/" + nome;
        struct stat st {};
        if (::stat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        entradas.push_back({nome, caminho, kEntradaNormal});
    }
    return entradas;
}

bool excluirEntradaCache(const std::string& pastaCache, const std::string& url) {
    for (const EntradaCache& e : listarCacheUrl(pastaCache)) {
        if (e.url != url) continue;
        return ::unlink(e.arquivoLocal.c_str()) == 0;
    }
    return false;
}

}  // namespace vvz::plataforma
