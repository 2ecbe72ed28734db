#pragma once
// The image list of the three trees (eleven numbered 16x16 images) and the program icon.

#include <QIcon>
#include <QIdentityProxyModel>
#include <QPixmap>

namespace vvz {

/// Image n (1..11) of the list; a null pixmap for any other number.
QPixmap imagemDaLista(int numero);
QIcon iconePrograma();

/// Shows a pane's model with the image list: the node's image number becomes its icon.
class ModeloComImagens : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
};

}  // namespace vvz
