/*
 * Keeps the error module's state in the current EstadoCamada and builds on it the folders, the log
 * writer and the start of the error sender. Sub_MsgErr_GravaLog fixes one time stamp in
 * DataHoraLog, shows the message and hands it to sub_Grava_Log, which reuses that stamp, then
 * clears it so the next entry takes a fresh one. sub_Grava_Log creates the log folder when needed,
 * examines the file's size at most once per run through LogConferido, and appends. sub_Envia_Erro
 * sends whatever stamp DataHoraLog holds at that moment. Failures are shown to the user, never
 * returned.
 */
#include "TratamentoErro.h"

#include "Camada_BaseDados.h"
#include "Conexao.h"
#include "EstadoCamada.h"
#include "base/Caminhos.h"
#include "base/Disco.h"
#include "platform/Plataforma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace vvz {

namespace {

// Year first and zero-padded, so stamps sort as text in time order; HH is the 24-hour clock.
const QString kFormatoDataHora = QStringLiteral("yyyy/MM/dd HH:mm:ss");
// 1024 × 1024 bytes.
constexpr double kBytesPorMB = 1048576.0;

QString agora(Ambiente& amb) {
    return amb.relogio.agora().toString(kFormatoDataHora);
}

// The file is examined once per run: at the limit it becomes Log_<kind>.1.txt, so that the log
// never grows without end and the latest history is still there to read. Should it not move,
// it is deleted as before (retrying while another program still holds it).
void conferirTamanho(Ambiente& amb, const QString& arquivo) {
    ModuloTratamentoErro& m = mod_TratamentoErro();
    if (m.LogConferido) return;
    m.LogConferido = true;
    // Rounded to hundredths of a megabyte: 78643200 bytes is 75.00 and rotates the file, while
    // 78632714 bytes gives 7498.99998, rounded to 74.99, and does not.
    const double megas =
        qRound64(static_cast<double>(QFileInfo(arquivo).size()) / kBytesPorMB * 100.0) / 100.0;
    if (megas < kTamanhoMaximoLogMB) return;
    const QFileInfo info(arquivo);
    // Log_Err.txt becomes Log_Err.1.txt in the same folder: completeBaseName keeps everything
    // before the last dot.
    const QString anterior =
        info.dir().filePath(info.completeBaseName() + QStringLiteral(".1.") + info.suffix());
    std::error_code c;
    // The error_code overload does not throw, and an existing .1 file is replaced.
    std::filesystem::rename(std::filesystem::path(arquivo.toStdString()),
                            std::filesystem::path(anterior.toStdString()), c);
    if (c) pExcluirArquivo(amb, arquivo);
}

}  // namespace

// Each EstadoCamada holds its own module state, so the folder, the stamp and LogConferido follow
// whichever owner is current.
ModuloTratamentoErro& mod_TratamentoErro() {
    return EstadoCamada::atual().tratamentoErro;
}

