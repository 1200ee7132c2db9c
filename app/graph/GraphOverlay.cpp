/*
 * Draws node names and a hover tooltip with QPainter, at positions taken from the scene, the looks
 * and the animations. paint() first asks whether an unselected node of the present size carries a
 * label; if so it goes through all nodes, otherwise it tries just the selected one. The tooltip is
 * painted last and so covers the labels. GraphOverlay holds references to its three sources, which
 * must outlive it.
 */
#include "graph/GraphOverlay.h"

#include "graph/GraphAnimations.h"
#include "graph/GraphScene.h"
#include "graph/NodeLooks.h"
#include "graph/NodeStyle.h"
#include "widgets/AppStyle.h"
#include "widgets/SymbolText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace lanternmoth {
namespace {

/// The widest a tooltip text runs: the tooltip is kept 140 points from the view's sides, so
/// anything wider than twice that would leave the view.
constexpr double tooltipTextLimit = 260;

QFont insideLabelFont() {
    QFont font = textFont(TextStyle::caption);
    // Replaces the caption's own size, so text inside a shape is 10 pixels whatever size the
    // caption style has.
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont tooltipTitleFont() {
    QFont font = textFont(TextStyle::caption);
    font.setWeight(QFont::DemiBold);
    return font;
}

QColor whiteAt(double opacity) {
    QColor white(Qt::white);
    white.setAlphaF(static_cast<float>(opacity));
    return white;
}

} // namespace

// Uses the font that paintBelowLabel() draws with; the two must stay the same, or the frame no
// longer fits the text.
double belowLabelHeight() { return QFontMetricsF(textFont(TextStyle::caption2)).height(); }

// A label 14 high gives (4 + 14) * 0.5 = 9. Raised by that much, the shape and its label together
// are centred on the node's point.
double belowLabelLift() { return (4.0 + belowLabelHeight()) * 0.5; }

void paintInsideLabel(QPainter& painter, QPointF shapeCenter, double size, const QString& name) {
    const QFont font = insideLabelFont();
    const QFontMetricsF fm(font);
    const double width = insideLabelWidth(size);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(shapeCenter.x() - width / 2, shapeCenter.y() - fm.height() / 2, width, fm.height()),
                     Qt::AlignCenter | Qt::TextSingleLine, fm.elidedText(name, Qt::ElideMiddle, width));
}

QRectF belowLabelRect(QPointF shapeCenter, double size) {
    const double width = belowLabelWidth(size);
    // For a shape of size 20 centred at y = 100, the label's top is at 100 + 10 + 4 = 114.
    return {shapeCenter.x() - width / 2, shapeCenter.y() + size / 2 + 4, width, belowLabelHeight()};
}

void paintBelowLabel(QPainter& painter, QPointF shapeCenter, double size, const QString& name, const QColor& secondary) {
    const QFont font = textFont(TextStyle::caption2);
    const QRectF frame = belowLabelRect(shapeCenter, size);
    painter.setFont(font);
    painter.setPen(secondary);
    painter.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(name, Qt::ElideMiddle, frame.width()));
}

void paintLabelGlyphsUnseen(QPainter& painter) {
    // The ellipsis is included because elidedText() puts it into names that are cut.
    static const QString glyphs = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$.\u2026");
    painter.save();
    painter.setPen(QColor(0, 0, 0, 0));
    for (const QFont& font : {insideLabelFont(), textFont(TextStyle::caption2)}) {
        painter.setFont(font);
        // drawText() takes the baseline here, so y = 0 would put most of each glyph above the
        // view; the ascent brings them inside.
        painter.drawText(QPointF(0, QFontMetricsF(font).ascent()), glyphs);
    }
    painter.restore();
}

