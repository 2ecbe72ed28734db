// Lock files on Windows: a lock on the file's first byte, which belongs to one handle, so two
// connections of one process exclude each other as two processes do. The system drops it when
// the handle closes or its process ends, however it ends.

#include "Bloqueio.h"

#include <windows.h>

#include <vector>

namespace vvz::plataforma {

namespace {

/// The byte that is locked: any one would do, as long as every holder locks the same.
constexpr DWORD kByteDoBloqueio = 0;

HANDLE handleDe(std::intptr_t descritor) {
    return reinterpret_cast<HANDLE>(descritor);
}

std::wstring largo(const std::string& texto) {
    if (texto.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, texto.data(),
                                        static_cast<int>(texto.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring r(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), r.data(), n);
    return r;
}

bool travar(HANDLE h, bool exclusivo) {
    OVERLAPPED posicao{};
    posicao.Offset = kByteDoBloqueio;
    const DWORD modo = (exclusivo ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY;
    return ::LockFileEx(h, modo, 0, 1, 0, &posicao) != 0;
}

void destravar(HANDLE h) {
    OVERLAPPED posicao{};
    posicao.Offset = kByteDoBloqueio;
    ::UnlockFileEx(h, 0, 1, 0, &posicao);
}

/// The handle is on the file that has the name now (not one whose name was removed meanwhile).
bool temONome(HANDLE h, const std::wstring& caminho) {
    BY_HANDLE_FILE_INFORMATION aberto{}, nomeado{};
    if (!::GetFileInformationByHandle(h, &aberto)) return false;
    const HANDLE outro =
        ::CreateFileW(caminho.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (outro == INVALID_HANDLE_VALUE) return false;
    const bool mesmo = ::GetFileInformationByHandle(outro, &nomeado) &&
                       aberto.dwVolumeSerialNumber == nomeado.dwVolumeSerialNumber &&
                       aberto.nFileIndexHigh == nomeado.nFileIndexHigh &&
                       aberto.nFileIndexLow == nomeado.nFileIndexLow;
    ::CloseHandle(outro);
    return mesmo;
}

}  // namespace

ArquivoDeBloqueio::Resultado ArquivoDeBloqueio::obter(const std::string& caminho, Modo modo,
                                                      std::error_code& erro) {
    liberar();
    erro.clear();
    const std::wstring nome = largo(caminho);
    if (nome.empty()) {
        erro = std::make_error_code(std::errc::invalid_argument);
        return Resultado::falhou;
    }
    // The last holder removes the file while it holds it. Until its handle closes the name may
    // refuse opens (a removal pending), and an open that raced with it holds a file without the
    // name: either way, start again.
    for (int tentativa = 0; tentativa < 10; ++tentativa) {
        const HANDLE h = ::CreateFileW(nome.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD e = ::GetLastError();
            if (e == ERROR_ACCESS_DENIED && tentativa + 1 < 10) {
                ::Sleep(10);
                continue;
            }
            erro.assign(static_cast<int>(e), std::system_category());
            return Resultado::falhou;
        }
        if (!travar(h, modo == Modo::exclusivo)) {
            const DWORD e = ::GetLastError();
            ::CloseHandle(h);
            if (e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING) return Resultado::ocupado;
            erro.assign(static_cast<int>(e), std::system_category());
            return Resultado::falhou;
        }
        if (temONome(h, nome)) {
            descritor_ = reinterpret_cast<std::intptr_t>(h);
            caminho_ = caminho;
            return Resultado::obtido;
        }
        ::CloseHandle(h);
    }
    erro = std::make_error_code(std::errc::resource_unavailable_try_again);
    return Resultado::falhou;
}

void ArquivoDeBloqueio::liberar() {
    if (descritor_ < 0) return;
    const HANDLE h = handleDe(descritor_);
    // Nobody else holds it when it can be taken exclusively: then this very file is marked for
    // removal before the handle closes, so that nobody finds a lock file about to lose its last
    // holder, and a new file made under the name meanwhile is left alone.
    destravar(h);
    if (travar(h, true)) {
        FILE_DISPOSITION_INFO remover{};
        remover.DeleteFile = TRUE;
        ::SetFileInformationByHandle(h, FileDispositionInfo, &remover, sizeof remover);
        destravar(h);
    }
    ::CloseHandle(h);
    descritor_ = -1;
    caminho_.clear();
}

bool ArquivoDeBloqueio::descrever(const std::string& texto) {
    if (descritor_ < 0) return false;
    const HANDLE h = handleDe(descritor_);
    // The locked byte is the first: the text follows it, where others may read it.
    const std::string conteudo = "\n" + texto;
    LARGE_INTEGER inicio{};
    DWORD escritos = 0;
    return ::SetFilePointerEx(h, inicio, nullptr, FILE_BEGIN) && ::SetEndOfFile(h) &&
           ::WriteFile(h, conteudo.data(), static_cast<DWORD>(conteudo.size()), &escritos,
                       nullptr) &&
           escritos == conteudo.size();
}

std::string ArquivoDeBloqueio::lerDescricao(const std::string& caminho) {
    const HANDLE h = ::CreateFileW(largo(caminho).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::vector<char> bloco(4096);
    OVERLAPPED posicao{};
    posicao.Offset = kByteDoBloqueio + 1;
    DWORD lidos = 0;
    const bool lido =
        ::ReadFile(h, bloco.data(), static_cast<DWORD>(bloco.size()), &lidos, &posicao);
    ::CloseHandle(h);
    return lido ? std::string(bloco.data(), lidos) : std::string();
}

}  // namespace vvz::plataforma
