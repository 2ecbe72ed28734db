#pragma once
// The selection rules: the check boxes of the locations and backups panes kept consistent,
// when the two run buttons are enabled, and the commands around a run.

#include "ModeloArvore.h"

namespace vvz {

class Aplicacao;

/// The operator checked or unchecked a node of tvLocais: a program node sets all its
/// locations; a checked location checks its program; an unchecked one leaves its program
/// checked only while another of its locations is. Then both run buttons are recomputed.
void eventoMarcacaoLocais(Aplicacao& app, ModeloArvore::No* no);
/// The same for tvBackups, with the version folder in place of the program.
void eventoMarcacaoBackups(Aplicacao& app, ModeloArvore::No* no);

/// Enables botAtualizar by the update rule; never while a pane fills or a run goes on.
void pHabilitarAtualizar(Aplicacao& app);
/// Enables botRestaurar by the restore rule; likewise.
void pHabilitarRestaurar(Aplicacao& app);
/// The update rule; when it fails, motivo tells which location blocks the run and why.
bool fPodeAtualizar(Aplicacao& app, QString* motivo = nullptr);
/// The restore rule, likewise.
bool fPodeRestaurar(Aplicacao& app, QString* motivo = nullptr);
/// What the operator reads when a run is refused: the run named, then the rule's motivo.
QString fTextoRecusaAtualizar(const QString& motivo);
QString fTextoRecusaRestaurar(const QString& motivo);
/// What the operator reads while the site's versions are missing and no download can be made.
QString fTextoSemSite();
/// The tree holds a leaf with exactly that text (in tvBackups, a checked one).
bool fTemPrograma(const QString& nome, const ModeloArvore& arvore);
/// Enables or disables the commands around a run (botDownload only while the site answered);
/// nothing is enabled while a pane fills or a run goes on.
void pHabilitarControles(Aplicacao& app, bool habilitar);

/// The installed version a location leaf's text starts with, as digits ("" for "Ausente").
QString versaoInstalada(const ModeloArvore::No& local);

}  // namespace vvz
