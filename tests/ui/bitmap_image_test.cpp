#include "ui/bitmap_image.h"

#include <QTest>
#include <climits>

#include "core/bitmap.h"
#include "core/error.h"
#include "gui_tests.h"

namespace pixmend::test {

// Bitmaps to QImage and back.
class BitmapImageTest : public QObject {
  Q_OBJECT

 private slots:
  void aPictureQtCannotAllocateIsAnOutOfMemoryError() {
    // Qt refuses rows whose bit count does not fit an int: these widths are
    // just past that for each layout. The pixel blocks are never touched.
    const struct {
      PixelFormat format;
      int width;
    } cases[] = {
        {PixelFormat::Format32Bit, (INT_MAX - 31) / 32 + 1},
        {PixelFormat::Format24Bit, (INT_MAX - 31) / 24 + 1},
        {PixelFormat::Format8Bit, (INT_MAX - 31) / 8 + 1},
    };
    for (const auto& c : cases) {
      Bitmap wide;
      wide.setPixelFormat(c.format);
      wide.setSizeForOverwrite(c.width, 1);
      QVERIFY_THROWS_EXCEPTION(OutOfMemoryError, toQImage(wide));
    }
  }
};

int runBitmapImageTests(int argc, char** argv) {
  BitmapImageTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace pixmend::test

#include "bitmap_image_test.moc"
