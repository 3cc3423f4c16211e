#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "colour/colour_profile.h"
#include "core/bitmap.h"
#include "gui_tests.h"
#include "recording_services.h"
#include "support/colour_support.h"
#include "support/test_support.h"
#include "ui/image_view.h"
#include "ui/main_form.h"
#include "ui/monitor_profile.h"

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace pixmend::test {
namespace {

// Red, green, blue bytes of an area of an image, rows top to bottom.
std::vector<std::uint8_t> rgbOf(const QImage& image, int width, int height) {
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const QRgb pixel = image.pixel(x, y);
      rgb.insert(rgb.end(),
                 {static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
                  static_cast<std::uint8_t>(qBlue(pixel))});
    }
  }
  return rgb;
}

// The mean colour difference of an image's top-left corner, read as the
// levels of `profile` (sRGB when empty), from the sRGB picture `truth`.
double deltaEFrom(const QImage& image, const std::vector<std::uint8_t>& profile,
                  const Bitmap& truth) {
  const std::vector<std::uint8_t> shown = rgbOf(image, truth.width(), truth.height());
  return meanDeltaE(shown, profile, rgbPixels(truth), {});
}

#if QT_CONFIG(xcb)
// Sets (or with no bytes deletes) the X11 root window's _ICC_PROFILE, as a
// desktop's colour manager does.
void publishScreenProfile(const std::vector<std::uint8_t>& bytes) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11->connection();
  static constexpr char kName[] = "_ICC_PROFILE";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  if (bytes.empty()) {
    xcb_delete_property(connection, root, atom->atom);
  } else {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8,
                        static_cast<std::uint32_t>(bytes.size()), bytes.data());
  }
  std::free(atom);
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
#endif

}  // namespace

// What reaches a person is in the colours of the device: the view converts
// a picture in a profile of its own to the screen's colours and the
// clipboard gets sRGB (the printer's are with its tests); untagged pictures
// go as they are.
class ScreenColoursTest : public QObject {
  Q_OBJECT

 private:
  RecordingServices services_;

  std::unique_ptr<MainForm> showWindow() {
    MainFormOptions options;
    options.services = &services_;
    auto window = std::make_unique<MainForm>(std::move(options));
    window->show();
    return QTest::qWaitForWindowExposed(window.get()) ? std::move(window) : nullptr;
  }

  // Shows picture as a new document that fills the preview area exactly, so
  // the view shows its pixels one for one.
  static void showFilling(MainForm& window, const Bitmap& picture) {
    window.workspace().addDocument("chart", picture);
    window.updateActions();
    window.action(Command::acFitPreview)->trigger();
  }

  // A chart of the preview area's size.
  static Bitmap areaChart(const MainForm& window) {
    return makeColourChart(window.imageView()->width(), window.imageView()->height());
  }

 private slots:
  void init() { services_ = RecordingServices(); }

  void aPictureInAProfileOfItsOwnIsShownInTheScreensColours() {
    auto window = showWindow();
    QVERIFY(window != nullptr);
    const Bitmap chart = areaChart(*window);
    const Bitmap adobe = inProfile(chart, adobeRgbProfile());
    showFilling(*window, adobe);
    QVERIFY(window->workspace().display().sharesPixelsWith(adobe));
    const QImage shown = window->imageView()->grab().toImage();
    const double difference = deltaEFrom(shown, {}, chart);
    QVERIFY2(difference <= 1.5, qPrintable(QString::number(difference)));
    // The same levels shown as they are would be far off.
    QVERIFY(meanDeltaE(rgbPixels(adobe), {}, rgbPixels(chart), {}) > 5);
    // The document keeps its pixels and its profile.
    QCOMPARE(window->workspace().documents().front().original.picture().iccProfile(),
             adobeRgbProfile());

    // Converted once: another command that leaves the picture as it was
    // does not convert it again.
    const qint64 converted = window->imageView()->image().cacheKey();
    window->pages()->setCurrentIndex(static_cast<int>(Page::Settings));
    window->pages()->setCurrentIndex(static_cast<int>(Page::Image));
    QCOMPARE(window->imageView()->image().cacheKey(), converted);

    // The history page shows its entry, the same picture, the same way.
    const double history = deltaEFrom(window->historyImage()->image(), {}, chart);
    QVERIFY2(history <= 1.5, qPrintable(QString::number(history)));
  }

  void anUntaggedPictureIsShownAsItIs() {
    auto window = showWindow();
    QVERIFY(window != nullptr);
    const Bitmap chart = areaChart(*window);
    showFilling(*window, chart);
    QCOMPARE(rgbOf(window->imageView()->image(), chart.width(), chart.height()), rgbPixels(chart));
    QCOMPARE(rgbOf(window->imageView()->grab().toImage(), chart.width(), chart.height()),
             rgbPixels(chart));
  }

  void theClipboardGetsSrgb() {
    auto window = showWindow();
    QVERIFY(window != nullptr);
    const Bitmap chart = makeColourChart(64, 40);
    window->workspace().addDocument("chart", inProfile(chart, proPhotoProfile()));
    window->updateActions();
    window->action(Command::acCopy)->trigger();
    QCOMPARE(services_.clipboard.size(), QSize(64, 40));
    const double copied = deltaEFrom(services_.clipboard, {}, chart);
    QVERIFY2(copied <= 1.5, qPrintable(QString::number(copied)));

    // An untagged picture goes as it is.
    window->workspace().addDocument("plain", chart);
    window->updateActions();
    window->action(Command::acCopy)->trigger();
    QCOMPARE(rgbOf(services_.clipboard, 64, 40), rgbPixels(chart));
    QVERIFY(services_.errors.isEmpty());
  }

  void theScreensPublishedProfileTakesOverFromSrgb() {
#if QT_CONFIG(xcb)
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
      QSKIP("the screen's profile is published on X11 only");
    }
    auto window = showWindow();
    QVERIFY(window != nullptr);
    const Bitmap chart = areaChart(*window);
    const Bitmap proPhoto = inProfile(chart, proPhotoProfile());

    // An Adobe RGB screen gets Adobe RGB levels.
    publishScreenProfile(adobeRgbProfile());
    QVERIFY(monitorProfile()->bytes() == adobeRgbProfile());
    showFilling(*window, proPhoto);
    const QImage onAdobe = window->imageView()->grab().toImage();
    const double asAdobe = deltaEFrom(onAdobe, adobeRgbProfile(), chart);
    QVERIFY2(asAdobe <= 1.5, qPrintable(QString::number(asAdobe)));
    QVERIFY(deltaEFrom(onAdobe, {}, chart) > 5);
    // Untagged pictures are shown as they are whatever the screen.
    showFilling(*window, chart);
    QCOMPARE(rgbOf(window->imageView()->image(), chart.width(), chart.height()), rgbPixels(chart));

    // A damaged property, and none at all, mean sRGB.
    for (const std::vector<std::uint8_t>& published :
         {std::vector<std::uint8_t>(300, 0x5A), std::vector<std::uint8_t> {}}) {
      publishScreenProfile(published);
      QVERIFY(monitorProfile()->isSrgb());
      showFilling(*window, proPhoto);
      const double asSrgb = deltaEFrom(window->imageView()->grab().toImage(), {}, chart);
      QVERIFY2(asSrgb <= 1.5, qPrintable(QString::number(asSrgb)));
    }
    QVERIFY(services_.errors.isEmpty());
#else
    QSKIP("built without X11");
#endif
  }
};

int runScreenColoursTests(int argc, char** argv) {
  ScreenColoursTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace pixmend::test

#include "screen_colours_test.moc"
