#pragma once

#include <QIcon>

namespace pixmend {

// The program's icon set, drawn for it as SVG and compiled in: one image per
// command (`name` as in the command table, "open") for the tool bar and the
// menus. Null for a name the set does not hold.
QIcon commandIcon(const char* name);

// The program's own icon: its windows, its about box and its desktop entry.
QIcon applicationIcon();

}  // namespace pixmend
