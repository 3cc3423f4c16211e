#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <cstdio>

#include "gui_tests.h"
#include "ui/platform_services.h"

namespace pixmend::test {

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

class ClipboardTest : public QObject {
  Q_OBJECT

 private slots:
  void theClipboardKeepsAnIndexedImage() {
    QtPlatformServices desktop;
    QImage image(3, 2, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    image.fill(1);
    image.setPixel(0, 0, 0);
    desktop.setClipboardImage(image);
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
};

int runClipboardTests(int argc, char** argv) {
  ClipboardTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace pixmend::test

#include "clipboard_test.moc"
