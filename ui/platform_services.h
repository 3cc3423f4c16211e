#pragma once

#include <QString>

class QWidget;

namespace pixmend {

// Every service of the desktop that a command waits on or that leaves the
// program: message boxes, file dialogs, the shell, the busy pointer. The
// window reaches them only through this seam, so tests can stand in for the
// user.
class PlatformServices {
 public:
  virtual ~PlatformServices() = default;
  virtual void beginBusy() = 0;
  virtual void endBusy() = 0;
  // A message box with the error icon and OK.
  virtual void errorBox(QWidget* parent, const QString& text) = 0;
  // A message box with the information icon and OK.
  virtual void informationBox(QWidget* parent, const QString& text) = 0;
  // A message box with no icon and OK.
  virtual void plainBox(QWidget* parent, const QString& text) = 0;
  // The open dialog: the chosen file, or an empty text when cancelled.
  // `filters` are Qt name filters ("text (patterns)").
  virtual QString openFileName(QWidget* parent, const QStringList& filters,
                               const QString& defaultSuffix) = 0;
  // Opens a document or an address with the desktop's default application.
  virtual void openWithShell(const QString& pathOrUrl) = 0;
  // Whether the clipboard holds an image.
  virtual bool clipboardHasImage() = 0;
};

// The real desktop through Qt.
class QtPlatformServices : public PlatformServices {
 public:
  void beginBusy() override;
  void endBusy() override;
  void errorBox(QWidget* parent, const QString& text) override;
  void informationBox(QWidget* parent, const QString& text) override;
  void plainBox(QWidget* parent, const QString& text) override;
  QString openFileName(QWidget* parent, const QStringList& filters,
                       const QString& defaultSuffix) override;
  void openWithShell(const QString& pathOrUrl) override;
  bool clipboardHasImage() override;
};

}  // namespace pixmend
