#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/colour.h"
#include "core/pixel_rect.h"
#include "formats/image_formats.h"
#include "resample/view_fitting.h"
#include "settings/settings_table.h"
#include "workspace/background_reading.h"
#include "workspace/command.h"
#include "workspace/command_failure.h"
#include "workspace/crop_selection.h"
#include "workspace/fitted_view.h"
#include "workspace/history.h"
#include "workspace/image_information.h"
#include "workspace/kept_picture.h"
#include "workspace/workspace_host.h"

namespace pixmend {

// The pages of the main window, in their order.
enum class Page : int { Image = 0, History = 1, Settings = 2 };

// One open image: its tab caption, its original, the file it was read
// from (empty for a pasted image) and the id the history knows it by; its
// fitted view, and when it was last shown (a count of shows, for releasing
// the originals shown longest ago first).
struct Document {
  std::string caption;
  KeptPicture original;
  std::string path;
  DocumentId id = kNoDocument;
  FittedView view;
  std::uint64_t lastShown = 0;
};

inline constexpr int kHistoryMaxDefault = settingDefault(kMainFormSection, "HistoryMax");

// The options of the settings page that the commands consult, each starting
// at its setting's default.
struct WorkspaceOptions {
  int resampleMode = settingDefault(kMainFormSection, "ResampleMode");  // -1: none chosen
  // acZoomAccept (UseZoomMode): fitting may enlarge.
  bool zoom = settingDefault(kMainFormSection, "UseZoomMode") != 0;
  bool reduceOriginal = settingDefault(kMainFormSection, "ResampleReductionOnly") != 0;
  int reduceColorMode = settingDefault(kMainFormSection, "ReduceColorMode");  // -1: none chosen
  int historyMax = kHistoryMaxDefault;
  int jpegQuality = settingDefault(kMainFormSection, "CompressionQualityValue");
  bool progressiveEncoding = settingDefault(kMainFormSection, "UseProgressiveEncoding") != 0;
  // UseExifOrientation: JPEG and TIFF files open upright.
  bool autoOrient = settingDefault(kMainFormSection, "UseExifOrientation") != 0;
  // What a save does with the colour profile (a SaveColour) and which
  // metadata it keeps (a KeptMetadata); -1: none chosen, the default.
  int saveColorMode = settingDefault(kMainFormSection, "SaveColorMode");
  int saveMetadataMode = settingDefault(kMainFormSection, "SaveMetadataMode");
  // TransparentBackgroundColor: what pixels with alpha are laid over where
  // alpha cannot go (a JPEG save, monochrome).
  ColourValue transparentBackground =
      static_cast<ColourValue>(settingDefault(kMainFormSection, "TransparentBackgroundColor"));
  // TransparencyDisplay: what the window draws under transparent pixels
  // (0 a checkerboard, 1 white, 2 black).
  int transparencyDisplay = settingDefault(kMainFormSection, "TransparencyDisplay");
  // MemoryLimit: the most memory documents and history hold, in megabytes;
  // 0 for automaticMemoryBudget. memoryBudgetOverride, in bytes, takes its
  // place when set (the program's --memory-budget, tests, benchmarks).
  int memoryLimit = settingDefault(kMainFormSection, "MemoryLimit");
  std::size_t memoryBudgetOverride = 0;

