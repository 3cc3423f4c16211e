#include "ui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPrinter>
#include <QUrl>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "core/file_io.h"
#include "core/file_utilities.h"
#include "formats/image_formats.h"
#include "resample/resample_bitmap.h"
#include "settings/auto_ini.h"
#include "settings/settings_location.h"
#include "ui/bitmap_image.h"
#include "ui/command_table.h"
#include "ui/image_view.h"
#include "ui/pm_user_size.h"
#include "ui/print_image.h"
#include "ui/pm_window_size.h"
#include "ui/radio_group.h"
#include "ui/window_settings.h"

namespace pixmend {
namespace {

constexpr int kInitialWidth = 560;
constexpr int kInitialHeight = 440;
// The preview area never gets smaller than this by dragging the border.
constexpr int kMinimumPreviewWidth = 240;
constexpr int kMinimumPreviewHeight = 32;
// A resize by the border sends many sizes; the view is fitted once it settles.
constexpr int kResizeSettleMs = 150;


const QStringList kReduceColorItems{QStringLiteral("標準減色"),
                                    QStringLiteral("固定パレット減色 (携帯向け)"),
                                    QStringLiteral("誤差拡散減色")};

QString qs(const std::string& text) { return QString::fromStdString(text); }

const QString kOverwriteQuestion = QStringLiteral("%1 は既に存在します。\n上書きしますか？");

// An empty tab strip is lower than one with tabs. It keeps the height of one
// with tabs, so that opening the first document does not shrink the preview
// area right after the document was fitted to it.
void keepTabStripHeight(QTabBar* tabs) {
  tabs->addTab(QStringLiteral("Pixmend"));
  tabs->setMinimumHeight(tabs->sizeHint().height());
  tabs->removeTab(0);
}

}  // namespace

QStringList resampleModeItems() {
  return {QStringLiteral("推奨設定 (Bi-Linear)"), QStringLiteral("KVRA TypeA (Mitchell)"),
          QStringLiteral("KVRA TypeB (Lanczos3)"), QStringLiteral("KVRA TypeC (B-Spline)"),
          QStringLiteral("KVRA TypeD (Bell)")};
}

MainForm::MainForm(MainFormOptions options, QWidget* parent)
    : QMainWindow(parent),
      options_(std::move(options)),
      ownServices_(options_.services == nullptr ? std::make_unique<QtPlatformServices>() : nullptr),
      services_(options_.services != nullptr ? options_.services : ownServices_.get()),
      workspace_(*this) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Pixmend"));
  createActions();
  createPages();
  createMenus();
  createToolBar();
  statusLabel_ = new QLabel(this);
  statusLabel_->setObjectName(QStringLiteral("StatusText"));
  statusBar()->addWidget(statusLabel_, 1);
  connectCommands();

  resizeTimer_.setSingleShot(true);
  resizeTimer_.setInterval(kResizeSettleMs);
  connect(&resizeTimer_, &QTimer::timeout, this, &MainForm::resizeSettled);

  setAcceptDrops(true);
  setGeometry(0, 0, kInitialWidth, kInitialHeight);
  move(0, 0);
  loadSettings();
  pages_->setCurrentIndex(static_cast<int>(Page::Image));
  workspace_.setPage(Page::Image);
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
    run([&] { workspace_.setPage(static_cast<Page>(index)); });
  });
}

MainForm::~MainForm() = default;

QAction* MainForm::action(const std::string& name) const {
  const auto found = actions_.find(name);
  return found != actions_.end() ? found->second : nullptr;
}

QString MainForm::statusText() const { return statusLabel_->text(); }

// ---------------------------------------------------------------------------
// Building the window