QString fNomeExecutavel() {
    // Without a QCoreApplication the path cannot be asked, and log entries then show only ':'
    // before the routine.
    if (!QCoreApplication::instance()) return {};
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString fPastaSistema() {
    const QString& pasta = mod_TratamentoErro().PastaSistema;
    // Not stored: a program started later from PastaSistema must never be the current
    // directory's (fPastaPrograma).
    if (pasta.trimmed().isEmpty()) return QString::fromStdString(plataforma::pastaAtual());
    return pasta;
}

QString fPastaPrograma() {
    const QString& pasta = mod_TratamentoErro().PastaSistema;
    if (!pasta.trimmed().isEmpty()) return pasta;
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QString::fromStdString(plataforma::pastaAtual());
}

QString fPastaLog() {
    return juntarCaminho(fPastaSistema(), QStringLiteral("LOGs")) + separadorCaminho();
}

void Sub_MsgErr_GravaLog(Ambiente& amb, const QString& vMensagem, const QString& vRotina) {
    ModuloTratamentoErro& m = mod_TratamentoErro();
    // Fixed here so that the box and the log entry share one stamp; sub_Grava_Log is called with
    // vNovaDataHora false and keeps it.
    m.DataHoraLog = agora(amb);
    const QString mensagem = vMensagem + Camada_BaseDados::Func_Get_Error_DAO();
    amb.interacao.mensagem(
        fSemSenhas(mensagem + QStringLiteral("!\r\n(") + vRotina + QLatin1Char(')')), Icone::erro);
    sub_Grava_Log(amb, QString::fromLatin1(kLogErro),
                  mensagem + QStringLiteral("! (") + fNomeExecutavel() + QLatin1Char(':') +
                      vRotina + QLatin1Char(')'),
                  true, false);
    // Cleared so that a later sub_Grava_Log call takes the time of its own write.
    m.DataHoraLog.clear();
}

void sub_Grava_Log(Ambiente& amb, const QString& vTipo, const QString& vTexto, bool vComDataHora,
                   bool vNovaDataHora) {
    ModuloTratamentoErro& m = mod_TratamentoErro();
    const QString pasta = fPastaLog();
    // When the folder cannot be created the failure is shown and nothing is written.
    if (!fExistePasta(pasta)) {
        if (const Erro e = pCriarPasta(pasta)) {
            amb.interacao.mensagem(
                QStringLiteral("Ocorreu o erro %1 - %2! (mod_TratamentoErro.sub_Grava_Log)")
                    .arg(e.numero)
                    .arg(e.descricao),
                Icone::erro);
            return;
        }
    }
    const QString arquivo = pasta + QStringLiteral("Log_") + vTipo + QStringLiteral(".txt");
    const QString real = QString::fromStdString(plataforma::resolverNome(arquivo.toStdString()));
    if (QFileInfo(real).isFile()) conferirTamanho(amb, real);

    // A stamp already set by a caller is reused unless vNovaDataHora asks for a new one.
    if (vNovaDataHora || m.DataHoraLog.isEmpty()) m.DataHoraLog = agora(amb);
    // Each entry opens and closes with CR LF, so a blank line separates consecutive entries.
    QString entrada = kCrLf;
    if (vComDataHora) entrada += m.DataHoraLog + QLatin1Char(' ');
    entrada += fSemSenhas(vTexto) + kCrLf;

    // The entry goes out as UTF-8; a failure is shown with kAcessoAoCaminho and the system's
    // message, also stripped of passwords.
    if (const std::error_code c =
            plataforma::acrescentar(real.toStdString(), entrada.toUtf8().toStdString())) {
        amb.interacao.mensagem(
            QStringLiteral("Ocorreu o erro %1 - %2! (mod_TratamentoErro.sub_Grava_Log)")
                .arg(erros::kAcessoAoCaminho)
                .arg(fSemSenhas(QString::fromLocal8Bit(c.message().c_str()))),
            Icone::erro);
    }
}

bool sub_Envia_Erro(Ambiente& /*amb*/, const QString& vTexto) {
    // The sender is looked for and started at one path, the application folder's.
    const QString enviador = juntarCaminho(fPastaPrograma(), QString::fromLatin1(kEnviadorErro));
    // Nothing is started unless the sender's file opens for reading.
    if (!plataforma::abreParaLeitura(enviador.toStdString())) return false;
    // DataHoraLog holds the stamp of the last sub_Grava_Log entry, or is empty after
    // Sub_MsgErr_GravaLog cleared it or before any entry was written.
    const QString argumento =
        mod_TratamentoErro().DataHoraLog + QLatin1Char(';') + fSemSenhas(vTexto) + QLatin1Char(';');
    int pid = -1;
    // The sender also runs in the application folder; its pid is not kept.
    return !plataforma::iniciar(enviador.toStdString(), {argumento.toStdString()},
                                fPastaPrograma().toStdString(), pid);
}

}  // namespace vvz
