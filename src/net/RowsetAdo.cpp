#include "RowsetAdo.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>

namespace vvz {

namespace {

constexpr std::string_view kNsEsquema = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
constexpr std::string_view kNsRowset = "urn:schemas-microsoft-com:rowset";
constexpr std::string_view kNsLinhas = "#RowsetSchema";

// Far above any answer of the page; they (and kTamanhoMaximoRowset) keep a hostile answer from
// taking the machine's memory, and are checked before anything proportional to them is allocated.
constexpr std::size_t kMaxColunas = 10000;
constexpr std::size_t kMaxCelulas = std::size_t{1} << 20;

struct NomeQualificado {
    std::string_view prefixo, local;
};

NomeQualificado separar(const char* nome) {
    const std::string_view n(nome);
    const auto doisPontos = n.find(':');
    if (doisPontos == std::string_view::npos) return {{}, n};
    return {n.substr(0, doisPontos), n.substr(doisPontos + 1)};
}

/// The namespace a declaration on this element itself binds the prefix to, if any ("" stands
/// for the default namespace).
std::optional<std::string_view> declaracaoPropria(pugi::xml_node no, std::string_view prefixo) {
    for (pugi::xml_attribute a : no.attributes()) {
        const NomeQualificado n = separar(a.name());
        if (prefixo.empty() ? (n.prefixo.empty() && n.local == "xmlns")
                            : (n.prefixo == "xmlns" && n.local == prefixo))
            return std::string_view(a.value());
    }
    return std::nullopt;
}

// The declarations in force on an element we descend into. Each level keeps its own in a hash,
// so that an element with a great many declarations does not make every lookup below it slow.
class Escopo {
public:
    Escopo(pugi::xml_node no, const Escopo* pai) : pai_(pai) {
        for (pugi::xml_attribute a : no.attributes()) {
            const NomeQualificado n = separar(a.name());
            if (n.prefixo.empty() && n.local == "xmlns")
                declaracoes_.emplace(std::string_view(), a.value());
            else if (n.prefixo == "xmlns")
                declaracoes_.emplace(n.local, a.value());
        }
    }

