/*
 * Renders a named SVG from the program's resources into a transparent pixmap of the requested size
 * at the given pixel ratio. Each result is kept in a static table keyed by name, size and ratio.
 */
#include "UViewPictures.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

QPixmap ViewPicture(const QString& name, QSize size, qreal devicePixelRatio) {
  static QHash<QString, QPixmap> cache;
  const QString key = QStringLiteral("%1/%2x%3@%4").arg(name).arg(size.width()).arg(size.height()).arg(devicePixelRatio);
  const auto found = cache.constFind(key);
  if (found != cache.constEnd()) return *found;
  QSvgRenderer renderer(QStringLiteral(":/views/%1.svg").arg(name));
  QPixmap pixmap;
  if (renderer.isValid() && !size.isEmpty()) {
    pixmap = QPixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  // A null pixmap, from an invalid SVG or an empty size, is cached as well, so that key is never
  // rendered again.
  cache.insert(key, pixmap);
  return pixmap;
}
