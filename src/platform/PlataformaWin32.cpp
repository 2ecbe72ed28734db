// Windows side of the operating-system seam: the system's own calls, with the behaviour the
// updater has always had there. Paths arrive as UTF-8 and go to the wide (UTF-16) calls; names
// are the system's own, which ignores case by nature.

#include "Plataforma.h"
#include "VersaoPE.h"

#include <windows.h>
// The shell's and the Internet functions' declarations need the system's first.
#include <shellapi.h>
#include <wininet.h>

#include <map>
#include <mutex>
#include <vector>

namespace vvz::plataforma {

namespace {

std::wstring largo(const std::string& texto) {
    if (texto.empty()) return {};
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0);
    std::wstring r(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), r.data(), n);
    return r;
}

std::string estreito(const wchar_t* texto, std::size_t tamanho) {
    if (tamanho == 0) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, texto, static_cast<int>(tamanho), nullptr, 0,
                                        nullptr, nullptr);
    std::string r(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, texto, static_cast<int>(tamanho), r.data(), n, nullptr,
                          nullptr);
    return r;
}

std::string estreito(const std::wstring& texto) {
    return estreito(texto.data(), texto.size());
}

/// The system's error as the portable codes the callers compare with, where there is one.
std::error_code erroDe(DWORD erro) {
    switch (erro) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return std::make_error_code(std::errc::no_such_file_or_directory);
        case ERROR_ACCESS_DENIED:
            return std::make_error_code(std::errc::permission_denied);
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return std::make_error_code(std::errc::device_or_resource_busy);
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return std::make_error_code(std::errc::file_exists);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return std::make_error_code(std::errc::no_space_on_device);
        case ERROR_CANCELLED:
            return std::make_error_code(std::errc::operation_canceled);
        case ERROR_CANT_RESOLVE_FILENAME:
            return std::make_error_code(std::errc::too_many_symbolic_link_levels);
        default:
            return {static_cast<int>(erro), std::system_category()};
    }
}

std::error_code erroAtual() {
    return erroDe(::GetLastError());
}

/// One handle of the system, closed when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& outro) noexcept : h_(outro.h_) { outro.h_ = INVALID_HANDLE_VALUE; }
    Handle& operator=(Handle&&) = delete;
    ~Handle() { fechar(); }
    HANDLE get() const { return h_; }
    bool valido() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    /// Hands the handle over: it is no longer closed here.
    HANDLE liberar() {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h;
    }
    /// Closes now; false when the close failed.
    bool fechar() {
        if (!valido()) return true;
        const BOOL r = ::CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return r != 0;
    }

private:
    HANDLE h_;
};

constexpr DWORD kSemAtributos = INVALID_FILE_ATTRIBUTES;

DWORD atributos(const std::string& caminho) {
    return caminho.empty() ? kSemAtributos : ::GetFileAttributesW(largo(caminho).c_str());
}

