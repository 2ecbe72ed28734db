/*
 * Takes the start folder's lock file exclusively and without waiting, and holds it in trava_ for
 * as long as the ExecucaoUnica lives. On success it writes into the lock which task holds it,
 * which process and since when. A later run that finds the lock taken reads that description back
 * and names it in its warning. When the lock file cannot be created, the warning gives the
 * system's reason instead.
 */
#include "ExecucaoUnica.h"

#include "base/Caminhos.h"

#include <QCoreApplication>
#include <QDateTime>

namespace vvz {

namespace {

// Each phrase fills "já está %1 nesta pasta" in another run's warning, so it reads as what is
// going on right now.
QString textoTarefa(Tarefa tarefa) {
    switch (tarefa) {
        case Tarefa::atualizacao:
            return QStringLiteral("atualizando os programas");
        case Tarefa::restauracao:
            return QStringLiteral("restaurando backups");
        case Tarefa::download:
            return QStringLiteral("baixando os arquivos de atualização");
    }
    return {};
}

}  // namespace

// The lock file sits in the start folder itself, so runs on different start folders never block
// each other.
QString arquivoDaExecucao(const QString& pastaInicial) {
    return juntarCaminho(pastaInicial, QStringLiteral("Vuveruzarav.trava"));
}

ExecucaoUnica::ExecucaoUnica(Ambiente& amb, Tarefa tarefa) {
    const QString arquivo = arquivoDaExecucao(amb.estado.PastaInicial);
    std::error_code erro;
    switch (
        trava_.obter(arquivo.toStdString(), plataforma::ArquivoDeBloqueio::Modo::exclusivo, erro)) {
        case plataforma::ArquivoDeBloqueio::Resultado::obtido:
            // Written only once the lock is held, so whoever finds it taken reads who holds it and
            // since when.
            trava_.descrever(QStringLiteral("%1 (processo %2, desde %3)")
                                 .arg(textoTarefa(tarefa))
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QDateTime::currentDateTime().toString(
                                     QStringLiteral("dd/MM/yyyy HH:mm:ss")))
                                 .toStdString());
            return;
        case plataforma::ArquivoDeBloqueio::Resultado::ocupado: {
            // The holder writes what it does right after taking the lock: a look in between
            // finds nothing written yet.
            const QString outra = QString::fromStdString(
                plataforma::ArquivoDeBloqueio::lerDescricao(arquivo.toStdString()));
            amb.interacao.mensagem(
                (outra.isEmpty()
                     ? QStringLiteral("Outra execução do Vuveruzarav já está em andamento nesta "
                                      "pasta.")
                     : QStringLiteral("Outra execução do Vuveruzarav já está %1 nesta pasta.")
                           .arg(outra)) +
                    QStringLiteral(" Aguarde até que ela termine e tente novamente."),
                Icone::aviso, Botoes::ok);
            return;
        }
        // The system's reason comes from erro, which obter fills; obtida() stays false, so the
        // caller does nothing.
        case plataforma::ArquivoDeBloqueio::Resultado::falhou:
            amb.interacao.mensagem(
                QStringLiteral("Não foi possível criar o arquivo %1, que impede duas execuções ao "
                               "mesmo tempo nesta pasta: %2.")
                    .arg(arquivo, QString::fromLocal8Bit(erro.message().c_str())),
                Icone::aviso, Botoes::ok);
            return;
    }
}

}  // namespace vvz
