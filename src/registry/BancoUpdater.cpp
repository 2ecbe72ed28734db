#include "BancoUpdater.h"

namespace vvz {

QString nomeArquivoBanco() {
    return QStringLiteral("Vuveruzarav.mdb");
}

std::unique_ptr<motor::Banco> abrirBancoUpdater(const Configuracao& config, Erro& erro,
                                                std::function<void()> processarMensagens) {
    motor::OpcoesAbertura opcoes;
    opcoes.processarMensagens = std::move(processarMensagens);
    return motor::abrirArquivo(nomeArquivoBanco(), config.senhaBanco(), erro, opcoes);
}

QStringList definicoesBancoUpdater() {
    // Folder texts compare and sort ignoring case, as the shop's file system does; a folder
    // plus its trailing separator fits in 255 characters.
    return {
        QStringLiteral("CREATE TABLE TABELA_LOCAIS ("
                       "LOC_COD INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "LOC_PROGRAMA INTEGER, "
                       "LOC_LOCAL TEXT COLLATE NOCASE CHECK (length(LOC_LOCAL) <= 255))"),
        QStringLiteral("CREATE TABLE TABELA_DOWNLOADS (DOW_PROGRAMA INTEGER, DOW_BAIXADO INTEGER "
                       "NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE UNIQUE INDEX ID_DOWNLOAD ON TABELA_DOWNLOADS (DOW_PROGRAMA)"),
    };
}

Erro criarBancoUpdater(const QString& arquivo, const QString& senha) {
    return motor::criarArquivo(arquivo, senha, definicoesBancoUpdater());
}

QString consultaLocaisOrdenada() {
    return QStringLiteral("SELECT * FROM TABELA_LOCAIS ORDER BY LOC_PROGRAMA, LOC_LOCAL");
}

std::optional<bool> fEscolhaDownload(motor::Registros& tabela, int programa) {
    if (tabela.Seek({programa}) || tabela.NoMatch()) return std::nullopt;
    return tabela.campo(QStringLiteral("DOW_BAIXADO")).toBool();
}

Erro pGravarEscolhaDownload(motor::Registros& tabela, int programa, bool baixado) {
    if (Erro e = tabela.Seek({programa})) return e;
    if (tabela.NoMatch()) {
        tabela.AddNew();
        if (Erro e = tabela.definir(QStringLiteral("DOW_PROGRAMA"), programa)) return e;
    } else if (!tabela.campo(QStringLiteral("DOW_BAIXADO")).isNull() &&
               tabela.campo(QStringLiteral("DOW_BAIXADO")).toBool() == baixado) {
        // Unchanged: no write, so no commit, whose wait for the disk would also wait for the
        // package just downloaded on file systems that write data before their journal.
        return {};
    } else if (Erro e = tabela.Edit()) {
        return e;
    }
    if (Erro e = tabela.definir(QStringLiteral("DOW_BAIXADO"), baixado)) return e;
    return tabela.Update();
}

Erro fLocalDuplicado(const Configuracao& config, int programa, const QString& local,
                     qint64 codigoAtual, bool& duplicado,
                     std::function<void()> processarMensagens) {
    duplicado = false;
    Erro erro;
    auto banco = abrirBancoUpdater(config, erro, std::move(processarMensagens));
    if (!banco) return erro;
    // The folder goes in as a bound value, so an apostrophe in it is only text.
    auto rs = banco->abrirConsulta(
        QStringLiteral("SELECT * FROM TABELA_LOCAIS WHERE LOC_PROGRAMA = ? AND LOC_LOCAL = ?"),
        {programa, local}, erro);
    if (!rs) return erro;
    if (!rs->Eof()) duplicado = rs->campo(QStringLiteral("LOC_COD")).toLongLong() != codigoAtual;
    return {};
}

}  // namespace vvz
