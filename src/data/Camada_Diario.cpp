// The record of the schema items applied to a database, kept in the database itself. The suite
// runs its queues at every start; judged from the schema alone, "drop Y; rename Z to Y" run again
// drops the renamed Y with its data, and "add VALOR; rename VALOR to PRECO" adds VALOR again. An
// item found in the record is passed over as done. A database that has no record yet is judged
// from its schema, as before.
//
// An item is known by its queue, its operation, its table, its names and its definition, and by
// its place among equal items of the same queue ("add X; drop X; add X" is two additions of X).
// The record's table has the reserved prefix, so the file engine keeps it out of the table lists,
// and the link refresh never links it from a server.

#include "Camada_BaseDados.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace vvz {

namespace {

const QString kTabelaDiario = QStringLiteral("_vvz_estrutura");
constexpr qsizetype kDefinicaoGuardada = 1000;  // the identity covers it whole
constexpr qint16 kTempoDiario = 270;

struct Partes {
    QString nome, destino, definicao;
};

/// What, besides the queue, the operation and the table, tells one item from another. Names and
/// Jet words are compared as the engines compare them, letter case ignored; a default value is
/// kept as written.
Partes fPartes(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& i) {
    const auto forma = [](const QString& v) { return v.simplified().toUpper(); };
    switch (vFila) {
        case kFilaTabela:
            if (i.TipoOperacao == kTabelaCriar) return {{}, {}, forma(i.CamposSeparadosPorVirgula)};
            if (i.TipoOperacao == kTabelaAlterarNome) return {{}, forma(i.TabelaDestino), {}};
            return {};
        case kFilaCampo:
            switch (i.TipoOperacao) {
                case kCampoCriar:
                    return {forma(i.Campo).section(QLatin1Char(' '), 0, 0), {}, forma(i.Campo)};
                case kCampoAlterarNome:
                    return {forma(i.Campo), forma(i.CampoDestino), {}};
                case kCampoAlterarValorPadrao:
                    return {forma(i.Campo),
                            {},
                            (i.CampoTexto ? QStringLiteral("T:") : QStringLiteral("N:")) +
                                i.ValorPadrao};
                case kCampoAlterarTamanho:
                    return {forma(i.Campo), {}, forma(i.CampoDestino)};
                default:
                    return {forma(i.Campo), {}, {}};
            }
        case kFilaIndice:
            if (i.TipoOperacao == kIndiceCriar)
                return {forma(i.Indice),
                        {},
                        forma(i.CamposSeparadosPorVirgula).remove(QLatin1Char(' ')) +
                            (i.Unico ? QStringLiteral("|U") : QString()) +
                            (i.Primario ? QStringLiteral("|P") : QString())};
            if (i.TipoOperacao == kIndiceAlterarNome)
                return {forma(i.Indice), forma(i.IndiceDestino), {}};
            return {forma(i.Indice), {}, {}};
    }
    return {};
}

/// A text as a literal of the server's SQL, its apostrophes doubled.
QString fLiteralDiario(const QString& v) {
    QString r = v;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

QString fAgora() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

}  // namespace

QString fIdentidadeEstrutura(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem,
                             int vOrdem) {
    const Partes p = fPartes(vFila, vItem);
    const QString texto = QStringList{QString::number(vFila),
                                      QString::number(vItem.TipoOperacao),
                                      vItem.Tabela.simplified().toUpper(),
                                      p.nome,
                                      p.destino,
                                      p.definicao,
                                      QString::number(vOrdem)}
                              .join(QChar(0x1f));
    return QString::fromLatin1(
        QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256).toHex());
}

Erro Camada_BaseDados::fDiarioTem(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem,
                                  int vOrdem, bool& vTem) {
    vTem = false;
    const QString id = fIdentidadeEstrutura(vFila, vItem, vOrdem);
    motor::Resultado r;
    if (TipoBancoDados == kTipoServidor) {
        if (Erro e = fLerServidor(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES "
                                                 "WHERE UPPER(TABLE_NAME) = ") +
                                      fLiteralDiario(kTabelaDiario.toUpper()),
                                  r))
            return e;
        if (r.linhas.empty() || r.linhas.front().value(0).toLongLong() == 0) return {};
        if (Erro e = fLerServidor(QStringLiteral("SELECT COUNT(*) FROM ") + kTabelaDiario +
                                      QStringLiteral(" WHERE identidade = ") + fLiteralDiario(id),
                                  r))
            return e;
    } else {
        if (Erro e = BancoDados->consultar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master "
                                                          "WHERE type = 'table' AND name = ?"),
                                           {kTabelaDiario}, r))
            return e;
        if (r.linhas.empty() || r.linhas.front().value(0).toLongLong() == 0) return {};
        if (Erro e = BancoDados->consultar(QStringLiteral("SELECT COUNT(*) FROM ") + kTabelaDiario +
                                               QStringLiteral(" WHERE identidade = ?"),
                                           {id}, r))
            return e;
    }
    vTem = !r.linhas.empty() && r.linhas.front().value(0).toLongLong() > 0;
    return {};
}

