#include "ui/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "core/file_utilities.h"
#include "formats/image_formats.h"
#include "resample/resample_bitmap.h"
#include "settings/auto_ini.h"
#include "settings/settings_location.h"
#include "ui/captioned_tool_bar.h"
#include "ui/clipboard_picture.h"
#include "ui/command_table.h"
#include "ui/icon_set.h"
#include "ui/image_info_dialog.h"
#include "ui/image_view.h"
#include "ui/licence_notices.h"
#include "ui/pm_user_size.h"
#include "ui/pm_window_size.h"
#include "ui/print_image.h"
#include "ui/radio_group.h"
#include "ui/settings_page.h"
#include "ui/share_dialog.h"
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

QString qs(const std::string& text) { return QString::fromStdString(text); }

std::vector<std::string> stdStrings(const QStringList& texts) {
  std::vector<std::string> result;
  for (const QString& text : texts) result.push_back(text.toStdString());
  return result;
}

// An empty tab strip is lower than one with tabs. It keeps the height of one
// with tabs, so that opening the first document does not shrink the preview
// area right after the document was fitted to it.
void keepTabStripHeight(QTabBar* tabs) {
  tabs->addTab(QStringLiteral("Pixmend"));
  tabs->setMinimumHeight(tabs->sizeHint().height());
  tabs->removeTab(0);
}

// Adds a menu's or the tool bar's entries: the commands' actions and lines.
template <typename Target, typename AddCommand>
void addEntries(Target* target, std::span<const CommandSlot> entries, AddCommand addCommand) {
  for (const CommandSlot& entry : entries) {
    if (entry.has_value()) {
      addCommand(*entry);
    } else {
      target->addSeparator();
    }
  }
}

}  // namespace

MainForm::MainForm(MainFormOptions options, QWidget* parent)
    : QMainWindow(parent),
      options_(std::move(options)),
      ownServices_(options_.services == nullptr ? std::make_unique<QtPlatformServices>() : nullptr),
      services_(options_.services != nullptr ? options_.services : ownServices_.get()),
      workspace_(*this) {
  setObjectName(QStringLiteral("MainForm"));
  workspace_.options().memoryBudgetOverride = options_.memoryBudget;
  setWindowTitle(QStringLiteral("Pixmend"));
  createActions();
  createPages();
  createMenus();
  createToolBar();
  statusLabel_ = new QLabel(this);
  statusLabel_->setObjectName(QStringLiteral("StatusText"));
  // Japanese text stands taller than an empty line. The bar keeps the height
  // it has with text, so that the first status text, set right after the
  // first fit, does not shrink the preview area and make the view fit again.
  statusLabel_->setText(QStringLiteral("元画像"));
  statusLabel_->setMinimumHeight(statusLabel_->sizeHint().height());
  statusLabel_->clear();
  statusBar()->addWidget(statusLabel_, 1);
  loadingProgress_ = new QLabel(this);
  loadingProgress_->setObjectName(QStringLiteral("LoadingProgress"));
  statusBar()->addPermanentWidget(loadingProgress_);
  connectCommands();

  resizeTimer_.setSingleShot(true);
  resizeTimer_.setInterval(kResizeSettleMs);
  connect(&resizeTimer_, &QTimer::timeout, this, &MainForm::resizeSettled);
  clock_.start();
  frameTimer_.setSingleShot(true);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, &MainForm::advanceAnimation);

  setAcceptDrops(true);
  setGeometry(0, 0, kInitialWidth, kInitialHeight);
  move(0, 0);
  loadSettings();
  pages_->setCurrentIndex(static_cast<int>(Page::Image));
  workspace_.setActivePage(Page::Image);
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
    run([&] { workspace_.setActivePage(static_cast<Page>(index)); });
    if (index == static_cast<int>(Page::Image)) imageView_->setFocus();
  });
  imageView_->setFocus();
  // Paste follows the clipboard, also when another program fills it.
  services_->watchClipboard([this] { updateActions(); });
}

MainForm::~MainForm() {
  services_->watchClipboard({});
  // The worker threads tell this window when files are ready; once the batch
  // has stopped they tell it nothing more while it goes away. What failed in
  // the batch has no window left to be shown in.
  try {
    workspace_.stopOpening();
  } catch (const std::exception&) {
  }
}

