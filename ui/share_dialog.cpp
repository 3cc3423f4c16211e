#include "ui/share_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_io.h"
#include "formats/image_formats.h"
#include "ui/bitmap_image.h"
#include "ui/number_box.h"
#include "ui/radio_group.h"
#include "ui/setting_widgets.h"
#include "ui/title_width.h"
#include "ui/window_settings.h"
#include "workspace/command_failure.h"
#include "workspace/device_colours.h"

namespace pixmend {
namespace {

const AutoIniOptions kSettings = sectionOptions(kShareSection);

// The types of ShareFormat's items, in their order.
constexpr ImageType kShareTypes[] = {kImageJpeg, kImageWebp};

// The side of the two views of the picture's centre, in screen pixels: the
// original's area at 100 %.
constexpr int kAreaSide = 200;

QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The centre shown in sRGB, as the clipboard takes it; the file's area
// stretched to the original's size pixel by pixel, so its loss shows.
QPixmap areaPixmap(const Bitmap& area, QSize size) {
  if (area.isEmpty()) return {};
  QImage image = toQImage(inSrgbColours(area));
  if (image.size() != size)
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return QPixmap::fromImage(image);
}

// A view of the centre, keeping its place while it has nothing to show.
QLabel* areaLabel(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setFixedSize(kAreaSide, kAreaSide);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameShape(QFrame::StyledPanel);
  return label;
}

}  // namespace

QString sharePredictionText(const SizedFile& file) {
  const double bytes = static_cast<double>(file.bytes.size());
  const QString size =
      bytes < 1e6 ? QStringLiteral("約 %1 KB").arg(std::max(1.0, std::round(bytes / 1e3)))
                  : QStringLiteral("約 %1 MB").arg(std::round(bytes / 1e5) / 10, 0, 'f', 1);
  return QStringLiteral("%1・品質 %2・%3 × %4 ピクセル%5")
      .arg(size)
      .arg(file.quality)
      .arg(file.width)
      .arg(file.height)
      .arg(file.shrunk ? QStringLiteral(" (縮小)") : QString());
}

ShareDialog::ShareDialog(Bitmap picture, const ShareOptions& base, QString start,
                         PlatformServices& services, QString settingsPath, QWidget* parent)
    : QDialog(parent),
      base_(base),
      picture_(std::move(picture)),
      start_(std::move(start)),
      services_(services),
      settingsPath_(std::move(settingsPath)) {
  setObjectName(QStringLiteral("ShareDialog"));
  setWindowTitle(QStringLiteral("共有用に保存"));
  const Setting& longEdge = setting(kShareSection, "ShareLongEdge");
  const Setting& maxBytes = setting(kShareSection, "ShareMaxBytes");
  longEdge_ = createNumberBox(longEdge, this);
  format_ = createRadioChoice(setting(kShareSection, "ShareFormat"), this);
  maxBytes_ = createNumberBox(maxBytes, this);
  stripLocation_ = createCheckBox(setting(kShareSection, "ShareStripLocation"), this);
  toSrgb_ = createCheckBox(setting(kShareSection, "ShareToSrgb"), this);
  predictionText_ = new QLabel(this);
  predictionText_->setObjectName(QStringLiteral("SharePrediction"));
  predictionText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  originalArea_ = areaLabel(QStringLiteral("ShareOriginalArea"), this);
  writtenArea_ = areaLabel(QStringLiteral("ShareWrittenArea"), this);
  save_ = new QPushButton(QStringLiteral("保存(&S)..."), this);
  save_->setDefault(true);
  close_ = new QPushButton(QStringLiteral("閉じる"), this);

  auto* choices = new QGridLayout;
  choices->addWidget(new QLabel(settingText(longEdge.caption), this), 0, 0);
  choices->addWidget(longEdge_, 0, 1);
  choices->addWidget(new QLabel(settingText(maxBytes.caption), this), 1, 0);
  choices->addWidget(maxBytes_, 1, 1);
  choices->addWidget(stripLocation_, 2, 0, 1, 2);
  choices->addWidget(toSrgb_, 3, 0, 1, 2);
  auto* top = new QHBoxLayout;
  top->addLayout(choices);
  top->addWidget(format_);
  auto* areas = new QGridLayout;
  areas->addWidget(new QLabel(QStringLiteral("元の画像 (100%)"), this), 0, 0);
  areas->addWidget(new QLabel(QStringLiteral("保存後 (同じ部分)"), this), 0, 1);
  areas->addWidget(originalArea_, 1, 0);
  areas->addWidget(writtenArea_, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(predictionText_);
  layout->addLayout(areas);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  reserveTitleWidth(*this, *layout);

  for (QWidget* control :
       std::initializer_list<QWidget*>{longEdge_, format_, maxBytes_, stripLocation_, toSrgb_}) {
    onSettingChanged(control, this, [this](int) { optionsChanged(); });
  }
  connect(save_, &QPushButton::clicked, this, &ShareDialog::saveClick);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  // The kept choices are set one control at a time: the first prediction
  // is asked for once they are all in place.
  loadWindowSettings(this, settingsPath_, kSettings, services_);
  preview_ = std::make_unique<SharePreview>(
      picture_, [this](std::shared_ptr<const SharePrediction> prediction) {
        QMetaObject::invokeMethod(
            this, [this, prediction] { showPrediction(prediction); }, Qt::QueuedConnection);
      });
  optionsChanged();
}

ShareDialog::~ShareDialog() { preview_.reset(); }

ShareOptions ShareDialog::options() const {
  ShareOptions options = base_;
  options.longEdge = longEdge_->value();
  const int format = format_->itemIndex();
  options.type = kShareTypes[format == 1 ? 1 : 0];
  options.maxBytes = static_cast<std::uint64_t>(maxBytes_->value());
  options.stripLocation = stripLocation_->isChecked();
  options.toSrgb = toSrgb_->isChecked();
  return options;
}

void ShareDialog::optionsChanged() {
  if (preview_ == nullptr) return;
  // A control set to the value it had (a number typed again) asks nothing.
  const ShareOptions now = options();
  if (requested_ == now) return;
  requested_ = now;
  prediction_ = nullptr;
  predictionText_->setText(QStringLiteral("計算中…"));
  save_->setEnabled(false);
  preview_->request(now);
}

void ShareDialog::showPrediction(std::shared_ptr<const SharePrediction> prediction) {
  if (prediction->options != options()) return;  // a later change is on its way
  prediction_ = std::move(prediction);
  if (!prediction_->error.empty()) {
    predictionText_->setText(qs(prediction_->error));
    originalArea_->clear();
    writtenArea_->clear();
  } else {
    predictionText_->setText(sharePredictionText(prediction_->file));
    const Bitmap& original = prediction_->comparison.original;
    const QSize size(original.width(), original.height());
    originalArea_->setPixmap(areaPixmap(original, size));
    writtenArea_->setPixmap(areaPixmap(prediction_->comparison.written, size));
  }
  save_->setEnabled(prediction_->error.empty());
  emit predictionShown();
}

void ShareDialog::saveClick() {
  if (prediction_ == nullptr || !prediction_->error.empty()) return;
  // What is shown is what is written, whatever changes while the name is asked.
  const std::shared_ptr<const SharePrediction> prediction = prediction_;
  const ImageFormat& format = *imageFormatOf(prediction->options.type);
  const QString filter =
      QStringLiteral("%1 (*%2)").arg(qs(format.caption), qs(format.writtenExtension()));
  int filterIndex = 1;
  const QString start = qs(sharedFilePath(start_.toStdString(), format.type));
  const QString chosen =
      services_.saveFileName(this, {filter}, qs(format.name()), filterIndex, start);
  if (chosen.isEmpty()) return;
  // The dialog confirmed the name it showed; the forced extension may name
  // another file, which must not be replaced without asking too.
  const std::string target = sharedFilePath(chosen.toStdString(), format.type);
  if (target != chosen.toStdString() && fileExists(target) &&
      !services_.questionBox(this, overwriteQuestion(qs(target)))) {
    return;
  }
  try {
    writeSharedFile(target, prediction->file.bytes);
  } catch (const std::exception& error) {
    // Told as the save command tells a file it could not write.
    const FailureReport report = reportOf({fileFailure(target, FileAction::Writing, error)});
    services_.errorBox(this, qs(report.text), qs(report.details));
    return;
  }
  // A failed save of the settings leaves the dialog open, its message shown.
  if (saveWindowSettings(this, settingsPath_, kSettings, services_)) accept();
}

}  // namespace pixmend
