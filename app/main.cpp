#include <QStringList>

#include "core/file_utilities.h"
#include "settings/settings_location.h"
#include "ui/application.h"
#include "ui/main_form.h"

namespace {

// Where the installed manual lies, seen from the installed program's folder.
// Kept whole in the program (an optimiser may otherwise build the text from
// immediates), so that the package test can read it back from the binary.
[[gnu::used]] constexpr char kManualFromBinDir[] = PIXMEND_HELP_FROM_BINDIR;

}  // namespace

int main(int argc, char** argv) {
  pixmend::Application application(argc, argv);
  application.setDesktopFileName(QStringLiteral(PIXMEND_DESKTOP_ID));

  const std::string executable = pixmend::executablePath();
  pixmend::MainFormOptions options;
  options.settingsPath = QString::fromStdString(pixmend::settingsFilePath(executable));
  options.helpPath =
      QString::fromStdString(pixmend::helpDocumentPath(executable, kManualFromBinDir));
  // Every argument is an image file; there are no options.
  const QStringList arguments = QApplication::arguments();
  options.files = arguments.mid(1);

  pixmend::MainForm window(std::move(options));
  window.show();
  return QApplication::exec();
}
