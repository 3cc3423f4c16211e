#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/file_utilities.h"
#include "settings/program_arguments.h"
#include "settings/settings_location.h"
#include "ui/application.h"
#include "ui/main_form.h"

namespace {

// Where the installed manual lies, seen from the installed program's folder.
// Kept whole in the program (an optimiser may otherwise build the text from
// immediates), so that the package test can read it back from the binary.
[[gnu::used]] constexpr char kManualFromBinDir[] = PIXMEND_HELP_FROM_BINDIR;

// The exit status of a command line that cannot be followed.
constexpr int kBadArguments = 2;

}  // namespace

int main(int argc, char** argv) {
  pixmend::Application application(argc, argv);
  application.setDesktopFileName(QStringLiteral(PIXMEND_DESKTOP_ID));

  // Qt has taken out its own options (-platform and the like).
  std::vector<std::string> arguments;
  for (const QString& argument : QApplication::arguments().mid(1)) {
    arguments.push_back(argument.toStdString());
  }
  pixmend::ProgramArguments parsed;
  try {
    parsed = pixmend::parseProgramArguments(arguments);
  } catch (const pixmend::Error& error) {
    std::fprintf(stderr, "pixmend: %s\n", error.what());
    return kBadArguments;
  }

  const std::string executable = pixmend::executablePath();
  pixmend::MainFormOptions options;
  options.settingsPath = QString::fromStdString(pixmend::settingsFilePath(executable));
  options.helpPath =
      QString::fromStdString(pixmend::helpDocumentPath(executable, kManualFromBinDir));
  options.memoryBudget = parsed.memoryBudget;
  for (const std::string& file : parsed.files) options.files << QString::fromStdString(file);

  pixmend::MainForm window(std::move(options));
  window.show();
  return QApplication::exec();
}
