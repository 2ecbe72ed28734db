// The theme table, the choice of the theme by the resource files under the start folder, and
// the owners of the theme's globals.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "ui/Temas.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

using namespace vvz;
using namespace vvz::teste;
using namespace vvz::ui;

namespace {

struct CasoTabela {
    std::int32_t numero;
    const char* nome;
    const char* arquivo;
    const char* folha;
    int kit, ribbon, aparencia, aba, corAba;
    Cor alternada;
};

const Cor kAzul = fRGB(220, 234, 252);
const Cor kPrata = fRGB(234, 236, 238);
const Cor kPreto = fRGB(229, 229, 229);

}  // namespace

// Each row is checked field by field through fLinhaTema, fNomeTema and fArquivoTema. The last five
// rows (2894, 2898, 0, -1, 3000) all expect the same default row, so any number outside the table
// reads like them.
TEST(Temas, TableRowsAndTheDefaultRowForAnyOtherNumber) {
    const CasoTabela casos[] = {
        {2890, "Azul 2007", "Office2007.dll", "Office2007Blue.ini", 6, 0, 6, 12, -1, kAzul},
        {2891, "Prata 2007", "Office2007.dll", "Office2007Silver.ini", 6, 0, 6, 12, -1, kPrata},
        {2892, "Preto 2007", "Office2007.dll", "Office2007Black.ini", 6, 0, 6, 12, -1, kPreto},
        {2893, "Aqua 2007", "Office2007.dll", "Office2007Aqua.ini", 6, 0, 6, 12, -1, kPrata},
        {2895, "Azul 2010", "Office2010.dll", "Office2010Blue.ini", 6, 1, 6, 12, -1, kAzul},
        {2896, "Prata 2010", "Office2010.dll", "Office2010Silver.ini", 6, 1, 6, 12, -1, kPrata},
        {2897, "Preto 2010", "Office2010.dll", "Office2010Black.ini", 6, 1, 6, 12, -1, kPreto},
        {2899, "Branco 2013", "Office2013.dll", "Office2013White.ini", 12, 1, 12, 14, 2048, kPrata},
        {2900, "", "", "", 3, 1, 1, 0, 1, kAzul},
        {2901, "", "", "", 0, 1, 1, 0, 1, kAzul},
        {2902, "Azul 2003", "", "", 1, 1, 4, 0, 1, kAzul},
        {2903, "Azul 2003", "", "", 2, 1, 5, 0, -1, kAzul},
        // Not themes: the default row.
        {2894, "", "", "", 2, 0, 1, 0, 1, kAzul},
        {2898, "", "", "", 2, 0, 1, 0, 1, kAzul},
        {0, "", "", "", 2, 0, 1, 0, 1, kAzul},
        {-1, "", "", "", 2, 0, 1, 0, 1, kAzul},
        {3000, "", "", "", 2, 0, 1, 0, 1, kAzul},
    };
    // SCOPED_TRACE adds the theme number to any failure message, so a failing row can be told
    // apart from the others.
    for (const CasoTabela& c : casos) {
        SCOPED_TRACE(c.numero);
        const LinhaTema l = fLinhaTema(c.numero);
        EXPECT_EQ(fNomeTema(c.numero), QString::fromUtf8(c.nome));
        EXPECT_EQ(fArquivoTema(c.numero), QString::fromLatin1(c.arquivo));
        EXPECT_EQ(l.folhaEstilo, QString::fromLatin1(c.folha));
        EXPECT_EQ(l.temaKit, c.kit);
        EXPECT_EQ(l.codigoRibbon, c.ribbon);
        EXPECT_EQ(l.aparenciaControle, c.aparencia);
        EXPECT_EQ(l.aparenciaAba, c.aba);
        EXPECT_EQ(l.corAba, c.corAba);
        EXPECT_EQ(l.corLinhaAlternada, c.alternada);
    }
    // Twelve numbers are themes: 2890 to 2893, 2895 to 2897 and 2899 to 2903. These are the first
    // twelve rows; 2894 and 2898, which fall inside that span, are left out.
    EXPECT_EQ(fNumerosTemas().size(), 12u);
}

