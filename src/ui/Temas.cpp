/*
 * Looks up themes by number in a fixed table that is built once, and gives a default row for any
 * number outside it. fEscolherTema settles an unchosen theme by whether the 2899 resource file
 * exists under the start directory. It then checks the chosen theme's own file and drops to 2902
 * when that file is missing. Last, it writes the alternate-row colour and the default font into
 * globaisTema().
 */
#include "Temas.h"

#include "base/Disco.h"
#include "platform/Plataforma.h"

#include <array>

namespace vvz::ui {

namespace {

const QString k2007 = QStringLiteral("Office2007.dll");
const QString k2010 = QStringLiteral("Office2010.dll");
const QString k2013 = QStringLiteral("Office2013.dll");

// Fills a row by position; nome is read as UTF-8 and folhaEstilo as Latin-1, and an empty arquivo
// means a theme without a resource file.
LinhaTema linha(std::int32_t numero, const char* nome, const QString& arquivo,
                const char* folhaEstilo, int temaKit, int ribbon, int aparencia, int aba,
                int corAba, Cor alternada) {
    LinhaTema l;
    l.numero = numero;
    l.nome = QString::fromUtf8(nome);
    l.arquivo = arquivo;
    l.folhaEstilo = QString::fromLatin1(folhaEstilo);
    l.temaKit = temaKit;
    l.codigoRibbon = ribbon;
    l.aparenciaControle = aparencia;
    l.aparenciaAba = aba;
    l.corAba = corAba;
    l.corLinhaAlternada = alternada;
    return l;
}

const std::vector<LinhaTema>& tabela() {
    const Cor azul = fRGB(220, 234, 252);
    const Cor prata = fRGB(234, 236, 238);
    const Cor preto = fRGB(229, 229, 229);
    // Built on the first call only; its order is the order fNumerosTemas reports, and 2900 to 2903
    // have no file, so fEscolherTema checks nothing for them.
    static const std::vector<LinhaTema> t{
        linha(2890, "Azul 2007", k2007, "Office2007Blue.ini", 6, 0, 6, 12, -1, azul),
        linha(2891, "Prata 2007", k2007, "Office2007Silver.ini", 6, 0, 6, 12, -1, prata),
        linha(2892, "Preto 2007", k2007, "Office2007Black.ini", 6, 0, 6, 12, -1, preto),
        linha(2893, "Aqua 2007", k2007, "Office2007Aqua.ini", 6, 0, 6, 12, -1, prata),
        linha(2895, "Azul 2010", k2010, "Office2010Blue.ini", 6, 1, 6, 12, -1, azul),
        linha(2896, "Prata 2010", k2010, "Office2010Silver.ini", 6, 1, 6, 12, -1, prata),
        linha(2897, "Preto 2010", k2010, "Office2010Black.ini", 6, 1, 6, 12, -1, preto),
        linha(2899, "Branco 2013", k2013, "Office2013White.ini", 12, 1, 12, 14, 2048, prata),
        linha(2900, "", {}, "", 3, 1, 1, 0, 1, azul),
        linha(2901, "", {}, "", 0, 1, 1, 0, 1, azul),
        linha(2902, "Azul 2003", {}, "", 1, 1, 4, 0, 1, azul),
        linha(2903, "Azul 2003", {}, "", 2, 1, 5, 0, -1, azul),
    };
    return t;
}

}  // namespace

// Spelt as the file system has it, so that what is reported is the file that was found.
QString fCaminhoArquivoTema(const Ambiente& amb, const QString& arquivo) {
    const QChar sep = QLatin1Char(plataforma::separador());
    // Example: PastaInicial "/app" with separator '/' and "Office2013.dll" gives
    // "/app/Dlls/Office2013.dll" before resolverNome adjusts its spelling.
    const QString caminho = amb.estado.PastaInicial + sep + kPastaDlls + sep + arquivo;
    return QString::fromStdString(plataforma::resolverNome(caminho.toStdString()));
}

GlobaisTema& globaisTema() {
    return EstadoTema::atual().globais;
}

LinhaTema fLinhaTema(std::int32_t numero) {
    for (const LinhaTema& l : tabela())
        if (l.numero == numero) return l;
    // A number outside the table, such as 2894, gets the default row with only numero set, so its
    // nome and arquivo are empty.
    LinhaTema padrao;
    padrao.numero = numero;
    return padrao;
}

const std::vector<std::int32_t>& fNumerosTemas() {
    static const std::vector<std::int32_t> numeros = [] {
        std::vector<std::int32_t> n;
        for (const LinhaTema& l : tabela()) n.push_back(l.numero);
        return n;
    }();
    return numeros;
}

QString fNomeTema(std::int32_t numero) {
    return fLinhaTema(numero).nome;
}

QString fArquivoTema(std::int32_t numero) {
    return fLinhaTema(numero).arquivo;
}

Cor fCorFundo(std::int32_t tema) {
    return tema == kTemaBranco2013 ? kCorBranca : kCorFaceBotao;
}

void pFontePadrao() {
    GlobaisTema& g = globaisTema();
    // Only an empty name or a zero size is replaced; values already set are kept.
    if (g.FonteSistema.isEmpty()) g.FonteSistema = QStringLiteral("Segoe UI");
    if (g.TamanhoFonteSistema == 0) g.TamanhoFonteSistema = 8;
}

TemaEscolhido fEscolherTema(Ambiente& amb, std::int32_t& vTema) {
    // Example: vTema 0 with Dlls/Office2013.dll present becomes 2899; without it, 2902, whose row
    // has no file, so the check below is skipped.
    if (vTema == kTemaNaoEscolhido)
        vTema = fExisteArquivo(amb, fCaminhoArquivoTema(amb, fArquivoTema(kTemaBranco2013)))
                    ? kTemaBranco2013
                    : kTemaAzul2003;

    const LinhaTema l = fLinhaTema(vTema);
    TemaEscolhido e;
    e.temaKit = l.temaKit;
    e.codigoRibbon = l.codigoRibbon;
    if (!l.arquivo.isEmpty()) {
        const QString caminho = fCaminhoArquivoTema(amb, l.arquivo);
        if (fExisteArquivo(amb, caminho)) {
            e.dll = caminho;
            e.folhaEstilo = l.folhaEstilo;
        } else {
            // The fallback keeps the requested theme's codigoRibbon, sets the kit theme directly
            // rather than rereading 2902's row, and leaves dll and folhaEstilo empty.
            vTema = kTemaAzul2003;
            e.temaKit = 1;
        }
    }
    e.numero = vTema;

    // The alternate rows follow the theme just resolved, also when the caller's variable is
    // not the global one.
    globaisTema().CorLinhaAlternada = fLinhaTema(vTema).corLinhaAlternada;
    pFontePadrao();
    return e;
}

}  // namespace vvz::ui
