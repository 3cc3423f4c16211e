/*
 * Turns rows of the settings table into Qt controls, then reads, writes and watches those controls
 * as plain ints. createSettingControl picks a builder by the row's kind, and each builder names
 * its control after the key, which is how QtSettingsWindow::control finds it again. settingValue,
 * setSettingValue and onSettingChanged recover the concrete type with qobject_cast and share one
 * int encoding for each type. A new type of control therefore needs a branch in all three, and in
 * isSettingControl.
 */
#include "ui/setting_widgets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <utility>

#include "ui/colour_button.h"
#include "ui/number_box.h"
#include "ui/radio_group.h"

namespace pixmend {
namespace {

void nameAndHint(QWidget* control, const Setting& setting) {
  control->setObjectName(settingText(setting.key));
  if (setting.hint.empty()) return;
  control->setToolTip(settingText(setting.hint));
  control->setStatusTip(settingText(setting.hint));
}

}  // namespace

QString settingText(std::string_view text) {
  // The size is passed because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QCheckBox* createCheckBox(const Setting& setting, QWidget* parent) {
  auto* box = new QCheckBox(settingText(setting.caption), parent);
  nameAndHint(box, setting);
  box->setChecked(setting.defaultValue != 0);
  return box;
}

QSpinBox* createIntegerEdit(const Setting& setting, QWidget* parent) {
  auto* edit = new QSpinBox(parent);
  nameAndHint(edit, setting);
  // The range must come before the value: a new QSpinBox covers 0 to 99 and clamps what it is
  // given, so a default of 500 set first would become 99.
  edit->setRange(setting.minimum, setting.maximum);
  edit->setSingleStep(setting.step);
  edit->setSuffix(settingText(setting.suffix));
  // Qt shows this text in place of the number while the value equals the minimum; an empty text
  // leaves the number showing.
  edit->setSpecialValueText(settingText(setting.minimumText));
  edit->setValue(setting.defaultValue);
  // The edit's text holds the unit too.
  edit->findChild<QLineEdit*>()->setMaxLength(setting.maxLength +
                                              static_cast<int>(edit->suffix().size()));
  return edit;
}

RadioGroup* createRadioChoice(const Setting& setting, QWidget* parent) {
  QStringList items;
  for (const std::string_view item : setting.items) items << settingText(item);
  auto* group = new RadioGroup(settingText(setting.caption), items, parent);
  nameAndHint(group, setting);
  // For a radio group the default is an item index, not a value of its own.
  group->setItemIndex(setting.defaultValue);
  return group;
}

ColourButton* createColourButton(const Setting& setting, QWidget* parent) {
  auto* button = new ColourButton(settingText(setting.caption), parent);
  nameAndHint(button, setting);
  button->setColour(static_cast<ColourValue>(setting.defaultValue));
  return button;
}

NumberBox* createNumberBox(const Setting& setting, QWidget* parent) {
  // The box receives the whole row, so only the name and hint are added here.
  auto* box = new NumberBox(setting, parent);
  nameAndHint(box, setting);
  return box;
}

QWidget* createSettingControl(const Setting& setting, QWidget* parent) {
  switch (setting.kind) {
    case ControlKind::ccComboBox:
      return createNumberBox(setting, parent);
    case ControlKind::ccCheckBox:
      return createCheckBox(setting, parent);
    case ControlKind::ccEdit:
      return createIntegerEdit(setting, parent);
    case ControlKind::ccColor:
      return createColourButton(setting, parent);
    // Any kind without a case above becomes a radio group.
    default:
      return createRadioChoice(setting, parent);
  }
}

bool isSettingControl(const QWidget* widget) {
  // qobject_cast gives null for a null pointer, so a null widget yields false.
  return qobject_cast<const QCheckBox*>(widget) != nullptr ||
         qobject_cast<const QSpinBox*>(widget) != nullptr ||
         qobject_cast<const RadioGroup*>(widget) != nullptr ||
         qobject_cast<const ColourButton*>(widget) != nullptr ||
         qobject_cast<const NumberBox*>(widget) != nullptr;
}

int settingValue(const QWidget* control) {
  if (const auto* box = qobject_cast<const QCheckBox*>(control)) return box->isChecked() ? 1 : 0;
  if (const auto* edit = qobject_cast<const QSpinBox*>(control)) return edit->value();
  if (const auto* group = qobject_cast<const RadioGroup*>(control)) return group->itemIndex();
  if (const auto* button = qobject_cast<const ColourButton*>(control)) {
    return static_cast<int>(button->colour());
  }
  if (const auto* numbers = qobject_cast<const NumberBox*>(control)) return numbers->value();
  // A null or foreign widget reads as 0, just like an unchecked box; isSettingControl tells them
  // apart.
  return 0;
}

void setSettingValue(QWidget* control, int value) {
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    // Any nonzero value checks the box, so 5 reads back as 1.
    box->setChecked(value != 0);
  } else if (auto* edit = qobject_cast<QSpinBox*>(control)) {
    // The spin box clamps to its range: with 1 to 100, 150 is stored as 100.
    edit->setValue(value);
  } else if (auto* group = qobject_cast<RadioGroup*>(control)) {
    group->setItemIndex(value);
  } else if (auto* button = qobject_cast<ColourButton*>(control)) {
    button->setColour(static_cast<ColourValue>(value));
  } else if (auto* numbers = qobject_cast<NumberBox*>(control)) {
    numbers->setValue(value);
  }
}

void onSettingChanged(QWidget* control, QObject* context, std::function<void(int)> changed) {
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    // toggled carries a bool, converted here to the same 1 or 0 that settingValue returns.
    QObject::connect(box, &QCheckBox::toggled, context,
                     [changed = std::move(changed)](bool checked) { changed(checked ? 1 : 0); });
  } else if (auto* edit = qobject_cast<QSpinBox*>(control)) {
    QObject::connect(edit, &QSpinBox::valueChanged, context, std::move(changed));
  } else if (auto* group = qobject_cast<RadioGroup*>(control)) {
    QObject::connect(group, &RadioGroup::indexChanged, context, std::move(changed));
  } else if (auto* button = qobject_cast<ColourButton*>(control)) {
    QObject::connect(
        button, &ColourButton::colourChanged, context,
        [changed = std::move(changed)](ColourValue colour) { changed(static_cast<int>(colour)); });
  } else if (auto* numbers = qobject_cast<NumberBox*>(control)) {
    QObject::connect(numbers, &NumberBox::valueChanged, context, std::move(changed));
  }
}

}  // namespace pixmend
