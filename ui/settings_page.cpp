#include "ui/settings_page.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <type_traits>
#include <variant>

#include "ui/radio_group.h"
#include "ui/setting_widgets.h"

namespace pixmend {
namespace {

consteval std::string_view mainFormKey(std::string_view key) {
  return setting(kMainFormSection, key).key;
}

// The option each control of the page sets. UseZoomMode sets none: it runs
// the zoom command, which changes the option.
using OptionField = std::variant<int WorkspaceOptions::*, bool WorkspaceOptions::*,
                                 ColourValue WorkspaceOptions::*>;
const std::pair<std::string_view, OptionField> kOptionFields[] = {
    {mainFormKey("UseProgressiveEncoding"), &WorkspaceOptions::progressiveEncoding},
    {mainFormKey("CompressionQualityValue"), &WorkspaceOptions::jpegQuality},
    {mainFormKey("ResampleMode"), &WorkspaceOptions::resampleMode},
    {mainFormKey("ReduceColorMode"), &WorkspaceOptions::reduceColorMode},
    {mainFormKey("ResampleReductionOnly"), &WorkspaceOptions::reduceOriginal},
    {mainFormKey("HistoryMax"), &WorkspaceOptions::historyMax},
    {mainFormKey("UseExifOrientation"), &WorkspaceOptions::autoOrient},
    {mainFormKey("SaveColorMode"), &WorkspaceOptions::saveColorMode},
    {mainFormKey("SaveMetadataMode"), &WorkspaceOptions::saveMetadataMode},
    {mainFormKey("TransparentBackgroundColor"), &WorkspaceOptions::transparentBackground},
    {mainFormKey("TransparencyDisplay"), &WorkspaceOptions::transparencyDisplay},
    {mainFormKey("MemoryLimit"), &WorkspaceOptions::memoryLimit},
};

// Adds a row at the foot of layout: an edit behind its caption, any other
// control alone.
void appendRow(QGridLayout* layout, const Setting& setting, QWidget* control) {
  const int row = layout->rowCount();
  if (setting.kind != ControlKind::ccEdit) {
    layout->addWidget(control, row, 0, 1, -1);
    return;
  }
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(settingText(setting.caption), control->parentWidget()));
  line->addWidget(control);
  line->addStretch(1);
  layout->addLayout(line, row, 0, 1, -1);
}

}  // namespace

SettingsPage::SettingsPage(WorkspaceOptions& options, QAction& zoom, QWidget* parent)
    : QWidget(parent), options_(options), zoom_(zoom) {
  setObjectName(QStringLiteral("SettingsSheet"));
  createControls();
  arrangeControls();
  connectControls();
}

void SettingsPage::showOptions() { resampleMode_->setItemIndex(options_.resampleMode); }

QGroupBox* SettingsPage::groupBox(std::string_view title) {
  QGroupBox*& box = groups_[title];
  if (box == nullptr) {
    box = new QGroupBox(settingText(title), this);
    new QGridLayout(box);
  }
  return box;
}

QWidget* SettingsPage::place(std::string_view key) {
  QWidget* control = unplaced_.at(key);
  unplaced_.erase(key);
  return control;
}

