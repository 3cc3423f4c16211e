/*
 * Presents a Qt window through the SettingsWindow interface: its placement comes from the widget's
 * geometry, and its controls are looked up by key. control() wraps the matching widget in a
 * WidgetControl, which passes values on to settingValue and setSettingValue. The adapters belong
 * to the QtSettingsWindow, the widgets do not.
 */
#include "ui/settings_controls.h"

#include <QWidget>

#include "ui/setting_widgets.h"

namespace pixmend {
namespace {

// A stored widget, its value read and set through the widget's own accessors.
class WidgetControl : public SettingsControl {
 public:
  explicit WidgetControl(QWidget* widget) : widget_(widget) {}
  // A widget without this property gives 0, as an invalid QVariant converts to 0.
  int tag() const override { return widget_->property("tag").toInt(); }
  int value() const override { return settingValue(widget_); }
  void setValue(int value) override { setSettingValue(widget_, value); }

 private:
  QWidget* widget_;
};

}  // namespace

QtSettingsWindow::QtSettingsWindow(QWidget* window) : window_(window) {}
QtSettingsWindow::~QtSettingsWindow() = default;

std::string QtSettingsWindow::name() const { return window_->objectName().toStdString(); }
int QtSettingsWindow::top() const { return window_->y(); }
int QtSettingsWindow::left() const { return window_->x(); }
int QtSettingsWindow::height() const { return window_->height(); }
int QtSettingsWindow::width() const { return window_->width(); }

void QtSettingsWindow::setPlacement(int top, int left, int height, int width) {
  // move() counts the window frame and resize() does not, matching what top(), left(), height()
  // and width() read.
  window_->move(left, top);
  window_->resize(width, height);
}

SettingsControl* QtSettingsWindow::control(std::string_view key) const {
  const QString name = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  for (QWidget* widget : window_->findChildren<QWidget*>(name)) {
    // A dialog open over the window keeps its own settings.
    if (widget->window() != window_ || !isSettingControl(widget)) continue;
    // Each successful call adds an adapter. Growing the vector moves only the unique_ptrs, so
    // pointers returned earlier stay valid until this object is destroyed.
    adapters_.push_back(std::make_unique<WidgetControl>(widget));
    return adapters_.back().get();
  }
  return nullptr;
}

}  // namespace pixmend
