#include "ui/application.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <exception>

#include "ui/icon_set.h"

namespace pixmend {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("PIXMEND"));
  setFont(userInterfaceFont());
  setWindowIcon(applicationIcon());
  // The program speaks Japanese whatever the desktop's language, so Qt's
  // dialogs and buttons must too. Without the translations installed they
  // stay English, which is no reason to refuse to start.
  if (qtTranslator_.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(&qtTranslator_);
  }
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    QMessageBox::critical(activeWindow(), applicationName(), QString::fromUtf8(error.what()));
  }
  return false;
}

QFont userInterfaceFont() {
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(12);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace pixmend
