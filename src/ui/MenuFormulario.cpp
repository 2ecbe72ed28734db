/*
 * Holds the formatting toolbar's fixed data, turns colours and legend options into a markup string
 * and reads such a string back, and decides which items of a main toolbar are switched by position
 * or context. fMarcacaoLegenda writes a Border holding a StackPanel holding one TextBlock, with
 * optional Bold, Italic and Underline inside it, and fLerMarcacao accepts only that nesting,
 * rejecting any other element, stray text or markup construct. The toolbar functions are pure
 * predicates over ids, positions and contexts and share no state.
 */
#include "MenuFormulario.h"

#include "base/Xml.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

namespace vvz::ui {

// The array's size must match the rows given: with fewer rows the language would fill the rest
// with value-initialized entries instead of failing to compile.
const std::array<ControleFormatacao, 11> kControlesFormatacao{{
    {kIdFonte, TipoFormatacao::combo, "Fonte", "Fonte", false},
    {kIdTamanhoFonte, TipoFormatacao::combo, "Tamanho da fonte", "Tamanho da fonte", false},
    {kIdNegrito, TipoFormatacao::botao, "Negrito", "Negrito", true},
    {kIdItalico, TipoFormatacao::botao, "Itálico", "Itálico", false},
    {kIdSublinhado, TipoFormatacao::botao, "Sublinhado", "Sublinhado", false},
    {kIdTachado, TipoFormatacao::botao, "Tachado", "Tachado", false},
    {kIdAlinharEsquerda, TipoFormatacao::botao, "Alinhar à esquerda", "Alinhar à esquerda", true},
    {kIdCentralizar, TipoFormatacao::botao, "Centralizar", "Centralizar", false},
    {kIdAlinharDireita, TipoFormatacao::botao, "Alinhar à direita", "Alinhar à direita", false},
    {kIdCorFonte, TipoFormatacao::cor, "Cor da fonte", "Cor da fonte", true},
    {kIdImagem, TipoFormatacao::botao, "Imagem", "Inserir uma imagem", true},
}};

// Ids restart between groups, so position, not id, tells the entries apart: with installed
// {"Calibri", "Consolas"} the list is Arial 1 … Verdana 5, "Todas as fontes" 0 (the only entry
// flagged true), Calibri 1, Consolas 2.
Galeria fGaleriaFontes(const std::vector<QString>& vInstaladas) {
    Galeria g{240, 508, 20, {}};
    const char* const usuais[] = {"Arial", "MS Sans Serif", "Tahoma", "Times New Roman", "Verdana"};
    int id = 1;
    for (const char* f : usuais) g.itens.push_back({QString::fromLatin1(f), id++, false});
    g.itens.push_back({QStringLiteral("Todas as fontes"), 0, true});
    id = 1;
    for (const QString& f : vInstaladas) g.itens.push_back({f, id++, false});
    return g;
}

// Each item's id is the point size itself, so the entry "14" carries 14.
Galeria fGaleriaTamanhos() {
    Galeria g{42, 272, 17, {}};
    for (int t : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        g.itens.push_back({QString::number(t), t, false});
    return g;
}

// Red, green and blue, each as uppercase hex zero-padded to two digits: red 255, green 8, blue 0
// gives "FF0800".
QString fTextoCor(Cor vCor) {
    return QStringLiteral("%1%2%3")
        .arg(fVermelho(vCor), 2, 16, QLatin1Char('0'))
        .arg(fVerde(vCor), 2, 16, QLatin1Char('0'))
        .arg(fAzul(vCor), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString fCorLinhaAlternadaHTML() {
    return fTextoCor(globaisTema().CorLinhaAlternada);
}

// Both signed and unsigned 32-bit texts are accepted and cast to the same bits, so "-1" and
// "4294967295" give the same colour; surrounding spaces are trimmed, and a non-number or anything
// outside that range gives no value.
std::optional<Cor> fCorDeTextoDecimal(const QString& vTexto) {
    bool ok = false;
    const qlonglong n = vTexto.trimmed().toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > UINT32_MAX) return std::nullopt;
    return static_cast<Cor>(static_cast<std::uint32_t>(n));
}

QString fMarcacaoLegenda(const QString& vTexto, const QString& vRgb, bool vNegrito, bool vItalico,
                         bool vSublinhado, const QString& vFundo) {
    return fMarcacaoLegenda(
        vTexto, vRgb,
        {.negrito = vNegrito, .italico = vItalico, .sublinhado = vSublinhado, .fundo = vFundo});
}

// Every text and attribute value goes through fEscaparXml. Style tags are closed in reverse order
// so they nest. "#00" plus a six-digit vRgb makes eight hex digits, and fCorDaMarcacao drops the
// first two when reading them back. Foreground is written only when the text is not underlined.
QString fMarcacaoLegenda(const QString& vTexto, const QString& vRgb, const OpcoesLegenda& vOpcoes) {
    QString m = QStringLiteral("<Border Padding='4' Background='") + fEscaparXml(vOpcoes.fundo) +
                QStringLiteral("'>") +
                QStringLiteral("<StackPanel TextBlock.FontFamily='Tahoma'>") +
                QStringLiteral("<TextBlock Padding='5, 0, 5, 1'");
    if (!vOpcoes.sublinhado)
        m += QStringLiteral(" Foreground='#00") + fEscaparXml(vRgb) + QLatin1Char('\'');
    m += QLatin1Char('>');
    if (vOpcoes.negrito) m += QStringLiteral("<Bold>");
    if (vOpcoes.italico) m += QStringLiteral("<Italic>");
    if (vOpcoes.sublinhado) m += QStringLiteral("<Underline>");
    m += fEscaparXml(vTexto);
    if (vOpcoes.sublinhado) m += QStringLiteral("</Underline>");
    if (vOpcoes.italico) m += QStringLiteral("</Italic>");
    if (vOpcoes.negrito) m += QStringLiteral("</Bold>");
    return m + QStringLiteral("</TextBlock>") + QStringLiteral("</StackPanel>") +
           QStringLiteral("</Border>");
}

// ---- Reading a markup back -------------------------------------------------------------------

namespace {

/// No legend needs more: larger margins or heights are cut to this.
constexpr int kMaximoMedida = 200;

/// "4", "5, 0" or "5, 0, 5, 1" as left, top, right, bottom.
std::optional<std::array<int, 4>> lerMargem(const QString& t) {
    // "5, 0" becomes {5, 0, 5, 0}. Three parts, a negative or a non-number rejects the whole
    // margin, and so does "" (one empty part). Values above kMaximoMedida are cut, so "300"
    // becomes 200.
    const QStringList partes = t.split(QLatin1Char(','));
    std::vector<int> n;
    for (const QString& p : partes) {
        bool ok = false;
        const int v = p.trimmed().toInt(&ok);
        if (!ok || v < 0) return std::nullopt;
        n.push_back(std::min(v, kMaximoMedida));
    }
    switch (n.size()) {
        case 1:
            return std::array<int, 4>{n[0], n[0], n[0], n[0]};
        case 2:
            return std::array<int, 4>{n[0], n[1], n[0], n[1]};
        case 4:
            return std::array<int, 4>{n[0], n[1], n[2], n[3]};
        default:
            return std::nullopt;
    }
}

// How deep the reader is in Border, StackPanel and TextBlock. Style elements are counted apart in
// estilos and leave this level unchanged.
enum class Nivel { fora, borda, painel, bloco };

}  // namespace

// "#80ff0000" and "#ff0000" both give "#FF0000". "#abc" is rejected. A name of up to 40 letters is
// lowercased, so "Red" gives "red".
std::optional<QString> fCorDaMarcacao(const QString& vCor) {
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{2})?([0-9A-Fa-f]{6})$"));
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z]{1,40}$"));
    const QString t = vCor.trimmed();
    if (const auto m = hex.match(t); m.hasMatch())
        return QLatin1Char('#') + m.captured(2).toUpper();
    if (nome.match(t).hasMatch()) return t.toLower();
    return std::nullopt;
}

namespace {

/// Only characters that XML can hold: the reader would otherwise stop early at some of them
/// (a NUL) and hand back part of the text as if it were all of it.
bool caracteresDeXml(const QString& t) {
    // Unpaired surrogates fail here, before any character is checked.
    if (!t.isValidUtf16()) return false;
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            return false;
    }
    return true;
}

}  // namespace

