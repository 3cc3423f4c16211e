/*
 * Keeps past images newest first, with the selected one also held in image_. add inserts at the
 * front, which shifts every index, so renumber rebuilds the captions from the positions.
 * originalTurned and forgetOriginals change only the sources of one document's entries.
 */
#include "workspace/history.h"

#include <algorithm>
#include <utility>

namespace pixmend {

std::string historyCaption(int index) {
  if (index == 0) return kNewestCaption;
  return std::to_string(index) + "個前";
}

std::string entryLabel(const History::Entry& entry) {
  if (!entry.source.original.isForgotten()) return entry.caption;
  return entry.caption + "（元画像なし）";
}

// % keeps the dividend's sign, so -1 becomes -1 + 4 = 3, and the second % brings 4 back to 0.
int normalQuarterTurns(int quarterTurns) { return ((quarterTurns % 4) + 4) % 4; }

void History::add(const Bitmap& image, int limit, EntrySource source) {
  if (image.isEmpty()) return;
  source.quarterTurns = normalQuarterTurns(source.quarterTurns);
  entries_.insert(entries_.begin(), Entry{kNewestCaption, KeptPicture(image), std::move(source)});
  selected_ = 0;
  image_ = image;
  // The limit comes from a spin edit whose minimum is 1.
  limit = std::max(limit, 1);
  if (count() > limit) entries_.erase(entries_.begin() + limit);
  renumber();
}

void History::select(int index) {
  if (index < 0 || index >= count()) return;
  selected_ = index;
  image_ = entries_[static_cast<std::size_t>(index)].image.picture();
}

void History::originalTurned(DocumentId document, const KeptPicture& from, const KeptPicture& to,
                             int quarterTurns) {
  for (Entry& entry : entries_) {
    EntrySource& source = entry.source;
    if (source.document != document || from.isEmpty() || !source.original.sameAs(from)) continue;
    source.original = to;
    // An entry at 0 turns whose original was turned once clockwise needs 0 - 1 turns from the new
    // one, stored as 3.
    source.quarterTurns = normalQuarterTurns(source.quarterTurns - quarterTurns);
  }
}

void History::forgetOriginals(DocumentId document) {
  for (Entry& entry : entries_) {
    if (entry.source.document == document) entry.source = {};
  }
}

void History::renumber() {
  for (int i = 0; i < count(); ++i)
    entries_[static_cast<std::size_t>(i)].caption = historyCaption(i);
}

}  // namespace pixmend
