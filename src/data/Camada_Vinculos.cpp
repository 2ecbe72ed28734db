// Schema changes on the server behind a front-end and the front-end's links to the server's
// tables. A change on the server is sent as the server's own statements through the command
// pass-through query; whether a failure only means that the change is already there is asked of
// the catalogue views that every server of the suite has (INFORMATION_SCHEMA), never taken from
// the number alone where the catalogue can tell.

#include "Camada_BaseDados.h"

#include "base/ErrosBanco.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace vvz {

namespace {

const QString kRotinaVinculos = QStringLiteral("Camada_BaseDados.Est_Tabela_AtualizarVinculos");
const QString kTextoVinculos = QStringLiteral("Atualizando os vínculos das tabelas!");
/// The server's tables, as its catalogue lists them.
const QString kListaTabelasServidor =
    QStringLiteral("SELECT * FROM sysobjects WHERE xtype='U' ORDER BY NAME");
const QString kCampoNomeServidor = QStringLiteral("Name");
/// The names of the suite's tables start so; only their links are refreshed.
const QString kPrefixoTabelaSuite = QStringLiteral("TABELA_");
/// The prefix of the layer's own tables.
const QString kPrefixoReservado = QStringLiteral("_vvz_");
constexpr qint16 kTempoEstrutura = 270;

/// A text as a literal of the server's SQL, its apostrophes doubled.
QString fLiteral(const QString& v) {
    QString r = v;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

QString fNomeDaDefinicaoServidor(const QString& vCampo) {
    return vCampo.trimmed().section(QLatin1Char(' '), 0, 0);
}

EstadoEstrutura fEstado(bool vEmVigor) {
    return vEmVigor ? EstadoEstrutura::emVigor : EstadoEstrutura::ausente;
}

bool fMesmoArquivo(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(),
                                                   Qt::CaseInsensitive) == 0;
}

}  // namespace

bool fErroToleradoServidor(FilaEstrutura vFila, qint32 vOperacao, long vNumero,
                           EstadoEstrutura vEstado) {
    if (vNumero == 0 || vEstado == EstadoEstrutura::ausente) return false;
    struct Tolerancia {
        FilaEstrutura fila;
        qint32 operacao;
        std::array<long, 3> numeros;  // 0: no number
    };
    static constexpr Tolerancia tabela[] = {
        {kFilaTabela, kTabelaCriar, {2714}},
        {kFilaTabela, kTabelaDeletar, {3701}},
        {kFilaTabela, kTabelaAlterarNome, {15335, 15225}},
        {kFilaCampo, kCampoCriar, {2705}},
        {kFilaCampo, kCampoDeletar, {4924, 4902, 3728}},
        {kFilaCampo, kCampoAlterarNome, {15335, 15248}},
        {kFilaCampo, kCampoAlterarValorPadrao, {3728}},
        {kFilaCampo, kCampoAlterarTamanho, {3728}},
        {kFilaIndice, kIndiceCriar, {1913, 1902}},
        {kFilaIndice, kIndiceDeletar, {3701}},
        {kFilaIndice, kIndiceAlterarNome, {15335, 15248}},
    };
    for (const Tolerancia& t : tabela)
        if (t.fila == vFila && t.operacao == vOperacao)
            return std::find(t.numeros.begin(), t.numeros.end(), vNumero) != t.numeros.end();
    return false;
}

// ---- Reading the server's catalogue ----

Erro Camada_BaseDados::fLerServidor(const QString& vSQL, motor::Resultado& vResultado) {
    vResultado = {};
    if (Erro e = CONSULTA_CriarConsultaPassagem(false)) return e;
    const auto config = BancoDados->tabela(kTabelaConfig);
    // A catalogue read is sent as it is: the language and isolation lines of the layer's reads
    // mean nothing to it, and a server of another dialect would refuse them.
    const motor::DefinicaoConsulta def{cConsultaPadrao, vSQL, config ? config->conexao : QString(),
                                       true, kTempoEstrutura};
    if (Erro e = BancoDados->alterarConsulta(def)) return e;
    std::vector<motor::Resultado> resultados;
    if (Erro e = BancoDados->executarConsulta(cConsultaPadrao, resultados)) return e;
    for (auto it = resultados.rbegin(); it != resultados.rend(); ++it)
        if (!it->colunas.isEmpty()) {
            vResultado = std::move(*it);
            break;
        }
    return {};
}

