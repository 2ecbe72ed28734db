/*
 * Ties start-up and the two run commands to the shared Estado held by the Ambiente. fixarPastas
 * derives the three folder paths and loads the settings, carregar fills the panes in order, and
 * atualizar or restaurar run only when no other fill or run is active and the rule functions let
 * them. Each fill or run holds an Ocupacao, a counter guard on ocupacoes_ that disables the
 * commands on the first entry and re-enables them by rule when the last one leaves. The Ambiente
 * is held by reference, so it must outlive this object.
 */
#include "Aplicacao.h"

#include "Execucoes.h"
#include "PainelBackups.h"
#include "PainelLocais.h"
#include "PainelVersoes.h"
#include "Regras.h"
#include "base/Caminhos.h"
#include "base/Programas.h"
#include "update/Cookies.h"
#include "update/Utilitarios.h"

namespace vvz {

// tvLocais and tvBackups are built with true and tvVersoes with false; only those two panes get an
// operator-check handler below.
Aplicacao::Aplicacao(Ambiente& amb, QObject* parent)
    : QObject(parent),
      amb_(amb),
      tvLocais_(QStringLiteral("tvLocais"), true),
      tvVersoes_(QStringLiteral("tvVersoes"), false),
      tvBackups_(QStringLiteral("tvBackups"), true),
      historico_(amb.relogio) {
    // Only the operator's clicks reach the rules; checks made by code raise nothing.
    connect(&tvLocais_, &ModeloArvore::marcadoPeloOperador, this,
            [this](ModeloArvore::No* no) { eventoMarcacaoLocais(*this, no); });
    connect(&tvBackups_, &ModeloArvore::marcadoPeloOperador, this,
            [this](ModeloArvore::No* no) { eventoMarcacaoBackups(*this, no); });
}

// Example with separator '\': "C:\App\" gives PastaInicial "C:\App", PastaVersoes
// "C:\App\Versoes\" and PastaBackups "C:\App\Backups\". With '/', the root "/" loses its separator
// and gives "", "/Versoes/" and "/Backups/". Only one trailing separator is removed.
void definirPastas(Estado& e, const QString& pastaAtual) {
    const QChar sep = separadorCaminho();
    e.PastaInicial = pastaAtual;
    if (e.PastaInicial.endsWith(sep)) e.PastaInicial.chop(1);
    e.PastaVersoes = e.PastaInicial + sep + QStringLiteral("Versoes") + sep;
    e.PastaBackups = e.PastaInicial + sep + QStringLiteral("Backups") + sep;
}

Erro Aplicacao::fixarPastas(const QString& pastaAtual) {
    Estado& e = amb_.estado;
    definirPastas(e, pastaAtual);
    // The settings are loaded before any folder is created, so they stay loaded even when a
    // creation below fails.
    amb_.config = Configuracao::carregar(e.PastaInicial);
    // Versoes is handled before Backups; the first creation that fails returns at once, so Backups
    // is not tried after Versoes fails.
    for (const QString& pasta : {e.PastaVersoes, e.PastaBackups}) {
        if (fExistePasta(pasta)) continue;
        if (Erro erro = pCriarPasta(pasta)) return erro;
    }
    return {};
}

Aplicacao::Ocupacao::Ocupacao(Aplicacao& app) : app_(app) {
    // Post-increment: only the guard that takes the count from 0 to 1 disables the controls;
    // nested guards only count.
    if (app_.ocupacoes_++ == 0) pHabilitarControles(app_, false);
}

Aplicacao::Ocupacao::~Ocupacao() {
    // Pre-decrement: only the guard that brings the count back to 0 enables anything. The update
    // and restore enabling run after the general enabling, so their rules have the last word.
    if (--app_.ocupacoes_ > 0) return;
    pHabilitarControles(app_, true);
    pHabilitarAtualizar(app_);
    pHabilitarRestaurar(app_);
}

void Aplicacao::carregar(const std::function<void(const QString&)>& textoAbertura) {
    // Its end enables the commands: botDownload as the site answered, the run buttons by rule.
    const Ocupacao ocupacao(*this);
    textoAbertura(QStringLiteral("Buscando as versões atuais do site..."));
    pBuscarVersoesSite(*this);

    textoAbertura(QStringLiteral("Carregando os programas em uso..."));
    pCarregarLocais(*this);

    textoAbertura(QStringLiteral("Carregando as versões baixadas..."));
    pCarregarVersoes(*this);

    textoAbertura(QStringLiteral("Carregando os backups..."));
    pCarregarBackups(*this);

    textoAbertura(QStringLiteral("Carregamentos finalizados."));
}

bool Aplicacao::atualizar() {
    // ocupado is tested first, so a call that arrives while messages are processed inside another
    // fill or run is refused before any state is touched.
    if (ocupado() || !fPodeAtualizar(*this)) return false;
    // Taken before the history shows, which already processes messages.
    const Ocupacao ocupacao(*this);
    Q_EMIT mostrarHistoricoPedido();
    pListarCache(amb_);
    const bool fim = pAtualizarProgramas(*this);
    // Locations and backups are refilled whatever the run returned; the versions pane is not. The
    // guard dies only after these refills, so the commands are re-enabled on the refilled panes.
    pCarregarLocais(*this);
    pCarregarBackups(*this);
    return fim;
}

bool Aplicacao::restaurar() {
    if (ocupado() || !fPodeRestaurar(*this)) return false;
    const Ocupacao ocupacao(*this);
    Q_EMIT mostrarHistoricoPedido();
    // Same steps as atualizar, without listing the cache.
    const bool fim = pRestaurarBackups(*this);
    pCarregarLocais(*this);
    pCarregarBackups(*this);
    return fim;
}

void Aplicacao::copiarHistorico() {
    // A history of only blanks counts as empty, but the untrimmed text is what gets copied.
    if (historico_.texto().trimmed().isEmpty()) return;
    amb_.interacao.copiarTexto(historico_.texto());
}

void Aplicacao::imprimirHistorico() {
    if (historico_.texto().trimmed().isEmpty()) return;
    amb_.interacao.imprimir(historico_.texto());
}

QStringList Aplicacao::listagem() const {
    QStringList linhas;
    linhas << tvLocais_.listagem() << tvVersoes_.listagem() << tvBackups_.listagem();
    const Estado& e = amb_.estado;
    // Each state line reads "estado<TAB>name<TAB>value", for example "estado\tSiteInacessivel\t1";
    // booleans print as 1 or 0.
    auto estado = [&linhas](const QString& nome, const QString& valor) {
        linhas << QStringLiteral("estado\t%1\t%2").arg(nome, valor);
    };
    auto booleano = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    estado(QStringLiteral("PastaInicial"), e.PastaInicial);
    estado(QStringLiteral("VersaoSite"), e.VersaoSite);
    estado(QStringLiteral("VersaoSiteOF"), e.VersaoSiteOF);
    estado(QStringLiteral("VersaoBaixada"), e.VersaoBaixada);
    estado(QStringLiteral("VersaoBaixadaOF"), e.VersaoBaixadaOF);
    estado(QStringLiteral("SiteInacessivel"), booleano(e.SiteInacessivel));
    // One line per program, named by its number, e.g. "ProgramaComLocal2". p.numero also indexes
    // ProgramaComLocal, so it must be within that array's bounds.
    for (const Programa& p : programas())
        estado(QStringLiteral("ProgramaComLocal%1").arg(p.numero),
               booleano(e.ProgramaComLocal[static_cast<std::size_t>(p.numero)]));
    estado(QStringLiteral("botAtualizar"), booleano(e.botAtualizar));
    estado(QStringLiteral("botRestaurar"), booleano(e.botRestaurar));
    estado(QStringLiteral("botDownload"), booleano(e.botDownload));
    return linhas;
}

}  // namespace vvz
