/*
 * Keeps a column of radio buttons in step with one item index, each button's id being its position
 * in items. Clicks and program calls both go through setItemIndex, which sets the buttons before
 * it stores and signals a change.
 */
#include "ui/radio_group.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pixmend {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    buttons_->addButton(button, i);
    layout->addWidget(button);
  }
  // idClicked comes from user clicks and not from setChecked, so setItemIndex does not set itself
  // off.
  connect(buttons_, &QButtonGroup::idClicked, this, &RadioGroup::setItemIndex);
}

int RadioGroup::itemCount() const { return static_cast<int>(buttons_->buttons().size()); }

QString RadioGroup::itemText(int index) const {
  QAbstractButton* button = buttons_->button(index);
  return button != nullptr ? button->text() : QString();
}

void RadioGroup::setItemIndex(int index) {
  // An index out of range counts as no choice.
  if (index < -1 || index >= itemCount()) index = -1;
  if (index == -1) {
    // An exclusive group cannot uncheck its last button.
    buttons_->setExclusive(false);
    for (QAbstractButton* button : buttons_->buttons()) button->setChecked(false);
    buttons_->setExclusive(true);
  } else {
    buttons_->button(index)->setChecked(true);
  }
  if (index == index_) return;
  // Stored before the signal, so a handler may call setItemIndex again.
  index_ = index;
  emit indexChanged(index);
}

}  // namespace pixmend
