#pragma once
// The golden table of the private-profile functions (tests/data/ini/referencia.tsv, made with the
// system's own functions by tools/ini-referencia): one row per call, with the file before, the
// call, its result and the file after. Plain C++, read the same by every build's tests.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vvz::teste {

/// One row of the table; the fields the operation does not use are empty.
struct LinhaPerfil {
    using Texto = std::optional<std::string>;
    std::string id, operacao;
    Texto antes, secao, chave, terceiro;
    std::uint32_t tamanho = 0;
    std::uint32_t retorno = 0;
    std::string buffer;
    Texto depois;
};

/// "NULL", or a quoted text with the C escapes the table generator writes.
inline LinhaPerfil::Texto desfazerEscape(const std::string& campo) {
    if (campo == "NULL") return std::nullopt;
    std::string r;
    for (std::size_t i = 1; i + 1 < campo.size(); ++i) {
        if (campo[i] != '\\') {
            r += campo[i];
            continue;
        }
        const char c = campo[++i];
        if (c == 'r')
            r += '\r';
        else if (c == 'n')
            r += '\n';
        else if (c == 't')
            r += '\t';
        else if (c == '0')
            r += '\0';
        else if (c == 'x') {
            r += static_cast<char>(std::stoi(campo.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            r += c;
    }
    return r;
}

inline std::vector<std::string> camposPerfil(const std::string& linha) {
    std::vector<std::string> r(1);
    for (char c : linha) {
        if (c == '\t')
            r.emplace_back();
        else
            r.back() += c;
    }
    return r;
}

/// The rows of the table file; a malformed line goes to `malformadas`.
inline std::vector<LinhaPerfil> lerTabelaPerfil(const std::string& arquivo,
                                                std::vector<std::string>& malformadas) {
    std::ifstream f(arquivo, std::ios::binary);
    std::vector<LinhaPerfil> tabela;
    std::string texto;
    while (std::getline(f, texto)) {
        if (!texto.empty() && texto.back() == '\r') texto.pop_back();
        if (texto.empty() || texto.front() == '#') continue;
        const std::vector<std::string> c = camposPerfil(texto);
        if (c.size() != 10) {
            malformadas.push_back(texto);
            continue;
        }
        LinhaPerfil l;
        l.id = c[0];
        l.operacao = c[1];
        l.antes = desfazerEscape(c[2]);
        l.secao = desfazerEscape(c[3]);
        l.chave = desfazerEscape(c[4]);
        l.terceiro = l.operacao == "inteiro" ? LinhaPerfil::Texto(c[5]) : desfazerEscape(c[5]);
        if (c[6] != "-") l.tamanho = static_cast<std::uint32_t>(std::stoul(c[6]));
        l.retorno = static_cast<std::uint32_t>(std::stoul(c[7]));
        if (c[8] != "-") l.buffer = *desfazerEscape(c[8]);
        l.depois = desfazerEscape(c[9]);
        tabela.push_back(std::move(l));
    }
    return tabela;
}

}  // namespace vvz::teste
