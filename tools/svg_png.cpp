// Renders an SVG image to a square PNG of a given size: the desktop icons
// of the install tree are drawn from the same SVG files as the program's.
// Usage: pixmend_svg_png INPUT.svg SIZE OUTPUT.png

#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "tools/svg_image.h"

int main(int argc, char** argv) {
  // A build step: no display is needed or wanted.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc != 4) {
    std::fputs("usage: pixmend_svg_png INPUT.svg SIZE OUTPUT.png\n", stderr);
    return 2;
  }
  bool sizeOk = false;
  const int size = QString::fromLocal8Bit(argv[2]).toInt(&sizeOk);
  if (!sizeOk || size < 1 || size > 4096) {
    std::fprintf(stderr, "pixmend_svg_png: bad size %s\n", argv[2]);
    return 2;
  }
  const QImage image = pixmend::tools::drawSvg(QString::fromLocal8Bit(argv[1]), size);
  if (image.isNull()) {
    std::fprintf(stderr, "pixmend_svg_png: cannot read %s\n", argv[1]);
    return 1;
  }
  if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "pixmend_svg_png: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