void MainForm::createActions() {
  for (const CommandSpec& spec : commandTable()) {
    auto* action = new QAction(QString::fromUtf8(spec.caption), this);
    action->setObjectName(QString::fromUtf8(spec.name));
    action->setStatusTip(QString::fromUtf8(spec.hint));
    action->setToolTip(QString::fromUtf8(spec.hint));
    action->setIconText(QString::fromUtf8(toolButtonText(spec.name)));
    action->setCheckable(spec.checkable);
    if (!spec.bareKey && spec.shortcut[0] != '\0') {
      action->setShortcut(QKeySequence(QString::fromUtf8(spec.shortcut)));
    }
    addAction(action);
    actions_[spec.name] = action;
  }
  // The bare keys: letters and digits without a modifier.
  for (const CommandSpec& spec : commandTable()) {
    if (spec.bareKey) actions_[spec.name]->setShortcut(QKeySequence(QString::fromUtf8(spec.shortcut)));
  }
  actions_["acTurnRight"]->setData(90);
  actions_["acTurnLeft"]->setData(-90);
}

void MainForm::createMenus() {
  const auto add = [this](QMenu* menu, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (name == nullptr) {
        menu->addSeparator();
      } else {
        menu->addAction(actions_.at(name));
      }
    }
  };
  add(menuBar()->addMenu(QStringLiteral("ファイル(&F)")),
      {"acOpen", "acFolderOpen", nullptr, "acSave", "acCloseTab", nullptr, "acPrint", nullptr,
       "acExit"});
  add(menuBar()->addMenu(QStringLiteral("編集(&E)")),
      {"acUndo", nullptr, "acCut", "acCopy", "acPaste", nullptr, "acTurnRight", "acTurnLeft",
       nullptr, "acDeColor", "acMonotone"});
  add(menuBar()->addMenu(QStringLiteral("表示(&V)")),
      {"acSetPreviewSize", "acUserSizeResample", "acFitPreview", "acFitWidth", "acFitHeight"});
  add(menuBar()->addMenu(QStringLiteral("ヘルプ(&H)")),
      {"acHelp", nullptr, "acMyWeb", nullptr, "acVersionInfo"});

  imagePopup_ = new QMenu(this);
  imagePopup_->setObjectName(QStringLiteral("ImagePopup"));
  add(imagePopup_, {"acOpen", "acFolderOpen", "acSave", "acPrint", nullptr, "acCut", "acCopy",
                    "acPaste", nullptr, "acTurnRight", "acTurnLeft", "acDeColor", "acMonotone",
                    nullptr, "acSetPreviewSize", "acUserSizeResample", "acFitPreview",
                    "acFitWidth", "acFitHeight"});
  imageView_->setPopupMenu(imagePopup_);
}

void MainForm::createToolBar() {
  QToolBar* bar = addToolBar(QStringLiteral("ToolBar"));
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  const auto add = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) bar->addAction(actions_.at(name));
  };
  add({"acOpen", "acFolderOpen", "acSave", "acCloseTab"});
  bar->addSeparator();
  add({"acPrint"});
  bar->addSeparator();
  add({"acCut", "acCopy", "acPaste"});
  bar->addSeparator();
  add({"acZoomAccept"});

  resampleModePopup_ = new QMenu(this);
  resampleModePopup_->setObjectName(QStringLiteral("ResampleModePopup"));
  tmpChange_ = new QToolButton(bar);
  tmpChange_->setObjectName(QStringLiteral("TmpChange"));
  QAction* resample = actions_.at("acResample");
  tmpChange_->setText(resample->iconText());
  tmpChange_->setToolTip(resample->toolTip());
  tmpChange_->setStatusTip(resample->statusTip());
  tmpChange_->setPopupMode(QToolButton::MenuButtonPopup);
  tmpChange_->setMenu(resampleModePopup_);
  bar->addWidget(tmpChange_);

  add({"acUserSizeResample", "acFitPreview", "acFitWidth", "acFitHeight"});
  bar->addSeparator();
  add({"acDeColor", "acMonotone"});
}

