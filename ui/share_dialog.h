#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

#include "core/bitmap.h"
#include "imageops/share_export.h"
#include "ui/platform_services.h"
#include "workspace/share_preview.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace pixmend {

class NumberBox;
class RadioGroup;

// "共有用に保存": writes the current document's original, fitted to a long
// edge, as a JPEG or WebP file of at most a chosen size, its location and
// colour profile dropped as chosen. What the file will be (its size, its
// quality, its pixels, and the centre of the picture before and after) is
// worked out on a thread of its own after every change and shown when it
// comes; a change made meanwhile supersedes it. 保存… asks for the file's
// name and writes exactly the bytes predicted, through a temporary file; the
// choices are kept in the settings file.
class ShareDialog : public QDialog {
  Q_OBJECT

 public:
  // picture: the document's original, upright at full resolution. base: the
  // options the program's settings give (quality, progressive encoding,
  // background, resample mode); the dialog's choices are laid over them.
  // start: where the name dialog opens, a folder and a file name; its
  // extension is made the chosen type's.
  ShareDialog(Bitmap picture, const ShareOptions& base, QString start, PlatformServices& services,
              QString settingsPath, QWidget* parent = nullptr);
  // Waits for the prediction being worked out, which is then dropped.
  ~ShareDialog() override;

  NumberBox* longEdgeBox() const { return longEdge_; }
  RadioGroup* formatGroup() const { return format_; }
  NumberBox* maxBytesBox() const { return maxBytes_; }
  QCheckBox* stripLocationBox() const { return stripLocation_; }
  QCheckBox* toSrgbBox() const { return toSrgb_; }
  QLabel* predictionLabel() const { return predictionText_; }
  QLabel* originalArea() const { return originalArea_; }
  QLabel* writtenArea() const { return writtenArea_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* closeButton() const { return close_; }

  // The options the controls give now.
  ShareOptions options() const;
  // The prediction shown, for the options shown; null while it is worked out.
  std::shared_ptr<const SharePrediction> prediction() const { return prediction_; }

 signals:
  // A prediction for the options shown has come and is shown.
  void predictionShown();

 private:
  void optionsChanged();
  void showPrediction(std::shared_ptr<const SharePrediction> prediction);
  void saveClick();

  ShareOptions base_;
  Bitmap picture_;
  QString start_;
  PlatformServices& services_;
  QString settingsPath_;
  NumberBox* longEdge_ = nullptr;
  RadioGroup* format_ = nullptr;
  NumberBox* maxBytes_ = nullptr;
  QCheckBox* stripLocation_ = nullptr;
  QCheckBox* toSrgb_ = nullptr;
  QLabel* predictionText_ = nullptr;
  QLabel* originalArea_ = nullptr;
  QLabel* writtenArea_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* close_ = nullptr;
  // The options last asked for, and their prediction once it has come.
  std::optional<ShareOptions> requested_;
  std::shared_ptr<const SharePrediction> prediction_;
  // Made after the controls, and destroyed first by the destructor: its
  // thread posts to this dialog.
  std::unique_ptr<SharePreview> preview_;
};

// "約 812 KB・品質 87・2048 × 1365 ピクセル", with "(縮小)" after the size when
// the file's size limit made the picture smaller than the long edge did.
QString sharePredictionText(const SizedFile& file);

}  // namespace pixmend
