/*
 * Drives the dialog for the size of the preview area and the one for an exact picture size, first
 * on their own and at the end through the main window. On their own, they get a callback that
 * records into applied_, services that record questions and give a preset answer, and the path of
 * a settings file. The tests change the edits and picks, close the dialog with OK or a cancel,
 * then check the recorded call, the text of the file and what the next dialog restores from it. In
 * the window, the menu action opens the dialog and services_.onDialog does the user's part before
 * the action returns.
 */
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "core/bitmap.h"
#include "core/canvas.h"
#include "formats/bmp/bmp_writer.h"
#include "gui_tests.h"
#include "recording_services.h"
#include "support/test_support.h"
#include "ui/image_view.h"
#include "ui/main_form.h"
#include "ui/pm_user_size.h"
#include "ui/pm_window_size.h"
#include "ui/radio_group.h"

namespace pixmend::test {
namespace {

// A file that cannot be opened gives an empty text and no error, so a caller that needs the file
// has to check for that.
std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The arguments of the latest OK, and how many there have been. The preview-area dialog passes no
// mode and no tab choice, so those two stay 0 and false for it.
struct Applied {
  // Zero proves that a cancelled dialog applied nothing, which the sizes alone could not show.
  int calls = 0;
  int width = 0;
  int height = 0;
  int mode = 0;
  bool newTab = false;
};

}  // namespace

// The dialogs keep a callback that captures this object and are given its services, so the tests
// hold them as locals that end before it does.
class SizeDialogsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TemporaryFolder> folder_;
  RecordingServices services_;
  Applied applied_;

  QString ini() const { return QString::fromStdString(folder_->file("pixmend.ini")); }

  // The width and height are those of the picture being resized. They give the opening size and
  // the proportions that the lock keeps.
  std::unique_ptr<PMUserSize> userSize(int width, int height, QString settings = {}) {
    return std::make_unique<PMUserSize>(
        width, height,
        [this](int w, int h, int mode, bool newTab) {
          // The old count is read before the assignment, so calls adds up while the other values
          // are replaced.
          applied_ = Applied{applied_.calls + 1, w, h, mode, newTab};
        },
        services_, std::move(settings));
  }

  // This dialog knows no picture: it starts from the stored size or its own default.
  std::unique_ptr<PMWindowSize> windowSize(QString settings = {}) {
    return std::make_unique<PMWindowSize>(
        [this](int w, int h) {
          applied_ = Applied{applied_.calls + 1, w, h, 0, false};
        },
        services_, std::move(settings));
  }

  static QSize sizeOf(const PMUserSize& dialog) {
    return {dialog.previewWidth()->value(), dialog.previewHeight()->value()};
  }

 private slots:
  void init() {
    folder_ = std::make_unique<TemporaryFolder>();
    // Clears the recorded questions and errors, and puts back the preset answer that a test may
    // have set to Cancel.
    services_ = RecordingServices();
    applied_ = Applied();
  }

  void theWindowSizeDialogStartsFreshAndSetsCommonSizes() {
    auto dialog = windowSize();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("プレビューエリアのサイズ"));
    QCOMPARE(dialog->previewWidth()->value(), 640);
    QCOMPARE(dialog->previewHeight()->value(), 480);
    QCOMPARE(dialog->previewWidth()->minimum(), 1);
    QCOMPARE(dialog->previewWidth()->maximum(), 99999);
    QCOMPARE(dialog->resMode()->itemIndex(), 0);  // 640x480 is the first common size
    QCOMPARE(dialog->resMode()->itemCount(), 6);
    QCOMPARE(dialog->resMode()->title(), QStringLiteral("よく使う大きさで指定"));
    QVERIFY(dialog->okButton()->isDefault());