EstadoEstrutura Camada_BaseDados::fEstadoNoServidor(FilaEstrutura vFila,
                                                    const Camada_BaseDados_Estrutura& i,
                                                    int vComando) {
    // A check that cannot be made shows nothing: the change is then not taken as there, whatever
    // the answers were (a failed "is the table there" must not read as a drop done).
    bool falhou = false;
    const auto tabela = [this, &falhou](const QString& t) {
        motor::Resultado r;
        if (fLerServidor(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE "
                                        "TABLE_TYPE = 'BASE TABLE' AND UPPER(TABLE_NAME) = ") +
                             fLiteral(t.toUpper()),
                         r) ||
            r.linhas.empty())
            falhou = true;
        return !r.linhas.empty() && r.linhas.front().value(0).toLongLong() > 0;
    };
    // The column's declared length, 0 when it has none; none when there is no such column.
    const auto coluna = [this, &falhou](const QString& t,
                                        const QString& c) -> std::optional<qint64> {
        motor::Resultado r;
        if (fLerServidor(QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM "
                                        "INFORMATION_SCHEMA.COLUMNS WHERE UPPER(TABLE_NAME) = ") +
                             fLiteral(t.toUpper()) + QStringLiteral(" AND UPPER(COLUMN_NAME) = ") +
                             fLiteral(c.toUpper()),
                         r)) {
            falhou = true;
            return std::nullopt;
        }
        if (r.linhas.empty()) return std::nullopt;
        return r.linhas.front().value(0).toLongLong();
    };
    const auto estado = [&falhou](bool vEmVigor) {
        return falhou ? EstadoEstrutura::ausente : fEstado(vEmVigor);
    };
    const QString& t = i.Tabela;
    switch (vFila) {
        case kFilaTabela:
            if (i.TipoOperacao == kTabelaCriar) return estado(tabela(t));
            if (i.TipoOperacao == kTabelaDeletar) return estado(!tabela(t));
            if (i.TipoOperacao == kTabelaAlterarNome)
                return estado(!tabela(t) && tabela(i.TabelaDestino));
            return EstadoEstrutura::ausente;
        case kFilaCampo:
            switch (i.TipoOperacao) {
                case kCampoCriar:
                    return estado(coluna(t, fNomeDaDefinicaoServidor(i.Campo)).has_value());
                case kCampoDeletar:
                    // Its first statement drops the default-value constraint, which the
                    // catalogue views do not list.
                    if (vComando == 0) return EstadoEstrutura::desconhecido;
                    return estado(tabela(t) && !coluna(t, i.Campo));
                case kCampoAlterarNome:
                    return estado(!coluna(t, i.Campo) && coluna(t, i.CampoDestino).has_value());
                case kCampoAlterarTamanho:
                    return estado(coluna(t, i.Campo) ==
                                  i.CampoDestino.mid(1, i.CampoDestino.size() - 2).toLongLong());
                case kCampoAlterarValorPadrao:
                    return EstadoEstrutura::desconhecido;
                default:
                    return EstadoEstrutura::ausente;
            }
        case kFilaIndice:
            // Indexes are not in the catalogue views common to the suite's servers.
            return EstadoEstrutura::desconhecido;
    }
    return EstadoEstrutura::ausente;
}

// ---- Running an item ----

Erro Camada_BaseDados::fAplicarItem(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem,
                                    int vOrdem, const char*& vSituacao) {
    vSituacao = "feito";
    errosDoItem_.clear();
    const auto falhou = [this](const Erro& e) {
        errosDoItem_ = BancoDados->errosDoMotor();
        return e;
    };
    if (!semDiario_) {
        bool feito = false;
        if (Erro e = fDiarioTem(vFila, vItem, vOrdem, feito)) return falhou(e);
        if (feito) {
            vSituacao = "tolerado";
            return {};
        }
    }
    bool emVigor = false;
    if (Erro e = fEstruturaEmVigor(vFila, vItem, emVigor)) return falhou(e);
    if (emVigor) {
        vSituacao = "tolerado";
        if (!semDiario_) fDiarioAnotarEmVigor(vFila, vItem, vOrdem);
        return {};
    }
    return fExecutarItem(vFila, vItem, vOrdem, vSituacao);
}

