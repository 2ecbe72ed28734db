// The layer's indexes on a database file: plain, unique and primary ones made, dropped and
// renamed, the replacement of a table's primary key, the index queries, and the check that the
// database's indexes have the flags their queued creations want. The file engine keeps a
// primary key inside the table's definition, so every change to one builds the table again.

#include "Camada_BaseDados.h"

#include "EstruturaArquivo.h"
#include "base/Interacao.h"

#include <algorithm>
#include <utility>

namespace vvz {

namespace {

const QString kRotinaComparacao = QStringLiteral("Camada_BaseDados.Func_Tabela_tem_este_Indice");
const QString kRotinaVerificacao = QStringLiteral(
    "Camada_BaseDados.Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar");

/// A boolean as the old system wrote it into its texts.
QString fTextoBooleano(bool v) {
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

Erro erroSemIndice(const QString& vTabela, const QString& vIndice) {
    return Erro{motor::kIndiceInexistente,
                QStringLiteral("Índice '%1' não encontrado na tabela '%2'.").arg(vIndice, vTabela)};
}

/// The statement that makes the index on a database file, in the words of the old engine.
QString fComandoIndiceArquivo(const Camada_BaseDados_Estrutura& i) {
    return QStringLiteral("CREATE ") + (i.Unico ? QStringLiteral("UNIQUE") : QString()) +
           QStringLiteral(" INDEX ") + i.Indice + QStringLiteral(" ON ") + i.Tabela +
           QStringLiteral(" (") + i.CamposSeparadosPorVirgula + QLatin1Char(')') +
           (i.Primario ? QStringLiteral(" WITH PRIMARY") : QString());
}

}  // namespace

Erro Camada_BaseDados::fLerIndice(const QString& vTabela, const QString& vIndice,
                                  std::optional<motor::DefinicaoIndice>& vIndiceLido) {
    vIndiceLido.reset();
    if (!BancoDados) return {};
    std::vector<motor::DefinicaoIndice> lista;
    if (Erro e = BancoDados->indices(vTabela, lista)) {
        // A table that is not there has no index of that name either.
        if (e.numero == motor::kTabelaNaoEncontrada) return {};
        return e;
    }
    for (motor::DefinicaoIndice& d : lista)
        if (d.nome.compare(vIndice, Qt::CaseInsensitive) == 0) {
            vIndiceLido = std::move(d);
            break;
        }
    return {};
}

bool Camada_BaseDados::Existe_Indice(const QString& vTabela, const QString& vIndice) {
    std::optional<motor::DefinicaoIndice> d;
    return !fLerIndice(vTabela, vIndice, d) && d;
}

bool Camada_BaseDados::Existe_Indice_PrimarioExclusivo(const QString& vTabela,
                                                       const QString& vIndice) {
    std::optional<motor::DefinicaoIndice> d;
    return !fLerIndice(vTabela, vIndice, d) && d && d->primario && d->unico;
}

Erro Camada_BaseDados::fExecutarIndiceArquivo(const Camada_BaseDados_Estrutura& i) {
    const QString& t = i.Tabela;
    if (!fNomeSimples(i.Indice)) return erroNome(i.Indice);
    if (i.TipoOperacao == kIndiceCriar) {
        QStringList campos;
        for (const QString& parte : i.CamposSeparadosPorVirgula.split(QLatin1Char(','))) {
            if (!fNomeSimples(parte.trimmed())) return erroNome(parte.trimmed());
            campos << parte.trimmed();
        }
        if (!i.Primario)
            return BancoDados->executar(
                QStringLiteral("CREATE ") + (i.Unico ? QStringLiteral("UNIQUE ") : QString()) +
                    QStringLiteral("INDEX ") + i.Indice + QStringLiteral(" ON ") + t +
                    QStringLiteral(" (") + campos.join(QLatin1Char(',')) + QLatin1Char(')'),
                {});
        Erro e = fCriarChavePrimaria(t, i.Indice, campos);
        if (e.numero != motor::kChavePrimariaJaExiste) return e;
        // The table's key gives way to the new one. A drop that fails is that failure, not a key
        // already in place; and a new key that cannot be made gives the old one back.
        motor::DefinicaoIndice anterior;
        if (Erro falha = fExcluirIndicePrimario(fComandoIndiceArquivo(i), anterior)) return falha;
        e = fCriarChavePrimaria(t, i.Indice, campos);
        if (!e) return {};
        if (Erro volta = fRefazerTabela(*BancoDados, t, {}, {}, std::nullopt, 0, anterior))
            e.descricao +=
                QStringLiteral(" A chave primária anterior (%1) não pôde ser refeita: %2")
                    .arg(anterior.nome, volta.descricao);
        return e;
    }
    if (i.TipoOperacao == kIndiceDeletar) return fExcluirIndiceArquivo(t, i.Indice);
    if (i.TipoOperacao != kIndiceAlterarNome) return {};

    if (!fNomeSimples(i.IndiceDestino)) return erroNome(i.IndiceDestino);
    std::optional<motor::DefinicaoIndice> d;
    if (Erro e = fLerIndice(t, i.Indice, d)) return e;
    if (!d) return erroSemIndice(t, i.Indice);
    for (const QString& c : d->campos)
        if (!fNomeSimples(c)) return erroNome(c);
    if (d->primario) {
        d->nome = i.IndiceDestino;
        return fRefazerTabela(*BancoDados, t, {}, {}, std::nullopt, 0, d);
    }
    // The engine's own index of a uniqueness constraint belongs to the table's definition.
    if (d->nome.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive))
        return erroNaoSuportado(fDetalheEstrutura(kFilaIndice, i));
    // This engine cannot rename an index: the same index under the new name replaces it in one
    // transaction (a savepoint, so that it also holds inside the item's own transaction).
    if (Erro e = BancoDados->executar(QStringLiteral("SAVEPOINT renomear_indice"), {})) return e;
    Erro e = BancoDados->executar(
        QStringLiteral("CREATE ") + (d->unico ? QStringLiteral("UNIQUE ") : QString()) +
            QStringLiteral("INDEX ") + i.IndiceDestino + QStringLiteral(" ON ") + t +
            QStringLiteral(" (") + d->campos.join(QLatin1Char(',')) + QLatin1Char(')'),
        {});
    if (!e) e = BancoDados->executar(QStringLiteral("DROP INDEX ") + d->nome, {});
    if (!e) e = BancoDados->executar(QStringLiteral("RELEASE renomear_indice"), {});
    if (e) {
        (void)BancoDados->executar(QStringLiteral("ROLLBACK TO renomear_indice"), {});
        (void)BancoDados->executar(QStringLiteral("RELEASE renomear_indice"), {});
    }
    return e;
}

Erro Camada_BaseDados::fCriarChavePrimaria(const QString& vTabela, const QString& vIndice,
                                           const QStringList& vCampos) {
    std::vector<motor::DefinicaoIndice> lista;
    if (Erro e = BancoDados->indices(vTabela, lista)) return e;
    if (!lista.empty() && lista.front().primario)
        return Erro{motor::kChavePrimariaJaExiste, QStringLiteral("Chave primária já existe.")};
    // The rebuild would fill NULLs of a whole-number key with row numbers (it is the row's
    // identity), and SQLite lets NULLs into any other key: the old engine refuses both.
    QStringList nulos;
    for (const QString& c : vCampos) nulos << c + QStringLiteral(" IS NULL");
    motor::Resultado r;
    if (Erro e = BancoDados->consultar(QStringLiteral("SELECT COUNT(*) FROM ") + vTabela +
                                           QStringLiteral(" WHERE ") +
                                           nulos.join(QStringLiteral(" OR ")),
                                       {}, r))
        return e;
    if (r.linhas.empty() || r.linhas.front().value(0).toLongLong() > 0)
        return Erro{motor::kChavePrimariaNula,
                    QStringLiteral("O índice ou chave primária não pode conter um valor nulo.")};
    return fRefazerTabela(*BancoDados, vTabela, {}, {}, std::nullopt, 0,
                          motor::DefinicaoIndice{
                              .nome = vIndice, .campos = vCampos, .primario = true, .unico = true});
}

Erro Camada_BaseDados::fExcluirIndiceArquivo(const QString& vTabela, const QString& vIndice) {
    std::optional<motor::DefinicaoIndice> d;
    if (Erro e = fLerIndice(vTabela, vIndice, d)) return e;
    if (!d) return erroSemIndice(vTabela, vIndice);
    if (d->primario)
        return fRefazerTabela(*BancoDados, vTabela, {}, {}, std::nullopt, 0,
                              motor::DefinicaoIndice{});
    if (!fNomeSimples(d->nome)) return erroNome(d->nome);
    return BancoDados->executar(QStringLiteral("DROP INDEX ") + d->nome, {});
}

Erro Camada_BaseDados::fExcluirIndicePrimario(const QString& vComando,
                                              motor::DefinicaoIndice& vExcluido) {
    // The table is named after the statement's first " ON ", up to the next blank.
    const qsizetype on = vComando.indexOf(QStringLiteral(" ON "));
    const QString tabela =
        on < 0 ? QString() : vComando.mid(on + 4).section(QLatin1Char(' '), 0, 0);
    std::vector<motor::DefinicaoIndice> lista;
    if (Erro e = BancoDados->indices(tabela, lista)) return e;
    const auto primario = std::find_if(lista.begin(), lista.end(),
                                       [](const motor::DefinicaoIndice& d) { return d.primario; });
    if (primario == lista.end()) return erroSemIndice(tabela, QStringLiteral("(primário)"));
    // "DROP INDEX <name> ON <table>" of the old engine: on a file, the drop of that index.
    if (Erro e = fExcluirIndiceArquivo(tabela, primario->nome)) return e;
    vExcluido = *primario;
    return {};
}

bool Camada_BaseDados::Func_Tabela_tem_este_Indice(const QString& vTabela, const QString& vIndice,
                                                   QString& vDiferenca, bool vPrimario, bool vUnico,
                                                   bool vIgnorarNulos) {
    return Func_Tabela_tem_este_Indice(
        vTabela, vIndice, vDiferenca,
        {.primario = vPrimario, .unico = vUnico, .ignorarNulos = vIgnorarNulos});
}

bool Camada_BaseDados::Func_Tabela_tem_este_Indice(const QString& vTabela, const QString& vIndice,
                                                   QString& vDiferenca, const FlagsIndice& vFlags) {
    std::optional<motor::DefinicaoIndice> d;
    if (const Erro e = fLerIndice(vTabela, vIndice, d)) {
        amb_.interacao.mensagem(QStringLiteral("Ocorreu o erro ") + QString::number(e.numero) +
                                    QStringLiteral(" - ") + e.descricao + kCrLf + kRotinaComparacao,
                                Icone::nenhum, Botoes::ok);
        return false;
    }
    if (!d) return true;
    const auto diferenca = [&vDiferenca](const char* rotulo, bool atual, bool desejado) {
        vDiferenca += QString::fromLatin1(rotulo) + fTextoBooleano(atual) + QStringLiteral(" <> ") +
                      fTextoBooleano(desejado);
        return false;
    };
    if (d->primario != vFlags.primario) return diferenca("Primary: ", d->primario, vFlags.primario);
    if (d->unico != vFlags.unico) return diferenca("Unique: ", d->unico, vFlags.unico);
    if (d->ignorarNulos != vFlags.ignorarNulos)
        return diferenca("IgnoreNulls: ", d->ignorarNulos, vFlags.ignorarNulos);
    return true;
}

void Camada_BaseDados::Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar(
    QString& sMSG_LOG) {
    sMSG_LOG.clear();
    if (!BancoDados) return;
    QStringList linhas;
    // Every queued creation is looked at, also after a drop: one non-conforming index says
    // nothing of the others.
    for (std::size_t k = 0; k < EstruturaIndice.size();) {
        const Camada_BaseDados_Estrutura item = EstruturaIndice[k];
        QString diferenca;
        // A false answer without a difference is a failure to read the index (already shown):
        // an index that could not be read is left alone, never dropped.
        if (item.TipoOperacao != kIndiceCriar ||
            Func_Tabela_tem_este_Indice(item.Tabela, item.Indice, diferenca,
                                        {.primario = item.Primario, .unico = item.Unico}) ||
            diferenca.isEmpty()) {
            ++k;
            continue;
        }
        // The drop runs on a queue of its own: the caller's queued changes wait for their own
        // execution.
        auto tabelas = std::exchange(EstruturaTabela, {});
        auto campos = std::exchange(EstruturaCampo, {});
        auto indices = std::exchange(EstruturaIndice, {});
        Est_Indice_Deletar(item.Tabela, item.Indice, true);
        semDiario_ = true;
        const bool feito = ESTRUTURA_Executar(false);
        semDiario_ = false;
        EstruturaTabela = std::move(tabelas);
        EstruturaCampo = std::move(campos);
        EstruturaIndice = std::move(indices);
        if (!feito) {
            amb_.interacao.mensagem(QStringLiteral("Ocorreu o erro ") +
                                        QString::number(ErroNumero) + QStringLiteral(" - ") +
                                        ErroDescricao + kCrLf + kRotinaVerificacao,
                                    Icone::nenhum, Botoes::ok);
            break;
        }
        // A drop passed over (its failure ignored) changed nothing: nothing to tell.
        if (Existe_Indice(item.Tabela, item.Indice)) {
            ++k;
            continue;
        }
        // The index is gone: its creation must run again, whatever the record says.
        fDiarioEsquecerIndice(item.Tabela, item.Indice);
        EstruturaIndice.erase(EstruturaIndice.begin() + static_cast<std::ptrdiff_t>(k));
        linhas << QStringLiteral("Deletar Índice não conforme. (") + item.Tabela +
                      QLatin1Char('.') + item.Indice + QStringLiteral(") - {Unique: ") +
                      fTextoBooleano(item.Unico) + QStringLiteral("; Primario: ") +
                      fTextoBooleano(item.Primario) + QStringLiteral("; IgnoreNulls: ") +
                      fTextoBooleano(false) + QStringLiteral("} => ") + diferenca;
    }
    sMSG_LOG = linhas.join(kCrLf);
}

}  // namespace vvz
