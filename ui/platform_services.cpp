#include "ui/platform_services.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

namespace pixmend {

void QtPlatformServices::beginBusy() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

void QtPlatformServices::endBusy() { QGuiApplication::restoreOverrideCursor(); }

void QtPlatformServices::errorBox(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QGuiApplication::applicationName(), text);
}

void QtPlatformServices::informationBox(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QGuiApplication::applicationName(), text);
}

void QtPlatformServices::plainBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationName(), text, QMessageBox::Ok,
                  parent);
  box.exec();
}

QString QtPlatformServices::openFileName(QWidget* parent, const QStringList& filters,
                                         const QString& defaultSuffix) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(defaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

void QtPlatformServices::openWithShell(const QString& pathOrUrl) {
  const QUrl url = pathOrUrl.contains(QStringLiteral("://")) ? QUrl(pathOrUrl)
                                                             : QUrl::fromLocalFile(pathOrUrl);
  QDesktopServices::openUrl(url);
}

bool QtPlatformServices::clipboardHasImage() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasImage();
}

}  // namespace pixmend
