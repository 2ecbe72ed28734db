#pragma once
// The small routines that the panes and the runs share: tests of files in use, replacement of
// files that other programs may hold open, listings, the suite's DLL list, and the numbered
// messages of the runs. The plain file tests and the wait they build on are shared with the
// other layers, so they live in base/ and come along with this header.

#include "base/Ambiente.h"
#include "base/Disco.h"
#include "base/Erro.h"
#include "base/Espera.h"
#include "platform/Plataforma.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vvz {

bool fArquivoEmUso(Ambiente& amb, const QString& caminho);
/// The same test against one look at the files other processes hold, for many files in a row.
bool fArquivoEmUso(Ambiente& amb, const QString& caminho,
                   const plataforma::ArquivosAbertos& abertos);
/// What one look at a file among many finds: the answers of fExisteArquivo and of
/// fArquivoEmUso (against the open files given), and, when it exists, its ProductVersion as
/// DadosArquivos reads it. The file is opened once for all three.
struct ExameDeArquivo {
    bool existe = false;
    bool emUso = false;
    QString ProductVersion;
};
/// Lets the window process pending messages first, once.
ExameDeArquivo fExaminarArquivo(Ambiente& amb, const QString& caminho,
                                const plataforma::ArquivosAbertos& abertos);
bool fSubstituirArquivo(Ambiente& amb, const QString& origem, const QString& destino, bool mover);
/// Told after every pause while a destination that another program holds is waited for: the
/// destination and the whole seconds waited so far.
using AvisoDeEspera = std::function<void(const QString& destino, int segundos)>;
/// The same, giving the reason of a failure: the system's error of the last copy attempt, or
/// "device or resource busy" when the destination never came free.
bool fSubstituirArquivo(Ambiente& amb, const QString& origem, const QString& destino, bool mover,
                        std::error_code& erro, const AvisoDeEspera& aoEsperar = {});
/// The same from a file held open since it was checked: the bytes copied are those checked.
bool fSubstituirArquivo(Ambiente& amb, const plataforma::ArquivoRetido& origem,
                        const QString& destino, std::error_code& erro,
                        const AvisoDeEspera& aoEsperar = {});
/// Both files exist (names found whatever their case) and hold the same bytes. Any error of
/// reading gives false.
bool fArquivosIguais(const QString& a, const QString& b);
QString fListarDlls(const QString& pasta);
/// The files (not folders) of a folder that match the pattern, sorted by name ignoring case:
/// the hidden file list the panes use.
QStringList fListarArquivos(const QString& pasta, const QString& padrao);
/// The full paths of a folder's subfolders, sorted by name ignoring case: the hidden folder
/// list of the backups pane.
QStringList fListarPastas(const QString& pasta);
/// Makes PastaInicial the current directory again (the root when it is "").
void pVoltarPastaInicial(Ambiente& amb);

template <typename T>
bool fVetorIniciado(const std::optional<T>& lista) {
    return lista.has_value();
}

/// Writes the text followed by CR LF as the file's whole content, replacing the old content in
/// one step so that the file is never found half written.
Erro pGravarArquivo(const QString& caminho, const QByteArray& texto);
/// The catalogue's text of that number, its %1, %2... filled with the arguments (the message
/// of a package that could not be unpacked names it and why); "" for any other number.
void pMostrarMensagem(Interacao& interacao, int numero, const QStringList& argumentos = {});
QString textoMensagem(int numero, const QStringList& argumentos = {});
/// The catalogue's number of the message of a package that could not be unpacked.
inline constexpr int kMensagemPacoteComFalha = 9;

}  // namespace vvz
