/*
 * Measures, places and paints a panel with a title line, a row of coloured dots, a row of node
 * shapes and an optional search field. The geometry comes from metrics(), which the size hint, the
 * placement and the painting each call afresh, so they agree as long as the title, the area width
 * and the field's hidden state are the same. A new title or a change of search visibility places
 * the panel again with the last known area width, then repaints it. The symbol sizes and gaps are
 * written out both in the measuring and in the painting code, so the two must be changed together.
 */
#include "graph/GraphLegendPanel.h"

#include "widgets/AppStyle.h"
#include "graph/NodeStyle.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace lanternmoth {
namespace {

constexpr double padding = 10;
constexpr double cornerMargin = 12;
constexpr double searchWidth = 320;

struct DotEntry {
    const char* label;
    QColor color;
};

// The table is built on the first call and kept, so the returned reference stays valid for later
// callers.
const std::array<DotEntry, 5>& dotEntries() {
    static const std::array<DotEntry, 5> entries{{{"Selected", NamedColor::red},
                                                  {"L1", NamedColor::orange},
                                                  {"L2", NamedColor::yellow},
                                                  {"L3", NamedColor::green},
                                                  {"Downstream", NamedColor::blue}}};
    return entries;
}

struct GlyphEntry {
    const char* label;
    SymbolKind kind;
};

constexpr std::array<GlyphEntry, 4> glyphEntries{{{"Function", SymbolKind::function},
                                                  {"Component", SymbolKind::component},
                                                  {"Method", SymbolKind::method},
                                                  {"Class", SymbolKind::classType}}};

// Mirrors the x steps of the dot loop in paintEvent(): 8 for the dot, 4 before the label, 10
// between entries. Five entries give 5 * 12 + 4 * 10 = 100 points besides the text. The table must
// not be empty, as the unsigned size() - 1 would wrap.
double dotRowWidth(const QFontMetricsF& fm) {
    double width = 0;
    for (const DotEntry& entry : dotEntries())
        width += 8 + 4 + fm.horizontalAdvance(QLatin1String(entry.label));
    return width + 10 * (dotEntries().size() - 1);
}

// The same sum for the shapes, with a 10-point shape, 5 before the label and 12 between entries: 4
// * 15 + 3 * 12 = 96 points besides the text.
double glyphRowWidth(const QFontMetricsF& fm) {
    double width = 0;
    for (const GlyphEntry& entry : glyphEntries)
        width += 10 + 5 + fm.horizontalAdvance(QLatin1String(entry.label));
    return width + 12 * (glyphEntries.size() - 1);
}

} // namespace

struct GraphLegendPanel::Metrics {
    double titleWidth = 0;
    double titleHeight = 0;
    double rowHeight = 0;
    double glyphRowHeight = 0;
    double contentWidth = 0;
    double searchTop = 0;
    QSizeF size;
};

GraphLegendPanel::GraphLegendPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    searchField_ = new QLineEdit(this);
    searchField_->setPlaceholderText(QStringLiteral("Search graph\u2026"));
    searchField_->setFixedWidth(static_cast<int>(searchWidth));
    searchField_->hide();
}

void GraphLegendPanel::setTitle(const QString& title) {
    if (title == title_)
        return;
    title_ = title;
    // Before the first place() call the width is 0, and metrics() then falls back to the width of
    // the rows or the search field.
    place(areaWidth_);
    update();
}

void GraphLegendPanel::setSearchVisible(bool visible) {
    searchField_->setVisible(visible);
    place(areaWidth_);
    update();
}

