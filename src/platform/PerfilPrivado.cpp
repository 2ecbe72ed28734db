// Private-profile files. The file is parsed whole into sections of lines, each line kept as a
// name and an optional value, as the home platform keeps it, so that a rewrite gives back what
// that platform writes: names as spelled, comments and other lines without "=" in their place,
// blanks around names and values dropped. Nothing in the content is trusted: any byte sequence
// parses, and lookups only read what the parse stored.

#include "PerfilPrivado.h"

#include "Plataforma.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

namespace vvz::plataforma {

namespace {

/// One line of a section: "nome=valor", or a line without "=" (a comment, a bare word), which
/// has no value.
struct Linha {
    std::string nome;
    std::optional<std::string> valor;
};

struct Secao {
    std::string nome;  ///< "" for the lines before the first section header
    std::vector<Linha> linhas;
};

struct Perfil {
    bool marcaUtf8 = false;
    std::vector<Secao> secoes;  ///< the first is always the nameless one
};

constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";

/// The home platform's blanks in these files: the ASCII controls from tab to CR, the space and
/// ^Z (an old end-of-file mark).
bool branco(char c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x1a || c == ' ';
}

std::string_view aparar(std::string_view t) {
    while (!t.empty() && branco(t.front())) t.remove_prefix(1);
    while (!t.empty() && branco(t.back())) t.remove_suffix(1);
    return t;
}

/// Names and values end at a NUL byte, as the C strings that hold them on the home platform.
std::string ateNulo(std::string_view t) {
    return std::string(t.substr(0, t.find('\0')));
}

/// A name or value of the file: cut at a NUL, then without the blanks around it, so that what
/// is written back reads back the same (the home platform trims first, keeping blanks before a
/// NUL: only a file with NUL bytes sees the difference).
std::string limpo(std::string_view t) {
    return std::string(aparar(t.substr(0, t.find('\0'))));
}

bool ehFimDeLinha(char c) {
    return c == '\n' || c == '\r';
}

Perfil analisar(std::string_view conteudo) {
    Perfil perfil;
    if (conteudo.starts_with(kMarcaUtf8)) {
        perfil.marcaUtf8 = true;
        conteudo.remove_prefix(kMarcaUtf8.size());
    }
    perfil.secoes.push_back({});
    std::size_t i = 0;
    while (i < conteudo.size()) {
        const std::size_t inicio = i;
        while (i < conteudo.size() && !ehFimDeLinha(conteudo[i])) ++i;
        std::string_view linha = aparar(conteudo.substr(inicio, i - inicio));
        while (i < conteudo.size() && ehFimDeLinha(conteudo[i])) ++i;
        if (linha.empty()) continue;

        if (linha.front() == '[') {
            const std::size_t fecha = linha.rfind(']');
            if (fecha != std::string_view::npos) {
                perfil.secoes.push_back({limpo(linha.substr(1, fecha - 1)), {}});
                continue;
            }
        }
        Linha l;
        const std::size_t igual = linha.find('=');
        if (igual == std::string_view::npos) {
            l.nome = limpo(linha);
            // Nothing before a NUL: a blank line, which is not kept.
            if (l.nome.empty()) continue;
        } else {
            l.nome = limpo(linha.substr(0, igual));
            l.valor = limpo(linha.substr(igual + 1));
        }
        perfil.secoes.back().linhas.push_back(std::move(l));
    }
    return perfil;
}

std::string serializar(const Perfil& perfil) {
    std::string saida;
    if (perfil.marcaUtf8) saida += kMarcaUtf8;
    for (const Secao& s : perfil.secoes) {
        if (!s.nome.empty()) saida += "[" + s.nome + "]\r\n";
        for (const Linha& l : s.linhas) {
            saida += l.nome;
            if (l.valor) saida += "=" + *l.valor;
            saida += "\r\n";
        }
    }
    return saida;
}

/// Names as a caller gives them: blanks around them do not count.
std::string nomeDado(const std::string& nome) {
    return limpo(nome);
}

/// A new section or key takes the caller's name without the blanks before it; the home platform
/// keeps those after it, which a later reading drops again.
std::string nomeNovo(const std::string& nome) {
    std::string_view n = nome;
    while (!n.empty() && branco(n.front())) n.remove_prefix(1);
    return ateNulo(n);
}

Secao* acharSecao(Perfil& perfil, const std::string& nome) {
    const std::string procurado = nomeDado(nome);
    for (Secao& s : perfil.secoes)
        if (mesmoNome(s.nome, procurado)) return &s;
    return nullptr;
}

Linha* acharLinha(Secao& secao, const std::string& nome) {
    const std::string procurado = nomeDado(nome);
    for (Linha& l : secao.linhas)
        if (mesmoNome(l.nome, procurado)) return &l;
    return nullptr;
}

/// A value or a default as the buffer receives it: one pair of surrounding quotes (single or
/// double) dropped, cut to fit with its NUL. The home platform drops the closing quote as the
/// last character of what it copied, so a value that only just fits loses its last letter too.
std::string copiarValor(std::string_view valor, std::uint32_t tamanho) {
    bool aspas = false;
    if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') &&
        valor.back() == valor.front()) {
        aspas = true;
        valor.remove_prefix(1);
    }
    std::string r(valor.substr(0, std::min<std::size_t>(valor.size(), tamanho - 1)));
    if (aspas && tamanho >= valor.size() && !r.empty()) r.pop_back();
    return r;
}

/// Names each followed by a NUL, in a buffer of `tamanho`; a list that does not fit ends with
/// the cut name and two NULs, its count tamanho - 2.
std::string listar(const std::vector<std::string>& nomes, std::uint32_t tamanho) {
    if (tamanho <= 1) return {};
    std::string r;
    std::size_t livre = tamanho - 1;
    for (const std::string& n : nomes) {
        if (n.size() + 1 >= livre) {
            r += n.substr(0, livre - 1);
            r += '\0';
            r.resize(tamanho - 2);
            return r;
        }
        r += n;
        r += '\0';
        livre -= n.size() + 1;
    }
    return r;
}

std::string semBrancosAoFim(const std::string& padrao) {
    std::size_t fim = padrao.size();
    while (fim > 1 && padrao[fim - 1] == ' ') --fim;
    return padrao.substr(0, fim);
}

std::string lerAnalisado(Perfil& perfil, const NomePerfil& secao, const NomePerfil& chave,
                         const std::string& padrao, std::uint32_t tamanho) {
    if (tamanho == 0) return {};
    if (!secao) {
        std::vector<std::string> nomes;
        for (const Secao& s : perfil.secoes)
            if (!s.nome.empty()) nomes.push_back(s.nome);
        return listar(nomes, tamanho);
    }
    Secao* s = acharSecao(perfil, *secao);
    if (chave) {
        Linha* l = s ? acharLinha(*s, *chave) : nullptr;
        return copiarValor(l && l->valor ? *l->valor : padrao, tamanho);
    }
    std::vector<std::string> nomes;
    if (s)
        for (const Linha& l : s->linhas)
            if (l.valor && !l.nome.starts_with(';')) nomes.push_back(l.nome);
    // A list that starts with a NUL (no key, or a first key without a name) counts as empty.
    std::string r = listar(nomes, tamanho);
    return r.empty() || r.front() == '\0' ? copiarValor(padrao, tamanho) : r;
}

#ifndef _WIN32
enum class Leitura { lido, ausente, falhou };

Leitura lerArquivo(const std::string& caminho, std::string& conteudo) {
    std::error_code erro;
    const auto estado = std::filesystem::status(caminho, erro);
    if (estado.type() == std::filesystem::file_type::not_found) return Leitura::ausente;
    if (erro || estado.type() != std::filesystem::file_type::regular) return Leitura::falhou;
    std::ifstream f(caminho, std::ios::binary);
    if (!f) return Leitura::falhou;
    conteudo.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return f.bad() ? Leitura::falhou : Leitura::lido;
}

#endif

}  // namespace

