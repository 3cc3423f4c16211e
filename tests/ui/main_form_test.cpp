/*
 * Drives a MainForm by actions, keys, mouse and drops, then compares the window, its workspace and
 * the written files with what is expected. Each test starts from a new folder of small bitmaps and
 * reset recording services, which answer for the dialogs, clipboard, shell and message boxes. A
 * test sets the answer first, triggers the command, then reads what was recorded. Files given to a
 * window open at its first showing, so tabs are looked at after showAndWait() and, for several
 * files, batchRead(). The last function runs this class and then the other test classes, adding up
 * their failures.
 */
#include "ui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>
#include <QWidgetAction>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

#include "core/alpha.h"
#include "core/bitmap.h"
#include "core/canvas.h"
#include "core/error.h"
#include "core/file_failure.h"
#include "core/file_io.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/image_writer.h"
#include "formats/load_dispatch.h"
#include "formats/png/png_decoder.h"
#include "gui_tests.h"
#include "recording_services.h"
#include "support/exif_support.h"
#include "support/test_support.h"
#include "ui/command_table.h"
#include "ui/icon_set.h"
#include "ui/image_info_dialog.h"
#include "ui/image_view.h"
#include "ui/licence_notices.h"
#include "ui/platform_services.h"
#include "ui/radio_group.h"

namespace pixmend::test {
namespace {

// Writes a picture of a single colour, so that one pixel is enough to tell which file is on show.
// The picture is 24-bit, which is the depth the status texts in the tests expect for these files.
void writeBmp(const std::string& path, int width, int height, ColourValue colour) {
  Bitmap bitmap;
  bitmap.setPixelFormat(PixelFormat::Format24Bit);
  bitmap.setSize(width, height);
  bitmap.canvas().fillRect(Rect{0, 0, width, height}, colour);
  writeBmpFile(bitmap, path);
}

// Whether an icon draws at least some opaque pixels at the given size: the
// SVG is compiled in and Qt's SVG support renders it.
bool drawsSomething(const QIcon& icon, int size) {
  if (icon.isNull()) return false;
  const QImage image = icon.pixmap(size, size).toImage();
  // QIcon::pixmap may give a smaller image than was asked for. Such an icon counts as not drawn,
  // since a button of that size would show it too small.
  if (image.size() != QSize(size, size)) return false;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // One fully opaque pixel is enough. A square that stayed transparent, or one drawn in
      // half-transparent pixels alone, ends in false.
      if (qAlpha(image.pixel(x, y)) == 255) return true;
    }
  }
  return false;
}

// A file that cannot be opened gives an empty string, not an error, so the comparison or the
// search in the calling test is what fails.
std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// QTest calls init() before each slot, so no slot relies on what another left behind. The windows
// are locals of the slots: they are gone before the next init() replaces the folder and resets the
// services they point to.
class MainFormTest : public QObject {
  Q_OBJECT

 private:
  // Null until the first init(). The helpers below dereference it, so they can be used from within
  // a test but not while the test object is being built.
  std::unique_ptr<TemporaryFolder> folder_;
  // Each window gets the address of this member. init() assigns a fresh value to it in place, so
  // the address stays the same through the whole run while the recorded calls and prepared answers
  // start empty for each test.
  RecordingServices services_;

  // Builds the window without showing it. Settings are read while it is built, but the files are
  // opened at the first showing, so a test can look at the window before that. The help path names
  // a file that is not created here: the recording shell just notes the path it was asked to open.
  std::unique_ptr<MainForm> makeWindow(const QStringList& files = {}, QString settings = {}) {
    MainFormOptions options;
    options.settingsPath = settings;
    options.helpPath = QString::fromStdString(folder_->file("pixmend.pdf"));
    options.files = files;
    options.services = &services_;
    return std::make_unique<MainForm>(std::move(options));
  }

  // The checks in here return from this helper alone. When one fails, the failure is recorded and
  // the calling test still goes on with its next line.
  static void showAndWait(MainForm& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Keys reach the short cuts of the active window only. A window manager
    // activates a new window; on a bare X display the test has to.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
  }

  // Waits until the files of a batch that the worker threads read have all
  // been added (or failed); false when that takes too long.
  [[nodiscard]] static bool batchRead(MainForm& window) {
    // qWaitFor keeps the event loop running while it waits, so that what the worker threads post
    // to the window can be delivered. A blocking wait would hold that up. The limit is 20 seconds.
    return QTest::qWaitFor([&] { return !window.workspace().opening(); }, 20000);
  }

  // Nothing is created: the name may be that of a file still to be written, such as a save target
  // or a settings file. It may also hold a subfolder, as in out/copy.png.
  QString file(const char* name) const { return QString::fromStdString(folder_->file(name)); }

  // A file that does not open gives an empty array. On the recording clipboard that would be the
  // same as offering no PNG data at all.
  QByteArray fileBytes(const char* name) const {
    QFile in(file(name));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }

  // The error box of the damaged broken.bmp: the line that says what
  // happened above the reader's own message.
  static QString brokenBmpBox() {
    return QStringLiteral(
        "「broken.bmp」は壊れているか、途中で切れています。\n"
        "ビットマップイメージが不正です");
  }

