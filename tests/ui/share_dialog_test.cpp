// The share dialog from the window: its choices, the prediction worked out
// in the background, the file it saves through the name dialog, and the
// choices kept in the settings file.
#include "ui/share_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "core/file_io.h"
#include "formats/image_writer.h"
#include "formats/load_dispatch.h"
#include "gui_tests.h"
#include "metadata/photo_details.h"
#include "recording_services.h"
#include "settings/ini_file.h"
#include "support/colour_support.h"
#include "support/exif_support.h"
#include "support/test_support.h"
#include "ui/main_form.h"
#include "ui/number_box.h"
#include "ui/radio_group.h"

namespace pixmend::test {

// Each test opens the window on a photo, sets services_.onDialog and triggers the share action.
// The callback receives the open dialog and plays the user; what was recorded or written is
// checked once the trigger returns.
class ShareDialogTest : public QObject {
  Q_OBJECT

 private:
  // Made anew by init() for each test, and home to the photo, the settings file and the files
  // saved, so that no test finds what another wrote.
  std::unique_ptr<TemporaryFolder> folder_;
  // The window holds a pointer to this, so it has to outlive the window each test creates as a
  // local.
  RecordingServices services_;

  // Nothing creates this file up front. That lets a test take its absence as proof that no choices
  // were kept.
  QString ini() const { return QString::fromStdString(folder_->file("pixmend.ini")); }

  // A width x height photo in Adobe RGB taken at a place (EXIF with GPS),
  // saved as a JPEG; its path.
  std::string writeCameraPhoto(int width, int height) {
    Bitmap photo = grainyPhoto(width, height);
    ImageMetadata metadata;
    // The profile tells the two outcomes apart: a file converted to sRGB comes back without a
    // profile, one left as it was still has it.
    metadata.iccProfile = adobeRgbProfile();
    // This EXIF holds a make as well as a location, so a test can see that stripping the place
    // leaves the other details alone.
    metadata.exif = cameraExif().tiff();
    photo.setMetadata(shareMetadata(std::move(metadata)));
    const std::string path = folder_->file("photo.jpg");
    writeImage(photo, path, kImageJpeg, {.jpegQuality = 95});
    return path;
  }

  // Gives null when the window does not get on screen in time. QVERIFY returns without a value and
  // so cannot stand in here; each caller checks the pointer itself.
  std::unique_ptr<MainForm> windowWith(const std::string& path) {
    MainFormOptions options;
    options.services = &services_;
    options.settingsPath = ini();
    options.files = {QString::fromStdString(path)};
    auto window = std::make_unique<MainForm>(std::move(options));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    return window;
  }

  // Waits until the dialog shows the prediction of the options it shows;
  // the milliseconds it took, or nothing after a minute.
  static std::optional<qint64> waitForPrediction(ShareDialog& dialog) {
    QElapsedTimer timer;
    timer.start();
    // Relies on prediction() being null while the options shown have no result yet. A stale
    // prediction would end the loop at once and fail the comparison of options below.
    while (dialog.prediction() == nullptr) {
      // The spy is connected before the pointer is looked at again, so a prediction that arrives
      // around this point is seen by one or the other and the wait cannot hang on a signal already
      // gone.
      QSignalSpy shown(&dialog, &ShareDialog::predictionShown);
      if (dialog.prediction() == nullptr && !shown.wait(60'000)) return std::nullopt;
    }
    // A prediction of other options counts as a failure and is not waited out.
    if (dialog.prediction()->options != dialog.options()) return std::nullopt;
    return timer.elapsed();
  }

  // Types text into a number box as a user does.
  static void type(NumberBox* box, const QString& text) {
    // With the old text selected, the first key replaces it. Otherwise the digits would be mixed
    // into a text such as "1 MB".
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), text);
  }

 private slots:
  void init() {
    folder_ = std::make_unique<TemporaryFolder>();
    // Also drops the last test's onDialog, whose captures refer to locals that no longer exist.
    services_ = {};
  }

