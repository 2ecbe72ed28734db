/*
 * Renders numbered SVG resources into cached 16-pixel images and the program icon at several
 * sizes, and lets tree views show those images through a proxy that turns each node's image number
 * into its icon.
 */
#include "Imagens.h"

#include "app/ModeloArvore.h"
#include "base/Nos.h"

#include <QPainter>
#include <QSvgRenderer>
#include <array>

namespace vvz {

namespace {

// The transparent fill matters because a new QPixmap starts with undefined contents; the SVG is
// parsed again on every call.
QPixmap desenhar(const QString& recurso, int lado) {
    QPixmap pixmap(lado, lado);
    pixmap.fill(Qt::transparent);
    QSvgRenderer svg(recurso);
    QPainter pintor(&pixmap);
    svg.render(&pintor);
    return pixmap;
}

}  // namespace

QPixmap imagemDaLista(int numero) {
    static std::array<QPixmap, imagens::kTotal> lista;
    if (numero < 1 || numero > imagens::kTotal) return {};
    QPixmap& p = lista[static_cast<std::size_t>(numero - 1)];
    // Drawn on first request and then kept for the program's life; image 3 loads
    // ":/imagens/03.svg", the number padded to two digits.
    if (p.isNull())
        p = desenhar(QStringLiteral(":/imagens/%1.svg").arg(numero, 2, 10, QLatin1Char('0')), 16);
    return p;
}

QIcon iconePrograma() {
    QIcon icone;
    for (int lado : {16, 24, 32, 48, 64, 128})
        icone.addPixmap(desenhar(QStringLiteral(":/icone.svg"), lado));
    return icone;
}

QVariant ModeloComImagens::data(const QModelIndex& index, int role) const {
    if (role == Qt::DecorationRole) {
        // A number outside 1..11 yields a null pixmap and so no icon.
        const int numero = QIdentityProxyModel::data(index, ModeloArvore::papelImagem).toInt();
        const QPixmap p = imagemDaLista(numero);
        return p.isNull() ? QVariant() : QVariant(p);
    }
    return QIdentityProxyModel::data(index, role);
}

}  // namespace vvz
