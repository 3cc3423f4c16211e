#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_table.h"

namespace pixmend {

// The texts of a number box (a ccComboBox row): its minimum shown as the
// row's minimumText, other numbers as decimals. A row whose step is 1000
// holds bytes: they show in MB, else KB, of 1000000 and 1000 bytes ("500
// KB", "1 MB", "1.5 MB"), and a number typed without a unit is in KB.

// The value a text stands for: the minimumText, a number, or for bytes a
// number with K, KB, M, MB or B after it (in any case, with or without a
// space; a decimal fraction is allowed). nullopt for anything else and for a
// value outside the row's range.
std::optional<int> numberChoiceOf(const Setting& setting, std::string_view text);

// The text a value shows as, which numberChoiceOf reads back as the value.
std::string numberChoiceText(const Setting& setting, int value);

}  // namespace pixmend
