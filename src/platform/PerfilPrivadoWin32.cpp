// Private-profile files on Windows: the system's own functions. Names and values are the file's
// bytes, so the byte (ANSI) calls are used; only the path is text, given in the system's code
// page.

#include "PerfilPrivado.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace vvz::plataforma {

namespace {

/// The UTF-8 path in the system's code page; nothing when a character of it has no spelling
/// there (a stand-in character would name another file).
std::optional<std::string> caminhoAnsi(const std::string& caminho) {
    if (caminho.empty()) return std::string();
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, caminho.data(),
                                        static_cast<int>(caminho.size()), nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring largo(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, caminho.data(), static_cast<int>(caminho.size()),
                          largo.data(), n);
    BOOL substituiu = FALSE;
    const int m = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, largo.data(), n, nullptr, 0,
                                        nullptr, &substituiu);
    if (m <= 0 || substituiu) return std::nullopt;
    std::string r(static_cast<std::size_t>(m), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, largo.data(), n, r.data(), m, nullptr,
                          nullptr);
    return r;
}

const char* ou(const NomePerfil& nome) {
    return nome ? nome->c_str() : nullptr;
}

}  // namespace

std::string lerTextoPerfil(const NomePerfil& secao, const NomePerfil& chave,
                           const NomePerfil& padrao, std::uint32_t tamanho,
                           const std::string& arquivo) {
    const std::optional<std::string> caminho = caminhoAnsi(arquivo);
    if (tamanho == 0) return {};
    if (!caminho) {
        // A path the code page cannot spell is a file that does not open: the default as given,
        // without its trailing spaces.
        std::string p = padrao ? padrao->substr(0, padrao->find('\0')) : std::string();
        while (!p.empty() && p.back() == ' ') p.pop_back();
        return p.substr(0, std::min<std::size_t>(p.size(), tamanho - 1));
    }
    std::vector<char> buffer(tamanho, '\0');
    const DWORD n = ::GetPrivateProfileStringA(ou(secao), ou(chave), ou(padrao), buffer.data(),
                                               tamanho, caminho->c_str());
    return std::string(buffer.data(), std::min<std::size_t>(n, buffer.size()));
}

std::uint32_t lerInteiroPerfil(const std::string& secao, const std::string& chave,
                               std::int32_t padrao, const std::string& arquivo) {
    const std::optional<std::string> caminho = caminhoAnsi(arquivo);
    if (!caminho) return static_cast<std::uint32_t>(padrao);
    return ::GetPrivateProfileIntA(secao.c_str(), chave.c_str(), padrao, caminho->c_str());
}

bool gravarTextoPerfil(const NomePerfil& secao, const NomePerfil& chave, const NomePerfil& valor,
                       const std::string& arquivo) {
    const std::optional<std::string> caminho = caminhoAnsi(arquivo);
    if (!caminho || !secao) return false;
    return ::WritePrivateProfileStringA(secao->c_str(), ou(chave), ou(valor), caminho->c_str()) !=
           0;
}

}  // namespace vvz::plataforma