std::string lerTextoPerfilDe(const std::string& conteudo, const NomePerfil& secao,
                             const NomePerfil& chave, const NomePerfil& padrao,
                             std::uint32_t tamanho) {
    Perfil perfil = analisar(conteudo);
    return lerAnalisado(perfil, secao, chave,
                        padrao ? semBrancosAoFim(ateNulo(*padrao)) : std::string(), tamanho);
}

#ifndef _WIN32
std::string lerTextoPerfil(const NomePerfil& secao, const NomePerfil& chave,
                           const NomePerfil& padrao, std::uint32_t tamanho,
                           const std::string& arquivo) {
    std::string conteudo;
    if (lerArquivo(resolverNome(arquivo), conteudo) == Leitura::falhou) {
        // A file that is there but cannot be read gives the default as it is, quotes and all.
        if (tamanho == 0 || !padrao) return {};
        const std::string p = semBrancosAoFim(ateNulo(*padrao));
        return p.substr(0, std::min<std::size_t>(p.size(), tamanho - 1));
    }
    return lerTextoPerfilDe(conteudo, secao, chave, padrao, tamanho);
}
#endif

namespace {

/// The home platform's reading of an integer: blanks, a sign, a "0x", "0o" or "0b" prefix, then
/// the digits that lead, wrapping around 32 bits.
std::uint32_t converterInteiro(const std::string& texto) {
    std::size_t i = 0;
    while (i < texto.size() && static_cast<unsigned char>(texto[i]) <= ' ') ++i;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) negativo = texto[i++] == '-';
    std::uint32_t base = 10;
    if (i + 1 < texto.size() && texto[i] == '0') {
        const char prefixo = texto[i + 1];
        base = prefixo == 'x' ? 16 : prefixo == 'o' ? 8 : prefixo == 'b' ? 2 : 10;
        if (base != 10) i += 2;
    }
    std::uint32_t total = 0;
    for (; i < texto.size(); ++i) {
        const char c = texto[i];
        std::uint32_t digito = 99;
        if (c >= '0' && c <= '9')
            digito = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'z')
            digito = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'Z')
            digito = static_cast<std::uint32_t>(c - 'A' + 10);
        if (digito >= base) break;
        total = total * base + digito;
    }
    return negativo ? 0u - total : total;
}

