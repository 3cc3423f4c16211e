#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/canvas.h"
#include "formats/bmp/bmp_writer.h"
#include "gui_tests.h"
#include "recording_services.h"
#include "support/test_support.h"
#include "ui/command_table.h"
#include "ui/main_form.h"

namespace pixmend::test {
namespace {

// What the window showed while a batch was read, sampled on its own thread
// by a timer: proof that the event loop ran, and the progress texts.
struct LoadingWatch {
  int ticks = 0;
  std::vector<int> done;  // k of each "読み込み中 k/n" seen
  QStringList otherTexts;
  int total = 0;
  // Whether the batch ended in time.
  bool ended = false;
};

}  // namespace

class BackgroundOpeningTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TemporaryFolder> folder_;
  RecordingServices services_;

  std::unique_ptr<MainForm> makeWindow() {
    MainFormOptions options;
    options.services = &services_;
    auto window = std::make_unique<MainForm>(std::move(options));
    window->setPreviewAreaSize(320, 240);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
    return window;
  }

  // count pictures large enough that reading them takes a while, named so
  // that only a natural order puts them right ("p2" before "p10"). Their
  // paths in that order.
  std::vector<std::string> writePictures(int count, int width, int height) {
    std::vector<std::string> paths;
    for (int i = 1; i <= count; ++i) {
      Bitmap bitmap;
      bitmap.setPixelFormat(PixelFormat::Format24Bit);
      bitmap.setSize(width, height);
      bitmap.canvas().fillRect(Rect{0, 0, width, height},
                               makeColour(static_cast<std::uint8_t>(i * 20), 80, 160));
      paths.push_back(folder_->file("p" + std::to_string(i) + ".bmp"));
      writeBmpFile(bitmap, paths.back());
    }
    return paths;
  }

  // Opens the folder by the folder command and samples the window every few
  // milliseconds until the batch is read; step runs at each sample.
  LoadingWatch openFolderWatching(MainForm& window, const std::function<void()>& step = {}) {
    LoadingWatch watch;
    QTimer timer;
    timer.setInterval(2);
    const QRegularExpression progress(QStringLiteral("^読み込み中 (\\d+)/(\\d+)$"));
    connect(&timer, &QTimer::timeout, [&] {
      ++watch.ticks;
      const QString text = window.loadingText();
      const QRegularExpressionMatch match = progress.match(text);
      if (match.hasMatch()) {
        watch.done.push_back(match.captured(1).toInt());
        watch.total = match.captured(2).toInt();
      } else if (!text.isEmpty()) {
        watch.otherTexts << text;
      }
      if (step) step();
    });
    timer.start();
    services_.nextFolder = QString::fromStdString(folder_->path().string());
    window.action(Command::acFolderOpen)->trigger();
    watch.ended = QTest::qWaitFor([&] { return !window.workspace().opening(); }, 20000);
    // The last word from the readers may still be on its way.
    QTest::qWait(50);
    timer.stop();
    return watch;
  }

 private slots:
  void init() {
    folder_ = std::make_unique<TemporaryFolder>();
    services_ = RecordingServices();
  }

  // The first picture shows at once; the others arrive while the window
  // goes on working, the progress rising in the status bar, and end up in
  // the folder's natural order behind the picture the user switched to.
  void aFolderOpensInTheBackground() {
    const std::vector<std::string> paths = writePictures(12, 1800, 1400);
    auto window = makeWindow();
    QVERIFY(window != nullptr);
    bool switched = false;
    const LoadingWatch watch = openFolderWatching(*window, [&] {
      if (!switched && window->workspace().opening() && window->grpTab()->count() >= 2) {
        window->grpTab()->setCurrentIndex(1);
        switched = window->workspace().current() == 1;
      }
    });

    QVERIFY(watch.ended);
    QVERIFY(watch.ticks > 5);
    QVERIFY2(watch.otherTexts.isEmpty(), qPrintable(watch.otherTexts.join(QLatin1Char('|'))));
    QCOMPARE(watch.total, 12);
    QVERIFY(watch.done.size() >= 2);
    QVERIFY(std::is_sorted(watch.done.begin(), watch.done.end()));
    QVERIFY2(watch.done.front() < watch.done.back(), "the progress did not rise");
    QVERIFY(watch.done.back() <= 12);
    QVERIFY(switched);

    QCOMPARE(window->loadingText(), QString());
    QCOMPARE(window->grpTab()->count(), 12);
    for (int i = 0; i < 12; ++i) {
      QCOMPARE(window->workspace().documents()[static_cast<std::size_t>(i)].path,
               paths[static_cast<std::size_t>(i)]);
      QCOMPARE(window->grpTab()->tabText(i),
               QString::fromStdString(window->workspace().tabText(i)));
    }
    // The picture switched to stays the current one.
    QCOMPARE(window->workspace().current(), 1);
    QCOMPARE(window->grpTab()->currentIndex(), 1);
    QVERIFY(services_.errors.isEmpty());
  }

  // Esc while the folder is read stops it: the pictures added stay, no
  // more come, and nothing fails.
  void escapeStopsOpening() {
    writePictures(30, 1800, 1400);
    auto window = makeWindow();
    QVERIFY(window != nullptr);
    bool pressed = false;
    const LoadingWatch watch = openFolderWatching(*window, [&] {
      if (!pressed && window->workspace().opening() && window->grpTab()->count() >= 2) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
        pressed = true;
      }
    });
    QVERIFY(watch.ended);
    QVERIFY(pressed);
    QVERIFY(!window->workspace().opening());
    QCOMPARE(window->loadingText(), QString());
    const int tabs = window->grpTab()->count();
    QVERIFY2(tabs >= 2 && tabs < 30, qPrintable(QString::number(tabs)));
    QCOMPARE(window->workspace().documentCount(), tabs);
    QTest::qWait(200);
    QCOMPARE(window->grpTab()->count(), tabs);
    QVERIFY(services_.errors.isEmpty());
    // The window was not full screen, and Esc did not make it so.
    QVERIFY(!window->isFullScreen());
  }

  // Closing the window while a folder is read neither hangs nor crashes.
  void closingWhileOpening() {
    writePictures(20, 1800, 1400);
    auto window = makeWindow();
    QVERIFY(window != nullptr);
    services_.nextFolder = QString::fromStdString(folder_->path().string());
    window->action(Command::acFolderOpen)->trigger();
    QVERIFY(window->workspace().opening());
    QTest::qWait(20);
    window->close();
    window.reset();
    // Word posted to the window before it went is dropped with it.
    QTest::qWait(50);
    QVERIFY(services_.errors.isEmpty());
  }
};

int runBackgroundOpeningTests(int argc, char** argv) {
  BackgroundOpeningTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace pixmend::test

#include "background_opening_test.moc"
