#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "ui/command_table.h"
#include "ui/platform_services.h"
#include "workspace/animation_player.h"
#include "workspace/command.h"
#include "workspace/workspace.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTabBar;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace pixmend {

class ImageView;
class SettingsPage;

// The maker's home page, opened by acMyWeb.
inline constexpr const char* kHomePageUrl = "https://fernwick.example.org/pixmend/";

struct MainFormOptions {
  // The settings file; empty for none (nothing is read or written).
  QString settingsPath;
  // The help document opened by acHelp.
  QString helpPath;
  // The files named on the command line, opened when the window first shows.
  QStringList files;
  // The desktop services; null for the real ones.
  PlatformServices* services = nullptr;
  // The memory budget in bytes for this run (--memory-budget), in place of
  // the setting MemoryLimit, which keeps its stored value; 0 for none.
  std::size_t memoryBudget = 0;
};

// The program's one window: pages for the image, the history and the
// settings, the command list with its menus, tool bar and short cuts, and
// the status bar. The state lives in a Workspace; the window feeds it the
// user's picks, runs its commands and shows the result.
class MainForm : public QMainWindow, private WorkspaceHost {
  Q_OBJECT

 public:
  explicit MainForm(MainFormOptions options, QWidget* parent = nullptr);
  ~MainForm() override;

  Workspace& workspace() { return workspace_; }
  // The command's action, named after it ("acOpen").
  QAction* action(Command command) const;
  QTabWidget* pages() const { return pages_; }
  QTabBar* grpTab() const { return grpTab_; }
  QTabBar* historyTab() const { return historyTab_; }
  ImageView* imageView() const { return imageView_; }
  ImageView* historyImage() const { return historyImage_; }
  QMenu* resampleModePopup() const { return resampleModePopup_; }
  QToolButton* tmpChange() const { return tmpChange_; }
  // The aspects a crop selection can keep, one checkable item each in the
  // order of cropAspectChoices, on the arrow of acCrop's tool button.
  QMenu* cropAspectPopup() const { return cropAspectPopup_; }
  QMenu* imagePopup() const { return imagePopup_; }
  QString statusText() const;
  // What plays the animation the image page shows; nullptr for a still.
  const AnimationPlayer* animationPlayer() const { return player_.get(); }
  // "読み込み中 12/500" while a batch is read in the background; empty otherwise.
  QString loadingText() const;

  // Gives the preview area width x height by resizing the window around it;
  // the shown image is not fitted again.
  void setPreviewAreaSize(int width, int height);

  // Applies the enabling rules, rebuilding the status bar text first.
  void updateActions();
  void updateStatusText();
  // Fills ResampleModePopup: one item per resample mode, the default one
  // checked, tagged with the mode (a global change) or the mode plus the
  // number of modes (a change for this one showing).
  void rebuildResampleModePopup(bool temporary);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // WorkspaceHost
  void beginBusy() override;
  void endBusy() override;
  // A batch shows its first file at once; the rest are read on worker threads.
  bool readsInBackground() const override { return true; }
  // A photo opened cold shows first from a reduced decode, where that does
  // not delay the exact fit.
  bool showsQuickPictures() const override { return quickPicturesCostNothing(); }
  bool showsFirstFrames() const override { return true; }
  // Paints picture in the image view now, before the command returns.
  void showQuickPicture(const Bitmap& picture) override;
  // Called on a worker thread: posts one adoptOpened to the window's thread,
  // however often it is called before that runs.
  void backgroundWorkReady() override;
  // Adds the documents read in the background so far, on the window's thread.
  void adoptBackgroundWork();

  void createActions();
  void createMenus();
  void createToolBar();
  QToolButton* createTmpChange(QToolBar* bar);
  void createCropAspectPopup(QToolBar* bar);
  void createPages();
  void connectCommands();
  // Gives both views the backdrop the options ask for.
  void showBackdrop();
  void loadSettings();
  void saveSettings();

  // The command boundary: runs one command, shows an error that escapes it
  // in the error box (a workspace command's failures in one box, with their
  // details), then shows the workspace's state.
  void run(const std::function<void()>& command);
  // Puts the workspace's state into the widgets.
  void showState();
  void syncDocumentTabs();
  void syncHistoryTabs();
  void syncOptions();

