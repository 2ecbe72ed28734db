#pragma once
// Real files in a temporary folder for the platform tests, in plain C++ so that the same tests
// build for every system the platform library is built for. Paths are UTF-8 text.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vvz::teste {

inline std::string utf8(const std::filesystem::path& caminho) {
    const std::u8string u = caminho.u8string();
    return std::string(u.begin(), u.end());
}

inline std::filesystem::path caminhoDe(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline void escrever(const std::string& arquivo, const std::string& conteudo) {
    std::ofstream f(caminhoDe(arquivo), std::ios::binary | std::ios::trunc);
    f << conteudo;
}

inline std::string ler(const std::string& arquivo) {
    std::ifstream f(caminhoDe(arquivo), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

/// The names in a folder, sorted, hidden ones included.
inline std::vector<std::string> entradas(const std::string& pasta) {
    std::vector<std::string> nomes;
    std::error_code erro;
    for (const auto& e : std::filesystem::directory_iterator(caminhoDe(pasta), erro))
        nomes.push_back(utf8(e.path().filename()));
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

/// A folder of its own under the system's temporary folder, removed with all it holds.
class PastaTemporaria {
public:
    PastaTemporaria() {
        std::random_device aleatorio;
        const auto base = std::filesystem::temp_directory_path();
        for (int tentativa = 0; tentativa < 100; ++tentativa) {
            caminho_ = base / ("vvz-teste-" + std::to_string(aleatorio()));
            if (std::filesystem::create_directory(caminho_)) return;
        }
    }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
    ~PastaTemporaria() {
        std::error_code erro;
        // Read-only entries would stop the removal on some systems.
        for (const auto& e : std::filesystem::recursive_directory_iterator(caminho_, erro))
            std::filesystem::permissions(
                e.path(), std::filesystem::perms::owner_write,
                std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, erro);
        std::filesystem::remove_all(caminho_, erro);
    }
    std::string caminho() const { return utf8(caminho_); }
    /// The entry's path in the folder; `nome` may hold '/' between folders.
    std::string em(const std::string& nome) const {
        return utf8((caminho_ / caminhoDe(nome)).make_preferred());
    }

private:
    std::filesystem::path caminho_;
};

/// Takes every write permission away, which on Windows is the read-only attribute.
inline void tornarSomenteLeitura(const std::string& arquivo) {
    std::filesystem::permissions(caminhoDe(arquivo),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
}

}  // namespace vvz::teste
