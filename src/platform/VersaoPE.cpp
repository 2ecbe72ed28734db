// The version resource of PE files, and whether a file holds a whole image. Nothing read from
// the file is trusted: every offset, length and count is checked against the bytes that are
// there and against the block that holds it; sums of offsets and lengths are taken in 64 bits.
// Both questions share one walk of the headers, so they never disagree on where things lie.
// The walk follows fixed paths (type, name, language; then at most three keys deep), never a
// pointer chain of the file's choosing, so an offset that points back at its own directory
// cannot make it loop, and there is no recursion to run deep.

#include "Plataforma.h"
#include "VersaoPE.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vvz::plataforma {

namespace {

std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

/// Where the bytes come from. Whatever lies past limiteArquivoVersao does not exist for it,
/// except when asking whether something ends inside the file.
class Origem {
public:
    virtual ~Origem() = default;
    std::uint64_t tamanho() const { return tamanho_; }
    std::uint64_t tamanhoReal() const { return tamanhoReal_; }
    /// Copies the n bytes at the position; false when they are not all there.
    bool ler(std::uint64_t posicao, void* destino, std::size_t n) {
        if (posicao > tamanho_ || n > tamanho_ - posicao) return false;
        return n == 0 || copiar(posicao, destino, n);
    }
    /// A hint that the n bytes at the position are about to be read.
    virtual void precarregar(std::uint64_t /*posicao*/, std::uint64_t /*n*/) {}

protected:
    void definirTamanho(std::uint64_t tamanho) {
        tamanho_ = std::min(tamanho, limiteArquivoVersao);
        tamanhoReal_ = tamanho;
    }

private:
    virtual bool copiar(std::uint64_t posicao, void* destino, std::size_t n) = 0;
    std::uint64_t tamanho_ = 0;
    std::uint64_t tamanhoReal_ = 0;
};

class OrigemMemoria final : public Origem {
public:
    OrigemMemoria(const std::uint8_t* dados, std::size_t tamanho) : dados_(dados) {
        definirTamanho(dados ? tamanho : 0);
    }

private:
    bool copiar(std::uint64_t posicao, void* destino, std::size_t n) override {
        std::memcpy(destino, dados_ + posicao, n);
        return true;
    }
    const std::uint8_t* dados_;
};

#ifdef _WIN32
class OrigemArquivo final : public Origem {
public:
    explicit OrigemArquivo(const std::filesystem::path& caminho)
        : arquivo_(caminho, std::ios::binary) {
        std::error_code erro;
        const auto tamanho = std::filesystem::file_size(caminho, erro);
        if (!erro && arquivo_) definirTamanho(tamanho);
    }

private:
    bool copiar(std::uint64_t posicao, void* destino, std::size_t n) override {
        arquivo_.clear();
        arquivo_.seekg(static_cast<std::streamoff>(posicao));
        arquivo_.read(static_cast<char*>(destino), static_cast<std::streamsize>(n));
        return arquivo_ && static_cast<std::size_t>(arquivo_.gcount()) == n;
    }
    std::ifstream arquivo_;
};
#else
/// An open descriptor read by position only (its offset is never moved). Reads go through two
/// windows: the file's first bytes, which hold every header, and the last stretch asked for,
/// which the walk sets to the whole resource section, so a usual file costs two reads.
class OrigemDescritor final : public Origem {
public:
    OrigemDescritor(int descritor, std::uint64_t tamanho) : fd_(descritor) {
        definirTamanho(descritor >= 0 ? tamanho : 0);
    }
    void precarregar(std::uint64_t posicao, std::uint64_t n) override {
        if (posicao >= tamanho()) return;
        const auto querido = static_cast<std::size_t>(
            std::min<std::uint64_t>({n, tamanho() - posicao, kMaiorJanela}));
        if (dentro(janela_, posicao, querido) || (carregado_ && dentro(inicio_, posicao, querido)))
            return;
        carregar(janela_, posicao, querido);
    }

private:
    struct Janela {
        std::uint64_t inicio = 0;
        std::vector<std::uint8_t> bytes;
    };
    static constexpr std::uint64_t kInicio = 4096;
    static constexpr std::uint64_t kJanelaMinima = 64 * 1024;
    static constexpr std::uint64_t kMaiorJanela = 4 * 1024 * 1024;