Erro Camada_BaseDados::fExecutarItem(FilaEstrutura vFila, const Camada_BaseDados_Estrutura& vItem,
                                     int vOrdem, const char*& vSituacao) {
    vSituacao = "feito";
    errosDoItem_.clear();
    if (TipoBancoDados == kTipoServidor)
        return fExecutarItemServidor(vFila, vItem, vOrdem, vSituacao);
    // The change and its record commit together: a change half made, or made and not recorded,
    // would be judged wrongly at the next run.
    Erro erro = BancoDados->executar(QStringLiteral("BEGIN IMMEDIATE"), {});
    if (!erro) erro = fExecutarItemArquivo(vFila, vItem);
    if (!erro && !semDiario_) erro = fDiarioAnotarArquivo(vFila, vItem, vOrdem);
    if (!erro) erro = BancoDados->executar(QStringLiteral("COMMIT"), {});
    if (erro) {
        errosDoItem_ = BancoDados->errosDoMotor();
        (void)BancoDados->executar(QStringLiteral("ROLLBACK"), {});
    }
    return erro;
}

Erro Camada_BaseDados::fExecutarItemServidor(FilaEstrutura vFila,
                                             const Camada_BaseDados_Estrutura& i, int vOrdem,
                                             const char*& vSituacao) {
    QStringList comandos;
    if (Erro e = fComandosServidor(vFila, i, comandos)) return e;
    bool semErro = true;
    for (int n = 0; n < comandos.size(); ++n) {
        // The last statement goes in one batch with the item's record.
        QString sql = n == comandos.size() - 1 && !semDiario_
                          ? fLoteDiarioServidor(vFila, i, vOrdem, comandos[n])
                          : comandos[n];
        const Erro erro =
            COMANDO_Executar(sql, {.definirIdioma = false, .timeOut = kTempoEstrutura});
        if (!erro) continue;
        semErro = false;
        // The server's own number and text: the first entry of the engine's list, kept before
        // the catalogue is asked.
        errosDoItem_ = BancoDados->errosDoMotor();
        const Erro doServidor = errosDoItem_.empty() ? erro
                                                     : Erro{errosDoItem_.front().numero,
                                                            errosDoItem_.front().descricao};
        if (erros::fBancoOcupadoNaEstrutura(doServidor.numero)) return doServidor;
        if (i.IgnorarErro) {
            vSituacao = "ignorado";
            continue;
        }
        // The catalogue is asked only about a number that may mean "already in place".
        if (fErroToleradoServidor(vFila, i.TipoOperacao, doServidor.numero,
                                  EstadoEstrutura::desconhecido) &&
            fErroToleradoServidor(vFila, i.TipoOperacao, doServidor.numero,
                                  fEstadoNoServidor(vFila, i, n))) {
            if (n == comandos.size() - 1 && qstrcmp(vSituacao, "ignorado") != 0) {
                vSituacao = "tolerado";
                // Its batch was rolled back with the record: the change is in place all the same.
                if (!semDiario_) fDiarioAnotarEmVigor(vFila, i, vOrdem);
            }
            continue;
        }
        return doServidor;
    }
    if (!semErro || vFila != kFilaTabela || i.TipoOperacao != kTabelaCriar) return {};
    // A new table is linked at once; a link of that name left from an older table is read
    // again instead.
    const auto existente = BancoDados->tabela(i.Tabela);
    const Erro erro = existente && !existente->conexao.trimmed().isEmpty()
                          ? BancoDados->atualizarVinculo(i.Tabela)
                          : Est_Tabela_Vincular(i.Tabela);
    if (erro) errosDoItem_ = BancoDados->errosDoMotor();
    return erro;
}

bool Camada_BaseDados::fAtualizarVinculosDaEstrutura(QStringList* vSituacoes) {
    if (TipoBancoDados != kTipoServidor) return true;
    const bool ok = Est_Tabela_AtualizarVinculos();
    if (vSituacoes)
        *vSituacoes << QString::fromLatin1(ok ? "feito" : "erro") + QLatin1Char('\t') +
                           kTextoVinculos + QLatin1Char('\t');
    return ok;
}

// ---- Links ----

Erro Camada_BaseDados::Est_Tabela_Vincular(const QString& vTabela) {
    if (!BancoDados || TipoBancoDados != kTipoServidor) return {};
    const auto config = BancoDados->tabela(kTabelaConfig);
    return BancoDados->vincularTabela(
        {vTabela, config ? config->conexao : QString(), vTabela, motor::atributos::kSalvarSenha});
}

