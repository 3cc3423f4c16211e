#include "ui/settings_controls.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include "ui/radio_group.h"

namespace pixmend {
namespace {

std::vector<QWidget*> childWidgets(const QWidget* parent) {
  std::vector<QWidget*> widgets;
  for (QObject* child : parent->children()) {
    if (auto* widget = qobject_cast<QWidget*>(child); widget != nullptr && !widget->isWindow()) {
      widgets.push_back(widget);
    }
  }
  return widgets;
}

class WidgetControl : public SettingsControl {
 public:
  WidgetControl(QWidget* widget, std::vector<std::unique_ptr<SettingsControl>>& pool)
      : widget_(widget), pool_(pool) {}

  std::string name() const override {
    const QString name = widget_->objectName();
    // Qt names its inner widgets "qt_..."; they are no settings.
    if (name.startsWith(QStringLiteral("qt_"))) return {};
    return name.toStdString();
  }

  int tag() const override { return widget_->property("tag").toInt(); }

  ControlKind kind() const override {
    if (qobject_cast<QAbstractSpinBox*>(widget_) != nullptr ||
        qobject_cast<QLineEdit*>(widget_) != nullptr) {
      return ControlKind::ccEdit;
    }
    if (qobject_cast<QCheckBox*>(widget_) != nullptr) return ControlKind::ccCheckBox;
    if (qobject_cast<QRadioButton*>(widget_) != nullptr) return ControlKind::ccRadioButton;
    if (qobject_cast<RadioGroup*>(widget_) != nullptr) return ControlKind::ccRadioGroup;
    if (qobject_cast<QListWidget*>(widget_) != nullptr) return ControlKind::ccListBox;
    if (qobject_cast<QComboBox*>(widget_) != nullptr) return ControlKind::ccComboBox;
    return ControlKind::Other;
  }

  std::string text() const override {
    if (auto* spin = qobject_cast<QSpinBox*>(widget_)) return std::to_string(spin->value());
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget_)) return spin->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(widget_)) return edit->text().toStdString();
    return {};
  }

  void setText(const std::string& text) override {
    if (auto* spin = qobject_cast<QSpinBox*>(widget_)) {
      // A text that is no number leaves the value; the box keeps its limits.
      if (const std::optional<int> value = parseIniInteger(text)) spin->setValue(*value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
      edit->setText(QString::fromStdString(text));
    }
  }

  bool checked() const override {
    if (auto* box = qobject_cast<QCheckBox*>(widget_)) return box->isChecked();
    if (auto* radio = qobject_cast<QRadioButton*>(widget_)) return radio->isChecked();
    return false;
  }

  void setChecked(bool checked) override {
    if (auto* box = qobject_cast<QCheckBox*>(widget_)) box->setChecked(checked);
    if (auto* radio = qobject_cast<QRadioButton*>(widget_)) radio->setChecked(checked);
  }

  int itemIndex() const override {
    if (auto* group = qobject_cast<RadioGroup*>(widget_)) return group->itemIndex();
    if (auto* list = qobject_cast<QListWidget*>(widget_)) return list->currentRow();
    if (auto* combo = qobject_cast<QComboBox*>(widget_)) return combo->currentIndex();
    return -1;
  }

  int itemCount() const override {
    if (auto* group = qobject_cast<RadioGroup*>(widget_)) return group->itemCount();
    if (auto* list = qobject_cast<QListWidget*>(widget_)) return list->count();
    if (auto* combo = qobject_cast<QComboBox*>(widget_)) return combo->count();
    return 0;
  }

  void setItemIndex(int index) override {
    if (auto* group = qobject_cast<RadioGroup*>(widget_)) group->setItemIndex(index);
    if (auto* list = qobject_cast<QListWidget*>(widget_)) list->setCurrentRow(index);
    if (auto* combo = qobject_cast<QComboBox*>(widget_)) combo->setCurrentIndex(index);
  }

  std::vector<SettingsControl*> children() const override {
    std::vector<SettingsControl*> result;
    for (QWidget* child : childWidgets(widget_)) {
      pool_.push_back(std::make_unique<WidgetControl>(child, pool_));
      result.push_back(pool_.back().get());
    }
    return result;
  }

 private:
  QWidget* widget_;
  std::vector<std::unique_ptr<SettingsControl>>& pool_;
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
  window_->move(left, top);
  window_->resize(width, height);
}

std::vector<SettingsControl*> QtSettingsWindow::controls() const {
  std::vector<SettingsControl*> result;
  for (QWidget* child : childWidgets(window_)) {
    adapters_.push_back(std::make_unique<WidgetControl>(child, adapters_));
    result.push_back(adapters_.back().get());
  }
  return result;
}

}  // namespace pixmend