    static bool dentro(const Janela& j, std::uint64_t posicao, std::size_t n) {
        return posicao >= j.inicio && posicao - j.inicio <= j.bytes.size() &&
               n <= j.bytes.size() - (posicao - j.inicio);
    }
    /// Fills the window with the n bytes at the position (fewer when the file is shorter).
    bool carregar(Janela& j, std::uint64_t posicao, std::size_t n) {
        j.inicio = posicao;
        j.bytes.resize(n);
        std::size_t lidos = 0;
        while (lidos < n) {
            const ssize_t r = ::pread(fd_, j.bytes.data() + lidos, n - lidos,
                                      static_cast<off_t>(posicao + lidos));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            lidos += static_cast<std::size_t>(r);
        }
        j.bytes.resize(lidos);
        return lidos > 0;
    }
    bool copiar(std::uint64_t posicao, void* destino, std::size_t n) override {
        if (!carregado_) {
            carregado_ = true;
            carregar(inicio_, 0, static_cast<std::size_t>(std::min(kInicio, tamanho())));
        }
        Janela* j = dentro(inicio_, posicao, n) ? &inicio_ : nullptr;
        if (!j && dentro(janela_, posicao, n)) j = &janela_;
        if (!j) {
            const std::uint64_t querido = std::max<std::uint64_t>(n, kJanelaMinima);
            carregar(janela_, posicao,
                     static_cast<std::size_t>(std::min(querido, tamanho() - posicao)));
            if (!dentro(janela_, posicao, n)) return false;
            j = &janela_;
        }
        std::memcpy(destino, j->bytes.data() + (posicao - j->inicio), n);
        return true;
    }
    int fd_;
    bool carregado_ = false;
    Janela inicio_, janela_;
};
#endif

struct Secao {
    std::uint32_t enderecoVirtual;
    std::uint32_t tamanhoVirtual;
    std::uint32_t tamanhoNoArquivo;
    std::uint32_t posicaoNoArquivo;
};

struct Imagem {
    std::uint32_t rvaRecursos = 0;
    // Data directory 4 holds a position in the file, not an RVA: it is never mapped.
    std::uint32_t posicaoCertificados = 0;
    std::uint32_t tamanhoCertificados = 0;
    std::vector<Secao> secoes;
};

/// The headers as far as they could be read, and the first fault in them. The image is there
/// once its optional header is: the version reader makes do with the whole entries of a section
/// table cut short, which the examination counts as a fault.
struct Cabecalhos {
    FalhaImagem falha = FalhaImagem::naoEPE;
    std::optional<Imagem> imagem;
};

/// Where an RVA lies in the file, and how many bytes from there the file holds for it.
struct Trecho {
    std::uint64_t posicao;
    std::uint64_t disponivel;
};

Cabecalhos lerCabecalhos(Origem& origem) {
    Cabecalhos cabecalhos;
    std::uint8_t dos[64];
    if (!origem.ler(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return cabecalhos;
    const std::uint64_t pe = le32(dos + 0x3C);
    std::uint8_t assinatura[4];
    if (!origem.ler(pe, assinatura, sizeof assinatura) ||
        std::memcmp(assinatura, "PE\0\0", 4) != 0) {
        return cabecalhos;
    }

    // From here on the file says it is an image: whatever is missing was cut or spoilt.
    cabecalhos.falha = FalhaImagem::cabecalhoIlegivel;
    std::uint8_t arquivo[20];
    if (!origem.ler(pe + 4, arquivo, sizeof arquivo)) return cabecalhos;
    const std::uint16_t numeroSecoes = le16(arquivo + 2);
    const std::uint16_t tamanhoOpcional = le16(arquivo + 16);

    // Only the optional header's magic and data directories up to the certificates' matter.
    std::uint8_t opcional[152] = {};
    const std::size_t lidos = std::min<std::size_t>(tamanhoOpcional, sizeof opcional);
    if (lidos < 2 || !origem.ler(pe + 24, opcional, lidos)) return cabecalhos;
    std::size_t posQuantidade = 0;
    switch (le16(opcional)) {
        case 0x10B:
            posQuantidade = 92;
            break;  // PE32
        case 0x20B:
            posQuantidade = 108;
            break;  // PE32+
        default:
            return cabecalhos;
    }
    // A directory exists only when the count names it and the header holds it.
    const auto diretorio = [&](std::size_t n) -> const std::uint8_t* {
        const std::size_t pos = posQuantidade + 4 + n * 8;
        if (lidos < pos + 8 || le32(opcional + posQuantidade) <= n) return nullptr;
        return opcional + pos;
    };
    Imagem imagem;
    if (const std::uint8_t* d = diretorio(2)) imagem.rvaRecursos = le32(d);
    if (const std::uint8_t* d = diretorio(4)) {
        imagem.posicaoCertificados = le32(d);
        imagem.tamanhoCertificados = le32(d + 4);
    }
    // A header too short for its own fields would have the section table start inside them.
    const bool opcionalCoerente = tamanhoOpcional >= posQuantidade + 4;

    // A table cut short by the end of the file keeps the entries that are whole.
    const std::uint64_t posSecoes = pe + 24 + tamanhoOpcional;
    const std::size_t cabem = posSecoes >= origem.tamanho()
                                  ? 0
                                  : static_cast<std::size_t>(std::min<std::uint64_t>(
                                        numeroSecoes, (origem.tamanho() - posSecoes) / 40));
    std::vector<std::uint8_t> tabela(cabem * 40);
    const bool tabelaLida = origem.ler(posSecoes, tabela.data(), tabela.size());
    for (std::size_t i = 0; tabelaLida && i < cabem; ++i) {
        const std::uint8_t* s = tabela.data() + i * 40;
        imagem.secoes.push_back({le32(s + 12), le32(s + 8), le32(s + 16), le32(s + 20)});
    }
    if (opcionalCoerente && tabelaLida && cabem == numeroSecoes)
        cabecalhos.falha = FalhaImagem::nenhuma;
    cabecalhos.imagem = std::move(imagem);
    return cabecalhos;
}

std::optional<Trecho> mapear(const Origem& origem, const Imagem& imagem, std::uint64_t rva) {
    for (const Secao& s : imagem.secoes) {
        if (rva < s.enderecoVirtual) continue;
        const std::uint64_t desloc = rva - s.enderecoVirtual;
        const std::uint64_t extensao = s.tamanhoVirtual ? s.tamanhoVirtual : s.tamanhoNoArquivo;
        if (desloc >= extensao) continue;
        // Past the section's raw data the image holds zeros that the file does not have.
        if (desloc >= s.tamanhoNoArquivo) return {};
        const std::uint64_t posicao = s.posicaoNoArquivo + desloc;
        if (posicao >= origem.tamanho()) return {};
        return Trecho{posicao, std::min<std::uint64_t>(s.tamanhoNoArquivo - desloc,
                                                       origem.tamanho() - posicao)};
    }
    return {};
}

constexpr std::uint32_t bitDiretorio = 0x80000000u;

struct EntradaRecurso {
    std::uint32_t nome;
    std::uint32_t alvo;
    bool temId(std::uint32_t id) const { return (nome & bitDiretorio) == 0 && nome == id; }
    bool ehDiretorio() const { return (alvo & bitDiretorio) != 0; }
    std::uint32_t deslocamento() const { return alvo & ~bitDiretorio; }
};

/// The entries of the resource directory at that offset from the tree's root. A count larger
/// than what the section holds is cut to the entries that are there.
std::vector<EntradaRecurso> lerDiretorio(Origem& origem, const Imagem& imagem,
                                         std::uint32_t deslocamento) {
    const auto trecho = mapear(origem, imagem, std::uint64_t{imagem.rvaRecursos} + deslocamento);
    std::uint8_t cabecalho[16];
    if (!trecho || trecho->disponivel < sizeof cabecalho ||
        !origem.ler(trecho->posicao, cabecalho, sizeof cabecalho)) {
        return {};
    }
    const std::size_t total = std::min<std::uint64_t>(
        std::size_t{le16(cabecalho + 12)} + le16(cabecalho + 14), (trecho->disponivel - 16) / 8);
    std::vector<std::uint8_t> bruto(total * 8);
    if (!origem.ler(trecho->posicao + 16, bruto.data(), bruto.size())) return {};
    std::vector<EntradaRecurso> entradas(total);
    for (std::size_t i = 0; i < total; ++i) {
        entradas[i] = {le32(bruto.data() + i * 8), le32(bruto.data() + i * 8 + 4)};
    }
    return entradas;
}

/// The bytes of the version resource: type 16, name 1 (else the first), first language.
std::optional<std::vector<std::uint8_t>> lerBlocoVersao(Origem& origem,
                                                        const std::optional<Imagem>& imagem) {
    if (!imagem || imagem->rvaRecursos == 0) return {};
    // The tree and the block usually lie in the section that holds the tree's root.
    if (const auto raiz = mapear(origem, *imagem, imagem->rvaRecursos))
        origem.precarregar(raiz->posicao, raiz->disponivel);

    const auto tipos = lerDiretorio(origem, *imagem, 0);
    const auto tipo = std::find_if(tipos.begin(), tipos.end(),
                                   [](const EntradaRecurso& e) { return e.temId(16); });
    if (tipo == tipos.end() || !tipo->ehDiretorio()) return {};

    const auto nomes = lerDiretorio(origem, *imagem, tipo->deslocamento());
    if (nomes.empty()) return {};
    auto nome = std::find_if(nomes.begin(), nomes.end(),
                             [](const EntradaRecurso& e) { return e.temId(1); });
    if (nome == nomes.end()) nome = nomes.begin();
    if (!nome->ehDiretorio()) return {};

    const auto linguas = lerDiretorio(origem, *imagem, nome->deslocamento());
    if (linguas.empty() || linguas.front().ehDiretorio()) return {};

    const auto posDados =
        mapear(origem, *imagem, std::uint64_t{imagem->rvaRecursos} + linguas.front().alvo);
    std::uint8_t dados[16];
    if (!posDados || posDados->disponivel < sizeof dados ||
        !origem.ler(posDados->posicao, dados, sizeof dados)) {
        return {};
    }
    const std::uint32_t tamanho = le32(dados + 4);
    const auto trecho = mapear(origem, *imagem, le32(dados));
    if (tamanho < 6 || !trecho || trecho->disponivel < tamanho) return {};
    // The root's length is 16 bits wide: nothing past that belongs to the block.
    std::vector<std::uint8_t> bloco(std::min<std::uint32_t>(tamanho, 0xFFFF));
    if (!origem.ler(trecho->posicao, bloco.data(), bloco.size())) return {};
    return bloco;
}

/// One node of the version block: wLength, wValueLength, wType, the key, the value, children.
struct No {
    std::size_t fim;
    std::size_t chave, fimChave;
    std::size_t valor, fimValor;
    std::uint16_t comprimentoValor;
    std::size_t filhos;
};

std::size_t alinhar(std::size_t p) {
    return (p + 3) & ~std::size_t{3};
}

/// The node at `inicio`, which must end by `limite` (its parent's end); none when it does not.
std::optional<No> lerNo(const std::vector<std::uint8_t>& bloco, std::size_t inicio,
                        std::size_t limite) {
    if (inicio > limite || limite - inicio < 6) return {};
    const std::uint8_t* p = bloco.data() + inicio;
    const std::size_t comprimento = le16(p);
    if (comprimento < 6 || comprimento > limite - inicio) return {};
    No no{};
    no.fim = inicio + comprimento;
    no.comprimentoValor = le16(p + 2);
    const bool texto = le16(p + 4) == 1;  // text values count WORDs, binary ones bytes

    std::size_t q = inicio + 6;
    no.chave = q;
    while (q + 2 <= no.fim && le16(bloco.data() + q) != 0) q += 2;
    if (q + 2 > no.fim) return {};
    no.fimChave = q;

    const std::size_t bytesValor = std::size_t{no.comprimentoValor} * (texto ? 2 : 1);
    no.valor = std::min(alinhar(q + 2), no.fim);
    no.fimValor = std::min(no.valor + bytesValor, no.fim);
    no.filhos = std::min(alinhar(no.valor + bytesValor), no.fim);
    return no;
}

/// Keys compare as the system's query does, ignoring the case of ASCII letters.
bool mesmaChave(const std::vector<std::uint8_t>& bloco, const No& no, std::string_view chave) {
    if (no.fimChave - no.chave != chave.size() * 2) return false;
    const auto minuscula = [](std::uint16_t c) -> std::uint16_t {
        return (c >= 'A' && c <= 'Z') ? static_cast<std::uint16_t>(c + 32) : c;
    };
    for (std::size_t i = 0; i < chave.size(); ++i) {
        const std::uint16_t c = le16(bloco.data() + no.chave + 2 * i);
        if (minuscula(c) != minuscula(static_cast<unsigned char>(chave[i]))) return false;
    }
    return true;
}

std::optional<No> filho(const std::vector<std::uint8_t>& bloco, const No& pai,
                        std::string_view chave) {
    // A malformed child ends the list: what follows it cannot be found reliably.
    for (std::size_t p = pai.filhos; p < pai.fim;) {
        const auto no = lerNo(bloco, p, pai.fim);
        if (!no) return {};
        if (mesmaChave(bloco, *no, chave)) return no;
        p = alinhar(no->fim);
    }
    return {};
}

std::optional<No> consultar(const std::vector<std::uint8_t>& bloco, const No& raiz,
                            std::initializer_list<std::string_view> caminho) {
    std::optional<No> no = raiz;
    for (std::string_view chave : caminho) {
        no = filho(bloco, *no, chave);
        if (!no) return {};
    }
    return no;
}

void acrescentarUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | (c >> 18)));
        s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

/// UTF-16LE up to the first NUL, as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8(const std::uint8_t* p, std::size_t unidades) {
    std::string s;
    for (std::size_t i = 0; i < unidades; ++i) {
        char32_t c = le16(p + 2 * i);
        if (c == 0) break;
        if (c >= 0xD800 && c <= 0xDFFF) {
            const char32_t d = i + 1 < unidades ? le16(p + 2 * (i + 1)) : 0;
            if (c <= 0xDBFF && d >= 0xDC00 && d <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        }
        acrescentarUtf8(s, c);
    }
    return s;
}

std::string hex2(std::uint8_t b) {
    static constexpr char digitos[] = "0123456789ABCDEF";
    return {digitos[b >> 4], digitos[b & 0xF]};
}

InfoVersao lerInfo(Origem& origem, const std::optional<Imagem>& imagem) {
    InfoVersao info;
    auto bloco = lerBlocoVersao(origem, imagem);
    if (!bloco) return info;
    info.disponivel = true;

    // The root may claim more than the resource holds; it is cut to what is there.
    if (le16(bloco->data()) > bloco->size()) {
        (*bloco)[0] = static_cast<std::uint8_t>(bloco->size());
        (*bloco)[1] = static_cast<std::uint8_t>(bloco->size() >> 8);
    }
    const auto raiz = lerNo(*bloco, 0, bloco->size());
    if (!raiz) return info;

    const auto traducao = consultar(*bloco, *raiz, {"VarFileInfo", "Translation"});
    if (!traducao || traducao->comprimentoValor == 0 || traducao->fimValor - traducao->valor < 4) {
        return info;
    }
    // Language then code page, each a 16-bit little-endian number written as 4 hex digits.
    const std::uint8_t* t = bloco->data() + traducao->valor;
    const std::string tabela = hex2(t[1]) + hex2(t[0]) + hex2(t[3]) + hex2(t[2]);

    const auto texto = [&](std::string_view chave) -> std::string {
        const auto no = consultar(*bloco, *raiz, {"StringFileInfo", tabela, chave});
        if (!no || no->comprimentoValor == 0) return {};
        return utf8(bloco->data() + no->valor, (no->fimValor - no->valor) / 2);
    };
    info.companyName = texto("CompanyName");
    info.fileDescription = texto("FileDescription");
    info.productName = texto("ProductName");
    info.productVersion = texto("ProductVersion");
    info.fileVersion = texto("FileVersion");
    return info;
}

InfoVersao lerInfo(Origem& origem) {
    return lerInfo(origem, lerCabecalhos(origem).imagem);
}

ExameImagem examinarOrigem(Origem& origem) {
    const Cabecalhos cabecalhos = lerCabecalhos(origem);
    ExameImagem exame;
    exame.versao = lerInfo(origem, cabecalhos.imagem);
    exame.falha = cabecalhos.falha;
    if (exame.falha != FalhaImagem::nenhuma) return exame;

    // An empty stretch holds nothing that could be missing, wherever it claims to start.
    const auto passaDoFim = [&](std::uint64_t posicao, std::uint64_t n) {
        return n != 0 && posicao + n > origem.tamanhoReal();
    };
    const Imagem& imagem = *cabecalhos.imagem;
    for (const Secao& s : imagem.secoes) {
        if (passaDoFim(s.posicaoNoArquivo, s.tamanhoNoArquivo)) {
            exame.falha = FalhaImagem::secaoForaDoArquivo;
            return exame;
        }
    }
    if (passaDoFim(imagem.posicaoCertificados, imagem.tamanhoCertificados))
        exame.falha = FalhaImagem::certificadoForaDoArquivo;
    return exame;
}

#ifdef _WIN32
/// Reads the regular file of that name; anything else gives the empty answer.
template <typename Resultado>
Resultado lerArquivo(const std::string& caminho, Resultado (*ler)(Origem&)) {
    if (caminho.empty()) return {};
    const std::string nome = resolverNome(caminho);
    const std::filesystem::path arquivo(std::u8string(nome.begin(), nome.end()));
    // Only a regular file: opening a pipe or a device could block or never end.
    std::error_code erro;
    if (!std::filesystem::is_regular_file(arquivo, erro)) return {};
    OrigemArquivo origem(arquivo);
    return ler(origem);
}
#else
/// Reads the regular file of that name through its descriptor; anything else gives the empty
/// answer.
template <typename Resultado>
Resultado lerArquivo(const std::string& caminho, Resultado (*ler)(int, std::uint64_t)) {
    if (caminho.empty()) return {};
    // The name as written first; only when it is missing is the folder searched for its case.
    // Opening does not wait (a pipe or a device could block), and only a regular file is read.
    constexpr int modo = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(caminho.c_str(), modo);
    if (fd < 0) {
        const std::string nome = resolverNome(caminho);
        if (nome != caminho) fd = ::open(nome.c_str(), modo);
    }
    if (fd < 0) return {};
    Resultado resultado{};
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        resultado = ler(fd, static_cast<std::uint64_t>(st.st_size));
    ::close(fd);
    return resultado;
}
#endif

}  // namespace