TEST(Temas, ColoursKeepBlueInTheHighByteAndBackgroundsFollowTheTheme) {
    // fRGB puts red in the low byte and blue in the high byte. Red 220 is 0xDC, green 234 is 0xEA
    // and blue 252 is 0xFC, which gives 0xFCEADC.
    EXPECT_EQ(fRGB(220, 234, 252), 0xFCEADC);
    EXPECT_EQ(kCorAmareloClaro, 0xC0FFFF);
    EXPECT_EQ(fAzul(kCorBarraProgresso), 207);
    EXPECT_EQ(fVermelho(kCorBarraProgresso), 101);
    // A system colour has the top bit set and its index in the low bits. 0x8000000F therefore
    // reads as index 15, and a plain colour such as kCorBranca is not a system colour.
    EXPECT_TRUE(fEhCorDoSistema(kCorFaceBotao));
    EXPECT_EQ(fIndiceCorDoSistema(kCorFaceBotao), 15);
    EXPECT_EQ(static_cast<std::uint32_t>(kCorFaceBotao), 0x8000000Fu);
    EXPECT_FALSE(fEhCorDoSistema(kCorBranca));
    // Only 2899 gets a white background. Every other number, including ones outside the table such
    // as 0 and 5000, gets the button face.
    EXPECT_EQ(fCorFundo(2899), kCorBranca);
    for (std::int32_t t : {0, 2890, 2898, 2902, 2903, 5000}) EXPECT_EQ(fCorFundo(t), kCorFaceBotao);
}

TEST(Temas, SuiteFontIsDefaultedOnlyWhereItHasNone) {
    // The EstadoTema gives the test its own theme globals, so the font set here does not leak into
    // other tests.
    EstadoTema estado;
    pFontePadrao();
    EXPECT_EQ(globaisTema().FonteSistema, QStringLiteral("Segoe UI"));
    EXPECT_EQ(globaisTema().TamanhoFonteSistema, 8);
    globaisTema().FonteSistema = QStringLiteral("Tahoma");
    globaisTema().TamanhoFonteSistema = 10;
    // A second call leaves a font that is already set, along with its size, untouched.
    pFontePadrao();
    EXPECT_EQ(globaisTema().FonteSistema, QStringLiteral("Tahoma"));
    EXPECT_EQ(globaisTema().TamanhoFonteSistema, 10);
    EXPECT_FALSE(globaisTema().UsarFonteSistema);
}

namespace {

struct CasoEscolha {
    std::vector<const char*> arquivos;  ///< files created under the start folder
    std::int32_t pedido;
    std::int32_t tema;
    int kit;
    const char* folha;
    const char* dll;  ///< the file found, relative to the start folder ("" for none)
};

}  // namespace

// A request of 0, or a theme whose resource file is missing, falls back to 2902. A file only
// counts as the resource if its name matches whatever its case. Themes that need no file keep the
// number asked for.
TEST(Temas, ChoiceByTheResourcesFoundUnderTheStartFolder) {
    const CasoEscolha casos[] = {
        {{}, 0, 2902, 1, "", ""},
        {{"Dlls/office2013.dll"}, 0, 2899, 12, "Office2013White.ini", "Dlls/office2013.dll"},
        {{"DLLS/OFFICE2013.DLL"}, 0, 2899, 12, "Office2013White.ini", "DLLS/OFFICE2013.DLL"},
        {{"Dlls/Office2007.dll"}, 0, 2902, 1, "", ""},
        {{"Dlls/Office2007.dll"}, 2890, 2890, 6, "Office2007Blue.ini", "Dlls/Office2007.dll"},
        {{"Dlls/Office2007.dll"}, 2893, 2893, 6, "Office2007Aqua.ini", "Dlls/Office2007.dll"},
        {{"Dlls/Office2007.dll"}, 2899, 2902, 1, "", ""},
        {{"Dlls/Office2007.dll"}, 2895, 2902, 1, "", ""},
        {{"dlls/office2010.DLL"}, 2897, 2897, 6, "Office2010Black.ini", "dlls/office2010.DLL"},
        {{}, 2901, 2901, 0, "", ""},
        {{}, 2903, 2903, 2, "", ""},
        // Not a theme, but needing no file it stays, with the default row.
        {{}, 2894, 2894, 2, "", ""},
        // A folder of the file's name is not the file.
        {{"Dlls/Office2013.dll/leiame.txt"}, 0, 2902, 1, "", ""},
    };
    for (const CasoEscolha& c : casos) {
        SCOPED_TRACE(testing::Message()
                     << c.pedido << " " << (c.arquivos.empty() ? "" : c.arquivos[0]));
        // Each case gets a fresh AmbienteDeTeste, so files created for one case are never seen by
        // the next.
        AmbienteDeTeste t;
        for (const char* a : c.arquivos) {
            const QString caminho = t.em(QString::fromLatin1(a));
            // section(…, 0, -2) drops the last path segment, so the file's folders exist before it
            // is written.
            QDir().mkpath(caminho.section(QLatin1Char('/'), 0, -2));
            escrever(caminho, "recurso");
        }
        t.amb.estado.PastaInicial = t.dir.path();
        std::int32_t tema = c.pedido;
        // The theme number goes in by reference and comes back as the resolved number, which must
        // also equal e.numero.
        const TemaEscolhido e = fEscolherTema(t.amb, tema);
        EXPECT_EQ(tema, c.tema);
        EXPECT_EQ(e.numero, c.tema);
        EXPECT_EQ(e.temaKit, c.kit);
        EXPECT_EQ(e.folhaEstilo, QString::fromLatin1(c.folha));
        // The expected dll is the full path under the temporary folder, or an empty QString when
        // no file is expected.
        EXPECT_EQ(e.dll, *c.dll ? t.em(QString::fromLatin1(c.dll)) : QString());
        // The alternate row colour and the default font are set on every choice, from the resolved
        // theme's row.
        EXPECT_EQ(globaisTema().CorLinhaAlternada, fLinhaTema(c.tema).corLinhaAlternada);
        EXPECT_EQ(globaisTema().FonteSistema, QStringLiteral("Segoe UI"));
    }
}