  void savesThePhotoAsChosenAndKeepsTheChoices() {
    // The 3:2 shape gives sizes that do not come out even: 2048 × 2/3 is 1365.33 and 1600 × 2/3 is
    // 1066.67. The expected 1365 and 1066 show that the fraction is cut off, not rounded.
    const std::string photo = writeCameraPhoto(3000, 2000);
    auto window = windowWith(photo);
    QVERIFY(window != nullptr);
    QAction* share = window->action(Command::acShare);
    QVERIFY(share->isEnabled());
    QCOMPARE(share->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    // The name has no extension; the file is looked for below as sent.jpg.
    services_.nextSaveFile = QString::fromStdString(folder_->file("sent"));
    // A failed check inside the callback leaves just the callback. This flag shows that it was
    // called and got to its end.
    bool ran = false;
    services_.onDialog = [&](QDialog& shown) {
      auto* dialog = qobject_cast<ShareDialog*>(&shown);
      QVERIFY(dialog != nullptr);
      // The choices of a file to send, before any are kept.
      QCOMPARE(dialog->longEdgeBox()->currentText(), QStringLiteral("2048"));
      QCOMPARE(dialog->formatGroup()->itemIndex(), 0);
      QCOMPARE(dialog->maxBytesBox()->currentText(), QStringLiteral("1 MB"));
      QVERIFY(dialog->stripLocationBox()->isChecked());
      QVERIFY(dialog->toSrgbBox()->isChecked());
      QVERIFY(waitForPrediction(*dialog).has_value());
      QVERIFY(dialog->predictionLabel()->text().contains(QStringLiteral("2048 × 1365")));

      // 1600 from the list, JPEG, 500 typed (KB).
      dialog->longEdgeBox()->setCurrentIndex(
          dialog->longEdgeBox()->findText(QStringLiteral("1600")));
      dialog->formatGroup()->setItemIndex(0);
      // A bare number counts as thousands of bytes, so 500 becomes 500'000, not 512'000.
      type(dialog->maxBytesBox(), QStringLiteral("500"));
      QCOMPARE(dialog->options().longEdge, 1600);
      QCOMPARE(dialog->options().type, kImageJpeg);
      QCOMPARE(dialog->options().maxBytes, 500'000u);
      QVERIFY(!dialog->saveButton()->isEnabled());  // until the prediction comes
      const std::optional<qint64> took = waitForPrediction(*dialog);
      QVERIFY(took.has_value());
      qInfo("prediction of a 3000x2000 photo at 1600 / JPEG / 500 KB: %lld ms", *took);
      // A reference into what the dialog holds. It is read again after the save, so the prediction
      // has to survive the dialog's acceptance.
      const SharePrediction& prediction = *dialog->prediction();
      QVERIFY(prediction.file.bytes.size() <= 500'000);
      QVERIFY(dialog->predictionLabel()->text().contains(
          QStringLiteral("品質 %1・1600 × 1066 ピクセル").arg(prediction.file.quality)));
      // The centre at 100 % beside the same area of the file, in one size.
      QCOMPARE(dialog->originalArea()->pixmap().size(), QSize(200, 200));
      QCOMPARE(dialog->writtenArea()->pixmap().size(), QSize(200, 200));
      QVERIFY(dialog->saveButton()->isEnabled());
      // The editing ends: the typed number shows as its value's text.
      QMetaObject::invokeMethod(dialog->maxBytesBox()->lineEdit(), "editingFinished");
      QCOMPARE(dialog->maxBytesBox()->currentText(), QStringLiteral("500 KB"));

      // The write is over when the click returns: the result and the file are checked straight
      // after it.
      dialog->saveButton()->click();
      QCOMPARE(dialog->result(), int(QDialog::Accepted));
      const std::vector<std::uint8_t> written = readFileBytes(folder_->file("sent.jpg"));
      // The save writes the predicted bytes themselves and does not encode again, so the size and
      // quality shown are those of the file.
      QVERIFY(written == prediction.file.bytes);
      ran = true;
    };
    share->trigger();
    QVERIFY(ran);
    QVERIFY(services_.errors.isEmpty());
    // The name dialog offered JPEG alone, starting at the photo's name.
    QCOMPARE(services_.lastFilters.size(), 1);
    QVERIFY(services_.lastFilters.front().endsWith(QStringLiteral("(*.jpg)")));
    QCOMPARE(services_.lastSuffix, QStringLiteral("jpg"));
    QCOMPARE(services_.saveStart, QString::fromStdString(folder_->file("photo.jpg")));

    const std::string sent = folder_->file("sent.jpg");
    QVERIFY(std::filesystem::file_size(sent) <= 500'000);
    Bitmap picture;
    readImage(sent, picture);
    QCOMPARE(QSize(picture.width(), picture.height()), QSize(1600, 1066));
    QVERIFY(picture.metadata() != nullptr);
    // The location is gone while the make, checked next, is still there: the EXIF is edited, not
    // thrown away.
    QVERIFY(!readPhotoDetails(picture.metadata()->exif).location.has_value());
    QCOMPARE(QString::fromStdString(readPhotoDetails(picture.metadata()->exif).make),
             QStringLiteral("Fernwick"));
    QVERIFY(picture.metadata()->iccProfile.empty());

    // The fallbacks passed below (-1 and false) differ from the expected values, so a missing key
    // fails the test. The size limit is stored in bytes, the format as its index in the group.
    const IniFile settings = IniFile::load(ini().toStdString());
    QCOMPARE(settings.readInteger("Share", "ShareLongEdge", -1), 1600);
    QCOMPARE(settings.readInteger("Share", "ShareFormat", -1), 0);
    QCOMPARE(settings.readInteger("Share", "ShareMaxBytes", -1), 500'000);
    QCOMPARE(settings.readBool("Share", "ShareStripLocation", false), true);
    QCOMPARE(settings.readBool("Share", "ShareToSrgb", false), true);
  }

  // Each stored value is the opposite of what a first start shows. A zero edge stands for the
  // original size and a zero limit for none.
  void startsWithTheKeptChoicesAndWritesTheTypesExtension() {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // window reads it.
    std::ofstream(ini().toStdString())
        << "[Share]\nShareLongEdge=0\nShareFormat=1\nShareMaxBytes=0\n"
           "ShareStripLocation=0\nShareToSrgb=0\n";
    const std::string photo = writeCameraPhoto(640, 480);
    auto window = windowWith(photo);
    QVERIFY(window != nullptr);
    // A name with the extension of another type: it has to be replaced, giving sent.webp and not
    // sent.png.webp.
    services_.nextSaveFile = QString::fromStdString(folder_->file("sent.png"));
    services_.onDialog = [&](QDialog& shown) {
      auto* dialog = qobject_cast<ShareDialog*>(&shown);
      QVERIFY(dialog != nullptr);
      QCOMPARE(dialog->longEdgeBox()->currentText(), QStringLiteral("原寸"));
      QCOMPARE(dialog->formatGroup()->itemIndex(), 1);
      QCOMPARE(dialog->maxBytesBox()->currentText(), QStringLiteral("なし"));
      QVERIFY(!dialog->stripLocationBox()->isChecked());
      QVERIFY(!dialog->toSrgbBox()->isChecked());
      QVERIFY(waitForPrediction(*dialog).has_value());
      // No size limit: the save settings' quality.
      QCOMPARE(dialog->prediction()->file.quality, window->workspace().options().jpegQuality);
      dialog->saveButton()->click();
    };
    window->action(Command::acShare)->trigger();
    QVERIFY(services_.errors.isEmpty());
    QCOMPARE(services_.lastSuffix, QStringLiteral("webp"));
    // The name typed gets the type's extension.
    QVERIFY(!std::filesystem::exists(folder_->file("sent.png")));
    Bitmap picture;
    readImage(folder_->file("sent.webp"), picture);
    QCOMPARE(QSize(picture.width(), picture.height()), QSize(640, 480));
    QVERIFY(picture.metadata() != nullptr);
    // With both boxes off, the place and the colour profile go through to the file.
    QVERIFY(readPhotoDetails(picture.metadata()->exif).location.has_value());
    QVERIFY(!picture.metadata()->iccProfile.empty());
  }

  void aFailedWriteIsReportedAndTheDialogStays() {
    const std::string photo = writeCameraPhoto(320, 240);
    auto window = windowWith(photo);
    QVERIFY(window != nullptr);
    // The folder "missing" does not exist, which makes the write fail.
    const std::string target = folder_->file("missing/sent.jpg");
    services_.nextSaveFile = QString::fromStdString(target);
    services_.onDialog = [&](QDialog& shown) {
      auto* dialog = qobject_cast<ShareDialog*>(&shown);
      QVERIFY(dialog != nullptr);
      QVERIFY(waitForPrediction(*dialog).has_value());
      dialog->saveButton()->click();
      // Rejected is also the result of a dialog that has not been closed yet, so this shows that
      // the failed save did not accept it.
      QCOMPARE(dialog->result(), int(QDialog::Rejected));
      // Cancelling the name dialog writes nothing and says nothing.
      services_.nextSaveFile.clear();
      dialog->saveButton()->click();
    };
    window->action(Command::acShare)->trigger();
    // Save was pressed twice, yet one error is recorded: the failed write counts, the cancelled
    // name dialog does not.
    QCOMPARE(services_.errors.size(), 1);
    QVERIFY(services_.errors.front().contains(QStringLiteral("sent.jpg")));
    QVERIFY(!std::filesystem::exists(target));
    // Nothing was kept from a dialog that saved nothing.
    QVERIFY(!std::filesystem::exists(ini().toStdString()));
  }

  void aNewerChoiceSupersedesTheOneWorkedOut() {
    const std::string photo = writeCameraPhoto(3000, 2000);
    auto window = windowWith(photo);
    QVERIFY(window != nullptr);
    services_.onDialog = [&](QDialog& shown) {
      auto* dialog = qobject_cast<ShareDialog*>(&shown);
      QVERIFY(dialog != nullptr);
      // Connected before the first prediction is waited for, so the one for the opening choices is
      // also among those that must be dropped.
      QSignalSpy shownSpy(dialog, &ShareDialog::predictionShown);
      // Each change asks again at once; only the last is shown.
      for (const char* edge : {"800", "1024", "1280"}) type(dialog->longEdgeBox(), edge);
      dialog->formatGroup()->setItemIndex(1);
      QVERIFY(waitForPrediction(*dialog).has_value());
      QCOMPARE(dialog->prediction()->options.longEdge, 1280);
      QCOMPARE(dialog->prediction()->options.type, kImageWebp);
      QVERIFY(dialog->predictionLabel()->text().contains(QStringLiteral("1280 × 853")));
      // The predictions of the earlier choices were dropped, never shown.
      QCOMPARE(shownSpy.count(), 1);
      dialog->closeButton()->click();
    };
    window->action(Command::acShare)->trigger();
    QVERIFY(services_.errors.isEmpty());
  }
};

// qExec calls init() before each test slot and returns the number of failures, so zero means
// success.
int runShareDialogTests(int argc, char** argv) {
  ShareDialogTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace pixmend::test

#include "share_dialog_test.moc"
