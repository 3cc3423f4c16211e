#include "workspace/workspace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "core/animation.h"
#include "core/error.h"
#include "core/file_failure.h"
#include "core/file_io.h"
#include "core/file_utilities.h"
#include "core/natural_order.h"
#include "core/pixel_format.h"
#include "core/pixel_memory.h"
#include "core/system_memory.h"
#include "core/thread_pool.h"
#include "formats/image_formats.h"
#include "formats/image_writer.h"
#include "formats/load_dispatch.h"
#include "imageops/animation_ops.h"
#include "imageops/colour_reduction.h"
#include "imageops/crop.h"
#include "imageops/monochrome.h"
#include "imageops/rotation.h"
#include "resample/resample_bitmap.h"
#include "resample/view_fitting.h"
#include "workspace/animation_player.h"
#include "workspace/colour_key.h"
#include "workspace/frame_fitting.h"

namespace pixmend {

Workspace::Workspace(WorkspaceHost& host) : host_(host) {}

Workspace::~Workspace() = default;

const Document* Workspace::currentDocument() const {
  if (current_ < 0 || current_ >= documentCount()) return nullptr;
  return &documents_[static_cast<std::size_t>(current_)];
}

KeptPicture* Workspace::currentOriginal() {
  Document* document = editableCurrent();
  return document == nullptr ? nullptr : &document->original;
}

Document* Workspace::editableCurrent() {
  if (current_ < 0 || current_ >= documentCount()) return nullptr;
  return &documents_[static_cast<std::size_t>(current_)];
}

void Workspace::setPreviewSize(int width, int height) {
  // Neighbours prepared for another size would only be fitted again.
  if (std::max(width, 0) != previewWidth_ || std::max(height, 0) != previewHeight_) {
    dropPreparedNeighbours();
  }
  previewWidth_ = std::max(width, 0);
  previewHeight_ = std::max(height, 0);
  // Files not yet fitted are fitted for the new size.
  if (reading_ != nullptr) {
    reading_->setFitRequest(fitRequest(options_.resampleMode, viewFitTarget(options_.zoom)));
  }
}

FitRequest Workspace::fitRequest(int mode, FitTarget target) const {
  return FitRequest{previewWidth_, previewHeight_, mode, target};
}

// ---------------------------------------------------------------------------
// The one way a command finishes or fails

template <typename Work>
auto Workspace::command(Work&& work) -> decltype(work()) {
  if (commandRunning_) return work();
  if constexpr (std::is_void_v<decltype(work())>) {
    // Run as a command with a result, dropped.
    command([&] {
      work();
      return true;
    });
  } else {
    commandRunning_ = true;
    saveNotice_.clear();
    decltype(work()) result{};
    try {
      result = work();
      keepWithinBudget();
    } catch (...) {
      failCommand();
    }
    commandRunning_ = false;
    if (!failures_.empty()) throw CommandFailure(std::exchange(failures_, {}));
    return result;
  }
}

void Workspace::failCommand() {
  commandRunning_ = false;
  std::vector<Failure> failures = std::exchange(failures_, {});
  try {
    throw;
  } catch (const CommandFailure& failure) {
    failures.insert(failures.end(), failure.failures().begin(), failure.failures().end());
  } catch (const std::exception& error) {
    failures.push_back(plainFailure(error.what()));
  }
  throw CommandFailure(std::move(failures));
}

void Workspace::noteFailure(Failure failure) {
  if (!commandRunning_) throw std::logic_error("a failure noted outside a workspace command");
  failures_.push_back(std::move(failure));
}

template <typename Work>
bool Workspace::guardedResample(Work&& work) {
  BusyScope busy(host_);
  try {
    std::forward<Work>(work)();
    return true;
  } catch (const ResampleError& error) {
    noteFailure(plainFailure(error.what()));
    return false;
  }
}

// ---------------------------------------------------------------------------
// Documents

Document Workspace::newDocument(std::string caption, KeptPicture original, std::string path) {
  Document document;
  document.caption = std::move(caption);
  document.original = std::move(original);
  document.path = std::move(path);
  document.id = newDocumentId();
  return document;
}

KeptPicture Workspace::readDocumentImage(const std::string& path) const {
  // Stamped before it is read: a file written meanwhile is not taken for
  // the one read.
  std::optional<FileStamp> stamp = stampOf(path, options_.autoOrient);
  Bitmap image;
  try {
    readImage(path, image, {.autoOrient = options_.autoOrient});
  } catch (const std::exception& error) {
    throw CommandFailure({fileFailure(path, FileAction::Reading, error)});
  }
  if (image.isEmpty()) return {};
  if (!stamp.has_value()) return KeptPicture(std::move(image));
  return KeptPicture(std::move(image), std::move(*stamp));
}

bool quickPicturesCostNothing() {
  // The whole picture is decoded in two parts on two processors; the first
  // look, which has to decode all the compressed data once more, needs a
  // third. On two, it comes about a fifth sooner and the exact fit a fifth
  // later.
  return std::thread::hardware_concurrency() >= 3;
}

KeptPicture Workspace::readShownImage(const std::string& path) {
  const bool firstFrame = host_.showsFirstFrames() && hasFirstFrameReader(path);
  if (!host_.showsQuickPictures() && !firstFrame) return readDocumentImage(path);
  KeptPicture whole;
  std::exception_ptr failure;
  {
    const std::jthread reader([&] {
      try {
        whole = readDocumentImage(path);
      } catch (...) {
        failure = std::current_exception();
      }
    });
    showQuickPicture(path, firstFrame);
  }
  if (failure != nullptr) std::rethrow_exception(failure);
  return whole;
}

void Workspace::showQuickPicture(const std::string& path, bool firstFrame) {
  const FitTarget target = viewFitTarget(options_.zoom);
  try {
    // The whole read holds the shared pool; the first look must not wait
    // for it.
    const ThreadPool::CallerOnly alone;
    const ReadOptions read{.autoOrient = options_.autoOrient};
    std::optional<FitSize> size;
    Bitmap quick;
    if (firstFrame) {
      quick = readFirstFrame(path, read);
      if (!quick.isEmpty())
        size = fitSize(quick.width(), quick.height(), target, previewWidth_, previewHeight_);
    } else {
      quick = readReducedImage(path, read, [&](PixelExtent full) {
                size = fitSize(full.width, full.height, target, previewWidth_, previewHeight_);
                return size.has_value() ? PixelExtent{size->width, size->height} : full;
              }).picture;
    }
    if (quick.isEmpty() || !size.has_value()) return;
    resampleBitmap(quick, options_.resampleMode, size->width, size->height);
    host_.showQuickPicture(quick);
  } catch (const std::exception&) {
    // Only a first look: the whole read says what is wrong with the file.
  }
}

bool Workspace::openImageFile(const std::string& path, bool select) {
  return command([&] {
    if (!fileExists(path)) return false;
    BusyScope busy(host_);
    const bool shown = select || documents_.empty();
    KeptPicture original = shown ? readShownImage(path) : readDocumentImage(path);
    if (original.isEmpty()) return false;
    lastOpenFolder_ = folderOf(path);
    documents_.push_back(newDocument(baseNameOf(path), std::move(original), path));
    if (select || documentCount() == 1) {
      current_ = documentCount() - 1;
      showDocument(current_, options_.resampleMode);
    }
    return true;
  });
}

void Workspace::openBatch(const std::vector<std::string>& paths, bool selectEach,
                          bool selectFirst) {
  // Read here: every file when each is selected in turn or the host takes
  // no background work, else until the first one opens, so that it shows at
  // once; the rest are read on worker threads.
  const bool atOnce = selectEach || !host_.readsInBackground();
  std::size_t next = 0;
  while (next < paths.size()) {
    const std::string& path = paths[next++];
    bool opened = false;
    try {
      opened = openImageFile(path, selectEach || (selectFirst && next == 1));
    } catch (const CommandFailure& failure) {
      for (const Failure& each : failure.failures()) noteFailure(each);
    } catch (const Error& error) {
      // Showing the file failed after it was read (memory ran out).
      noteFailure(fileFailure(path, FileAction::Reading, error));
    }
    // However many files the batch has, only the budget's worth stay read.
    keepWithinBudget();
    if (opened && !atOnce) break;
  }
  recordHistory();
  prepareNeighbours();
  if (next >= paths.size()) return;
  // What failed so far is reported with the files read in the background,
  // in one box when the batch ends.
  for (Failure& failure : std::exchange(failures_, {})) {
    openingFailures_.push_back(std::move(failure));
  }
  if (!documents_.empty() && documents_.back().original.isResident()) {
    largestRead_ = std::max(largestRead_, documents_.back().original.picture().pixelBytes());
  }
  if (reading_ == nullptr) {
    reading_ = std::make_unique<BackgroundReading>([this] { host_.backgroundWorkReady(); });
    openingOffset_ = 0;
  }
  openingOffset_ += next;
  reading_->add({paths.begin() + static_cast<std::ptrdiff_t>(next), paths.end()},
                options_.autoOrient,
                fitRequest(options_.resampleMode, viewFitTarget(options_.zoom)));
}

// ---------------------------------------------------------------------------
// Opening in the background

namespace {

// The view a reader fitted for outcome, as the view of original (the
// outcome's picture, taken already); none when its fit failed.
FittedView viewOf(ReadOutcome&& outcome, const KeptPicture& original) {
  if (outcome.view.isEmpty()) return {};
  return FittedView{outcome.request, original.identity(), KeptPicture(std::move(outcome.view)),
                    outcome.reduced};
}

}  // namespace

bool Workspace::opening() const { return reading_ != nullptr && reading_->running(); }

std::string Workspace::openingText() const {
  if (!opening()) return {};
  return "読み込み中 " + std::to_string(openingOffset_ + reading_->taken()) + "/" +
         std::to_string(openingOffset_ + reading_->total());
}

void Workspace::adoptOutcome(ReadOutcome outcome) {
  if (outcome.failure.has_value()) {
    openingFailures_.push_back(std::move(*outcome.failure));
    return;
  }
  if (outcome.picture.isEmpty()) return;
  largestRead_ = std::max(largestRead_, outcome.picture.pixelBytes());
  lastOpenFolder_ = folderOf(outcome.path);
  KeptPicture original = outcome.stamp.has_value()
                             ? KeptPicture(std::move(outcome.picture), std::move(*outcome.stamp))
                             : KeptPicture(std::move(outcome.picture));
  Document document = newDocument(baseNameOf(outcome.path), original, outcome.path);
  document.view = viewOf(std::move(outcome), original);
  documents_.push_back(std::move(document));
  // Every document was closed while the batch was read.
  if (documentCount() == 1) {
    current_ = 0;
    showDocument(current_, options_.resampleMode);
  }
  keepWithinBudget();
}

void Workspace::endOpeningIfDone() {
  if (reading_ == nullptr || reading_->running()) return;
  reading_.reset();
  openingOffset_ = 0;
  largestRead_ = 0;
  for (Failure& failure : std::exchange(openingFailures_, {})) noteFailure(std::move(failure));
}

void Workspace::adoptOpened() {
  command([&] {
    if (reading_ == nullptr) return;
    for (ReadOutcome& outcome : reading_->takeReady()) adoptOutcome(std::move(outcome));
    endOpeningIfDone();
  });
}

void Workspace::stopOpening() {
  command([&] {
    if (reading_ == nullptr) return;
    reading_->stop();
    endOpeningIfDone();
  });
}

void Workspace::finishOpening() {
  command([&] {
    while (reading_ != nullptr && reading_->running()) {
      reading_->waitForReady();
      for (ReadOutcome& outcome : reading_->takeReady()) adoptOutcome(std::move(outcome));
    }
    endOpeningIfDone();
  });
}

void Workspace::openFiles(const std::vector<std::string>& paths, bool select) {
  command([&] { openBatch(paths, select, false); });
}

void Workspace::openFromDialog(const std::vector<std::string>& paths) {
  command([&] { openBatch(paths, false, true); });
}

void Workspace::addDocument(std::string caption, const Bitmap& image) {
  command([&] {
    if (image.isEmpty()) return;
    Bitmap copy;
    copy.copyFrom(image);
    documents_.push_back(
        newDocument(std::move(caption), KeptPicture(std::move(copy)), std::string()));
    current_ = documentCount() - 1;
    showDocument(current_, options_.resampleMode);
  });
}

void Workspace::paste(const Bitmap& image) {
  command([&] {
    if (!image.isEmpty()) {
      // The status bar names no layout for the display's own form.
      Bitmap pasted = image;
      if (pasted.pixelFormat() == PixelFormat::FormatDevice) {
        pasted.setPixelFormat(PixelFormat::Format24Bit);
      }
      // What comes through the clipboard is sRGB and belongs to no file.
      pasted.setMetadata(nullptr);
      addDocument("Clip", pasted);
    }
    recordHistory();
  });
}

void Workspace::openDropped(const std::vector<std::string>& paths) {
  command([&] { openBatch(paths, false, true); });
}

void Workspace::openFolder(const std::string& folder) {
  command([&] {
    if (folder.empty()) return;
    std::string mask = folder;
    if (mask.back() != '/') mask += '/';
    mask += "*.*";
    std::vector<std::string> files;
    findFiles(mask, kAnyFileAttributes, files);
    sortByNaturalName(files);  // the directory gives hash order on most file systems
    openDropped(files);
  });
}

void Workspace::showDocument(int index, int mode) {
  command([&] { showFitted(index, mode, viewFitTarget(options_.zoom)); });
}

std::string Workspace::openDialogFolder() const {
  const Document* document = currentDocument();
  if (document != nullptr && !document->path.empty()) return folderOf(document->path);
  return lastOpenFolder_;
}

void Workspace::showFitted(int index, int mode, FitTarget target) {
  if (index < 0 || index >= documentCount()) return;
  Document& document = documents_[static_cast<std::size_t>(index)];
  document.lastShown = ++showCount_;
  // The view fitted last time for the same request and original is what a
  // fit would give: shown as it stands, the original not needed.
  const FittedView& view = document.view;
  if (view.request == fitRequest(mode, target) && view.original == document.original.identity() &&
      !view.picture.isEmpty()) {
    display_ = view.picture.picture();
    if (view.reduced && options_.reduceOriginal) document.original = KeptPicture(display_);
    return;
  }
  Bitmap source;
  try {
    source = document.original.picture();
  } catch (const OriginalUnavailable&) {
    // The view it had, even of another size, rather than another
    // document's picture; the failure says why.
    display_ = view.picture.isEmpty() ? Bitmap() : view.picture.picture();
    throw;
  }
  // A document is always shown: unfitted when the engine fails.
  if (!applyFit(document, source, mode, target)) display_ = source;
}

void Workspace::selectDocument(int index) {
  command([&] {
    if (index < 0 || index >= documentCount()) return;
    current_ = index;
    showDocument(current_, options_.resampleMode);
    recordHistory();
    prepareNeighbours();
  });
}

void Workspace::closeCurrentDocument() {
  command([&] {
    if (current_ < 0) return;
    closeDocument(current_);
  });
}

void Workspace::closeDocument(int index) {
  command([&] {
    if (index < 0 || index >= documentCount()) return;
    const int formerCurrent = current_;
    const bool wasCurrent = index == current_;
    history_.forgetOriginals(documents_[static_cast<std::size_t>(index)].id);
    documents_.erase(documents_.begin() + index);
    afterClose(index, wasCurrent, formerCurrent);
  });
}

void Workspace::afterClose(int removed, bool wasCurrent, int formerCurrent) {
  if (documents_.empty()) {
    current_ = -1;
    display_ = Bitmap();
    return;
  }
  if (wasCurrent) {
    selectDocument(std::min(formerCurrent, documentCount() - 1));
  } else if (removed < formerCurrent) {
    // The same document stays current; its tab moved one place to the left.
    current_ = formerCurrent - 1;
  }
}

void Workspace::replaceOriginal(const Bitmap& image) {
  command([&] {
    KeptPicture* original = currentOriginal();
    if (original == nullptr || image.isEmpty()) return;
    Bitmap copy;
    copy.copyFrom(image);
    *original = KeptPicture(std::move(copy));
  });
}

void Workspace::resampleToSize(int width, int height, int mode, bool newTab) {
  command([&] {
    KeptPicture* original = currentOriginal();
    if (original == nullptr) return;
    Bitmap copy = original->picture();
    if (width <= 0 || height <= 0) {
      noteFailure(plainFailure(ResampleError().what()));
      return;
    }
    if (!guardedResample([&] { copy = resampledFrames(copy, mode, width, height); })) return;
    if (newTab) {
      // The copy shows the same file, resized: it keeps its caption and its
      // place in the folder.
      const Document& source = documents_[static_cast<std::size_t>(current_)];
      documents_.push_back(newDocument(source.caption, KeptPicture(std::move(copy)), source.path));
      current_ = documentCount() - 1;
    } else {
      *original = KeptPicture(std::move(copy));
    }
    showFitted(current_, 0, FitTarget::AreaEnlarging);
    recordHistory();
  });
}

// ---------------------------------------------------------------------------
// Stepping through a folder

std::string Workspace::neighbourImage(int step) const {
  const Document* document = currentDocument();
  if (document == nullptr || document->path.empty() || step == 0) return {};
  const std::string& from = failedStep_.from == document->path ? failedStep_.to : document->path;
  std::vector<std::string> files;
  findFiles(joinPath(folderOf(from), "*.*"), kAnyFileAttributes, files);
  std::erase_if(files, [](const std::string& file) { return imageTypeOf(file) == kImageUnknown; });
  sortByNaturalName(files);
  // The file stepped from may be gone or of no image type: its place in the
  // order is where its name would sort.
  const std::string name = fileNameOf(from);
  const auto at = std::partition_point(files.begin(), files.end(), [&](const std::string& file) {
    return naturalNameLess(fileNameOf(file), name);
  });
  const bool listed = at != files.end() && fileNameOf(*at) == name;
  const auto count = static_cast<std::ptrdiff_t>(files.size());
  if (count == 0 || (listed && count == 1)) return {};
  const std::ptrdiff_t here = at - files.begin();
  std::ptrdiff_t next = 0;
  if (step > 0) {
    next = listed ? here + 1 : here;
  } else {
    next = here - 1;
  }
  next = ((next % count) + count) % count;
  const std::string& found = files[static_cast<std::size_t>(next)];
  return found == document->path ? std::string() : found;
}

bool Workspace::openNeighbour(int step) {
  return command([&] {
    const std::string path = neighbourImage(step);
    if (path.empty()) return false;
    const std::string from = documents_[static_cast<std::size_t>(current_)].path;
    KeptPicture image;
    FittedView view;
    // A neighbour prepared ahead is taken when it is what reading the file
    // now would give: the same file, read the same way, fitted for the view
    // as it is. Anything else, a failure included, is read again here, so
    // that the step fails as it always did.
    if (std::optional<ReadOutcome> ready = takePrepared(path);
        ready.has_value() && !ready->failure.has_value() && !ready->picture.isEmpty() &&
        ready->stamp.has_value() && ready->stamp->autoOrient == options_.autoOrient &&
        fileUnchanged(*ready->stamp)) {
      image = KeptPicture(std::move(ready->picture), std::move(*ready->stamp));
      view = viewOf(std::move(*ready), image);
    }
    if (image.isEmpty()) {
      BusyScope busy(host_);
      try {
        image = readShownImage(path);
      } catch (...) {
        failedStep_ = {from, path};
        throw;
      }
    }
    failedStep_ = {};
    if (image.isEmpty()) return false;
    lastOpenFolder_ = folderOf(path);
    Document& replaced = documents_[static_cast<std::size_t>(current_)];
    history_.forgetOriginals(replaced.id);
    // The document stepped away from is the neighbour of the one stepped
    // to: kept ready for the step back while its file stays as it was, where
    // neighbours are prepared at all (they are let go there once no longer
    // next to the one shown).
    if (const FileStamp* stamp = replaced.original.file();
        host_.readsInBackground() && stamp != nullptr && replaced.original.isResident()) {
      ReadOutcome back;
      back.path = replaced.path;
      back.picture = replaced.original.picture();
      back.stamp = *stamp;
      if (replaced.view.original == replaced.original.identity() &&
          replaced.view.picture.isResident()) {
        back.request = replaced.view.request;
        back.view = replaced.view.picture.picture();
        back.reduced = replaced.view.reduced;
      }
      prepared_.push_back(std::move(back));
    }
    replaced = newDocument(baseNameOf(path), std::move(image), path);
    replaced.view = std::move(view);
    showDocument(current_, options_.resampleMode);
    recordHistory();
    prepareNeighbours();
    return true;
  });
}

void Workspace::prepareNeighbours() {
  if (!host_.readsInBackground()) return;
  std::vector<std::string> wanted;
  for (const int step : {1, -1}) {
    const std::string path = neighbourImage(step);
    if (!path.empty() && std::find(wanted.begin(), wanted.end(), path) == wanted.end()) {
      wanted.push_back(path);
    }
  }
  const FitRequest request = fitRequest(options_.resampleMode, viewFitTarget(options_.zoom));
  collectPrepared();
  // Ready ones of other files, or fitted for another view, go.
  std::erase_if(prepared_, [&](const ReadOutcome& outcome) {
    return std::find(wanted.begin(), wanted.end(), outcome.path) == wanted.end() ||
           outcome.request != request;
  });
  if (preparing_ != nullptr && preparingPaths_ == wanted && preparedFor_ == request &&
      preparedAutoOrient_ == options_.autoOrient) {
    return;
  }
  retirePreparation();
  std::vector<std::string> missing;
  for (const std::string& path : wanted) {
    const bool ready =
        std::any_of(prepared_.begin(), prepared_.end(),
                    [&](const ReadOutcome& outcome) { return outcome.path == path; });
    if (!ready) missing.push_back(path);
  }
  if (missing.empty()) return;
  preparingPaths_ = wanted;
  preparedFor_ = request;
  preparedAutoOrient_ = options_.autoOrient;
  preparing_ = std::make_unique<BackgroundReading>([] {}, BackgroundReading::Priority::Idle);
  preparing_->add(missing, options_.autoOrient, request);
}

std::vector<std::string> Workspace::preparedNeighbours() const {
  std::vector<std::string> paths;
  for (const ReadOutcome& outcome : prepared_) paths.push_back(outcome.path);
  return paths;
}

void Workspace::waitForPreparedNeighbours() {
  while (preparing_ != nullptr && preparing_->running()) {
    preparing_->waitForReady();
    collectPrepared();
  }
}

void Workspace::retirePreparation() {
  // What is being read for files no longer wanted is not waited for: its
  // readers are let go once they are done.
  if (preparing_ != nullptr) {
    preparing_->cancel();
    retiredPreparations_.push_back(std::move(preparing_));
  }
  preparingPaths_.clear();
  std::erase_if(retiredPreparations_, [](const auto& retired) { return !retired->busy(); });
}

void Workspace::collectPrepared() {
  if (preparing_ == nullptr) return;
  for (ReadOutcome& outcome : preparing_->takeReady()) prepared_.push_back(std::move(outcome));
}

void Workspace::dropPreparedNeighbours() {
  retirePreparation();
  prepared_.clear();
}

std::optional<ReadOutcome> Workspace::takePrepared(const std::string& path) {
  const auto find = [&] {
    return std::find_if(prepared_.begin(), prepared_.end(),
                        [&](const ReadOutcome& outcome) { return outcome.path == path; });
  };
  // One still being read is not waited for: its readers give way to all
  // other work, and the step reads the file itself.
  collectPrepared();
  const auto found = find();
  if (found == prepared_.end()) return std::nullopt;
  ReadOutcome outcome = std::move(*found);
  prepared_.erase(found);
  return outcome;
}

// ---------------------------------------------------------------------------
// Saving

namespace {

// The choice of a radio group's item index (the items are in the order of
// Choice's values), or of the setting's default when no item is chosen.
template <typename Choice>
Choice choiceOf(const Setting& setting, int index) {
  const bool named = index >= 0 && index < static_cast<int>(setting.items.size());
  return static_cast<Choice>(named ? index : setting.defaultValue);
}

}  // namespace

std::size_t WorkspaceOptions::memoryBudget() const {
  if (memoryBudgetOverride > 0) return memoryBudgetOverride;
  if (memoryLimit > 0) return static_cast<std::size_t>(memoryLimit) << 20;
  return automaticMemoryBudget();
}

WriteOptions WorkspaceOptions::writeOptions() const {
  WriteOptions options;
  options.jpegQuality = jpegQuality;
  options.progressiveEncoding = progressiveEncoding;
  options.colour = choiceOf<SaveColour>(setting(kMainFormSection, "SaveColorMode"), saveColorMode);
  options.metadata =
      choiceOf<KeptMetadata>(setting(kMainFormSection, "SaveMetadataMode"), saveMetadataMode);
  options.background = transparentBackground & 0xFFFFFF;
  return options;
}

const ImageFormat* saveFormatFor(const std::string& path, int filterIndex) {
  const ImageFormat* chosen = saveFormatAt(filterIndex);
  if (chosen == nullptr) return nullptr;
  const ImageFormat* typed = writeFormatOf(path);
  return typed != nullptr ? typed : chosen;
}

std::string savePathFor(const std::string& path, int filterIndex) {
  const ImageFormat* format = saveFormatFor(path, filterIndex);
  if (format == nullptr) return {};
  // The name already carries an extension of the format it is written in.
  if (writeFormatOf(path) == format) return path;
  // Otherwise the filter's extension replaces the name's, but never the
  // whole name: ".hidden" becomes ".hidden.png", not ".png".
  const std::size_t extension = extensionOf(path).size();
  const bool allExtension = extension == fileNameOf(path).size();
  return path.substr(0, path.size() - (allExtension ? 0 : extension)) +
         std::string(format->writtenExtension());
}

void Workspace::save(const std::string& path, int filterIndex) {
  command([&] {
    if (currentOriginal() == nullptr) return;
    const std::string target = savePathFor(path, filterIndex);
    if (target.empty()) return;
    BusyScope busy(host_);
    Bitmap copy;
    copy.copyFrom(page_ == Page::History ? history_.image() : display_);
    if (copy.isEmpty()) return;
    const ImageFormat& format = *saveFormatFor(path, filterIndex);
    const ImageType type = format.type;
    std::string notice;
    if (copy.isAnimated() && !format.holdsFrames) {
      const int count = copy.animation()->frameCount();
      const int index = page_ == Page::Image && shownFrameCount_ == count
                            ? std::clamp(shownFrame_, 0, count - 1)
                            : 0;
      copy = stillFrame(copy, index);
      notice = "　" + std::string(format.label) + " は 1 枚の画像のため、" +
               frameStatusText(index, count) + " を保存しました";
    }
    if (type == kImageGif && !isIndexed(copy.pixelFormat())) {
      // The file holds what the page shows after the save, palette and all;
      // the writer would otherwise make a coarser reduction of its own.
      if (page_ == Page::History) {
        reduceColoursOf(copy);
        record(copy, history_.entry(history_.selected()).source);
      } else {
        reduceDisplayColours();
        copy.copyFrom(display_);
      }
    }
    try {
      writeImageFile(copy, target, type, options_.writeOptions());
    } catch (const std::exception& error) {
      throw CommandFailure({fileFailure(target, FileAction::Writing, error)});
    }
    lastSaveFolder_ = folderOf(target);
    saveNotice_ = std::move(notice);
  });
}

std::string Workspace::suggestedSavePath(int filterIndex) const {
  const Document* document = currentDocument();
  const ImageFormat* format = saveFormatAt(filterIndex);
  if (document == nullptr) return lastSaveFolder_;
  const std::string extension = format == nullptr ? "" : std::string(format->writtenExtension());
  const std::string name = document->path.empty() ? document->caption : baseNameOf(document->path);
  const std::string folder = lastSaveFolder_.empty() ? folderOf(document->path) : lastSaveFolder_;
  return joinPath(folder, name + extension);
}

// ---------------------------------------------------------------------------
// Fitting

bool Workspace::applyFit(Document& document, const Bitmap& source, int mode, FitTarget target) {
  Fitted fitted;
  if (!guardedResample(
          [&] { fitted = fitEveryFrame(source, mode, target, previewWidth_, previewHeight_); })) {
    return false;
  }
  display_ = std::move(fitted.image);
  // The fit of the original itself is the document's view for this request.
  const bool ofOriginal =
      document.original.isResident() && source.sharesPixelsWith(document.original.picture());
  document.view = ofOriginal ? FittedView{fitRequest(mode, target), document.original.identity(),
                                          KeptPicture(display_), fitted.reduced}
                             : FittedView{};
  if (fitted.reduced && options_.reduceOriginal) document.original = KeptPicture(display_);
  return true;
}

void Workspace::fitCurrent(FitTarget target) {
  Document* document = editableCurrent();
  if (document == nullptr) return;
  // A failed fit leaves the display as it was.
  applyFit(*document, document->original.picture(), options_.resampleMode, target);
  recordHistory();
}

// This command always fills the area, enlarging a small image whatever the
// zoom setting says.
void Workspace::fitPreview() {
  command([&] { fitCurrent(FitTarget::AreaEnlarging); });
}

void Workspace::fitWidth() {
  command([&] { fitCurrent(FitTarget::Width); });
}

void Workspace::fitHeight() {
  command([&] { fitCurrent(FitTarget::Height); });
}

void Workspace::toggleZoom() {
  command([&] {
    options_.zoom = !options_.zoom;
    showDocument(current_, options_.resampleMode);
    recordHistory();
  });
}

void Workspace::applyResampleMode(int tag) {
  command([&] {
    int mode = tag;
    if (tag >= 0 && tag < kResampleModeCount) {
      options_.resampleMode = tag;
    } else {
      mode = tag - kResampleModeCount;
    }
    KeptPicture* original = currentOriginal();
    if (original == nullptr || display_.isEmpty()) return;
    Bitmap copy = original->picture();
    const int width = display_.width();
    const int height = display_.height();
    if (guardedResample([&] { copy = resampledFrames(copy, mode, width, height); })) {
      display_ = std::move(copy);
    }
    recordHistory();
  });
}

void Workspace::refitAfterWindowChange() {
  command([&] {
    // A document whose original is lost keeps the view it has: its failure
    // was told when it was found, and is told again by the commands that
    // need it, not by every move of the window's border.
    const Document* document = currentDocument();
    if (document != nullptr && document->original.isForgotten()) return;
    showDocument(current_, options_.resampleMode);
    prepareNeighbours();
  });
}

// ---------------------------------------------------------------------------
// Editing

void Workspace::turn(int angle, ColourValue fill) {
  command([&] {
    Document* document = editableCurrent();
    if (document == nullptr || display_.isEmpty()) return;
    BusyScope busy(host_);
    // The original turns whole, so later fits still start from every pixel of
    // it; the display turns as it stands, edits included, and is fitted again.
    const auto turnFrame = [&](const Bitmap& frame) { return turnImage(frame, angle, fill); };
    Bitmap turnedView = mapFrames(display_, turnFrame);
    const KeptPicture unturned = document->original;
    const Bitmap& unturnedPicture = unturned.picture();
    document->original = KeptPicture(mapFrames(unturnedPicture, turnFrame));
    // A quarter turn of a plain 24-bit picture is undone exactly by the turn
    // back: the history can keep the turned pixels and turn them back when
    // stepped back to, rather than one copy per turn. A turn makes any other
    // opaque picture plain 24-bit (its palette or transparent colour gone),
    // so its entries keep it as it was; pictures with alpha keep theirs too,
    // and so do animations, whose frames may differ in layout.
    const bool turnsBackExactly = !unturnedPicture.isAnimated() &&
                                  unturnedPicture.pixelFormat() == PixelFormat::Format24Bit &&
                                  !unturnedPicture.transparent() &&
                                  unturnedPicture.transparentColourIsAutomatic();
    if (angle % 90 == 0 && turnsBackExactly) {
      history_.originalTurned(document->id, unturned, document->original, angle / 90);
    }
    if (!applyFit(*document, turnedView, options_.resampleMode, viewFitTarget(options_.zoom))) {
      display_ = std::move(turnedView);
    }
    recordHistory();
  });
}

void Workspace::crop(const PixelRect& rect) {
  command([&] {
    Document* document = editableCurrent();
    if (document == nullptr || display_.isEmpty() || page_ != Page::Image) return;
    BusyScope busy(host_);
    // Cut from every pixel of the original, not from the display: the
    // display's edits (a reduction, a fit's loss) are left behind, as by a fit.
    document->original =
        KeptPicture(mapFrames(document->original.picture(),
                              [&](const Bitmap& frame) { return croppedBitmap(frame, rect); }));
    const Bitmap cropped = document->original.picture();
    if (!applyFit(*document, cropped, options_.resampleMode, viewFitTarget(options_.zoom))) {
      display_ = cropped;
    }
    recordHistory();
  });
}

DisplayMapping Workspace::displayMapping() const {
  const Document* document = currentDocument();
  if (document == nullptr) return {0, 0, 0, 0};
  return {display_.width(), display_.height(), document->original.width(),
          document->original.height()};
}

void Workspace::reduceDisplayColours() {
  command([&] {
    if (currentOriginal() == nullptr || display_.isEmpty()) return;
    reduceColoursOf(display_);
    recordHistory();
  });
}

void Workspace::reduceColoursOf(Bitmap& image) {
  BusyScope busy(host_);
  try {
    // Each frame gets a palette of its own.
    image = mapFrames(image, [&](const Bitmap& frame) {
      Bitmap reduced = frame;
      reduceColours(reduced, options_.reduceColorMode);
      return reduced;
    });
  } catch (const ColourReductionError& error) {
    noteFailure(plainFailure(error.what()));
  }
}

void Workspace::convertDisplayToMonochrome() {
  command([&] {
    if (currentOriginal() == nullptr || display_.isEmpty()) return;
    {
      BusyScope busy(host_);
      const ColourValue background = options_.transparentBackground & 0xFFFFFF;
      display_ = mapFrames(display_, [&](const Bitmap& frame) {
        Bitmap monochrome = frame;
        convertToMonochrome(monochrome, background);
        return monochrome;
      });
    }
    recordHistory();
  });
}

// ---------------------------------------------------------------------------
// History

void Workspace::recordHistory() {
  command([&] {
    const Document* document = currentDocument();
    record(display_,
           document == nullptr ? EntrySource{} : EntrySource{document->id, document->original, 0});
  });
}

void Workspace::record(const Bitmap& image, EntrySource source) {
  history_.add(image, options_.historyMax, std::move(source));
  undoSteps_ = 0;
}

void Workspace::selectHistoryEntry(int index) {
  command([&] { history_.select(index); });
}

void Workspace::setActivePage(Page page) {
  command([&] { page_ = page; });
}

void Workspace::restoreSelectedHistoryEntry() {
  command([&] {
    if (page_ != Page::History || documents_.empty()) return;
    if (history_.selected() < 0) return;
    display_ = history_.entry(history_.selected()).image.picture();
  });
}

void Workspace::undo() {
  command([&] {
    if (page_ == Page::History) {
      restoreSelectedHistoryEntry();
      return;
    }
    // Entry 0 is the display as the last command left it.
    if (page_ != Page::Image || documents_.empty() || undoSteps_ + 1 >= history_.count()) return;
    ++undoSteps_;
    const History::Entry& entry = history_.entry(undoSteps_);
    display_ = entry.image.picture();
    restoreOriginalOf(entry);
  });
}

namespace {

// image turned clockwise by quarterTurns (0-3) quarter turns: exact moves of
// the pixels, so no fill colour shows.
Bitmap turnedFrameBy(const Bitmap& image, int quarterTurns) {
  switch (quarterTurns) {
    case 1:
      return turnImage(image, 90, kWhite);
    case 2:
      return turnImage(turnImage(image, 90, kWhite), 90, kWhite);
    case 3:
      return turnImage(image, -90, kWhite);
    default:
      return image;
  }
}

Bitmap turnedBy(const Bitmap& image, int quarterTurns) {
  return mapFrames(image, [&](const Bitmap& frame) { return turnedFrameBy(frame, quarterTurns); });
}

}  // namespace

void Workspace::restoreOriginalOf(const History::Entry& entry) {
  Document* document = editableCurrent();
  if (document == nullptr || entry.source.document != document->id) return;
  const EntrySource source = entry.source;  // the entry itself follows the turn below
  // An original let go for memory gives back nothing: the document keeps
  // the one it has.
  if (source.original.isEmpty() || source.original.isForgotten()) return;
  if (source.quarterTurns == 0) {
    document->original = source.original;
    return;
  }
  BusyScope busy(host_);
  KeptPicture restored(turnedBy(source.original.picture(), source.quarterTurns));
  history_.originalTurned(document->id, source.original, restored, source.quarterTurns);
  document->original = std::move(restored);
}

// ---------------------------------------------------------------------------
// Memory

std::size_t Workspace::memoryHeld() const {
  std::unordered_set<const void*> blocks;
  std::unordered_set<const void*> pictures;
  std::size_t held = 0;
  const auto countBlock = [&](const Bitmap& bitmap) {
    const void* block = bitmap.pixelBlockIdentity();
    if (block != nullptr && blocks.insert(block).second) held += bitmap.pixelBytes();
  };
  // Every frame of an animation stays in memory with the picture.
  const auto countBitmap = [&](const Bitmap& bitmap) {
    countBlock(bitmap);
    if (const SharedAnimation& animation = bitmap.animation()) {
      for (const AnimationFrame& frame : animation->frames) countBlock(frame.picture);
    }
  };
  const auto countKept = [&](const KeptPicture& kept) {
    if (kept.isEmpty() || !pictures.insert(kept.identity()).second) return;
    held += kept.compressedBytes();
    if (kept.isResident()) countBitmap(kept.picture());
  };
  countBitmap(display_);
  for (const Document& document : documents_) {
    countKept(document.original);
    countKept(document.view.picture);
  }
  for (int i = 0; i < history_.count(); ++i) {
    countKept(history_.entry(i).image);
    countKept(history_.entry(i).source.original);
  }
  countBitmap(history_.image());
  for (const ReadOutcome& outcome : prepared_) {
    countBitmap(outcome.picture);
    countBitmap(outcome.view);
  }
  return held;
}

namespace {

// The bytes that letting go of picture's pixels would free, when no other
// copy shares their block.
std::size_t residentBytes(const KeptPicture& picture) {
  if (!picture.isResident()) return 0;
  const Bitmap& pixels = picture.picture();
  return pixels.isAnimated() ? pixels.animation()->pixelBytes() : pixels.pixelBytes();
}

}  // namespace

void Workspace::keepWithinBudget() {
  // The program's own working memory (engines' buffers, codecs, the heap's
  // slack) takes a sixteenth; while a batch is read, the pictures on their
  // way to documents take their share too, and one more for the fits.
  std::size_t budget = options_.memoryBudget();
  budget -= budget / 16;
  if (opening()) {
    budget -= std::min(budget / 2, (reading_->picturesInHand() + 1) * largestRead_);
  }
  // Neighbours being prepared: as many pictures as their readers hold.
  if (preparing_ != nullptr && preparing_->running()) {
    const Document* shown = currentDocument();
    const std::size_t picture = shown == nullptr
                                    ? 0
                                    : static_cast<std::size_t>(shown->original.width()) *
                                          static_cast<std::size_t>(shown->original.height()) * 4;
    budget -= std::min(budget / 4, preparing_->picturesInHand() * picture);
  }
  const std::size_t before = memoryHeld();
  const std::size_t held = releaseUntilWithin(budget, before);
  // Pixel memory kept for the next picture to reuse (what was just released
  // goes there first) takes only the room left.
  PixelMemory::trimCache(budget > held ? budget - held : 0);
  if (held < before) returnFreeMemory();
}

std::size_t Workspace::releaseUntilWithin(std::size_t budget, std::size_t held) {
  if (held <= budget) return held;
  // What can go, in the order it goes: what costs least to bring back first.
  // The document on screen keeps its original and its view.
  const Document* shown = currentDocument();
  std::vector<Document*> notShown;
  for (Document& document : documents_) {
    if (&document != shown) notShown.push_back(&document);
  }
  // Never shown ones first, in tab order.
  std::stable_sort(notShown.begin(), notShown.end(), [](const Document* a, const Document* b) {
    return a->lastShown < b->lastShown;
  });
  std::vector<History::Entry>& entries = history_.entries();
  const auto isShownOriginal = [&](const KeptPicture& picture) {
    return shown != nullptr && picture.sameAs(shown->original);
  };
  // Each step lowers the count by what it frees on its own; pixels that
  // other copies still share free nothing, which the exact count finds.
  const auto lowered = [&](const KeptPicture& picture, std::size_t before) {
    const std::size_t after = residentBytes(picture) + picture.compressedBytes();
    held -= std::min(held, before > after ? before - after : 0);
    if (held > budget) return false;
    held = memoryHeld();
    return held <= budget;
  };
  const auto release = [&](KeptPicture& picture) {
    const std::size_t before = residentBytes(picture) + picture.compressedBytes();
    picture.release();
    return lowered(picture, before);
  };
  const auto forget = [&](KeptPicture& picture) {
    const std::size_t before = residentBytes(picture) + picture.compressedBytes();
    picture.forget();
    return lowered(picture, before);
  };
  // 1. The originals of documents not shown, least recently shown first:
  //    read again from their files, or kept compressed.
  for (Document* document : notShown) {
    if (!isShownOriginal(document->original) && release(document->original)) return held;
  }
  // 2. The originals only history keeps for undo, oldest entry first.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (!isShownOriginal(entry->source.original) && release(entry->source.original)) return held;
  }
  // 3. The views of documents not shown, kept compressed.
  for (Document* document : notShown) {
    if (release(document->view.picture)) return held;
  }
  // 4. The pictures of history entries, oldest first, kept compressed.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (release(entry->image)) return held;
  }
  // 5. The originals only history keeps, let go oldest first: their
  //    entries are marked and give back their pictures only.
  std::unordered_set<const void*> documentOriginals;
  for (const Document& document : documents_)
    documentOriginals.insert(document.original.identity());
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    KeptPicture& original = entry->source.original;
    if (!documentOriginals.contains(original.identity()) && forget(original)) return held;
  }
  // 6. The views of documents not shown, fitted again when shown.
  for (Document* document : notShown) {
    KeptPicture view = std::exchange(document->view, FittedView{}).picture;
    const std::size_t before = residentBytes(view) + view.compressedBytes();
    view.forget();
    if (lowered(view, before)) return held;
  }
  // 7. The neighbours prepared ahead, read again when stepped to.
  if (!prepared_.empty()) {
    prepared_.clear();
    held = memoryHeld();
  }
  return held;
}