  // The writer's options of a save.
  WriteOptions writeOptions() const;
  // The memory budget in force, in bytes.
  std::size_t memoryBudget() const;
};

// The format a save with filter index (1-based, saveFormatAt) writes: the
// writeFormatOf the name typed ("x.jpg" is JPEG whatever the filter), else
// the filter's. nullptr for an index outside the list.
const ImageFormat* saveFormatFor(const std::string& path, int filterIndex);
// The name that save writes: path as typed when its extension is one of
// saveFormatFor's (in any case); otherwise path with its extensionOf
// replaced by (or, without one or when the name is nothing else, followed
// by) the filter's. Empty for an index outside the list.
std::string savePathFor(const std::string& path, int filterIndex);

// Everything the main window shows and the commands change, without the
// window: the documents, the current one, the display image, the history,
// the active page and the options. The window feeds it the preview area's
// size and the user's picks, runs its commands, and shows what it holds.
//
// Commands that the window disables (no document, wrong page) do nothing
// here either, so a stray call cannot corrupt the state.
//
// Every command finishes or fails the same way: what fails while it runs
// (an engine failure, a file of a batch) is noted and the command goes on;
// once it has ended, everything noted is raised together as one
// CommandFailure, for the window to show at its command boundary. An error
// that ends a command early is raised the same way, with what was noted
// before it.
// Whether a window's quick first pictures come without delaying the exact
// fit: when a processor is free for them beside the two the whole picture
// is decoded on.
bool quickPicturesCostNothing();

class Workspace {
 public:
  explicit Workspace(WorkspaceHost& host);
  // Stops reading a batch in the background, waiting for the files being read.
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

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
  // result adds nothing; a reader's error fails the command with that file's
  // failure, with nothing added. The new tab becomes current when `select`
  // is set or it is the only one. Returns whether a tab was added. Records
  // no history.
  bool openImageFile(const std::string& path, bool select);
  // The command line: each name in order, then one history entry. A file
  // that fails is passed over; the batch then fails with every file's
  // failure.
  void openFiles(const std::vector<std::string>& paths, bool select);
  // The open dialog's files (none when cancelled), the first made current;
  // one history entry either way, and failures reported as for a batch.
  void openFromDialog(const std::vector<std::string>& paths);
  // Appends a document made from image (a pasted or resized image) and makes
  // it current, showing it.
  void addDocument(std::string caption, const Bitmap& image);
  // acPaste with the clipboard's image (empty when it holds none): a new
  // document "Clip" made current; then one history entry either way. A
  // picture in a layout the status bar cannot name (the display's own form)
  // becomes 24-bit, the same pixels. A pasted picture has no metadata.
  void paste(const Bitmap& image);
  // Dropped files: each path in order, the first made current (if it
  // opens), then one history entry. Failures as for openFiles.
  void openDropped(const std::vector<std::string>& paths);
  // acFolderOpen with the chosen folder: every file directly in it, in
  // natural name order, the first made current if it opens; then one
  // history entry. Failures as for openFiles.
  void openFolder(const std::string& folder);
  // Makes the display image a fitted copy of document index's original.
  void showDocument(int index, int mode);

  // --- opening in the background ---------------------------------------------
  // A batch (command line, dialog, drop, folder) opens its first file at
  // once and hands the rest to worker threads; their documents are added,
  // in the batch's order and unselected, by adoptOpened.
  // Whether files of a batch are still being read.
  bool opening() const;
  // "読み込み中 12/500" (files done of the batch's files) while a batch is
  // read; empty otherwise.
  std::string openingText() const;
  // Adds the documents the worker threads have read so far; the window calls
  // it on its own thread when the host is told backgroundWorkReady. When the
  // batch ends with files that failed, raises them once, as one
  // CommandFailure, as a batch opened at once would.
  void adoptOpened();
  // Esc while a batch is read: the files not yet read are not opened; the
  // documents already added stay.
  void stopOpening();
  // Waits for the batch and adds all of it (the command line, tests,
  // benchmarks); failures as for adoptOpened.
  void finishOpening();

  // --- neighbours prepared ahead ------------------------------------------------
  // For a window that takes background work, the images next to and before
  // the shown document's file are read and fitted ahead on idle threads, so
  // that a step to one shows it at once; a step that finds one is otherwise
  // exactly a step that reads the file. What is ready now, by path (for
  // tests and benchmarks).
  std::vector<std::string> preparedNeighbours() const;
  // Waits until the neighbours asked for are ready (tests and benchmarks).
  void waitForPreparedNeighbours();

