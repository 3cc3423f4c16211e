#include "ui/settings_controls.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QWidget>
#include <functional>
#include <utility>

#include "ui/radio_group.h"

namespace pixmend {
namespace {

// A stored widget, its value read and set through the widget's own accessors.
class WidgetControl : public SettingsControl {
 public:
  WidgetControl(QWidget* widget, std::function<int()> get, std::function<void(int)> set)
      : widget_(widget), get_(std::move(get)), set_(std::move(set)) {}
  int tag() const override { return widget_->property("tag").toInt(); }
  int value() const override { return get_(); }
  void setValue(int value) override { set_(value); }

 private:
  QWidget* widget_;
  std::function<int()> get_;
  std::function<void(int)> set_;
};

std::unique_ptr<SettingsControl> adapterFor(QWidget* widget) {
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    return std::make_unique<WidgetControl>(
        box, [box] { return box->isChecked() ? 1 : 0; },
        [box](int value) { box->setChecked(value != 0); });
  }
  if (auto* edit = qobject_cast<QSpinBox*>(widget)) {
    return std::make_unique<WidgetControl>(
        edit, [edit] { return edit->value(); }, [edit](int value) { edit->setValue(value); });
  }
  if (auto* group = qobject_cast<RadioGroup*>(widget)) {
    return std::make_unique<WidgetControl>(
        group, [group] { return group->itemIndex(); },
        [group](int value) { group->setItemIndex(value); });
  }
  return nullptr;
}

}  // namespace

QtSettingsWindow::QtSettingsWindow(QWidget* window) : window_(window) {}
QtSettingsWindow::~QtSettingsWindow() = default;

std::string QtSettingsWindow::name() const { return window_->objectName().toStdString(); }
int QtSettingsWindow::top() const { return window_->y(); }
int QtSettingsWindow::left() const { return window_->x(); }
int QtSettingsWindow::height() const { return window_->height(); }
int QtSettingsWindow::width() const { return window_->width(); }

void QtSettingsWindow::setPlacement(int top, int left, int height, int width) {
  window_->move(left, top);
  window_->resize(width, height);
}

SettingsControl* QtSettingsWindow::control(std::string_view key) const {
  const QString name = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  for (QWidget* widget : window_->findChildren<QWidget*>(name)) {
    // A dialog open over the window keeps its own settings.
    if (widget->window() != window_) continue;
    if (std::unique_ptr<SettingsControl> adapter = adapterFor(widget)) {
      adapters_.push_back(std::move(adapter));
      return adapters_.back().get();
    }
  }
  return nullptr;
}

}  // namespace pixmend