QAction* MainForm::action(Command command) const { return actions_[commandIndex(command)]; }

QString MainForm::statusText() const { return statusLabel_->text(); }

QString MainForm::loadingText() const { return loadingProgress_->text(); }

// ---------------------------------------------------------------------------
// Building the window

void MainForm::createActions() {
  for (const CommandRow& row : commandTable()) {
    auto* created = new QAction(QString::fromUtf8(row.caption), this);
    created->setObjectName(QString::fromUtf8(commandName(row.command)));
    created->setStatusTip(QString::fromUtf8(row.hint));
    created->setToolTip(QString::fromUtf8(row.hint));
    created->setIconText(QString::fromUtf8(row.toolText));
    created->setCheckable(row.checkable);
    if (row.icon[0] != '\0') created->setIcon(commandIcon(row.icon));
    if (!row.bareKey && row.shortcut[0] != '\0') {
      created->setShortcuts(QKeySequence::listFromString(QString::fromUtf8(row.shortcut)));
    }
    // The image view's keys are bound with the pages (createPages).
    if (!row.imageViewKeys) addAction(created);
    if (row.tag != 0) created->setData(row.tag);
    actions_[commandIndex(row.command)] = created;
  }
  // The bare keys: letters and digits without a modifier.
  for (const CommandRow& row : commandTable()) {
    if (row.bareKey) {
      action(row.command)->setShortcut(QKeySequence(QString::fromUtf8(row.shortcut)));
    }
  }
}

void MainForm::createMenus() {
  for (const MenuLayout& layout : mainMenu()) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(layout.caption));
    addEntries(menu, layout.entries, [&](Command command) { menu->addAction(action(command)); });
  }
  imagePopup_ = new QMenu(this);
  imagePopup_->setObjectName(QStringLiteral("ImagePopup"));
  addEntries(imagePopup_, imagePopupMenu(),
             [&](Command command) { imagePopup_->addAction(action(command)); });
  imageView_->setPopupMenu(imagePopup_);
}

void MainForm::createToolBar() {
  auto* bar = new CaptionedToolBar(QStringLiteral("ToolBar"), this);
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setMovable(false);
  addToolBar(bar);
  addEntries(bar, toolBar(), [&](Command command) {
    if (command == Command::acResample) {
      bar->addWidget(createTmpChange(bar));
    } else {
      bar->addAction(action(command));
    }
    if (command == Command::acCrop) createCropAspectPopup(bar);
  });
}

QToolButton* MainForm::createTmpChange(QToolBar* bar) {
  // acResample's button: its face changes the mode for this showing, its
  // arrow opens ResampleModePopup for a change of the default.
  resampleModePopup_ = new QMenu(this);
  resampleModePopup_->setObjectName(QStringLiteral("ResampleModePopup"));
  tmpChange_ = new QToolButton(bar);
  tmpChange_->setObjectName(QStringLiteral("TmpChange"));
  const QAction* resample = action(Command::acResample);
  tmpChange_->setText(resample->iconText());
  tmpChange_->setIcon(resample->icon());
  // A widget of the bar, not one of its own buttons: it follows the bar's
  // look by hand.
  tmpChange_->setToolButtonStyle(bar->toolButtonStyle());
  tmpChange_->setIconSize(bar->iconSize());
  connect(bar, &QToolBar::toolButtonStyleChanged, tmpChange_, &QToolButton::setToolButtonStyle);
  connect(bar, &QToolBar::iconSizeChanged, tmpChange_, &QToolButton::setIconSize);
  tmpChange_->setToolTip(resample->toolTip());
  tmpChange_->setStatusTip(resample->statusTip());
  tmpChange_->setPopupMode(QToolButton::MenuButtonPopup);
  tmpChange_->setMenu(resampleModePopup_);
  return tmpChange_;
}

