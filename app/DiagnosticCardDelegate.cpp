/*
 * Draws each diagnostic as a rounded card holding a wrapped title, a wrapped detail text and one
 * importer line. Both sizeHint and paint get their geometry from layout, so the height reserved
 * for a row and the card painted in it follow the same arithmetic. A row is cardSpacing taller
 * than its card, and paint leaves that strip bare as the gap to the next one.
 */
#include "DiagnosticCardDelegate.h"

#include "AppStyle.h"
#include "DiagnosticListModel.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace lanternmoth {
namespace {

constexpr int padding = 8;
constexpr int lineSpacing = 2;
constexpr double cornerRadius = 8;
// Measuring and drawing must use the same flags, or the text would break at other places than the
// ones its height was computed for.
constexpr int wrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;

} // namespace

struct DiagnosticCardDelegate::Layout {
    int textWidth;
    QRect title;
    QRect detail;
    QRect importer;
    int height;
};

DiagnosticCardDelegate::DiagnosticCardDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

DiagnosticCardDelegate::Layout DiagnosticCardDelegate::layout(int width, const QModelIndex& index) const {
    // The floor of 40 keeps a usable text column in a very narrow view: a width of 30 would leave
    // 14.
    const int textWidth = std::max(40, width - 2 * padding);
    const QFontMetrics caption(textFont(TextStyle::caption));
    const QFontMetrics caption2(textFont(TextStyle::caption2));
    // The large height only gives wrapping room to grow; the rectangles measured from it are as
    // tall as their text.
    const QRect bounds(0, 0, textWidth, 100000);
    Layout l{textWidth, {}, {}, {}, 0};
    l.title = caption.boundingRect(bounds, wrapFlags, index.data(DiagnosticListModel::TitleRole).toString());
    l.title.moveTo(padding, padding);
    l.detail = caption2.boundingRect(bounds, wrapFlags, index.data(DiagnosticListModel::DetailRole).toString());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A title 15 high at 8
    // has its bottom at 22, so the detail starts at 25.
    l.detail.moveTo(padding, l.title.bottom() + 1 + lineSpacing);
    l.importer = QRect(padding, l.detail.bottom() + 1 + lineSpacing, textWidth, caption2.height());
    l.height = l.importer.bottom() + 1 + padding;
    return l;
}

QSize DiagnosticCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // The height is right only for a row painted at this width, because paint wraps again with the
    // width of its own rectangle.
    const int width = view_->viewport()->width();
    return {width, layout(width, index).height + cardSpacing};
}

void DiagnosticCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    const Layout l = layout(option.rect.width(), index);
    const QRect card(option.rect.topLeft(), QSize(option.rect.width(), l.height));
    QPainterPath path;
    path.addRoundedRect(QRectF(card), cornerRadius, cornerRadius);
    painter->fillPath(path, materialColor(palette, Material::thin).darker(106));
    // The rectangles from layout are relative to the card's corner, so the origin moves there
    // before any text is drawn.
    painter->translate(card.topLeft());

    QColor secondary = secondaryColor(palette);
    painter->setFont(textFont(TextStyle::caption));
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(l.title, wrapFlags, index.data(DiagnosticListModel::TitleRole).toString());
    painter->setFont(textFont(TextStyle::caption2));
    painter->setPen(secondary);
    painter->drawText(l.detail, wrapFlags, index.data(DiagnosticListModel::DetailRole).toString());
    secondary.setAlphaF(secondary.alphaF() * 0.8f);
    painter->setPen(secondary);
    // The importer gets one fixed line in the layout, so it is elided, not wrapped. The metrics
    // are those of the caption2 font set for the detail.
    painter->drawText(l.importer, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(DiagnosticListModel::ImporterRole).toString(),
                                                        Qt::ElideMiddle, l.textWidth));
    painter->restore();
}

} // namespace lanternmoth
