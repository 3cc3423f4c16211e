#pragma once

#include <QImage>
#include <QString>

namespace pixmend::tools {

// The SVG file at `path` drawn into a transparent square image of `size`
// pixels; a null image when the file cannot be read as SVG.
QImage drawSvg(const QString& path, int size);

}  // namespace pixmend::tools
