#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace pixmend {

// A titled group of radio buttons with one item index, -1 when none is
// chosen. indexChanged fires on every change, by the user or the program.
class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

  int itemIndex() const { return index_; }
  int itemCount() const;
  QString itemText(int index) const;
  void setItemIndex(int index);

 signals:
  void indexChanged(int index);

 private:
  QButtonGroup* buttons_;
  int index_ = -1;
};

}  // namespace pixmend
