/*
 * Draws one row from left to right. `paint` keeps a single rectangle, `area`, and moves its left
 * edge past each piece it has drawn, so the steps must stay in screen order. The row's colour
 * comes from the callback given at construction, which gets the id and the palette's text colour.
 * `sizeHint` adds up the same widths and gaps, so a change to one belongs in the other.
 */
#include "sidebar/SymbolRowDelegate.h"

#include "widgets/AppStyle.h"
#include "sidebar/SymbolListModel.h"

#include <QPainter>

namespace lanternmoth {
namespace {

constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 4;

} // namespace

SymbolRowDelegate::SymbolRowDelegate(ColorFor colorFor, QObject* parent)
    : QStyledItemDelegate(parent), colorFor_(std::move(colorFor)) {}

void SymbolRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    if (option.state & QStyle::State_Selected) {
        // A light wash rather than the full highlight, so the row colours stay readable.
        QColor wash = accentColor(palette);
        wash.setAlphaF(0.22f);
        painter->fillRect(option.rect, wash);
    }
    // The cast is unchecked: the index must come straight from a SymbolListModel, not from a proxy
    // model over it.
    const auto* model = static_cast<const SymbolListModel*>(index.model());
    const QString id = index.data(Qt::DisplayRole).toString();
    const QColor color = colorFor_(model->idAt(index.row()), palette.color(QPalette::Text));
    QRect area = option.rect.adjusted(horizontalPadding, 0, -horizontalPadding, 0);

    painter->setFont(textFont(TextStyle::caption2));
    painter->setPen(secondaryColor(palette));
    const QRect kindRect(area.left(), area.top(), kindColumnWidth, area.height());
    painter->drawText(kindRect, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(SymbolListModel::KindWordRole).toString(),
                                                        Qt::ElideRight, kindColumnWidth));
    // `right()` is the last pixel inside the rectangle, hence the + 1: a column starting at 8 ends
    // at 85, and the dot starts at 94.
    area.setLeft(kindRect.right() + 1 + spacing);

    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    // In a row 21 high from y = 0 the integer centre is 10 and the true middle 10.5, so the dot
    // spans 6.5 to 14.5.
    painter->drawEllipse(QRectF(area.left(), area.center().y() + 0.5 - dotSize / 2.0, dotSize, dotSize));
    area.setLeft(area.left() + dotSize + spacing);

    painter->setFont(textFont(TextStyle::body));
    painter->setPen(color);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(id, Qt::ElideMiddle, area.width()));
    painter->restore();
}

QSize SymbolRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The fixed parts take 78 + 16 + 8 + 16 = 118, and the id gets room for twelve average
    // characters.
    const QFontMetrics metrics(textFont(TextStyle::body));
    return {kindColumnWidth + 2 * spacing + dotSize + 2 * horizontalPadding + metrics.averageCharWidth() * 12,
            metrics.height() + 2 * verticalPadding};
}

} // namespace lanternmoth
