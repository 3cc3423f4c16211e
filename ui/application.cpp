#include "ui/application.h"

#include <QFont>
#include <QMessageBox>
#include <exception>

#include "ui/icon_set.h"

namespace pixmend {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("PIXMEND"));
  setFont(userInterfaceFont());
  setWindowIcon(applicationIcon());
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