// The home platform reads the value into a buffer of 30 characters first.
constexpr std::uint32_t kTamanhoInteiro = 30;

}  // namespace

#ifndef _WIN32
std::uint32_t lerInteiroPerfil(const std::string& secao, const std::string& chave,
                               std::int32_t padrao, const std::string& arquivo) {
    const std::string texto = lerTextoPerfil(secao, chave, std::string(), kTamanhoInteiro, arquivo);
    return texto.empty() ? static_cast<std::uint32_t>(padrao) : converterInteiro(texto);
}
#endif

std::uint32_t lerInteiroPerfilDe(const std::string& conteudo, const std::string& secao,
                                 const std::string& chave, std::int32_t padrao) {
    const std::string texto =
        lerTextoPerfilDe(conteudo, secao, chave, std::string(), kTamanhoInteiro);
    return texto.empty() ? static_cast<std::uint32_t>(padrao) : converterInteiro(texto);
}

std::optional<std::string> gravarTextoPerfilEm(const std::string& conteudo, const NomePerfil& secao,
                                               const NomePerfil& chave, const NomePerfil& valor) {
    if (!secao) return std::nullopt;
    Perfil perfil = analisar(conteudo);
    Secao* s = acharSecao(perfil, *secao);
    if (!chave) {
        if (!s) return std::nullopt;
        perfil.secoes.erase(perfil.secoes.begin() + (s - perfil.secoes.data()));
        return serializar(perfil);
    }
    Linha* l = s ? acharLinha(*s, *chave) : nullptr;
    if (!valor) {
        if (!l) return std::nullopt;
        s->linhas.erase(s->linhas.begin() + (l - s->linhas.data()));
        return serializar(perfil);
    }
    std::string_view novo = *valor;
    while (!novo.empty() && branco(novo.front())) novo.remove_prefix(1);
    const std::string v = ateNulo(novo);
    if (l && l->valor == v) return std::nullopt;
    if (!s) {
        perfil.secoes.push_back({nomeNovo(*secao), {}});
        s = &perfil.secoes.back();
    }
    if (l) {
        l->valor = v;
    } else {
        s->linhas.push_back({nomeNovo(*chave), v});
    }
    return serializar(perfil);
}

#ifndef _WIN32
bool gravarTextoPerfil(const NomePerfil& secao, const NomePerfil& chave, const NomePerfil& valor,
                       const std::string& arquivo) {
    if (!secao) return false;
    const std::string real = resolverNome(arquivo);
    std::string conteudo;
    if (lerArquivo(real, conteudo) == Leitura::falhou) return false;
    const std::optional<std::string> novo = gravarTextoPerfilEm(conteudo, secao, chave, valor);
    return !novo || !gravar(real, *novo);
}
#endif

}  // namespace vvz::plataforma
