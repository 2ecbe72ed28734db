#include "ModeloArvore.h"

#include "base/Nos.h"

namespace vvz {

ModeloArvore::ModeloArvore(QString nome, bool comMarcas, QObject* parent)
    : QAbstractItemModel(parent), nome_(std::move(nome)), comMarcas_(comMarcas) {}

void ModeloArvore::limpar() {
    beginResetModel();
    raizes_.clear();
    ordem_.clear();
    porChave_.clear();
    todos_.clear();
    endResetModel();
}

ModeloArvore::No* ModeloArvore::adicionar(const QString& chavePai, const QString& chave,
                                          const QString& texto, int imagem) {
    // A duplicate key or an unknown parent key adds nothing and gives nullptr; an empty parent key
    // makes a root.
    if (no(chave)) return nullptr;
    No* pai = nullptr;
    if (!chavePai.isEmpty()) {
        pai = no(chavePai);
        if (!pai) return nullptr;
    }
    auto novo = std::make_unique<No>();
    novo->chave = chave;
    novo->texto = texto;
    novo->imagem = imagem;
    novo->pai = pai;
    const auto& lista = irmaos(pai);
    // The node goes after its siblings, so its row is their count before it: a parent with 3
    // children gives row 3. Rows are stored, not recomputed, which holds only because no node is
    // removed or moved.
    const int linha = static_cast<int>(lista.size());
    novo->linha = linha;
    // The parent's index and the insert bracket come before the push_back, so views learn of the
    // row before it exists and update after.
    beginInsertRows(pai ? indice(pai) : QModelIndex(), linha, linha);
    No* p = novo.get();
    (pai ? pai->filhos : raizes_).push_back(p);
    ordem_.push_back(p);
    porChave_.insert(chave, p);
    // Ownership moves last; `p` stays valid because moving the unique_ptr does not move the node.
    todos_.push_back(std::move(novo));
    endInsertRows();
    return p;
}

ModeloArvore::No* ModeloArvore::no(const QString& chave) const {
    return porChave_.value(chave, nullptr);
}

void ModeloArvore::avisarMudanca(No* no, int papel) {
    const QModelIndex i = indice(no);
    Q_EMIT dataChanged(i, i, {papel});
}

void ModeloArvore::definirMarcado(No* no, bool marcado) {
    // An unchanged mark emits nothing.
    if (!no || no->marcado == marcado) return;
    no->marcado = marcado;
    avisarMudanca(no, Qt::CheckStateRole);
}

void ModeloArvore::definirTexto(No* no, const QString& texto) {
    if (!no) return;
    no->texto = texto;
    avisarMudanca(no, Qt::DisplayRole);
}

void ModeloArvore::definirImagem(No* no, int imagem) {
    if (!no) return;
    no->imagem = imagem;
    avisarMudanca(no, papelImagem);
}

void ModeloArvore::definirTag(No* no, const QString& tag) {
    if (!no) return;
    no->tag = tag;
    avisarMudanca(no, papelTag);
}

void ModeloArvore::definirExpandido(No* no, bool expandido) {
    if (!no) return;
    no->expandido = expandido;
    // Expansion is no data role: the signal asks the view to expand or collapse, and it fires even
    // when nothing changed.
    Q_EMIT expansaoAlterada(indice(no), expandido);
}

const std::vector<ModeloArvore::No*>& ModeloArvore::irmaos(const No* pai) const {
    return pai ? pai->filhos : raizes_;
}

QModelIndex ModeloArvore::indice(const No* no) const {
    if (!no) return {};
    return createIndex(no->linha, 0, const_cast<No*>(no));
}

ModeloArvore::No* ModeloArvore::noDe(const QModelIndex& i) const {
    return i.isValid() ? static_cast<No*>(i.internalPointer()) : nullptr;
}

// One tab-separated line per node in insertion order: "no", model name, key, parent key (empty for
// a root), text, image, 1 or 0 for the mark, tag. A parent always comes before its children, since
// it must exist to be given one.
QStringList ModeloArvore::listagem() const {
    QStringList linhas;
    for (const No* n : ordem_) {
        linhas << QStringList{QStringLiteral("no"),
                              nome_,
                              n->chave,
                              n->pai ? n->pai->chave : QString(),
                              n->texto,
                              QString::number(n->imagem),
                              n->marcado ? QStringLiteral("1") : QStringLiteral("0"),
                              n->tag}
                      .join(QLatin1Char('\t'));
    }
    return linhas;
}

QModelIndex ModeloArvore::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    const auto& lista = irmaos(noDe(parent));
    if (row >= static_cast<int>(lista.size())) return {};
    return createIndex(row, 0, lista[static_cast<std::size_t>(row)]);
}

QModelIndex ModeloArvore::parent(const QModelIndex& child) const {
    const No* n = noDe(child);
    return n ? indice(n->pai) : QModelIndex();
}

int ModeloArvore::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children.
    if (parent.isValid() && parent.column() != 0) return 0;
    return static_cast<int>(irmaos(noDe(parent)).size());
}

int ModeloArvore::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant ModeloArvore::data(const QModelIndex& index, int role) const {
    const No* n = noDe(index);
    if (!n) return {};
    switch (role) {
        case Qt::DisplayRole:
            return n->texto;
        case Qt::CheckStateRole:
            // Without marks the view draws no check box.
            if (!comMarcas_) return {};
            return n->marcado ? Qt::Checked : Qt::Unchecked;
        case papelChave:
            return n->chave;
        case papelImagem:
            return n->imagem;
        case papelTag:
            return n->tag;
        default:
            return {};
    }
}

bool ModeloArvore::setData(const QModelIndex& index, const QVariant& value, int role) {
    No* n = noDe(index);
    if (!n || role != Qt::CheckStateRole || !comMarcas_) return false;
    // A partial check counts as unchecked.
    const bool marcado = value.toInt() == Qt::Checked;
    // An unchanged mark is accepted without signals.
    if (n->marcado == marcado) return true;
    n->marcado = marcado;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    // Only setData, which views call for the operator's clicks, emits this; `definirMarcado` does
    // not, so listeners can tell the operator's marks from the program's.
    Q_EMIT marcadoPeloOperador(n);
    return true;
}

Qt::ItemFlags ModeloArvore::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (comMarcas_) f |= Qt::ItemIsUserCheckable;
    return f;
}

// Expands every node whose key `eChaveDeGrupo` accepts, leaving the others as they are.
void pExpandirGrupos(ModeloArvore& arvore) {
    for (ModeloArvore::No* n : arvore.nos())
        if (eChaveDeGrupo(n->chave)) arvore.definirExpandido(n, true);
}

}  // namespace vvz
