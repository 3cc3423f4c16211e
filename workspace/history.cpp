#include "workspace/history.h"

#include <algorithm>

namespace pixmend {

std::string historyCaption(int index) {
  if (index == 0) return kNewestCaption;
  return std::to_string(index) + "個前";
}

void History::add(const Bitmap& image, int limit) {
  if (image.isEmpty()) return;
  entries_.insert(entries_.begin(), Entry{kNewestCaption, image});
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
  image_ = entries_[static_cast<std::size_t>(index)].image;
}

void History::renumber() {
  for (int i = 0; i < count(); ++i)
    entries_[static_cast<std::size_t>(i)].caption = historyCaption(i);
}

}  // namespace pixmend
