/*
 * An editable combo box for one number setting: a pick, typed text or setValue all reach
 * textChanged, which after construction is the one place that updates value_ and emits
 * valueChanged.
 */
#include "ui/number_box.h"

#include <QLineEdit>
#include <algorithm>
#include <optional>
#include <string_view>

#include "settings/number_choice.h"

namespace pixmend {
namespace {

QString textOf(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

NumberBox::NumberBox(const Setting& setting, QWidget* parent)
    : QComboBox(parent), setting_(setting), value_(setting.defaultValue) {
  setEditable(true);
  // A typed number stays a text of the box, never an item added to its list.
  setInsertPolicy(QComboBox::NoInsert);
  for (const std::string_view item : setting.items) addItem(textOf(item));
  // A maxLength of 0 or less counts as 1, which leaves room for 4 characters.
  lineEdit()->setMaxLength(std::max(setting.maxLength, 1) + 3);
  setEditText(QString::fromStdString(numberChoiceText(setting_, value_)));
  // Connected after the first text is set, so filling the box emits no valueChanged.
  connect(this, &QComboBox::editTextChanged, this, &NumberBox::textChanged);
  connect(lineEdit(), &QLineEdit::editingFinished, this, &NumberBox::editingFinished);
}

void NumberBox::setValue(int value) {
  value = std::clamp(value, setting_.minimum, setting_.maximum);
  const QString text = QString::fromStdString(numberChoiceText(setting_, value));
  const int index = findText(text);
  if (index >= 0) {
    setCurrentIndex(index);
  }
  setEditText(text);  // runs textChanged, which takes the value
}

void NumberBox::textChanged(const QString& text) {
  const std::optional<int> value = numberChoiceOf(setting_, text.toStdString());
  // Text that yields no number keeps the last value while the user is still typing.
  if (!value || *value == value_) return;
  value_ = *value;
  emit valueChanged(value_);
}

void NumberBox::editingFinished() {
  // Unusable text left in the box gives way to the last accepted value.
  const QString text = QString::fromStdString(numberChoiceText(setting_, value_));
  if (currentText() != text) setEditText(text);
}

}  // namespace pixmend