void MainForm::createPages() {
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("Pages"));
  pages_->setDocumentMode(true);

  auto* graphics = new QWidget(pages_);
  graphics->setObjectName(QStringLiteral("GraphicsSheet"));
  auto* graphicsLayout = new QVBoxLayout(graphics);
  graphicsLayout->setContentsMargins(0, 0, 0, 0);
  graphicsLayout->setSpacing(0);
  grpTab_ = new QTabBar(graphics);
  grpTab_->setObjectName(QStringLiteral("GrpTab"));
  grpTab_->setExpanding(false);
  grpTab_->setUsesScrollButtons(true);
  grpTab_->installEventFilter(this);
  keepTabStripHeight(grpTab_);
  imageView_ = new ImageView(graphics);
  imageView_->setObjectName(QStringLiteral("ImageView"));
  graphicsLayout->addWidget(grpTab_);
  graphicsLayout->addWidget(imageView_, 1);
  pages_->addTab(graphics, QStringLiteral("画像表示"));

  auto* history = new QWidget(pages_);
  history->setObjectName(QStringLiteral("HistorySheet"));
  auto* historyLayout = new QVBoxLayout(history);
  historyLayout->setContentsMargins(0, 0, 0, 0);
  historyLayout->setSpacing(0);
  historyTab_ = new QTabBar(history);
  historyTab_->setObjectName(QStringLiteral("HistoryTab"));
  historyTab_->setExpanding(false);
  historyTab_->setUsesScrollButtons(true);
  historyTab_->setDrawBase(false);
  keepTabStripHeight(historyTab_);
  historyImage_ = new ImageView(history);
  historyImage_->setObjectName(QStringLiteral("HistoryImage"));
  historyLayout->addWidget(historyTab_);
  historyLayout->addWidget(historyImage_, 1);
  pages_->addTab(history, QStringLiteral("表示履歴"));

  // The settings scroll, so that their height does not hold the window's
  // minimum size above what the preview area needs.
  auto* settings = new QScrollArea(pages_);
  settings->setObjectName(QStringLiteral("SettingsScroll"));
  settings->setFrameShape(QFrame::NoFrame);
  settings->setWidgetResizable(true);
  settings->setWidget(createSettingsPage());
  pages_->addTab(settings, QStringLiteral("動作設定"));
  setCentralWidget(pages_);
}

QWidget* MainForm::createSettingsPage() {
  // Controls are created in the order in which the settings file lists them.
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("SettingsSheet"));
  auto* grid = new QGridLayout(page);

  auto* jpeg = new QGroupBox(QStringLiteral("JPEG 保存設定(&J)"), page);
  jpeg->setObjectName(QStringLiteral("JpegGroup"));
  useProgressiveEncoding_ = new QCheckBox(QStringLiteral("Progressive Encoding"), jpeg);
  useProgressiveEncoding_->setObjectName(QStringLiteral("UseProgressiveEncoding"));
  auto* low = new QLabel(QStringLiteral("低品位"), jpeg);
  compressionQualityBar_ = new QSlider(Qt::Horizontal, jpeg);
  compressionQualityBar_->setObjectName(QStringLiteral("CompressionQualityBar"));
  compressionQualityBar_->setRange(1, 100);
  compressionQualityBar_->setValue(75);
  compressionQualityBar_->setTickInterval(10);
  compressionQualityBar_->setTickPosition(QSlider::TicksBelow);
  auto* high = new QLabel(QStringLiteral("高品位"), jpeg);
  compressionQualityValue_ = new QSpinBox(jpeg);
  compressionQualityValue_->setObjectName(QStringLiteral("CompressionQualityValue"));
  compressionQualityValue_->setRange(1, 100);
  compressionQualityValue_->setSingleStep(5);
  compressionQualityValue_->setValue(75);
  compressionQualityValue_->findChild<QLineEdit*>()->setMaxLength(3);
  auto* jpegLayout = new QGridLayout(jpeg);
  jpegLayout->addWidget(useProgressiveEncoding_, 0, 0, 1, 4);
  jpegLayout->addWidget(low, 1, 0);
  jpegLayout->addWidget(compressionQualityBar_, 1, 1);
  jpegLayout->addWidget(high, 1, 2);
  jpegLayout->addWidget(compressionQualityValue_, 1, 3);
  connect(compressionQualityBar_, &QSlider::valueChanged, compressionQualityValue_,
          &QSpinBox::setValue);
  connect(compressionQualityValue_, &QSpinBox::valueChanged, compressionQualityBar_,
          &QSlider::setValue);

  resampleMode_ = new RadioGroup(QStringLiteral("拡大縮小設定(&P)"), resampleModeItems(), page);
  resampleMode_->setObjectName(QStringLiteral("ResampleMode"));
  resampleMode_->setItemIndex(0);

  useZoomMode_ = new QCheckBox(page);
  useZoomMode_->setObjectName(QStringLiteral("UseZoomMode"));
  const QAction* zoom = actions_.at("acZoomAccept");
  useZoomMode_->setText(zoom->text());
  useZoomMode_->setToolTip(zoom->toolTip());
  useZoomMode_->setStatusTip(zoom->statusTip());

  reduceColorMode_ = new RadioGroup(QStringLiteral("減色処理設定(&D)"), kReduceColorItems, page);
  reduceColorMode_->setObjectName(QStringLiteral("ReduceColorMode"));
  reduceColorMode_->setItemIndex(0);

  resampleReductionOnly_ = new QCheckBox(QStringLiteral("縮小時に元画像情報を更新する(&O)"), page);
  resampleReductionOnly_->setObjectName(QStringLiteral("ResampleReductionOnly"));
  const QString reductionHint = QStringLiteral(
      "縮小した画像データでメモリ上にある元画像のデータを上書きし、連続観賞を素早く行えるようにします");
  resampleReductionOnly_->setToolTip(reductionHint);
  resampleReductionOnly_->setStatusTip(reductionHint);

  auto* historyLabel = new QLabel(QStringLiteral("保存する履歴の数"), page);
  historyMax_ = new QSpinBox(page);
  historyMax_->setObjectName(QStringLiteral("HistoryMax"));
  historyMax_->setRange(1, 1000);
  historyMax_->setSingleStep(5);
  historyMax_->setValue(kHistoryMaxDefault);
  historyMax_->findChild<QLineEdit*>()->setMaxLength(4);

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
  grid->setRowStretch(5, 1);
  return page;
}

