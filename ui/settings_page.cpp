#include "ui/settings_page.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include "ui/radio_group.h"

namespace pixmend {
namespace {

constexpr int kQualityDefault = 75;

QStringList reduceColorItems() {
  return {QStringLiteral("標準減色"), QStringLiteral("固定パレット減色 (携帯向け)"),
          QStringLiteral("誤差拡散減色")};
}

QSpinBox* spinEdit(const char* name, int minimum, int maximum, int value, int maxLength,
                   QWidget* parent) {
  auto* edit = new QSpinBox(parent);
  edit->setObjectName(QString::fromUtf8(name));
  edit->setRange(minimum, maximum);
  edit->setSingleStep(5);
  edit->setValue(value);
  edit->findChild<QLineEdit*>()->setMaxLength(maxLength);
  return edit;
}

}  // namespace

QStringList resampleModeItems() {
  return {QStringLiteral("推奨設定 (Bi-Linear)"), QStringLiteral("KVRA TypeA (Mitchell)"),
          QStringLiteral("KVRA TypeB (Lanczos3)"), QStringLiteral("KVRA TypeC (B-Spline)"),
          QStringLiteral("KVRA TypeD (Bell)")};
}

SettingsPage::SettingsPage(WorkspaceOptions& options, QAction& zoom, QWidget* parent)
    : QWidget(parent), options_(options), zoom_(zoom) {
  setObjectName(QStringLiteral("SettingsSheet"));
  createControls();
  connectControls();
}

void SettingsPage::showOptions() { resampleMode_->setItemIndex(options_.resampleMode); }

void SettingsPage::createControls() {
  // The creation order is the key order of the settings file: the JPEG
  // group's two controls, then the page's own from ResampleMode to HistoryMax,
  // then UseExifOrientation, which came later and goes last.
  auto* grid = new QGridLayout(this);

  auto* jpeg = new QGroupBox(QStringLiteral("JPEG 保存設定(&J)"), this);
  jpeg->setObjectName(QStringLiteral("JpegGroup"));
  useProgressiveEncoding_ = new QCheckBox(QStringLiteral("Progressive Encoding"), jpeg);
  useProgressiveEncoding_->setObjectName(QStringLiteral("UseProgressiveEncoding"));
  auto* low = new QLabel(QStringLiteral("低品位"), jpeg);
  compressionQualityBar_ = new QSlider(Qt::Horizontal, jpeg);
  compressionQualityBar_->setObjectName(QStringLiteral("CompressionQualityBar"));
  compressionQualityBar_->setRange(1, 100);
  compressionQualityBar_->setValue(kQualityDefault);
  compressionQualityBar_->setTickInterval(10);
  compressionQualityBar_->setTickPosition(QSlider::TicksBelow);
  auto* high = new QLabel(QStringLiteral("高品位"), jpeg);
  compressionQualityValue_ = spinEdit("CompressionQualityValue", 1, 100, kQualityDefault, 3, jpeg);
  auto* jpegLayout = new QGridLayout(jpeg);
  jpegLayout->addWidget(useProgressiveEncoding_, 0, 0, 1, 4);
  jpegLayout->addWidget(low, 1, 0);
  jpegLayout->addWidget(compressionQualityBar_, 1, 1);
  jpegLayout->addWidget(high, 1, 2);
  jpegLayout->addWidget(compressionQualityValue_, 1, 3);

  resampleMode_ = new RadioGroup(QStringLiteral("拡大縮小設定(&P)"), resampleModeItems(), this);
  resampleMode_->setObjectName(QStringLiteral("ResampleMode"));
  resampleMode_->setItemIndex(0);

  useZoomMode_ = new QCheckBox(zoom_.text(), this);
  useZoomMode_->setObjectName(QStringLiteral("UseZoomMode"));
  useZoomMode_->setToolTip(zoom_.toolTip());
  useZoomMode_->setStatusTip(zoom_.statusTip());

  reduceColorMode_ = new RadioGroup(QStringLiteral("減色処理設定(&D)"), reduceColorItems(), this);
  reduceColorMode_->setObjectName(QStringLiteral("ReduceColorMode"));
  reduceColorMode_->setItemIndex(0);

  resampleReductionOnly_ = new QCheckBox(QStringLiteral("縮小時に元画像情報を更新する(&O)"), this);
  resampleReductionOnly_->setObjectName(QStringLiteral("ResampleReductionOnly"));
  const QString reductionHint = QStringLiteral(
      "縮小した画像データでメモリ上にある元画像のデータを上書きし、"
      "連続観賞を素早く行えるようにします");
  resampleReductionOnly_->setToolTip(reductionHint);
  resampleReductionOnly_->setStatusTip(reductionHint);

  auto* historyLabel = new QLabel(QStringLiteral("保存する履歴の数"), this);
  historyMax_ = spinEdit("HistoryMax", 1, 1000, kHistoryMaxDefault, 4, this);

  useExifOrientation_ = new QCheckBox(QStringLiteral("EXIF の回転情報に従う"), this);
  useExifOrientation_->setObjectName(QStringLiteral("UseExifOrientation"));
  useExifOrientation_->setChecked(options_.autoOrient);
  const QString orientationHint =
      QStringLiteral("JPEG ファイルを開くとき、カメラが記録した向きに画像を回転します");
  useExifOrientation_->setToolTip(orientationHint);
  useExifOrientation_->setStatusTip(orientationHint);

  auto* historyRow = new QHBoxLayout;
  historyRow->addWidget(historyLabel);
  historyRow->addWidget(historyMax_);
  historyRow->addStretch(1);
  grid->addWidget(resampleMode_, 0, 0, 2, 1);
  grid->addWidget(reduceColorMode_, 0, 1);
  grid->addWidget(jpeg, 1, 1);
  grid->addWidget(useZoomMode_, 2, 0, 1, 2);
  grid->addWidget(resampleReductionOnly_, 3, 0, 1, 2);
  grid->addLayout(historyRow, 4, 0, 1, 2);
  grid->addWidget(useExifOrientation_, 5, 0, 1, 2);
  grid->setRowStretch(6, 1);
}

void SettingsPage::connectControls() {
  // The track bar and the quality spin edit mirror each other.
  connect(compressionQualityBar_, &QSlider::valueChanged, compressionQualityValue_,
          &QSpinBox::setValue);
  connect(compressionQualityValue_, &QSpinBox::valueChanged, compressionQualityBar_,
          &QSlider::setValue);

  connect(resampleMode_, &RadioGroup::indexChanged, this,
          [this](int index) { options_.resampleMode = index; });
  connect(reduceColorMode_, &RadioGroup::indexChanged, this,
          [this](int index) { options_.reduceColorMode = index; });
  connect(resampleReductionOnly_, &QCheckBox::toggled, this,
          [this](bool checked) { options_.reduceOriginal = checked; });
  connect(historyMax_, &QSpinBox::valueChanged, this,
          [this](int value) { options_.historyMax = value; });
  connect(compressionQualityValue_, &QSpinBox::valueChanged, this,
          [this](int value) { options_.jpegQuality = value; });
  connect(useProgressiveEncoding_, &QCheckBox::toggled, this,
          [this](bool checked) { options_.progressiveEncoding = checked; });
  connect(useExifOrientation_, &QCheckBox::toggled, this,
          [this](bool checked) { options_.autoOrient = checked; });

  // A change of the box, by the user or by the settings file, runs the
  // command, which toggles the zoom setting; a run of the command from
  // elsewhere only moves the box.
  connect(useZoomMode_, &QCheckBox::toggled, this, [this](bool checked) {
    if (checked != zoom_.isChecked()) zoom_.trigger();
  });
  connect(&zoom_, &QAction::toggled, this, [this](bool checked) {
    const QSignalBlocker blocker(useZoomMode_);
    useZoomMode_->setChecked(checked);
  });
}

}  // namespace pixmend
