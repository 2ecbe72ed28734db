#pragma once
// Pictures of windows for a person to look at: saved only when VVZ_CAPTURAS names a folder.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QString>
#include <QWidget>

namespace vvz::teste {

/// Saves <VVZ_CAPTURAS>/<nome>.png; only what the window's region lets through, as the screen
/// shows a shaped window.
inline void capturar(QWidget& w, const char* nome) {
    const QString pasta = qEnvironmentVariable("VVZ_CAPTURAS");
    if (pasta.isEmpty()) return;
    // At the screen's scale (QT_SCALE_FACTOR=1.5 gives the pictures at 150 %), in the
    // window's own coordinates.
    const QPixmap foto = w.grab();
    QImage imagem(foto.size(), QImage::Format_ARGB32);
    imagem.setDevicePixelRatio(foto.devicePixelRatio());
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    if (!w.mask().isEmpty()) pintor.setClipRegion(w.mask());
    pintor.drawPixmap(0, 0, foto);
    pintor.end();
    imagem.save(QDir(pasta).filePath(QString::fromLatin1(nome) + QStringLiteral(".png")));
}

}  // namespace vvz::teste