void MainForm::connectCommands() {
  const auto on = [this](const char* name, std::function<void()> handler) {
    connect(actions_.at(name), &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
  };
  on("acOpen", [this] { acOpenExecute(); });
  on("acSave", [this] { acSaveExecute(); });
  on("acSetPreviewSize", [this] { acSetPreviewSizeExecute(); });
  on("acCopy", [this] { acCopyExecute(); });
  on("acCut", [this] { acCutExecute(); });
  on("acPaste", [this] { acPasteExecute(); });
  on("acFolderOpen", [this] { acFolderOpenExecute(); });
  on("acPrint", [this] { acPrintExecute(); });
  on("acUserSizeResample", [this] { acUserSizeResampleExecute(); });
  on("acExit", [this] { close(); });
  on("acCloseTab", [this] { run([this] { workspace_.closeTab(); }); });
  on("acFitPreview", [this] { run([this] { workspace_.fitPreview(); }); });
  on("acFitWidth", [this] { run([this] { workspace_.fitWidth(); }); });
  on("acFitHeight", [this] { run([this] { workspace_.fitHeight(); }); });
  on("acZoomAccept", [this] { run([this] { workspace_.zoomAccept(); }); });
  on("acAddHistory", [this] { run([this] { workspace_.addHistory(); }); });
  on("acUndo", [this] { run([this] { workspace_.undo(); }); });
  on("acResample", [this] { acResampleExecute(); });
  const auto turn = [this, &on](const char* name) {
    QAction* action = actions_.at(name);
    on(name, [this, action] {
      const QColor background = palette().color(QPalette::Window);
      const ColourValue fill = makeColour(static_cast<std::uint8_t>(background.red()),
                                          static_cast<std::uint8_t>(background.green()),
                                          static_cast<std::uint8_t>(background.blue()));
      run([this, action, fill] { workspace_.turn(action->data().toInt(), fill); });
    });
  };
  turn("acTurnRight");
  turn("acTurnLeft");
  on("acDeColor", [this] { run([this] { workspace_.deColor(); }); });
  on("acMonotone", [this] { run([this] { workspace_.monotone(); }); });
  on("acHelp", [this] { services_->openWithShell(options_.helpPath); });
  on("acMyWeb", [this] { services_->openWithShell(QString::fromUtf8(kHomePageUrl)); });
  on("acVersionInfo", [this] { acVersionInfoExecute(); });

  connect(tmpChange_, &QToolButton::clicked, this, &MainForm::tmpChangeClick);
  connect(resampleModePopup_, &QMenu::aboutToShow, this,
          [this] { rebuildResampleModePopup(temporaryModeChange_); });

  connect(grpTab_, &QTabBar::currentChanged, this, [this](int index) {
    run([this, index] { workspace_.grpTabChange(index); });
  });
  connect(historyTab_, &QTabBar::currentChanged, this, [this](int index) {
    run([this, index] { workspace_.historyTabChange(index); });
  });
  connect(imageView_, &ImageView::resized, this, &MainForm::previewResized);

  connect(resampleMode_, &RadioGroup::indexChanged, this,
          [this](int index) { workspace_.options().resampleMode = index; });
  connect(reduceColorMode_, &RadioGroup::indexChanged, this,
          [this](int index) { workspace_.options().reduceColorMode = index; });
  connect(resampleReductionOnly_, &QCheckBox::toggled, this,
          [this](bool checked) { workspace_.options().reduceOriginal = checked; });
  connect(historyMax_, &QSpinBox::valueChanged, this,
          [this](int value) { workspace_.options().historyMax = value; });
  connect(compressionQualityValue_, &QSpinBox::valueChanged, this,
          [this](int value) { workspace_.options().jpegQuality = value; });
  connect(useProgressiveEncoding_, &QCheckBox::toggled, this,
          [this](bool checked) { workspace_.options().progressiveEncoding = checked; });
  // The check box is bound to acZoomAccept: a change of the box, by the user
  // or by the settings file, runs the command, which toggles the setting.
  connect(useZoomMode_, &QCheckBox::toggled, this, [this](bool checked) {
    if (checked != workspace_.options().zoom) actions_.at("acZoomAccept")->trigger();
  });
}

// ---------------------------------------------------------------------------
// Settings

void MainForm::loadSettings() {
  loadWindowSettings(this, options_.settingsPath, AutoIniOptions{"MainForm"}, *services_);
}

void MainForm::saveSettings() {
  saveWindowSettings(this, options_.settingsPath, AutoIniOptions{"MainForm"}, *services_);
}

// ---------------------------------------------------------------------------
// Window events

void MainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  workspace_.setPreviewSize(imageView_->width(), imageView_->height());
  updateMinimumSize();
  updateActions();
  if (options_.files.isEmpty()) return;
  std::vector<std::string> files;
  for (const QString& file : options_.files) files.push_back(file.toStdString());
  run([&] { workspace_.openFiles(files, false); });
}

