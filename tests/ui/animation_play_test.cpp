// Playing an animation in the window: the frames change at their times,
// Space pauses and resumes, "," and "." step, the status bar tells the frame.
#include <QAction>
#include <QColor>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/animation.h"
#include "core/colour.h"
#include "gui_tests.h"
#include "recording_services.h"
#include "support/test_support.h"
#include "ui/image_view.h"
#include "ui/main_form.h"
#include "workspace/animation_player.h"

namespace pixmend::test {

class AnimationPlayTest : public QObject {
  Q_OBJECT

 private:
  static constexpr int kFrames = 4;
  RecordingServices services_;

  // Frame i is one red level, 40 * (i + 1), and larger than the preview
  // area, so that every frame is fitted for it.
  static Bitmap animatedPicture(int delayMs) {
    std::vector<AnimationFrame> frames;
    for (int i = 0; i < kFrames; ++i) {
      const auto level = static_cast<std::uint8_t>(40 * (i + 1));
      frames.push_back({makeBitmap(PixelFormat::Format24Bit, 1200, 900,
                                   std::vector<std::uint32_t>(1200 * 900, makeColour(level, 0, 0))),
                        delayMs});
    }
    return withAnimation(std::move(frames), 0);
  }

  std::unique_ptr<MainForm> shownWindow() {
    MainFormOptions options;
    options.services = &services_;
    auto window = std::make_unique<MainForm>(std::move(options));
    window->show();
    // Space, "," and "." are window shortcuts: they reach only an active window.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
    return window;
  }

  // Adds a document as a paste would and lets the window show it: a trip
  // to the history page and back shows the workspace's state again.
  static void addShown(MainForm& window, const Bitmap& picture) {
    window.workspace().addDocument("anim", picture);
    window.pages()->setCurrentIndex(static_cast<int>(Page::History));
    window.pages()->setCurrentIndex(static_cast<int>(Page::Image));
  }

  // The frame the image view shows, told by its red level.
  static int frameOnScreen(const MainForm& window) {
    return QColor(window.imageView()->image().pixel(0, 0)).red() / 40 - 1;
  }

  static QString frameText(int index) {
    return QString::fromStdString(frameStatusText(index, kFrames));
  }

 private slots:
  void playsPausesStepsAndTellsTheFrame() {
    auto window = shownWindow();
    QVERIFY(window != nullptr);
    addShown(*window, animatedPicture(40));
    const AnimationPlayer* player = window->animationPlayer();
    QVERIFY(player != nullptr);
    QVERIFY(window->imageView()->image().width() < 1200);
    QVERIFY(window->statusText().endsWith(frameText(0)));
    for (const Command command :
         {Command::acPlayPause, Command::acPreviousFrame, Command::acNextFrame}) {
      QVERIFY(window->action(command)->isEnabled());
    }

    // It plays at its own timing, round and round.
    QTRY_VERIFY_WITH_TIMEOUT(player->shownFrame() == 3, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(player->shownFrame() == 0, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(player->shownFrame() == 2, 3000);

    // Space pauses: the frame stays.
    QTest::keyClick(window->imageView(), Qt::Key_Space);
    QCOMPARE(player->state(), AnimationPlayer::State::Paused);
    const int paused = player->shownFrame();
    QTest::qWait(300);
    QCOMPARE(player->shownFrame(), paused);
    QCOMPARE(frameOnScreen(*window), paused);
    QVERIFY(window->statusText().endsWith(frameText(paused)));

    // "." and "," step while paused, wrapping round.
    QTest::keyClick(window->imageView(), '.');
    const int after = (paused + 1) % kFrames;
    QTRY_COMPARE(player->shownFrame(), after);
    QCOMPARE(frameOnScreen(*window), after);
    QVERIFY(window->statusText().endsWith(frameText(after)));
    QTest::keyClick(window->imageView(), ',');
    QTest::keyClick(window->imageView(), ',');
    const int before = (paused + kFrames - 1) % kFrames;
    QTRY_COMPARE(player->shownFrame(), before);
    QCOMPARE(frameOnScreen(*window), before);
    QVERIFY(window->statusText().endsWith(frameText(before)));

    // Space again plays on.
    QTest::keyClick(window->imageView(), Qt::Key_Space);
    QCOMPARE(player->state(), AnimationPlayer::State::Playing);
    QTRY_VERIFY_WITH_TIMEOUT(player->shownFrame() != before, 3000);
  }

  void aStillPlaysNothing() {
    auto window = shownWindow();
    QVERIFY(window != nullptr);
    addShown(*window, animatedPicture(40));
    QVERIFY(window->animationPlayer() != nullptr);
    addShown(*window, randomPicture(300, 200, 5));
    QVERIFY(window->animationPlayer() == nullptr);
    QVERIFY(!window->statusText().contains(QStringLiteral("フレーム")));
    QVERIFY(!window->action(Command::acPlayPause)->isEnabled());
    QVERIFY(!window->action(Command::acNextFrame)->isEnabled());
    // Back to the animation: it plays from its first frame.
    window->grpTab()->setCurrentIndex(0);
    QVERIFY(window->animationPlayer() != nullptr);
    QCOMPARE(window->animationPlayer()->shownFrame(), 0);
  }
};

int runAnimationPlayTests(int argc, char** argv) {
  AnimationPlayTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace pixmend::test

#include "animation_play_test.moc"