// ---------------------------------------------------------------------------
// Enabling rules and status text

CommandSet Workspace::enabledCommands(bool clipboardHasBitmap) const {
  const bool any = !documents_.empty();
  const PixelFormat format = display_.pixelFormat();
  const auto holds = [&](CommandEnabling rule) {
    switch (rule) {
      case CommandEnabling::Always:
        return true;
      case CommandEnabling::ClipboardImage:
        return clipboardHasBitmap;
      case CommandEnabling::Document:
        return any;
      case CommandEnabling::DisplayNotIndexed:
        return any && !isIndexed(format);
      case CommandEnabling::DisplayNotOneBit:
        return any && format != PixelFormat::Format1Bit;
      case CommandEnabling::UndoStep:
        return any && ((page_ == Page::History && history_.count() > 0) ||
                       (page_ == Page::Image && undoSteps_ + 1 < history_.count()));
      case CommandEnabling::ImageShown:
        return any && page_ == Page::Image && !display_.isEmpty();
      case CommandEnabling::AnimationShown:
        return any && page_ == Page::Image && !display_.isEmpty() && shownFrameCount_ > 0;
      case CommandEnabling::DocumentWithFile: {
        const Document* document = currentDocument();
        return document != nullptr && !document->path.empty();
      }
    }
    return false;
  };
  CommandSet enabled;
  for (const Command command : allCommands()) {
    if (holds(commandEnabling(command))) enabled.insert(command);
  }
  return enabled;
}

