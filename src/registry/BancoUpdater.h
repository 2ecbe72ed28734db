#pragma once
// The updater's own database, Vuveruzarav.mdb: the registered installation folders
// (TABELA_LOCAIS) and the last download choice of each program (TABELA_DOWNLOADS).

#include "base/Configuracao.h"
#include "engine/Banco.h"

#include <functional>
#include <memory>
#include <optional>

namespace vvz {

/// The file's bare name: it is opened in the current directory, the start directory.
QString nomeArquivoBanco();

/// Opens the file; while another user holds a lock, processarMensagens (the operator's, when the
/// caller has a window) is called between short waits so the window keeps painting.
std::unique_ptr<motor::Banco> abrirBancoUpdater(const Configuracao& config, Erro& erro,
                                                std::function<void()> processarMensagens = {});

/// The statements that define an empty database: both tables and the index ID_DOWNLOAD.
QStringList definicoesBancoUpdater();
/// Creates an empty database at the path; an existing file is never touched.
Erro criarBancoUpdater(const QString& arquivo, const QString& senha);

/// The query of the locations pane, ordered by program and folder.
QString consultaLocaisOrdenada();

/// The last download choice of the program, through an exact-match seek on ID_DOWNLOAD of the
/// table opened directly; no value when the program has no row yet.
std::optional<bool> fEscolhaDownload(motor::Registros& tabela, int programa);
/// Records the program's download choice: seek; add a row when there is none, else edit; set
/// the tick; update.
Erro pGravarEscolhaDownload(motor::Registros& tabela, int programa, bool baixado);

/// Whether another row (a LOC_COD other than codigoAtual) already registers the same folder
/// for the same program. Opens the database on its own and closes it at once.
Erro fLocalDuplicado(const Configuracao& config, int programa, const QString& local,
                     qint64 codigoAtual, bool& duplicado,
                     std::function<void()> processarMensagens = {});

}  // namespace vvz