Erro Camada_BaseDados::fDiarioAnotarArquivo(FilaEstrutura vFila,
                                            const Camada_BaseDados_Estrutura& vItem, int vOrdem) {
    const Partes p = fPartes(vFila, vItem);
    if (Erro e = BancoDados->executar(
            QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kTabelaDiario +
                QStringLiteral(" (identidade TEXT PRIMARY KEY, fila INTEGER, operacao INTEGER, "
                               "tabela TEXT, nome TEXT, destino TEXT, definicao TEXT, ordem "
                               "INTEGER, aplicado TEXT)"),
            {}))
        return e;
    return BancoDados->executar(
        QStringLiteral("INSERT OR REPLACE INTO ") + kTabelaDiario +
            QStringLiteral(" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {fIdentidadeEstrutura(vFila, vItem, vOrdem), static_cast<int>(vFila), vItem.TipoOperacao,
         vItem.Tabela, p.nome, p.destino, p.definicao.left(kDefinicaoGuardada), vOrdem, fAgora()});
}

QString fLoteDiarioServidor(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem,
                            int vOrdem, const QString& vComando) {
    const Partes p = fPartes(vFila, vItem);
    const auto n = [](qint64 v) { return QString::number(v); };
    // One transaction that any failure rolls back whole: the change and its record commit
    // together or not at all.
    return QStringLiteral("SET XACT_ABORT ON") + kCrLf + QStringLiteral("BEGIN TRANSACTION") +
           kCrLf + QStringLiteral("IF OBJECT_ID('") + kTabelaDiario +
           QStringLiteral("') IS NULL CREATE TABLE ") + kTabelaDiario +
           QStringLiteral(
               " (identidade VARCHAR(64) NOT NULL PRIMARY KEY, fila INT, operacao INT, "
               "tabela VARCHAR(255), nome VARCHAR(255), destino VARCHAR(255), "
               "definicao VARCHAR(1000), ordem INT, aplicado VARCHAR(32))") +
           kCrLf + vComando + kCrLf + QStringLiteral("DELETE FROM ") + kTabelaDiario +
           QStringLiteral(" WHERE identidade = ") +
           fLiteralDiario(fIdentidadeEstrutura(vFila, vItem, vOrdem)) + kCrLf +
           QStringLiteral("INSERT INTO ") + kTabelaDiario + QStringLiteral(" VALUES (") +
           QStringList{fLiteralDiario(fIdentidadeEstrutura(vFila, vItem, vOrdem)),
                       n(vFila),
                       n(vItem.TipoOperacao),
                       fLiteralDiario(vItem.Tabela.left(255)),
                       fLiteralDiario(p.nome.left(255)),
                       fLiteralDiario(p.destino.left(255)),
                       fLiteralDiario(p.definicao.left(kDefinicaoGuardada)),
                       n(vOrdem),
                       fLiteralDiario(fAgora())}
               .join(QStringLiteral(", ")) +
           QLatin1Char(')') + kCrLf + QStringLiteral("COMMIT TRANSACTION");
}

void Camada_BaseDados::fDiarioAnotarEmVigor(FilaEstrutura vFila,
                                            const Camada_BaseDados_Estrutura& vItem, int vOrdem) {
    // A change found already in place has nothing to commit with its record. A record that
    // cannot be written leaves the next run judging from the schema, as before the record.
    if (TipoBancoDados == kTipoServidor) {
        QString sql = fLoteDiarioServidor(vFila, vItem, vOrdem, {});
        (void)COMANDO_Executar(sql, {.definirIdioma = false, .timeOut = kTempoDiario});
        return;
    }
    if (BancoDados->executar(QStringLiteral("BEGIN IMMEDIATE"), {})) return;
    if (fDiarioAnotarArquivo(vFila, vItem, vOrdem) ||
        BancoDados->executar(QStringLiteral("COMMIT"), {}))
        (void)BancoDados->executar(QStringLiteral("ROLLBACK"), {});
}

void Camada_BaseDados::fDiarioEsquecerIndice(const QString& vTabela, const QString& vIndice) {
    const QString filtro =
        QStringLiteral(" WHERE fila = ") + QString::number(kFilaIndice) +
        QStringLiteral(" AND operacao = ") + QString::number(kIndiceCriar) +
        QStringLiteral(" AND UPPER(tabela) = ") + fLiteralDiario(vTabela.simplified().toUpper()) +
        QStringLiteral(" AND nome = ") + fLiteralDiario(vIndice.simplified().toUpper());
    if (TipoBancoDados == kTipoServidor) {
        QString sql = QStringLiteral("IF OBJECT_ID('") + kTabelaDiario +
                      QStringLiteral("') IS NOT NULL DELETE FROM ") + kTabelaDiario + filtro;
        (void)COMANDO_Executar(sql, {.definirIdioma = false, .timeOut = kTempoDiario});
        return;
    }
    motor::Resultado r;
    if (BancoDados->consultar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = "
                                             "'table' AND name = ?"),
                              {kTabelaDiario}, r) ||
        r.linhas.empty() || r.linhas.front().value(0).toLongLong() == 0)
        return;
    (void)BancoDados->executar(QStringLiteral("DELETE FROM ") + kTabelaDiario + filtro, {});
}

}  // namespace vvz
