/*
 * The result-set layer of the engine's Banco: Cursor reads a query forward a page at a time,
 * Registros is an updatable set over one table, and Banco opens both. Registros holds only the
 * identity values of its rows, in the set's order, and fetches the rows a page at a time by those
 * identities, so moving is index arithmetic and a row is read only when a field is asked for.
 * Writes address the row by its identity; Edit or AddNew, then definir, then Update must come in
 * that order, and Seek needs an index chosen with definirIndice. The schema methods at the end are
 * Banco's defaults.
 */
#include "Banco.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace vvz::motor {

namespace {

// The result sets the program opens are over one table: "SELECT * FROM <table> ...". The
// identity column is put in front so that a row can be written back.
const QRegularExpression& formaDaConsulta() {
    // Group 1 is a plain, unquoted table name; group 2 is everything after it, its leading blank
    // included: "SELECT * FROM Clientes WHERE Ativo=1" gives "Clientes" and " WHERE Ativo=1".
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+([A-Za-z_][A-Za-z0-9_]*)(\s.*)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

// Doubles any quote inside: a"b becomes "a""b".
QString citar(const QString& identificador) {
    QString s = identificador;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

/// Key values compare as the old engine compared them: numbers by value, texts ignoring case.
bool chaveIgual(const QVariant& a, const QVariant& b) {
    // A null equals only a null.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    bool na = false, nb = false;
    // Both sides read as numbers compare by value, so 10 and "10.0" match; anything else compares
    // as text, so "abc" matches "ABC".
    const double da = a.toDouble(&na), db = b.toDouble(&nb);
    if (na && nb) return da == db;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

Erro erroSemIdentidade(const QString& tabela) {
    return Erro{kSomenteLeitura,
                QStringLiteral("Não é possível atualizar. A tabela '%1' não tem uma chave "
                               "primária numérica de uma só coluna no servidor.")
                    .arg(tabela)};
}

Erro erroNenhumAtual() {
    return Erro{kSemRegistroAtual, QStringLiteral("Nenhum registro atual.")};
}

}  // namespace

Erro erroTabelaNaoEncontrada(const QString& tabela) {
    return Erro{kTabelaNaoEncontrada,
                QStringLiteral("O mecanismo de banco de dados não pôde encontrar a tabela ou "
                               "consulta de entrada '%1'.")
                    .arg(tabela)};
}

std::unique_ptr<Registros> Banco::abrirConsulta(const QString& sql, const QVariantList& parametros,
                                                Erro& erro) {
    // Column lists, joins or quoted names do not match the form and are refused as read-only.
    const auto m = formaDaConsulta().match(sql);
    if (!m.hasMatch()) {
        erro =
            Erro{kSomenteLeitura, QStringLiteral("Não é possível atualizar. O banco de dados ou o "
                                                 "objeto é somente leitura.")};
        return nullptr;
    }
    const QString tabela = m.captured(1);
    if (!existeTabela(tabela)) {
        erro = erroTabelaNaoEncontrada(tabela);
        return nullptr;
    }
    // An empty name means the table has no usable identity, and without one no row of the set
    // could be read or written back.
    const QString identidade = colunaIdentidadeDe(tabela);
    if (identidade.isEmpty()) {
        erro = erroSemIdentidade(tabela);
        return nullptr;
    }
    std::unique_ptr<Registros> r(new Registros(*this, tabela));
    // The tail is used as written, after "SELECT <identity> FROM <table>", so its WHERE and ORDER
    // BY decide the set's rows and order.
    erro = r->carregar(m.captured(2), parametros);
    if (erro) return nullptr;
    return r;
}

std::unique_ptr<Registros> Banco::abrirTabela(const QString& tabela, Erro& erro) {
    if (!existeTabela(tabela)) {
        erro = erroTabelaNaoEncontrada(tabela);
        return nullptr;
    }
    const QString identidade = colunaIdentidadeDe(tabela);
    if (identidade.isEmpty()) {
        erro = erroSemIdentidade(tabela);
        return nullptr;
    }
    std::unique_ptr<Registros> r(new Registros(*this, tabela));
    // A whole table comes in identity order.
    erro = r->carregar(QStringLiteral(" ORDER BY ") + identidade, {});
    if (erro) return nullptr;
    return r;
}

std::unique_ptr<Cursor> Banco::abrirCursor(const QString& sql, const QVariantList& parametros,
                                           Erro& erro) {
    Resultado r;
    // The whole result is read before the cursor exists, so a failing query gives no cursor.
    erro = consultar(sql, parametros, r);
    if (erro) return nullptr;
    return std::make_unique<CursorDeResultado>(std::move(r));
}

// ---- Cursor ----

Erro Cursor::iniciar() {
    // pagina_ holds the rows from position inicio_ on; atual_ counts from the first row of the
    // result, not from the page.
    pagina_.clear();
    inicio_ = atual_ = 0;
    fim_ = false;
    if (Erro e = lerMais(pagina_, kLinhasPorPagina, fim_)) return e;
    // A first page that already reaches the end gives the count without a separate count.
    if (fim_) total_ = static_cast<qint64>(pagina_.size());
    return {};
}

Erro Cursor::avancarPagina(bool& avancou) {
    avancou = false;
    if (fim_) return {};
    std::vector<QVariantList> proxima;
    if (Erro e = lerMais(proxima, kLinhasPorPagina, fim_)) return e;
    // With N rows a page, inicio_ 0 and a last read of 3 rows, the count is N + 3.
    if (fim_) total_ = static_cast<qint64>(inicio_ + pagina_.size() + proxima.size());
    // Nothing more: the current page stays, so its last row can still be read.
    if (proxima.empty()) return {};
    // Only one page stays in memory; earlier rows can be reached again only by running the query
    // again, which MoveFirst does.
    inicio_ += pagina_.size();
    pagina_ = std::move(proxima);
    avancou = true;
    return {};
}

Erro Cursor::MoveFirst() {
    // Still on the first page: no new run.
    if (inicio_ > 0) {
        // Run again, the result may have changed since: its count is taken anew.
        total_.reset();
        if (Erro e = reiniciar()) return e;
        if (Erro e = iniciar()) return e;
    }
    if (pagina_.empty()) return erroNenhumAtual();
    atual_ = 0;
    return {};
}

Erro Cursor::MoveLast() {
    // Reads every remaining page until the end, then stands on the last row read.
    for (bool avancou = true; avancou;)
        if (Erro e = avancarPagina(avancou)) return e;
    if (pagina_.empty()) return erroNenhumAtual();
    atual_ = inicio_ + pagina_.size() - 1;
    return {};
}

Erro Cursor::MoveNext() {
    if (Eof()) return erroNenhumAtual();
    ++atual_;
    // Still inside the page in memory: nothing to read.
    if (atual_ < inicio_ + pagina_.size()) return {};
    bool avancou = false;
    if (Erro e = avancarPagina(avancou)) {
        // A failed read puts the position back on the row it was on; past the last row, with
        // nothing more to read, it stays one beyond.
        --atual_;
        return e;
    }
    return {};
}

qint64 Cursor::RecordCount() {
    if (!total_) {
        qint64 n = 0;
        // When counting fails, the rows read so far are the answer, and total_ stays unset so a
        // later call counts again.
        if (contarTodas(n)) return static_cast<qint64>(inicio_ + pagina_.size());
        total_ = n;
    }
    return *total_;
}

QVariant Cursor::valor(int coluna, Erro* erro) const {
    if (Eof()) {
        if (erro) *erro = erroNenhumAtual();
        return {};
    }
    // The page index is the position less the page's start.
    const QVariantList& linha = pagina_[atual_ - inicio_];
    if (coluna < 0 || coluna >= linha.size()) {
        if (erro)
            *erro = Erro{kCampoNaoEncontrado, QStringLiteral("Item não encontrado nesta coleção.")};
        return {};
    }
    return linha[coluna];
}

// All rows are already here; iniciar moves them into the first page and so fixes the count, and it
// has no failure to report.
CursorDeResultado::CursorDeResultado(Resultado resultado) : linhas_(std::move(resultado.linhas)) {
    colunas_ = std::move(resultado.colunas);
    (void)iniciar();
}

Erro CursorDeResultado::lerMais(std::vector<QVariantList>& linhas, std::size_t maximo, bool& fim) {
    // Already in memory: handing it over whole costs nothing more.
    (void)maximo;
    // Later calls leave linhas untouched, so the caller's empty vector marks the end.
    if (!entregues_) linhas = std::move(linhas_);
    entregues_ = true;
    fim = true;
    return {};
}

// Never reached: the whole result is the first page, so the cursor knows its count once it opens
// and never needs to start again. They are here because every cursor must answer them.
Erro CursorDeResultado::reiniciar() {
    return {};
}

Erro CursorDeResultado::contarTodas(qint64& total) {
    total = 0;
    return {};
}

// ---- Registros ----

Erro Registros::carregar(const QString& filtroEOrdem, const QVariantList& parametros) {
    // The first query returns column names only; the identity is selected in front and dropped by
    // mid(1), so campos_ matches the table's own columns.
    const QString identidade = banco_.colunaIdentidadeDe(tabela_);
    Resultado nomes;
    if (Erro e = banco_.consultar(
            QStringLiteral("SELECT %1, * FROM %2 WHERE 1=0").arg(identidade, citar(tabela_)), {},
            nomes))
        return e;
    Erro erro;
    auto cursor = banco_.abrirCursor(
        QStringLiteral("SELECT %1 FROM %2%3").arg(identidade, citar(tabela_), filtroEOrdem),
        parametros, erro);
    if (erro) return erro;
    // The identities are gathered apart and replace the set's state only after all were read.
    std::vector<qint64> ids;
    // A read that fails midway leaves the set as it was.
    while (!cursor->Eof()) {
        ids.push_back(cursor->valor(0).toLongLong());
        if (Erro e = cursor->MoveNext()) return e;
    }
    campos_ = nomes.colunas.mid(1);
    ids_ = std::move(ids);
    atual_ = 0;
    excluido_ = false;
    modo_ = Modo::nenhum;
    // The first page is read now, so the rows are those of the moment the set was opened.
    return lerPagina(0);
}

Erro Registros::lerPagina(std::size_t inicio) const {
    pagina_.clear();
    inicioPagina_ = inicio;
    // At most one page of identities, fetched with one IN list of that many parameters.
    const std::size_t fim = std::min(ids_.size(), inicio + Cursor::kLinhasPorPagina);
    if (inicio >= fim) return {};
    QStringList marcas;
    QVariantList parametros;
    for (std::size_t i = inicio; i < fim; ++i) {
        marcas << QStringLiteral("?");
        parametros << ids_[i];
    }
    const QString identidade = banco_.colunaIdentidadeDe(tabela_);
    Resultado res;
    if (Erro e = banco_.consultar(QStringLiteral("SELECT %1, * FROM %2 WHERE %1 IN (%3)")
                                      .arg(identidade, citar(tabela_), marcas.join(u',')),
                                  parametros, res))
        return e;
    // The rows come back in the engine's order; matching by identity puts them back in the set's
    // order.
    QHash<qint64, QVariantList> porId;
    for (QVariantList& linha : res.linhas) {
        // Removes the identity selected in front, so the rest lines up with campos_.
        const qint64 id = linha.takeFirst().toLongLong();
        porId.insert(id, std::move(linha));
    }
    pagina_.reserve(fim - inicio);
    for (std::size_t i = inicio; i < fim; ++i) {
        const auto it = porId.constFind(ids_[i]);
        // A row gone from the table since the set was read is kept as an empty slot and reported
        // as deleted when reached.
        if (it == porId.constEnd())
            pagina_.emplace_back(std::nullopt);
        else
            pagina_.emplace_back(*it);
    }
    return {};
}

const QVariantList* Registros::linhaAtual(Erro& erro) const {
    if (!temAtual()) {
        erro = erroSemAtual();
        return nullptr;
    }
    const auto pos = static_cast<std::size_t>(atual_);
    if (pos < inicioPagina_ || pos >= inicioPagina_ + pagina_.size()) {
        // Backward moves read the page that ends at the row, forward ones the page it starts.
        const std::size_t inicio = pos < inicioPagina_ && pos + 1 >= Cursor::kLinhasPorPagina
                                       ? pos + 1 - Cursor::kLinhasPorPagina
                                   : pos < inicioPagina_ ? 0
                                                         : pos;
        if ((erro = lerPagina(inicio))) {
            // An empty page makes the next access read again.
            pagina_.clear();
            return nullptr;
        }
    }
    const std::optional<QVariantList>& linha = pagina_[pos - inicioPagina_];
    if (!linha) {
        erro = Erro{kRegistroExcluido, QStringLiteral("O registro foi excluído.")};
        return nullptr;
    }
    return &*linha;
}

Erro Registros::erroSemAtual() const {
    // Right after a delete the missing row is reported as deleted rather than as no current row.
    if (excluido_) return Erro{kRegistroExcluido, QStringLiteral("O registro foi excluído.")};
    return erroNenhumAtual();
}

Erro Registros::setAbsolutePosition(int posicao) {
    // Any position outside 0 to RecordCount() − 1 is refused and the position stays.
    if (posicao < 0 || posicao >= RecordCount())
        return Erro{kArgumentoInvalido, QStringLiteral("Argumento inválido.")};
    atual_ = posicao;
    excluido_ = false;
    return {};
}

Erro Registros::MoveFirst() {
    // Only the position changes; the row is read when a field is asked for.
    if (ids_.empty()) return erroNenhumAtual();
    atual_ = 0;
    excluido_ = false;
    return {};
}

Erro Registros::MoveLast() {
    if (ids_.empty()) return erroNenhumAtual();
    atual_ = RecordCount() - 1;
    excluido_ = false;
    return {};
}

Erro Registros::MoveNext() {
    // After a delete the position already holds the row that followed the deleted one.
    if (excluido_ && !ids_.empty()) {
        excluido_ = false;
        return {};
    }
    if (Eof()) return erroNenhumAtual();
    ++atual_;
    return {};
}

Erro Registros::MovePrevious() {
    // At −1, before the first row, a step back is refused unless a delete just happened; after a
    // delete the step lands on the row before the deleted one.
    if (ids_.empty() || (!excluido_ && atual_ < 0)) return erroNenhumAtual();
    excluido_ = false;
    --atual_;
    return {};
}

QString Registros::nomeCampo(int indice) const {
    // An index outside the list gives an empty name.
    return campos_.value(indice);
}

int Registros::posicaoDoCampo(const QString& nome) const {
    // Case is ignored, and the first field of that name wins.
    for (int i = 0; i < campos_.size(); ++i)
        if (campos_[i].compare(nome, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant Registros::campo(const QString& nome, Erro* erro) const {
    const int i = posicaoDoCampo(nome);
    if (i < 0) {
        if (erro)
            *erro = Erro{kCampoNaoEncontrado, QStringLiteral("Item não encontrado nesta coleção.")};
        return {};
    }
    return campo(i, erro);
}

QVariant Registros::campo(int indice, Erro* erro) const {
    if (indice < 0 || indice >= campos_.size()) {
        if (erro)
            *erro = Erro{kCampoNaoEncontrado, QStringLiteral("Item não encontrado nesta coleção.")};
        return {};
    }
    // While editing or adding, fields read from the draft, so a value set with definir shows
    // before Update.
    if (modo_ != Modo::nenhum) return rascunho_.value(indice);
    Erro e;
    const QVariantList* linha = linhaAtual(e);
    if (!linha) {
        if (erro) *erro = e;
        return {};
    }
    return linha->value(indice);
}

Erro Registros::Edit() {
    Erro e;
    const QVariantList* linha = linhaAtual(e);
    if (!linha) return e;
    modo_ = Modo::editando;
    // Only fields marked in alterados_ by definir are written by Update.
    rascunho_ = *linha;
    alterados_.assign(static_cast<std::size_t>(campos_.size()), false);
    return {};
}

Erro Registros::AddNew() {
    modo_ = Modo::adicionando;
    rascunho_.clear();
    // A new draft starts all null and needs no current row.
    for (int i = 0; i < campos_.size(); ++i) rascunho_ << QVariant();
    alterados_.assign(static_cast<std::size_t>(campos_.size()), false);
    return {};
}

Erro Registros::definir(const QString& nome, const QVariant& valor) {
    if (modo_ == Modo::nenhum)
        return Erro{
            kAtualizarSemEditar,
            QStringLiteral("Atualizar ou CancelarAtualização sem AdicionarNovo ou Editar.")};
    const int i = posicaoDoCampo(nome);
    if (i < 0)
        return Erro{kCampoNaoEncontrado, QStringLiteral("Item não encontrado nesta coleção.")};
    rascunho_[i] = valor;
    alterados_[static_cast<std::size_t>(i)] = true;
    return {};
}

Erro Registros::Update() {
    if (modo_ == Modo::nenhum)
        return Erro{
            kAtualizarSemEditar,
            QStringLiteral("Atualizar ou CancelarAtualização sem AdicionarNovo ou Editar.")};
    QStringList colunas;
    QVariantList valores;
    for (int i = 0; i < campos_.size(); ++i) {
        // Untouched fields are left to the table: kept on UPDATE, defaulted on INSERT.
        if (!alterados_[static_cast<std::size_t>(i)]) continue;
        colunas << citar(campos_[i]);
        valores << rascunho_[i];
    }
    if (modo_ == Modo::adicionando) {
        QString sql = QStringLiteral("INSERT INTO %1").arg(citar(tabela_));
        if (colunas.isEmpty()) {
            // Nothing was set: the row is made from the table's defaults alone.
            sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList marcas;
            for (int i = 0; i < colunas.size(); ++i) marcas << QStringLiteral("?");
            sql += QStringLiteral(" (%1) VALUES (%2)")
                       .arg(colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(',')));
        }
        qint64 novo = 0;
        if (Erro e = banco_.executar(sql, valores, &novo)) return e;  // the draft stays
        // A server gives no identity of the new row: the key the draft set is the one.
        const int chave = posicaoDoCampo(identidadeSemAspas());
        // The server gave 0 and the draft set the identity field to 42: the new row is looked up
        // as 42.
        if (novo == 0 && chave >= 0) novo = rascunho_.value(chave).toLongLong();
        modo_ = Modo::nenhum;
        // A new row joins the end of the set; the current row stays the one before AddNew.
        return acrescentar(novo);
    }
    // The edit ends before the write and is restored if the write fails; with nothing changed no
    // statement is sent.
    modo_ = Modo::nenhum;
    if (colunas.isEmpty()) return {};
    QStringList atribuicoes;
    for (const QString& c : colunas) atribuicoes << c + QStringLiteral("=?");
    // The last parameter is the current row's identity, for the WHERE.
    valores << ids_[static_cast<std::size_t>(atual_)];
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                            .arg(citar(tabela_), atribuicoes.join(QLatin1Char(',')),
                                 banco_.colunaIdentidadeDe(tabela_));
    qint64 alteradas = 0;
    if (Erro e = banco_.executar(sql, valores, nullptr, &alteradas)) {
        modo_ = Modo::editando;
        return e;
    }
    // No row changed: the row is gone from the table, so it leaves the set and the deleted error
    // is returned.
    if (alteradas == 0) return perderAtual();
    // Read again so the page shows what the table now holds for the row.
    return relerAtual();
}

void Registros::CancelUpdate() {
    modo_ = Modo::nenhum;
    // alterados_ is left as it is; the next Edit or AddNew sizes it anew.
    rascunho_.clear();
}

Erro Registros::Delete() {
    if (!temAtual()) return erroSemAtual();
    const auto pos = static_cast<std::size_t>(atual_);
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2=?")
                            .arg(citar(tabela_), banco_.colunaIdentidadeDe(tabela_));
    qint64 alteradas = 0;
    if (Erro e = banco_.executar(sql, {ids_[pos]}, nullptr, &alteradas)) return e;
    // No row deleted: someone else removed it; it still leaves the set.
    if (alteradas == 0) return perderAtual();
    retirarAtual();
    return {};
}

QString Registros::identidadeSemAspas() const {
    QString nome = banco_.colunaIdentidadeDe(tabela_);
    // Strips one pair of enclosing quotes and undoubles inner ones, so the name compares with
    // campos_: "Cod""X" becomes Cod"X.
    if (nome.startsWith(QLatin1Char('"')) && nome.endsWith(QLatin1Char('"')) && nome.size() > 1)
        nome = nome.mid(1, nome.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return nome;
}

void Registros::retirarAtual() {
    const auto pos = static_cast<std::size_t>(atual_);
    // Keeps the page aligned with ids_: a row on the page leaves it, and a row before it moves the
    // page's start down one so the later rows keep their offsets.
    if (pos >= inicioPagina_ && pos < inicioPagina_ + pagina_.size())
        pagina_.erase(pagina_.begin() + static_cast<std::ptrdiff_t>(pos - inicioPagina_));
    else if (pos < inicioPagina_)
        --inicioPagina_;
    ids_.erase(ids_.begin() + atual_);
    // The position now holds the row that followed, or the end.
    excluido_ = true;
}

Erro Registros::perderAtual() {
    retirarAtual();
    modo_ = Modo::nenhum;
    // excluido_ is set by now, so the error reports a deleted row.
    return erroSemAtual();
}

Erro Registros::relerAtual() {
    const auto pos = static_cast<std::size_t>(atual_);
    // Off the page in memory, the row is read fresh when it is reached.
    if (pos < inicioPagina_ || pos >= inicioPagina_ + pagina_.size()) return {};
    Resultado res;
    const QString sql = QStringLiteral("SELECT %1, * FROM %2 WHERE %1=?")
                            .arg(banco_.colunaIdentidadeDe(tabela_), citar(tabela_));
    if (Erro e = banco_.consultar(sql, {ids_[pos]}, res)) return e;
    // The row vanished between the update and this read: the page keeps the draft's row as it was
    // before.
    if (res.linhas.empty()) return {};
    QVariantList linha = std::move(res.linhas.front());
    linha.removeFirst();
    pagina_[pos - inicioPagina_] = std::move(linha);
    return {};
}

Erro Registros::acrescentar(qint64 id) {
    // Only a row the table holds: a server that names no identity and a draft without its key
    // leave nothing to find.
    Resultado res;
    if (Erro e = banco_.consultar(QStringLiteral("SELECT %1 FROM %2 WHERE %1=?")
                                      .arg(banco_.colunaIdentidadeDe(tabela_), citar(tabela_)),
                                  {id}, res))
        return e;
    // Appended at the end whatever the set's order; it takes its place by order only at the next
    // carregar.
    if (!res.linhas.empty()) ids_.push_back(id);
    return {};
}

QString Registros::ordemDoIndice(const QStringList& colunas) const {
    QStringList ordem;
    for (const QString& c : colunas) ordem << citar(c);
    // The identity closes the order, so rows with equal keys always come in the same order.
    ordem << banco_.colunaIdentidadeDe(tabela_);
    return QStringLiteral(" ORDER BY ") + ordem.join(u',');
}

Erro Registros::definirIndice(const QString& indice) {
    // An unknown index gives no columns and is refused without touching the set.
    const QStringList colunas = banco_.colunasDoIndice(tabela_, indice);
    if (colunas.isEmpty())
        return Erro{kIndiceNaoEncontrado,
                    QStringLiteral("'%1' não é um índice desta tabela.").arg(indice)};
    // The order is already the index's: a seek after a seek reads nothing again.
    if (colunas == chaveIndice_) return {};
    // The set is read again in the index's order, which moves the position to the first row; the
    // index is kept only when that read succeeds.
    if (Erro e = carregar(ordemDoIndice(colunas), {})) return e;
    chaveIndice_ = colunas;
    return {};
}

Erro Registros::idsDaChave(const QVariantList& chave, bool ignorarCaixa, std::vector<qint64>& ids) {
    const std::optional<DefinicaoTabela> definicao = banco_.tabela(tabela_);
    const bool local = definicao && definicao->conexao.isEmpty();
    QStringList condicoes, colunas;
    QVariantList parametros;
    // Fewer values than index columns compare only the leading columns.
    for (int k = 0; k < chave.size() && k < chaveIndice_.size(); ++k) {
        const QString coluna = citar(chaveIndice_[k]);
        colunas << coluna;
        const QVariant& v = chave[k];
        if (v.isNull()) {
            condicoes << coluna + QStringLiteral(" IS NULL");
            continue;
        }
        bool numero = false;
        const double d = v.toDouble(&numero);
        if (numero) {
            // Bound as a number, so that it meets a number or a number's text as the column holds
            // it.
            const qint64 inteiro = static_cast<qint64>(d);
            // 12.0 is bound as the integer 12, 12.5 as a double; digits held as text such as "12"
            // are bound as numbers too.
            parametros << (static_cast<double>(inteiro) == d ? QVariant(inteiro) : QVariant(d));
            condicoes << coluna + QStringLiteral(" = ?");
        } else if (ignorarCaixa) {
            // UCASE is the file engine's own, Unicode-aware; a server has UPPER.
            const QString f = local ? QStringLiteral("UCASE") : QStringLiteral("UPPER");
            condicoes << QStringLiteral("%1(%2) = %1(?)").arg(f, coluna);
            parametros << v.toString();
        } else {
            condicoes << coluna + QStringLiteral(" = ?");
            parametros << v.toString();
        }
    }
    const QString identidade = banco_.colunaIdentidadeDe(tabela_);
    Erro erro;
    auto cursor =
        banco_.abrirCursor(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4%5")
                               .arg(identidade, colunas.join(u','), citar(tabela_),
                                    condicoes.isEmpty() ? QStringLiteral("1=1")
                                                        : condicoes.join(QStringLiteral(" AND ")),
                                    ordemDoIndice(chaveIndice_)),
                           parametros, erro);
    if (erro) return erro;
    // Every row the engine returns is compared again with chaveIgual, and only equal ones are
    // kept, in the index's order.
    while (!cursor->Eof()) {
        // The engine's comparison narrows; the old engine's decides.
        bool igual = true;
        for (int k = 0; k < colunas.size() && igual; ++k)
            igual = chaveIgual(cursor->valor(k + 1), chave[k]);
        if (igual) ids.push_back(cursor->valor(0).toLongLong());
        if (Erro e = cursor->MoveNext()) return e;
    }
    return {};
}

Erro Registros::Seek(const QVariantList& chave) {
    if (chaveIndice_.isEmpty())
        return Erro{kSemIndiceAtual, QStringLiteral("Operação inválida sem um índice atual.")};
    // Set before any step, so every return, errors included, reports no match unless one is found.
    semCorrespondencia_ = true;
    bool temTexto = false;
    for (const QVariant& v : chave) {
        bool numero = false;
        (void)v.toDouble(&numero);
        // Only a non-null value that does not read as a number has case, so only then is the
        // case-insensitive search worth a second try.
        temTexto = temTexto || (!v.isNull() && !numero);
    }
    std::vector<qint64> encontrados;
    if (Erro e = idsDaChave(chave, false, encontrados)) return e;
    if (encontrados.empty() && temTexto)
        if (Erro e = idsDaChave(chave, true, encontrados)) return e;
    // No match: the position stays where it was.
    if (encontrados.empty()) return {};
    // The first match that belongs to the set; a row added since it was read brings its
    // identities up to date once.
    for (int tentativa = 0;; ++tentativa) {
        for (const qint64 id : encontrados) {
            // Each candidate is looked up by a linear search through the set.
            const auto it = std::find(ids_.begin(), ids_.end(), id);
            if (it == ids_.end()) continue;
            atual_ = static_cast<int>(it - ids_.begin());
            excluido_ = false;
            semCorrespondencia_ = false;
            return {};
        }
        if (tentativa > 0) return {};
        // None of the matches is in the set: it is read again in index order, moving the position
        // to the first row, and tried once more; a second miss returns with no match.
        if (Erro e = carregar(ordemDoIndice(chaveIndice_), {})) return e;
    }
}

}  // namespace vvz::motor

namespace vvz::motor {

namespace {

Erro naoSuportada() {
    return Erro{kOperacaoNaoSuportada,
                QStringLiteral("A operação não é suportada para este tipo de objeto.")};
}

}  // namespace

// "dados/Base.mdb" gives "dados/BASE.LDB"; a name without .mdb keeps its extension: "a.accdb"
// gives "A.ACCDB.LDB".
QString arquivoDeBloqueio(const QString& arquivo) {
    const QFileInfo info(arquivo);
    QString nome = info.fileName().toUpper();
    if (nome.endsWith(QStringLiteral(".MDB"))) nome.chop(4);
    nome += QStringLiteral(".LDB");
    return info.dir().filePath(nome);
}

// The defaults of a Banco that does not list its schema: lists come back empty, single lookups as
// nullopt.
std::vector<DefinicaoTabela> Banco::tabelas() {
    return {};
}
std::optional<DefinicaoTabela> Banco::tabela(const QString&) {
    return std::nullopt;
}
// Each change or listing that returns an Erro goes through falhar with kOperacaoNaoSuportada.
Erro Banco::campos(const QString&, std::vector<Campo>&) {
    return falhar(naoSuportada());
}
Erro Banco::indices(const QString&, std::vector<DefinicaoIndice>&) {
    return falhar(naoSuportada());
}
Erro Banco::vincularTabela(const DefinicaoTabela&) {
    return falhar(naoSuportada());
}
Erro Banco::excluirTabela(const QString&) {
    return falhar(naoSuportada());
}
Erro Banco::atualizarVinculo(const QString&, const QString&) {
    return falhar(naoSuportada());
}
std::vector<DefinicaoConsulta> Banco::consultas() {
    return {};
}
std::optional<DefinicaoConsulta> Banco::consulta(const QString&) {
    return std::nullopt;
}
Erro Banco::criarConsulta(const DefinicaoConsulta&) {
    return falhar(naoSuportada());
}
Erro Banco::alterarConsulta(const DefinicaoConsulta&) {
    return falhar(naoSuportada());
}
Erro Banco::excluirConsulta(const QString&) {
    return falhar(naoSuportada());
}
Erro Banco::executarConsulta(const QString&, std::vector<Resultado>&) {
    return falhar(naoSuportada());
}
Erro Banco::trocarSenha(const QString&, const QString&) {
    return falhar(naoSuportada());
}

}  // namespace vvz::motor