  // --- memory ------------------------------------------------------------------
  // The bytes documents and history hold now: pixels in memory (each block
  // once, however many copies share it) and compressed pictures.
  std::size_t memoryHeld() const;
  // Where the open dialog starts: the current document's folder, else the
  // folder of the last file opened (by any way in: dialog, drop, folder,
  // command line, next and previous image). Empty before any, for the
  // dialog's own start.
  std::string openDialogFolder() const;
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

  // The image `step` places after (1) or before (-1) the current document's
  // file among the images of its folder: the files whose extension a reader
  // takes, in natural name order, wrapping from the last to the first and
  // back. Empty when the current document has no file or its folder no
  // other image. After a step that failed to read its file, the next step
  // goes on from that file, so one damaged image does not block the way.
  std::string neighbourImage(int step) const;
  // acNextImage (step 1) and acPrevImage (step -1): neighbourImage replaces
  // the current document as if opened, in the same tab, with one history
  // entry. Returns whether it did. A reader's error propagates and leaves
  // the document as it was.
  bool openNeighbour(int step);

  // The exact-size dialog's OK: resamples a copy of the current original to
  // width x height in mode; the result goes to a new tab with the same
  // caption (made current) or replaces the original. The document is then
  // shown bilinearly with enlarging allowed, whatever the zoom setting, which
  // is kept; one history entry. An engine failure is raised and changes
  // nothing; so does an empty size.
  void resampleToSize(int width, int height, int mode, bool newTab);

  // --- saving ------------------------------------------------------------------
  // acSave once the dialog has given path and the filter index: writes the
  // selected history entry when the history page is active, else the display
  // image, to savePathFor(path, filterIndex). The file is written beside the
  // target and renamed over it only when complete, so a failed save leaves
  // an existing file as it was. GIF writes what the page shows after the
  // save, reduced once with its own palette: a picture that is not indexed
  // is first reduced by acDeColor's method and recorded (on the image page
  // the display, as acDeColor does; on the history page the selected entry,
  // recorded as the newest entry, which the page then shows). A writer's
  // error fails the command with the target's failure. A type that holds
  // one picture (JPEG, BMP) gets an animation's frame shown on the image
  // page (the first elsewhere), and the status text says so until the next
  // command.
  void save(const std::string& path, int filterIndex);
  // Where the save dialog starts for filter index: the folder of the last
  // save, or before any save the current document's folder, and the
  // document's name with the filter's extension. Only the name when there is
  // no folder yet (a pasted image before any save).
  std::string suggestedSavePath(int filterIndex) const;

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
  // Both the original and the display turn; the turned display is fitted to
  // the preview area again.
  void turn(int angle, ColourValue fill);
  // acDeColor: reduces the display image to 256 colours by the chosen method
  // (the original is kept) and records it.
  void reduceDisplayColours();
  // acMonotone: converts the display image to two colours (the original is
  // kept) and records it.
  void convertDisplayToMonochrome();
  // acCrop with a rectangle of the current original's pixels: the original
  // is cut to it at full resolution (croppedBitmap), the display fitted to
  // the preview area again from it as a window fit does, and one history
  // entry recorded; undo gives the uncut original and display back. Only
  // while the image page shows a picture. A rectangle not wholly inside the
  // original fails the command and changes nothing.
  void crop(const PixelRect& rect);
  // Between the display and the current original, for a selection drawn on
  // the display; all sizes 0 with no document.
  DisplayMapping displayMapping() const;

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
  // acUndo on the history page: copies the selected history entry into the
  // display image; the original stays and nothing is recorded. Only on the
  // history page and with a document open.
  void restoreSelectedHistoryEntry();
  // acUndo where the user is. On the image page it steps the display back
  // one history entry per call: first to the display from before the last
  // command, then to the one before that, until the oldest entry; an entry
  // of the current document also gives it back the original it had then,
  // so that later fits start from it (a turn is undone whole). On the
  // history page it restores the selected entry and the original stays.
  // Either way nothing is recorded; the next recorded command starts the
  // steps again from its own entry.
  void undo();