void MainForm::closeEvent(QCloseEvent* event) {
  saveSettings();
  // The window closes even when its settings could not be saved.
  event->accept();
}

void MainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && shown_) {
    resizeTimer_.start(0);
  }
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grpTab_ && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::MiddleButton) {
      const int index = grpTab_->tabAt(mouse->position().toPoint());
      if (index >= 0) run([this, index] { workspace_.closeTabAt(index); });
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainForm::previewResized() {
  const int width = imageView_->width();
  const int height = imageView_->height();
  if (isMinimized()) return;
  updateMinimumSize();
  if (width == workspace_.previewWidth() && height == workspace_.previewHeight()) return;
  workspace_.setPreviewSize(width, height);
  if (shown_) resizeTimer_.start(kResizeSettleMs);
}

void MainForm::resizeSettled() {
  if (isMinimized()) return;
  workspace_.setPreviewSize(imageView_->width(), imageView_->height());
  run([this] { workspace_.windowCommandDone(); });
}

void MainForm::updateMinimumSize() {
  setMinimumSize(width() - imageView_->width() + kMinimumPreviewWidth,
                 height() - imageView_->height() + kMinimumPreviewHeight);
}

// ---------------------------------------------------------------------------
// Commands

void MainForm::run(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    services_->errorBox(this, QString::fromUtf8(error.what()));
  }
  showState();
  updateActions();
}

