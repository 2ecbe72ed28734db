/*
 * Fills the versions pane and reads the site versions it shows. pBuscarVersoesSite stores the
 * site's answer in VersaoSite and VersaoSiteOF in the shared state. pCarregarVersoes turns those
 * values and the packages in PastaVersoes into top-level site and download nodes, with each
 * program's package under its download group. The fill reads ProgramaComLocal, so that flag must
 * be set first: it decides which site nodes and which packages appear.
 */
#include "PainelVersoes.h"

#include "Aplicacao.h"
#include "base/Nos.h"
#include "base/Programas.h"
#include "base/Versoes.h"
#include "net/LerASP.h"
#include "update/Utilitarios.h"

namespace vvz {

void pBuscarVersoesSite(Aplicacao& app) {
    Estado& e = app.estado();
    // The same sentence is passed to the read as its message and ends the error text shown when
    // the answer is short.
    const QString frase = QStringLiteral("Não foi possível buscar as versões atuais no site!");
    LerASP asp(app.ambiente());
    QString mensagem = frase;
    if (!asp.fLerASP(QStringLiteral("Talvo9ws.asp"), QStringLiteral("VERSAOTALVO11"), mensagem,
                     {.descriptografar = true})) {
        e.SiteInacessivel = true;
        return;
    }
    // The answer is split on ';'. The first field gives the main-line version and the second gives
    // the OF version.
    const QStringList campos = asp.Resposta.split(QLatin1Char(';'));
    // If the digits are "110112345" and fDigitosDoMaior gives 2, then left(4) "1101" plus right(2)
    // "45" makes "110145".
    const QString digitos = fSoNumeros(campos.value(0));
    // Major and minor, then only the last two digits of the revision.
    e.VersaoSite = digitos.left(fDigitosDoMaior(digitos) + 2) + digitos.right(2);
    // VersaoSite is already set when the answer has no second field. Only VersaoSiteOF keeps its
    // old value, and the site is marked unreachable.
    if (campos.size() < 2) {
        e.SiteInacessivel = true;
        app.ambiente().interacao.mensagem(
            fTextoErro(
                {erros::kSubscritoForaDoIntervalo, QStringLiteral("Subscrito fora do intervalo")},
                std::nullopt, frase),
            Icone::aviso, Botoes::ok);
        return;
    }
    e.VersaoSiteOF = fSoNumeros(campos.at(1));
}

void pCarregarVersoes(Aplicacao& app) {
    Ambiente& amb = app.ambiente();
    Estado& e = amb.estado;
    ModeloArvore& arvore = app.tvVersoes();
    // Its end, whichever way the fill ends, sets the run buttons by what the panes then hold.
    const Aplicacao::Ocupacao ocupacao(app);
    amb.interacao.ponteiroOcupado(true);
    Q_EMIT arvore.visibilidadePedida(false);
    // Both downloaded versions are rebuilt from the folder below. Clearing them first lets every
    // package count toward the newest.
    e.VersaoBaixada.clear();
    e.VersaoBaixadaOF.clear();
    arvore.limpar();
    auto terminar = [&] {
        Q_EMIT arvore.visibilidadePedida(true);
        amb.interacao.ponteiroOcupado(false);
    };
    // Every node goes through this helper. A repeated key ends the fill: the pane is shown again,
    // the error is reported and false tells the caller to return.
    auto adicionar = [&](const QString& pai, const QString& chave, const QString& texto,
                         int imagem) {
        if (arvore.adicionar(pai, chave, texto, imagem)) return true;
        terminar();
        amb.interacao.mensagem(fTextoErro(erroChaveNaoUnica()), Icone::aviso, Botoes::ok);
        return false;
    };

    // The main-line site node comes first, and only when algumDaLinhaPrincipal finds a program of
    // that line with a location.
    if (algumDaLinhaPrincipal(e.ProgramaComLocal) &&
        !adicionar({}, chaveSiteTalvo(),
                   QStringLiteral("Site, Talvo ") + fFormatarVersao(e.VersaoSite), imagens::kSite))
        return;
    // The OF site node's text is built now but the node is added later: just before the first OF
    // download group, or at the end if no OF group came. Either way it precedes its group.
    const QString noSiteOF = QStringLiteral("Site, Talvo OF ") + fFormatarVersao(e.VersaoSiteOF);
    bool siteOFAdicionado = false;

    const QStringList arquivos = fListarArquivos(e.PastaVersoes, QStringLiteral("*.EXE"));
    // First pass: the newest downloaded version of each line, compared as texts.
    for (const QString& nome : arquivos) {
        const std::optional<Pacote> pacote = fPacoteDoArquivo(nome);
        if (!pacote) continue;
        if (!pacote->programa->familiaPrincipal) {
            // OF codes are compared as raw codes and main-line codes through their formatted text.
            // Any non-empty OF code beats the empty start.
            if (pacote->codigo > e.VersaoBaixadaOF) e.VersaoBaixadaOF = pacote->codigo;
        } else if (fFormatarVersao(pacote->codigo) > fFormatarVersao(e.VersaoBaixada)) {
            e.VersaoBaixada = pacote->codigo;
        }
    }
    // Second pass: only the packages of those versions, of programs that have a location.
    for (const QString& nome : arquivos) {
        const std::optional<Pacote> pacote = fPacoteDoArquivo(nome);
        if (!pacote) continue;
        const Programa& programa = *pacote->programa;
        const QString& codigo = pacote->codigo;
        // Only packages of the newest main-line version or the newest OF version pass.
        if (codigo != e.VersaoBaixada && codigo != e.VersaoBaixadaOF) continue;
        if (!e.ProgramaComLocal[static_cast<std::size_t>(programa.numero)]) continue;
        const QString grupo = chaveVersaoBaixada(codigo);
        // The group node is made on the first package of its version, and later packages of that
        // version join it.
        if (!arvore.no(grupo)) {
            if (!programa.familiaPrincipal && !siteOFAdicionado) {
                if (!adicionar({}, chaveSiteOF(), noSiteOF, imagens::kSite)) return;
                siteOFAdicionado = true;
            }
            const QString texto = QStringLiteral("Baixado, ") +
                                  (programa.familiaPrincipal ? QStringLiteral("Talvo ")
                                                             : QStringLiteral("Talvo OF ")) +
                                  fFormatarVersao(codigo);
            if (!adicionar({}, grupo, texto, imagens::kBaixado)) return;
        }
        // The package's key is its path in PastaVersoes, so two file names never share a key.
        if (!adicionar(grupo, e.PastaVersoes + nome, programa.nome,
                       imagemDoPrograma(programa.numero)))
            return;
    }
    // With an OF location but no OF download, the OF site node still appears, last.
    if (e.ProgramaComLocal[kProgramaOF] && !siteOFAdicionado &&
        !adicionar({}, chaveSiteOF(), noSiteOF, imagens::kSite))
        return;

    pExpandirGrupos(arvore);
    terminar();
}

}  // namespace vvz
