#pragma once

#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/colour.h"
#include "workspace/command.h"
#include "workspace/history.h"
#include "workspace/workspace_host.h"

namespace pixmend {

// The pages of the main window, in their order.
enum class Page : int { Image = 0, History = 1, Settings = 2 };

// One open image: its tab caption and its original.
struct Document {
  std::string caption;
  Bitmap original;
};

// The options of the settings page that the commands consult.
struct WorkspaceOptions {
  int resampleMode = 0;              // ResampleMode: -1 (none chosen) to 4
  bool zoom = false;                 // acZoomAccept: fitting may enlarge
  bool reduceOriginal = false;       // ResampleReductionOnly
  int reduceColorMode = 0;           // ReduceColorMode: -1 to 2
  int historyMax = 100;              // HistoryMax: 1 to 1000
  int jpegQuality = 75;              // CompressionQualityValue: 1 to 100
  bool progressiveEncoding = false;  // UseProgressiveEncoding
  bool autoOrient = true;            // UseExifOrientation: JPEG opens upright
};

inline constexpr int kHistoryMaxDefault = 100;

// The name a save with filter index (1-based, saveFormatAt) writes: path
// with its last extension replaced by (or, without one, followed by) the
// filter's. A name whose extension already is the filter's in another case
// keeps it. Empty for an index outside the list.
std::string savePathFor(const std::string& path, int filterIndex);

// Everything the main window shows and the commands change, without the
// window: the documents, the current one, the display image, the history,
// the active page and the options. The window feeds it the preview area's
// size and the user's picks, runs its commands, and shows what it holds.
//
// Commands that the window disables (no document, wrong page) do nothing
// here either, so a stray call cannot corrupt the state.
class Workspace {
 public:
  explicit Workspace(WorkspaceHost& host);

  // --- state ---------------------------------------------------------------
  const std::vector<Document>& documents() const { return documents_; }
  int documentCount() const { return static_cast<int>(documents_.size()); }
  int current() const { return current_; }
  const Document* currentDocument() const;
  const Bitmap& display() const { return display_; }
  const History& history() const { return history_; }
  Page activePage() const { return page_; }
  const WorkspaceOptions& options() const { return options_; }
  WorkspaceOptions& options() { return options_; }
  int previewWidth() const { return previewWidth_; }
  int previewHeight() const { return previewHeight_; }

  // The preview area's client size; the window keeps it up to date.
  void setPreviewSize(int width, int height);

  // --- documents -----------------------------------------------------------
  // Opens one file as a new document: a missing file or an unknown or empty
  // result adds nothing; a reader's error propagates with nothing added. The
  // new tab becomes current when `select` is set or it is the only one.
  // Returns whether a tab was added. Records no history.
  bool openImageFile(const std::string& path, bool select);
  // The command line and dropped files: each name in order, then one history
  // entry. A reader's error stops the batch (no entry) and propagates.
  void openFiles(const std::vector<std::string>& paths, bool select);
  // The open dialog's file (empty when cancelled); one history entry either way.
  void openFromDialog(const std::string& path);
  // Appends a document made from image (a pasted or resized image) and makes
  // it current, showing it.
  void addDocument(std::string caption, const Bitmap& image);
  // acPaste with the clipboard's image (empty when it holds none): a new
  // document "Clip" made current; then one history entry either way.
  void paste(const Bitmap& image);
  // Dropped files: each path in order, the first made current, then one
  // history entry. A reader's error stops the batch (no entry) and propagates.
  void openDropped(const std::vector<std::string>& paths);
  // acFolderOpen with the chosen folder: every file directly in it, in the
  // order of the listing, the first made current if it is an image; then one
  // history entry. Errors as for dropped files.
  void openFolder(const std::string& folder);
  // Makes the display image a fitted copy of document index's original.
  void showDocument(int index, int mode);
  // GrpTabChange: the user picked tab index. Makes it current, shows it with
  // the default mode and records the display.
  void selectDocument(int index);
  // acCloseTab: closes the current document; the one after it (or the new
  // last one) becomes current and is shown and recorded.
  void closeCurrentDocument();
  // GrpTabMouseDown (middle button): closes document index. Only when it was
  // the current one is another shown and recorded.
  void closeDocument(int index);
  // Replaces the current document's original (the exact-size dialog).
  void replaceOriginal(const Bitmap& image);

