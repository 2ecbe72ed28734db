#pragma once
// The suite's error module: shows an error and appends it, time-stamped, to a log file under
// the application folder's LOGs, and hands an error text to the external error sender. No
// failure of these routines reaches their caller; no password reaches the log.

#include "base/Ambiente.h"

#include <QString>

namespace vvz {

/// The module's state, kept by the current EstadoCamada (EstadoCamada.h).
struct ModuloTratamentoErro {
    /// The application folder. Blank, the log goes to the current directory and the programs
    /// started from it come from this program's own folder.
    QString PastaSistema;
    /// The time stamp of the entry being written, "yyyy/mm/dd hh:mm:ss".
    QString DataHoraLog;
    /// The log file's size has been examined in this run.
    bool LogConferido = false;
};

ModuloTratamentoErro& mod_TratamentoErro();

/// The error kind of the log: its entries go to LOGs/Log_Err.txt.
inline constexpr const char* kLogErro = "Err";
/// A log file this large (in megabytes) is started anew at the first write of a run; the
/// full one is kept as Log_<kind>.1.txt, in place of the one kept before.
inline constexpr double kTamanhoMaximoLogMB = 75.0;
/// The error sender, below the application folder.
inline constexpr const char* kEnviadorErro = "Dlls/DidovEzo.DLL";

/// The running program's executable name without folder or extension.
QString fNomeExecutavel();
/// The application folder, the current directory when it is blank.
QString fPastaSistema();
/// Where the suite's helper programs (the database converter, the error sender) are started
/// from: PastaSistema when it is set, else this program's own folder, never the current
/// directory, where anyone may have left a program under that name.
QString fPastaPrograma();
/// The log folder: PastaSistema/LOGs/.
QString fPastaLog();

/// Shows the error (with the server's error list, when the shared layer works on a server) as
/// a critical box and logs it with the program's and the routine's name.
void Sub_MsgErr_GravaLog(Ambiente& amb, const QString& vMensagem, const QString& vRotina);
/// Appends one entry to LOGs/Log_<kind>.txt: CR LF, the time stamp and a blank when asked,
/// the text without passwords, CR LF. The first write of a run starts a file of 75 MB or more
/// anew.
void sub_Grava_Log(Ambiente& amb, const QString& vTipo, const QString& vTexto,
                   bool vComDataHora = true, bool vNovaDataHora = false);
/// Starts the error sender (when it is there) with the time stamp and the text as its one
/// argument; nothing is waited for. False when it is not there or could not be started.
bool sub_Envia_Erro(Ambiente& amb, const QString& vTexto);

}  // namespace vvz
