/*
 * Tests copying and pasting pictures through the system clipboard, both inside one program and
 * between two. The second program is this same executable, started again with an option:
 * describeClipboard reads the clipboard and offerClipboard fills it, and both report on standard
 * output. ClipboardOffer holds such a process for as long as it lives. The tests share the one
 * desktop clipboard, so each sets the contents it needs before checking. Parts that need the
 * second process are skipped unless Qt runs on xcb.
 */
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "gui_tests.h"
#include "support/test_support.h"
#include "ui/main_form.h"
#include "ui/platform_services.h"

namespace pixmend::test {

// Prints the size, then each pixel's colour row by row as #rrggbb, which leaves out alpha. With no
// image on the clipboard the loops do not run and the line is just "0x0".
int describeClipboard() {
  const QImage image = QGuiApplication::clipboard()->image();
  QString text = QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      text += QLatin1Char(' ') + image.pixelColor(x, y).name();
  }
  std::printf("%s\n", text.toUtf8().constData());
  return 0;
}

// "image" offers a 3x2 picture; any other word offers text together with image/png bytes that do
// not decode. Under X11 the owner of the clipboard hands out its data on request, so the process
// must stay in its event loop after setting it.
int offerClipboard(const char* what) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (std::strcmp(what, "image") == 0) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 255));
    clipboard->setImage(image);
  } else {
    // The clipboard takes ownership of the data.
    auto* data = new QMimeData;
    data->setText(QStringLiteral("no picture"));
    data->setData(QStringLiteral("image/png"), QByteArrayLiteral("no picture"));
    clipboard->setMimeData(data);
  }
  std::printf("offered\n");
  // Output to a pipe is buffered, so without the flush the word would stay here while exec() runs
  // and the parent would wait in vain.
  std::fflush(stdout);
  // The signal also comes for this program's own changes, so ownership decides: it quits once
  // another program has taken the clipboard.
  QObject::connect(clipboard, &QClipboard::dataChanged, [clipboard] {
    if (!clipboard->ownsClipboard()) QCoreApplication::quit();
  });
  // A test that fails half-way leaves no program behind for long.
  QTimer::singleShot(60000, [] { QCoreApplication::quit(); });
  return QCoreApplication::exec();
}

// Another program serving the clipboard for the length of a test.
class ClipboardOffer {
 public:
  // Returns before the program is running; callers poll offered() with the event loop turning.
  explicit ClipboardOffer(const char* what) {
    process_.start(QCoreApplication::applicationFilePath(),
                   {QString::fromUtf8(kOfferClipboardOption), QString::fromUtf8(what)});
  }
  // Waiting after the kill makes sure the process is gone before its QProcess is destroyed.
  ~ClipboardOffer() {
    process_.kill();
    process_.waitForFinished();
  }
  ClipboardOffer(const ClipboardOffer&) = delete;
  ClipboardOffer& operator=(const ClipboardOffer&) = delete;

  // Whether the program has put its data on the clipboard.
  bool offered() {
    // Each read empties the pipe, so the pieces are collected: "off" and "ered" may arrive apart.
    output_ += process_.readAllStandardOutput();
    return output_.contains("offered");
  }

 private:
  QProcess process_;
  QByteArray output_;
};

class ClipboardTest : public QObject {
  Q_OBJECT

