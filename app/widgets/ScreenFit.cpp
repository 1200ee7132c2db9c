/*
 * Works out how wide menu text may be, by asking the style what it adds around an item, and where
 * a window's top-left corner goes on a screen.
 */
#include "widgets/ScreenFit.h"

#include <QMenu>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace lanternmoth {

int menuTextRoom(const QMenu& menu, int screenWidth) {
    QStyleOptionMenuItem item;
    item.initFrom(&menu);
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.font = menu.font();
    const QStyle* style = menu.style();
    // Measured around a wide text: styles give narrow items a minimum width of their own.
    const QSize text(screenWidth, menu.fontMetrics().height());
    // If a text 1920 wide comes back as 1980, the columns take 60; with a frame of 5 a side and no
    // margins, 1850 is left for the text.
    const int itemChrome = style->sizeFromContents(QStyle::CT_MenuItem, &item, text, &menu).width() - text.width();
    const int frame = style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &menu) +
                      style->pixelMetric(QStyle::PM_MenuHMargin, nullptr, &menu);
    const QMargins margins = menu.contentsMargins();
    return std::max(0, screenWidth - itemChrome - 2 * frame - margins.left() - margins.right());
}

QPoint placedOnScreen(QSize frame, QRect over, QRect available) {
    QRect placed(QPoint(), frame);
    placed.moveCenter(over.center());
    placed.moveRight(std::min(placed.right(), available.right()));
    placed.moveBottom(std::min(placed.bottom(), available.bottom()));
    // Left and top are corrected last so that they win when the frame is too large: 1000 wide on
    // an area from 0 to 799, the right edge rule gives -200 and this brings it back to 0.
    placed.moveLeft(std::max(placed.left(), available.left()));
    placed.moveTop(std::max(placed.top(), available.top()));
    return placed.topLeft();
}

} // namespace lanternmoth