GraphLegendPanel::Metrics GraphLegendPanel::metrics() const {
    const QFontMetricsF caption(textFont(TextStyle::caption));
    const QFontMetricsF caption2(textFont(TextStyle::caption2));
    Metrics m;
    const double rowsWidth = std::max(dotRowWidth(caption2), glyphRowWidth(caption2));
    double widest = rowsWidth;
    // isHidden() reads the field's own flag. isVisible() would also be false while the panel
    // itself is not shown, and the field would then be left out of the size.
    if (!searchField_->isHidden())
        widest = std::max(widest, searchWidth);
    // The id is shown whole when the graph area leaves room for it, else cut in the middle.
    const double room = std::max(widest, areaWidth_ - 2 * cornerMargin - 2 * padding);
    // In an area 800 wide the room is 800 - 24 - 20 = 756, so a longer title is cut there and the
    // panel becomes 776 wide, leaving 12 points on the right as well. In a narrow area the rows
    // and the field keep their full width.
    m.titleWidth = std::min(caption.horizontalAdvance(title_), room);
    m.titleHeight = caption.height();
    // A small font must not make the row lower than the 8-point dot; the shape row has the same
    // guard with 10.
    m.rowHeight = std::max(8.0, caption2.height());
    m.glyphRowHeight = std::max(10.0, caption2.height());
    m.contentWidth = std::max(widest, m.titleWidth);
    double height = m.titleHeight + 6 + m.rowHeight + 6 + m.glyphRowHeight;
    // Set even while the field is hidden, because place() moves the field either way. The 8-point
    // gap is counted again in the height below.
    m.searchTop = padding + height + 8;
    if (!searchField_->isHidden())
        height += 8 + searchField_->sizeHint().height();
    m.size = QSizeF(m.contentWidth + 2 * padding, height + 2 * padding);
    return m;
}

QSize GraphLegendPanel::sizeHint() const {
    const QSizeF size = metrics().size;
    // Rounded up, since cutting 200.2 down to 200 would take a sliver off the content.
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void GraphLegendPanel::place(int areaWidth) {
    // Must be stored before metrics() and sizeHint() run, as both depend on it for the title's
    // room.
    areaWidth_ = areaWidth;
    const Metrics m = metrics();
    setGeometry(static_cast<int>(cornerMargin), static_cast<int>(cornerMargin), sizeHint().width(),
                sizeHint().height());
    searchField_->move(static_cast<int>(padding), static_cast<int>(m.searchTop));
}

void GraphLegendPanel::paintEvent(QPaintEvent*) {
    const Metrics m = metrics();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(materialEdgeColor(palette()), 1));
    p.setBrush(materialColor(palette(), Material::regular));
    // A pen one point wide is centred on its path, so the half-point inset keeps the whole outline
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QColor secondary = secondaryColor(palette());
    const QFont caption = textFont(TextStyle::caption);
    const QFont caption2 = textFont(TextStyle::caption2);
    const QFontMetricsF fm2(caption2);
    double y = padding;
    p.setPen(secondary);
    p.setFont(caption);
    // A title that fits is returned unchanged. The extra point in the rectangle below allows for
    // rounding in the text measurement.
    const QString title = QFontMetricsF(caption).elidedText(title_, Qt::ElideMiddle, m.titleWidth);
    p.drawText(QRectF(padding, y, m.titleWidth + 1, m.titleHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               title);
    y += m.titleHeight + 6;

    p.setFont(caption2);
    double x = padding;
    for (const DotEntry& entry : dotEntries()) {
        p.setPen(Qt::NoPen);
        p.setBrush(entry.color);
        // Centres the dot in the row: a row 14 high leaves 3 points above and below.
        p.drawEllipse(QRectF(x, y + (m.rowHeight - 8) / 2, 8, 8));
        x += 8 + 4;
        const QString label = QLatin1String(entry.label);
        p.setPen(secondary);
        p.drawText(QRectF(x, y, fm2.horizontalAdvance(label) + 1, m.rowHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
        x += fm2.horizontalAdvance(label) + 10;
    }
    y += m.rowHeight + 6;

    x = padding;
    for (const GlyphEntry& entry : glyphEntries) {
        p.setPen(Qt::NoPen);
        // The shapes share one colour, so that only their outline tells the kinds apart.
        p.setBrush(secondary);
        p.drawPath(nodePath(entry.kind, QRectF(x, y + (m.glyphRowHeight - 10) / 2, 10, 10)));
        x += 10 + 5;
        const QString label = QLatin1String(entry.label);
        p.setPen(secondary);
        p.drawText(QRectF(x, y, fm2.horizontalAdvance(label) + 1, m.glyphRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   label);
        x += fm2.horizontalAdvance(label) + 12;
    }
}

} // namespace lanternmoth
