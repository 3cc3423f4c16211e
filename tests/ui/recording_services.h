#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QPrinter>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/error.h"
#include "ui/platform_services.h"

namespace pixmend::test {

// Stands in for the desktop: records every box and answers the dialogs.
class RecordingServices : public PlatformServices {
 public:
  void beginBusy() override {
    ++depth;
    ++busyCount;
  }
  void endBusy() override { --depth; }
  void errorBox(QWidget*, const QString& text, const QString& details) override {
    errors << text;
    errorDetails << details;
  }
  void informationBox(QWidget*, const QString& text) override { information << text; }
  void plainBox(QWidget*, const QString& text) override { plain << text; }
  void aboutBox(QWidget*, const QString& text, const QString& details) override {
    about << text;
    aboutDetails << details;
  }
  QStringList openFileNames(QWidget*, const QStringList& filters, const QString& suffix,
                            const QString& folder) override {
    lastFilters = filters;
    lastSuffix = suffix;
    openStart = folder;
    if (!nextOpenFiles.isEmpty()) return nextOpenFiles;
    return nextOpenFile.isEmpty() ? QStringList() : QStringList{nextOpenFile};
  }
  QString saveFileName(QWidget*, const QStringList& filters, const QString& suffix,
                       int& filterIndex, const QString& start) override {
    lastFilters = filters;
    lastSuffix = suffix;
    shownSaveFilter = filterIndex;
    saveStart = start;
    if (nextSaveFilter > 0) filterIndex = nextSaveFilter;
    return nextSaveFile;
  }
  bool questionBox(QWidget*, const QString& text) override {
    questions << text;
    return answerOk;
  }
  QString folderName(QWidget*) override { return nextFolder; }
  bool openWithShell(const QString& target) override {
    shell << target;
    return !shellFails;
  }
  bool clipboardHasImage() override { return !clipboard.isNull(); }
  void watchClipboard(std::function<void()> changed) override {
    clipboardChanged = std::move(changed);
  }
  void setClipboardImage(const QImage& image, const QByteArray& png) override {
    clipboardChangedElsewhere(image, png);
  }
  // Another program puts image, and png as its "image/png" data, on the
  // clipboard.
  void clipboardChangedElsewhere(const QImage& image, const QByteArray& png = {}) {
    clipboard = image;
    clipboardPngData = png;
    clipboardPngImage = clipboard.cacheKey();
    if (clipboardChanged) clipboardChanged();
  }
  QImage clipboardImage() override { return clipboard; }
  // The PNG data goes with the image it came with: a test that sets
  // `clipboard` directly has replaced both.
  QByteArray clipboardPng() override {
    return clipboard.cacheKey() == clipboardPngImage ? clipboardPngData : QByteArray();
  }
  int execDialog(QDialog& dialog) override {
    ++dialogs;
    if (onDialog) onDialog(dialog);
    return dialog.result();
  }
  std::unique_ptr<QPrinter> defaultPrinter() override {
    if (printerFile.isEmpty()) throw Error(kNoDefaultPrinterMessage);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(printerFile);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    return printer;
  }

  int depth = 0;
  int busyCount = 0;
  QStringList errors, information, plain, shell, lastFilters, questions, about, aboutDetails;
  // The details behind each error box's button, in step with errors.
  QStringList errorDetails;
  QString lastSuffix, nextOpenFile, nextSaveFile, nextFolder, printerFile, saveStart, openStart;
  // Several files chosen at once in the open dialog; else nextOpenFile alone.
  QStringList nextOpenFiles;
  int nextSaveFilter = 0;
  int shownSaveFilter = 0;
  int dialogs = 0;
  // Plays the user's part in the program's own dialogs.
  std::function<void(QDialog&)> onDialog;
  bool answerOk = true;
  // The desktop has nothing to show a document or an address with.
  bool shellFails = false;
  QImage clipboard;
  QByteArray clipboardPngData;
  qint64 clipboardPngImage = 0;
  std::function<void()> clipboardChanged;
};

}  // namespace pixmend::test