  // --- what the window shows -----------------------------------------------------
  // The commands the enabling rules leave on; all others are off.
  CommandSet enabledCommands(bool clipboardHasBitmap) const;
  // The status bar's text; an animated picture adds " フレーム i/N", where i
  // counts from 1 the frame shown (shownFrame, from 0: the first while the
  // animation does not play). The image page's text ends with the notice
  // of the last save, if it wrote one frame of an animation.
  std::string statusText(int shownFrame = 0) const;
  // The frame of an animation the window shows: index (from 0) of count;
  // count 0 while no animation plays. The image page's status text then
  // tells that frame.
  void setShownFrame(int index, int count);
  // The text of document index's tab: its caption, or its file name with
  // the extension when another document has the same caption but another
  // file name (small.webp beside small.tif). Empty for an index out of range.
  std::string tabText(int index) const;
  // The tool tip of document index's tab: its file's full path; empty for a
  // document with no file (a pasted image) or an index out of range.
  std::string tabToolTip(int index) const;
  // The window's caption: the current document's file name (its caption when
  // it has no file) and " - Pixmend"; just "Pixmend" with no document.
  std::string windowTitle() const;
  // acImageInfo: what the current document's original and its file tell
  // (informationOf); nullopt with no document.
  std::optional<ImageInformation> imageInformation() const;

 private:
  KeptPicture* currentOriginal();
  Document* editableCurrent();
  DocumentId newDocumentId() { return ++lastDocumentId_; }
  // A document with a new id, no view yet and never shown.
  Document newDocument(std::string caption, KeptPicture original, std::string path);
  // Reads the picture of a document from path with the options in force; a
  // failure names the file.
  KeptPicture readDocumentImage(const std::string& path) const;
  // readDocumentImage for a document shown as soon as it is read. Where the
  // host paints quick pictures, the file is read on a thread of its own
  // while a reduced decode of it (or, where the host shows first frames, the
  // first frame of an animation) is fitted and painted for a first look.
  KeptPicture readShownImage(const std::string& path);
  // Paints the first look of path: with firstFrame, an animation's first
  // frame fitted to the view; otherwise a reduced decode, when its reader
  // can decode it at least twice smaller than the view's fit of it. Nothing
  // for a still, or a picture the view shows at its own size.
  void showQuickPicture(const std::string& path, bool firstFrame);
  // Adds a document read in the background; a failure is kept for the end
  // of the batch.
  void adoptOutcome(ReadOutcome outcome);
  // Once every file of the batch is taken: the batch ends, and the failures
  // it met are noted for the running command to raise.
  void endOpeningIfDone();
  // Fits source (the document's original, or a picture made from it) to
  // target in the preview area and shows the result; when the fit reduced
  // it and reduceOriginal is set, the result also becomes the document's
  // original. An engine failure is reported and changes nothing; returns
  // whether the fit succeeded.
  bool applyFit(Document& document, const Bitmap& source, int mode, FitTarget target);
  // showDocument with the fit's target given.
  void showFitted(int index, int mode, FitTarget target);
  // acFitPreview, acFitWidth and acFitHeight: fits the current original to
  // target and records the display.
  void fitCurrent(FitTarget target);
  // Opens paths in order, each made current (selectEach) or only the first
  // (selectFirst), noting the files that fail; then one history entry.
  void openBatch(const std::vector<std::string>& paths, bool selectEach, bool selectFirst);
  // Runs a resample, noting an engine failure for the end of the command;
  // the image is then left as it was. Returns whether it succeeded. The one
  // place an engine failure is caught.
  template <typename Work>
  bool guardedResample(Work&& work);

  // The body of every public command runs in here: it returns what work
  // returns, or raises one CommandFailure with the failures noted while the
  // command ran and the error that ended it, if one did. A command run by
  // another command raises nothing of its own: its errors pass to the
  // outer one, which reports once.
  template <typename Work>
  auto command(Work&& work) -> decltype(work());
  // Ends the outermost command with the error being handled.
  [[noreturn]] void failCommand();
  // Notes a failure that the running command goes on after; only inside a
  // command (outside one nothing would raise it: a std::logic_error).
  void noteFailure(Failure failure);

