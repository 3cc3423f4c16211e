#pragma once

#include <string>
#include <vector>

#include "core/bitmap.h"

namespace pixmend {

// The bounded list of past display images, newest first, shared by every
// document. Entries are copies that share pixels with the image they were
// taken from until either is written.
class History {
 public:
  struct Entry {
    std::string caption;
    Bitmap image;
  };

  int count() const { return static_cast<int>(entries_.size()); }
  const Entry& entry(int index) const { return entries_.at(static_cast<std::size_t>(index)); }
  // The selected entry's index, -1 when the list is empty.
  int selected() const { return selected_; }
  // The copy of the selected entry that the history page shows.
  const Bitmap& image() const { return image_; }

  // Records image as the newest entry ("最新") and selects it. When the list
  // then holds more than limit entries, the one entry at index limit goes:
  // lowering the limit shortens the list by at most one entry per addition.
  // An empty image is not recorded.
  void add(const Bitmap& image, int limit);
  // Selects an entry (the user's pick on the history page); an index out of
  // range changes nothing.
  void select(int index);

 private:
  void renumber();

  std::vector<Entry> entries_;
  int selected_ = -1;
  Bitmap image_;
};

inline constexpr const char* kNewestCaption = "最新";

// "%d個前": the caption of the entry k additions older than the newest.
std::string historyCaption(int index);

}  // namespace pixmend