void MainForm::createCropAspectPopup(QToolBar* bar) {
  // The arrow of acCrop's button, as TmpChange's: its face crops, its menu
  // picks the aspect. A box beside the button would not leave the bar room
  // for every button in a window of the starting width.
  cropAspectPopup_ = new QMenu(this);
  cropAspectPopup_->setObjectName(QStringLiteral("CropAspectPopup"));
  auto* group = new QActionGroup(cropAspectPopup_);
  const std::span<const CropAspectChoice> choices = cropAspectChoices();
  for (std::size_t i = 0; i < choices.size(); ++i) {
    QAction* item = cropAspectPopup_->addAction(QString::fromUtf8(choices[i].caption));
    item->setCheckable(true);
    item->setChecked(i == 0);
    item->setActionGroup(group);
    connect(item, &QAction::triggered, this,
            [this, aspect = choices[i].aspect] { imageView_->setCropAspect(aspect); });
  }
  auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action(Command::acCrop)));
  button->setMenu(cropAspectPopup_);
  button->setPopupMode(QToolButton::MenuButtonPopup);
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
  // The arrows and page keys belong to the tab strips, the slider and the
  // edits wherever those have the focus; the image view, focused whenever
  // its page is shown, lends them to its commands.
  imageView_->setFocusPolicy(Qt::StrongFocus);
  for (const CommandRow& row : commandTable()) {
    if (!row.imageViewKeys) continue;
    action(row.command)->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    imageView_->addAction(action(row.command));
  }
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
  historyTab_->installEventFilter(this);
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
  settingsPage_ = new SettingsPage(workspace_.options(), *action(Command::acZoomAccept));
  settings->setWidget(settingsPage_);
  pages_->addTab(settings, QStringLiteral("動作設定"));
  setCentralWidget(pages_);
}

void MainForm::connectCommands() {
  for (const CommandRow& row : commandTable()) {
    connect(action(row.command), &QAction::triggered, this,
            [this, handler = row.handler.value()] { (this->*handler)(); });
  }
  connect(tmpChange_, &QToolButton::clicked, this, &MainForm::tmpChangeClick);
  connect(resampleModePopup_, &QMenu::aboutToShow, this,
          [this] { rebuildResampleModePopup(temporaryModeChange_); });

  connect(grpTab_, &QTabBar::currentChanged, this,
          [this](int index) { run([this, index] { workspace_.selectDocument(index); }); });
  connect(historyTab_, &QTabBar::currentChanged, this,
          [this](int index) { run([this, index] { workspace_.selectHistoryEntry(index); }); });
  connect(imageView_, &ImageView::resized, this, &MainForm::previewResized);
  connect(settingsPage_, &SettingsPage::optionsChanged, this, &MainForm::showBackdrop);
  showBackdrop();
}

void MainForm::showBackdrop() {
  const TransparencyBackdrop backdrop = backdropOf(workspace_.options().transparencyDisplay);
  imageView_->setBackdrop(backdrop);
  historyImage_->setBackdrop(backdrop);
}

// ---------------------------------------------------------------------------
// Settings

void MainForm::loadSettings() {
  loadWindowSettings(this, options_.settingsPath, sectionOptions(kMainFormSection), *services_);
}

void MainForm::saveSettings() {
  saveWindowSettings(this, options_.settingsPath, sectionOptions(kMainFormSection), *services_);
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
  const std::vector<std::string> files = stdStrings(options_.files);
  run([&] { workspace_.openFiles(files, false); });
}

void MainForm::closeEvent(QCloseEvent* event) {
  saveSettings();
  // The window closes even when its settings could not be saved.
  event->accept();
}

void MainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    action(Command::acFullScreen)->setChecked(isFullScreen());
    if (shown_) resizeTimer_.start(0);
  }
}