namespace {

std::string sizeText(const char* prefix, int width, int height) {
  return prefix + std::to_string(width) + "x" + std::to_string(height);
}

// " フレーム 2/5" for an animated picture showing frame index 1; nothing for a
// still.
std::string frameText(const Bitmap& picture, int shownFrame) {
  if (!picture.isAnimated()) return {};
  const int count = picture.animation()->frameCount();
  return " " + frameStatusText(std::clamp(shownFrame, 0, count - 1), count);
}

}  // namespace

std::string Workspace::statusText(int shownFrame) const {
  switch (page_) {
    case Page::Image: {
      const Document* document = currentDocument();
      if (document == nullptr || display_.isEmpty()) return {};
      const KeptPicture& original = document->original;
      const auto percent = static_cast<std::int64_t>(static_cast<double>(display_.width()) /
                                                     original.width() * 100.0);
      return sizeText("元画像", original.width(), original.height()) +
             std::string(layoutLabel(original.pixelFormat())) +
             sizeText("→保存対象画像", display_.width(), display_.height()) +
             std::string(layoutLabel(display_.pixelFormat())) + std::to_string(percent) + "％" +
             (shownFrameCount_ > 0 ? " " + frameStatusText(shownFrame_, shownFrameCount_)
                                   : frameText(display_, shownFrame)) +
             saveNotice_;
    }
    case Page::History: {
      const Bitmap& image = history_.image();
      if (history_.count() == 0) return "履歴はありません";
      if (image.isEmpty()) return {};
      return sizeText("画像情報", image.width(), image.height()) +
             std::string(layoutLabel(image.pixelFormat())) + frameText(image, shownFrame);
    }
    case Page::Settings:
      return {};
  }
  return {};
}

