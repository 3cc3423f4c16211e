#include "ui/image_view.h"

#include <QImage>
#include <QTest>
#include <cstdlib>
#include <vector>

#include "core/bitmap.h"
#include "core/canvas.h"
#include "gui_tests.h"
#include "support/test_support.h"
#include "ui/bitmap_image.h"

namespace pixmend::test {
namespace {

// A 32 x 16 picture: fully transparent green on the left half (a colour
// that must never show), opaque blue on the right half but for its last
// column, half-transparent red.
Bitmap halfTransparent() {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (x < 16) {
        rgba.insert(rgba.end(), {0, 255, 0, 0});
      } else if (x < 31) {
        rgba.insert(rgba.end(), {0, 0, 255, 255});
      } else {
        rgba.insert(rgba.end(), {255, 0, 0, 128});
      }
    }
  }
  return makeRgbaBitmap(32, 16, rgba);
}

}  // namespace

// The view draws the transparent parts of a picture over the backdrop the
// setting chooses: the checkerboard moves with the picture.
class ImageViewTest : public QObject {
  Q_OBJECT

 private slots:
  void transparentPixelsAreDrawnOverTheChosenBackdrop() {
    ImageView view;
    view.resize(32, 16);
    view.setBitmap(halfTransparent());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const struct {
      TransparencyBackdrop backdrop;
      const char* name;
    } cases[] = {
        {TransparencyBackdrop::Checkerboard, "checkerboard"},
        {TransparencyBackdrop::White, "white"},
        {TransparencyBackdrop::Black, "black"},
    };
    for (const auto& c : cases) {
      view.setBackdrop(c.backdrop);
      const QImage shown = view.grab().toImage();
      for (const int y : {0, 5, 9, 15}) {
        for (const int x : {0, 7, 8, 12}) {
          QCOMPARE(shown.pixelColor(x, y), toQColor(backdropColourAt(c.backdrop, x, y)));
        }
        QCOMPARE(shown.pixelColor(20, y), QColor(0, 0, 255));
        // Half of the red over the backdrop, within a level of rounding.
        const ColourValue under = backdropColourAt(c.backdrop, 31, y);
        const QColor mixed = shown.pixelColor(31, y);
        const QColor expected(overLevel(255, 128, redOf(under)), overLevel(0, 128, greenOf(under)),
                              overLevel(0, 128, blueOf(under)));
        QVERIFY2(std::abs(mixed.red() - expected.red()) <= 1 &&
                     std::abs(mixed.green() - expected.green()) <= 1 &&
                     std::abs(mixed.blue() - expected.blue()) <= 1,
                 qPrintable(QStringLiteral("%1: %2, not %3")
                                .arg(QString::fromLatin1(c.name), mixed.name(), expected.name())));
      }
    }
    // The white and dark squares alternate every eight pixels of the picture.
    view.setBackdrop(TransparencyBackdrop::Checkerboard);
    const QImage board = view.grab().toImage();
    QVERIFY(board.pixelColor(0, 0) != board.pixelColor(8, 0));
    QCOMPARE(board.pixelColor(0, 0), board.pixelColor(8, 8));
  }

  void aColourKeyIsDrawnTransparent() {
    // Opaque green with its key, the left half's white, made transparent.
    Bitmap keyed;
    keyed.setPixelFormat(PixelFormat::Format24Bit);
    keyed.setSize(32, 16);
    keyed.canvas().fillRect(Rect{0, 0, 16, 16}, kWhite);
    keyed.canvas().fillRect(Rect{16, 0, 32, 16}, makeColour(0, 160, 0));
    keyed.setTransparentColour(kWhite);
    keyed.setTransparent(true);
    ImageView view;
    view.resize(32, 16);
    view.setBackdrop(TransparencyBackdrop::Black);
    view.setBitmap(keyed);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QImage shown = view.grab().toImage();
    QCOMPARE(shown.pixelColor(3, 3), QColor(0, 0, 0));
    QCOMPARE(shown.pixelColor(20, 3), QColor(0, 160, 0));
    // Without the key the same pixels are opaque white.
    keyed.setTransparent(false);
    view.setBitmap(keyed);
    shown = view.grab().toImage();
    QCOMPARE(shown.pixelColor(3, 3), QColor(255, 255, 255));
  }
};

int runImageViewTests(int argc, char** argv) {
  ImageViewTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace pixmend::test

#include "image_view_test.moc"
