/*
 * Implements the selection rules of the locations and backups panes. marcarGrupo keeps a group's
 * check box and its leaves' check boxes in agreement after a click, and the event handlers then
 * recompute the run buttons. fPodeAtualizar and fPodeRestaurar walk the location leaves of
 * tvLocais and stop at the first location that blocks a run, with the reason. habilitarExecucao
 * and pHabilitarControles write each button's flag and its off-reason into the shared Estado, and
 * then call avisarComandos so that the window reads them again.
 */
#include "Regras.h"

#include "Aplicacao.h"
#include "base/Nos.h"
#include "base/Programas.h"
#include "base/Versoes.h"

#include <algorithm>

namespace vvz {

namespace {

/// Keeps a group node and its leaves consistent after the operator clicked one of them. The
/// tree itself says which leaves a group has, however wide the numbers in its keys are.
void marcarGrupo(ModeloArvore& arvore, ModeloArvore::No* no) {
    // A group click copies the group's new state to each of its children, and nothing more is
    // changed.
    if (eChaveDeGrupo(no->chave)) {
        for (ModeloArvore::No* n : no->filhos) arvore.definirMarcado(n, no->marcado);
        return;
    }
    ModeloArvore::No* pai = no->pai;
    // A leaf without a parent has no group to keep in agreement.
    if (!pai) return;
    if (no->marcado) {
        arvore.definirMarcado(pai, true);
        return;
    }
    // The clicked leaf is already unchecked, so it cannot count here. The group stays checked only
    // while some sibling still is.
    const bool outro = std::any_of(pai->filhos.begin(), pai->filhos.end(),
                                   [](const ModeloArvore::No* n) { return n->marcado; });
    arvore.definirMarcado(pai, outro);
}

}  // namespace

QString versaoInstalada(const ModeloArvore::No& local) {
    // Only the first 9 characters of the leaf text carry the version, and fSoNumeros reduces them
    // to digits.
    return fSoNumeros(local.texto.left(9));
}

void eventoMarcacaoLocais(Aplicacao& app, ModeloArvore::No* no) {
    if (!no) return;
    marcarGrupo(app.tvLocais(), no);
    // A change in tvLocais feeds both rules, because the restore rule also reads the checked
    // locations. A change in tvBackups only feeds the restore rule.
    pHabilitarAtualizar(app);
    pHabilitarRestaurar(app);
}

void eventoMarcacaoBackups(Aplicacao& app, ModeloArvore::No* no) {
    if (!no) return;
    marcarGrupo(app.tvBackups(), no);
    pHabilitarRestaurar(app);
}

bool fTemPrograma(const QString& nome, const ModeloArvore& arvore) {
    // The tree is recognised by its name. Only in tvBackups does a leaf also have to be checked to
    // count.
    const bool backups = arvore.nome() == QStringLiteral("tvBackups");
    for (const ModeloArvore::No* n : arvore.nos()) {
        if (!n->filhos.empty() || n->texto != nome) continue;
        if (!backups || n->marcado) return true;
    }
    return false;
}

bool fPodeAtualizar(Aplicacao& app, QString* motivo) {
    const Estado& e = app.estado();
    // Fills motivo as "location (program): reason" and returns false, so each check can return its
    // result directly.
    auto bloquear = [&](const ModeloArvore::No* local, const QString& porque) {
        if (motivo)
            *motivo = QStringLiteral("%1 (%2): %3")
                          .arg(local->texto, local->pai ? local->pai->texto : QString(), porque);
        return false;
    };
    bool resultado = false;
    for (const ModeloArvore::No* local : app.tvLocais().nos()) {
        if (!eChaveDeFolha(local->chave)) continue;
        // Locations of the program kProgramaOF are measured against their own downloaded version.
        const bool oficina = programaDaChave(local->chave) == kProgramaOF;
        const QString& baixada = oficina ? e.VersaoBaixadaOF : e.VersaoBaixada;
        const QString instalada = versaoInstalada(*local);
        if (local->marcado) {
            // A checked location must be free. The image tells which refusal applies: the folder
            // is missing, or the program is in use.
            if (local->imagem != imagens::kLiberado)
                return bloquear(local, local->imagem == imagens::kInexistente
                                           ? QStringLiteral("a pasta não existe")
                                           : QStringLiteral("o programa está em uso"));
            // The location's program node (its parent) must have a leaf of the same text in
            // tvVersoes.
            if (!local->pai || !fTemPrograma(local->pai->texto, app.tvVersoes()))
                return bloquear(
                    local,
                    QStringLiteral("não há pacote baixado deste programa na versão mais nova"));
            // Both versions are compared as strings once the installed one is put into package
            // form.
            if (fFormaDoPacote(instalada, oficina) > baixada)
                return bloquear(local,
                                QStringLiteral("a versão instalada é mais nova que a baixada (%1)")
                                    .arg(fFormatarVersao(baixada)));
            // The loop does not stop here, because a later location, checked or not, can still
            // block the run.
            resultado = true;
            continue;
        }
        // A location left out must not fall a minor version behind, nor differ in major.
        const QString menorBaixado = baixada.mid(2, 2);
        // With no downloaded minor, an unchecked location cannot be judged and is passed over.
        if (menorBaixado.trimmed().isEmpty()) continue;
        // The installed minor starts after however many digits fDigitosDoMaior reports for the
        // major.
        const QString menor = instalada.mid(fDigitosDoMaior(instalada), 2);
        if (!menor.isEmpty() && menor < menorBaixado)
            return bloquear(local,
                            QStringLiteral("fora da atualização, ficaria uma versão menor atrás"));
        // The major is taken from the first two digits within the text's first 8 characters, and
        // it must equal the downloaded major.
        const QString maior = fSoNumeros(local->texto.left(8)).left(2);
        if (!maior.isEmpty() && maior != baixada.left(2))
            return bloquear(local,
                            QStringLiteral("fora da atualização, ficaria com outra versão maior"));
    }
    // The loop can only reach this line with resultado false when no location leaf is checked,
    // because every other failure has already returned.
    if (!resultado && motivo) *motivo = QStringLiteral("nenhum local marcado");
    return resultado;
}

bool fPodeRestaurar(Aplicacao& app, QString* motivo) {
    bool resultado = false;
    for (const ModeloArvore::No* local : app.tvLocais().nos()) {
        // Unchecked locations place no condition on a restore.
        if (!eChaveDeFolha(local->chave) || !local->marcado) continue;
        // Each checked location must be free and must have a checked backup leaf named after its
        // program. The first location that fails ends the check with its reason.
        if (local->imagem != imagens::kLiberado || !local->pai ||
            !fTemPrograma(local->pai->texto, app.tvBackups())) {
            if (motivo)
                *motivo = QStringLiteral("%1 (%2): %3")
                              .arg(local->texto, local->pai ? local->pai->texto : QString(),
                                   local->imagem != imagens::kLiberado
                                       ? QStringLiteral("o local não está liberado")
                                       : QStringLiteral("nenhum backup deste programa marcado"));
            return false;
        }
        resultado = true;
    }
    if (!resultado && motivo) *motivo = QStringLiteral("nenhum local marcado");
    return resultado;
}

QString fTextoRecusaAtualizar(const QString& motivo) {
    return QStringLiteral("A atualização não pode ser feita: ") + motivo;
}

QString fTextoRecusaRestaurar(const QString& motivo) {
    return QStringLiteral("A restauração não pode ser feita: ") + motivo;
}

QString fTextoSemSite() {
    return QStringLiteral(
        "O download não pode ser feito: não foi possível buscar as versões atuais no site.");
}

namespace {

QString textoOcupado() {
    return QStringLiteral(
        "Aguarde: um painel está sendo carregado ou uma execução está em "
        "andamento.");
}

// One run button: on when nothing is busy and its rule allows it; off with the reason.
void habilitarExecucao(Aplicacao& app, bool Estado::*botao, QString Estado::*razao,
                       bool (*pode)(Aplicacao&, QString*), QString (*recusa)(const QString&)) {
    Estado& e = app.estado();
    QString motivo;
    // While busy the rule is not called at all, so motivo stays empty and the busy text is used
    // instead.
    e.*botao = !app.ocupado() && pode(app, &motivo);
    // When the button is on, the reason is empty; when busy, it is the busy text; otherwise it is
    // the rule's refusal.
    e.*razao = e.*botao ? QString() : app.ocupado() ? textoOcupado() : recusa(motivo);
    app.avisarComandos();
}

}  // namespace

// While a pane fills or a run goes on nothing is enabled; the end of that recomputes all. Each
// button keeps the reason it is off, so that the window can say it.

void pHabilitarAtualizar(Aplicacao& app) {
    habilitarExecucao(app, &Estado::botAtualizar, &Estado::motivoAtualizar, fPodeAtualizar,
                      fTextoRecusaAtualizar);
}

void pHabilitarRestaurar(Aplicacao& app) {
    habilitarExecucao(app, &Estado::botRestaurar, &Estado::motivoRestaurar, fPodeRestaurar,
                      fTextoRecusaRestaurar);
}

void pHabilitarControles(Aplicacao& app, bool habilitar) {
    Estado& e = app.estado();
    // Being busy overrides the caller: nothing is enabled while a pane fills or a run goes on.
    habilitar = habilitar && !app.ocupado();
    e.controlesHabilitados = habilitar;
    e.botAtualizar = habilitar;
    e.botRestaurar = habilitar;
    // Download also needs the site to have answered.
    e.botDownload = habilitar && !e.SiteInacessivel;
    const QString ocupado = habilitar ? QString() : textoOcupado();
    // When the controls are enabled, the reasons are cleared; when they are disabled, the busy
    // text is given.
    e.motivoAtualizar = ocupado;
    e.motivoRestaurar = ocupado;
    // An unreachable site is the lasting reason: it holds even while nothing else is busy.
    e.motivoDownload = e.SiteInacessivel ? fTextoSemSite() : ocupado;
    app.avisarComandos();
}

}  // namespace vvz
