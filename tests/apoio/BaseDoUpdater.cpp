/*
 * Sets up and reads the updater database of a start folder for tests. Every function finds the
 * database file in the start folder under nomeArquivoBanco() and opens it with the password from
 * that folder's Configuracao, so criarBase must have run on the folder before the others. Any
 * failure is thrown as std::runtime_error, carrying the database's description or a fixed text.
 */
#include "BaseDoUpdater.h"

#include "base/Configuracao.h"
#include "engine/Banco.h"
#include "registry/BancoUpdater.h"

#include <QDir>
#include <stdexcept>

namespace vvz::teste {

namespace {

QString arquivoDaBase(const QString& pastaInicial) {
    return QDir(pastaInicial).filePath(nomeArquivoBanco());
}

}  // namespace

void criarBase(const QString& pastaInicial) {
    if (const Erro erro = criarBancoUpdater(arquivoDaBase(pastaInicial),
                                            Configuracao::carregar(pastaInicial).senhaBanco()))
        throw std::runtime_error("cannot create the database: " + erro.descricao.toStdString());
}

void registrarLocais(const QString& pastaInicial,
                     const std::vector<std::pair<int, QString>>& locais) {
    Erro erro;
    auto banco = motor::abrirArquivo(arquivoDaBase(pastaInicial),
                                     Configuracao::carregar(pastaInicial).senhaBanco(), erro);
    if (!banco) throw std::runtime_error(erro.descricao.toStdString());
    // One transaction: a benchmark registers a thousand folders.
    banco->executar(QStringLiteral("BEGIN"), {});
    // Each insert is checked, and a refused row throws before COMMIT, so this call commits none of
    // the batch.
    for (const auto& [programa, local] : locais)
        if (banco->executar(
                QStringLiteral("INSERT INTO TABELA_LOCAIS (LOC_PROGRAMA, LOC_LOCAL) VALUES (?, ?)"),
                {programa, local}))
            throw std::runtime_error("cannot register " + local.toStdString());
    if (banco->executar(QStringLiteral("COMMIT"), {}))
        throw std::runtime_error("cannot commit the locations");
}

void registrarLocal(const QString& pastaInicial, int programa, const QString& local) {
    // A single location takes the same path as a batch, so it gets the next free code in the same
    // way.
    registrarLocais(pastaInicial, {{programa, local}});
}

void registrarEscolhas(const QString& pastaInicial, const std::map<int, bool>& escolhas) {
    Erro erro;
    auto banco = motor::abrirArquivo(arquivoDaBase(pastaInicial),
                                     Configuracao::carregar(pastaInicial).senhaBanco(), erro);
    if (!banco) throw std::runtime_error(erro.descricao.toStdString());
    auto tabela = banco->abrirTabela(QStringLiteral("TABELA_DOWNLOADS"), erro);
    // The index on ID_DOWNLOAD is set before any choice is written; failing to set it throws like
    // a missing table.
    if (!tabela || tabela->definirIndice(QStringLiteral("ID_DOWNLOAD")))
        throw std::runtime_error("cannot open TABELA_DOWNLOADS");
    // Written by ascending program number, the map's order; the first write that reports an error
    // stops the loop with a throw.
    for (const auto& [programa, baixado] : escolhas)
        if (pGravarEscolhaDownload(*tabela, programa, baixado))
            throw std::runtime_error("cannot record a download choice");
}

std::map<int, bool> escolhasDownload(const QString& pastaInicial) {
    Erro erro;
    auto banco = motor::abrirArquivo(arquivoDaBase(pastaInicial),
                                     Configuracao::carregar(pastaInicial).senhaBanco(), erro);
    if (!banco) throw std::runtime_error(erro.descricao.toStdString());
    motor::Resultado r;
    if (banco->consultar(QStringLiteral("SELECT DOW_PROGRAMA, DOW_BAIXADO FROM TABELA_DOWNLOADS"),
                         {}, r))
        throw std::runtime_error("cannot read TABELA_DOWNLOADS");
    std::map<int, bool> escolhas;
    // Column 0 is the program and column 1 the choice; a program found in two rows keeps the last
    // row read.
    for (const QVariantList& linha : r.linhas) escolhas[linha.at(0).toInt()] = linha.at(1).toBool();
    return escolhas;
}

}  // namespace vvz::teste
