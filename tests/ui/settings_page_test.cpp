/*
 * Drives the settings page through its child widgets, found by object name, and checks that a
 * change to a control arrives at once in the WorkspaceOptions the page was built on. Every test
 * slot makes its own options, zoom action and page, so nothing carries over between slots. Values
 * flow from control to options by themselves; the other way the page has to be told, with
 * showOptions. The zoom box is the exception: it is tied to a QAction instead of an option. One
 * slot also sends a value through the settings file into a second page.
 */
#include "ui/settings_page.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "gui_tests.h"
#include "recording_services.h"
#include "support/test_support.h"
#include "ui/colour_button.h"
#include "ui/radio_group.h"
#include "ui/setting_widgets.h"
#include "ui/window_settings.h"

namespace pixmend::test {

class SettingsPageTest : public QObject {
  Q_OBJECT

 private:
  // A stand-in for the window's acZoomAccept.
  static void makeZoomCommand(QAction& zoom) {
    // The text and tooltip are what the zoom box is later compared with, and the action must be
    // checkable for its on/off state to follow the box.
    zoom.setText(QStringLiteral("画像の拡大を許可する(&Z)"));
    zoom.setToolTip(QStringLiteral("画像のほうが表示エリアより小さい場合に拡大を行ないます"));
    zoom.setCheckable(true);
  }

 private slots:
  // Changes the controls first and reads the options afterwards, with no apply step between. The
  // options and the action are declared before the page, so they outlive it.
  void theControlsWriteTheOptions() {
    WorkspaceOptions options;
    QAction zoom;
    makeZoomCommand(zoom);
    SettingsPage page(options, zoom);
    QCOMPARE(page.objectName(), QStringLiteral("SettingsSheet"));

    page.findChild<RadioGroup*>(QStringLiteral("ResampleMode"))->setItemIndex(3);
    // An index of -1 means no button is chosen; it reaches the option as -1 and is not clamped to
    // 0.
    page.findChild<RadioGroup*>(QStringLiteral("ReduceColorMode"))->setItemIndex(-1);
    page.findChild<QCheckBox*>(QStringLiteral("ResampleReductionOnly"))->setChecked(true);
    page.findChild<QCheckBox*>(QStringLiteral("UseProgressiveEncoding"))->setChecked(true);
    page.findChild<QSpinBox*>(QStringLiteral("HistoryMax"))->setValue(12);
    // JPEG files open upright unless the box is cleared.
    auto* orientation = page.findChild<QCheckBox*>(QStringLiteral("UseExifOrientation"));
    QCOMPARE(orientation->text(), QStringLiteral("EXIF の回転情報に従う"));
    QVERIFY(orientation->isChecked());
    QVERIFY(options.autoOrient);
    orientation->setChecked(false);
    QVERIFY(!options.autoOrient);
    QCOMPARE(options.resampleMode, 3);
    QCOMPARE(options.reduceColorMode, -1);
    QVERIFY(options.reduceOriginal);
    QVERIFY(options.progressiveEncoding);
    QCOMPARE(options.historyMax, 12);

    // What a save keeps: the colours' profile and the photo's metadata.
    auto* saveColour = page.findChild<RadioGroup*>(QStringLiteral("SaveColorMode"));
    auto* saveMetadata = page.findChild<RadioGroup*>(QStringLiteral("SaveMetadataMode"));
    QCOMPARE(saveColour->title(), QStringLiteral("保存時の色"));
    QCOMPARE(saveColour->itemText(0), QStringLiteral("元のプロファイルを埋め込む"));
    QCOMPARE(saveColour->itemText(1), QStringLiteral("sRGB に変換する"));
    QCOMPARE(saveMetadata->title(), QStringLiteral("保存するメタデータ"));
    QCOMPARE(saveMetadata->itemCount(), 3);
    QCOMPARE(saveMetadata->itemText(1), QStringLiteral("位置情報を除く"));
    QCOMPARE(saveColour->itemIndex(), 0);
    QCOMPARE(saveMetadata->itemIndex(), 0);
    saveColour->setItemIndex(1);
    saveMetadata->setItemIndex(2);
    QCOMPARE(options.saveColorMode, 1);
    QCOMPARE(options.saveMetadataMode, 2);
    // The stored indices turn into enum values only here: colour index 1 becomes ConvertToSrgb,
    // metadata index 2 becomes None.
    QVERIFY(options.writeOptions().colour == SaveColour::ConvertToSrgb);
    QVERIFY(options.writeOptions().metadata == KeptMetadata::None);

    // The quality bar moves the spin edit, whose value is the option.
    auto* quality = page.findChild<QSpinBox*>(QStringLiteral("CompressionQualityValue"));
    page.findChild<QSlider*>(QStringLiteral("CompressionQualityBar"))->setValue(40);
    QCOMPARE(quality->value(), 40);
    QCOMPARE(options.jpegQuality, 40);
    QCOMPARE(quality->maximum(), 100);
    QCOMPARE(page.findChild<QSpinBox*>(QStringLiteral("HistoryMax"))->singleStep(), 5);

    // A command that changed the default mode shows it on the page.
    options.resampleMode = 4;
    // Writing to the options directly doesn't move the controls, so the page must be told to
    // reread them. The option is checked again afterwards because filling the controls must not
    // write a different value back.
    page.showOptions();
    QCOMPARE(page.resampleMode()->itemIndex(), 4);
    QCOMPARE(options.resampleMode, 4);
    QVERIFY(!zoom.isChecked());  // no option control runs the zoom command
  }

