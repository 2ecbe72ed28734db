#pragma once
// The shared command-bar pieces beside the record toolbar, as data and rules without widgets:
// the text-format toolbar's table and galleries, the legend entries' markup (built and read
// back), the colour texts, and the rules that switch a main toolbar's items by id.

#include "ui/Temas.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vvz::ui {

// ---- The text-format toolbar -----------------------------------------------------------------

constexpr int kIdFonte = 199;
constexpr int kIdTamanhoFonte = 200;
constexpr int kIdNegrito = 193;
constexpr int kIdItalico = 194;
constexpr int kIdSublinhado = 195;
constexpr int kIdTachado = 202;
constexpr int kIdAlinharEsquerda = 196;
constexpr int kIdCentralizar = 197;
constexpr int kIdAlinharDireita = 198;
constexpr int kIdCorFonte = 201;
constexpr int kIdImagem = 203;

enum class TipoFormatacao { combo, botao, cor };

/// One control of the format toolbar, in build order.
struct ControleFormatacao {
    int id;
    TipoFormatacao tipo;
    const char* caption;  ///< UTF-8
    const char* dica;     ///< UTF-8; the caption where no other is given
    bool iniciaGrupo;
};
extern const std::array<ControleFormatacao, 11> kControlesFormatacao;

/// A gallery's drop-down: its size, its rows' height and the items in order.
struct Galeria {
    struct Item {
        QString caption;
        int id = 0;
        bool rotulo = false;  ///< a heading, not a choice
    };
    int largura = 0;
    int altura = 0;
    int alturaLinha = 0;
    std::vector<Item> itens;
};

/// The combo boxes of the format toolbar: width, initial text, the short code of their text
/// setting.
struct ComboFormatacao {
    int largura;
    const char* textoInicial;
    const char* parametro;
};
constexpr ComboFormatacao kComboFonte{130, "MS Sans Serif", "FF"};
constexpr ComboFormatacao kComboTamanho{50, "10", "FS"};

/// The font gallery: the five usual fonts, the "Todas as fontes" heading, then the installed
/// fonts (given in the system's order) numbered from 1.
Galeria fGaleriaFontes(const std::vector<QString>& vInstaladas);
/// The size gallery: 8 to 72, each size its own id.
Galeria fGaleriaTamanhos();

// ---- Notification popups --------------------------------------------------------------------

/// Icon ids of the notification popups' store.
constexpr int kIconeFecharAviso = 600;
constexpr int kIconeInformacaoAviso = 601;
constexpr int kIconeAtencaoAviso = 602;
constexpr int kIconeErroAviso = 603;
/// The ids of a popup's items that close it when clicked.
constexpr int kItemFecharAviso = 1;
constexpr int kItemLinkAviso = 2;

// ---- Colours as text -------------------------------------------------------------------------

/// Six upper-case hexadecimal digits: red, green, blue.
QString fTextoCor(Cor vCor);
/// CorLinhaAlternada as colour text.
QString fCorLinhaAlternadaHTML();
/// A colour given as decimal text; none when the text is not a whole number.
std::optional<Cor> fCorDeTextoDecimal(const QString& vTexto);

// ---- Legend entries --------------------------------------------------------------------------

/// The id of the legend popup of a toolbar.
constexpr int kIdLegenda = 250;
inline const QString kFundoLegendaPadrao = QStringLiteral("White");
/// The two labels of a separator before an entry.
inline const QString kSeparadorLegenda1 =
    QStringLiteral("<Border Padding='5' Height='1' Background='#00C5C5C5'></Border>");
inline const QString kSeparadorLegenda2 =
    QStringLiteral("<Border Padding='5' Height='1' Background='#00F5F5F5'></Border>");

/// How a legend entry looks, by the names of the parameters of fMarcacaoLegenda and
/// pAdicionarLegenda; designated initializers name what a call changes (`{.negrito = true}`).
struct OpcoesLegenda {
    bool negrito = false, italico = false;
    /// An underlined entry has no foreground at all.
    bool sublinhado = false;
    /// The two separator labels before the entry (pAdicionarLegenda only).
    bool separador = false;
    QString fundo = kFundoLegendaPadrao;
};

/// The markup of a legend entry. vTexto and the background are escaped, so that any text stays
/// text. vRgb is colour text (fTextoCor).
QString fMarcacaoLegenda(const QString& vTexto, const QString& vRgb,
                         const OpcoesLegenda& vOpcoes = {});
/// The same with the options in the order the suite's callers pass them.
QString fMarcacaoLegenda(const QString& vTexto, const QString& vRgb, bool vNegrito, bool vItalico,
                         bool vSublinhado, const QString& vFundo = kFundoLegendaPadrao);

/// A legend markup read back, as the label draws it.
struct Marcacao {
    QString fundo;                     ///< "#RRGGBB" or a colour name; "" for none
    std::array<int, 4> margemBorda{};  ///< left, top, right, bottom
    int altura = -1;                   ///< -1: as tall as the text
    bool temTexto = false;
    QString fonte;
    std::array<int, 4> margemTexto{};
    QString frente;  ///< "#RRGGBB" or a colour name; "" for the default text colour
    bool negrito = false, italico = false, sublinhado = false;
    QString texto;
};

/// Reads a legend markup (Border, StackPanel, TextBlock, Bold, Italic, Underline); none when it
/// is not well formed or holds anything else. A colour written "#AARRGGBB" is the opaque colour
/// RRGGBB: the legend's colours are written with an alpha of 00 and mean the colour itself.
std::optional<Marcacao> fLerMarcacao(const QString& vMarcacao);
/// A markup colour as "#RRGGBB" (or a lower-case colour name); none when it is neither.
std::optional<QString> fCorDaMarcacao(const QString& vCor);

// ---- Switching a main toolbar's items --------------------------------------------------------

/// pLiberarMenu: whether the control at that 1-based position of a bar of vTotal controls takes
/// the given availability (second to the one before the last, but 503 and 508).
bool fLiberadoPorPosicao(int vPosicao, int vTotal, int vId);
/// The ids made available after the others by pLiberarMenu.
constexpr std::array<int, 3> kIdsSempreLiberados{87, 237, 238};

/// pAjustarMenuContexto: a context id for which nothing happens.
bool fContextoSemAjuste(int vContexto);
/// Whether the control at that 1-based position is left untouched (the last one, and the ids
/// passed over, the context id included).
bool fIgnoradoNoAjuste(int vPosicao, int vTotal, int vId, int vContexto);
/// Whether a control of that id is shown in that context.
bool fMostradoNoContexto(int vId, int vContexto);

// ---- Fonts -----------------------------------------------------------------------------------

inline const QString kFonteAntiga = QStringLiteral("MS Sans Serif");
inline const QString kFonteCorrigida = QStringLiteral("Microsoft Sans Serif");

}  // namespace vvz::ui