  void afterClose(int removed, bool wasCurrent, int formerCurrent);
  // Reduces image to 256 colours by the chosen method; a failure of the
  // JPEG round trip is reported and leaves the image as it was.
  void reduceColoursOf(Bitmap& image);
  // Records image as the newest history entry, made from source.
  void record(const Bitmap& image, EntrySource source);
  // Image-page undo reached entry: when it was recorded from the current
  // document, the document gets back the original it had then.
  void restoreOriginalOf(const History::Entry& entry);

  // Brings what documents and history hold within the budget: the originals
  // of documents not shown are released, least recently shown first, then
  // those history keeps for undo; then fitted views and history pictures are
  // kept compressed; then history's originals and the views are let go (see
  // the implementation for the order). The document on screen keeps its
  // original and its view, so the budget may be passed by one picture.
  void keepWithinBudget();
  // keepWithinBudget's releases, from `held` (memoryHeld()) until what is
  // held is within budget or nothing more can go; returns what is held then.
  std::size_t releaseUntilWithin(std::size_t budget, std::size_t held);
  // Starts reading and fitting, ahead of the user, the images next to and
  // before the current document's file (neighbourImage), for a window that
  // takes background work; keeps what was prepared for them already and
  // drops the rest.
  void prepareNeighbours();
  // Drops every prepared neighbour (the window changed size).
  void dropPreparedNeighbours();
  // The neighbour at path as prepared, when it is ready; nullopt otherwise.
  std::optional<ReadOutcome> takePrepared(const std::string& path);
  // Moves the neighbours the readers have ready into prepared_.
  void collectPrepared();
  // Lets the neighbours being prepared go without waiting for them.
  void retirePreparation();
  // The fit request for document views now: the preview area, mode, target.
  FitRequest fitRequest(int mode, FitTarget target) const;

  WorkspaceHost& host_;
  // Whether a command is running, and what has failed in it so far.
  bool commandRunning_ = false;
  std::vector<Failure> failures_;
  std::vector<Document> documents_;
  int current_ = -1;
  Bitmap display_;
  History history_;
  Page page_ = Page::Image;
  // How many entries back undo on the image page has stepped the display.
  int undoSteps_ = 0;
  WorkspaceOptions options_;
  int previewWidth_ = 0;
  int previewHeight_ = 0;
  // The folder of the last save: saving a run of images goes to one place.
  std::string lastSaveFolder_;
  // The folder of the last file opened, where the open dialog goes on.
  std::string lastOpenFolder_;
  DocumentId lastDocumentId_ = kNoDocument;
  // The frame the window shows of an animation, and the animation's frames
  // (0 for none).
  int shownFrame_ = 0;
  int shownFrameCount_ = 0;
  // Said by the last save; cleared when the next command starts.
  std::string saveNotice_;
  // Counts the shows of documents: Document::lastShown.
  std::uint64_t showCount_ = 0;
  // The batch being read on worker threads, and the failures it met so far.
  std::unique_ptr<BackgroundReading> reading_;
  std::vector<Failure> openingFailures_;
  // Files of the batch read at once, before the background took the rest.
  std::size_t openingOffset_ = 0;
  // The largest picture the batch's readers handed over so far.
  std::size_t largestRead_ = 0;
  // The neighbours being prepared, the paths asked for and the request they
  // are fitted for, and those ready (the document stepped away from among
  // them, kept for the step back).
  std::unique_ptr<BackgroundReading> preparing_;
  std::vector<std::string> preparingPaths_;
  FitRequest preparedFor_;
  bool preparedAutoOrient_ = true;
  std::vector<ReadOutcome> prepared_;
  // Preparations let go while their readers were busy, until they are done.
  std::vector<std::unique_ptr<BackgroundReading>> retiredPreparations_;
  // A step to failedStep_.to from the file failedStep_.from that could not
  // be read; the next step from that file goes on from there.
  struct FailedStep {
    std::string from;
    std::string to;
  } failedStep_;
};

}  // namespace pixmend
