#include <QStringList>

#include "core/file_utilities.h"
#include "settings/settings_location.h"
#include "ui/application.h"
#include "ui/main_form.h"

int main(int argc, char** argv) {
  pixmend::Application application(argc, argv);
  application.setDesktopFileName(QStringLiteral(PIXMEND_DESKTOP_ID));

  const std::string executable = pixmend::executablePath();
  pixmend::MainFormOptions options;
  options.settingsPath = QString::fromStdString(pixmend::settingsFilePath(executable));
  options.helpPath =
      QString::fromStdString(pixmend::helpDocumentPath(executable, PIXMEND_HELP_FROM_BINDIR));
  // Every argument is an image file; there are no options.
  const QStringList arguments = QApplication::arguments();
  options.files = arguments.mid(1);

  pixmend::MainForm window(std::move(options));
  window.show();
  return QApplication::exec();
}
