// What both sides of the operating-system seam share: names compared as the home platform
// compares them, and the reasons that keep a program from being started.

#include "Nomes.h"
#include "Plataforma.h"

#include <cstddef>

namespace vvz::plataforma {

namespace detalhe {

// Case folding for the comparison of names: ASCII and the Latin letters that shop folder names
// carry (Latin-1 and Latin Extended-A). Bytes that are not valid UTF-8 compare as themselves.
std::u32string dobrar(const std::string& s) {
    // Decodes UTF-8 by hand into code points, folding each as it goes; for example "É" (C3 89)
    // decodes to 0xC9 and the next step makes it 0xE9, "é".
    std::u32string r;
    r.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        char32_t c = p[i];
        std::size_t len = 1;
        // Lead bytes C0 and C1 are left out here, so they fall through to the stray-byte case
        // below.
        if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            c = ((c & 0x1F) << 6) | (p[i + 1] & 0x3F);
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 &&
                   (p[i + 2] & 0xC0) == 0x80) {
            c = ((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            len = 3;
        } else if (c >= 0xF0 && c <= 0xF4 && i + 3 < n && (p[i + 1] & 0xC0) == 0x80 &&
                   (p[i + 2] & 0xC0) == 0x80 && (p[i + 3] & 0xC0) == 0x80) {
            c = ((c & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) |
                (p[i + 3] & 0x3F);
            len = 4;
        } else if (c >= 0x80) {
            c = 0x110000 + c;  // a stray byte: outside Unicode, so it only equals itself
        }
        if (c >= 'A' && c <= 'Z') {
            c += 32;
        } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
            c += 32;
        } else if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
            // In these Latin Extended-A runs the capital is even and the small letter the next odd
            // value, so setting bit 0 folds: 0x100 Ā becomes 0x101 ā.
            c |= 1;
        } else if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
            // In these runs the capital is odd and the small letter follows it: 0x139 Ĺ becomes
            // 0x13A ĺ.
            if (c & 1) c += 1;
        } else if (c == 0x178) {
            c = 0xFF;
        }
        r.push_back(c);
        i += len;
    }
    return r;
}

// Glob matching with one backtrack point: '?' takes any one character, '*' any run. For "ab.txt"
// against "*.txt", the star takes nothing, then "a", then "ab", and the rest matches. An empty
// pattern matches only an empty name.
bool casa(const std::u32string& nome, const std::u32string& padrao) {
    std::size_t n = 0, p = 0, estrela = std::u32string::npos, volta = 0;
    while (n < nome.size()) {
        if (p < padrao.size() && (padrao[p] == U'?' || padrao[p] == nome[n])) {
            ++n;
            ++p;
        } else if (p < padrao.size() && padrao[p] == U'*') {
            estrela = p++;
            volta = n;
        } else if (estrela != std::u32string::npos) {
            // Retry with the last star taking one more character of the name.
            p = estrela + 1;
            n = ++volta;
        } else {
            return false;
        }
    }
    while (p < padrao.size() && padrao[p] == U'*') ++p;
    return p == padrao.size();
}

}  // namespace detalhe

namespace {

class CategoriaImpedimento : public std::error_category {
public:
    const char* name() const noexcept override { return "vvz.inicio"; }
    std::string message(int valor) const override {
        switch (static_cast<Impedimento>(valor)) {
            case Impedimento::naoArquivoComum:
                return "not a regular file";
            case Impedimento::formatoDesconhecido:
                return "not a program this system can execute";
            case Impedimento::interpretadorAusente:
                return "the script's interpreter is missing or cannot be executed";
            case Impedimento::semPermissao:
                return "no execute permission, and it cannot be given";
            case Impedimento::pastaSemExecucao:
                return "on a file system mounted without execution";
            case Impedimento::semElevacao:
                return "no elevation helper";
            case Impedimento::elevacaoRecusada:
                return "the administrator rights were refused";
        }
        // Reached for integers that name no enumerator.
        return "unknown impediment";
    }
};

}  // namespace

const std::error_category& categoriaImpedimento() {
    // A single instance, so every code made here carries the same category and such codes compare
    // equal.
    static const CategoriaImpedimento categoria;
    return categoria;
}

std::error_code make_error_code(Impedimento impedimento) {
    return {static_cast<int>(impedimento), categoriaImpedimento()};
}

bool mesmoNome(const std::string& a, const std::string& b) {
    // Whole folded strings must match, so a stray byte equals only the same stray byte.
    return detalhe::dobrar(a) == detalhe::dobrar(b);
}

bool casaPadrao(const std::string& nome, const std::string& padrao) {
    // Both sides are folded first, so the pattern's letters match either case.
    return detalhe::casa(detalhe::dobrar(nome), detalhe::dobrar(padrao));
}

}  // namespace vvz::plataforma