void MainForm::keyPressEvent(QKeyEvent* event) {
  // Esc reaches the window only when no control took it. A crop selection
  // (or the crop mode) goes first; while a batch is read Esc stops the
  // reading; the next Esc leaves full screen.
  const bool plainEscape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
  const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                     (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (enter && imageView_->cropSelection().has_value()) {
    applyCrop();
    event->accept();
    return;
  }
  if (plainEscape && imageView_->cropping()) {
    imageView_->cancelCrop();
    event->accept();
    return;
  }
  if (plainEscape && workspace_.opening()) {
    run([this] { workspace_.stopOpening(); });
    event->accept();
    return;
  }
  if (plainEscape && isFullScreen()) {
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
  // The wheel would switch tabs, and each switch shows a document or an
  // entry and records it: a turn of the wheel is no pick.
  if ((watched == grpTab_ || watched == historyTab_) && event->type() == QEvent::Wheel) {
    return true;
  }
  if (watched == grpTab_ && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::MiddleButton) {
      const int index = grpTab_->tabAt(mouse->position().toPoint());
      if (index >= 0) run([this, index] { workspace_.closeDocument(index); });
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
  run([this] { workspace_.refitAfterWindowChange(); });
}

void MainForm::updateMinimumSize() {
  setMinimumSize(width() - imageView_->width() + kMinimumPreviewWidth,
                 height() - imageView_->height() + kMinimumPreviewHeight);
}

// ---------------------------------------------------------------------------
// Commands

void MainForm::run(const std::function<void()>& command) {
  const auto reportingErrors = [this](const std::function<void()>& work) {
    try {
      work();
    } catch (const CommandFailure& failure) {
      services_->errorBox(this, QString::fromUtf8(failure.what()), qs(failure.details()));
    } catch (const std::exception& error) {
      services_->errorBox(this, QString::fromUtf8(error.what()), QString());
    }
  };
  reportingErrors(command);
  // Showing converts the images for the screen, which can run out of memory too.
  reportingErrors([this] { showState(); });
  updateActions();
}

void MainForm::acOpenExecute() {
  QStringList filters;
  for (const std::string& filter : openDialogFilters()) filters << QString::fromStdString(filter);
  const std::vector<std::string> files = stdStrings(services_->openFileNames(
      this, filters, QStringLiteral("png"), qs(workspace_.openDialogFolder())));
  run([&] { workspace_.openFromDialog(files); });
}

void MainForm::acSaveExecute() {
  QStringList filters;
  for (const std::string& filter : saveDialogFilters()) filters << QString::fromStdString(filter);
  int index = saveFilterIndex_;
  const QString start = qs(workspace_.suggestedSavePath(index));
  const QString chosen =
      services_->saveFileName(this, filters, QStringLiteral("png"), index, start);
  if (chosen.isEmpty()) return;
  saveFilterIndex_ = index;
  // The dialog confirmed the name it showed; the forced extension may name
  // another file, which must not be replaced without asking too.
  const std::string path = chosen.toStdString();
  const std::string target = savePathFor(path, index);
  if (!target.empty() && target != path && fileExists(target) &&
      !services_->questionBox(this, overwriteQuestion(qs(target)))) {
    return;
  }
  run([&] { workspace_.save(path, index); });
}

void MainForm::acCopyExecute() {
  run([this] {
    if (!workspace_.display().isEmpty()) copyToClipboard(*services_, workspace_.display());
  });
}

void MainForm::acCutExecute() {
  run([this] {
    if (workspace_.display().isEmpty()) return;
    copyToClipboard(*services_, workspace_.display());
    workspace_.closeCurrentDocument();
  });
}

void MainForm::acPasteExecute() {
  run([this] { workspace_.paste(pictureFromClipboard(*services_)); });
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
  // Until this handler returns the window repaints nothing, so the spot the
  // drag image leaves on the picture goes on showing it. The files open on
  // the next turn of the event loop, after the window has repainted, and
  // the drop is over before a long batch or its error box begins.
  QTimer::singleShot(
      0, this, [this, paths = std::move(paths)] { run([&] { workspace_.openDropped(paths); }); });
}

void MainForm::acSetPreviewSizeExecute() {
  PMWindowSize dialog(
      [this](int width, int height) {
        setPreviewAreaSize(width, height);
        // The picture is fitted to the new area at once, as after a resize by the border.
        run([this] { workspace_.refitAfterWindowChange(); });
      },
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

void MainForm::acShareExecute() {
  const Document* document = workspace_.currentDocument();
  if (document == nullptr) return;
  // The original may have to be read again (its file, when it was let go).
  Bitmap picture;
  run([&] { picture = document->original.picture(); });
  if (picture.isEmpty()) return;
  const WorkspaceOptions& settings = workspace_.options();
  const WriteOptions save = settings.writeOptions();
  const ShareOptions base{.quality = settings.jpegQuality,
                          .progressiveEncoding = settings.progressiveEncoding,
                          .background = save.background,
                          .resampleMode = std::max(settings.resampleMode, 0)};
  // The save dialog's start for JPEG: the folder of the last save or the
  // document's, and the document's name.
  int jpegFilter = 1;
  while (saveFormatAt(jpegFilter) != nullptr && saveFormatAt(jpegFilter)->type != kImageJpeg) {
    ++jpegFilter;
  }
  ShareDialog dialog(std::move(picture), base, qs(workspace_.suggestedSavePath(jpegFilter)),
                     *services_, options_.settingsPath, this);
  services_->execDialog(dialog);
}

void MainForm::acImageInfoExecute() {
  const std::optional<ImageInformation> information = workspace_.imageInformation();
  if (!information) return;
  ImageInfoDialog dialog(
      *information,
      [this](const std::string& address) {
        const QString url = qs(address);
        run([&] {
          if (!services_->openWithShell(url)) throw Error(cannotOpenMapMessage(url).toStdString());
        });
      },
      this);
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
  action(Command::acResample)->trigger();
}

void MainForm::acResampleExecute() {
  resampleModePopup_->exec(QCursor::pos());
  temporaryModeChange_ = false;
}

void MainForm::rebuildResampleModePopup(bool temporary) {
  resampleModePopup_->clear();
  const RadioGroup* modes = settingsPage_->resampleMode();
  for (int i = 0; i < modes->itemCount(); ++i) {
    QAction* item =
        resampleModePopup_->addAction(QStringLiteral("&%1 %2").arg(i).arg(modes->itemText(i)));
    item->setCheckable(true);
    item->setChecked(i == modes->itemIndex());
    const int tag = temporary ? i + kResampleModeCount : i;
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, tag] { acSetResampleModeExecute(tag); });
  }
}

void MainForm::acSetResampleModeExecute(int tag) {
  run([this, tag] { workspace_.applyResampleMode(tag); });
}

void MainForm::acVersionInfoExecute() {
  const std::string version = versionString(executablePath(), 2);
  services_->aboutBox(this, QStringLiteral("Pixmend 画像ビューア\n") + qs(version),
                      qs(licenceNoticeText(linkedSharedObjects())));
}

void MainForm::acExitExecute() { close(); }

void MainForm::acTurnRightExecute() { turnBy(Command::acTurnRight); }

void MainForm::acTurnLeftExecute() { turnBy(Command::acTurnLeft); }

void MainForm::turnBy(Command command) {
  // The corners a turn uncovers take the window's background.
  const QColor background = palette().color(QPalette::Window);
  const ColourValue fill = makeColour(static_cast<std::uint8_t>(background.red()),
                                      static_cast<std::uint8_t>(background.green()),
                                      static_cast<std::uint8_t>(background.blue()));
  const int angle = action(command)->data().toInt();
  run([this, angle, fill] { workspace_.turn(angle, fill); });
}

void MainForm::acCropExecute() {
  if (imageView_->cropSelection().has_value()) {
    applyCrop();
    return;
  }
  imageView_->setCropMode(true);
  imageView_->setFocus();
}

void MainForm::applyCrop() {
  const std::optional<PixelRect> selection = imageView_->cropSelection();
  if (!selection) return;
  imageView_->cancelCrop();
  run([this, rect = *selection] { workspace_.crop(rect); });
}

void MainForm::acDeColorExecute() {
  run([this] { workspace_.reduceDisplayColours(); });
}

void MainForm::acMonotoneExecute() {
  run([this] { workspace_.convertDisplayToMonochrome(); });
}

void MainForm::acHelpExecute() {
  run([this] {
    if (!services_->openWithShell(options_.helpPath))
      throw Error(cannotOpenManualMessage(options_.helpPath).toStdString());
  });
}

void MainForm::acMyWebExecute() {
  const QString url = QString::fromUtf8(kHomePageUrl);
  run([&] {
    if (!services_->openWithShell(url)) throw Error(cannotOpenHomePageMessage(url).toStdString());
  });
}

void MainForm::acCloseTabExecute() {
  run([this] { workspace_.closeCurrentDocument(); });
}

void MainForm::acZoomAcceptExecute() {
  run([this] { workspace_.toggleZoom(); });
}

void MainForm::acAddHistoryExecute() {
  run([this] { workspace_.recordHistory(); });
}

void MainForm::acUndoExecute() {
  run([this] { workspace_.undo(); });
}

void MainForm::acFitPreviewExecute() {
  run([this] { workspace_.fitPreview(); });
}

void MainForm::acFitWidthExecute() {
  run([this] { workspace_.fitWidth(); });
}

void MainForm::acFitHeightExecute() {
  run([this] { workspace_.fitHeight(); });
}

void MainForm::acNextImageExecute() {
  run([this] { workspace_.openNeighbour(1); });
}

void MainForm::acPrevImageExecute() {
  run([this] { workspace_.openNeighbour(-1); });
}

void MainForm::acFullScreenExecute() { setWindowState(windowState() ^ Qt::WindowFullScreen); }

// ---------------------------------------------------------------------------
// Showing the state

void MainForm::showQuickPicture(const Bitmap& picture) {
  imageView_->setBitmap(picture);
  imageView_->repaint();
}

void MainForm::showState() {
  setWindowTitle(qs(workspace_.windowTitle()));
  syncDocumentTabs();
  syncHistoryTabs();
  syncOptions();
  syncAnimation();
  if (workspace_.display().isEmpty()) {
    imageView_->clear();
  } else {
    imageView_->setBitmap(player_ != nullptr ? player_->shownView() : workspace_.display());
  }
  imageView_->setCropMapping(workspace_.displayMapping());
  if (workspace_.history().image().isEmpty()) {
    historyImage_->clear();
  } else {
    historyImage_->setBitmap(workspace_.history().image());
  }
}

std::optional<MainForm::PlaySource> MainForm::playSource() const {
  const Document* document = workspace_.currentDocument();
  const Bitmap& display = workspace_.display();
  if (document == nullptr || display.isEmpty() || workspace_.activePage() != Page::Image) {
    return std::nullopt;
  }
  // The frames are fitted as the display was: for the document's view when
  // it is of this original, else as a window fit would.
  const WorkspaceOptions& options = workspace_.options();
  const FitRequest request = document->view.original == document->original.identity()
                                 ? document->view.request
                                 : FitRequest{workspace_.previewWidth(), workspace_.previewHeight(),
                                              options.resampleMode, viewFitTarget(options.zoom)};
  // The display's own frames (an edit made them), else the original's; an
  // original let go is not read again only to play it.
  SharedAnimation animation = display.animation();
  if (animation == nullptr && document->original.isResident()) {
    animation = document->original.picture().animation();
  }
  if (animation == nullptr || !viewShowsFrames(*animation, display, request)) return std::nullopt;
  return PlaySource{std::move(animation), request};
}

void MainForm::syncAnimation() {
  std::optional<PlaySource> source = playSource();
  if (!source) {
    frameTimer_.stop();
    player_.reset();
    playedAnimation_ = nullptr;
    playedFirstView_ = nullptr;
    workspace_.setShownFrame(0, 0);
    return;
  }
  const Bitmap& display = workspace_.display();
  if (player_ != nullptr && source->animation == playedAnimation_) {
    // The same animation: a new fit of it goes on from the frame shown.
    if (display.pixelBlockIdentity() != playedFirstView_) {
      player_->setFitRequest(source->request, display);
      playedFirstView_ = display.pixelBlockIdentity();
    }
  } else {
    player_.reset();
    playedAnimation_ = source->animation;
    playedFirstView_ = display.pixelBlockIdentity();
    player_ = std::make_unique<AnimationPlayer>(
        std::move(source->animation), display, source->request, clock_.elapsed(),
        AnimationPlayerOptions{.frameReady = [this] { animationFrameReady(); }});
  }
  workspace_.setShownFrame(player_->shownFrame(), player_->frameCount());
  scheduleNextFrame();
}

void MainForm::advanceAnimation() {
  if (player_ == nullptr) return;
  if (player_->advance(clock_.elapsed())) showAnimationFrame();
  scheduleNextFrame();
}

void MainForm::showAnimationFrame() {
  imageView_->setBitmap(player_->shownView());
  workspace_.setShownFrame(player_->shownFrame(), player_->frameCount());
  updateStatusText();
}

void MainForm::scheduleNextFrame() {
  const std::optional<std::int64_t> next =
      player_ != nullptr ? player_->nextChangeMs() : std::nullopt;
  if (!next) {
    frameTimer_.stop();
    return;
  }
  frameTimer_.start(static_cast<int>(
      std::clamp<std::int64_t>(*next - clock_.elapsed(), 0, std::numeric_limits<int>::max())));
}

void MainForm::animationFrameReady() {
  if (framePosted_.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared first, as for the adoption of files read in the background.
        framePosted_ = false;
        advanceAnimation();
      },
      Qt::QueuedConnection);
}

void MainForm::acPlayPauseExecute() {
  if (player_ == nullptr) return;
  player_->togglePause(clock_.elapsed());
  showAnimationFrame();
  scheduleNextFrame();
}

void MainForm::acPreviousFrameExecute() {
  // A frame still being fitted shows when it is ready (animationFrameReady).
  if (player_ != nullptr && player_->step(-1)) showAnimationFrame();
}

void MainForm::acNextFrameExecute() {
  if (player_ != nullptr && player_->step(1)) showAnimationFrame();
}

void MainForm::syncDocumentTabs() {
  const QSignalBlocker blocker(grpTab_);
  const auto& documents = workspace_.documents();
  while (grpTab_->count() > static_cast<int>(documents.size()))
    grpTab_->removeTab(grpTab_->count() - 1);
  for (int i = 0; i < static_cast<int>(documents.size()); ++i) {
    const QString text = qs(workspace_.tabText(i));
    if (i < grpTab_->count()) {
      grpTab_->setTabText(i, text);
    } else {
      grpTab_->addTab(text);
    }
    grpTab_->setTabToolTip(i, qs(workspace_.tabToolTip(i)));
  }
  if (workspace_.current() >= 0) grpTab_->setCurrentIndex(workspace_.current());
}

void MainForm::syncHistoryTabs() {
  const QSignalBlocker blocker(historyTab_);
  const History& history = workspace_.history();
  while (historyTab_->count() > history.count()) historyTab_->removeTab(historyTab_->count() - 1);
  for (int i = 0; i < history.count(); ++i) {
    const QString caption = qs(entryLabel(history.entry(i)));
    if (i < historyTab_->count()) {
      historyTab_->setTabText(i, caption);
    } else {
      historyTab_->addTab(caption);
    }
  }
  if (history.selected() >= 0) historyTab_->setCurrentIndex(history.selected());
}

void MainForm::syncOptions() {
  settingsPage_->showOptions();
  // The settings page's UseZoomMode follows the command's checked state.
  action(Command::acZoomAccept)->setChecked(workspace_.options().zoom);
}

void MainForm::updateStatusText() {
  statusLabel_->setText(qs(workspace_.statusText()));
  loadingProgress_->setText(qs(workspace_.openingText()));
}

void MainForm::updateActions() {
  updateStatusText();
  const CommandSet enabled = workspace_.enabledCommands(services_->clipboardHasImage());
  for (const Command command : allCommands()) {
    action(command)->setEnabled(enabled.contains(command));
  }
  tmpChange_->setEnabled(enabled.contains(Command::acResample));
}

// ---------------------------------------------------------------------------
// WorkspaceHost

void MainForm::beginBusy() { services_->beginBusy(); }
void MainForm::endBusy() { services_->endBusy(); }

void MainForm::backgroundWorkReady() {
  if (adoptionPosted_.exchange(true)) return;
  QMetaObject::invokeMethod(this, &MainForm::adoptBackgroundWork, Qt::QueuedConnection);
}

void MainForm::adoptBackgroundWork() {
  // Cleared first: word that comes while the documents are added posts
  // another adoption, which takes what this one did not see.
  adoptionPosted_ = false;
  run([this] { workspace_.adoptOpened(); });
}

}  // namespace pixmend
