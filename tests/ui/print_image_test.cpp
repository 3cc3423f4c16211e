#include "ui/print_image.h"

#include <QAction>
#include <QKeySequence>
#include <QSize>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/canvas.h"
#include "core/file_io.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/load_dispatch.h"
#include "gui_tests.h"
#include "recording_services.h"
#include "support/colour_support.h"
#include "support/test_support.h"
#include "ui/main_form.h"

namespace pixmend::test {

namespace {

// How many soft masks (alpha channels) a PDF's images carry: "/SMask"
// followed by an object, not the graphics state's "/SMask /None".
int imageSoftMasks(const std::vector<std::uint8_t>& pdf) {
  const std::string text(pdf.begin(), pdf.end());
  int masks = 0;
  for (std::size_t at = text.find("/SMask"); at != std::string::npos;
       at = text.find("/SMask", at + 1)) {
    if (text.compare(at, 12, "/SMask /None") != 0) ++masks;
  }
  return masks;
}

}  // namespace

// Printing the display image: where it goes on the page, what the page
// shows, and the message when there is no printer.
class PrintImageTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TemporaryFolder> folder_;
  RecordingServices services_;

  QString file(const char* name) const { return QString::fromStdString(folder_->file(name)); }

  // The page printed to page.pdf, rendered at 72 dpi by pdftoppm.
  Bitmap renderedPage() const {
    const std::string prefix = folder_->file("page");
    const CommandResult rendered =
        runCommand("pdftoppm -r 72 -singlefile -png " + shellQuote(prefix + ".pdf") + " " +
                   shellQuote(prefix));
    Bitmap page;
    if (rendered.status == 0) readImage(prefix + ".png", page);
    return page;
  }

  // The window shown with the file open, printing through services_.
  std::unique_ptr<MainForm> showWindow(const char* name) {
    MainFormOptions options;
    options.files = {file(name)};
    options.services = &services_;
    auto window = std::make_unique<MainForm>(std::move(options));
    window->show();
    return QTest::qWaitForWindowExposed(window.get()) ? std::move(window) : nullptr;
  }

 private slots:
  void init() {
    folder_ = std::make_unique<TemporaryFolder>();
    services_ = RecordingServices();
    Bitmap bitmap;
    bitmap.setPixelFormat(PixelFormat::Format24Bit);
    bitmap.setSize(100, 50);
    bitmap.canvas().fillRect(Rect{0, 0, 100, 50}, makeColour(200, 10, 10));
    writeBmpFile(bitmap, folder_->file("a.bmp"));
  }

  void thePrintTargetFillsThePageFromTheTopLeft() {
    const struct {
      QSize page, image;
      QRect expected;
    } cases[] = {
        {{4760, 6779}, {408, 306}, {0, 0, 4760, 3570}},  // enlarged to the page width
        {{1000, 500}, {4000, 1000}, {0, 0, 1000, 250}},  // reduced
        {{1000, 500}, {10, 10}, {0, 0, 500, 500}},       // the height limits
        {{5, 100}, {4, 2}, {0, 0, 5, 2}},                // 2.5 rounds to the even 2
        {{5, 100}, {4, 6}, {0, 0, 5, 8}},                // 7.5 rounds to the even 8
        {{0, 100}, {4, 6}, {0, 0, 4, 6}},                // an empty page: scale 1
    };
    for (const auto& c : cases) {
      QCOMPARE(printTarget(c.page.width(), c.page.height(), c.image.width(), c.image.height()),
               c.expected);
    }
  }

