/*
 * Paints a diagnostic as a rounded card: a wrapped title, a wrapped detail and a single importer
 * line shortened in the middle. Both sizeHint and paint take their geometry from layout, so a row
 * gets the height its text needs as long as the viewport and the row are equally wide. Nothing is
 * kept between calls; the wrapped texts are laid out anew for measuring and for drawing.
 */
#include "sidebar/DiagnosticCardDelegate.h"

#include "widgets/AppStyle.h"
#include "sidebar/DiagnosticListModel.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace lanternmoth {
namespace {

constexpr int padding = 8;
// The gap between the three texts, not between the lines of one wrapped text.
constexpr int lineSpacing = 2;
constexpr double cornerRadius = 8;
/// Lays `text` out in lines of at most `width`, breaking between words where it can and inside
/// a word (a long import path) where it must; returns the height the lines take.
int layOut(QTextLayout& layout, int width) {
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Lines advance by the font's height, and the same sum is returned, so measured and drawn text
    // agree.
    const QFontMetrics metrics(layout.font());
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it must be set before the next
        // createLine, which continues where this line ends.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += metrics.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(y));
}

int wrappedHeight(const QString& text, TextStyle style, int width) {
    QTextLayout layout(text, textFont(style));
    return layOut(layout, width);
}

void drawWrapped(QPainter* painter, const QString& text, TextStyle style, const QRect& area) {
    QTextLayout layout(text, textFont(style));
    layOut(layout, area.width());
    layout.draw(painter, area.topLeft());
}

} // namespace

// The rectangles are relative to the card's top left corner. The height covers the card with its
// padding but not the gap below it.
struct DiagnosticCardDelegate::Layout {
    int textWidth;
    QRect title;
    QRect detail;
    QRect importer;
    int height;
};

DiagnosticCardDelegate::DiagnosticCardDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

DiagnosticCardDelegate::Layout DiagnosticCardDelegate::layout(int width, const QModelIndex& index) const {
    // At least 40, so a very narrow view still gets a usable wrapping width: a width of 50 would
    // leave 34.
    const int textWidth = std::max(40, width - 2 * padding);
    const QFontMetrics caption2(textFont(TextStyle::caption2));
    Layout l{textWidth, {}, {}, {}, 0};
    l.title = QRect(padding, padding, textWidth,
                    wrappedHeight(index.data(DiagnosticListModel::TitleRole).toString(), TextStyle::caption, textWidth));
    // QRect::bottom() is the last row inside, hence the + 1. A title 30 high starts at 8 and has
    // its bottom at 37, so the detail starts at 40.
    l.detail = QRect(padding, l.title.bottom() + 1 + lineSpacing, textWidth,
                     wrappedHeight(index.data(DiagnosticListModel::DetailRole).toString(), TextStyle::caption2, textWidth));
    l.importer = QRect(padding, l.detail.bottom() + 1 + lineSpacing, textWidth, caption2.height());
    l.height = l.importer.bottom() + 1 + padding;
    return l;
}

QSize DiagnosticCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int width = view_->viewport()->width();
    // The extra cardSpacing makes the row taller than its card; paint leaves that strip unfilled,
    // which separates the cards.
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
    // Moves the origin to the card's corner, which the rectangles from layout are measured from.
    painter->translate(card.topLeft());

    QColor secondary = secondaryColor(palette);
    painter->setPen(palette.color(QPalette::Text));
    drawWrapped(painter, index.data(DiagnosticListModel::TitleRole).toString(), TextStyle::caption, l.title);
    painter->setPen(secondary);
    drawWrapped(painter, index.data(DiagnosticListModel::DetailRole).toString(), TextStyle::caption2, l.detail);
    painter->setFont(textFont(TextStyle::caption2));
    // Faded only after the detail is drawn, so the importer alone is fainter.
    secondary.setAlphaF(secondary.alphaF() * 0.8f);
    painter->setPen(secondary);
    // Elided, not wrapped, because layout reserves exactly one line for it.
    painter->drawText(l.importer, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(DiagnosticListModel::ImporterRole).toString(),
                                                        Qt::ElideMiddle, l.textWidth));
    painter->restore();
}

} // namespace lanternmoth
