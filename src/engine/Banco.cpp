#include "Banco.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vvz::motor {

namespace {

// The result sets the program opens are over one table: "SELECT * FROM <table> ...". The
// identity column is put in front so that a row can be written back.
const QRegularExpression& formaDaConsulta() {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+([A-Za-z_][A-Za-z0-9_]*)(\s.*)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

QString citar(const QString& identificador) {
    QString s = identificador;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

/// Key values compare as the old engine compared them: numbers by value, texts ignoring case.
bool chaveIgual(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    bool na = false, nb = false;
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
    const QString identidade = colunaIdentidadeDe(tabela);
    if (identidade.isEmpty()) {
        erro = erroSemIdentidade(tabela);
        return nullptr;
    }
    std::unique_ptr<Registros> r(new Registros(*this, tabela));
    const QString texto =
        QStringLiteral("SELECT %1, * FROM %2%3").arg(identidade, citar(tabela), m.captured(2));
    erro = r->carregar(texto, parametros);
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
    erro = r->carregar(
        QStringLiteral("SELECT %1, * FROM %2 ORDER BY %1").arg(identidade, citar(tabela)), {});
    if (erro) return nullptr;
    return r;
}

Erro Registros::carregar(const QString& sql, const QVariantList& parametros) {
    Resultado res;
    if (Erro e = banco_.consultar(sql, parametros, res)) return e;
    campos_ = res.colunas.mid(1);
    linhas_.clear();
    ids_.clear();
    for (QVariantList& linha : res.linhas) {
        ids_.push_back(linha.takeFirst().toLongLong());
        linhas_.push_back(std::move(linha));
    }
    atual_ = 0;
    excluido_ = false;
    modo_ = Modo::nenhum;
    return {};
}

Erro Registros::erroSemAtual() const {
    if (excluido_) return Erro{kRegistroExcluido, QStringLiteral("O registro foi excluído.")};
    return erroNenhumAtual();
}

Erro Registros::setAbsolutePosition(int posicao) {
    if (posicao < 0 || posicao >= RecordCount())
        return Erro{kArgumentoInvalido, QStringLiteral("Argumento inválido.")};
    atual_ = posicao;
    excluido_ = false;
    return {};
}

Erro Registros::MoveFirst() {
    if (linhas_.empty()) return erroNenhumAtual();
    atual_ = 0;
    excluido_ = false;
    return {};
}

Erro Registros::MoveLast() {
    if (linhas_.empty()) return erroNenhumAtual();
    atual_ = RecordCount() - 1;
    excluido_ = false;
    return {};
}

Erro Registros::MoveNext() {
    // After a delete the position already holds the row that followed the deleted one.
    if (excluido_ && !linhas_.empty()) {
        excluido_ = false;
        return {};
    }
    if (Eof()) return erroNenhumAtual();
    ++atual_;
    return {};
}

Erro Registros::MovePrevious() {
    if (linhas_.empty() || (!excluido_ && atual_ < 0)) return erroNenhumAtual();
    excluido_ = false;
    --atual_;
    return {};
}

QString Registros::nomeCampo(int indice) const {
    return campos_.value(indice);
}

int Registros::posicaoDoCampo(const QString& nome) const {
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
    if (modo_ != Modo::nenhum) return rascunho_.value(indice);
    if (!temAtual()) {
        if (erro) *erro = erroSemAtual();
        return {};
    }
    return linhas_[static_cast<std::size_t>(atual_)].value(indice);
}

Erro Registros::Edit() {
    if (!temAtual()) return erroSemAtual();
    modo_ = Modo::editando;
    rascunho_ = linhas_[static_cast<std::size_t>(atual_)];
    alterados_.assign(static_cast<std::size_t>(campos_.size()), false);
    return {};
}

Erro Registros::AddNew() {
    modo_ = Modo::adicionando;
    rascunho_.clear();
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
        if (!alterados_[static_cast<std::size_t>(i)]) continue;
        colunas << citar(campos_[i]);
        valores << rascunho_[i];
    }
    if (modo_ == Modo::adicionando) {
        QString sql = QStringLiteral("INSERT INTO %1").arg(citar(tabela_));
        if (colunas.isEmpty()) {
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
        if (novo == 0 && chave >= 0) novo = rascunho_.value(chave).toLongLong();
        modo_ = Modo::nenhum;
        // A new row joins the end of the set; the current row stays the one before AddNew.
        return reler(novo, std::nullopt);
    }
    modo_ = Modo::nenhum;
    if (colunas.isEmpty()) return {};
    QStringList atribuicoes;
    for (const QString& c : colunas) atribuicoes << c + QStringLiteral("=?");
    valores << ids_[static_cast<std::size_t>(atual_)];
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                            .arg(citar(tabela_), atribuicoes.join(QLatin1Char(',')),
                                 banco_.colunaIdentidadeDe(tabela_));
    qint64 alteradas = 0;
    if (Erro e = banco_.executar(sql, valores, nullptr, &alteradas)) {
        modo_ = Modo::editando;
        return e;
    }
    if (alteradas == 0) return perderAtual();
    return reler(ids_[static_cast<std::size_t>(atual_)], atual_);
}

void Registros::CancelUpdate() {
    modo_ = Modo::nenhum;
    rascunho_.clear();
}

Erro Registros::Delete() {
    if (!temAtual()) return erroSemAtual();
    const auto pos = static_cast<std::size_t>(atual_);
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2=?")
                            .arg(citar(tabela_), banco_.colunaIdentidadeDe(tabela_));
    qint64 alteradas = 0;
    if (Erro e = banco_.executar(sql, {ids_[pos]}, nullptr, &alteradas)) return e;
    if (alteradas == 0) return perderAtual();
    linhas_.erase(linhas_.begin() + atual_);
    ids_.erase(ids_.begin() + atual_);
    excluido_ = true;
    return {};
}

QString Registros::identidadeSemAspas() const {
    QString nome = banco_.colunaIdentidadeDe(tabela_);
    if (nome.startsWith(QLatin1Char('"')) && nome.endsWith(QLatin1Char('"')) && nome.size() > 1)
        nome = nome.mid(1, nome.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return nome;
}

Erro Registros::perderAtual() {
    linhas_.erase(linhas_.begin() + atual_);
    ids_.erase(ids_.begin() + atual_);
    excluido_ = true;
    modo_ = Modo::nenhum;
    return erroSemAtual();
}

Erro Registros::reler(qint64 id, std::optional<int> posicao) {
    Resultado res;
    const QString sql = QStringLiteral("SELECT %1, * FROM %2 WHERE %1=?")
                            .arg(banco_.colunaIdentidadeDe(tabela_), citar(tabela_));
    if (Erro e = banco_.consultar(sql, {id}, res)) return e;
    if (res.linhas.empty()) return {};
    QVariantList linha = res.linhas.front();
    linha.removeFirst();
    if (posicao) {
        linhas_[static_cast<std::size_t>(*posicao)] = std::move(linha);
    } else {
        linhas_.push_back(std::move(linha));
        ids_.push_back(id);
    }
    return {};
}

Erro Registros::definirIndice(const QString& indice) {
    const QStringList colunas = banco_.colunasDoIndice(tabela_, indice);
    if (colunas.isEmpty())
        return Erro{kIndiceNaoEncontrado,
                    QStringLiteral("'%1' não é um índice desta tabela.").arg(indice)};
    QStringList ordem;
    for (const QString& c : colunas) ordem << citar(c);
    ordem << banco_.colunaIdentidadeDe(tabela_);
    if (Erro e = carregar(QStringLiteral("SELECT %1, * FROM %2 ORDER BY %3")
                              .arg(banco_.colunaIdentidadeDe(tabela_), citar(tabela_),
                                   ordem.join(QLatin1Char(','))),
                          {}))
        return e;
    chaveIndice_ = colunas;
    return {};
}

Erro Registros::Seek(const QVariantList& chave) {
    if (chaveIndice_.isEmpty())
        return Erro{kSemIndiceAtual, QStringLiteral("Operação inválida sem um índice atual.")};
    std::vector<int> posicoes;
    for (int i = 0; i < chave.size() && i < chaveIndice_.size(); ++i)
        posicoes.push_back(posicaoDoCampo(chaveIndice_[i]));
    semCorrespondencia_ = true;
    for (std::size_t linha = 0; linha < linhas_.size(); ++linha) {
        bool igual = true;
        for (std::size_t k = 0; k < posicoes.size() && igual; ++k)
            igual = chaveIgual(linhas_[linha].value(posicoes[k]), chave[static_cast<int>(k)]);
        if (igual) {
            atual_ = static_cast<int>(linha);
            excluido_ = false;
            semCorrespondencia_ = false;
            break;
        }
    }
    return {};
}

}  // namespace vvz::motor

namespace vvz::motor {

namespace {

Erro naoSuportada() {
    return Erro{kOperacaoNaoSuportada,
                QStringLiteral("A operação não é suportada para este tipo de objeto.")};
}

}  // namespace

QString arquivoDeBloqueio(const QString& arquivo) {
    const QFileInfo info(arquivo);
    QString nome = info.fileName().toUpper();
    if (nome.endsWith(QStringLiteral(".MDB"))) nome.chop(4);
    nome += QStringLiteral(".LDB");
    return info.dir().filePath(nome);
}

std::vector<DefinicaoTabela> Banco::tabelas() {
    return {};
}
std::optional<DefinicaoTabela> Banco::tabela(const QString&) {
    return std::nullopt;
}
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