void MainForm::acOpenExecute() {
  QStringList filters;
  for (const std::string& filter : openDialogFilters()) filters << QString::fromStdString(filter);
  const QString file = services_->openFileName(this, filters, QStringLiteral("png"));
  run([&] { workspace_.openFromDialog(file.toStdString()); });
}

void MainForm::acSaveExecute() {
  QStringList filters;
  for (const std::string& filter : saveDialogFilters()) filters << QString::fromStdString(filter);
  int index = saveFilterIndex_;
  const QString chosen = services_->saveFileName(this, filters, QStringLiteral("png"), index);
  if (chosen.isEmpty()) return;
  saveFilterIndex_ = index;
  // The dialog confirmed the name it showed; the forced extension may name
  // another file, which must not be replaced without asking too.
  const std::string path = chosen.toStdString();
  const std::string target = savePathFor(path, index);
  if (!target.empty() && target != path && fileExists(target) &&
      !services_->questionBox(this, kOverwriteQuestion.arg(qs(target)))) {
    return;
  }
  run([&] { workspace_.save(path, index); });
}

void MainForm::acCopyExecute() {
  run([this] {
    if (!workspace_.display().isEmpty()) services_->setClipboardImage(toQImage(workspace_.display()));
  });
}

void MainForm::acCutExecute() {
  run([this] {
    if (workspace_.display().isEmpty()) return;
    services_->setClipboardImage(toQImage(workspace_.display()));
    workspace_.closeTab();
  });
}

void MainForm::acPasteExecute() {
  run([this] { workspace_.paste(fromQImage(services_->clipboardImage())); });
}

void MainForm::acFolderOpenExecute() {
  const QString folder = services_->folderName(this);
  if (folder.isEmpty()) return;
  run([&] { workspace_.openFolder(folder.toStdString()); });
}

void MainForm::acPrintExecute() {
  run([this] {
    if (workspace_.display().isEmpty()) return;
    const std::unique_ptr<QPrinter> printer = services_->defaultPrinter();
    printImage(*printer, workspace_.display());
  });
}

void MainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainForm::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  event->acceptProposedAction();
  run([&] { workspace_.openDropped(paths); });
}

void MainForm::acSetPreviewSizeExecute() {
  PMWindowSize dialog([this](int width, int height) { setPreviewAreaSize(width, height); },
                      *services_, options_.settingsPath, this);
  services_->execDialog(dialog);
}

void MainForm::acUserSizeResampleExecute() {
  const Document* document = workspace_.currentDocument();
  if (document == nullptr) return;
  PMUserSize dialog(
      document->original.width(), document->original.height(),
      [this](int width, int height, int mode, bool newTab) {
        run([&] { workspace_.resampleToSize(width, height, mode, newTab); });
      },
      *services_, options_.settingsPath, this);
  services_->execDialog(dialog);
}

void MainForm::setPreviewAreaSize(int width, int height) {
  const int extraWidth = this->width() - imageView_->width();
  const int extraHeight = this->height() - imageView_->height();
  imageView_->resize(width, height);
  resize(extraWidth + width, extraHeight + height);
  // The layout may share the new height out differently from before (the
  // tool bar, tab strip and status bar settle their own heights): correct
  // the window once by what the area is still off.
  layout()->activate();
  const int offWidth = width - imageView_->width();
  const int offHeight = height - imageView_->height();
  if (offWidth != 0 || offHeight != 0) {
    resize(this->width() + offWidth, this->height() + offHeight);
    layout()->activate();
  }
  // Sizes passed on the way are no border drag: nothing is fitted again.
  resizeTimer_.stop();
  workspace_.setPreviewSize(imageView_->width(), imageView_->height());
}

