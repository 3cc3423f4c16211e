#include "ui/title_width.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace pixmend {
namespace {

// The icon and three buttons beside the text, and the bar's padding around
// each.
constexpr int kTitleBarItems = 4;
constexpr int kTitleBarPadding = 8;

QFontMetrics boldMetrics(QFont font) {
  font.setBold(true);
  return QFontMetrics(font);
}

}  // namespace

int titleBarWidth(const QString& title) {
  int width = 0;
  for (const QFont& font :
       {QFontDatabase::systemFont(QFontDatabase::TitleFont), QApplication::font()}) {
    const QFontMetrics metrics = boldMetrics(font);
    const int button = metrics.height() + kTitleBarPadding;
    width = std::max(width, metrics.horizontalAdvance(title) + kTitleBarItems * button);
  }
  return width;
}

void reserveTitleWidth(QWidget& window, QBoxLayout& layout) {
  // A strut widens the box's own hint, which a fixed-size layout makes the
  // window's size; the strut counts without the layout's margins.
  const QMargins margins = layout.contentsMargins();
  layout.addStrut(titleBarWidth(window.windowTitle()) - margins.left() - margins.right());
}

}  // namespace pixmend
