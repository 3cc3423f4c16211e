#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "workspace/kept_picture.h"

namespace pixmend {

// Tells open documents apart for as long as the program runs; a document
// that replaces another in its tab gets a new one.
using DocumentId = std::uint64_t;
inline constexpr DocumentId kNoDocument = 0;

// The document a history entry was recorded from and the original it had
// then: `original` turned clockwise by `quarterTurns` quarter turns (0-3).
// Stepping back to the entry gives the document that original again.
struct EntrySource {
  DocumentId document = kNoDocument;
  KeptPicture original;
  int quarterTurns = 0;
};

// The bounded list of past display images, newest first, shared by every
// document. Entries are copies that share pixels with the image they were
// taken from until either is written.
class History {
 public:
  // The picture is kept like an original, so that the oldest can be kept
  // compressed when memory runs short.
  struct Entry {
    std::string caption;
    KeptPicture image;
    EntrySource source;
  };

  int count() const { return static_cast<int>(entries_.size()); }
  const Entry& entry(int index) const { return entries_.at(static_cast<std::size_t>(index)); }
  // The selected entry's index, -1 when the list is empty.
  int selected() const { return selected_; }
  // The copy of the selected entry that the history page shows.
  const Bitmap& image() const { return image_; }

  // Records image as the newest entry ("最新"), made from source, and
  // selects it. When the list then holds more than limit entries, the one
  // entry at index limit goes: lowering the limit shortens the list by at
  // most one entry per addition. An empty image is not recorded.
  void add(const Bitmap& image, int limit, EntrySource source = {});
  // Selects an entry (the user's pick on the history page); an index out of
  // range changes nothing.
  void select(int index);

  // The document's original `from` was turned clockwise by quarterTurns into
  // `to`. Its entries that kept `from` keep `to` and the turns back instead:
  // turning a large picture round and round holds one copy of its pixels,
  // not one more per turn.
  void originalTurned(DocumentId document, const KeptPicture& from, const KeptPicture& to,
                      int quarterTurns);
  // The document is gone (closed, or replaced in its tab): its entries keep
  // their pictures and let go of its originals, which nothing can restore.
  void forgetOriginals(DocumentId document);

  // The entries, oldest last, for keeping memory within its budget: their
  // originals may be released or forgotten, never their pictures.
  std::vector<Entry>& entries() { return entries_; }

 private:
  void renumber();

  std::vector<Entry> entries_;
  int selected_ = -1;
  Bitmap image_;
};

inline constexpr const char* kNewestCaption = "最新";

// "%d個前": the caption of the entry k additions older than the newest.
std::string historyCaption(int index);

// What the history page's tab of entry says: its caption, marked "（元画像なし）"
// when the original it was recorded from had to be let go to keep memory
// within its budget (stepping back to it then gives back the picture only).
std::string entryLabel(const History::Entry& entry);

// quarterTurns as 0-3: the number of clockwise quarter turns that has the
// same effect (-1 gives 3).
int normalQuarterTurns(int quarterTurns);

}  // namespace pixmend