  // Drags with the left button from one point of target to another.
  static void drag(QWidget* target, QPoint from, QPoint to) {
    // The last argument is the state of the buttons after the event: left still down through the
    // move, none at the release. sendEvent delivers at once, so the effect of the whole drag is
    // there when the function returns. The global position is worked out from the same point, so
    // both positions tell of the same distance.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
      QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, held,
                        Qt::NoModifier);
      QApplication::sendEvent(target, &event);
    };
    // One move is enough for a drag here. From (50, 200) to (50, 120) the widget sees a single
    // step of 80 pixels upwards, which the panning test reads back as a pan of (0, 80).
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  }

  // One notch of a mouse wheel over target at point: a positive delta turns
  // it away from the user.
  static void turnWheel(QWidget* target, QPoint point, int delta) {
    // The pixel delta is left empty, so the angle alone counts. It is in eighths of a degree: 120
    // is the 15 degrees of one ordinary notch.
    QWheelEvent wheel(QPointF(point), QPointF(target->mapToGlobal(point)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
  }

  // Whether every action, and the TmpChange button with acResample, is
  // enabled exactly when the workspace's rules say.
  bool actionsFollowTheRules(MainForm& window) {
    // The rules are asked anew at each call, with the clipboard as it is now. The comparison works
    // both ways: an action that is on against the rules fails it just as one that is off against
    // them.
    const CommandSet enabled = window.workspace().enabledCommands(services_.clipboardHasImage());
    for (const CommandRow& row : commandTable()) {
      if (window.action(row.command)->isEnabled() != enabled.contains(row.command)) return false;
    }
    // The button is a widget of its own beside the acResample action, so the loop over the actions
    // does not cover it.
    return window.tmpChange()->isEnabled() == enabled.contains(Command::acResample);
  }

 private slots:
  // The three good files differ in size and colour, 100 x 50 red, 60 x 40 green and 30 x 20 blue,
  // so a size alone tells which one is shown. The name photo.2.bmp has two dots, to show that the
  // last extension alone is cut off in tab texts and suggested names.
  void init() {
    folder_ = std::make_unique<TemporaryFolder>();
    services_ = RecordingServices();
    writeBmp(folder_->file("a.bmp"), 100, 50, makeColour(200, 10, 10));
    writeBmp(folder_->file("b.bmp"), 60, 40, makeColour(10, 200, 10));
    writeBmp(folder_->file("photo.2.bmp"), 30, 20, makeColour(10, 10, 200));
    // The text starts with the two letters of a bitmap's signature but holds no header after them,
    // so the file is taken for a bitmap and then fails in the reader. The stream is a temporary:
    // it is closed, and the text written out, at the end of this statement.
    std::ofstream(folder_->file("broken.bmp")) << "BM not really a bitmap";
  }

  // No settings path and no files are given, so what is compared here are the values a window has
  // by itself, before a settings file changes them.
  void startsWithItsDesignedLook() {
    auto window = makeWindow();
    showAndWait(*window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Pixmend"));
    QCOMPARE(QGuiApplication::applicationName(), QStringLiteral("PIXMEND"));
    QCOMPARE(window->size(), QSize(560, 440));
    QCOMPARE(window->pos(), QPoint(0, 0));
    QCOMPARE(window->pages()->count(), 3);
    QCOMPARE(window->pages()->tabText(0), QStringLiteral("画像表示"));
    QCOMPARE(window->pages()->tabText(1), QStringLiteral("表示履歴"));
    QCOMPARE(window->pages()->tabText(2), QStringLiteral("動作設定"));
    QCOMPARE(window->pages()->currentIndex(), 0);
    QCOMPARE(window->font().pixelSize(), 12);

    auto* resample = window->findChild<RadioGroup*>(QStringLiteral("ResampleMode"));
    QVERIFY(resample != nullptr);
    QCOMPARE(resample->itemIndex(), 0);
    QCOMPARE(resample->itemText(4), QStringLiteral("KVRA TypeD (Bell)"));
    QCOMPARE(window->findChild<RadioGroup*>(QStringLiteral("ReduceColorMode"))->itemIndex(), 0);
    auto* quality = window->findChild<QSpinBox*>(QStringLiteral("CompressionQualityValue"));
    auto* bar = window->findChild<QSlider*>(QStringLiteral("CompressionQualityBar"));
    QCOMPARE(quality->value(), 75);
    QCOMPARE(quality->singleStep(), 5);
    QCOMPARE(bar->maximum(), 100);
    auto* historyMax = window->findChild<QSpinBox*>(QStringLiteral("HistoryMax"));
    QCOMPARE(historyMax->value(), 100);
    QCOMPARE(historyMax->maximum(), 1000);
    QCOMPARE(window->findChild<QCheckBox*>(QStringLiteral("UseZoomMode"))->text(),
             QStringLiteral("画像の拡大を許可する(&Z)"));

    // The track bar and the spin edit mirror each other.
    bar->setValue(40);
    QCOMPARE(quality->value(), 40);
    // The other direction, with a value unlike the 40 just set: if the link went from the bar to
    // the edit alone, the bar would stay at 40.
    quality->setValue(95);
    QCOMPARE(bar->value(), 95);
  }

  // Two passes over the same actions. The first compares each one with its row of the command
  // table, which would not notice a wrong text in the table itself. The second compares the
  // best-known commands with texts and keys written out here.
  void commandsCarryTheirCaptionsHintsAndShortCuts() {
    auto window = makeWindow();
    // Every row of the command table is an action that shows the row: named
    // after its command, with its caption, hint, keys, tool text, image, tag
    // and check mark. The image view's keys act from the view, the others
    // from anywhere in the window.
    const QList<QAction*> windowActions = window->actions();
    const QList<QAction*> viewActions = window->imageView()->actions();
    for (const CommandRow& row : commandTable()) {
      const char* name = commandName(row.command);
      QAction* action = window->action(row.command);
      QVERIFY2(action != nullptr, name);
      QCOMPARE(action->objectName(), QString::fromUtf8(name));
      QCOMPARE(action->text(), QString::fromUtf8(row.caption));
      QCOMPARE(action->statusTip(), QString::fromUtf8(row.hint));
      // QAction makes a tool tip, and an icon text too, from its caption when none was set. The
      // comparison is therefore made just for rows that have a text of their own; for the others
      // the derived text would differ from the empty one in the table.
      if (row.hint[0] != '\0') QCOMPARE(action->toolTip(), QString::fromUtf8(row.hint));
      // A row may name several keys, which listFromString splits. A row with no keys is expected
      // to give an empty list, and that case is written out instead of being left to the parsing
      // of an empty string.
      const QList<QKeySequence> keys =
          row.shortcut[0] == '\0' ? QList<QKeySequence>()
                                  : QKeySequence::listFromString(QString::fromUtf8(row.shortcut));
      QCOMPARE(action->shortcuts(), keys);
      if (row.toolText[0] != '\0') QCOMPARE(action->iconText(), QString::fromUtf8(row.toolText));
      // Checked in both directions: a row that names an image has to draw something at 16 pixels,
      // and a row without one has to leave the icon null.
      QVERIFY2(row.icon[0] != '\0' ? drawsSomething(action->icon(), 16) : action->icon().isNull(),
               name);
      // A tag of 0 in the table means that the action carries no data at all. The expected value
      // is then an invalid QVariant and not the number 0.
      QCOMPARE(action->data(), row.tag != 0 ? QVariant(row.tag) : QVariant());
      QCOMPARE(action->isCheckable(), row.checkable);
      // The inequality of two truth values works as an exclusive or: the action is among the
      // window's exactly when its row does not give its keys to the image view. With the next
      // check each action belongs to one of the two widgets and not to both.
      QVERIFY2(windowActions.contains(action) != row.imageViewKeys, name);
      QVERIFY2(viewActions.contains(action) == row.imageViewKeys, name);
    }
    // No action but the table's answers keys there.
    const auto inTable = [&](QAction* action) {
      return std::ranges::any_of(commandTable(), [&](const CommandRow& row) {
        return window->action(row.command) == action;
      });
    };
    // The loop above went from the table to the actions; this one goes back from the widgets'
    // lists to the table. An action added to the window by hand, with a key that no row mentions,
    // is found here.
    for (QAction* action : windowActions + viewActions) {
      QVERIFY2(inTable(action), qPrintable(action->objectName()));
    }

    // The texts and keys the user knows the commands by.
    struct Row {
      Command command;
      const char* caption;
      const char* hint;
      const char* shortcut;
    };
    const Row rows[] = {
        {Command::acOpen, "画像を開く(&O)...", "画像を開きます", "Ctrl+O"},
        {Command::acCloseTab, "閉じる(&C)", "表示中の画像を閉じます", "Ctrl+W"},
        {Command::acTurnRight, "右回転(&R)", "画像を右方向に回転します", "R"},
        {Command::acTurnLeft, "左回転(&L)", "画像を左方向に回転します", "L"},
        {Command::acDeColor, "256色に減色(&Q)", "画像を256色に減色します", "2"},
        {Command::acMonotone, "画像をモノクロに変換(&M)", "モノクロ２値ビットマップに変換します",
         "1"},
        {Command::acFitPreview, "表示画面に収まるように表示(&F)",
         "プレビューエリアの大きさに収まるように拡大縮小を行ないます", "F"},
        {Command::acUndo, "やり直し(&U)", "直前の編集操作を取り消します", "Ctrl+Z"},
        {Command::acUserSizeResample, "サイズを指定して画像を処理(&U)",
         "縦横のドット数を指定して画像のサイズを変更します", "F5"},
        {Command::acHelp, "目次(&C)...", "ヘルプファイルを表示します", "F1"},
        {Command::acSave, "画像を保存(&A)...", "画像を保存します", "Ctrl+S"},
        {Command::acNextImage, "次の画像(&N)", "同じフォルダの次の画像を開きます", "Right"},
        {Command::acPrevImage, "前の画像(&B)", "同じフォルダの前の画像を開きます", "Left"},
        {Command::acFullScreen, "全画面表示(&S)", "画面全体に表示します。Esc で元に戻ります",
         "F11"},
        {Command::acImageInfo, "画像情報…", "画像のファイル、色、撮影の情報を表示します", "Ctrl+I"},
    };
    for (const Row& row : rows) {
      QAction* action = window->action(row.command);
      QVERIFY2(action != nullptr, commandName(row.command));
      QCOMPARE(action->text(), QString::fromUtf8(row.caption));
      QCOMPARE(action->statusTip(), QString::fromUtf8(row.hint));
      // shortcut() gives the first of an action's keys. For acNextImage that is Right; its second
      // key, PageDown, is covered by the comparison of the full list below.
      QCOMPARE(action->shortcut(), QKeySequence(QString::fromUtf8(row.shortcut)));
    }
    QCOMPARE(window->action(Command::acNextImage)->shortcuts(),
             (QList<QKeySequence>{Qt::Key_Right, Qt::Key_PageDown}));
    QCOMPARE(window->action(Command::acPrevImage)->shortcuts(),
             (QList<QKeySequence>{Qt::Key_Left, Qt::Key_PageUp}));
    QVERIFY(window->action(Command::acZoomAccept)->isCheckable());
    QVERIFY(window->action(Command::acFullScreen)->isCheckable());
    // The data is the angle of the turn, positive to the right. Both turns can so be told apart by
    // their tag.
    QCOMPARE(window->action(Command::acTurnRight)->data(), QVariant(90));
    QCOMPARE(window->action(Command::acTurnLeft)->data(), QVariant(-90));
    QCOMPARE(window->action(Command::acPlayPause)->shortcuts(),
             (QList<QKeySequence>{Qt::Key_Space}));
    QCOMPARE(window->action(Command::acPreviousFrame)->shortcuts(),
             (QList<QKeySequence>{Qt::Key_Comma}));
    QCOMPARE(window->action(Command::acNextFrame)->shortcuts(),
             (QList<QKeySequence>{Qt::Key_Period}));
    // The arrows, page keys and the animation's keys (which edits and
    // buttons take for themselves) are the image view's; every other key the
    // window's.
    QCOMPARE(window->imageView()->actions(),
             (QList<QAction*>{
                 window->action(Command::acNextImage), window->action(Command::acPrevImage),
                 window->action(Command::acPlayPause), window->action(Command::acPreviousFrame),
                 window->action(Command::acNextFrame)}));
  }

  // The order of the entries and the places of the lines are compared as one string for each list.
  // An added or moved command changes that string, so the expected texts here have to be changed
  // along with the menus.
  void menusToolBarAndPopupListTheCommandsInOrder() {
    auto window = makeWindow();
    // Each list names its entries by object name, "|" standing for a line.
    const auto entries = [](const QList<QAction*>& actions) {
      QStringList names;
      for (QAction* action : actions) {
        if (action->isSeparator()) {
          names << QStringLiteral("|");
        } else if (auto* holder = qobject_cast<QWidgetAction*>(action)) {
          // A widget put into a bar by way of an action has the name on the widget and not on the
          // action. This is how TmpChange comes into the tool bar's list under its own name.
          names << holder->defaultWidget()->objectName();
        } else {
          names << action->objectName();
        }
      }
      return names.join(QLatin1Char(' '));
    };
    QStringList menus;
    for (QAction* item : window->menuBar()->actions()) {
      menus << item->menu()->title() + QStringLiteral(": ") + entries(item->menu()->actions());
    }
    QCOMPARE(
        menus,
        (QStringList{
            QStringLiteral(
                "ファイル(&F): acOpen acFolderOpen | acSave acShare acCloseTab | acImageInfo | "
                "acPrint | acExit"),
            QStringLiteral("編集(&E): acUndo | acCut acCopy acPaste | acTurnRight acTurnLeft "
                           "acCrop | acDeColor acMonotone"),
            QStringLiteral("表示(&V): acSetPreviewSize acUserSizeResample acFitPreview "
                           "acFitWidth acFitHeight | acNextImage acPrevImage | acPlayPause "
                           "acPreviousFrame acNextFrame | acFullScreen"),
            QStringLiteral("ヘルプ(&H): acHelp | acMyWeb | acVersionInfo"),
        }));
    QCOMPARE(entries(window->imagePopup()->actions()),
             QStringLiteral("acOpen acFolderOpen acSave acPrint | acCut acCopy acPaste | "
                            "acTurnRight acTurnLeft acCrop acDeColor acMonotone | acSetPreviewSize "
                            "acUserSizeResample acFitPreview acFitWidth acFitHeight"));

    auto* bar = window->findChild<QToolBar*>(QStringLiteral("ToolBar"));
    QVERIFY(bar != nullptr);
    QCOMPARE(entries(bar->actions()),
             QStringLiteral("acOpen acFolderOpen acSave acCloseTab | acPrint | acCut acCopy "
                            "acPaste | acZoomAccept TmpChange acUserSizeResample acFitPreview "
                            "acFitWidth acFitHeight | acDeColor acMonotone | acCrop"));
    QStringList faces;
    for (QAction* action : bar->actions()) {
      // The widget of a separator is no QToolButton, so the cast gives null and the line between
      // two groups adds no text.
      if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
        faces << button->text();
      }
    }
    QCOMPARE(faces.join(QLatin1Char(' ')),
             QStringLiteral("開く フォルダ 保存 閉じる 印刷 切り取り コピー 貼り付け 拡大 モード "
                            "サイズ 全体 横幅 縦幅 256色 2値 切り抜き"));
    // In this mode the button has two parts: a click on the face is the button's own and opens the
    // menu for a temporary change, while the arrow opens the same menu for a lasting one.
    QVERIFY(window->tmpChange()->popupMode() == QToolButton::MenuButtonPopup);
    QCOMPARE(window->tmpChange()->menu(), window->resampleModePopup());
  }

  void everyToolButtonShowsAnImageAndNoneGoesBehindTheArrow() {
    auto window = makeWindow();
    showAndWait(*window);
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("ToolBar"));
    QVERIFY(bar != nullptr);
    // A widget that is no QToolButton goes into the list as a null pointer instead of being
    // dropped. The lists then differ from the expected one, or the null check below fails, and a
    // wrong widget cannot go unseen.
    const auto buttons = [bar] {
      QList<QToolButton*> found;
      for (QAction* action : bar->actions()) {
        if (!action->isSeparator())
          found << qobject_cast<QToolButton*>(bar->widgetForAction(action));
      }
      return found;
    };
    // One button for each command of the tool bar, in its order; acResample's
    // is TmpChange.
    QList<QToolButton*> expected;
    for (const CommandSlot& slot : toolBar()) {
      // An empty slot is a line between two groups. The lambda above leaves the separators out in
      // the same way, so the two lists can be compared entry by entry.
      if (!slot.has_value()) continue;
      expected << (*slot == Command::acResample
                       ? window->tmpChange()
                       : qobject_cast<QToolButton*>(bar->widgetForAction(window->action(*slot))));
    }
    QCOMPARE(buttons(), expected);
    for (QToolButton* button : buttons()) {
      QVERIFY(button != nullptr);
      QVERIFY2(drawsSomething(button->icon(), 16), qPrintable(button->toolTip()));
    }
    // Each width keeps every button in view: the overflow arrow stays
    // hidden. A wide window shows the captions beside the images; at 560
    // pixels the images stand alone. The bar keeps its height, and so the
    // preview area its size, through a change of look.
    const auto everyButtonInView = [&] {
      // A button that did not fit would be hidden and offered behind the arrow instead, so each
      // one is asked whether it is visible.
      for (QToolButton* button : buttons()) {
        if (!button->isVisible()) return false;
      }
      // This is the object name Qt gives to the button that opens the rest of a tool bar. No such
      // button, or a hidden one, both mean that everything fits.
      auto* arrow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
      return arrow == nullptr || !arrow->isVisible();
    };
    // Measured at the starting size of 560 x 440, before any resize. Each later look is compared
    // with this one height.
    const int barHeight = bar->height();
    struct Case {
      QSize window;
      Qt::ToolButtonStyle style;
    };
    // The narrow size comes twice, since the way back matters too: after the wide window has shown
    // the captions they have to go again, or the buttons would no longer fit into 560 pixels.
    for (const Case& c :
         {Case{{560, 440}, Qt::ToolButtonIconOnly}, Case{{1280, 800}, Qt::ToolButtonTextBesideIcon},
          Case{{560, 440}, Qt::ToolButtonIconOnly}}) {
      const QString width = QStringLiteral("%1 pixels wide").arg(c.window.width());
      window->resize(c.window);
      // The new size reaches the bar through the event loop, and the change of style follows from
      // it. The comparison is therefore repeated for a while instead of being made once.
      QTRY_COMPARE(bar->toolButtonStyle(), c.style);
      QCOMPARE(window->tmpChange()->toolButtonStyle(), c.style);
      QCOMPARE(window->tmpChange()->iconSize(), bar->iconSize());
      QTRY_VERIFY2(everyButtonInView(), qPrintable(width));
      QCOMPARE(bar->height(), barHeight);
    }
  }

  void menuItemsAndTheWindowShowTheSameIconSet() {
    auto window = makeWindow();
    // Every command of the tool bar has its image in the menus too, and the
    // menus' other image-bearing commands draw theirs.
    for (const CommandRow& row : commandTable()) {
      const bool onToolBar = std::find(toolBar().begin(), toolBar().end(),
                                       CommandSlot(row.command)) != toolBar().end();
      // A tool bar command has to draw an image whether or not its row names one. A command that
      // is not on the bar is checked when its row names an image and passed over otherwise.
      if (onToolBar || row.icon[0] != '\0') {
        QVERIFY2(drawsSomething(window->action(row.command)->icon(), 16), commandName(row.command));
      }
    }
    QVERIFY(commandIcon("no-such-icon").isNull());
    QVERIFY(drawsSomething(QApplication::windowIcon(), 32));
    QVERIFY(drawsSomething(window->windowIcon(), 256));
  }

  // Compares each action with the class of its row: with nothing open, those of the class Always
  // are on and the others are off. The clipboard is empty at this point, so Paste belongs to those
  // that are off.
  void withNoDocumentOnlyTheFreeCommandsAreEnabled() {
    auto window = makeWindow();
    showAndWait(*window);
    for (const CommandRow& row : commandTable()) {
      QVERIFY2(window->action(row.command)->isEnabled() ==
                   (commandEnabling(row.command) == CommandEnabling::Always),
               commandName(row.command));
    }
    QCOMPARE(window->statusText(), QString());
    QVERIFY(!window->tmpChange()->isEnabled());

    // Paste follows the clipboard with no other input.
    services_.clipboardChangedElsewhere(QImage(2, 2, QImage::Format_RGB32));
    QVERIFY(window->action(Command::acPaste)->isEnabled());
    services_.clipboardChangedElsewhere(QImage());
    QVERIFY(!window->action(Command::acPaste)->isEnabled());
  }

  // One window goes through the steps in order and each step builds on those before it: the pages
  // change while a picture is open, and the step back needs the colour reductions made earlier.
  // The rules are checked after every step, so the message names the step after which an action
  // was wrong.
  void everyActionIsEnabledAsTheRuleOfItsClassSays() {
    auto window = makeWindow();
    showAndWait(*window);
    QVERIFY(actionsFollowTheRules(*window));
    const auto trigger = [&](Command command) { window->action(command)->trigger(); };
    const struct {
      const char* what;
      std::function<void()> step;
    } steps[] = {
        {"something to paste",
         [&] { services_.clipboardChangedElsewhere(QImage(2, 2, QImage::Format_RGB32)); }},
        {"a file opened",
         [&] {
           // The answer has to be there before the command runs, because the dialog is asked for
           // and answered within trigger().
           services_.nextOpenFile = file("a.bmp");
           trigger(Command::acOpen);
         }},
        {"reduced to 256 colours", [&] { trigger(Command::acDeColor); }},
        {"made monochrome", [&] { trigger(Command::acMonotone); }},
        {"on the history page", [&] { window->pages()->setCurrentIndex(1); }},
        {"on the settings page", [&] { window->pages()->setCurrentIndex(2); }},
        {"a step back on the image page",
         [&] {
           window->pages()->setCurrentIndex(0);
           // Back on the image page first: on the history page the same command would restore the
           // picked entry instead of going one step back.
           trigger(Command::acUndo);
         }},
        {"pasted", [&] { trigger(Command::acPaste); }},
        {"nothing to paste", [&] { services_.clipboardChangedElsewhere(QImage()); }},
        {"the pasted picture closed", [&] { trigger(Command::acCloseTab); }},
        {"everything closed", [&] { trigger(Command::acCloseTab); }},
    };
    for (const auto& step : steps) {
      step.step();
      QVERIFY2(actionsFollowTheRules(*window), step.what);
    }
    // Two pictures were opened, the file and the pasted one, and two steps closed one each. A
    // count other than 0 would mean that one of these steps did nothing and the rules were checked
    // in the wrong state.
    QCOMPARE(window->grpTab()->count(), 0);
  }

  // Runs each command in a window of its own, with a picture on which the effect is unlike that of
  // its neighbours. Two commands wired to each other's routines would so be noticed, where a check
  // that something happened would not be enough.
  void eachCommandRunsItsOwnRoutine() {
    // Left half red, right half blue: a turn to either side and each fit
    // give a picture of their own.
    const ColourValue red = makeColour(200, 10, 10);
    const ColourValue blue = makeColour(10, 10, 200);
    Bitmap halves;
    halves.setPixelFormat(PixelFormat::Format24Bit);
    halves.setSize(100, 50);
    halves.canvas().fillRect(Rect{0, 0, 50, 50}, red);
    halves.canvas().fillRect(Rect{50, 0, 100, 50}, blue);
    writeBmpFile(halves, folder_->file("halves.bmp"));
    writeBmp(folder_->file("tall.bmp"), 50, 100, blue);
    std::filesystem::create_directory(folder_->file("sub"));
    writeBmp(folder_->file("sub/only.bmp"), 7, 7, red);

    using enum Command;
    using Check = std::function<bool(MainForm&)>;
    const auto shown = [](MainForm& window) {
      return QSize(window.workspace().display().width(), window.workspace().display().height());
    };
    const auto area = [](MainForm& window) { return window.imageView()->size(); };
    const auto original = [](MainForm& window) -> const Bitmap& {
      return window.workspace().currentDocument()->original.picture();
    };
    // The original scaled to fit the area, its proportions kept.
    const auto fitted = [&](MainForm& window) {
      const int width = original(window).width();
      const int height = original(window).height();
      // The smaller of the two factors decides, or the picture would stick out on one side. For
      // 100 x 50 in an area of 400 x 300 the factors are 4 and 6; 4 is taken and gives 400 x 200.
      const double scale = std::min(area(window).width() / static_cast<double>(width),
                                    area(window).height() / static_cast<double>(height));
      // The fractions are cut off, not rounded. The comparisons are exact, so a change of the
      // rounding in the window's fit by one pixel would fail here.
      return QSize(static_cast<int>(width * scale), static_cast<int>(height * scale));
    };
    const auto entries = [](MainForm& window) { return window.historyTab()->count(); };
    QString dialogShown;
    // Notes the class name with its namespace, such as pixmend::PMUserSize. That is enough to tell
    // which dialog a command opened, and no dialog pointer is kept after the handler.
    services_.onDialog = [&](QDialog& dialog) {
      dialogShown = QString::fromUtf8(dialog.metaObject()->className());
    };
    QMenu* popupShown = nullptr;
    // picture is the file the window opens. before may be empty; it runs after the window is shown
    // and prepares an answer or a state. effect is asked again and again after the command, until
    // it is true or the time runs out, so it may be called many times and must not change
    // anything.
    struct Case {
      Command command;
      const char* picture;
      std::function<void(MainForm&)> before;
      Check effect;
    };
    const Case cases[] = {
        {acOpen,
         "halves.bmp",
         {},
         [&](MainForm& w) {
           // No file is set as the answer, so the dialog counts as cancelled. The second history
           // entry is what the command leaves even then: one from the opening of the picture and
           // one from the dialog.
           return services_.lastSuffix == QStringLiteral("png") && entries(w) == 2 &&
                  services_.lastFilters.front().startsWith(QStringLiteral("読み込み可能な画像"));
         }},
        {acFolderOpen, "halves.bmp", [&](MainForm&) { services_.nextFolder = file("sub"); },
         [&](MainForm& w) { return w.grpTab()->tabText(1) == QStringLiteral("only"); }},
        {acSave,
         "halves.bmp",
         {},
         [&](MainForm&) {
           // The dialog is cancelled here as well. What it was asked to show is the mark of the
           // command: the first filter, and the picture's own name with png as the extension.
           return services_.shownSaveFilter == 1 && services_.saveStart == file("halves.png");
         }},
        {acPrint,
         "halves.bmp",
         {},
         [&](MainForm&) {
           return services_.errors == QStringList{QString::fromUtf8(kNoDefaultPrinterMessage)};
         }},
        {acExit, "halves.bmp", {}, [](MainForm& w) { return !w.isVisible(); }},
        {acCut,
         "halves.bmp",
         {},
         [&](MainForm& w) {
           // Cut, copy and close are told apart by two marks together. Cut leaves the picture on
           // the clipboard and no document, copy leaves both, and close leaves no document and an
           // empty clipboard.
           return services_.clipboard.size() == QSize(100, 50) &&
                  w.workspace().documentCount() == 0;
         }},
        {acCopy,
         "halves.bmp",
         {},
         [&](MainForm& w) {
           return services_.clipboard.size() == QSize(100, 50) &&
                  w.workspace().documentCount() == 1;
         }},
        {acPaste, "halves.bmp",
         [&](MainForm&) {
           services_.clipboardChangedElsewhere(QImage(4, 3, QImage::Format_RGB32));
         },
         [&](MainForm& w) {
           // The size differs from that of the open picture, 100 x 50, and the tab is the second
           // one, so neither check can be met by the document that was there before.
           return w.grpTab()->tabText(1) == QStringLiteral("Clip") && shown(w) == QSize(4, 3);
         }},
        // A turn to the right brings the left edge to the top.
        {acTurnRight,
         "halves.bmp",
         {},
         [&](MainForm& w) { return original(w).width() == 50 && original(w).pixel(0, 0) == red; }},
        {acTurnLeft,
         "halves.bmp",
         {},
         [&](MainForm& w) { return original(w).width() == 50 && original(w).pixel(0, 0) == blue; }},
        {acDeColor,
         "halves.bmp",
         {},
         [](MainForm& w) {
           return w.workspace().display().pixelFormat() == PixelFormat::Format8Bit;
         }},
        {acMonotone,
         "halves.bmp",
         {},
         [](MainForm& w) {
           return w.workspace().display().pixelFormat() == PixelFormat::Format1Bit;
         }},
        {acResample, "halves.bmp",
         [&](MainForm&) {
           // The menu runs an event loop of its own inside trigger(), so nothing after the trigger
           // is reached while it is open. The timer fires within that loop, notes the menu and
           // closes it, which lets the command return. Without the close the test would stand
           // still here.
           QTimer::singleShot(50, this, [&] {
             popupShown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             if (popupShown != nullptr) popupShown->close();
           });
         },
         [&](MainForm& w) { return popupShown == w.resampleModePopup(); }},
        {acHelp,
         "halves.bmp",
         {},
         [&](MainForm&) { return services_.shell == QStringList{file("pixmend.pdf")}; }},
        {acMyWeb,
         "halves.bmp",
         {},
         [&](MainForm&) {
           return services_.shell == QStringList{QString::fromUtf8(kHomePageUrl)};
         }},
        {acVersionInfo, "halves.bmp", {}, [&](MainForm&) { return services_.about.size() == 1; }},
        {acCloseTab,
         "halves.bmp",
         {},
         [&](MainForm& w) {
           return w.workspace().documentCount() == 0 && services_.clipboard.isNull();
         }},
        {acUserSizeResample,
         "halves.bmp",
         {},
         [&](MainForm&) { return dialogShown == QStringLiteral("pixmend::PMUserSize"); }},
        {acZoomAccept, "halves.bmp", {}, [](MainForm& w) { return w.workspace().options().zoom; }},
        {acAddHistory,
         "halves.bmp",
         {},
         [&](MainForm& w) { return entries(w) == 2 && shown(w) == QSize(100, 50); }},
        {acUndo, "halves.bmp", [](MainForm& w) { w.action(Command::acFitPreview)->trigger(); },
         [&](MainForm& w) { return entries(w) == 2 && shown(w) == QSize(100, 50); }},
        {acSetPreviewSize,
         "halves.bmp",
         {},
         [&](MainForm&) { return dialogShown == QStringLiteral("pixmend::PMWindowSize"); }},
        // Each fit differs from the other two on one of the pictures.
        {acFitPreview, "halves.bmp", {}, [&](MainForm& w) { return shown(w) == fitted(w); }},
        {acFitPreview, "tall.bmp", {}, [&](MainForm& w) { return shown(w) == fitted(w); }},
        {acFitWidth,
         "tall.bmp",
         {},
         [&](MainForm& w) {
           // This picture is 50 x 100, twice as high as wide, so at the full width it is higher
           // than the area. The fit to the whole area would have stopped at the height, with a
           // smaller width.
           return shown(w).width() == area(w).width() && shown(w).height() > area(w).height();
         }},
        {acFitHeight,
         "halves.bmp",
         {},
         [&](MainForm& w) {
           // The reverse of the case above: 100 x 50 at the full height is twice as wide as the
           // area is high, and so sticks out at the side, where the fit to the whole area would
           // have stopped at the width.
           return shown(w).height() == area(w).height() && shown(w).width() > area(w).width();
         }},
        // The folder in name order: a, b, broken, halves, photo.2, sub, tall.
        {acNextImage,
         "halves.bmp",
         {},
         [](MainForm& w) { return w.windowTitle() == QStringLiteral("photo.2.bmp - Pixmend"); }},
        {acPrevImage,
         "halves.bmp",
         {},
         [&](MainForm& w) {
           // The file before halves.bmp in name order is broken.bmp. The command has run when that
           // file was tried: its error is recorded with the path behind it, while the title still
           // names the picture that stays on show.
           return w.windowTitle() == QStringLiteral("halves.bmp - Pixmend") &&
                  services_.errors.size() == 1 &&
                  services_.errors.front().startsWith(QString::fromStdString(fileFailureLine(
                      FileFailureKind::Damaged, FileAction::Reading, "broken.bmp"))) &&
                  services_.errorDetails.front().startsWith(file("broken.bmp"));
         }},
        {acFullScreen, "halves.bmp", {}, [](MainForm& w) { return w.isFullScreen(); }},
        {acImageInfo,
         "halves.bmp",
         {},
         [&](MainForm&) { return dialogShown == QStringLiteral("pixmend::ImageInfoDialog"); }},
    };
    for (const Case& c : cases) {
      // The windows are new for each case but the services are shared, so what one case recorded
      // has to go. Otherwise a command that does nothing could pass on the trace of an earlier
      // one.
      services_.errors.clear();
      services_.errorDetails.clear();
      services_.shell.clear();
      services_.about.clear();
      services_.clipboard = QImage();
      dialogShown.clear();
      popupShown = nullptr;
      auto window = makeWindow({file(c.picture)});
      showAndWait(*window);
      if (c.before) c.before(*window);
      window->action(c.command)->trigger();
      // Repeated for a while because some effects come after the trigger returns, such as the
      // change to the full screen.
      QTRY_VERIFY2(c.effect(*window), commandName(c.command));
    }
  }

  void theManualAndTheHomePageThatCannotBeShownAreNamedInAnErrorBox() {
    auto window = makeWindow();
    const QString manual = file("pixmend.pdf");
    const QString home = QString::fromUtf8(kHomePageUrl);
    const struct {
      Command command;
      bool shellFails;
      QString opened;
      QStringList errors;
    } cases[] = {
        {Command::acHelp, false, manual, {}},
        {Command::acHelp, true, manual, {QStringLiteral("ヘルプ文書 %1 を開けません").arg(manual)}},
        {Command::acMyWeb, false, home, {}},
        {Command::acMyWeb,
         true,
         home,
         {QStringLiteral("ホームページ https://fernwick.example.org/pixmend/ を開けません")}},
    };
    for (const auto& c : cases) {
      services_.shell.clear();
      services_.errors.clear();
      services_.shellFails = c.shellFails;
      window->action(c.command)->trigger();
      // The shell is asked in both kinds of case, and with the same path or address. Its answer
      // alone decides whether an error box follows.
      QCOMPARE(services_.shell, QStringList{c.opened});
      QCOMPARE(services_.errors, c.errors);
    }
    // The desktop's own opener does not start for a manual that is not there.
    QtPlatformServices desktop;
    QVERIFY(!desktop.openWithShell(file("missing.pdf")));
  }

  void ctrlIListsTheDocumentsInformationAndOpensItsPlaceOnAMap() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    // What each showing of the dialog listed, and whether its map button was on.
    struct Shown {
      QStringList values;
      bool selectable = true;
      bool mapOn = false;
    };
    QList<Shown> shown;
    // The handler runs while the dialog is up, so the texts and states are copied out of it here
    // and compared later. A check that fails in here returns from the handler alone.
    services_.onDialog = [&](QDialog& dialog) {
      auto* info = qobject_cast<ImageInfoDialog*>(&dialog);
      QVERIFY(info != nullptr);
      Shown seen;
      for (const QLabel* value : info->values()) {
        seen.values << value->text();
        // One label that is not plain text, or whose text the mouse cannot select, makes the flag
        // false for the whole showing. Plain text matters because the values come from the file
        // and must not be taken for markup.
        seen.selectable = seen.selectable && value->textFormat() == Qt::PlainText &&
                          (value->textInteractionFlags() & Qt::TextSelectableByMouse);
      }
      seen.mapOn = info->mapButton()->isEnabled();
      shown << seen;
      // The button is clicked at each showing, also when it is off. A click on a disabled button
      // has to do nothing, which the empty shell list proves after the first showing.
      QTest::mouseClick(info->mapButton(), Qt::LeftButton);
    };
    const auto rowValues = [&] {
      QStringList values;
      // Needs an open document, since the result is dereferenced without a test. It is kept in a
      // variable of its own so that the rows live as long as the loop that reads them.
      const std::optional<ImageInformation> information = window->workspace().imageInformation();
      for (const InformationRow& row : information->rows)
        values << QString::fromStdString(row.value);
      return values;
    };

    // A file without a place: its rows, and the button stays off.
    QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].values, rowValues());
    QCOMPARE(shown[0].values.front(), file("a.bmp"));
    QVERIFY(shown[0].selectable);
    QVERIFY(!shown[0].mapOn);
    QVERIFY(services_.shell.isEmpty());

    // A photo with its camera's block: the button opens the map at its place.
    Bitmap photo;
    photo.setPixelFormat(PixelFormat::Format24Bit);
    photo.setSize(40, 30);
    photo.setMetadata(shareMetadata({{}, cameraExif().tiff(), {}}));
    window->workspace().addDocument("photo", photo);
    // The document was added to the workspace directly and not by a command of the window. The
    // actions are refreshed by hand so that they follow the new document.
    window->updateActions();
    const QString map = QString::fromStdString(window->workspace().imageInformation()->mapAddress);
    QVERIFY(map.startsWith(QStringLiteral("https://")));
    QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].values, rowValues());
    QVERIFY(shown[1].values.contains(QStringLiteral("35.681236, 139.767125")));
    QVERIFY(shown[1].mapOn);
    // Exactly one address after two showings: the click at the first one, on the disabled button,
    // added none.
    QCOMPARE(services_.shell, QStringList{map});
    QVERIFY(services_.errors.isEmpty());

    // A desktop that cannot show the address says so.
    services_.shellFails = true;
    QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(services_.errors, QStringList{QStringLiteral("地図 %1 を開けません").arg(map)});

    // With no document the command is off.
    window->action(Command::acCloseTab)->trigger();
    // Two documents are open by now, the file and the photo, so the command runs twice to reach
    // the state with none.
    window->action(Command::acCloseTab)->trigger();
    QVERIFY(!window->action(Command::acImageInfo)->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier);
    // The three showings are those made before the documents were closed. The key was sent once
    // more after that and must not have opened a fourth.
    QCOMPARE(shown.size(), 3);
  }

  // The three files are read as one batch. The tabs stand in the order of the arguments whichever
  // file is read first, the first one is shown, and the whole batch leaves one history entry and
  // not three.
  void commandLineFilesOpenInOrderWithOneHistoryEntry() {
    auto window = makeWindow({file("a.bmp"), file("b.bmp"), file("photo.2.bmp")});
    QCOMPARE(window->grpTab()->count(), 0);  // nothing before the first showing
    showAndWait(*window);
    QVERIFY(batchRead(*window));
    QCOMPARE(window->grpTab()->count(), 3);
    QCOMPARE(window->grpTab()->tabText(0), QStringLiteral("a"));
    QCOMPARE(window->grpTab()->tabText(2), QStringLiteral("photo.2"));
    QCOMPARE(window->grpTab()->currentIndex(), 0);
    QCOMPARE(window->historyTab()->count(), 1);
    QCOMPARE(window->historyTab()->tabText(0), QStringLiteral("最新"));
    QCOMPARE(window->statusText(),
             QStringLiteral("元画像100x50(24bit)→保存対象画像100x50(24bit)100％"));
    QCOMPARE(services_.depth, 0);
    QVERIFY(services_.busyCount > 0);
    QVERIFY(window->action(Command::acSave)->isEnabled());
    // Undo needs a display before the present one. The batch left a single entry, so there is
    // nothing to go back to although three files were opened.
    QVERIFY(!window->action(Command::acUndo)->isEnabled());

    // The image control paints the display image unscaled from the top-left.
    QCOMPARE(window->imageView()->image().size(), QSize(100, 50));
    const QImage shot = window->imageView()->grab().toImage();
    QCOMPARE(QColor(shot.pixel(0, 0)), QColor(200, 10, 10));
    // The last pixel of a 100 x 50 picture. With the first one above, it shows that the picture is
    // neither shifted nor reduced, since either would leave something else at this spot.
    QCOMPARE(QColor(shot.pixel(99, 49)), QColor(200, 10, 10));
  }

  void aLargeFileIsFittedToThePreviewAreaOnTheFirstShowing() {
    writeBmp(folder_->file("big.bmp"), 1600, 1200, makeColour(1, 2, 3));
    auto window = makeWindow({file("big.bmp")});
    showAndWait(*window);
    const QSize area = window->imageView()->size();
    // As an example, an area of 480 x 300 gives the factors 0.3 and 0.25 for 1600 x 1200. The
    // smaller one makes the picture 400 x 300, which fills the height.
    const double scale = std::min(area.width() / 1600.0, area.height() / 1200.0);
    const QSize expected(static_cast<int>(1600 * scale), static_cast<int>(1200 * scale));
    QCOMPARE(window->imageView()->image().size(), expected);
    QVERIFY(expected.width() == area.width() || expected.height() == area.height());
    QVERIFY(window->statusText().startsWith(QStringLiteral("元画像1600x1200(24bit)→保存対象画像")));
  }

  // The status line and the state of undo depend on the page as much as on the picture. One window
  // goes through the pages without and then with a picture, and both are read on each page.
  void pagesChangeTheStatusTextAndUndo() {
    auto window = makeWindow();
    showAndWait(*window);
    window->pages()->setCurrentIndex(1);
    QCOMPARE(window->statusText(), QStringLiteral("履歴はありません"));

    window->pages()->setCurrentIndex(0);
    services_.nextOpenFile = file("b.bmp");
    window->action(Command::acOpen)->trigger();
    QCOMPARE(services_.lastFilters.size(), 11);
    QCOMPARE(services_.lastFilters.front(),
             QStringLiteral("読み込み可能な画像 (*.png *.jpg *.jpe *.jpeg *.bmp *.mag *.gif *.webp "
                            "*.tif *.tiff *.heic *.heif *.hif *.avif)"));
    QCOMPARE(window->grpTab()->count(), 1);
    QVERIFY(!window->action(Command::acUndo)->isEnabled());

    window->pages()->setCurrentIndex(1);
    QCOMPARE(window->statusText(), QStringLiteral("画像情報60x40(24bit)"));
    // With one entry undo is off on the image page, where it needs an earlier display. Here it is
    // on, because on this page it restores the entry that is picked, and one entry is enough for
    // that.
    QVERIFY(window->action(Command::acUndo)->isEnabled());
    window->pages()->setCurrentIndex(2);
    QCOMPARE(window->statusText(), QString());
    QVERIFY(!window->action(Command::acUndo)->isEnabled());
  }

  void ctrlZStepsBackOnTheImagePageAndRestoresThePickOnTheHistoryPage() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    QAction* undo = window->action(Command::acUndo);
    QVERIFY(!undo->isEnabled());  // no display before the first
    QTest::keyClick(window.get(), Qt::Key_F);
    const int fitted = window->workspace().display().width();
    // The picture is 100 pixels wide and has grown, so the F key has changed the display. Without
    // that, the step back below would prove nothing.
    QVERIFY(fitted > 100);
    QVERIFY(undo->isEnabled());

    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window->imageView()->image().size(), QSize(100, 50));
    QCOMPARE(window->pages()->currentIndex(), 0);
    // Going back takes nothing out of the list. The fitted display stays in it as the newest
    // entry, which makes the second half of this test possible.
    QCOMPARE(window->historyTab()->count(), 2);
    QVERIFY(!undo->isEnabled());  // back at the oldest entry

    // On the history page it restores the entry picked there.
    window->pages()->setCurrentIndex(1);
    // Index 0 is the newest entry, the fitted picture, while the image page shows the older one.
    // Restoring the pick therefore has to bring the fitted width back.
    QCOMPARE(window->historyTab()->currentIndex(), 0);
    QVERIFY(undo->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window->workspace().display().width(), fitted);
    // Restoring an entry adds none: the list still holds the opening and the fit.
    QCOMPARE(window->historyTab()->count(), 2);
  }

  // A turn changes the original itself and not just the display, so undo has to bring both back.
  // If the original stayed at 50 x 100, the display would look right after Ctrl+Z but the next fit
  // would start from the portrait picture.
  void rCtrlZAndFShowThePictureTheWayItWas() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    QTest::keyClick(window.get(), Qt::Key_R);
    const KeptPicture& original = window->workspace().documents()[0].original;
    QCOMPARE(QSize(original.width(), original.height()), QSize(50, 100));
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(window->statusText().startsWith(QStringLiteral("元画像100x50(24bit)")));
    // The fit starts from the landscape original again.
    QTest::keyClick(window.get(), Qt::Key_F);
    const QSize area = window->imageView()->size();
    const double scale = std::min(area.width() / 100.0, area.height() / 50.0);
    QCOMPARE(window->imageView()->image().size(),
             QSize(static_cast<int>(100 * scale), static_cast<int>(50 * scale)));
    QVERIFY(window->statusText().startsWith(QStringLiteral("元画像100x50(24bit)")));
  }

  void theOpenDialogStartsBesideTheDocumentElseWhereTheLastFileCameFrom() {
    auto window = makeWindow();
    showAndWait(*window);
    const QString folder = QString::fromStdString(folder_->path().string());
    services_.nextOpenFile = file("a.bmp");
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(services_.openStart, QString());  // nothing opened yet: the dialog's own start
    // An empty answer cancels the dialog, so a.bmp stays the one document and its folder is what
    // the next dialog is expected to start in.
    services_.nextOpenFile.clear();
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(services_.openStart, folder);
    // A pasted picture has no folder: the last file's is taken.
    services_.clipboardChangedElsewhere(QImage(4, 4, QImage::Format_RGB32));
    window->action(Command::acPaste)->trigger();
    // The variable still holds the same folder from the dialog before. The marker makes sure that
    // the comparison below sees a value passed by the new dialog and not that old one.
    services_.openStart = QStringLiteral("not asked");
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(services_.openStart, folder);
  }

  void theOpenDialogRecordsHistoryEvenWhenCancelled() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    services_.nextOpenFile.clear();
    window->action(Command::acOpen)->trigger();
    // The first entry comes from the opening of a.bmp, the second from the cancelled dialog. The
    // entry is recorded for the command and does not depend on a file being chosen.
    QCOMPARE(window->historyTab()->count(), 2);
    QCOMPARE(window->historyTab()->tabText(1), QStringLiteral("1個前"));
    // A second file from the dialog becomes current.
    services_.nextOpenFile = file("b.bmp");
    window->action(Command::acOpen)->trigger();
    QCOMPARE(window->grpTab()->currentIndex(), 1);
  }

  void aReaderErrorIsShownAndTheProgramGoesOn() {
    auto window = makeWindow({file("a.bmp"), file("broken.bmp"), file("b.bmp")});
    showAndWait(*window);
    QVERIFY(batchRead(*window));
    // The broken file is passed over; one box names it after the batch,
    // saying what happened above the reader's message, the path behind it.
    QCOMPARE(services_.errors, QStringList{brokenBmpBox()});
    QCOMPARE(services_.errorDetails,
             QStringList{file("broken.bmp") + QStringLiteral(": ビットマップイメージが不正です")});
    // Two of the three files give a tab, and the broken one leaves no empty tab in their midst.
    // The opening from the dialog below then shows that the window still works after the error.
    QCOMPARE(window->grpTab()->count(), 2);
    QCOMPARE(window->historyTab()->count(), 1);
    QCOMPARE(services_.depth, 0);
    services_.nextOpenFile = file("b.bmp");
    window->action(Command::acOpen)->trigger();
    QCOMPARE(window->grpTab()->count(), 3);
  }

  void aFailingBatchShowsOneSummaryWithTheListBehindIt() {
    // Two bytes are too short for any bitmap header, so this file fails for the same reason as
    // broken.bmp. The summary can then give one reason for both.
    std::ofstream(folder_->file("cut.bmp")) << "BM";
    auto window = makeWindow({file("broken.bmp"), file("a.bmp"), file("cut.bmp")});
    showAndWait(*window);
    QVERIFY(batchRead(*window));
    // However many fail, one line says how many and why; the box's details
    // list each file.
    QCOMPARE(services_.errors,
             QStringList{QStringLiteral(
                 "2 個のファイルを開けませんでした（壊れているか途中で切れています）")});
    // The list follows the order in which the files were given, broken.bmp before cut.bmp,
    // although worker threads read them and may end in another order. Each line has the whole
    // path, which the summary above leaves out.
    QCOMPARE(services_.errorDetails,
             QStringList{file("broken.bmp") + QStringLiteral(": ビットマップイメージが不正です\n") +
                         file("cut.bmp") + QStringLiteral(": ビットマップイメージが不正です")});
    QCOMPARE(window->grpTab()->count(), 1);
    QCOMPARE(window->historyTab()->count(), 1);
    // An engine failure shows its own message, once, with nothing behind it.
    window->workspace().setPreviewSize(100000, 100000);
    // The size set above is the one the fit aims at: 100 x 50 grows by 1000, the smaller of the
    // factors 1000 and 2000, to 100000 x 50000 pixels. The engine refuses that, and the refusal is
    // the error wanted here.
    window->action(Command::acFitPreview)->trigger();
    QCOMPARE(services_.errors.size(), 2);
    QCOMPARE(
        services_.errors.back(),
        QStringLiteral("対象の画像サイズが大きすぎます。\r\n申し訳ありませんが縮小できません。"));
    QCOMPARE(services_.errorDetails.back(), QString());
    // The command records its entry even though the fit failed: the batch left one, and this makes
    // two.
    QCOMPARE(window->historyTab()->count(), 2);
  }

  void theErrorBoxKeepsTheDetailsBehindItsButton() {
    QtPlatformServices desktop;
    const auto shown = [&](const QString& details) {
      QString text, detailed;
      QMessageBox::Icon icon = QMessageBox::NoIcon;
      // errorBox does not return until its box is closed, so the box has to be looked at from
      // inside its own event loop. The timer is set before the call for that reason, and accept()
      // is what lets the call return.
      QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
          auto* box = qobject_cast<QMessageBox*>(widget);
          // The list of top-level widgets can hold other windows, and boxes that are not shown.
          // Just a visible message box is read and closed.
          if (box == nullptr || !box->isVisible()) continue;
          text = box->text();
          detailed = box->detailedText();
          icon = box->icon();
          box->accept();
        }
      });
      desktop.errorBox(nullptr, QStringLiteral("2 個のファイルを開けませんでした"), details);
      QCOMPARE(text, QStringLiteral("2 個のファイルを開けませんでした"));
      QCOMPARE(icon, QMessageBox::Critical);
      QCOMPARE(detailed, details);
    };
    shown(QStringLiteral("/a/x.png: one\n/a/y.png: two"));
    shown(QString());
  }

  // Follows one window from three tabs down to none. At each step the history count tells whether
  // the display changed: picking a tab and closing the current one are recorded, closing another
  // one is not.
  void tabsFollowTheUsersPicksAndCloseCommands() {
    auto window = makeWindow({file("a.bmp"), file("b.bmp"), file("photo.2.bmp")});
    showAndWait(*window);
    QVERIFY(batchRead(*window));
    QTabBar* tabs = window->grpTab();
    // A user's pick shows the document and records it.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(window->workspace().current(), 1);
    QCOMPARE(window->imageView()->image().size(), QSize(60, 40));
    QCOMPARE(window->historyTab()->count(), 2);

    // A middle click on a tab that is not current leaves the display.
    QTest::mouseClick(tabs, Qt::MiddleButton, {}, tabs->tabRect(2).center());
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->currentIndex(), 1);
    // The closed tab was not the one on show, so the count stays at 2. It goes to 3 below, when
    // Ctrl+W closes the current tab and another picture has to be shown.
    QCOMPARE(window->historyTab()->count(), 2);

    // Ctrl+W closes the current (last) tab; the new last one becomes current.
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(window->imageView()->image().size(), QSize(100, 50));
    QCOMPARE(window->historyTab()->count(), 3);

    window->action(Command::acCloseTab)->trigger();
    QCOMPARE(tabs->count(), 0);
    QVERIFY(window->imageView()->image().isNull());
    QVERIFY(!window->action(Command::acCloseTab)->isEnabled());
    QCOMPARE(window->statusText(), QString());
  }

  void theWheelOverTheTabStripsPicksNothing() {
    auto window = makeWindow({file("a.bmp"), file("b.bmp"), file("photo.2.bmp")});
    showAndWait(*window);
    QVERIFY(batchRead(*window));
    QTabBar* tabs = window->grpTab();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(window->historyTab()->count(), 2);
    // The notches do not cancel each other out. Starting from the middle tab, a strip that
    // followed them would go from 1 to 2, back to 1 and on to 0, and so end on another tab.
    for (const int delta : {-120, 120, 120}) turnWheel(tabs, tabs->tabRect(1).center(), delta);
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(window->workspace().current(), 1);
    QCOMPARE(window->historyTab()->count(), 2);

    window->pages()->setCurrentIndex(1);
    QTabBar* entries = window->historyTab();
    // Both notches go towards the later entries, as the first entry has none before it. There are
    // two entries here, so a strip that followed the wheel would have somewhere to go.
    for (const int delta : {-120, -120}) turnWheel(entries, entries->tabRect(0).center(), delta);
    QCOMPARE(entries->currentIndex(), 0);
    QCOMPARE(window->workspace().history().selected(), 0);
  }

  void aPictureLargerThanTheAreaIsPannedByDragAndWheel() {
    // A tall picture, red above and blue below, fitted to the area's width.
    Bitmap tall;
    tall.setPixelFormat(PixelFormat::Format24Bit);
    tall.setSize(100, 400);
    tall.canvas().fillRect(Rect{0, 0, 100, 200}, makeColour(200, 10, 10));
    tall.canvas().fillRect(Rect{0, 200, 100, 400}, makeColour(10, 10, 200));
    writeBmpFile(tall, folder_->file("tall.bmp"));
    auto window = makeWindow({file("tall.bmp")});
    showAndWait(*window);
    window->action(Command::acFitWidth)->trigger();
    ImageView* view = window->imageView();
    const QSize area = view->size();
    const int height = window->workspace().display().height();
    const int entries = window->historyTab()->count();
    QVERIFY(height > area.height());
    // The farthest the picture can be moved up, with its bottom edge at the area's. Fitted to a
    // width of 400 the 100 x 400 picture is 1600 high; in an area 300 high that leaves 1300.
    const int lowest = height - area.height();
    const auto topLeft = [&] { return QColor(view->grab().toImage().pixel(0, 0)); };
    QCOMPARE(view->pan(), QPoint(0, 0));
    QCOMPARE(topLeft(), QColor(200, 10, 10));

    // Dragging the picture up shows what lies below, up to its bottom edge.
    drag(view, QPoint(50, 200), QPoint(50, 120));
    QCOMPARE(view->pan(), QPoint(0, 80));
    // The drag goes far past the end and the pan is held at the limit. It also goes 40 pixels to
    // the side, which has no effect because the picture is exactly as wide as the area.
    drag(view, QPoint(50, 200), QPoint(90, -5000));
    QCOMPARE(view->pan(), QPoint(0, lowest));
    // The colours meet at half the height. Blue at the top left therefore shows that the painted
    // picture has moved by more than half, and not just the number that pan() gives.
    QCOMPARE(topLeft(), QColor(10, 10, 200));
    // A notch of the wheel turned away from the user scrolls back up.
    turnWheel(view, QPoint(50, 50), 120);
    // One notch scrolls by the system's number of lines, each of them 20 pixels. With 3 lines that
    // is 60 pixels less than the lowest position.
    QCOMPARE(view->pan(), QPoint(0, lowest - QApplication::wheelScrollLines() * 20));

    // The area, the fit and the history stay as they were.
    QCOMPARE(view->size(), area);
    QCOMPARE(window->workspace().display().height(), height);
    QCOMPARE(window->historyTab()->count(), entries);
    // A picture that fits is shown from its top-left again.
    window->action(Command::acFitPreview)->trigger();
    QCOMPARE(view->pan(), QPoint(0, 0));
  }

  void bareKeysAndZoomDriveTheFit() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    const QSize area = window->imageView()->size();
    QCOMPARE(window->workspace().display().width(), 100);  // never enlarged without zoom

    // The bare F key fits to the preview area, enlarging the small image.
    QTest::keyClick(window.get(), Qt::Key_F);
    const double scale = std::min(area.width() / 100.0, area.height() / 50.0);
    // The key enlarges although the zoom setting is off. That setting holds for the fits the
    // window makes by itself and not for this command.
    QCOMPARE(window->workspace().display().width(), static_cast<int>(100 * scale));
    QCOMPARE(window->historyTab()->count(), 2);

    // The settings check box and the command share the zoom setting.
    auto* zoomBox = window->findChild<QCheckBox*>(QStringLiteral("UseZoomMode"));
    zoomBox->setChecked(true);
    QVERIFY(window->action(Command::acZoomAccept)->isChecked());
    QVERIFY(window->workspace().options().zoom);
    window->action(Command::acZoomAccept)->trigger();
    // Checked in both directions: the box has just switched the action on, and now the action
    // switches the box off. Both have to end up on the one setting in the workspace's options.
    QVERIFY(!zoomBox->isChecked());
    QVERIFY(!window->workspace().options().zoom);
    // Switching the zoom off fits the picture again, this time without enlarging, so it is back at
    // its own width.
    QCOMPARE(window->workspace().display().width(), 100);
  }

  // The order of the keys matters. The two turns cancel each other and leave the picture at 100 x
  // 50, and the reduction to 256 colours comes before the one to two, as it is off once the
  // picture has no more than 256.
  void editingKeysTurnReduceAndConvert() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    QTest::keyClick(window.get(), Qt::Key_R);
    QCOMPARE(window->workspace().documents()[0].original.width(), 50);
    QCOMPARE(window->workspace().documents()[0].original.height(), 100);
    QCOMPARE(window->imageView()->image().size(), QSize(50, 100));
    QTest::keyClick(window.get(), Qt::Key_L);
    QCOMPARE(window->workspace().documents()[0].original.width(), 100);

    window->findChild<RadioGroup*>(QStringLiteral("ReduceColorMode"))->setItemIndex(2);
    QTest::keyClick(window.get(), Qt::Key_2);
    QCOMPARE(window->workspace().display().pixelFormat(), PixelFormat::Format8Bit);
    // A picture of 256 colours cannot be reduced to 256 again, but it can still be made
    // monochrome. Once it has two colours, the second command is off as well.
    QVERIFY(!window->action(Command::acDeColor)->isEnabled());
    QVERIFY(window->action(Command::acMonotone)->isEnabled());
    QCOMPARE(window->statusText(),
             QStringLiteral("元画像100x50(24bit)→保存対象画像100x50(8bit)100％"));
    QTest::keyClick(window.get(), Qt::Key_1);
    QCOMPARE(window->workspace().display().pixelFormat(), PixelFormat::Format1Bit);
    QVERIFY(!window->action(Command::acMonotone)->isEnabled());
    // Indexed images are painted through their palettes.
    const QImage shot = window->imageView()->grab().toImage();
    const QColor corner(shot.pixel(0, 0));
    // Which of the two colours it is depends on how the red was converted, and that is not the
    // matter here. Any other colour would mean that the palette was not used.
    QVERIFY(corner == QColor(Qt::black) || corner == QColor(Qt::white));
    // One entry for the opening and one each for R, L, 2 and 1. Choosing the reduction method on
    // the settings page adds none.
    QCOMPARE(window->historyTab()->count(), 5);
    QCOMPARE(services_.depth, 0);
  }

  // The same menu serves two purposes, and the argument of the rebuild says which: false makes its
  // items set the default mode, true makes them apply a mode once. The items carry the difference
  // in their tags.
  void theResampleModeMenuTagsGlobalAndTemporaryChanges() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    auto* group = window->findChild<RadioGroup*>(QStringLiteral("ResampleMode"));
    group->setItemIndex(2);

    window->rebuildResampleModePopup(false);
    QList<QAction*> items = window->resampleModePopup()->actions();
    QCOMPARE(items.size(), 5);
    QCOMPARE(items[1]->text(), QStringLiteral("&1 KVRA TypeA (Mitchell)"));
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(items[i]->data().toInt(), i);
      QCOMPARE(items[i]->isChecked(), i == 2);
    }
    window->rebuildResampleModePopup(true);
    items = window->resampleModePopup()->actions();
    QCOMPARE(items.size(), 5);
    QCOMPARE(items[0]->text(), QStringLiteral("&0 推奨設定 (Bi-Linear)"));
    // The tag holds the mode and the purpose together: 0 to 4 set the default, 5 to 9 stand for
    // the same five modes used once. The last item is mode 4 and so has the tag 9.
    QCOMPARE(items[4]->data().toInt(), 9);

    // A temporary choice leaves the default, a global one changes it.
    items[3]->trigger();
    // The triggered item has the tag 8, mode 3 for one time. The default set at the start, 2, is
    // still there, while the display made with the other mode has its own history entry.
    QCOMPARE(group->itemIndex(), 2);
    QCOMPARE(window->historyTab()->count(), 2);
    // The menu still holds the items for one-time use. It is filled again first, since the item
    // picked next has to carry the tag 4 and not 9.
    window->rebuildResampleModePopup(false);
    window->resampleModePopup()->actions()[4]->trigger();
    QCOMPARE(group->itemIndex(), 4);
    QCOMPARE(window->workspace().options().resampleMode, 4);
  }

  void theButtonFaceOpensTheMenuForATemporaryChange() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    QList<int> tags;
    // The menu runs its own loop: look at it from inside, then pick an item.
    QTimer::singleShot(50, this, [&] {
      auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // With no menu open there is nothing to read or pick, and the list of tags stays empty. The
      // comparison after the click then reports it.
      if (popup == nullptr) return;
      for (QAction* item : popup->actions()) tags << item->data().toInt();
      popup->actions().at(1)->trigger();
      popup->close();
    });
    // The point is near the top left of the button, on its face and away from the arrow at its
    // side. The click does not return until the menu is closed, so the timer had to be set before
    // it.
    QTest::mouseClick(window->tmpChange(), Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(tags, QList<int>({5, 6, 7, 8, 9}));
    // The item picked from the menu has the tag 6, which is mode 1 for one time, so the default
    // stays at 0 and the history gains the new display.
    QCOMPARE(window->findChild<RadioGroup*>(QStringLiteral("ResampleMode"))->itemIndex(), 0);
    QCOMPARE(window->historyTab()->count(), 2);
    // The mark is cleared: the next showing from the arrow is global.
    window->resampleModePopup()->popup(QPoint(0, 0));
    // The second item has the tag 1 again and not 6: a menu opened in any way but by the button's
    // face sets the default.
    QCOMPARE(window->resampleModePopup()->actions().at(1)->data().toInt(), 1);
    window->resampleModePopup()->close();
  }

  void resizingReFitsOnceTheSizeSettles() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    window->findChild<QCheckBox*>(QStringLiteral("UseZoomMode"))->setChecked(true);
    const int entries = window->historyTab()->count();
    // Asks the image view for its size at each call and not once. It can so serve both before the
    // resize and in the repeated comparison after it.
    const auto fitted = [&] {
      const QSize area = window->imageView()->size();
      return static_cast<int>(100 * std::min(area.width() / 100.0, area.height() / 50.0));
    };
    const int before = window->workspace().display().width();
    QCOMPARE(before, fitted());
    window->resize(760, 600);
    // The new fit is made some time after the resize, when no further change of size follows. Both
    // sides of the comparison are worked out again at each try, so it holds once the display has
    // caught up with the area.
    QTRY_COMPARE(window->workspace().display().width(), fitted());
    // The comparison above might be met before the area has grown at all. This one makes sure that
    // the picture really became larger.
    QVERIFY(window->workspace().display().width() > before);
    QCOMPARE(window->historyTab()->count(), entries);  // a window command records nothing
    // The preview area cannot be dragged below 240 x 32.
    QCOMPARE(window->minimumWidth(), window->width() - window->imageView()->width() + 240);
    // The window's size less the view's is what the bars, tabs and margins take. The smallest
    // window is that amount plus the smallest area, here 32 pixels high.
    QCOMPARE(window->minimumHeight(), window->height() - window->imageView()->height() + 32);
  }

  void helpHomePageAndAboutGoThroughTheShellAndBoxes() {
    auto window = makeWindow();
    window->action(Command::acHelp)->trigger();
    window->action(Command::acMyWeb)->trigger();
    // Both calls are in one list, so their order is compared along with what was opened. The
    // recording shell starts nothing.
    QCOMPARE(services_.shell, QStringList({file("pixmend.pdf"), QString::fromUtf8(kHomePageUrl)}));
    window->action(Command::acVersionInfo)->trigger();
    QCOMPARE(services_.about.size(), 1);
    const QStringList lines = services_.about.front().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].contains(QStringLiteral("Pixmend")));
    QCOMPARE(lines[1], QStringLiteral("FileVersion : " PIXMEND_VERSION));
    // Behind the box's details: the notices of the libraries the program links.
    const QString notices = services_.aboutDetails.front();
    QVERIFY(notices.startsWith(QStringLiteral("■ Qt 6\n")));
    // The expected text is built by the same two functions in this very process. The comparison
    // therefore follows the libraries that the test program is linked with and needs no list of
    // its own.
    QCOMPARE(notices, QString::fromStdString(licenceNoticeText(linkedSharedObjects())));
  }

  void titleNamesTheCurrentDocument() {
    auto window = makeWindow({file("a.bmp"), file("photo.2.bmp")});
    showAndWait(*window);
    QVERIFY(batchRead(*window));
    QCOMPARE(window->windowTitle(), QStringLiteral("a.bmp - Pixmend"));
    QTabBar* tabs = window->grpTab();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(window->windowTitle(), QStringLiteral("photo.2.bmp - Pixmend"));
    window->action(Command::acCloseTab)->trigger();
    window->action(Command::acCloseTab)->trigger();
    QCOMPARE(window->windowTitle(), QStringLiteral("Pixmend"));
  }

  void qtsOwnDialogsAndButtonsSpeakJapanese() {
    // The standard buttons of every message box and dialog, and the file dialog's labels.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    QFileDialog dialog;
    // Qt's own dialog is made of widgets that can be searched for their texts. A native one
    // belongs to the desktop and would have no such children.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
      texts << button->text();
    }
    // The button may or may not have a letter marked for the keyboard, and both forms count as
    // translated. The message lists every text found, so a failure shows what was there instead.
    QVERIFY2(texts.contains(QStringLiteral("保存(&S)")) || texts.contains(QStringLiteral("保存")),
             qPrintable(texts.join(QLatin1Char(','))));
  }

  void theArrowKeysStepThroughTheFolderOnlyFromTheImage() {
    writeBmp(folder_->file("c.bmp"), 20, 20, makeColour(9, 9, 9));
    auto window = makeWindow({file("b.bmp"), file("photo.2.bmp")});
    showAndWait(*window);
    QVERIFY(batchRead(*window));
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTabBar* tabs = window->grpTab();
    // The folder in name order: a, b, broken, c, photo.2 (broken.bmp fails to read).
    QCOMPARE(window->imageView(), QApplication::focusWidget());
    const int entries = window->historyTab()->count();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(window->windowTitle(), QStringLiteral("a.bmp - Pixmend"));
    // The step shows the other file in the same tab instead of adding one: still two tabs, and the
    // first one now carries the new name.
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("a"));
    // Each step to another picture is a display of its own and is recorded. Undo can so lead back
    // through the folder.
    QCOMPARE(window->historyTab()->count(), entries + 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(window->windowTitle(), QStringLiteral("b.bmp - Pixmend"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(services_.errors.size(), 1);  // broken.bmp
    // The picture stays but the place in the folder has moved on to broken.bmp. That is why the
    // next Right gives c.bmp: counted from b.bmp it would try the broken file again and never get
    // past it.
    QCOMPARE(window->windowTitle(), QStringLiteral("b.bmp - Pixmend"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(window->windowTitle(), QStringLiteral("c.bmp - Pixmend"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    QCOMPARE(services_.errors.size(), 2);  // broken.bmp again, from the other side
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    // Two keys were needed to get from c.bmp back to b.bmp, because the broken file between them
    // takes one and gives just its error.
    QCOMPARE(window->windowTitle(), QStringLiteral("b.bmp - Pixmend"));

    // The tab strip keeps its arrows: Right picks the next tab.
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Right);
    // The key has picked the second tab and has not changed the picture in the first, which still
    // is b.bmp from the last step. The same key so has two meanings, depending on the widget that
    // has the focus.
    QCOMPARE(window->workspace().current(), 1);
    QCOMPARE(window->windowTitle(), QStringLiteral("photo.2.bmp - Pixmend"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("b"));

    // So does the quality slider on the settings page.
    window->pages()->setCurrentIndex(static_cast<int>(Page::Settings));
    auto* bar = window->findChild<QSlider*>(QStringLiteral("CompressionQualityBar"));
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Right);
    // The slider has moved by one from its default of 75, and the title below shows that the
    // picture did not change.
    QCOMPARE(bar->value(), 76);
    QCOMPARE(window->windowTitle(), QStringLiteral("photo.2.bmp - Pixmend"));
    // Back on the image page the image has the keys again.
    window->pages()->setCurrentIndex(static_cast<int>(Page::Image));
    // The page gives the focus to the image by itself. If it stayed on the slider or the tabs, the
    // arrow keys would not step through the folder after a visit to the settings.
    QCOMPARE(QApplication::focusWidget(), window->imageView());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(window->windowTitle(), QStringLiteral("a.bmp - Pixmend"));  // wrapped
  }

  void f11FillsTheScreenAndEscGivesTheWindowBack() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    const QSize before = window->size();
    QTest::keyClick(window.get(), Qt::Key_F11);
    // The window system answers the request later, so the state is waited for here and again after
    // Esc.
    QTRY_VERIFY(window->isFullScreen());
    QVERIFY(window->action(Command::acFullScreen)->isChecked());
    // The preview area follows the new size.
    QTRY_COMPARE(window->workspace().previewWidth(), window->imageView()->width());
    // The view alone is now wider than the whole window was, less 40 pixels. A window that had
    // merely been marked as full screen would not pass.
    QVERIFY(window->imageView()->width() > before.width() - 40);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!window->isFullScreen());
    QVERIFY(!window->action(Command::acFullScreen)->isChecked());
    QTRY_COMPARE(window->size(), before);
    // Waits until the workspace has followed the window back to its old size, so that nothing is
    // still under way when Esc is sent once more.
    QTRY_COMPARE(window->workspace().previewWidth(), window->imageView()->width());
    // Esc in a window that is not full screen does nothing.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(!window->isFullScreen());
  }

  void theOpenDialogTakesSeveralFilesAndShowsTheFirst() {
    auto window = makeWindow();
    showAndWait(*window);
    services_.nextOpenFiles = {file("b.bmp"), file("a.bmp")};
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    QVERIFY(batchRead(*window));
    QCOMPARE(window->grpTab()->count(), 2);
    // The order of the choice counts and not that of the names: b.bmp was given first, so it is
    // the first tab and the one on show.
    QCOMPARE(window->workspace().current(), 0);
    QCOMPARE(window->windowTitle(), QStringLiteral("b.bmp - Pixmend"));
    QCOMPARE(window->historyTab()->count(), 1);
  }

  void ctrlSSavesStartingBesideTheDocumentThenWhereTheLastSaveWent() {
    auto window = makeWindow({file("photo.2.bmp")});
    showAndWait(*window);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    // Just the last extension is replaced, so photo.2.bmp becomes photo.2.png and the dot within
    // the name stays. The dialog was cancelled, so this folder does not yet count as the place of
    // a save.
    QCOMPARE(services_.saveStart, file("photo.2.png"));
    std::filesystem::create_directory(folder_->file("out"));
    services_.nextSaveFile = file("out/copy.png");
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(fileExists(folder_->file("out/copy.png")));
    // The next image, pasted or not, starts where the last save went.
    services_.clipboard = QImage(4, 4, QImage::Format_RGB32);
    // The clipboard was set directly, without the notice a real change would send. Paste was off
    // until this call, and triggering a disabled action does nothing.
    window->updateActions();
    window->action(Command::acPaste)->trigger();
    services_.nextSaveFile.clear();
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    // Put together from three sources: the folder of the last save, the name of the pasted
    // document, and the extension of the format the dialog offers.
    QCOMPARE(services_.saveStart, file("out/Clip.png"));
  }

  void settingsAreWrittenOnCloseAndRestoredAtTheNextStart() {
    const QString ini = file("pixmend.ini");
    {
      // The inner block ends the window's life before the file is read, so nothing can be written
      // to it while it is compared.
      auto window = makeWindow({}, ini);
      showAndWait(*window);
      window->close();
    }
    const std::string written = readText(ini.toStdString());
    // The whole text is compared, with the order of the keys. A new setting has to be added to
    // this text at its place, with the value it has by default.
    QCOMPARE(QString::fromStdString(written),
             QStringLiteral(
                 "[MainForm]\nMainFormTop=0\nMainFormLeft=0\nMainFormheight=440\n"
                 "MainFormwidth=560\nUseProgressiveEncoding=0\n"
                 "CompressionQualityValue=75\nResampleMode=0\nUseZoomMode=0\n"
                 "ReduceColorMode=0\nResampleReductionOnly=0\nHistoryMax=100\n"
                 "UseExifOrientation=1\nSaveColorMode=0\nSaveMetadataMode=0\n"
                 "TransparentBackgroundColor=16777215\nTransparencyDisplay=0\nMemoryLimit=0\n"));

    // A file that holds another section, numbers in two hexadecimal notations, a width that is no
    // number and two indices outside their lists. The block below shows what the window makes of
    // each.
    std::ofstream(ini.toStdString())
        << "[PMPreviewSize]\nPreviewWidth=320\n\n[MainForm]\nMainFormTop=$10\nMainFormLeft=0x20\n"
           "MainFormheight=500\nMainFormwidth=abc\nResampleMode=7\nUseZoomMode=1\n"
           "ReduceColorMode=-5\nCompressionQualityValue=40\nHistoryMax=12\n"
           "ResampleReductionOnly=1\nUseExifOrientation=0\n";
    {
      auto window = makeWindow({}, ini);
      // Both notations are read: $10 is 16 for the top and 0x20 is 32 for the left. The window has
      // not been shown, so the settings are applied while it is built.
      QCOMPARE(window->pos(), QPoint(0x20, 0x10));
      QCOMPARE(window->size(), QSize(560, 500));  // a width that does not parse stays
      // Indices that name no item read as the first.
      QCOMPARE(window->findChild<RadioGroup*>(QStringLiteral("ResampleMode"))->itemIndex(), 0);
      QCOMPARE(window->findChild<RadioGroup*>(QStringLiteral("ReduceColorMode"))->itemIndex(), 0);
      QVERIFY(window->action(Command::acZoomAccept)->isChecked());
      QVERIFY(window->workspace().options().zoom);
      QCOMPARE(window->workspace().options().resampleMode, 0);
      QCOMPARE(window->workspace().options().historyMax, 12);
      QVERIFY(window->workspace().options().reduceOriginal);
      QCOMPARE(window->findChild<QSlider*>(QStringLiteral("CompressionQualityBar"))->value(), 40);
      QCOMPARE(window->workspace().options().jpegQuality, 40);
      QVERIFY(!window->workspace().options().autoOrient);
      window->close();
    }
    // Other sections survive the main window's save.
    const std::string again = readText(ini.toStdString());
    QVERIFY(again.find("[PMPreviewSize]\nPreviewWidth=320\n") != std::string::npos);
    // The indices 7 and -5 are not kept: the file now has the 0 that was in use. A setting that
    // names no item is so put right by the next save.
    QVERIFY(again.find("ResampleMode=0\n") != std::string::npos);
    QVERIFY(again.find("ReduceColorMode=0\n") != std::string::npos);
    QVERIFY(services_.plain.isEmpty());
  }

  void aMemoryBudgetForTheRunTakesThePlaceOfTheStoredLimit() {
    const QString ini = file("pixmend.ini");
    std::ofstream(ini.toStdString()) << "[MainForm]\nMemoryLimit=2048\n";
    // Built by hand and not by makeWindow(), which has no argument for the budget.
    MainFormOptions options;
    options.settingsPath = ini;
    options.helpPath = file("pixmend.pdf");
    options.services = &services_;
    options.memoryBudget = std::size_t{300} << 20;
    {
      MainForm window(std::move(options));
      // The two values stay apart: memoryLimit is what the file says, in mebibytes, and
      // memoryBudget() is what counts for this run, in bytes. 300 shifted by 20 bits is
      // 314,572,800. Were the budget written into memoryLimit, closing the window would store 300
      // in place of 2048.
      QCOMPARE(window.workspace().options().memoryLimit, 2048);
      QCOMPARE(window.workspace().options().memoryBudget(), std::size_t{300} << 20);
      showAndWait(window);
      window.close();
    }
    // The window wrote its settings on closing, the stored limit as it was.
    const std::string written = readText(ini.toStdString());
    // Checked first because the file held the limit before the window was made. The new key proves
    // that the file was written again, and so that the limit below comes from the window.
    QVERIFY(written.find("\nMainFormTop=") != std::string::npos);
    QVERIFY(written.find("\nMemoryLimit=2048\n") != std::string::npos);
    auto window = makeWindow({}, ini);
    // This window was given no budget, so the stored limit counts again: 2048 mebibytes, as bytes.
    QCOMPARE(window->workspace().options().memoryBudget(), std::size_t{2048} << 20);
  }

  void aFailedSaveIsReportedAndTheWindowStillCloses() {
    // The settings file's folder would have to be made inside a plain file.
    std::ofstream(folder_->file("plain")) << "x";
    const QString ini = file("plain/pixmend.ini");
    auto window = makeWindow({}, ini);
    showAndWait(*window);
    // The window has to close although its settings cannot be saved. Otherwise a user with a
    // read-only settings folder could not leave the program.
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
    // One message and not two: the settings file did not exist at the start either, and reading it
    // then gave no complaint.
    QCOMPARE(services_.plain, QStringList{QStringLiteral("Can not save to IniFile")});
    // The folder cannot be made where a plain file stands.
    QCOMPARE(services_.errors,
             QStringList{file("plain") + QStringLiteral(": ") +
                         QString::fromStdString(
                             std::make_error_code(std::errc::not_a_directory).message())});
  }

  void saveForcesTheExtensionAndAsksBeforeReplacingAnotherFile() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    QCOMPARE(window->action(Command::acSave)->text(), QStringLiteral("画像を保存(&A)..."));
    // Cancelled: nothing written, no question.
    window->action(Command::acSave)->trigger();
    QCOMPARE(services_.lastFilters,
             (QStringList{QStringLiteral("Portable Network Graphics (*.png)"),
                          QStringLiteral("JPEG イメージファイル (*.jpg)"),
                          QStringLiteral("ビットマップ (*.bmp)"),
                          QStringLiteral("GIF compatible RLE compression (*.gif)"),
                          QStringLiteral("WebP イメージファイル (*.webp)")}));
    QCOMPARE(services_.lastSuffix, QStringLiteral("png"));
    QCOMPARE(services_.shownSaveFilter, 1);

    // PNG chosen for a name typed without a save format's extension:
    // out.png is written.
    services_.nextSaveFile = file("out.txt");
    window->action(Command::acSave)->trigger();
    QVERIFY(fileExists(folder_->file("out.png")));
    QVERIFY(!fileExists(folder_->file("out.txt")));
    // out.png is a new name, so there is nothing to ask. A question is due when the name after the
    // change of extension belongs to a file that is already there.
    QVERIFY(services_.questions.isEmpty());

    // JPEG for the name b.txt when b.jpg exists: asked once more; Cancel
    // keeps b.jpg as it was, OK replaces it.
    std::ofstream(folder_->file("b.jpg")) << "keep";
    services_.nextSaveFile = file("b.txt");
    // Filters are counted from 1 in the order of the list compared above, so 2 is JPEG.
    services_.nextSaveFilter = 2;
    services_.answerOk = false;
    window->action(Command::acSave)->trigger();
    QCOMPARE(services_.questions.size(), 1);
    QVERIFY(services_.questions.front().contains(file("b.jpg")));
    // Four bytes are the word written above. The refused save has neither replaced nor emptied the
    // file.
    QCOMPARE(std::filesystem::file_size(folder_->file("b.jpg")), std::uintmax_t{4});
    services_.answerOk = true;
    window->action(Command::acSave)->trigger();
    QCOMPARE(services_.questions.size(), 2);
    Bitmap back;
    // The file is read back as a picture, since its mere presence would prove nothing: a file of
    // that name was there before.
    readImage(folder_->file("b.jpg"), back);
    QCOMPARE(back.width(), 100);
    // The dialog opens on the filter chosen last.
    services_.nextSaveFilter = 0;
    services_.nextSaveFile.clear();
    window->action(Command::acSave)->trigger();
    // The dialog was cancelled this time, so the 2 is remembered from the JPEG save and not from a
    // choice made now.
    QCOMPARE(services_.shownSaveFilter, 2);
    QVERIFY(services_.errors.isEmpty());
    QCOMPARE(services_.depth, 0);
  }

  void aFailingWriterIsReportedAndTheOldFileKept() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    // A folder cannot be replaced by the file.
    std::filesystem::create_directory(folder_->file("taken.png"));
    services_.nextSaveFile = file("taken.png");
    window->action(Command::acSave)->trigger();
    QCOMPARE(services_.errors,
             QStringList{QStringLiteral("「taken.png」を保存できませんでした。\nファイル ") +
                         file("taken.png") + QStringLiteral(" に書き込めません")});
    QVERIFY(std::filesystem::is_directory(folder_->file("taken.png")));
    for (const auto& entry : std::filesystem::directory_iterator(folder_->path())) {
      // Names that begin like this are the files a writer works on before they take the place of
      // the target. A failed save has to remove its own, or they would gather beside the user's
      // pictures.
      QVERIFY(!entry.path().filename().string().starts_with(".pixmend-"));
    }
    QCOMPARE(services_.depth, 0);
    QCOMPARE(window->historyTab()->count(), 1);
  }

  void copyCutAndPasteGoThroughTheClipboard() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    QVERIFY(!window->action(Command::acPaste)->isEnabled());
    window->action(Command::acCopy)->trigger();
    QCOMPARE(services_.clipboard.size(), QSize(100, 50));
    QCOMPARE(services_.clipboard.pixelColor(3, 3), QColor(200, 10, 10));
    // The window's own copy switches Paste on at once, as a change made by another program does.
    QVERIFY(window->action(Command::acPaste)->isEnabled());

    // An indexed display goes with its palette; cut closes the document.
    window->action(Command::acMonotone)->trigger();
    window->action(Command::acCut)->trigger();
    // The picture is offered in the depth it is shown in, one bit, with its two colours as the
    // table. Without the table the receiver could not tell which colours the bits stand for.
    QCOMPARE(services_.clipboard.format(), QImage::Format_Mono);
    QCOMPARE(services_.clipboard.colorTable().size(), 2);
    QCOMPARE(window->grpTab()->count(), 0);
    QVERIFY(window->workspace().display().isEmpty());

    const int entries = window->historyTab()->count();
    window->action(Command::acPaste)->trigger();
    QCOMPARE(window->grpTab()->count(), 1);
    QCOMPARE(window->grpTab()->tabText(0), QStringLiteral("Clip"));
    // The one-bit picture from the clipboard comes back as a 24-bit original. Size and content go
    // through the clipboard, the indexed format does not stay.
    QVERIFY(window->statusText().startsWith(QStringLiteral("元画像100x50(24bit)")));
    QCOMPARE(window->historyTab()->count(), entries + 1);
    QVERIFY(services_.errors.isEmpty());
  }

  void aPastedPictureKeepsItsAlphaAndAnOpaqueOneIs24Bit() {
    auto window = makeWindow();
    showAndWait(*window);
    const int alphas[] = {255, 200, 128, 1, 0};
    // This format keeps the colours apart from the alpha. With colours multiplied by their alpha,
    // those of the pixels with alpha 1 and 0 would be lost before the paste, and the comparison
    // below could not be exact.
    QImage image(5, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 5; ++x) image.setPixel(x, 0, qRgba(200, 100, 30, alphas[x]));
    services_.clipboardChangedElsewhere(image);
    window->action(Command::acPaste)->trigger();
    QCOMPARE(window->statusText(), QStringLiteral("元画像5x1(32bit)→保存対象画像5x1(32bit)100％"));
    const Bitmap& pasted = window->workspace().documents()[0].original.picture();
    for (int x = 0; x < 5; ++x) {
      // Straight alpha: the colour as it was, whatever its alpha.
      QCOMPARE(pasted.pixel(x, 0), makeColour(200, 100, 30));
      QCOMPARE(pasted.alphaAt(x, 0), alphas[x]);
    }
    // Alpha of 255 everywhere pays nothing: the picture is 24-bit.
    image.fill(qRgba(10, 20, 30, 255));
    services_.clipboardChangedElsewhere(image);
    window->action(Command::acPaste)->trigger();
    // The second document, as the first paste is still open. Both came from images of the same
    // format, so the difference in depth is due to the alpha values alone.
    QCOMPARE(window->workspace().documents()[1].original.pixelFormat(), PixelFormat::Format24Bit);
    QCOMPARE(window->workspace().documents()[1].original.picture().pixel(4, 0),
             makeColour(10, 20, 30));
  }

  void pasteTakesAlphaFromThePngDataAndCopyOffersIt() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    // Copy offers the picture as PNG data too, the same pixels.
    window->action(Command::acCopy)->trigger();
    QVERIFY(!services_.clipboardPngData.isEmpty());
    // Qt reads what the program has written. A mistake that the program's own writer and reader
    // have in common would not show if both sides were its own.
    const QImage png = QImage::fromData(services_.clipboardPngData, "PNG");
    QCOMPARE(png.size(), QSize(100, 50));
    QCOMPARE(png.pixelColor(3, 3), QColor(200, 10, 10));

    // Opaque PNG data beside the image: the image is pasted, as it always was.
    Bitmap green;
    green.setPixelFormat(PixelFormat::Format24Bit);
    green.setSize(3, 2);
    green.canvas().fillRect(Rect{0, 0, 3, 2}, makeColour(10, 200, 10));
    writeImage(green, folder_->file("green.png"), kImagePng);
    QImage blue(7, 7, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    // The two offers differ in size and colour, a blue 7 x 7 image and a green 3 x 2 PNG. A width
    // of 7 and blue at (6, 6) tell which of them was pasted.
    services_.clipboardChangedElsewhere(blue, fileBytes("green.png"));
    window->action(Command::acPaste)->trigger();
    QCOMPARE(window->workspace().display().width(), 7);
    QCOMPARE(window->workspace().display().pixel(6, 6), makeColour(0, 0, 255));
    // Data that does not read leaves the image too.
    services_.clipboardChangedElsewhere(blue, QByteArrayLiteral("\x89PNG but no picture"));
    window->action(Command::acPaste)->trigger();
    QCOMPARE(window->workspace().display().width(), 7);
    // PNG data that cannot be read is passed over in silence, since the image beside it can still
    // be pasted.
    QVERIFY(services_.errors.isEmpty());

    // PNG data with alpha is read by the program's own reader.
    const std::string rgba = testDataPath("png/pngsuite/basn6a08.png");
    const Bitmap expected = readPngFile(rgba);
    // Makes sure that the test file is of the right kind. Without alpha the paste would take the
    // blue image instead, and the comparison below would fail for a reason that is hard to see.
    QVERIFY(carriesAlpha(expected));
    QFile rgbaFile(QString::fromStdString(rgba));
    QVERIFY(rgbaFile.open(QIODevice::ReadOnly));
    services_.clipboardChangedElsewhere(blue, rgbaFile.readAll());
    window->action(Command::acPaste)->trigger();
    QCOMPARE(rgbaPixels(window->workspace().documents().back().original.picture()),
             rgbaPixels(expected));
  }

  void theTransparencySettingsReachTheViewsAndTheSettingsFile() {
    const QString ini = file("pixmend.ini");
    std::ofstream(ini.toStdString())
        << "[MainForm]\nTransparentBackgroundColor=255\nTransparencyDisplay=2\n";
    auto window = makeWindow({}, ini);
    showAndWait(*window);
    // The number in the file has red in its lowest byte, so 255 is full red with no green and no
    // blue.
    QCOMPARE(window->workspace().options().transparentBackground, makeColour(255, 0, 0));
    QCOMPARE(window->workspace().options().transparencyDisplay, 2);
    QVERIFY(window->imageView()->backdrop() == TransparencyBackdrop::Black);
    QVERIFY(window->historyImage()->backdrop() == TransparencyBackdrop::Black);
    // The page's control changes the backdrop of both views at once.
    window->findChild<RadioGroup*>(QStringLiteral("TransparencyDisplay"))->setItemIndex(1);
    QVERIFY(window->imageView()->backdrop() == TransparencyBackdrop::White);
    QVERIFY(window->historyImage()->backdrop() == TransparencyBackdrop::White);
    window->close();
    const std::string written = readText(ini.toStdString());
    // The colour was not touched and is written as it was read; the display setting has the new
    // value 1 in place of the 2 the file began with.
    QVERIFY(written.find("TransparentBackgroundColor=255\nTransparencyDisplay=1\n") !=
            std::string::npos);
  }

  void tabsOfTheSameNameShowTheirExtensionsAndThePathAsToolTip() {
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::gray);
    QVERIFY(png.save(file("a.png")));
    auto window = makeWindow({file("a.bmp"), file("a.png"), file("b.bmp")});
    showAndWait(*window);
    QVERIFY(batchRead(*window));
    services_.clipboardChangedElsewhere(QImage(4, 4, QImage::Format_RGB32));
    window->action(Command::acPaste)->trigger();
    QTabBar* tabs = window->grpTab();
    const QStringList texts{"a.bmp", "a.png", "b", "Clip"};
    // The pasted picture comes from no file, so its tool tip is empty.
    const QStringList toolTips{file("a.bmp"), file("a.png"), file("b.bmp"), QString()};
    QCOMPARE(tabs->count(), 4);
    for (int i = 0; i < tabs->count(); ++i) {
      QCOMPARE(tabs->tabText(i), texts[i]);
      QCOMPARE(tabs->tabToolTip(i), toolTips[i]);
    }
    // Once the name is the only one of its kind the extension goes.
    QTest::mouseClick(tabs, Qt::MiddleButton, {}, tabs->tabRect(1).center());
    QCOMPARE(tabs->tabText(0), QStringLiteral("a"));
    // The tabs behind the closed one have moved up by one, so index 1 is now b.bmp. The tool tip
    // has to move with its tab.
    QCOMPARE(tabs->tabToolTip(1), file("b.bmp"));
  }

  void droppedFilesOpenWithTheFirstShown() {
    auto window = makeWindow({file("a.bmp")});
    showAndWait(*window);
    // Drags the files in and drops them on the window; true when both were accepted.
    const auto drop = [&window](const QList<QUrl>& urls) {
      // The data lives until the end of this lambda, but the files open later. The window
      // therefore has to take the paths out of it during the drop and cannot go back to it.
      QMimeData data;
      data.setUrls(urls);
      const QPoint centre = window->rect().center();
      // The enter event goes first, as in a real drag, where a widget that refuses it is not
      // offered the drop.
      QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(window.get(), &enter);
      QDropEvent dropped(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(window.get(), &dropped);
      return enter.isAccepted() && dropped.isAccepted();
    };
    // The third item is the folder itself and not a picture. It may be dropped along with the
    // others but adds no tab: one tab becomes three and not more.
    QVERIFY(drop({QUrl::fromLocalFile(file("b.bmp")), QUrl::fromLocalFile(file("photo.2.bmp")),
                  QUrl::fromLocalFile(QString::fromStdString(folder_->path().string()))}));
    // The drop is over before any file is read, so the window repaints the
    // spot the drag image leaves before the batch opens.
    QCOMPARE(window->grpTab()->count(), 1);
    QTRY_COMPARE(window->grpTab()->count(), 3);
    QCOMPARE(window->grpTab()->currentIndex(), 1);
    QCOMPARE(window->grpTab()->tabText(1), QStringLiteral("b"));
    // One entry for the picture opened at the start and one for the whole drop, however many files
    // it held.
    QCOMPARE(window->historyTab()->count(), 2);

    // Nor does the error box about a file that fails come up inside the drop.
    QVERIFY(drop({QUrl::fromLocalFile(file("broken.bmp")), QUrl::fromLocalFile(file("a.bmp"))}));
    QVERIFY(services_.errors.isEmpty());
    QTRY_COMPARE(services_.errors, QStringList{brokenBmpBox()});
    // The broken file adds nothing and a.bmp adds a tab, although it is open already: a file
    // opened twice gives two documents.
    QCOMPARE(window->grpTab()->count(), 4);
  }

  void theFolderCommandOpensEveryImageOfTheFolder() {
    auto window = makeWindow();
    showAndWait(*window);
    window->action(Command::acFolderOpen)->trigger();  // cancelled
    QCOMPARE(window->historyTab()->count(), 0);
    // The first reading is to be without errors, so the broken file goes. It is put back below for
    // the second one.
    std::filesystem::remove(folder_->file("broken.bmp"));
    std::ofstream(folder_->file("notes.txt")) << "text";
    services_.nextFolder = QString::fromStdString(folder_->path().string());
    window->action(Command::acFolderOpen)->trigger();
    QVERIFY(batchRead(*window));
    // The three good bitmaps. The text file beside them is not tried at all, as the empty list of
    // errors shows.
    QCOMPARE(window->grpTab()->count(), 3);
    QCOMPARE(window->historyTab()->count(), 1);
    QVERIFY(!window->workspace().display().isEmpty());
    QVERIFY(services_.errors.isEmpty());
    // A broken file is passed over: the others open, the batch records its
    // entry and one box names the file.
    std::ofstream(folder_->file("broken.bmp")) << "BM not really a bitmap";
    window->action(Command::acFolderOpen)->trigger();
    QVERIFY(batchRead(*window));
    QCOMPARE(services_.errors, QStringList{brokenBmpBox()});
    // The second reading adds the same three pictures again to those that are open, and one
    // history entry for the batch.
    QCOMPARE(window->grpTab()->count(), 6);
    QCOMPARE(window->historyTab()->count(), 2);
  }
  void anUnreadableSettingsFileIsReportedAndTheDefaultsStay() {
    const QString ini = file("folder.ini");
    std::filesystem::create_directory(ini.toStdString());
    auto window = makeWindow({}, ini);
    // The window has not been shown: the file is read while it is built, and the failure is
    // reported right then. A folder stands where the file should be, so the path exists but cannot
    // be read.
    QCOMPARE(services_.plain, QStringList{QStringLiteral("Can not load from IniFile")});
    QCOMPARE(services_.errors.size(), 1);
    QCOMPARE(window->findChild<RadioGroup*>(QStringLiteral("ResampleMode"))->itemIndex(), 0);
  }
};

// The application object has to exist before this is called, as the tests create widgets. All
// classes get the same arguments. A failure in one does not stop the next: the numbers are added
// up, and the sum, 0 when all is well, becomes the exit code of the program.
int runUiTests(int argc, char** argv) {
  MainFormTest mainForm;
  int failures = QTest::qExec(&mainForm, argc, argv);
  failures += runSizeDialogTests(argc, argv);
  failures += runSettingsPageTests(argc, argv);
  failures += runClipboardTests(argc, argv);
  failures += runImageViewTests(argc, argv);
  failures += runCropTests(argc, argv);
  failures += runAnimationPlayTests(argc, argv);
  failures += runShareDialogTests(argc, argv);
  failures += runPrintImageTests(argc, argv);
  failures += runLicenceNoticesTests(argc, argv);
  failures += runBackgroundOpeningTests(argc, argv);
  failures += runBitmapImageTests(argc, argv);
  failures += runScreenColoursTests(argc, argv);
  return failures;
}

}  // namespace pixmend::test

#include "main_form_test.moc"