TEST(Temas, ResourcesAreLookedForUnderTheStartFolderNotTheCurrentOne) {
    QTemporaryDir inicial, outra;
    ASSERT_TRUE(QDir(inicial.path()).mkpath(QStringLiteral("Dlls")));
    escrever(inicial.filePath(QStringLiteral("Dlls/Office2013.dll")), "recurso");
    AmbienteDeTeste t;
    t.amb.estado.PastaInicial = inicial.path();
    {
        // For this scope the current folder is the other one, yet the resource under the start
        // folder is still found, giving 2899.
        PastaAtual atual(outra.path());
        std::int32_t tema = 0;
        fEscolherTema(t.amb, tema);
        EXPECT_EQ(tema, 2899);
    }
    {
        // The current folder holds the resource, the start folder does not.
        PastaAtual atual(inicial.path());
        // With the folders swapped, the file in the current folder is ignored, and the choice
        // falls back to 2902.
        t.amb.estado.PastaInicial = outra.path();
        std::int32_t tema = 0;
        fEscolherTema(t.amb, tema);
        EXPECT_EQ(tema, 2902);
    }
}

TEST(Temas, AlternateRowsFollowTheResolvedThemeNotTheGlobalOne) {
    AmbienteDeTeste t;
    t.amb.estado.PastaInicial = t.dir.path();
    // fEscolherTema neither reads nor writes TemaAtual. The colour therefore comes from 2902's row
    // (kAzul), not from 2892's row (kPreto).
    globaisTema().TemaAtual = 2892;  // black rows, if it were read
    std::int32_t tema = 2899;        // no resource here: falls back to 2902
    fEscolherTema(t.amb, tema);
    EXPECT_EQ(tema, 2902);
    EXPECT_EQ(globaisTema().TemaAtual, 2892);
    EXPECT_EQ(globaisTema().CorLinhaAlternada, kAzul);
}

TEST(Temas, AnOwnerInsideAnotherStartsFreshAndLeavesTheOuterOneAsItWas) {
    // No owner here: the process's own globals, the same at every call.
    GlobaisTema* const doProcesso = &globaisTema();
    EXPECT_EQ(&globaisTema(), doProcesso);
    {
        EstadoTema fora;
        // While an EstadoTema is alive, globaisTema() points at that owner's globals instead of
        // the process's.
        EXPECT_NE(&globaisTema(), doProcesso);
        globaisTema().TemaAtual = kTemaBranco2013;
        {
            EstadoTema dentro;
            EXPECT_EQ(&EstadoTema::atual(), &dentro);
            // The inner owner does not inherit the outer owner's values: it starts at
            // kTemaNaoEscolhido.
            EXPECT_EQ(globaisTema().TemaAtual, kTemaNaoEscolhido);
            globaisTema().TemaAtual = 2890;
            globaisTema().FonteSistema = QStringLiteral("Tahoma");
        }
        EXPECT_EQ(&EstadoTema::atual(), &fora);
        EXPECT_EQ(globaisTema().TemaAtual, kTemaBranco2013);
        // The inner owner's changes end with it. The outer owner's font was never set, so it is
        // still empty.
        EXPECT_TRUE(globaisTema().FonteSistema.isEmpty());

        // Ended out of turn, an owner unlinks itself and the newer one stays current.
        auto primeiro = std::make_unique<EstadoTema>();
        auto segundo = std::make_unique<EstadoTema>();
        segundo->globais.TemaAtual = 2897;
        // The older owner is destroyed while the newer one is still alive. The globals stay the
        // newer owner's, as shown by the 2897 written through segundo->globais.
        primeiro.reset();
        EXPECT_EQ(globaisTema().TemaAtual, 2897);
        segundo.reset();
        EXPECT_EQ(&EstadoTema::atual(), &fora);
    }
    // Once every owner is gone, globaisTema() is back at the process's globals.
    EXPECT_EQ(&globaisTema(), doProcesso);
}