void paintTooltip(QPainter& painter, QPointF center, const TooltipText& text, double opacity) {
    const QFont titleFont = tooltipTitleFont();
    const QFont smallFont = textFont(TextStyle::caption2);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF smallMetrics(smallFont);
    // The widest of the three lines sets the width, up to the limit. With 10 points of padding on
    // each side the block is then at most 280 wide.
    const double textWidth =
        std::min(tooltipTextLimit, std::max({titleMetrics.horizontalAdvance(text.title),
                                             smallMetrics.horizontalAdvance(text.kind),
                                             smallMetrics.horizontalAdvance(text.filePath)}));
    const double height = 8 + titleMetrics.height() + 4 + smallMetrics.height() + 4 + smallMetrics.height() + 8;
    const QRectF block(center.x() - (textWidth + 20) / 2, center.y() - height / 2, textWidth + 20, height);

    painter.save();
    // Multiplies with the alpha of each colour drawn below, so the bubble and its text fade
    // together.
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor background(0, 0, 0, static_cast<int>(0.78 * 255 + 0.5));
    // The bubble leaves the bottom 8 points of the block to the arrow, which overlaps it by one.
    const QRectF bubble(block.left(), block.top(), block.width(), block.height() - 8);
    QPainterPath shape;
    shape.addRoundedRect(bubble, 10, 10);
    // For a block 68 high the bubble ends 60 points down, and the arrow runs from 59 to 67.
    const QRectF arrow(block.center().x() - 8, bubble.bottom() - 1, 16, 8);
    QPainterPath pointer;
    pointer.moveTo(arrow.center().x(), arrow.bottom());
    pointer.lineTo(arrow.right(), arrow.top());
    pointer.lineTo(arrow.left(), arrow.top());
    pointer.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    // Bubble and arrow are joined into one path because the fill is translucent: drawn separately,
    // the strip where they overlap would be darker.
    painter.drawPath(shape.united(pointer));

    double y = block.top() + 8;
    const double x = block.left() + 10;
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(x, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine,
                     titleMetrics.elidedText(text.title, Qt::ElideMiddle, textWidth));
    y += titleMetrics.height() + 4;
    painter.setFont(smallFont);
    painter.setPen(whiteAt(0.8));
    painter.drawText(QRectF(x, y, textWidth, smallMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine, text.kind);
    y += smallMetrics.height() + 4;
    painter.setPen(whiteAt(0.75));
    painter.drawText(QRectF(x, y, textWidth, smallMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine,
                     smallMetrics.elidedText(text.filePath, Qt::ElideMiddle, textWidth));
    painter.restore();
}

GraphOverlay::GraphOverlay(const GraphScene& scene, const NodeLooks& looks, const GraphAnimations& animations)
    : scene_(scene), looks_(looks), animations_(animations) {}

QPointF GraphOverlay::tooltipCenter(QSizeF viewSize) const {
    const std::optional<std::string>& id = animations_.tooltipId();
    if (!id)
        return {};
    const auto index = scene_.indexOf(*id);
    if (!index)
        return {};
    // The target is worked out anew from the node's shown point on each call, so it follows a node
    // that moves. The animations then turn it into the centre to show at present.
    const QPointF target = tooltipPosition(scene_.shown(*index), looks_.radius(*id), viewSize);
    return animations_.tooltipCenter(target);
}

void GraphOverlay::paint(QPainter& painter, QSizeF viewSize, const ProjectIR* model, const QColor& secondary) const {
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Nodes slightly outside the view are kept, as part of their label can still reach in. The
    // margin is larger at the sides because labels are wider than they are high.
    const QRectF visible = QRectF(QPointF(), viewSize).adjusted(-150, -60, 150, 60);
    const auto& selected = looks_.selectedId();
    const int count = static_cast<int>(scene_.nodes().size());
    // Tests the diameter of an ordinary, unselected node once, so that when such nodes show no
    // label the loop over all of them is skipped.
    const bool everyNodeLabelled =
        nodeLabelPlacement(false, 2 * nodeRadius({}, std::nullopt, looks_.sizeFactor())) != NodeLabel::none;
    const auto paintLabel = [&](int index) {
        const std::string& id = scene_.id(index);
        const NodeInstance instance = looks_.instance(index, true);
        if (!visible.contains(instance.center))
            return;
        // An empty selection compares unequal to any id, so no separate check is needed.
        const bool isSelected = selected == id;
        const NodeLabel placement = nodeLabelPlacement(isSelected, instance.size);
        if (placement == NodeLabel::none)
            return;
        const QPointF shape = looks_.shapeOffset(index, instance.size);
        painter.save();
        // Translating before scaling makes the label grow about its node's point. In the reverse
        // order a scale of 1.2 would also move a node from (100, 50) to (120, 60).
        painter.translate(scene_.shown(index));
        painter.scale(instance.scale, instance.scale);
        if (placement == NodeLabel::inside)
            paintInsideLabel(painter, shape, instance.size, symbolShortName(id));
        else
            paintBelowLabel(painter, shape, instance.size, symbolShortName(id), secondary);
        painter.restore();
    };
    if (everyNodeLabelled) {
        for (int i = 0; i < count; ++i)
            paintLabel(i);
    } else if (selected) {
        // The selected id may have no node in the scene, in which case nothing is labelled.
        if (const auto index = scene_.indexOf(*selected))
            paintLabel(*index);
    }

    const std::optional<std::string>& tooltipId = animations_.tooltipId();
    // The index is checked here because tooltipCenter() returns the origin for an id that is not
    // in the scene, and the tooltip would be painted in the corner.
    if (tooltipId && animations_.tooltipOpacity() > 0 && model && scene_.indexOf(*tooltipId)) {
        const auto symbol = model->symbols.find(*tooltipId);
        if (symbol != model->symbols.end())
            paintTooltip(painter, tooltipCenter(viewSize),
                         {symbolShortName(symbol->first), QString::fromUtf8(toWord(symbol->second.kind)),
                          truncateMiddle(symbolFileRelPath(symbol->first), 22)},
                         animations_.tooltipOpacity());
    }
}

} // namespace lanternmoth