    // Setting the index acts like a click on the item, so the edits follow it at once.
    dialog->resMode()->setItemIndex(5);
    QCOMPARE(dialog->previewWidth()->value(), 1600);
    QCOMPARE(dialog->previewHeight()->value(), 1200);
    // The odd-shaped size asks first; Cancel keeps the size and clears the pick.
    services_.answerOk = false;
    dialog->resMode()->setItemIndex(4);
    // The whole list is compared, so this also shows that the pick of 1600x1200 before it asked
    // nothing. 1280x1024 is 5:4, while 1600x1200 and 640x480 are 4:3.
    QCOMPARE(services_.questions, QStringList{QStringLiteral(
                                      "この解像度は画像の縦横比がほかの解像度と異なります。\r\n"
                                      "画像が若干縦方向に潰れたようになりますがよろしいですか？")});
    // The pick does not go back to item 5, although the edits still hold that item's size.
    QCOMPARE(dialog->resMode()->itemIndex(), -1);
    QCOMPARE(dialog->previewHeight()->value(), 1200);
    services_.answerOk = true;
    dialog->resMode()->setItemIndex(4);
    QCOMPARE(dialog->previewHeight()->value(), 1024);
    // Entering a spin edit clears the pick; the focus the window gives an
    // edit as it opens or comes to the front does not.
    QFocusEvent opening(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    // The event is sent straight to the edit, so the outcome does not hang on which window the
    // desktop has made active.
    QApplication::sendEvent(dialog->previewWidth(), &opening);
    QCOMPARE(dialog->resMode()->itemIndex(), 4);
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::MouseFocusReason}) {
      // Picked anew in each round, because the focus event of the round before cleared it.
      dialog->resMode()->setItemIndex(5);
      QFocusEvent focus(QEvent::FocusIn, reason);
      QApplication::sendEvent(dialog->previewHeight(), &focus);
      QCOMPARE(dialog->resMode()->itemIndex(), -1);
    }
  }

  void windowSizeOkAppliesAndSavesOnlyOnOk() {
    {
      // The block ends this dialog before the next one opens, so the second starts from the file
      // alone.
      auto dialog = windowSize(ini());
      dialog->previewWidth()->setValue(300);
      QTest::keyClick(dialog.get(), Qt::Key_Escape);
      QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }
    QCOMPARE(applied_.calls, 0);
    QVERIFY(!QFile::exists(ini()));
    {
      auto dialog = windowSize(ini());
      dialog->resMode()->setItemIndex(1);
      dialog->okButton()->click();
      QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }
    QCOMPARE(applied_.calls, 1);
    QCOMPARE(applied_.width, 800);
    QCOMPARE(applied_.height, 600);
    // Comparing the whole text fixes the order of the keys too, and shows that the cancelled 300
    // left no trace.
    QCOMPARE(QString::fromStdString(readText(ini().toStdString())),
             QStringLiteral("[PMPreviewSize]\nPreviewWidth=800\nPreviewHeight=600\nResMode=1\n"));
    // The next dialog restores the sizes, with the common size they are
    // checked.
    auto dialog = windowSize(ini());
    QCOMPARE(dialog->previewWidth()->value(), 800);
    QCOMPARE(dialog->resMode()->itemIndex(), 1);
  }

  // The stored section, the size the dialog opens with and the common size
  // it shows checked. Restoring a stored pick acts as a click on it; what is
  // shown afterwards is only shown: no question, nothing applied.
  void theWindowSizeDialogShowsTheCommonSizeItHolds_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("checked");
    // No file is written for this row, so the dialog shows its defaults, which happen to be the
    // first common size.
    QTest::newRow("none stored") << QString() << QSize(640, 480) << 0;
    // The stored pick is -1, yet item 5 is checked: the pick is found from the size.
    QTest::newRow("1600x1200") << "PreviewWidth=1600\nPreviewHeight=1200\nResMode=-1\n"
                               << QSize(1600, 1200) << 5;
    QTest::newRow("the odd shape asks nothing")
        << "PreviewWidth=1280\nPreviewHeight=1024\nResMode=-1\n"
        << QSize(1280, 1024) << 4;
    QTest::newRow("nor does its stored pick")
        << "PreviewWidth=1280\nPreviewHeight=1024\nResMode=4\n"
        << QSize(1280, 1024) << 4;
    // Pick and size disagree here, and the pick wins: item 1 turns 1024x999 into 800x600.
    QTest::newRow("a stored pick sets its size")
        << "PreviewWidth=1024\nPreviewHeight=999\nResMode=1\n"
        << QSize(800, 600) << 1;
    QTest::newRow("no common size") << "PreviewWidth=500\nPreviewHeight=300\nResMode=-1\n"
                                    << QSize(500, 300) << -1;
    // Width and height are matched in that order, so 480x640 is not taken for 640x480. This
    // section has no ResMode key at all.
    QTest::newRow("turned") << "PreviewWidth=480\nPreviewHeight=640\n" << QSize(480, 640) << -1;
  }

  void theWindowSizeDialogShowsTheCommonSizeItHolds() {
    QFETCH(QString, stored);
    QFETCH(QSize, size);
    QFETCH(int, checked);
    if (!stored.isEmpty()) {
      std::ofstream(ini().toStdString()) << "[PMPreviewSize]\n" << stored.toStdString();
    }
    auto dialog = windowSize(ini());
    // Shown for real, so that the focus an edit may get as the window opens has its chance to
    // clear the pick.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(QSize(dialog->previewWidth()->value(), dialog->previewHeight()->value()), size);
    QCOMPARE(dialog->resMode()->itemIndex(), checked);
    QVERIFY(services_.questions.isEmpty());
    QCOMPARE(applied_.calls, 0);
    // OK keeps the pick that was shown.
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The line end belongs to the search: without it, a stored 10 would pass for 1.
    QVERIFY(readText(ini().toStdString()).find("ResMode=" + std::to_string(checked) + "\n") !=
            std::string::npos);
  }

  // A window manager cuts a title that is wider than its window's title bar:
  // each dialog is as wide as its title's text and room for the bar's icon
  // and close button, at the least, and stays fixed in size.
  void theDialogsAreAsWideAsTheirTitlesNeed() {
    auto preview = windowSize();
    auto user = userSize(30, 20);
    for (QDialog* dialog : std::initializer_list<QDialog*>{preview.get(), user.get()}) {
      dialog->show();
      QVERIFY(QTest::qWaitForWindowExposed(dialog));
      const QString title = dialog->windowTitle();
      // The title bar's font may be either of these, so the width has to do for both.
      for (const QFont& font :
           {QFontDatabase::systemFont(QFontDatabase::TitleFont), QApplication::font()}) {
        const QFontMetrics metrics(font);
        // One text height of room for the icon and one for the close button: a title 200 pixels
        // wide in a font 16 high needs 232.
        const int needed = metrics.horizontalAdvance(title) + 2 * metrics.height();
        QVERIFY2(
            dialog->width() >= needed,
            qPrintable(QStringLiteral("%1: %2 < %3").arg(title).arg(dialog->width()).arg(needed)));
      }
      // Equal limits mean that the user cannot resize the dialog, so a title cut off at the start
      // would stay cut off.
      QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    }
  }

  void aBackgroundClickCancels() {
    auto dialog = userSize(100, 50);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // The corner point lies beside the controls, so the click reaches the dialog itself.
    QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(applied_.calls, 0);
  }

  void userSizeStartsFromTheDocument() {
    auto dialog = userSize(1600, 1200);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("サイズを指定して画像を処理"));
    QCOMPARE(sizeOf(*dialog), QSize(1600, 1200));
    // Zero is allowed here, while the preview-area dialog starts at 1.
    QCOMPARE(dialog->previewWidth()->minimum(), 0);
    QVERIFY(dialog->userResizeAspect()->isChecked());
    QVERIFY(dialog->userNewTab()->isChecked());
    QCOMPARE(dialog->userResample()->itemIndex(), 0);
    QCOMPARE(dialog->userResample()->itemCount(), 5);
    // 1600x1200 is a common size, yet none is checked: unlike the preview-area dialog, this one
    // does not look for the item that matches its size.
    QCOMPARE(dialog->resMode()->itemIndex(), -1);
    QCOMPARE(dialog->userResizeAspect()->text(), QStringLiteral("縦横比を固定する"));
    QCOMPARE(dialog->userNewTab()->toolTip(),
             QStringLiteral("処理済みの画像を新しいタブに表示します"));
  }

  void userSizeKeepsTheProportions_data() {
    QTest::addColumn<QSize>("document");
    QTest::addColumn<bool>("aspect");
    QTest::addColumn<int>("item");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("1600x1200 to 640x480") << QSize(1600, 1200) << true << 0 << QSize(640, 480);
    // With the lock, the picture is fitted inside the picked size: min(1024/1000, 768/500) is
    // 1.024, which gives 1024x512.
    QTest::newRow("1000x500 to 1024x768") << QSize(1000, 500) << true << 2 << QSize(1024, 512);
    // Here the height is the limit: min(800/500, 600/1000) is 0.6, which gives 300x600.
    QTest::newRow("tall 500x1000 to 800x600") << QSize(500, 1000) << true << 1 << QSize(300, 600);
    QTest::newRow("lock off takes the size") << QSize(1000, 500) << false << 2 << QSize(1024, 768);
    QTest::newRow("lock off 1280x1024") << QSize(30, 20) << false << 4 << QSize(1280, 1024);
    // 640 / 3 is 213.33, so the short side is not a whole number before it is rounded.
    QTest::newRow("3x1 to 640x480") << QSize(3, 1) << true << 0 << QSize(640, 213);
  }

  void userSizeKeepsTheProportions() {
    QFETCH(QSize, document);
    QFETCH(bool, aspect);
    QFETCH(int, item);
    QFETCH(QSize, expected);
    auto dialog = userSize(document.width(), document.height());
    // The lock is set before the sizes. Entering the picture's own width and height then changes
    // nothing in either state, and the pick starts from the same values.
    dialog->userResizeAspect()->setChecked(aspect);
    dialog->previewWidth()->setValue(document.width());
    dialog->previewHeight()->setValue(document.height());
    dialog->resMode()->setItemIndex(item);
    QCOMPARE(sizeOf(*dialog), expected);
  }

  void userSizeFollowsEachEditWithTheLock() {
    auto dialog = userSize(1600, 1200);
    // Either edit leads the other: 800 wide gives 800 × 3/4 = 600, and 75 high gives 75 × 4/3 =
    // 100.
    dialog->previewWidth()->setValue(800);
    QCOMPARE(sizeOf(*dialog), QSize(800, 600));
    dialog->previewHeight()->setValue(75);
    QCOMPARE(sizeOf(*dialog), QSize(100, 75));
    // Half-way values go to the even neighbour.
    dialog->previewWidth()->setValue(2);
    QCOMPARE(dialog->previewHeight()->value(), 2);  // 1.5
    auto wide = userSize(1000, 500);
    wide->previewWidth()->setValue(5);
    // This value tells the rule apart from plain rounding up at one half, which would give 3. The
    // 1.5 and 3.5 around it go up under both rules.
    QCOMPARE(wide->previewHeight()->value(), 2);  // 2.5
    wide->previewWidth()->setValue(7);
    QCOMPARE(wide->previewHeight()->value(), 4);  // 3.5
    dialog->userResizeAspect()->setChecked(false);
    dialog->previewWidth()->setValue(999);
    // Without the lock the height stays at the 2 left from before.
    QCOMPARE(sizeOf(*dialog), QSize(999, 2));
    // Checking the lock again derives the height from the width.
    dialog->userResizeAspect()->setChecked(true);
    // The proportions are still those of the 1600x1200 picture, not of the 999x2 just shown: 999 ×
    // 3/4 is 749.25.
    QCOMPARE(sizeOf(*dialog), QSize(999, 749));  // 749.25
    services_.answerOk = false;
    // A refused pick leaves both edits alone, with the lock on as well.
    dialog->resMode()->setItemIndex(4);
    QCOMPARE(services_.questions,
             QStringList{QStringLiteral("この解像度は画像の縦横比がほかの解像度と異なります。\r\n"
                                        "画像が潰れたようになりますがよろしいですか？")});
    QCOMPARE(dialog->resMode()->itemIndex(), -1);
    QCOMPARE(sizeOf(*dialog), QSize(999, 749));
  }

  void userSizeOkAppliesAndSavesItsSection() {
    {
      auto dialog = userSize(1600, 1200, ini());
      dialog->previewWidth()->setValue(10);
      dialog->cancelButton()->click();
    }
    QVERIFY(!QFile::exists(ini()));
    QCOMPARE(applied_.calls, 0);
    {
      auto dialog = userSize(1600, 1200, ini());
      dialog->resMode()->setItemIndex(1);
      dialog->userNewTab()->setChecked(false);
      dialog->userResample()->setItemIndex(3);
      dialog->show();
      // The dialog is on screen before the key is sent, so Return goes through the window as it
      // would for a user.
      QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
      QTest::keyClick(dialog.get(), Qt::Key_Return);
      QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }
    QCOMPARE(applied_.calls, 1);
    QCOMPARE(applied_.width, 800);
    QCOMPARE(applied_.height, 600);
    QCOMPARE(applied_.mode, 3);
    QVERIFY(!applied_.newTab);
    // The section holds the pick, the mode and both check boxes beside the size, and it alone is
    // in the file: the cancelled dialog before it wrote nothing.
    QCOMPARE(QString::fromStdString(readText(ini().toStdString())),
             QStringLiteral("[UserSize]\nPreviewWidth=800\nPreviewHeight=600\nUserResizeAspect=1\n"
                            "ResMode=1\nUserNewTab=0\nUserResample=3\n"));
    // Restoring ResMode acts as a click on the restored sizes; the pick is
    // then cleared.
    auto same = userSize(1600, 1200, ini());
    QCOMPARE(sizeOf(*same), QSize(800, 600));
    // The file says ResMode=1, but no item stays checked after the restore, whereas the
    // preview-area dialog keeps its pick.
    QCOMPARE(same->resMode()->itemIndex(), -1);
    QCOMPARE(same->userResample()->itemIndex(), 3);
    QVERIFY(!same->userNewTab()->isChecked());
  }

  void theLockedDialogOpensInTheShapeOfThePicture() {
    {
      auto dialog = userSize(1600, 1200, ini());
      // Only the width is entered; the lock makes the height 600, and that pair is stored.
      dialog->previewWidth()->setValue(800);
      dialog->okButton()->click();
    }
    QCOMPARE(applied_.width, 800);
    QCOMPARE(applied_.height, 600);
    // A picture of another shape: the stored width stays, the height follows
    // the picture, so OK at once keeps its proportions.
    {
      auto dialog = userSize(1000, 500, ini());
      // 800 × 500/1000 is 400, so the stored height of 600 gives way to the picture's shape.
      QCOMPARE(sizeOf(*dialog), QSize(800, 400));
      dialog->okButton()->click();
    }
    QCOMPARE(applied_.width, 800);
    QCOMPARE(applied_.height, 400);
    // Without the lock the stored size is taken as it was.
    {
      auto dialog = userSize(1000, 500, ini());
      // The lock has to go first. With it on, a height of 600 would pull the width to 1200.
      dialog->userResizeAspect()->setChecked(false);
      dialog->previewHeight()->setValue(600);
      dialog->okButton()->click();
    }
    auto unlocked = userSize(30, 20, ini());
    // The lock is restored as off. With it on, this 3:2 picture would turn the stored 800 into a
    // height of 533.
    QCOMPARE(sizeOf(*unlocked), QSize(800, 600));
  }

  // Files the program wrote before its settings became a table, read by the
  // windows as they are created and written again: the same bytes. The file
  // is removed in between, so the saves (each dialog's OK, the main window's
  // close, in the order in which they first wrote the file) write every key
  // anew. The preview-size dialog's first OK is not among them: that dialog
  // now opens with the common size 640x480 checked, and OK stores the pick.
  void settingsWrittenBeforeReadBackToTheSameBytes_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("main window, first start") << "main-form-fresh.ini";
    QTest::newRow("exact size, first OK") << "user-size-fresh.ini";
    QTest::newRow("every section changed") << "changed.ini";
  }

  void settingsWrittenBeforeReadBackToTheSameBytes() {
    QFETCH(QString, name);
    const std::string written = readText(testDataPath("settings/" + name.toStdString()));
    // Guards against a pass for nothing: an empty text has no sections, so nothing would be saved
    // and an empty result would equal it.
    QVERIFY(!written.empty());
    std::ofstream(ini().toStdString(), std::ios::binary) << written;
    // The offset of a section's header, or npos when it is absent. It decides which windows are
    // made and later the order of their saves.
    const auto at = [&](const char* section) {
      return written.find(std::string("[") + section + "]");
    };
    std::vector<std::pair<std::size_t, std::function<void()>>> saves;
    // Declared outside the blocks below because the stored saves refer to these pointers and run
    // after the blocks have ended.
    std::unique_ptr<PMWindowSize> preview;
    std::unique_ptr<PMUserSize> user;
    std::unique_ptr<MainForm> window;
    if (at("PMPreviewSize") != std::string::npos) {
      preview = windowSize(ini());
      saves.emplace_back(at("PMPreviewSize"), [&] { preview->okButton()->click(); });
    }
    if (at("UserSize") != std::string::npos) {
      // With the lock stored as on, the height is worked out from this 4:3 picture, so a stored
      // 800x600 comes back unchanged.
      user = userSize(640, 480, ini());
      saves.emplace_back(at("UserSize"), [&] { user->okButton()->click(); });
    }
    if (at("MainForm") != std::string::npos) {
      MainFormOptions options;
      options.settingsPath = ini();
      options.services = &services_;
      window = std::make_unique<MainForm>(options);
      // The main window has no OK; closing it is what writes its section.
      saves.emplace_back(at("MainForm"), [&] { window->close(); });
    }
    // By now each window has read its values, so what is written next comes from them and not from
    // lines left in the file. The check also fails if the file was already gone.
    QVERIFY(std::filesystem::remove(ini().toStdString()));
    // Sections land in the new file in the order they are saved. If [UserSize] stood at 0 and
    // [MainForm] at 120, OK has to be pressed before the window closes.
    std::sort(saves.begin(), saves.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, save] : saves) save();
    QCOMPARE(QString::fromStdString(readText(ini().toStdString())),
             QString::fromStdString(written));
    QVERIFY(services_.questions.isEmpty());
    QVERIFY(services_.errors.isEmpty());
  }

  void theWindowRunsBothDialogs() {
    const std::string big = folder_->file("big.bmp");
    Bitmap image;
    image.setPixelFormat(PixelFormat::Format24Bit);
    image.setSize(1600, 1200);
    image.canvas().fillRect(Rect{0, 0, 1600, 1200}, makeColour(20, 90, 200));
    writeBmpFile(image, big);
    MainFormOptions options;
    options.files = {QString::fromStdString(big)};
    options.services = &services_;
    MainForm window(options);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int entries = window.historyTab()->count();
    const auto shown = [&] {
      return QSize(window.workspace().display().width(), window.workspace().display().height());
    };
    // The 4:3 picture fitted to the area the view has now.
    const auto fitted = [&] {
      // The view is measured on each call, so the expected size follows a window that is still
      // settling. A view of 500x300 gives min(0.3125, 0.25) = 0.25 and so 400x300.
      const QSize view = window.imageView()->size();
      const double scale = std::min(view.width() / 1600.0, view.height() / 1200.0);
      return QSize(static_cast<int>(1600 * scale), static_cast<int>(1200 * scale));
    };

    services_.onDialog = [](QDialog& dialog) {
      auto* size = qobject_cast<PMWindowSize*>(&dialog);
      QVERIFY(size != nullptr);
      size->previewWidth()->setValue(500);
      size->previewHeight()->setValue(300);
      size->okButton()->click();
    };
    const QSize before = window.size();
    // Window and area are both measured before the action, since their growth is compared
    // afterwards.
    const QSize area = window.imageView()->size();
    window.action(Command::acSetPreviewSize)->trigger();
    // The picture is fitted to the area at once, with no history entry. (A
    // window manager may still settle the size later; the view follows.)
    QCOMPARE(shown(), fitted());
    // Retried for a while, because the window manager may apply the new size some time after the
    // action has returned.
    QTRY_COMPARE(window.imageView()->size(), QSize(500, 300));
    QTRY_COMPARE(shown(), QSize(400, 300));
    QCOMPARE(window.historyTab()->count(), entries);
    // The window grows by the area's growth (the layout may need one pixel
    // more or less for the bars around the area).
    QVERIFY(std::abs((window.size() - before - (QSize(500, 300) - area)).height()) <= 1);
    // The width gets no such leeway: the window has to grow by exactly what the area gains.
    QCOMPARE(window.size().width() - before.width(), 500 - area.width());

    services_.onDialog = [](QDialog& dialog) {
      auto* size = qobject_cast<PMUserSize*>(&dialog);
      QVERIFY(size != nullptr);
      // Only the width is set. The lock is on from the start and makes the height 600, as the new
      // document shows below.
      size->previewWidth()->setValue(800);
      size->okButton()->click();
    };
    window.action(Command::acUserSizeResample)->trigger();
    // The box for a new tab is checked by default, so the result becomes a second document, named
    // after the file without its extension and brought to the front.
    QCOMPARE(window.grpTab()->count(), 2);
    QCOMPARE(window.grpTab()->tabText(1), QStringLiteral("big"));
    QCOMPARE(window.grpTab()->currentIndex(), 1);
    // The first document keeps its full size: the resize worked on a copy.
    QCOMPARE(window.workspace().documents()[0].original.width(), 1600);
    QCOMPARE(window.workspace().documents()[1].original.width(), 800);
    QCOMPARE(window.workspace().documents()[1].original.height(), 600);
    // 800x600 in the 500x300 area is scaled by min(0.625, 0.5) = 0.5, so it shows 300 high.
    QCOMPARE(window.workspace().display().height(), 300);
    // One dialog for each action. If one had not opened, its callback and the checks inside it
    // would have been skipped in silence.
    QCOMPARE(services_.dialogs, 2);
    QVERIFY(services_.errors.isEmpty());
  }
};

// Returns the number of failed tests, zero when all passed. One object serves the whole run, so
// init() has to reset its members before each test and each data row.
int runSizeDialogTests(int argc, char** argv) {
  SizeDialogsTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace pixmend::test

#include "size_dialogs_test.moc"
