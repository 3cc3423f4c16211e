#pragma once

#include <QComboBox>

#include "settings/settings_table.h"

namespace pixmend {

// A number box (a ccComboBox setting): a list of common values in which
// another one can be typed, its texts as numberChoiceText writes them. The
// value is the last text that read as one; a text that does not is put back
// to the value's own when the editing ends.
class NumberBox : public QComboBox {
  Q_OBJECT

 public:
  NumberBox(const Setting& setting, QWidget* parent = nullptr);

  int value() const { return value_; }
  // Shows value's text; a value outside the row's range is limited to it.
  void setValue(int value);

 signals:
  // After every change of the value, by the user or by the program.
  void valueChanged(int value);

 private:
  void textChanged(const QString& text);
  void editingFinished();

  const Setting& setting_;
  int value_;
};

}  // namespace pixmend
