#pragma once

#include <QApplication>
#include <QTranslator>

namespace pixmend {

// The application object. Commands catch their own errors at the command
// boundary; an error that still reaches the event loop is shown in the
// standard error box with its message, and the program goes on.
class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  // Qt's own texts (file dialogs, standard buttons, edit menus) in Japanese.
  QTranslator qtTranslator_;
};

// The user-interface font: a 12-pixel Japanese Gothic face.
QFont userInterfaceFont();

}  // namespace pixmend
