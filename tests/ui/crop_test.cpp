// Cropping from the window: a selection drawn on the image view, its aspect,
// Enter and Esc, and the pan a plain drag still does.
#include "imageops/crop.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "formats/bmp/bmp_writer.h"
#include "gui_tests.h"
#include "recording_services.h"
#include "support/test_support.h"
#include "ui/image_view.h"
#include "ui/main_form.h"

namespace pixmend::test {

class CropTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TemporaryFolder> folder_;
  RecordingServices services_;
  Bitmap photo_;

  // A window showing a photo, by default 1000 x 750, fitted into its preview
  // area: reduced by a factor that is no whole number.
  std::unique_ptr<MainForm> windowWithPhoto(int width = 1000, int height = 750) {
    folder_ = std::make_unique<TemporaryFolder>();
    photo_ = randomPicture(width, height, 31);
    const std::string path = folder_->file("photo.bmp");
    writeBmpFile(photo_, path);
    MainFormOptions options;
    options.services = &services_;
    options.files = {QString::fromStdString(path)};
    auto window = std::make_unique<MainForm>(std::move(options));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
    return window;
  }

  static const Bitmap& original(MainForm& window) {
    return window.workspace().currentDocument()->original.picture();
  }

  // Drags with the left button across the image view, the keys held.
  static void drag(QWidget* view, QPoint from, QPoint to, Qt::KeyboardModifiers keys) {
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
      QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton, held,
                        keys);
      QApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  }

  // The rectangle of the original under a rectangle of the view.
  static PixelRect mapped(MainForm& window, QRect onView) {
    const QPoint pan = window.imageView()->pan();
    return window.workspace().displayMapping().toOriginal(
        PixelRect{onView.x() + pan.x(), onView.y() + pan.y(), onView.width(), onView.height()});
  }

 private slots:
  void shiftDragThenEnterCropsToTheMappedRectangle() {
    auto window = windowWithPhoto();
    QVERIFY(window != nullptr);
    ImageView* view = window->imageView();
    QVERIFY(window->workspace().display().width() < 1000);  // the display is the photo fitted
    const int entries = window->workspace().history().count();
    drag(view, {20, 30}, {140, 100}, Qt::ShiftModifier);
    const PixelRect expected = mapped(*window, QRect(20, 30, 120, 70));
    QCOMPARE(view->cropSelection().value_or(PixelRect{}), expected);
    QCOMPARE(original(*window).width(), 1000);  // nothing cut before Enter

    // The picture shows as it is inside the selection, dimmed outside it,
    // with a white handle on each corner and each side's middle.
    const QImage shown = view->grab().toImage();
    const Bitmap& display = window->workspace().display();
    const auto darker = [&](int x, int y) {
      const QColor seen = shown.pixelColor(x, y);
      const ColourValue picture = display.pixel(x, y);
      return seen.red() <= redOf(picture) / 2 + 1 && seen.green() <= greenOf(picture) / 2 + 1 &&
             seen.blue() <= blueOf(picture) / 2 + 1;
    };
    const ColourValue inside = display.pixel(80, 65);
    QCOMPARE(shown.pixelColor(80, 65), QColor(redOf(inside), greenOf(inside), blueOf(inside)));
    QVERIFY(darker(5, 5));
    QVERIFY(darker(200, 65));
    const PixelRect edges = window->workspace().displayMapping().toDisplay(expected);
    const int right = edges.right() - 1, bottom = edges.bottom() - 1;
    for (const QPoint handle : {QPoint(edges.x, edges.y), QPoint((edges.x + right) / 2, edges.y),
                                QPoint(right, bottom), QPoint(edges.x, (edges.y + bottom) / 2)}) {
      QCOMPARE(shown.pixelColor(handle), QColor(Qt::white));
    }

    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(!view->cropSelection().has_value());
    QCOMPARE(original(*window).width(), expected.width);
    QCOMPARE(original(*window).height(), expected.height);
    QVERIFY(rgbPixels(original(*window)) == rgbPixels(croppedBitmap(photo_, expected)));
    QCOMPARE(window->workspace().history().count(), entries + 1);

    // Undo gives the photo back whole.
    window->action(Command::acUndo)->trigger();
    QVERIFY(rgbPixels(original(*window)) == rgbPixels(photo_));
  }

  void escapeCancelsTheSelectionAndTheCropMode() {
    auto window = windowWithPhoto();
    QVERIFY(window != nullptr);
    ImageView* view = window->imageView();
    drag(view, {20, 30}, {140, 100}, Qt::ShiftModifier);
    QVERIFY(view->cropSelection().has_value());
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!view->cropSelection().has_value());
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(original(*window).width(), 1000);

    // C starts the crop mode, in which a plain drag draws; Esc leaves it.
    QTest::keyClick(window.get(), Qt::Key_C);
    QVERIFY(view->cropMode());
    drag(view, {10, 10}, {60, 50}, Qt::NoModifier);
    QCOMPARE(view->cropSelection().value_or(PixelRect{}), mapped(*window, QRect(10, 10, 50, 40)));
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!view->cropMode());
    QVERIFY(!view->cropSelection().has_value());
    drag(view, {10, 10}, {60, 50}, Qt::NoModifier);
    QVERIFY(!view->cropSelection().has_value());
    QCOMPARE(original(*window).width(), 1000);
  }

  // The aspect picked on the crop button's arrow holds the selection to it
  // in the original's pixels, and reshapes one already drawn.
  void theAspectConstrainsTheSelection() {
    auto window = windowWithPhoto();
    QVERIFY(window != nullptr);
    ImageView* view = window->imageView();
    QMenu* aspects = window->cropAspectPopup();
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("ToolBar"));
    auto* button =
        qobject_cast<QToolButton*>(bar->widgetForAction(window->action(Command::acCrop)));
    QVERIFY(button != nullptr);
    QCOMPARE(button->menu(), aspects);
    QStringList captions;
    for (QAction* item : aspects->actions()) captions << item->text();
    QCOMPARE(captions.join(QLatin1Char(' ')),
             QStringLiteral("自由 元の比率 1:1 4:3 3:2 16:9 3:4 2:3 9:16"));
    QVERIFY(aspects->actions()[0]->isChecked());

    struct Case {
      int item;
      int aspectWidth;
      int aspectHeight;
    };
    for (const Case& c : {Case{2, 1, 1}, Case{1, 4, 3}, Case{8, 9, 16}, Case{5, 16, 9}}) {
      // Esc first: a press on the last selection's corner would resize it.
      QTest::keyClick(view, Qt::Key_Escape);
      aspects->actions()[c.item]->trigger();
      QVERIFY(aspects->actions()[c.item]->isChecked());
      drag(view, {20, 20}, {150, 60}, Qt::ShiftModifier);
      const PixelRect rect = view->cropSelection().value_or(PixelRect{});
      QVERIFY(!rect.isEmpty());
      QVERIFY(rect.within(1000, 750));
      // Within a pixel of the aspect: width * h / w is the height.
      QVERIFY2(std::abs(rect.width * c.aspectHeight - rect.height * c.aspectWidth) <=
                   std::max(c.aspectWidth, c.aspectHeight),
               qPrintable(QStringLiteral("%1x%2 for %3:%4")
                              .arg(rect.width)
                              .arg(rect.height)
                              .arg(c.aspectWidth)
                              .arg(c.aspectHeight)));
    }
    // A free selection, then 1:1: the largest square centred in it.
    QTest::keyClick(view, Qt::Key_Escape);
    aspects->actions()[0]->trigger();
    drag(view, {20, 20}, {150, 60}, Qt::ShiftModifier);
    const PixelRect free = view->cropSelection().value_or(PixelRect{});
    aspects->actions()[2]->trigger();
    const PixelRect square = view->cropSelection().value_or(PixelRect{});
    QCOMPARE(square.width, free.height);
    QCOMPARE(square.height, free.height);
    QCOMPARE(square.x, free.x + (free.width - free.height) / 2);

    // The tool button crops to the selection as Enter does.
    window->action(Command::acCrop)->trigger();
    QCOMPARE(original(*window).width(), square.width);
    QVERIFY(rgbPixels(original(*window)) == rgbPixels(croppedBitmap(photo_, square)));
  }

  void aSelectionIsMovedAndResizedByDragging() {
    auto window = windowWithPhoto();
    QVERIFY(window != nullptr);
    ImageView* view = window->imageView();
    drag(view, {20, 20}, {120, 80}, Qt::ShiftModifier);
    const PixelRect drawn = view->cropSelection().value_or(PixelRect{});
    // Inside it a plain drag moves it, its size kept, as far as the
    // pointer went in the original's pixels.
    const DisplayMapping mapping = window->workspace().displayMapping();
    const PixelPoint from = mapping.toOriginal(PixelPoint{70, 50});
    const PixelPoint to = mapping.toOriginal(PixelPoint{90, 60});
    drag(view, {70, 50}, {90, 60}, Qt::NoModifier);
    const PixelRect moved = view->cropSelection().value_or(PixelRect{});
    QCOMPARE(moved, (PixelRect{drawn.x + to.x - from.x, drawn.y + to.y - from.y, drawn.width,
                               drawn.height}));
    // The bottom-right handle sits on the corner, now near (140, 90):
    // dragging it resizes about the top-left corner.
    drag(view, {140, 90}, {200, 150}, Qt::NoModifier);
    const PixelPoint corner = mapping.toOriginal(PixelPoint{200, 150});
    QCOMPARE(view->cropSelection().value_or(PixelRect{}),
             (PixelRect{moved.x, moved.y, corner.x - moved.x, corner.y - moved.y}));
    // A press outside it without Shift leaves it as it is.
    drag(view, {300, 250}, {320, 260}, Qt::NoModifier);
    QCOMPARE(view->cropSelection().value_or(PixelRect{}),
             (PixelRect{moved.x, moved.y, corner.x - moved.x, corner.y - moved.y}));
  }

  // A picture larger than the view still pans under a plain drag; with
  // Shift the same drag draws a selection and the picture stays.
  void aPlainDragStillPans() {
    auto window = windowWithPhoto(100, 2000);
    QVERIFY(window != nullptr);
    ImageView* view = window->imageView();
    window->action(Command::acFitWidth)->trigger();
    QVERIFY(window->workspace().display().height() > view->height());
    QCOMPARE(view->pan(), QPoint(0, 0));
    drag(view, {50, 100}, {50, 40}, Qt::NoModifier);
    QCOMPARE(view->pan(), QPoint(0, 60));
    QVERIFY(!view->cropSelection().has_value());

    drag(view, {10, 100}, {60, 40}, Qt::ShiftModifier);
    QCOMPARE(view->pan(), QPoint(0, 60));
    QCOMPARE(view->cropSelection().value_or(PixelRect{}), mapped(*window, QRect(10, 40, 50, 60)));
    // The selection lies in the panned picture: Enter cuts that part.
    const PixelRect rect = *view->cropSelection();
    QVERIFY(rect.y > 0);
    QTest::keyClick(view, Qt::Key_Enter);
    QVERIFY(rgbPixels(original(*window)) == rgbPixels(croppedBitmap(photo_, rect)));
  }

  // Crop is enabled while a picture is shown on the image page.
  void enabledOnTheImagePageWithAPicture() {
    auto window = windowWithPhoto();
    QVERIFY(window != nullptr);
    QVERIFY(window->action(Command::acCrop)->isEnabled());
    window->pages()->setCurrentIndex(static_cast<int>(Page::History));
    QVERIFY(!window->action(Command::acCrop)->isEnabled());
    window->pages()->setCurrentIndex(static_cast<int>(Page::Image));
    window->action(Command::acCloseTab)->trigger();
    QVERIFY(!window->action(Command::acCrop)->isEnabled());
  }
};

int runCropTests(int argc, char** argv) {
  CropTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace pixmend::test

#include "crop_test.moc"