 private slots:
  void theClipboardKeepsAnIndexedImage() {
    QtPlatformServices desktop;
    QImage image(3, 2, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    // Fills with palette index 1, blue; the next line sets one pixel to index 0, red.
    image.fill(1);
    image.setPixel(0, 0, 0);
    desktop.setClipboardImage(image, {});
    QVERIFY(desktop.clipboardHasImage());
    const QImage back = desktop.clipboardImage();
    QCOMPARE(back.size(), QSize(3, 2));
    QCOMPARE(back.pixelColor(0, 0), QColor(255, 0, 0));
    QCOMPARE(back.pixelColor(2, 1), QColor(0, 0, 255));

    // Another program sees it through the X clipboard.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
      QSKIP("another program shares the clipboard only on a display (run under Xvfb)");
    }
    QProcess reader;
    reader.start(QCoreApplication::applicationFilePath(),
                 {QString::fromUtf8(kDescribeClipboardOption)});
    // The event loop must run meanwhile: this program serves the clipboard.
    QTRY_VERIFY_WITH_TIMEOUT(reader.state() == QProcess::NotRunning, 20000);
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
             QStringLiteral("3x2 #ff0000 #0000ff #0000ff #0000ff #0000ff #0000ff"));
  }

  void copyAndPasteKeepAlphaThroughTheSystemClipboard() {
    MainForm window(MainFormOptions{});  // the real desktop services
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QClipboard* clipboard = QGuiApplication::clipboard();
    const int alphas[] = {255, 200, 128, 1, 0};
    QImage image(5, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 5; ++x) image.setPixel(x, 0, qRgba(200, 100, 30, alphas[x]));
    clipboard->setImage(image);
    window.action(Command::acPaste)->trigger();
    const Bitmap pasted = window.workspace().display();
    QCOMPARE(pasted.pixelFormat(), PixelFormat::Format32BitAlpha);
    for (int x = 0; x < 5; ++x) QCOMPARE(pasted.alphaAt(x, 0), alphas[x]);

    // Copy offers the platform's image with its alpha, and PNG data.
    clipboard->clear();
    // The clipboard was just emptied, so what is read below can only come from this command.
    window.action(Command::acCopy)->trigger();
    const QImage copied = clipboard->image();
    QVERIFY(copied.hasAlphaChannel());
    for (int x = 0; x < 5; ++x) {
      // Colour must survive even at low alpha. Premultiplied storage would fail here: red 200 at
      // alpha 1 rounds to 1 and comes back as 255.
      QCOMPARE(copied.pixel(x, 0), qRgba(200, 100, 30, alphas[x]));
    }
    QVERIFY(clipboard->mimeData()->hasFormat(QStringLiteral("image/png")));
    const QByteArray png = clipboard->mimeData()->data(QStringLiteral("image/png"));
    QCOMPARE(QImage::fromData(png, "PNG").size(), QSize(5, 1));

    // Pasted back, the picture is the one copied, alpha and all.
    window.action(Command::acPaste)->trigger();
    // The second paste adds a tab of its own, and display() now gives that one.
    QCOMPARE(window.grpTab()->count(), 2);
    QCOMPARE(test::rgbaPixels(window.workspace().display()), test::rgbaPixels(pasted));
  }

  // Changes made by this program are checked with no wait, so the action must be updated before
  // setText or setImage returns. Changes from another process arrive through the event loop and
  // are waited for.
  void pasteFollowsTheClipboardWithNoOtherInput() {
    MainForm window(MainFormOptions{});  // the real desktop services
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QAction* paste = window.action(Command::acPaste);
    clipboard->setText(QStringLiteral("text"));
    QVERIFY(!paste->isEnabled());
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    clipboard->setImage(image);
    QVERIFY(paste->isEnabled());
    clipboard->setText(QStringLiteral("text again"));
    QVERIFY(!paste->isEnabled());

    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
      QSKIP("another program shares the clipboard only on a display (run under Xvfb)");
    }
    {
      // Text offered as an image is no picture: paste stays off.
      QSignalSpy changes(clipboard, &QClipboard::dataChanged);
      ClipboardOffer fake("fake-image");
      // Paste is already off from the text, so checking at once would prove nothing. The word says
      // the data was set, the signal that this process has heard of it.
      QTRY_VERIFY_WITH_TIMEOUT(fake.offered() && !changes.isEmpty(), 20000);
      QVERIFY(clipboard->mimeData()->hasFormat(QStringLiteral("image/png")));
      QVERIFY(!paste->isEnabled());
    }
    // Another program copies a picture: paste comes on by itself and takes it.
    ClipboardOffer picture("image");
    // The first offer ended with its block and left paste off, so only this picture can turn it
    // on.
    QTRY_VERIFY_WITH_TIMEOUT(paste->isEnabled(), 20000);
    // Turning the command on must not paste by itself.
    QCOMPARE(window.grpTab()->count(), 0);
    window.action(Command::acPaste)->trigger();
    QCOMPARE(window.grpTab()->count(), 1);
    QCOMPARE(window.grpTab()->tabText(0), QStringLiteral("Clip"));
    QCOMPARE(window.workspace().display().width(), 3);
    QCOMPARE(window.workspace().display().height(), 2);
    QCOMPARE(window.workspace().display().pixel(1, 1), makeColour(0, 128, 255));
  }
};

// Gives the number of failed tests, 0 when all pass.
int runClipboardTests(int argc, char** argv) {
  ClipboardTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace pixmend::test

#include "clipboard_test.moc"
