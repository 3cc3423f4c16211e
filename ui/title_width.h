#pragma once

#include <QString>

class QBoxLayout;
class QWidget;

namespace pixmend {

// The width a window needs for a window manager to show its whole title:
// the text in the title bar's font (taken bold, as many title bars draw it)
// or in the application's font, whichever is wider, and room for the
// window's icon and three buttons, each about as wide as the bar is high.
int titleBarWidth(const QString& title);

// Keeps window, laid out by its vertical box layout, at least as wide as
// its title needs, however its size is fixed.
void reserveTitleWidth(QWidget& window, QBoxLayout& layout);

}  // namespace pixmend