  void printingDrawsTheDisplayImageOnThePageWithoutBlending() {
    // An 8 x 6 checkerboard of two palette colours.
    const Palette palette{{200, 30, 30}, {30, 30, 200}};
    std::vector<std::uint32_t> indices;
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) indices.push_back(static_cast<std::uint32_t>((x + y) % 2));
    }
    writeBmpFile(makeBitmap(PixelFormat::Format8Bit, 8, 6, indices, palette),
                 folder_->file("check.bmp"));
    auto window = showWindow("check.bmp");
    QVERIFY(window != nullptr);
    QCOMPARE(window->workspace().display().width(), 8);
    services_.printerFile = file("page.pdf");
    window->action(Command::acPrint)->trigger();
    QVERIFY(services_.errors.isEmpty());
    QCOMPARE(services_.depth, 0);

    const Bitmap page = renderedPage();
    // A4 at 72 dpi; the image spans the width and 6/8 of it in height.
    QCOMPARE(page.width(), 595);
    QCOMPARE(page.height(), 842);
    const std::vector<std::uint8_t> rgb = rgbPixels(page);
    const auto colourAt = [&](int x, int y) {
      const std::size_t at = (static_cast<std::size_t>(y) * 595 + static_cast<std::size_t>(x)) * 3;
      return QColor(rgb[at], rgb[at + 1], rgb[at + 2]);
    };
    const QColor red(200, 30, 30), blue(30, 30, 200), white(255, 255, 255);
    const auto near = [](const QColor& a, const QColor& b) {
      return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
             std::abs(a.blue() - b.blue()) <= 3;
    };
    const double cell = 595.0 / 8;
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        const QColor expected = (x + y) % 2 == 0 ? red : blue;
        const QColor got =
            colourAt(static_cast<int>((x + 0.5) * cell), static_cast<int>((y + 0.5) * cell));
        QVERIFY2(near(got, expected),
                 qPrintable(QStringLiteral("cell %1,%2: %3").arg(x).arg(y).arg(got.name())));
      }
    }
    // Every pixel of the image is one of its two colours: nothing blended.
    for (int y = 0; y < 440; ++y) {
      for (int x = 0; x < 595; ++x) {
        const QColor got = colourAt(x, y);
        QVERIFY2(near(got, red) || near(got, blue),
                 qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
      }
    }
    // The image ends 6/8 of the width down (446.5 points); white below it.
    QVERIFY(near(colourAt(10, 445), blue) || near(colourAt(10, 445), red));
    for (int x = 0; x < 595; x += 7) QVERIFY(near(colourAt(x, 448), white));
  }

  void aPictureInAProfileOfItsOwnIsPrintedInSrgb() {
    // An 8 x 6 chart of flat cells, one a pixel, sampled at their centres.
    const Bitmap chart = makeColourChart(8, 6);
    services_.printerFile = file("page.pdf");
    printImage(*services_.defaultPrinter(), inProfile(chart, adobeRgbProfile()));
    const Bitmap page = renderedPage();
    QCOMPARE(page.width(), 595);
    const std::vector<std::uint8_t> rgb = rgbPixels(page);
    std::vector<std::uint8_t> printed;
    const double cell = 595.0 / 8;
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        const auto at = (static_cast<std::size_t>((y + 0.5) * cell) * 595 +
                         static_cast<std::size_t>((x + 0.5) * cell)) *
                        3;
        printed.insert(printed.end(), rgb.begin() + static_cast<std::ptrdiff_t>(at),
                       rgb.begin() + static_cast<std::ptrdiff_t>(at + 3));
      }
    }
    const double difference = meanDeltaE(printed, {}, rgbPixels(chart), {});
    QVERIFY2(difference <= 1.5, qPrintable(QString::number(difference)));
    // The levels printed as they are would be far off.
    QVERIFY(meanDeltaE(rgbPixels(inProfile(chart, adobeRgbProfile())), {}, rgbPixels(chart), {}) >
            5);
  }

  void transparentPixelsPrintAsTheyLookOnWhitePaper() {
    // Fully transparent green (a colour that must not print) on the left,
    // half-transparent blue on the right.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) {
        if (x < 4) {
          rgba.insert(rgba.end(), {0, 255, 0, 0});
        } else {
          rgba.insert(rgba.end(), {0, 0, 255, 128});
        }
      }
    }
    services_.printerFile = file("page.pdf");
    printImage(*services_.defaultPrinter(), makeRgbaBitmap(8, 4, rgba));
    // The picture goes to the page already laid over white: no image
    // carries a soft mask for the printer to apply.
    const std::vector<std::uint8_t> pdf = readFileBytes(folder_->file("page.pdf"));
    QVERIFY(!pdf.empty());
    QCOMPARE(imageSoftMasks(pdf), 0);
    const Bitmap page = renderedPage();
    QCOMPARE(page.width(), 595);
    const double cell = 595.0 / 8;
    const auto near = [](ColourValue a, ColourValue b) {
      return std::abs(redOf(a) - redOf(b)) <= 3 && std::abs(greenOf(a) - greenOf(b)) <= 3 &&
             std::abs(blueOf(a) - blueOf(b)) <= 3;
    };
    const ColourValue halfBlue = makeColour(overWhite(0, 128), overWhite(0, 128), 255);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) {
        const ColourValue got =
            page.pixel(static_cast<int>((x + 0.5) * cell), static_cast<int>((y + 0.5) * cell));
        QVERIFY2(near(got, x < 4 ? kWhite : halfBlue),
                 qPrintable(QStringLiteral("cell %1,%2: %3").arg(x).arg(y).arg(got, 6, 16)));
      }
    }
  }

  void printingWithoutAPrinterShowsThePlatformsMessage() {
    auto window = showWindow("a.bmp");
    QVERIFY(window != nullptr);
    QCOMPARE(window->action(Command::acPrint)->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    window->action(Command::acPrint)->trigger();
    QCOMPARE(services_.errors, QStringList{QStringLiteral("デフォルト プリンタが存在しません")});
    QCOMPARE(services_.depth, 0);
  }
};

int runPrintImageTests(int argc, char** argv) {
  PrintImageTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace pixmend::test

#include "print_image_test.moc"