std::optional<Marcacao> fLerMarcacao(const QString& vMarcacao) {
    if (!caracteresDeXml(vMarcacao)) return std::nullopt;
    QXmlStreamReader xml(vMarcacao);
    Marcacao m;
    Nivel nivel = Nivel::fora;
    bool borda = false;
    int estilos = 0;  // Bold, Italic, Underline open inside the text block
    auto cor = [](const QStringView t, QString& destino) {
        const auto c = fCorDaMarcacao(t.toString());
        if (!c) return false;
        destino = *c;
        return true;
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView nomeEl = xml.name();
            const QXmlStreamAttributes at = xml.attributes();
            // borda stays true after the Border closes, so a second Border at the top is rejected.
            if (nivel == Nivel::fora && !borda && nomeEl == u"Border") {
                borda = true;
                nivel = Nivel::borda;
                if (at.hasAttribute(QLatin1String("Padding"))) {
                    const auto p = lerMargem(at.value(QLatin1String("Padding")).toString());
                    if (!p) return std::nullopt;
                    m.margemBorda = *p;
                }
                if (at.hasAttribute(QLatin1String("Height"))) {
                    bool ok = false;
                    const int h = at.value(QLatin1String("Height")).toInt(&ok);
                    if (!ok || h < 0) return std::nullopt;
                    m.altura = std::min(h, kMaximoMedida);
                }
                if (at.hasAttribute(QLatin1String("Background")) &&
                    !cor(at.value(QLatin1String("Background")), m.fundo))
                    return std::nullopt;
            } else if (nivel == Nivel::borda && nomeEl == u"StackPanel") {
                nivel = Nivel::painel;
                // A missing attribute leaves the font empty rather than failing.
                m.fonte = at.value(QLatin1String("TextBlock.FontFamily")).toString().trimmed();
            } else if (nivel == Nivel::painel && !m.temTexto && nomeEl == u"TextBlock") {
                nivel = Nivel::bloco;
                m.temTexto = true;
                if (at.hasAttribute(QLatin1String("Padding"))) {
                    const auto p = lerMargem(at.value(QLatin1String("Padding")).toString());
                    if (!p) return std::nullopt;
                    m.margemTexto = *p;
                }
                if (at.hasAttribute(QLatin1String("Foreground")) &&
                    !cor(at.value(QLatin1String("Foreground")), m.frente))
                    return std::nullopt;
            } else if (nivel == Nivel::bloco &&
                       (nomeEl == u"Bold" || nomeEl == u"Italic" || nomeEl == u"Underline")) {
                // The flags only ever turn on, so "<Bold><Bold>x</Bold></Bold>" still reads as
                // bold.
                ++estilos;
                m.negrito |= nomeEl == u"Bold";
                m.italico |= nomeEl == u"Italic";
                m.sublinhado |= nomeEl == u"Underline";
            } else {
                return std::nullopt;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // End tags close style elements first, then unwind one level each. The XML reader
            // itself reports mismatched names, which the check after the loop catches.
            if (estilos > 0)
                --estilos;
            else if (nivel == Nivel::bloco)
                nivel = Nivel::painel;
            else if (nivel == Nivel::painel)
                nivel = Nivel::borda;
            else
                nivel = Nivel::fora;
        } else if (token == QXmlStreamReader::Characters) {
            // Text counts only inside the TextBlock, including inside styles. Elsewhere only
            // whitespace is allowed, such as the breaks between tags.
            if (nivel == Nivel::bloco)
                m.texto += xml.text();
            else if (!xml.isWhitespace())
                return std::nullopt;
        } else if (token != QXmlStreamReader::StartDocument &&
                   token != QXmlStreamReader::EndDocument) {
            // Declarations, entities, comments and instructions have no place in a legend.
            return std::nullopt;
        }
    }
    // A parse error, or input with no Border at all (an empty string, for instance), gives no
    // value even when some fields were already filled.
    if (xml.hasError() || !borda) return std::nullopt;
    return m;
}

