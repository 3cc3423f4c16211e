#pragma once

#include <QString>
#include <functional>
#include <string_view>

#include "settings/settings_table.h"

class QCheckBox;
class QObject;
class QSpinBox;
class QWidget;

namespace pixmend {

class RadioGroup;

// The control of a setting, built from its row: named after its key, with
// its caption, hint, items, range, step and length, showing its default.
QCheckBox* createCheckBox(const Setting& setting, QWidget* parent);
QSpinBox* createIntegerEdit(const Setting& setting, QWidget* parent);
RadioGroup* createRadioChoice(const Setting& setting, QWidget* parent);
// The one of the three that the setting's kind asks for.
QWidget* createSettingControl(const Setting& setting, QWidget* parent);

// Runs changed with the control's value after every change of a control
// built above, by the user or by the program, while context lives.
void onSettingChanged(QWidget* control, QObject* context, std::function<void(int)> changed);

// A text of the settings table as Qt shows it.
QString settingText(std::string_view text);

}  // namespace pixmend
