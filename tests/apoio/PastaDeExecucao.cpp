/*
 * Prepares a temporary start folder for update runs. The constructor starts the local site,
 * resolves the folder's canonical path, writes the settings and database, and creates Versoes and
 * Backups. After that, local adds program folders and registers them. linhasDoHistorico normalises
 * a run's output so lines can be compared exactly.
 */
#include "PastaDeExecucao.h"

#include "BaseDoUpdater.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

namespace vvz::teste {

QStringList linhasDoHistorico(QString saida) {
    // Matches only a stamp at the start of a line (dd/dd/dddd dd:dd:dd) that is followed by three
    // spaces; the lookahead leaves those spaces in place.
    static const QRegularExpression hora(
        QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d(?=   )"),
        QRegularExpression::MultilineOption);
    saida.replace(hora, QStringLiteral("<hora>"));
    // How long a package took to unpack differs from run to run.
    static const QRegularExpression segundos(
        QStringLiteral("^(\\tDescompactando \\S+ \\.\\.\\. )\\d+ s"),
        QRegularExpression::MultilineOption);
    // \1 keeps the "Descompactando <name> ... " prefix and replaces only the number.
    saida.replace(segundos, QStringLiteral("\\1<n> s"));
    // Without the chop, output ending in a newline would yield a trailing empty element.
    if (saida.endsWith(QLatin1Char('\n'))) saida.chop(1);
    return saida.split(QLatin1Char('\n'));
}

PastaDeExecucao::PastaDeExecucao(const QString& subpasta)
    : site_({QStringLiteral("--versao"), QStringLiteral("11.01.0124"),
             QStringLiteral("--versao-of"), QStringLiteral("11.01.124")}) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    // canonicalPath resolves symbolic links, so paths built from raiz_ match the ones the runs
    // write.
    raiz_ = QDir(dir_.path()).canonicalPath();
    if (!subpasta.isEmpty()) {
        QDir(raiz_).mkpath(subpasta);
        raiz_ += QLatin1Char('/') + subpasta;
    }
    // The settings are written before anything else, so a later usarChave appends after the
    // section usarSite wrote.
    usarSite(raiz_, site_.endereco());
    criarBase(raiz_);
    QDir(raiz_).mkpath(QStringLiteral("Versoes"));
    QDir(raiz_).mkpath(QStringLiteral("Backups"));
}

QString PastaDeExecucao::local(int programa, const QString& nome,
                               const std::map<QString, QByteArray>& arquivos) {
    const QString pasta = caminho(nome);
    QDir().mkpath(pasta);
    for (const auto& [relativo, bytes] : arquivos) {
        const QString alvo = pasta + QLatin1Char('/') + relativo;
        QDir().mkpath(QFileInfo(alvo).path());
        // A name ending in "/" only gets its folder created.
        if (!relativo.endsWith(QLatin1Char('/'))) escrever(alvo, bytes);
    }
    registrarLocal(raiz_, programa, pasta);
    return pasta;
}

}  // namespace vvz::teste