void SettingsPage::createControls() {
  // One control for each setting of the main window, in the box of its
  // group when it has one.
  for (const Setting& setting : settingsOf(kMainFormSection)) {
    QWidget* parent = this;
    if (!setting.group.empty()) parent = groupBox(setting.group);
    QWidget* control = createSettingControl(setting, parent);
    controls_[setting.key] = control;
    unplaced_[setting.key] = control;
  }
  resampleMode_ = qobject_cast<RadioGroup*>(controls_.at("ResampleMode"));
  compressionQualityValue_ = qobject_cast<QSpinBox*>(controls_.at("CompressionQualityValue"));
  useZoomMode_ = qobject_cast<QCheckBox*>(controls_.at("UseZoomMode"));
  useZoomMode_->setText(zoom_.text());
  useZoomMode_->setToolTip(zoom_.toolTip());
  useZoomMode_->setStatusTip(zoom_.statusTip());

  // The track bar shows the quality over the same range, beside its value.
  const Setting& quality = setting(kMainFormSection, "CompressionQualityValue");
  compressionQualityBar_ = new QSlider(Qt::Horizontal, groupBox(quality.group));
  compressionQualityBar_->setObjectName(QStringLiteral("CompressionQualityBar"));
  compressionQualityBar_->setRange(quality.minimum, quality.maximum);
  compressionQualityBar_->setValue(quality.defaultValue);
  compressionQualityBar_->setTickInterval(10);
  compressionQualityBar_->setTickPosition(QSlider::TicksBelow);
  setTabOrder(controls_.at("UseProgressiveEncoding"), compressionQualityBar_);
  setTabOrder(compressionQualityBar_, compressionQualityValue_);
}

void SettingsPage::arrangeControls() {
  QGroupBox* jpeg = groupBox(kJpegGroup);
  auto* jpegLayout = static_cast<QGridLayout*>(jpeg->layout());
  jpegLayout->addWidget(place("UseProgressiveEncoding"), 0, 0, 1, 4);
  jpegLayout->addWidget(new QLabel(QStringLiteral("低品位"), jpeg), 1, 0);
  jpegLayout->addWidget(compressionQualityBar_, 1, 1);
  jpegLayout->addWidget(new QLabel(QStringLiteral("高品位"), jpeg), 1, 2);
  jpegLayout->addWidget(place("CompressionQualityValue"), 1, 3);

  auto* grid = new QGridLayout(this);
  grid->addWidget(place("ResampleMode"), 0, 0, 2, 1);
  grid->addWidget(place("ReduceColorMode"), 0, 1);
  grid->addWidget(jpeg, 1, 1);
  grid->addWidget(place("UseZoomMode"), 2, 0, 1, 2);
  grid->addWidget(place("ResampleReductionOnly"), 3, 0, 1, 2);
  appendRow(grid, setting(kMainFormSection, "HistoryMax"), place("HistoryMax"));
  grid->addWidget(place("UseExifOrientation"), 5, 0, 1, 2);
  grid->addWidget(place("SaveColorMode"), 6, 0);
  grid->addWidget(place("SaveMetadataMode"), 6, 1);
  grid->addWidget(place("TransparencyDisplay"), 7, 0);
  grid->addWidget(place("TransparentBackgroundColor"), 7, 1, Qt::AlignLeft | Qt::AlignTop);

  // A setting that the arrangement above leaves out goes below the others,
  // at the foot of its group's box when it has one.
  for (const Setting& setting : settingsOf(kMainFormSection)) {
    if (!unplaced_.contains(setting.key)) continue;
    QGridLayout* layout = grid;
    if (!setting.group.empty()) {
      QGroupBox* box = groupBox(setting.group);
      if (grid->indexOf(box) < 0) grid->addWidget(box, grid->rowCount(), 0, 1, 2);
      layout = static_cast<QGridLayout*>(box->layout());
    }
    appendRow(layout, setting, place(setting.key));
  }
  grid->setRowStretch(grid->rowCount(), 1);
}

void SettingsPage::connectControls() {
  // The track bar and the quality spin edit mirror each other.
  connect(compressionQualityBar_, &QSlider::valueChanged, compressionQualityValue_,
          &QSpinBox::setValue);
  connect(compressionQualityValue_, &QSpinBox::valueChanged, compressionQualityBar_,
          &QSlider::setValue);

  for (const auto& [key, field] : kOptionFields) {
    onSettingChanged(controls_.at(key), this, [this, field = field](int value) {
      std::visit(
          [&](auto member) {
            using Value = std::remove_reference_t<decltype(options_.*member)>;
            options_.*member = static_cast<Value>(value);
          },
          field);
      emit optionsChanged();
    });
  }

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
