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

class ColourButton;
class NumberBox;
class RadioGroup;

// The control of a setting, built from its row: named after its key, with
// its caption, hint, items, range, step, length, unit and the text of its
// minimum, showing its default.
QCheckBox* createCheckBox(const Setting& setting, QWidget* parent);
QSpinBox* createIntegerEdit(const Setting& setting, QWidget* parent);
RadioGroup* createRadioChoice(const Setting& setting, QWidget* parent);
ColourButton* createColourButton(const Setting& setting, QWidget* parent);
NumberBox* createNumberBox(const Setting& setting, QWidget* parent);
// The one of the five that the setting's kind asks for.
QWidget* createSettingControl(const Setting& setting, QWidget* parent);

// Whether widget is a control of the kinds built above.
bool isSettingControl(const QWidget* widget);
// The value of such a control: a check box 1 or 0, an edit its number, a
// radio group its item index (-1 when none is chosen), a colour button its
// colour (red in the low byte), a number box its number.
int settingValue(const QWidget* control);
// Sets the value through the widget, so that its signals run the same
// handlers as a user's change.
void setSettingValue(QWidget* control, int value);
// Runs changed with the control's value after every change of a control
// built above, by the user or by the program, while context lives.
void onSettingChanged(QWidget* control, QObject* context, std::function<void(int)> changed);

// A text of the settings table as Qt shows it.
QString settingText(std::string_view text);

}  // namespace pixmend
