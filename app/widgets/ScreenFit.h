#pragma once
// Fitting menus and windows to the screen they appear on.

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;

namespace lanternmoth {

/// The widest an item's text may be in `menu` for the menu to fit within `screenWidth`: the
/// screen's width less the menu's frame, margins and item columns.
int menuTextRoom(const QMenu& menu, int screenWidth);

/// Where a window of frame size `frame` goes: centred over `over`, then moved into `available`
/// (a screen's available area), its top-left corner kept on it when it is larger.
QPoint placedOnScreen(QSize frame, QRect over, QRect available);

} // namespace lanternmoth
