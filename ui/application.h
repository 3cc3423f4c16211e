#pragma once

#include <QApplication>

namespace pixmend {

// The application object. Commands catch their own errors at the command
// boundary; an error that still reaches the event loop is shown in the
// standard error box with its message, and the program goes on.
class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The user-interface font: a 12-pixel Japanese Gothic face.
QFont userInterfaceFont();

}  // namespace pixmend