  // The exact-size dialog's OK: resamples a copy of the current original to
  // width x height in mode; the result goes to a new tab with the same
  // caption (made current) or replaces the original. The document is then
  // shown bilinearly with enlarging allowed, whatever the zoom setting, which
  // is kept; one history entry. An engine failure is reported and changes
  // nothing; so does an empty size.
  void resampleToSize(int width, int height, int mode, bool newTab);

  // --- saving ------------------------------------------------------------------
  // acSave once the dialog has given path and the filter index: writes the
  // selected history entry when the history page is active, else the display
  // image, to savePathFor(path, filterIndex). The file is written beside the
  // target and renamed over it only when complete, so a failed save leaves
  // an existing file as it was. GIF reduces a display image that is not
  // indexed first (acDeColor, one history entry) and still writes the image
  // from before the reduction. A writer's error propagates.
  void save(const std::string& path, int filterIndex);

  // --- fitting ---------------------------------------------------------------
  void fitPreview();  // acFitPreview
  void fitWidth();    // acFitWidth
  void fitHeight();   // acFitHeight
  // acZoomAccept: toggles whether fitting may enlarge, shows the current
  // document again and records it.
  void toggleZoom();
  // acSetResampleModeExecute: resamples the current original to the display's
  // size and records it. Tags below kResampleModeCount also make that mode
  // the default; the others (tag - kResampleModeCount) apply once.
  void applyResampleMode(int tag);
  // WMSysCommand: after a window command (maximise, restore, end of a
  // resize) fits the current document to the preview area again, with no
  // history entry.
  void refitAfterWindowChange();

  // --- editing ----------------------------------------------------------------
  // acTurnRight (+90) and acTurnLeft (-90); fill is the window's background.
  void turn(int angle, ColourValue fill);
  // acDeColor: reduces the display image to 256 colours by the chosen method
  // (the original is kept) and records it.
  void reduceDisplayColours();
  // acMonotone: converts the display image to two colours (the original is
  // kept) and records it.
  void convertDisplayToMonochrome();

  // --- history -----------------------------------------------------------------
  // acAddHistory: records the display image as the newest history entry;
  // nothing while no image is shown.
  void recordHistory();
  // HistoryTabChange: the user picked history entry index, which the
  // history page then shows.
  void selectHistoryEntry(int index);
  // PagesChange: the user switched to page; the status text and acUndo
  // depend on it.
  void setActivePage(Page page);
  // acUndo: copies the selected history entry into the display image; the
  // original stays and nothing is recorded. Only on the history page and
  // with a document open.
  void restoreSelectedHistoryEntry();

  // --- what the window shows -----------------------------------------------------
  // The commands the enabling rules leave on; all others are off.
  CommandSet enabledCommands(bool clipboardHasBitmap) const;
  std::string statusText() const;

 private:
  Bitmap* currentOriginal();
  // Runs a resample, reporting an engine failure in the error box; the image
  // is then left as it was. Returns whether it succeeded.
  template <typename Work>
  bool guardedResample(Work&& work);
  void afterClose(int removed, bool wasCurrent, int formerCurrent);

  WorkspaceHost& host_;
  std::vector<Document> documents_;
  int current_ = -1;
  Bitmap display_;
  History history_;
  Page page_ = Page::Image;
  WorkspaceOptions options_;
  int previewWidth_ = 0;
  int previewHeight_ = 0;
};

}  // namespace pixmend
