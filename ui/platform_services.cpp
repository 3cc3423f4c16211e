/*
 * Carries out the desktop services with Qt's dialogs, clipboard, desktop opener and printer
 * classes, and words the messages about files and addresses that go with them. The boxes and file
 * dialogs run modally, so a call comes back only when the user has closed them. The clipboard
 * methods share one cached answer to whether a readable image is there: a change signal or a write
 * through setClipboardImage empties it, and the next clipboardHasImage works it out again.
 */
#include "ui/platform_services.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

#include "core/error.h"
#include "ui/clipboard_picture.h"

namespace pixmend {

QtPlatformServices::QtPlatformServices() {
  // The application object must exist by now. clipboardWatch_ is the connection's context: as the
  // last member declared it is destroyed first, which ends the connection before the fields the
  // lambda uses are gone.
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &clipboardWatch_,
                   [this] {
                     // Cleared before the callback runs, so a callback that asks clipboardHasImage
                     // gets the answer for the new content.
                     clipboardHasImage_.reset();
                     if (clipboardChanged_) clipboardChanged_();
                   });
}

// Override cursors form a stack, so every beginBusy needs its own endBusy; with nested pairs the
// wait cursor stays until the outermost one ends.
void QtPlatformServices::beginBusy() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

void QtPlatformServices::endBusy() { QGuiApplication::restoreOverrideCursor(); }

void QtPlatformServices::errorBox(QWidget* parent, const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationName(), text, QMessageBox::Ok,
                  parent);
  // An empty text adds no button, so details needs no test here.
  box.setDetailedText(details);
  box.exec();
}

void QtPlatformServices::informationBox(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QGuiApplication::applicationName(), text);
}

void QtPlatformServices::plainBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationName(), text, QMessageBox::Ok,
                  parent);
  box.exec();
}

void QtPlatformServices::aboutBox(QWidget* parent, const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::Information, QGuiApplication::applicationName(), text,
                  QMessageBox::Ok, parent);
  box.setDetailedText(details);
  box.exec();
}

QStringList QtPlatformServices::openFileNames(QWidget* parent, const QStringList& filters,
                                              const QString& defaultSuffix, const QString& folder) {
  QFileDialog dialog(parent, QString(), folder);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Lets the user pick several files and accepts only names that exist.
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(defaultSuffix);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString QtPlatformServices::saveFileName(QWidget* parent, const QStringList& filters,
                                         const QString& defaultSuffix, int& filterIndex,
                                         const QString& start) {
  QFileDialog dialog(parent);
  const QFileInfo startInfo(start);
  // Sorts out what start names: "/a/b/" opens in that folder, even if the slash is the only sign
  // that it is one; "/a/b.png" opens in /a with b.png filled in; an empty start leaves both to the
  // dialog.
  if (start.endsWith(QLatin1Char('/')) || startInfo.isDir()) {
    dialog.setDirectory(start);
  } else if (!start.isEmpty()) {
    // A bare name such as "b.png" has no folder of its own: absolutePath would give the working
    // directory, so the dialog keeps its own folder.
    if (start.contains(QLatin1Char('/'))) dialog.setDirectory(startInfo.absolutePath());
    dialog.selectFile(startInfo.fileName());
  }
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(filters);
  // The index counts from 1, so 2 selects filters[1]; a value outside the list, such as 0, leaves
  // the dialog's own choice.
  if (filterIndex >= 1 && filterIndex <= filters.size())
    dialog.selectNameFilter(filters[filterIndex - 1]);
  dialog.setDefaultSuffix(defaultSuffix);
  // Returns before filterIndex is written, so a cancelled dialog leaves the caller's value alone.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // indexOf gives -1 for a filter that is not in the list, and filterIndex then keeps its value.
  const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
  if (chosen >= 0) filterIndex = static_cast<int>(chosen) + 1;
  return dialog.selectedFiles().front();
}

// Closing the box with Escape counts as Cancel and gives false.
bool QtPlatformServices::questionBox(QWidget* parent, const QString& text) {
  return QMessageBox::question(parent, QGuiApplication::applicationName(), text,
                               QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

QString QtPlatformServices::folderName(QWidget* parent) {
  return QFileDialog::getExistingDirectory(parent);
}

int QtPlatformServices::execDialog(QDialog& dialog) { return dialog.exec(); }

bool QtPlatformServices::openWithShell(const QString& pathOrUrl) {
  // Anything containing "://" is taken as an address and skips the file test below; all other text
  // is a local path.
  if (pathOrUrl.contains(QStringLiteral("://"))) return QDesktopServices::openUrl(QUrl(pathOrUrl));
  // The desktop's opener starts for a missing file too and fails only later,
  // out of the program's sight.
  if (!QFileInfo(pathOrUrl).isFile()) return false;
  // fromLocalFile keeps characters such as # and % as part of the file name, where parsing the
  // path as a URL would give them a meaning.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(pathOrUrl));
}

bool QtPlatformServices::clipboardHasImage() {
  if (!clipboardHasImage_) {
    // A format named like an image may hold anything: only a picture that
    // reads counts, so that paste is never offered for nothing.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    // The tests run from cheap to dear: the image is fetched and decoded only when the clipboard
    // has data that claims to be one.
    clipboardHasImage_ = data != nullptr && data->hasImage() && !clipboard->image().isNull();
  }
  return *clipboardHasImage_;
}

void QtPlatformServices::watchClipboard(std::function<void()> changed) {
  // There is one slot, so a new function replaces the former one.
  clipboardChanged_ = std::move(changed);
}

void QtPlatformServices::setClipboardImage(const QImage& image, const QByteArray& png) {
  // Drops the cached answer at once instead of relying on when the change signal arrives.
  clipboardHasImage_.reset();
  // The clipboard takes ownership of the data.
  auto* data = new QMimeData;
  data->setImageData(image);
  // The PNG bytes go beside the image under their own type, which is where clipboardPng looks for
  // them.
  if (!png.isEmpty()) data->setData(QString::fromLatin1(kPngMediaType), png);
  QGuiApplication::clipboard()->setMimeData(data);
}

QImage QtPlatformServices::clipboardImage() { return QGuiApplication::clipboard()->image(); }

QByteArray QtPlatformServices::clipboardPng() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  const QString type = QString::fromLatin1(kPngMediaType);
  // The data is read only when both tests hold; a missing clipboard object and a missing format
  // both give an empty array.
  return data != nullptr && data->hasFormat(type) ? data->data(type) : QByteArray();
}

QString cannotOpenManualMessage(const QString& path) {
  // The marker is filled in a single pass, so a percent sign inside path is shown as it stands.
  return QStringLiteral("ヘルプ文書 %1 を開けません").arg(path);
}

QString cannotOpenHomePageMessage(const QString& url) {
  return QStringLiteral("ホームページ %1 を開けません").arg(url);
}

QString overwriteQuestion(const QString& path) {
  return QStringLiteral("%1 は既に存在します。\n上書きしますか？").arg(path);
}

QString cannotOpenMapMessage(const QString& url) {
  return QStringLiteral("地図 %1 を開けません").arg(url);
}

std::unique_ptr<QPrinter> QtPlatformServices::defaultPrinter() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  // Tested before a QPrinter is made, so the caller, who owns the result, gets a printer built on
  // a real default or an Error.
  if (info.isNull()) throw Error(kNoDefaultPrinterMessage);
  return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

}  // namespace pixmend