void MainForm::tmpChangeClick() {
  temporaryModeChange_ = true;
  actions_.at("acResample")->trigger();
}

void MainForm::acResampleExecute() {
  resampleModePopup_->exec(QCursor::pos());
  temporaryModeChange_ = false;
}

void MainForm::rebuildResampleModePopup(bool temporary) {
  resampleModePopup_->clear();
  for (int i = 0; i < resampleMode_->itemCount(); ++i) {
    QAction* item = resampleModePopup_->addAction(QStringLiteral("&%1 %2").arg(i).arg(resampleMode_->itemText(i)));
    item->setCheckable(true);
    item->setChecked(i == resampleMode_->itemIndex());
    const int tag = temporary ? i + kResampleModeCount : i;
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, tag] { acSetResampleModeExecute(tag); });
  }
}

void MainForm::acSetResampleModeExecute(int tag) {
  run([this, tag] { workspace_.setResampleMode(tag); });
}

void MainForm::acVersionInfoExecute() {
  const std::string version = versionString(executablePath(), 2);
  services_->informationBox(this, QStringLiteral("Pixmend 画像ビューア\n") + qs(version));
}

// ---------------------------------------------------------------------------
// Showing the state

void MainForm::showState() {
  syncDocumentTabs();
  syncHistoryTabs();
  syncOptions();
  if (workspace_.display().isEmpty()) {
    imageView_->clear();
  } else {
    imageView_->setBitmap(workspace_.display());
  }
  if (workspace_.history().image().isEmpty()) {
    historyImage_->clear();
  } else {
    historyImage_->setBitmap(workspace_.history().image());
  }
}

void MainForm::syncDocumentTabs() {
  const QSignalBlocker blocker(grpTab_);
  const auto& documents = workspace_.documents();
  while (grpTab_->count() > static_cast<int>(documents.size())) grpTab_->removeTab(grpTab_->count() - 1);
  for (int i = 0; i < static_cast<int>(documents.size()); ++i) {
    const QString caption = qs(documents[static_cast<std::size_t>(i)].caption);
    if (i < grpTab_->count()) {
      grpTab_->setTabText(i, caption);
    } else {
      grpTab_->addTab(caption);
    }
  }
  if (workspace_.current() >= 0) grpTab_->setCurrentIndex(workspace_.current());
}

void MainForm::syncHistoryTabs() {
  const QSignalBlocker blocker(historyTab_);
  const History& history = workspace_.history();
  while (historyTab_->count() > history.count()) historyTab_->removeTab(historyTab_->count() - 1);
  for (int i = 0; i < history.count(); ++i) {
    const QString caption = qs(history.entry(i).caption);
    if (i < historyTab_->count()) {
      historyTab_->setTabText(i, caption);
    } else {
      historyTab_->addTab(caption);
    }
  }
  if (history.selected() >= 0) historyTab_->setCurrentIndex(history.selected());
}

void MainForm::syncOptions() {
  const WorkspaceOptions& options = workspace_.options();
  resampleMode_->setItemIndex(options.resampleMode);
  QAction* zoom = actions_.at("acZoomAccept");
  zoom->setChecked(options.zoom);
  const QSignalBlocker blocker(useZoomMode_);
  useZoomMode_->setChecked(options.zoom);
}

void MainForm::updateStatusText() { statusLabel_->setText(qs(workspace_.statusText())); }

void MainForm::updateActions() {
  updateStatusText();
  const std::map<std::string, bool> enabled =
      workspace_.enabledCommands(services_->clipboardHasImage());
  for (const auto& [name, action] : actions_) {
    const auto found = enabled.find(name);
    action->setEnabled(found == enabled.end() || found->second);
  }
  tmpChange_->setEnabled(actions_.at("acResample")->isEnabled());
}

// ---------------------------------------------------------------------------
// WorkspaceHost

void MainForm::beginBusy() { services_->beginBusy(); }
void MainForm::endBusy() { services_->endBusy(); }
void MainForm::showError(const std::string& message) { services_->errorBox(this, qs(message)); }

}  // namespace pixmend