bool Camada_BaseDados::Est_Tabela_AtualizarVinculos() {
    if (!BancoDados || TipoBancoDados != kTipoServidor) return true;
    QString atual;  // the table definition being processed, named in the report
    const auto falhar = [&](const Erro& vErro, const std::vector<motor::ErroDoMotor>& vLista) {
        Erro_Carregar(vErro, vLista);
        Erro_Tratar(kRotinaVinculos,
                    {.detalhe = atual, .msgMovimentacao = false, .repetivel = false});
        return false;
    };

    // Every link of the suite's tables read again; one whose server table is gone is deleted
    // and the pass starts over.
    for (bool deNovo = true; deNovo;) {
        deNovo = false;
        for (const motor::DefinicaoTabela& d : BancoDados->tabelas()) {
            // A local table holds data, not a link: it is neither read again nor deleted.
            if (!d.nome.toUpper().startsWith(kPrefixoTabelaSuite) || d.conexao.trimmed().isEmpty())
                continue;
            atual = d.nome;
            const Erro erro = BancoDados->atualizarVinculo(d.nome);
            if (!erro) continue;
            if (erro.numero != motor::kObjetoNaoEncontrado &&
                erro.numero != motor::kOperacaoInvalida)
                return falhar(erro, BancoDados->errosDoMotor());
            if (Erro e = BancoDados->excluirTabela(d.nome))
                return falhar(e, BancoDados->errosDoMotor());
            deNovo = true;
            break;
        }
    }

    // Every table of the server without a definition of its name is linked, and the listing
    // starts again from its first row.
    atual.clear();
    motor::Resultado lista;
    if (Erro e = fLerServidor(kListaTabelasServidor, lista))
        return falhar(e, BancoDados->errosDoMotor());
    const qsizetype coluna = [&] {
        for (qsizetype c = 0; c < lista.colunas.size(); ++c)
            if (lista.colunas[c].compare(kCampoNomeServidor, Qt::CaseInsensitive) == 0) return c;
        return qsizetype{-1};
    }();
    if (coluna < 0)
        return falhar(
            Erro{motor::kCampoNaoEncontrado,
                 QStringLiteral("Item não encontrado nesta coleção: ") + kCampoNomeServidor},
            {});
    bool adicionou = false;
    for (std::size_t k = 0; k < lista.linhas.size(); ++k) {
        atual = lista.linhas[k].value(static_cast<int>(coluna)).toString();
        // The layer's own tables on the server (the record of applied schema items) are none of
        // the suite's: never linked.
        if (atual.startsWith(kPrefixoReservado, Qt::CaseInsensitive)) continue;
        if (BancoDados->tabela(atual)) continue;
        if (Erro e = Est_Tabela_Vincular(atual)) return falhar(e, BancoDados->errosDoMotor());
        // A link that its own name does not find would start the listing over for ever.
        if (!BancoDados->tabela(atual))
            return falhar(Erro{motor::kCampoNaoEncontrado,
                               QStringLiteral("Item não encontrado nesta coleção: ") + atual},
                          {});
        adicionou = true;
        k = static_cast<std::size_t>(-1);
    }
    if (!adicionou) return true;

    // Other machines receive the new links through the shared file; the layer then works on
    // its copy again. The file given the links is the one opened: the local copy, or the shared
    // file itself when it was opened without one (nothing to copy then, and no copy to make).
    atual.clear();
    const QString aberto = BancoDados_Local;
    const QString senha = BancoDados_Senha;
    const bool temCopia =
        !vBancoOriginal_Local.isEmpty() && !fMesmoArquivo(aberto, vBancoOriginal_Local);
    fecharBanco();
    // Never written over while another user has it open: the operator is told, as when a
    // definition finds the shared file held, and the links reach it at a later refresh.
    const Erro emUso = temCopia ? fConferirArquivoLivre(vBancoOriginal_Local) : Erro{};
    Erro copia;
    if (temCopia && !emUso) copia = motor::copiarArquivo(aberto, vBancoOriginal_Local);
    QString local = aberto;
    const Conclusao d = BASE_Definir(local, senha,
                                     {.rotinaQueChamaTemTratamentoErro = true,
                                      .copiarSQLParaTemp = temCopia,
                                      .tenhoDadosBancoOriginal = true});
    if (emUso) {
        Erro_Carregar(emUso, {});
        return false;
    }
    if (copia) return falhar(copia, {});
    if (d.erro) return falhar(d.erro, {});
    return !d.encerrarPrograma;
}

}  // namespace vvz
