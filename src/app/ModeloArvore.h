#pragma once
// One pane of the main window as a tree model: nodes with a unique key, a text, an image number
// of the shared image list, a check mark and a tag, kept in the order they were added (the
// tree's index order). Code changes marks through definirMarcado; only a change that comes
// from the view (the operator's click) raises marcadoPeloOperador.

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace vvz {

class ModeloArvore : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Papel { papelChave = Qt::UserRole + 1, papelImagem, papelTag };

    struct No {
        QString chave;
        QString texto;
        QString tag;
        int imagem = 0;
        bool marcado = false;
        bool expandido = false;
        No* pai = nullptr;
        std::vector<No*> filhos;
        int linha = 0;  ///< position among its siblings
    };

    ModeloArvore(QString nome, bool comMarcas, QObject* parent = nullptr);

    const QString& nome() const { return nome_; }
    bool comMarcas() const { return comMarcas_; }

    void limpar();
    /// Adds a node under the node with key chavePai ("" for the top level). Returns nullptr,
    /// adding nothing, when the key is already used or the parent does not exist.
    No* adicionar(const QString& chavePai, const QString& chave, const QString& texto, int imagem);
    No* no(const QString& chave) const;
    /// Every node in index order.
    const std::vector<No*>& nos() const { return ordem_; }

    void definirMarcado(No* no, bool marcado);
    void definirTexto(No* no, const QString& texto);
    void definirImagem(No* no, int imagem);
    void definirTag(No* no, const QString& tag);
    void definirExpandido(No* no, bool expandido);
    QModelIndex indice(const No* no) const;
    No* noDe(const QModelIndex& indice) const;

    /// The pane as text lines, one a node: "no <pane> <key> <parent key> <text> <image>
    /// <checked 0/1> <tag>", tab-separated, in index order.
    QStringList listagem() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    /// The operator checked or unchecked the node by a click.
    void marcadoPeloOperador(vvz::ModeloArvore::No* no);
    /// The node's expanded state changed; views follow it.
    void expansaoAlterada(const QModelIndex& indice, bool expandido);
    /// The pane is hidden while it refills and shown again at the end.
    void visibilidadePedida(bool visivel);

private:
    const std::vector<No*>& irmaos(const No* pai) const;
    void avisarMudanca(No* no, int papel);

    QString nome_;
    bool comMarcas_;
    std::vector<std::unique_ptr<No>> todos_;
    std::vector<No*> ordem_;
    std::vector<No*> raizes_;
    QHash<QString, No*> porChave_;
};

/// Expands every node whose key begins with "P" (the program and group nodes).
void pExpandirGrupos(ModeloArvore& arvore);

}  // namespace vvz