  // Playing an animation: the animation the image page shows, and the fit
  // of its frames; nullopt for a still, or for a display that is not its
  // first frame (an edit made it a still).
  struct PlaySource {
    SharedAnimation animation;
    FitRequest request;
  };
  std::optional<PlaySource> playSource() const;
  // Starts playing the animation the image page shows, or keeps playing it
  // (fitted anew when its view changed size), or stops for a still.
  void syncAnimation();
  // The frame's time or its fit has come: shows what is due and sets the
  // timer for the next change.
  void advanceAnimation();
  void showAnimationFrame();
  void scheduleNextFrame();
  // Called on the player's worker thread: posts one advanceAnimation.
  void animationFrameReady();

  // The routines that carry out the commands, named after them; the command
  // table gives each command its routine.
  friend std::span<const CommandRow> commandTable();
  void acOpenExecute();
  void acSaveExecute();
  void acSetPreviewSizeExecute();
  void acCopyExecute();
  void acCutExecute();
  void acPasteExecute();
  void acFolderOpenExecute();
  void acPrintExecute();
  void acUserSizeResampleExecute();
  void acResampleExecute();
  void tmpChangeClick();
  void acSetResampleModeExecute(int tag);
  void acVersionInfoExecute();
  void acExitExecute();
  void acTurnRightExecute();
  void acTurnLeftExecute();
  // Turns the display by the command's tag, in degrees.
  void turnBy(Command command);
  void acDeColorExecute();
  void acMonotoneExecute();
  void acHelpExecute();
  void acMyWebExecute();
  void acCloseTabExecute();
  void acZoomAcceptExecute();
  void acAddHistoryExecute();
  void acUndoExecute();
  void acFitPreviewExecute();
  void acFitWidthExecute();
  void acFitHeightExecute();
  void acNextImageExecute();
  void acPrevImageExecute();
  void acFullScreenExecute();
  void acImageInfoExecute();
  // With a selection, crops to it; without one, starts the crop mode, in
  // which a plain drag on the picture draws one.
  void acCropExecute();
  // The share dialog on the current document's original.
  void acShareExecute();
  // Space, "," and ".": the animation shown.
  void acPlayPauseExecute();
  void acPreviousFrameExecute();
  void acNextFrameExecute();
  // Crops the document to the image view's selection (Enter).
  void applyCrop();
  void previewResized();
  void resizeSettled();
  void updateMinimumSize();

  MainFormOptions options_;
  std::unique_ptr<PlatformServices> ownServices_;
  PlatformServices* services_;
  Workspace workspace_;
  std::array<QAction*, kCommandCount> actions_{};
  QTabWidget* pages_ = nullptr;
  QTabBar* grpTab_ = nullptr;
  QTabBar* historyTab_ = nullptr;
  ImageView* imageView_ = nullptr;
  ImageView* historyImage_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QLabel* loadingProgress_ = nullptr;
  QMenu* imagePopup_ = nullptr;
  QMenu* resampleModePopup_ = nullptr;
  QToolButton* tmpChange_ = nullptr;
  QMenu* cropAspectPopup_ = nullptr;
  SettingsPage* settingsPage_ = nullptr;
  QTimer resizeTimer_;
  bool temporaryModeChange_ = false;
  // The save dialog's filter, kept for the next save while the program runs.
  int saveFilterIndex_ = 1;
  bool shown_ = false;
  // Set while an adoption is posted and has not begun: the worker threads'
  // word that outcomes are ready then posts nothing more.
  std::atomic<bool> adoptionPosted_ = false;
  // The animation playing, what it plays, and the display it took as its
  // first frame (a pixel block identity).
  QElapsedTimer clock_;
  QTimer frameTimer_;
  std::atomic<bool> framePosted_ = false;
  SharedAnimation playedAnimation_;
  const void* playedFirstView_ = nullptr;
  // Last, so that its worker, which posts to this window, stops first.
  std::unique_ptr<AnimationPlayer> player_;
};

}  // namespace pixmend
