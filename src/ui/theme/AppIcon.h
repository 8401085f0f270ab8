// The picture of an app's icon as a desktop entry names it: a file path, or an icon name
// looked up in the icon theme (hicolor under any theme), then among the legacy pixmaps.
#pragma once

#include <QImage>

#include <string>

namespace qb::ui {

// The icon at `pixels` x `pixels` (or the file's own size scaled to it); a null image when
// nothing loads. A text holding "/" is a file path; any other is an icon name.
QImage appIconImage(const std::string& icon, int pixels);

}  // namespace qb::ui