bool ehPasta(DWORD a) {
    return a != kSemAtributos && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ehSeparador(char c) {
    return c == '\\' || c == '/';
}

std::string pastaDe(const std::string& caminho) {
    const auto pos = caminho.find_last_of("\\/");
    if (pos == std::string::npos) return ".";
    if (pos == 0 || (pos == 2 && caminho[1] == ':')) return caminho.substr(0, pos + 1);
    return caminho.substr(0, pos);
}

std::string nomeDe(const std::string& caminho) {
    const auto pos = caminho.find_last_of("\\/");
    return pos == std::string::npos ? caminho : caminho.substr(pos + 1);
}

std::string juntar(const std::string& pasta, const std::string& nome) {
    if (pasta.empty() || ehSeparador(pasta.back())) return pasta + nome;
    return pasta + '\\' + nome;
}

/// The path with its last name spelled as the existing entry spells it, so that a file replaced
/// under another case keeps its own name; the path as given when there is no such entry.
std::string nomeExistente(const std::string& caminho) {
    const std::string nome = nomeDe(caminho);
    if (nome.empty() || nome.find_first_of("*?") != std::string::npos) return caminho;
    WIN32_FIND_DATAW dados{};
    HANDLE h = ::FindFirstFileExW(largo(caminho).c_str(), FindExInfoBasic, &dados,
                                  FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return caminho;
    ::FindClose(h);
    return caminho.substr(0, caminho.size() - nome.size()) +
           estreito(dados.cFileName, wcslen(dados.cFileName));
}

/// A regular file opened for reading by its own name, never through a link (a reparse point).
Handle abrirLeitura(const std::string& caminho, DWORD extra = 0) {
    return Handle(::CreateFileW(largo(caminho).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | extra, nullptr));
}

/// The updater's test of a file in use: an open for writing that nobody may share. Another
/// handle on the file, a running program, a mapped library refuse it with a sharing violation;
/// a read-only file refuses it with access denied.
bool abreExclusivoParaEscrita(const std::string& caminho, DWORD& erro) {
    Handle h(::CreateFileW(largo(caminho).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    erro = h.valido() ? ERROR_SUCCESS : ::GetLastError();
    return h.valido();
}

unsigned long contadorTemporario = 0;
std::mutex mutexTemporario;

/// A name beside the destination that no other temporary of this process takes, and that
/// another process's cannot take either (its id is in it).
std::string nomeTemporario(const std::string& destino) {
    unsigned long n = 0;
    {
        std::lock_guard<std::mutex> trava(mutexTemporario);
        n = ++contadorTemporario;
    }
    return juntar(pastaDe(destino), kPrefixoTemporario + nomeDe(destino) + "-" +
                                        std::to_string(::GetCurrentProcessId()) + "-" +
                                        std::to_string(n));
}

/// A new file beside the destination, created here and open for writing.
Handle criarTemporario(const std::string& destino, std::string& nome) {
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        nome = nomeTemporario(destino);
        Handle h(::CreateFileW(largo(nome).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (h.valido() || ::GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return Handle();
}

bool existe(const std::wstring& caminho) {
    return ::GetFileAttributesW(caminho.c_str()) != kSemAtributos;
}

/// The system's replace call, with the old file kept under a backup name until the new one has
/// its name: when the call fails halfway (the old file moved away, the new one not in its
/// place), the old file goes back, so the destination is never missing.
std::error_code substituir(const std::wstring& alvo, const std::wstring& novo,
                           const std::wstring& reserva) {
    std::error_code erro;
    if (!::ReplaceFileW(alvo.c_str(), novo.c_str(), reserva.c_str(),
                        REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                        nullptr)) {
        erro = erroAtual();
        if (!existe(alvo) && existe(reserva))
            ::MoveFileExW(reserva.c_str(), alvo.c_str(), MOVEFILE_WRITE_THROUGH);
    }
    if (existe(alvo)) ::DeleteFileW(reserva.c_str());
    return erro;
}

bool escreverTudo(HANDLE h, const char* dados, std::size_t tamanho) {
    while (tamanho > 0) {
        const DWORD parte = static_cast<DWORD>(std::min<std::size_t>(tamanho, 1u << 20));
        DWORD escritos = 0;
        if (!::WriteFile(h, dados, parte, &escritos, nullptr) || escritos == 0) return false;
        dados += escritos;
        tamanho -= escritos;
    }
    return true;
}

/// The destination's new content goes to a temporary file beside it, flushed to the disk, which
/// then takes its place in one step: the system's replace call for an existing file (which keeps
/// its name, attributes and security), a move for a new one. The destination is at every moment
/// the old file or the new one, whole; on failure the temporary file goes.
template <typename Preparar>
std::error_code trocarPorTemporario(const std::string& destino, Preparar preparar) {
    std::string temporario;
    Handle saida = criarTemporario(destino, temporario);
    if (!saida.valido()) return erroAtual();

    std::error_code erro = preparar(saida.get());
    if (!erro && !::FlushFileBuffers(saida.get())) erro = erroAtual();
    if (!saida.fechar() && !erro) erro = erroAtual();
    if (!erro) {
        const std::wstring alvo = largo(nomeExistente(destino)), novo = largo(temporario);
        const DWORD antigos = ::GetFileAttributesW(alvo.c_str());
        if (antigos != kSemAtributos && !(antigos & FILE_ATTRIBUTE_DIRECTORY)) {
            // The replace call refuses a read-only file: that is lifted for the swap, and the
            // attributes the file had are given back to the new content whatever the call kept.
            const bool somenteLeitura = antigos & FILE_ATTRIBUTE_READONLY;
            if (somenteLeitura)
                ::SetFileAttributesW(alvo.c_str(), antigos & ~FILE_ATTRIBUTE_READONLY);
            erro = substituir(alvo, novo, largo(nomeTemporario(destino)));
            if (!erro || somenteLeitura) ::SetFileAttributesW(alvo.c_str(), antigos);
        } else if (!::MoveFileExW(novo.c_str(), alvo.c_str(), MOVEFILE_WRITE_THROUGH)) {
            erro = erroAtual();
        }
    }
    if (erro) ::DeleteFileW(largo(temporario).c_str());
    return erro;
}

std::string parametroCitado(const std::string& argumento) {
    // The quoting the C runtime undoes when it splits a command line into arguments: the
    // program receives each argument whole, whatever blanks, quotes or backslashes it holds.
    if (!argumento.empty() && argumento.find_first_of(" \t\n\v\"") == std::string::npos)
        return argumento;
    std::string r = "\"";
    std::size_t barras = 0;
    for (char c : argumento) {
        if (c == '\\') {
            ++barras;
            continue;
        }
        if (c == '"') {
            r.append(barras * 2 + 1, '\\');
        } else {
            r.append(barras, '\\');
        }
        barras = 0;
        r += c;
    }
    r.append(barras * 2, '\\');
    r += '"';
    return r;
}

std::string linhaDeParametros(const std::vector<std::string>& argumentos) {
    std::string linha;
    for (const std::string& a : argumentos) {
        if (!linha.empty()) linha += ' ';
        linha += parametroCitado(a);
    }
    return linha;
}

/// The processes started here, by id, with the handle that lets the run wait for each of them.
class Processos {
public:
    int guardar(HANDLE h) {
        const DWORD id = ::GetProcessId(h);
        std::lock_guard<std::mutex> trava(mutex_);
        auto anterior = handles_.find(id);
        if (anterior != handles_.end()) ::CloseHandle(anterior->second);
        handles_[id] = h;
        return static_cast<int>(id);
    }
    bool terminou(int pid, int* codigo) {
        std::lock_guard<std::mutex> trava(mutex_);
        auto it = handles_.find(static_cast<DWORD>(pid));
        if (it == handles_.end()) return true;
        if (::WaitForSingleObject(it->second, 0) == WAIT_TIMEOUT) return false;
        DWORD saida = 0;
        if (codigo && ::GetExitCodeProcess(it->second, &saida)) *codigo = static_cast<int>(saida);
        ::CloseHandle(it->second);
        handles_.erase(it);
        return true;
    }

private:
    std::mutex mutex_;
    std::map<DWORD, HANDLE> handles_;
};

Processos& processos() {
    static Processos p;
    return p;
}

}  // namespace

char separador() {
    return '\\';
}

std::string resolverNome(const std::string& caminho) {
    // The system finds a name whatever its case: every name that exists does so as written.
    return caminho;
}

std::string caminhoCompleto(const std::string& nome) {
    if (nome.empty()) return {};
    const std::wstring largoNome = largo(nome);
    const DWORD n = ::GetFullPathNameW(largoNome.c_str(), 0, nullptr, nullptr);
    if (n == 0) return {};
    std::wstring buffer(n, L'\0');
    const DWORD escritos = ::GetFullPathNameW(largoNome.c_str(), n, buffer.data(), nullptr);
    if (escritos == 0 || escritos >= n) return {};
    buffer.resize(escritos);
    return estreito(buffer);
}

bool existePasta(const std::string& caminho) {
    return ehPasta(atributos(caminho));
}

bool abreParaLeitura(const std::string& caminho) {
    if (caminho.empty() || ehPasta(atributos(caminho))) return false;
    Handle h = abrirLeitura(caminho);
    return h.valido() && ::GetFileType(h.get()) == FILE_TYPE_DISK;
}

ArquivosAbertos ArquivosAbertos::capturar() {
    // The system itself refuses to share a file that another process holds open: the open for
    // writing finds it, so there is nothing to look up beforehand.
    return {};
}

bool ArquivosAbertos::contem(std::uint64_t dispositivo, std::uint64_t inode) const {
    return arquivos_.count({dispositivo, inode}) != 0;
}

ExameArquivo examinar(const std::string& caminho, const ArquivosAbertos& /*abertos*/,
                      SomenteLeitura modo, InfoVersao* versao) {
    ExameArquivo r;
    if (versao) *versao = {};
    if (!abreParaLeitura(caminho)) return r;
    r.abre = true;
    const DWORD a = atributos(caminho);
    const bool somenteLeitura = a != kSemAtributos && (a & FILE_ATTRIBUTE_READONLY);
    if (somenteLeitura && modo == SomenteLeitura::emUso) {
        r.emUso = true;
    } else {
        DWORD erro = 0;
        if (!abreExclusivoParaEscrita(caminho, erro)) {
            // The attribute refuses the write before anyone's sharing is looked at: a read-only
            // file is then in use only when an open that shares nothing is refused as well.
            const bool soAtributo = erro == ERROR_ACCESS_DENIED && somenteLeitura;
            r.emUso = !(soAtributo && modo == SomenteLeitura::ignorar) ||
                      !Handle(::CreateFileW(largo(caminho).c_str(), GENERIC_READ, 0, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
                           .valido();
        }
    }
    if (versao) *versao = lerInfoVersaoArquivo(caminho);
    return r;
}

bool emUso(const std::string& caminho, SomenteLeitura modo) {
    return examinar(caminho, ArquivosAbertos::capturar(), modo).emUso;
}

bool emUso(const std::string& caminho, const ArquivosAbertos& abertos, SomenteLeitura modo) {
    return examinar(caminho, abertos, modo).emUso;
}

bool tornarNormal(const std::string& caminho) {
    const DWORD a = atributos(caminho);
    if (a == kSemAtributos) return false;
    // A link keeps its attributes, and its target is never reached through it.
    if (a & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    if (a & FILE_ATTRIBUTE_DIRECTORY) return true;
    return ::SetFileAttributesW(largo(caminho).c_str(), FILE_ATTRIBUTE_NORMAL) != 0;
}

bool excluir(const std::string& caminho) {
    const DWORD a = atributos(caminho);
    if (a == kSemAtributos) return true;
    if (a & FILE_ATTRIBUTE_DIRECTORY) return false;
    const std::wstring nome = largo(caminho);
    if (a & FILE_ATTRIBUTE_REPARSE_POINT)
        return ::DeleteFileW(nome.c_str()) || atributos(caminho) == kSemAtributos;
    tornarNormal(caminho);
    if (emUso(caminho, SomenteLeitura::ignorar)) return false;
    ::DeleteFileW(nome.c_str());
    return atributos(caminho) == kSemAtributos;
}

std::error_code copiar(const std::string& origem, const std::string& destino) {
    // The source's own entry is opened, never what a link leads to: a link swapped in after the
    // caller looked is refused.
    Handle entrada = abrirLeitura(origem, FILE_FLAG_OPEN_REPARSE_POINT);
    if (!entrada.valido()) return erroAtual();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(entrada.get(), &info)) return erroAtual();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        ::GetFileType(entrada.get()) != FILE_TYPE_DISK)
        return std::make_error_code(std::errc::invalid_argument);

    return trocarPorTemporario(destino, [&](HANDLE saida) -> std::error_code {
        std::vector<char> bloco(1 << 20);
        for (;;) {
            DWORD lidos = 0;
            if (!::ReadFile(entrada.get(), bloco.data(), static_cast<DWORD>(bloco.size()), &lidos,
                            nullptr))
                return erroAtual();
            if (lidos == 0) break;
            if (!escreverTudo(saida, bloco.data(), lidos)) return erroAtual();
        }
        // The modification time is the source's, as the system's copy keeps it.
        ::SetFileTime(saida, nullptr, nullptr, &info.ftLastWriteTime);
        return {};
    });
}

std::error_code ArquivoRetido::abrir(const std::string& caminho) {
    fechar();
    // Held sharing only reads: nobody can change, rename or delete it while it is checked and
    // copied, so the copy through its name takes the bytes that were checked.
    Handle h(::CreateFileW(largo(caminho).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.valido()) return erroAtual();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h.get(), &info)) return erroAtual();
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT) ||
        ::GetFileType(h.get()) != FILE_TYPE_DISK)
        return std::make_error_code(std::errc::invalid_argument);
    caminho_ = caminho;
    tamanho_ = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    nativo_ = reinterpret_cast<std::intptr_t>(h.liberar());
    return {};
}

void ArquivoRetido::fechar() {
    if (nativo_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(nativo_));
    nativo_ = -1;
    caminho_.clear();
    tamanho_ = 0;
}

std::error_code ArquivoRetido::copiarPara(const std::string& destino) const {
    if (!aberto()) return std::make_error_code(std::errc::bad_file_descriptor);
    return copiar(caminho_, destino);
}

ExameImagem examinarImagem(const ArquivoRetido& arquivo) {
    // Held sharing only reads, the file under its name is the one that was opened.
    if (!arquivo.aberto()) return {};
    return examinarImagemArquivo(arquivo.caminho());
}

std::error_code gravar(const std::string& caminho, const std::string& conteudo) {
    return trocarPorTemporario(caminho, [&](HANDLE saida) -> std::error_code {
        if (!escreverTudo(saida, conteudo.data(), conteudo.size())) return erroAtual();
        return {};
    });
}

std::error_code acrescentar(const std::string& caminho, const std::string& conteudo) {
    // Opened as the link itself, so that a link at the name is seen and refused.
    Handle h(::CreateFileW(largo(caminho).c_str(), FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.valido()) return erroAtual();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h.get(), &info)) return erroAtual();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return erroDe(ERROR_CANT_ACCESS_FILE);
    if (!escreverTudo(h.get(), conteudo.data(), conteudo.size())) return erroAtual();
    return {};
}

namespace {

/// The process that made a temporary file, by the id its name carries, still runs. A name
/// without one is nobody's.
bool donoVivo(const std::string& nome) {
    const std::size_t fimId = nome.find_last_of('-');
    if (fimId == std::string::npos || fimId == 0) return false;
    const std::size_t inicioId = nome.find_last_of('-', fimId - 1);
    if (inicioId == std::string::npos) return false;
    const std::string id = nome.substr(inicioId + 1, fimId - inicioId - 1);
    if (id.empty() || id.size() > 10 || id.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const DWORD pid = static_cast<DWORD>(std::stoul(id));
    if (pid == ::GetCurrentProcessId()) return true;
    const Handle processo(::OpenProcess(SYNCHRONIZE, FALSE, pid));
    return processo.valido() && ::WaitForSingleObject(processo.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace

std::vector<std::string> limparTemporarios(const std::string& pasta) {
    std::vector<std::string> removidos;
    const std::string onde = pasta.empty() ? pastaAtual() : pasta;
    for (const std::string& nome : listar(onde, std::string(kPrefixoTemporario) + "*")) {
        // A live copy keeps its file open without sharing its deletion, and its maker's id is
        // in its name; only a file nobody is writing any more goes.
        if (donoVivo(nome)) continue;
        const std::string caminho = juntar(onde, nome);
        if (ehPasta(atributos(caminho))) continue;
        if (::DeleteFileW(largo(caminho).c_str())) removidos.push_back(nome);
    }
    return removidos;
}

bool sincronizarPasta(const std::string& pasta) {
    // The swap is written through by the system (the replace and the move are flushed with the
    // file); a folder has nothing of its own to flush here.
    return existePasta(pasta.empty() ? pastaAtual() : pasta);
}

bool sincronizarArquivo(const std::string& caminho) {
    // The system flushes only through a handle that may write; others may go on reading it.
    Handle h(::CreateFileW(largo(caminho).c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return h.valido() && ::FlushFileBuffers(h.get());
}

void iniciarGravacao(int /*descritor*/, std::int64_t /*inicio*/, std::int64_t /*tamanho*/) {
    // A hint the system has no call for: the flush at the end does the work.
}

std::error_code criarPasta(const std::string& caminho) {
    if (!::CreateDirectoryW(largo(caminho).c_str(), nullptr)) return erroAtual();
    return {};
}

std::string pastaAtual() {
    const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return {};
    std::wstring buf(n, L'\0');
    const DWORD lidos = ::GetCurrentDirectoryW(n, buf.data());
    if (lidos == 0 || lidos >= n) return {};
    buf.resize(lidos);
    return estreito(buf);
}

std::error_code mudarPastaAtual(const std::string& caminho) {
    if (!::SetCurrentDirectoryW(largo(caminho).c_str())) return erroAtual();
    return {};
}

std::vector<std::string> listar(const std::string& pasta, const std::string& padrao) {
    std::vector<std::string> nomes;
    const std::string busca = juntar(pasta.empty() ? "." : pasta, padrao);
    WIN32_FIND_DATAW dados{};
    // The system's own matching, without the short 8.3 names that would let "*.DLL" find more.
    HANDLE h = ::FindFirstFileExW(largo(busca).c_str(), FindExInfoBasic, &dados,
                                  FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return nomes;
    do {
        const std::string nome = estreito(dados.cFileName, wcslen(dados.cFileName));
        if (nome != "." && nome != "..") nomes.push_back(nome);
    } while (::FindNextFileW(h, &dados));
    ::FindClose(h);
    return nomes;
}

std::vector<std::string> comandoElevado(const std::string& programa,
                                        const std::vector<std::string>& argumentos,
                                        const std::string& /*pasta*/, bool /*direto*/) {
    // The system asks for the rights itself (the "runas" verb): the program goes first, as is.
    std::vector<std::string> comando{programa};
    comando.insert(comando.end(), argumentos.begin(), argumentos.end());
    return comando;
}

std::error_code conferirInicio(const std::string& programa, bool /*direto*/) {
    Handle h = abrirLeitura(programa, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    if (!h.valido()) return erroAtual();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h.get(), &info)) return erroAtual();
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT) ||
        ::GetFileType(h.get()) != FILE_TYPE_DISK)
        return Impedimento::naoArquivoComum;
    // The system starts only its own image format, which opens with "MZ".
    char cabecalho[2] = {};
    DWORD lidos = 0;
    if (!::ReadFile(h.get(), cabecalho, sizeof cabecalho, &lidos, nullptr)) return erroAtual();
    if (lidos != 2 || cabecalho[0] != 'M' || cabecalho[1] != 'Z')
        return Impedimento::formatoDesconhecido;
    return {};
}

std::error_code iniciarElevado(const std::string& programa,
                               const std::vector<std::string>& argumentos, const std::string& pasta,
                               int& pid) {
    pid = -1;
    if (std::error_code c = conferirInicio(programa, false)) return c;
    const std::wstring arquivo = largo(programa), parametros = largo(linhaDeParametros(argumentos)),
                       diretorio = largo(pasta);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The process handle is kept so that the run can wait for the package to end.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = arquivo.c_str();
    info.lpParameters = parametros.empty() ? nullptr : parametros.c_str();
    info.lpDirectory = diretorio.empty() ? nullptr : diretorio.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info))
        return ::GetLastError() == ERROR_CANCELLED ? Impedimento::elevacaoRecusada : erroAtual();
    if (!info.hProcess) return std::make_error_code(std::errc::no_child_process);
    pid = processos().guardar(info.hProcess);
    return {};
}

std::error_code iniciar(const std::string& programa, const std::vector<std::string>& argumentos,
                        const std::string& pasta, int& pid) {
    pid = -1;
    if (std::error_code c = conferirInicio(programa, true)) return c;
    std::vector<std::string> comando{programa};
    comando.insert(comando.end(), argumentos.begin(), argumentos.end());
    std::wstring linha = largo(linhaDeParametros(comando));
    const std::wstring aplicativo = largo(programa), diretorio = largo(pasta);
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION processo{};
    // The program is named apart from its command line, so no search path decides what runs.
    if (!::CreateProcessW(aplicativo.c_str(), linha.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          diretorio.empty() ? nullptr : diretorio.c_str(), &inicio, &processo))
        return erroAtual();
    ::CloseHandle(processo.hThread);
    pid = processos().guardar(processo.hProcess);
    return {};
}

bool processoTerminou(int pid, int* codigo) {
    if (codigo) *codigo = kSaidaDesconhecida;
    if (pid <= 0) return true;
    return processos().terminou(pid, codigo);
}

bool temDireitosDeAdministrador() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    const Handle dono(token);
    TOKEN_ELEVATION elevacao{};
    DWORD tamanho = 0;
    return ::GetTokenInformation(token, TokenElevation, &elevacao, sizeof elevacao, &tamanho) &&
           elevacao.TokenIsElevated != 0;
}

bool elevacaoRecusada(int /*codigo*/) {
    // A refused consent stops the start itself (ERROR_CANCELLED): once the package runs, its
    // status is its own.
    return false;
}

std::vector<EntradaCache> listarCacheUrl(const std::string& /*pastaCache*/) {
    // The system keeps the cache: the folder setting only stands for it elsewhere.
    std::vector<EntradaCache> entradas;
    std::vector<unsigned char> buffer(4096);
    DWORD tamanho = static_cast<DWORD>(buffer.size());
    auto entrada = [&]() { return reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.data()); };
    HANDLE busca = ::FindFirstUrlCacheEntryW(nullptr, entrada(), &tamanho);
    if (!busca && ::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        buffer.resize(tamanho);
        busca = ::FindFirstUrlCacheEntryW(nullptr, entrada(), &tamanho);
    }
    if (!busca) return entradas;
    for (;;) {
        const INTERNET_CACHE_ENTRY_INFOW* e = entrada();
        EntradaCache r;
        if (e->lpszSourceUrlName)
            r.url = estreito(e->lpszSourceUrlName, wcslen(e->lpszSourceUrlName));
        if (e->lpszLocalFileName)
            r.arquivoLocal = estreito(e->lpszLocalFileName, wcslen(e->lpszLocalFileName));
        r.tipo = e->CacheEntryType;
        entradas.push_back(std::move(r));
        tamanho = static_cast<DWORD>(buffer.size());
        if (::FindNextUrlCacheEntryW(busca, entrada(), &tamanho)) continue;
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        buffer.resize(tamanho);
        if (!::FindNextUrlCacheEntryW(busca, entrada(), &tamanho)) break;
    }
    ::FindCloseUrlCache(busca);
    return entradas;
}

bool excluirEntradaCache(const std::string& /*pastaCache*/, const std::string& url) {
    return !url.empty() && ::DeleteUrlCacheEntryW(largo(url).c_str()) != 0;
}

}  // namespace vvz::plataforma