// ---- Switching a main toolbar's items --------------------------------------------------------

namespace {

constexpr int kIdProtegido1 = 503;
constexpr int kIdProtegido2 = 508;

bool em(int id, std::initializer_list<int> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// Both ends of the bar are excluded: with vTotal 10 only positions 2 through 9 qualify, and the
// two ids kIdProtegido1 and kIdProtegido2 never do.
bool fLiberadoPorPosicao(int vPosicao, int vTotal, int vId) {
    return vPosicao >= 2 && vPosicao <= vTotal - 1 && vId != kIdProtegido1 && vId != kIdProtegido2;
}

bool fContextoSemAjuste(int vContexto) {
    return em(vContexto, {503, 508, 12,  4,   222, 15,  17,  18,  16,  66,  89,  19,  205, 264, 24,
                          22,  21,  74,  160, 75,  76,  77,  171, 84,  83,  110, 78,  79,  111, 82,
                          67,  81,  231, 104, 221, 151, 98,  97,  103, 120, 121, 96,  99,  133, 132,
                          118, 119, 106, 92,  260, 257, 258, 259, 107, 108, 237, 238, 261, 51});
}

// Positions outside 1 through vTotal - 1 are always ignored. Inside them, so is the item whose id
// equals the context, and any id in the fixed list.
bool fIgnoradoNoAjuste(int vPosicao, int vTotal, int vId, int vContexto) {
    if (vPosicao < 1 || vPosicao > vTotal - 1) return true;
    return vId == vContexto || em(vId, {70, 71, 93, 94, 95, 125, 72, 503, 508});
}

// kIdLegenda and 87 show in every context. Ids without a case of their own show only in the four
// contexts of the default branch.
bool fMostradoNoContexto(int vId, int vContexto) {
    switch (vId) {
        case 73:
            return em(vContexto, {95, 72, 70, 71, 125, 93, 94});
        case 74:
            return em(vContexto, {71, 95, 125, 93, 94, 73, 72});
        case 87:
        case kIdLegenda:
            return true;
        case 237:
        case 238:
            return !em(vContexto, {73, 72, 95});
        default:
            return em(vContexto, {71, 125, 93, 94});
    }
}

}  // namespace vvz::ui
