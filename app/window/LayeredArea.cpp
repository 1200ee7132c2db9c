/*
 * Stacks overlays above a background and recomputes their geometry in relayout(). Resizing the
 * area triggers it, and so does an event filter on the overlays, which reacts when one is shown or
 * its layout changes.
 */
#include "window/LayeredArea.h"

#include <QEvent>

#include <algorithm>

namespace lanternmoth {

void LayeredArea::setBackground(QWidget* background) {
    background_ = background;
    background->setParent(this);
    background->lower();
    relayout();
}

void LayeredArea::addOverlay(QWidget* overlay) {
    overlay->setParent(this);
    overlay->installEventFilter(this);
    overlays_.push_back(overlay);
    overlay->raise();
    relayout();
}

void LayeredArea::relayout() {
    if (background_)
        background_->setGeometry(rect());
    for (QWidget* overlay : overlays_) {
        // isHidden() is false for an overlay whose window is merely not shown yet, so it is placed
        // in time for the first show.
        if (overlay->isHidden())
            continue;
        const QSize limit = size().boundedTo(overlay->maximumSize());
        QSize wanted = overlay->sizeHint().expandedTo(overlay->minimumSizeHint());
        // Wrapped text grows taller as it narrows, so the width is capped first and the height
        // asked for that width.
        if (overlay->hasHeightForWidth()) {
            wanted.setWidth(std::min(wanted.width(), limit.width()));
            wanted.setHeight(overlay->heightForWidth(wanted.width()));
        }
        const QSize chosen = wanted.boundedTo(limit);
        overlay->setGeometry((width() - chosen.width()) / 2, (height() - chosen.height()) / 2, chosen.width(),
                             chosen.height());
    }
}

void LayeredArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

bool LayeredArea::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        relayout();
    return QWidget::eventFilter(watched, event);
}

} // namespace lanternmoth
