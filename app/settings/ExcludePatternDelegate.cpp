/*
 * Draws a row as the style's normal item with a trash icon beside it, and turns a left button
 * release on the icon into a signal. Painting and hit testing both ask trashRect for the place, so
 * the icon and its click area stay together.
 */
#include "settings/ExcludePatternDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace lanternmoth {
namespace {

constexpr int trashSize = 16;
constexpr int trashPadding = 4;

QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

QRect ExcludePatternDelegate::trashRect(const QRect& row) {
    // QRect's right() is the last pixel inside, hence the added 1. In a row of 200 by 24 pixels at
    // the origin, the icon starts at x = 180 and y = 4, leaving 4 pixels on its right, above and
    // below.
    return {row.right() + 1 - trashPadding - trashSize, row.center().y() + 1 - trashSize / 2, trashSize, trashSize};
}

void ExcludePatternDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QStyleOptionViewItem text = option;
    initStyleOption(&text, index);
    // Ends the item short of the icon, so that a long pattern does not run underneath it.
    text.rect.setRight(trashRect(option.rect).left() - trashPadding);
    QStyle* style = styleOf(option);
    style->drawControl(QStyle::CE_ItemViewItem, &text, painter, option.widget);
    const QRect trash = trashRect(option.rect);
    style->standardIcon(QStyle::SP_TrashIcon, &option, option.widget).paint(painter, trash);
}

QSize ExcludePatternDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize text = QStyledItemDelegate::sizeHint(option, index);
    return {text.width() + 2 * trashPadding + trashSize, std::max(text.height(), trashSize + trashPadding)};
}

bool ExcludePatternDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && trashRect(option.rect).contains(mouse->position().toPoint())) {
            // A receiver may remove the row at once, so the index is not used again after the
            // signal.
            emit removeRequested(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace lanternmoth
