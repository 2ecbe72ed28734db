#pragma once
// The suite's themes: the fixed table of theme numbers, names, resource files, appearance codes
// and alternate-row colours, and the choice of the theme at start-up by the resources present.
// Applying a theme to widgets is ui/gui's.

#include "base/Ambiente.h"
#include "base/DonoAtual.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace vvz::ui {

/// A colour as the suite keeps it: red in the low byte, blue in the high one; with the top bit
/// set, the low byte is the index of a system colour instead.
using Cor = std::int32_t;

constexpr Cor fRGB(int vermelho, int verde, int azul) {
    return static_cast<Cor>((vermelho & 0xFF) | (verde & 0xFF) << 8 | (azul & 0xFF) << 16);
}
constexpr int fVermelho(Cor cor) {
    return cor & 0xFF;
}
constexpr int fVerde(Cor cor) {
    return (cor >> 8) & 0xFF;
}
constexpr int fAzul(Cor cor) {
    return (cor >> 16) & 0xFF;
}

/// System colours, by their index with the top bit set.
constexpr Cor fCorDoSistema(int indice) {
    return static_cast<Cor>(0x80000000u | static_cast<std::uint32_t>(indice & 0xFF));
}
constexpr bool fEhCorDoSistema(Cor cor) {
    return (static_cast<std::uint32_t>(cor) & 0x80000000u) != 0;
}
constexpr int fIndiceCorDoSistema(Cor cor) {
    return cor & 0xFF;
}
constexpr Cor kCorFaceBotao = fCorDoSistema(15);
constexpr Cor kCorSombraBotao = fCorDoSistema(16);
constexpr Cor kCorBranca = fRGB(255, 255, 255);
/// A field the operator edited.
constexpr Cor kCorAmareloClaro = fRGB(255, 255, 192);
/// The bar of the kit's progress bars.
constexpr Cor kCorBarraProgresso = fRGB(101, 147, 207);

// The themes that the start-up chooses between.
constexpr std::int32_t kTemaNaoEscolhido = 0;
constexpr std::int32_t kTemaBranco2013 = 2899;
constexpr std::int32_t kTemaAzul2003 = 2902;  ///< needs no file: the fallback

/// The module's globals, kept by an EstadoTema.
struct GlobaisTema {
    std::int32_t TemaAtual = kTemaNaoEscolhido;
    Cor CorLinhaAlternada = 0;
    QString FonteSistema;
    std::int16_t TamanhoFonteSistema = 0;
    bool UsarFonteSistema = false;
    /// The user logged in to the suite; 0 when nobody is (always so in the updater).
    std::int32_t CodigoUsuarioAtual = 0;
};

/// The owner of the theme globals (DonoAtual says who holds one and how they nest).
class EstadoTema : public DonoAtual<EstadoTema> {
public:
    /// What globaisTema gives.
    GlobaisTema globais;
};

/// The current owner's globals.
GlobaisTema& globaisTema();

/// One row of the theme table.
struct LinhaTema {
    std::int32_t numero = 0;
    QString nome;         ///< fNomeTema
    QString arquivo;      ///< the resource file in the Dlls folder of the start directory, or ""
    QString folhaEstilo;  ///< the style sheet inside it ("" for none)
    int temaKit = 2;
    int codigoRibbon = 0;
    int aparenciaControle = 1;
    int aparenciaAba = 0;
    int corAba = 1;
    Cor corLinhaAlternada = fRGB(220, 234, 252);
};

/// The row of a theme number; any number outside the table (2894 and 2898 included) gives the
/// default row, named "".
LinhaTema fLinhaTema(std::int32_t numero);
/// The numbers of the table, in order.
const std::vector<std::int32_t>& fNumerosTemas();
QString fNomeTema(std::int32_t numero);
/// The resource file's name without its folder; "" for the themes without one.
QString fArquivoTema(std::int32_t numero);
/// The folder of the theme resource files, under the start directory.
inline const QString kPastaDlls = QStringLiteral("Dlls");

/// The full path of a theme resource file (a name as fArquivoTema gives it) under the start
/// directory, spelt as the file system has it when only the case differs.
QString fCaminhoArquivoTema(const Ambiente& amb, const QString& arquivo);

/// Windows' background under the theme: white for 2899, otherwise the button face.
Cor fCorFundo(std::int32_t tema);

/// Gives the suite font its name and size when they have none yet.
void pFontePadrao();

/// What applying a theme puts into the control kits.
struct TemaEscolhido {
    std::int32_t numero = 0;
    QString dll;          ///< full path of the resource file found; "" for none
    QString folhaEstilo;  ///< "" when there is no resource file
    int temaKit = 0;
    int codigoRibbon = 0;
};

/// The data half of applying a theme: a theme not yet chosen becomes 2899 when its resource file
/// is present under PastaInicial, else 2902; a theme whose resource file is missing falls back
/// to 2902 with kit theme 1. Sets CorLinhaAlternada from the theme that results and defaults the
/// suite font. vTema receives the theme that results.
TemaEscolhido fEscolherTema(Ambiente& amb, std::int32_t& vTema);

}  // namespace vvz::ui