  void theTransparencyControlsWriteTheOptions() {
    WorkspaceOptions options;
    QAction zoom;
    makeZoomCommand(zoom);
    SettingsPage page(options, zoom);
    // Made after the page, so it counts only the changes made below, not anything emitted during
    // construction.
    QSignalSpy changes(&page, &SettingsPage::optionsChanged);

    auto* display = page.findChild<RadioGroup*>(QStringLiteral("TransparencyDisplay"));
    QVERIFY(display != nullptr);
    QCOMPARE(display->title(), QStringLiteral("透明部分の表示"));
    QCOMPARE(display->itemCount(), 3);
    QCOMPARE(display->itemText(0), QStringLiteral("市松模様"));
    QCOMPARE(display->itemText(1), QStringLiteral("白"));
    QCOMPARE(display->itemText(2), QStringLiteral("黒"));
    QCOMPARE(display->itemIndex(), 0);
    display->setItemIndex(2);
    QCOMPARE(options.transparencyDisplay, 2);
    QCOMPARE(changes.count(), 1);

    // The colour button shows its colour, and its value is the option.
    auto* background = page.findChild<ColourButton*>(QStringLiteral("TransparentBackgroundColor"));
    QVERIFY(background != nullptr);
    QCOMPARE(background->text(), QStringLiteral("透明部分の背景色"));
    QVERIFY(isSettingControl(background));
    // Reads the middle pixel of the button's 16 x 16 icon. It fetches the icon afresh at each
    // call, since a new colour means a new icon.
    const auto face = [&] { return background->icon().pixmap(16, 16).toImage().pixelColor(8, 8); };
    QCOMPARE(settingValue(background), 0xFFFFFF);
    QCOMPARE(face(), QColor(255, 255, 255));
    // Three different channel values show up a swapped red and blue, which the white default could
    // not.
    setSettingValue(background, static_cast<int>(makeColour(0x12, 0x34, 0x56)));
    QCOMPARE(options.transparentBackground, makeColour(0x12, 0x34, 0x56));
    QCOMPARE(settingValue(background), static_cast<int>(makeColour(0x12, 0x34, 0x56)));
    QCOMPARE(face(), QColor(0x12, 0x34, 0x56));
    QCOMPARE(options.writeOptions().background, makeColour(0x12, 0x34, 0x56));
    QCOMPARE(changes.count(), 2);

    // A click opens the colour dialog: a colour picked there is the value,
    // a cancelled dialog changes nothing.
    const auto answerDialog = [](bool accept) {
      // The answer has to be queued before the click: click() returns only once the dialog is
      // closed, and the zero timer fires in the dialog's own event loop.
      QTimer::singleShot(0, [accept] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->currentColor(), QColor(0x12, 0x34, 0x56));
        // Picked even when the dialog is about to be cancelled, so the reject round proves that
        // the picked colour is dropped.
        dialog->setCurrentColor(QColor(200, 100, 0));
        if (accept) {
          dialog->accept();
        } else {
          dialog->reject();
        }
      });
    };
    answerDialog(false);
    background->click();
    QCOMPARE(options.transparentBackground, makeColour(0x12, 0x34, 0x56));
    answerDialog(true);
    background->click();
    QCOMPARE(options.transparentBackground, makeColour(200, 100, 0));
    QCOMPARE(face(), QColor(200, 100, 0));
    // Two changes came before the dialogs; the cancelled one adds none and the accepted one adds
    // one.
    QCOMPARE(changes.count(), 3);
  }

  void theMemoryLimitIsInMegabytesAndZeroIsAutomatic() {
    WorkspaceOptions options;
    QAction zoom;
    makeZoomCommand(zoom);
    SettingsPage page(options, zoom);
    auto* limit = page.findChild<QSpinBox*>(QStringLiteral("MemoryLimit"));
    QVERIFY(limit != nullptr);
    QCOMPARE(limit->value(), 0);
    // At 0 the word replaces the whole text, the " MB" suffix included.
    QCOMPARE(limit->text(), QStringLiteral("自動"));
    QCOMPARE(limit->suffix(), QStringLiteral(" MB"));
    QCOMPARE(limit->singleStep(), 256);
    QCOMPARE(limit->maximum(), 1048576);
    QCOMPARE(options.memoryLimit, 0);
    // Its label stands beside it.
    const QList<QLabel*> labels = page.findChildren<QLabel*>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
      return label->text() == QStringLiteral("使用メモリの上限");
    }));

    // Typed or stepped, the number is the option; back at 0 it reads 自動.
    limit->selectAll();
    // The typed digits replace the selected text. The number is the maximum, so it also shows that
    // the longest value can be typed.
    QTest::keyClicks(limit, QStringLiteral("1048576"));
    QCOMPARE(limit->text(), QStringLiteral("1048576 MB"));
    QCOMPARE(options.memoryLimit, 1048576);
    limit->setValue(0);
    limit->stepUp();
    QCOMPARE(options.memoryLimit, 256);
    QCOMPARE(limit->text(), QStringLiteral("256 MB"));
    // Megabytes become bytes by a shift of 20: 256 gives 268435456.
    QCOMPARE(options.memoryBudget(), std::size_t{256} << 20);
    limit->stepDown();
    QCOMPARE(options.memoryLimit, 0);
    QCOMPARE(limit->text(), QStringLiteral("自動"));

    // The settings file keeps it with the page's other settings.
    const TemporaryFolder folder;
    const QString ini = QString::fromStdString(folder.file("pixmend.ini"));
    RecordingServices services;
    const AutoIniOptions section = sectionOptions(kMainFormSection);
    limit->setValue(3072);
    QVERIFY(saveWindowSettings(&page, ini, section, services));
    std::ostringstream written;
    written << std::ifstream(ini.toStdString()).rdbuf();
    // The newlines on both sides pin the whole line, so neither a longer key nor a value such as
    // 30720 would match.
    QVERIFY(written.str().find("\nMemoryLimit=3072\n") != std::string::npos);
    WorkspaceOptions restored;
    // The second page starts from fresh options with a limit of 0, so 3072 can only have come from
    // the file.
    SettingsPage again(restored, zoom);
    loadWindowSettings(&again, ini, section, services);
    QCOMPARE(restored.memoryLimit, 3072);
    QCOMPARE(again.findChild<QSpinBox*>(QStringLiteral("MemoryLimit"))->text(),
             QStringLiteral("3072 MB"));
    QVERIFY(services.plain.isEmpty());
    QVERIFY(services.errors.isEmpty());
  }

  void useZoomModeIsBoundToTheZoomCommand() {
    WorkspaceOptions options;
    QAction zoom;
    makeZoomCommand(zoom);
    SettingsPage page(options, zoom);
    // QAction emits triggered when it is run, not when setChecked alters its state, so this counts
    // runs and not changes of state.
    QSignalSpy runs(&zoom, &QAction::triggered);
    auto* box = page.findChild<QCheckBox*>(QStringLiteral("UseZoomMode"));
    QCOMPARE(box->text(), zoom.text());
    QCOMPARE(box->toolTip(), zoom.toolTip());
    QVERIFY(!box->isChecked());

    // The box runs the command (as the settings file's value does too).
    box->setChecked(true);
    QCOMPARE(runs.count(), 1);
    QVERIFY(zoom.isChecked());
    // The command run from elsewhere only moves the box.
    zoom.trigger();
    // One more run, not two: the box follows the action to unchecked without running the command
    // again.
    QCOMPARE(runs.count(), 2);
    QVERIFY(!box->isChecked());
    // Changes the state without a run, so the box follows and the count stays at 2.
    zoom.setChecked(true);
    QVERIFY(box->isChecked());
    QCOMPARE(runs.count(), 2);
  }
};

// Returns what qExec returns: 0 when every slot passed, otherwise nonzero.
int runSettingsPageTests(int argc, char** argv) {
  SettingsPageTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace pixmend::test

#include "settings_page_test.moc"
