#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QByteArray;
class QDialog;
class QImage;
class QPrinter;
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
  // A message box with the error icon and OK, and `details` (when not
  // empty) behind the box's button for more.
  virtual void errorBox(QWidget* parent, const QString& text, const QString& details) = 0;
  // A message box with the information icon and OK.
  virtual void informationBox(QWidget* parent, const QString& text) = 0;
  // A message box with no icon and OK.
  virtual void plainBox(QWidget* parent, const QString& text) = 0;
  // The about box: the information icon, OK, and `details` behind the
  // box's button for more.
  virtual void aboutBox(QWidget* parent, const QString& text, const QString& details) = 0;
  // The open dialog: the chosen files in the order the dialog gives them,
  // none when cancelled. `filters` are Qt name filters ("text (patterns)").
  // The dialog opens in `folder`, or where it would by itself when empty.
  virtual QStringList openFileNames(QWidget* parent, const QStringList& filters,
                                    const QString& defaultSuffix, const QString& folder) = 0;
  // The save dialog, which asks before it overwrites a file: the chosen
  // file, or an empty text when cancelled. `filterIndex` (1-based) is the
  // filter shown first and, on return, the one the user chose. The dialog
  // opens on `start`: a folder and a file name, or either alone.
  virtual QString saveFileName(QWidget* parent, const QStringList& filters,
                               const QString& defaultSuffix, int& filterIndex,
                               const QString& start) = 0;
  // A message box with the question icon and OK and Cancel; true for OK.
  virtual bool questionBox(QWidget* parent, const QString& text) = 0;
  // The folder chooser: the chosen folder, or an empty text when cancelled.
  virtual QString folderName(QWidget* parent) = 0;
  // Shows one of the program's own dialogs modally until it closes; gives
  // its result (QDialog::Accepted or Rejected).
  virtual int execDialog(QDialog& dialog) = 0;
  // Opens a document or an address with the desktop's default application;
  // false when the document is missing or nothing could be started for it.
  virtual bool openWithShell(const QString& pathOrUrl) = 0;
  // Whether the clipboard holds an image that can be read.
  virtual bool clipboardHasImage() = 0;
  // Calls changed whenever the clipboard's content changes, whether this
  // program or another one changed it; an empty function stops the calls.
  virtual void watchClipboard(std::function<void()> changed) = 0;
  // Puts image on the clipboard, replacing what it held, with png (the same
  // picture as the bytes of a PNG file) offered as "image/png" when it is
  // not empty.
  virtual void setClipboardImage(const QImage& image, const QByteArray& png) = 0;
  // The clipboard's image; a null image when it holds none.
  virtual QImage clipboardImage() = 0;
  // The clipboard's "image/png" data; empty when it holds none.
  virtual QByteArray clipboardPng() = 0;
  // The printer the desktop currently designates; an Error when there is none.
  virtual std::unique_ptr<QPrinter> defaultPrinter() = 0;
};

// The real desktop through Qt.
class QtPlatformServices : public PlatformServices {
 public:
  QtPlatformServices();
  void beginBusy() override;
  void endBusy() override;
  void errorBox(QWidget* parent, const QString& text, const QString& details) override;
  void informationBox(QWidget* parent, const QString& text) override;
  void plainBox(QWidget* parent, const QString& text) override;
  void aboutBox(QWidget* parent, const QString& text, const QString& details) override;
  QStringList openFileNames(QWidget* parent, const QStringList& filters,
                            const QString& defaultSuffix, const QString& folder) override;
  QString saveFileName(QWidget* parent, const QStringList& filters, const QString& defaultSuffix,
                       int& filterIndex, const QString& start) override;
  bool questionBox(QWidget* parent, const QString& text) override;
  QString folderName(QWidget* parent) override;
  int execDialog(QDialog& dialog) override;
  bool openWithShell(const QString& pathOrUrl) override;
  bool clipboardHasImage() override;
  void watchClipboard(std::function<void()> changed) override;
  void setClipboardImage(const QImage& image, const QByteArray& png) override;
  QImage clipboardImage() override;
  QByteArray clipboardPng() override;
  std::unique_ptr<QPrinter> defaultPrinter() override;

 private:
  // Whether the clipboard's image decodes, found out once per change: the
  // enabling rules ask after every command, and another program's image
  // comes over the display connection each time it is read.
  std::optional<bool> clipboardHasImage_;
  std::function<void()> clipboardChanged_;
  // Holds the connection to the clipboard for this object's lifetime.
  QObject clipboardWatch_;
};

// The message of a print command when the desktop has no default printer.
inline constexpr const char* kNoDefaultPrinterMessage = "デフォルト プリンタが存在しません";

// The messages when the shell cannot show the user manual or the home page;
// they name the file or the address.
QString cannotOpenManualMessage(const QString& path);
QString cannotOpenHomePageMessage(const QString& url);
// The question before a save replaces the file at path that its dialog did
// not ask about (a name given another extension).
QString overwriteQuestion(const QString& path);
// The message when the shell cannot show a photo's location on the map;
// it names the address.
QString cannotOpenMapMessage(const QString& url);

}  // namespace pixmend
