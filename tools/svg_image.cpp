/*
 * Rasterises an SVG file with Qt's SVG renderer, stretched over the whole square whatever the
 * drawing's proportions.
 */
#include "tools/svg_image.h"

#include <QPainter>
#include <QSvgRenderer>

namespace pixmend::tools {

QImage drawSvg(const QString& path, int size) {
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return {};
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return image;
}

}  // namespace pixmend::tools