void Workspace::setShownFrame(int index, int count) {
  shownFrame_ = index;
  shownFrameCount_ = count;
}

std::string Workspace::tabText(int index) const {
  if (index < 0 || index >= documentCount()) return {};
  const Document& document = documents_[static_cast<std::size_t>(index)];
  const std::string name = fileNameOf(document.path);
  const bool sameCaptionOtherFile =
      std::any_of(documents_.begin(), documents_.end(), [&](const Document& other) {
        return other.caption == document.caption && fileNameOf(other.path) != name;
      });
  return sameCaptionOtherFile && !document.path.empty() ? name : document.caption;
}

std::string Workspace::tabToolTip(int index) const {
  if (index < 0 || index >= documentCount()) return {};
  const std::string& path = documents_[static_cast<std::size_t>(index)].path;
  if (path.empty()) return {};
  return std::filesystem::absolute(path).lexically_normal().string();
}

std::string Workspace::windowTitle() const {
  const Document* document = currentDocument();
  if (document == nullptr) return "Pixmend";
  const std::string name = document->path.empty() ? document->caption : fileNameOf(document->path);
  return name + " - Pixmend";
}

std::optional<ImageInformation> Workspace::imageInformation() const {
  const Document* document = currentDocument();
  if (document == nullptr) return std::nullopt;
  return informationOf(document->path, document->original.picture());
}

}  // namespace pixmend