    std::string_view uri(std::string_view prefixo) const {
        for (const Escopo* e = this; e; e = e->pai_) {
            const auto i = e->declaracoes_.find(prefixo);
            if (i != e->declaracoes_.end()) return i->second;
        }
        return {};
    }

private:
    const Escopo* pai_;
    std::unordered_map<std::string_view, std::string_view> declaracoes_;
};

/// Whether no is the element ns:local, its prefix resolved on the element itself first.
bool ehElemento(pugi::xml_node no, const Escopo& escopoPai, std::string_view ns,
                std::string_view local) {
    if (no.type() != pugi::node_element) return false;
    const NomeQualificado n = separar(no.name());
    if (n.local != local) return false;
    const auto propria = declaracaoPropria(no, n.prefixo);
    return (propria ? *propria : escopoPai.uri(n.prefixo)) == ns;
}

pugi::xml_node filho(pugi::xml_node pai, const Escopo& escopoPai, std::string_view ns,
                     std::string_view local) {
    for (pugi::xml_node f : pai.children())
        if (ehElemento(f, escopoPai, ns, local)) return f;
    return {};
}

QString texto(const char* s) {
    return QString::fromUtf8(s, static_cast<qsizetype>(std::strlen(s)));
}

struct Coluna {
    std::string_view chave;  // the attribute name the rows use, often only an alias
    QString nome;
    long long numero;
};

/// The row definition's columns in their rowset order; false when there are too many.
bool lerColunas(pugi::xml_node tipo, const Escopo& escopoTipo, std::vector<Coluna>& colunas) {
    for (pugi::xml_node at : tipo.children()) {
        if (!ehElemento(at, escopoTipo, kNsEsquema, "AttributeType")) continue;
        if (colunas.size() == kMaxColunas) return false;
        const Escopo escopo(at, &escopoTipo);
        Coluna c{at.attribute("name").value(), {}, std::numeric_limits<long long>::max()};
        std::optional<QString> nomeReal;
        for (pugi::xml_attribute a : at.attributes()) {
            const NomeQualificado n = separar(a.name());
            if (n.prefixo.empty() || escopo.uri(n.prefixo) != kNsRowset) continue;
            const std::string_view valor(a.value());
            if (n.local == "name") {
                nomeReal = texto(a.value());
            } else if (n.local == "number") {
                long long numero = 0;
                const auto r = std::from_chars(valor.data(), valor.data() + valor.size(), numero);
                if (r.ec == std::errc() && r.ptr == valor.data() + valor.size()) c.numero = numero;
            }
        }
        c.nome = nomeReal ? *nomeReal : texto(c.chave.data());
        colunas.push_back(std::move(c));
    }
    // Without a position, a column keeps its place in the document after the numbered ones.
    std::stable_sort(colunas.begin(), colunas.end(),
                     [](const Coluna& a, const Coluna& b) { return a.numero < b.numero; });
    return true;
}

/// The row elements of rs:data, including those of insert and update groups (whose direct rows
/// hold the current values; rs:original and rs:delete do not count). False past maxLinhas.
bool acharLinhas(pugi::xml_node dados, const Escopo& escopoDados, std::size_t maxLinhas,
                 std::vector<pugi::xml_node>& linhas) {
    const auto juntar = [&](pugi::xml_node no, const Escopo& escopo) {
        if (!ehElemento(no, escopo, kNsLinhas, "row")) return true;
        if (linhas.size() == maxLinhas) return false;
        linhas.push_back(no);
        return true;
    };
    for (pugi::xml_node f : dados.children()) {
        if (ehElemento(f, escopoDados, kNsRowset, "insert") ||
            ehElemento(f, escopoDados, kNsRowset, "update")) {
            const Escopo escopo(f, &escopoDados);
            for (pugi::xml_node n : f.children())
                if (!juntar(n, escopo)) return false;
        } else if (!juntar(f, escopoDados)) {
            return false;
        }
    }
    return true;
}

bool falhar(QString& erro, const QString& mensagem) {
    erro = mensagem;
    return false;
}

}  // namespace

int RowsetAdo::coluna(const QString& nome) const {
    return static_cast<int>(colunas.indexOf(nome));
}

bool lerRowsetAdo(const QByteArray& xml, RowsetAdo& rowset, QString& erro) {
    rowset = {};
    erro.clear();
    if (xml.size() > kTamanhoMaximoRowset)
        return falhar(erro, QStringLiteral("A resposta do site é grande demais para ser lida."));

    pugi::xml_document doc;
    const pugi::xml_parse_result lido =
        doc.load_buffer(xml.constData(), static_cast<std::size_t>(xml.size()), pugi::parse_default,
                        pugi::encoding_auto);
    const pugi::xml_node raiz = doc.document_element();
    if (!lido || !raiz)
        return falhar(erro, QStringLiteral("A resposta do site não é um XML válido (erro na "
                                           "posição %1).")
                                .arg(static_cast<qlonglong>(lido.offset)));

    const Escopo escopoRaiz(raiz, nullptr);
    const pugi::xml_node esquema = filho(raiz, escopoRaiz, kNsEsquema, "Schema");
    if (!esquema)
        return falhar(erro, QStringLiteral("A resposta do site não traz o esquema do recordset."));
    const Escopo escopoEsquema(esquema, &escopoRaiz);
    pugi::xml_node tipo;
    for (pugi::xml_node f : esquema.children())
        if (ehElemento(f, escopoEsquema, kNsEsquema, "ElementType") &&
            std::string_view(f.attribute("name").value()) == "row") {
            tipo = f;
            break;
        }
    if (!tipo)
        return falhar(erro, QStringLiteral("O esquema da resposta do site não define as linhas."));

    const Escopo escopoTipo(tipo, &escopoEsquema);
    std::vector<Coluna> colunas;
    if (!lerColunas(tipo, escopoTipo, colunas))
        return falhar(erro, QStringLiteral("A resposta do site tem colunas demais."));

    const pugi::xml_node dados = filho(raiz, escopoRaiz, kNsRowset, "data");
    if (!dados)
        return falhar(erro, QStringLiteral("A resposta do site não traz os dados do recordset."));
    std::vector<pugi::xml_node> nos;
    if (!acharLinhas(dados, Escopo(dados, &escopoRaiz),
                     kMaxCelulas / std::max<std::size_t>(colunas.size(), 1), nos))
        return falhar(erro, QStringLiteral("A resposta do site tem dados demais."));

    // The first declaration of an alias wins, as the first match of coluna() does.
    std::unordered_map<std::string_view, std::size_t> indice;
    for (std::size_t i = 0; i < colunas.size(); ++i) indice.emplace(colunas[i].chave, i);

    RowsetAdo lidoRowset;
    for (const Coluna& c : colunas) lidoRowset.colunas.append(c.nome);
    lidoRowset.linhas.reserve(nos.size());
    for (pugi::xml_node no : nos) {
        std::vector<std::optional<QString>> valores(colunas.size());
        for (pugi::xml_attribute a : no.attributes()) {
            const auto i = indice.find(a.name());
            if (i != indice.end() && !valores[i->second]) valores[i->second] = texto(a.value());
        }
        lidoRowset.linhas.push_back(std::move(valores));
    }
    rowset = std::move(lidoRowset);
    return true;
}

}  // namespace vvz
