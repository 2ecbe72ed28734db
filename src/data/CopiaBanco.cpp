#include "CopiaBanco.h"

#include "base/ErrosBanco.h"
#include "platform/Plataforma.h"

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <memory>

namespace vvz {

namespace {

struct FecharBanco {
    void operator()(sqlite3* b) const { sqlite3_close_v2(b); }
};
using Conexao = std::unique_ptr<sqlite3, FecharBanco>;

Conexao abrir(const QString& arquivo, int modo, int& codigo) {
    sqlite3* b = nullptr;
    codigo = sqlite3_open_v2(QFile::encodeName(arquivo).constData(), &b, modo, nullptr);
    return Conexao(b);
}

Erro erroCopia(const QString& destino, const QString& motivo) {
    return Erro{erros::kAcessoAoCaminho,
                QStringLiteral("Não foi possível copiar a base de dados para '%1' (%2).")
                    .arg(destino, motivo)};
}

}  // namespace

Erro fCopiarBanco(const QString& origem, const QString& destino) {
    const QString real = QString::fromStdString(plataforma::resolverNome(origem.toStdString()));
    if (!QFileInfo(real).isFile())
        return Erro{erros::kBancoNaoEncontrado,
                    QStringLiteral("Não foi possível encontrar o arquivo '%1'.").arg(origem)};
    // An existing destination keeps the name it has, whatever its case.
    const QString alvo = QString::fromStdString(plataforma::resolverNome(destino.toStdString()));

    QTemporaryFile temporario(QFileInfo(alvo).absolutePath() + QStringLiteral("/.copia-XXXXXX"));
    if (!temporario.open()) return erroCopia(destino, temporario.errorString());
    temporario.close();

    int codigo = SQLITE_OK;
    Conexao fonte = abrir(real, SQLITE_OPEN_READONLY, codigo);
    if (codigo != SQLITE_OK) return erroCopia(destino, QString::fromUtf8(sqlite3_errstr(codigo)));
    Conexao copia = abrir(temporario.fileName(), SQLITE_OPEN_READWRITE, codigo);
    if (codigo != SQLITE_OK) return erroCopia(destino, QString::fromUtf8(sqlite3_errstr(codigo)));
    // The copy has no journal left beside it: it is one self-contained file.
    sqlite3_exec(copia.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(copia.get(), "main", fonte.get(), "main");
    if (!backup) return erroCopia(destino, QString::fromUtf8(sqlite3_errmsg(copia.get())));
    // One step copies every page under one read transaction: a snapshot of one moment.
    int r = sqlite3_backup_step(backup, -1);
    const int fim = sqlite3_backup_finish(backup);
    if (r == SQLITE_DONE) r = fim;
    if (r != SQLITE_OK && r != SQLITE_DONE)
        return erroCopia(destino, QString::fromUtf8(sqlite3_errstr(r)));
    copia.reset();
    fonte.reset();

    // The engine has synced the copy at the end of its transaction; the rename then swaps it in.
    if (QFile::exists(alvo)) QFile::setPermissions(temporario.fileName(), QFile::permissions(alvo));
    std::error_code falha;
    std::filesystem::rename(QFile::encodeName(temporario.fileName()).toStdString(),
                            QFile::encodeName(alvo).toStdString(), falha);
    if (falha) return erroCopia(destino, QString::fromStdString(falha.message()));
    temporario.setAutoRemove(false);
    plataforma::sincronizarPasta(QFileInfo(alvo).absolutePath().toStdString());
    return {};
}

}  // namespace vvz
