/*
 * Builds a dialog from a list of label and value rows, with a map button and a close button below
 * them. All the work happens in the constructor: the texts are copied into labels once, so later
 * changes to the information do not show. The widgets are Qt children of the dialog, which deletes
 * them; the stored pointers own nothing.
 */
#include "ui/image_info_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/title_width.h"

namespace pixmend {

ImageInfoDialog::ImageInfoDialog(const ImageInformation& information, OpenMap openMap,
                                 QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ImageInfo"));
  setWindowTitle(QStringLiteral("画像情報"));
  auto* rows = new QFormLayout;
  for (const InformationRow& row : information.rows) {
    auto* value = new QLabel(this);
    value->setObjectName(QString::fromStdString(row.key));
    // The texts come from the file: never read as rich text.
    value->setTextFormat(Qt::PlainText);
    value->setText(QString::fromStdString(row.value));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    rows->addRow(new QLabel(QString::fromStdString(row.label), this), value);
    values_ << value;
  }
  map_ = new QPushButton(QStringLiteral("地図で表示(&M)"), this);
  map_->setObjectName(QStringLiteral("MapButton"));
  // With no address the button stays disabled, so a user's click cannot call openMap with an empty
  // string.
  map_->setEnabled(!information.mapAddress.empty());
  close_ = new QPushButton(QStringLiteral("閉じる"), this);
  close_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(map_);
  buttons->addStretch(1);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(rows);
  layout->addLayout(buttons);
  // Holds the dialog at its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  reserveTitleWidth(*this, *layout);

  // The lambda keeps its own copy of the address, because `information` is a reference that may be
  // gone by the time of the click.
  connect(map_, &QPushButton::clicked, this,
          [openMap = std::move(openMap), address = information.mapAddress] { openMap(address); });
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace pixmend