InfoVersao lerInfoVersao(const std::uint8_t* dados, std::size_t tamanho) {
    OrigemMemoria origem(dados, tamanho);
    return lerInfo(origem);
}

ExameImagem examinarImagem(const std::uint8_t* dados, std::size_t tamanho) {
    OrigemMemoria origem(dados, tamanho);
    return examinarOrigem(origem);
}

#ifdef _WIN32
InfoVersao lerInfoVersaoArquivo(const std::string& caminho) {
    return lerArquivo<InfoVersao>(caminho, lerInfo);
}

ExameImagem examinarImagemArquivo(const std::string& caminho) {
    return lerArquivo<ExameImagem>(caminho, examinarOrigem);
}
#else
InfoVersao lerInfoVersaoDescritor(int descritor, std::uint64_t tamanho) {
    OrigemDescritor origem(descritor, tamanho);
    return lerInfo(origem);
}

ExameImagem examinarImagemDescritor(int descritor, std::uint64_t tamanho) {
    OrigemDescritor origem(descritor, tamanho);
    return examinarOrigem(origem);
}

InfoVersao lerInfoVersaoArquivo(const std::string& caminho) {
    return lerArquivo<InfoVersao>(caminho, lerInfoVersaoDescritor);
}

ExameImagem examinarImagemArquivo(const std::string& caminho) {
    return lerArquivo<ExameImagem>(caminho, examinarImagemDescritor);
}
#endif

std::string textoFalhaImagem(FalhaImagem falha) {
    switch (falha) {
        case FalhaImagem::nenhuma:
            return "";
        case FalhaImagem::naoEPE:
            return "não tem os cabeçalhos de um executável";
        case FalhaImagem::cabecalhoIlegivel:
            return "os cabeçalhos estão cortados ou incoerentes";
        case FalhaImagem::secaoForaDoArquivo:
            return "uma seção termina depois do fim do arquivo";
        case FalhaImagem::certificadoForaDoArquivo:
            return "a tabela de certificados termina depois do fim do arquivo";
    }
    return "";
}

}  // namespace vvz::plataforma
