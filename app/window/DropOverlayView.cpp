/*
 * Draws the card that invites a folder drop and fills its grid with one chip for each recent
 * project. The store holds the list: showing the card asks the store to refresh it, and the
 * store's change signal leads to rebuildChips(), which discards the old chips and makes new ones.
 * A click on a chip hands its path back to the store to scan. The column count follows the card's
 * width, so a resize rebuilds the grid only when that count changes. Drag state touches nothing
 * but the painting.
 */
#include "window/DropOverlayView.h"

#include "widgets/AppStyle.h"
#include "store/ProjectStore.h"
#include "widgets/SecondaryLabel.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace lanternmoth {
namespace {

constexpr int cardPadding = 24;
constexpr int cardMaxWidth = 520;
constexpr double cornerRadius = 16;
constexpr int chipMinWidth = 140;
constexpr int chipSpacing = 8;

/// A recent project: its folder name on a thin capsule; the full path as tooltip.
class RecentChip : public QAbstractButton {
public:
    RecentChip(const QString& path, QWidget* parent) : QAbstractButton(parent) {
        const QString name = QFileInfo(path).fileName();
        // fileName() is empty for a path that ends in a slash, such as "/", so the whole path
        // stands in and the chip is never blank.
        setText(name.isEmpty() ? path : name);
        setToolTip(path);
        setFont(textFont(TextStyle::caption));
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(chipMinWidth);
    }
    QSize sizeHint() const override {
        // The 12 matches the insets of 6 above and below the text in paintEvent(); change them
        // together or the label gets clipped.
        return {chipMinWidth, fontMetrics().height() + 12};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // darker() takes a percentage where 100 changes nothing, so the fill deepens from 103 at
        // rest to 107 under the mouse and 115 when pressed. Pressed is tested first because the
        // mouse is usually over the chip then too.
        QColor fill = materialColor(palette(), Material::thin).darker(isDown() ? 115 : underMouse() ? 107 : 103);
        painter.setBrush(fill);
        painter.setPen(QPen(secondaryColor(palette()), 0.5));
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect textRect = rect().adjusted(10, 6, -10, -6);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, textRect.width()));
    }
};

} // namespace

// Columns need n * 140 + (n - 1) * 8; adding one more gap to the width makes that a plain multiple
// of 148. A card 520 wide has 472 inside its padding, and (472 + 8) / 148 gives 3; an inner width
// of 435 gives 2. The floor of one also covers widths smaller than a chip, and rebuildChips()
// divides by the result.
int DropOverlayView::chipColumns(int width) {
    return std::max(1, (width + chipSpacing) / (chipMinWidth + chipSpacing));
}

DropOverlayView::DropOverlayView(ProjectStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setMaximumWidth(cardMaxWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(12);

    auto* headline = new QLabel(QStringLiteral("Drop a project folder to scan"), this);
    headline->setFont(textFont(TextStyle::headline));
    headline->setAlignment(Qt::AlignHCenter);
    auto* stance = new SecondaryLabel(TextStyle::callout, this);
    stance->setText(QStringLiteral("No cloud. No permissions prompts. Deterministic indexing."));
    stance->setAlignment(Qt::AlignHCenter);
    layout->addWidget(headline);
    layout->addWidget(stance);

    // Heading and grid share this parent so that one setVisible() call removes both when there are
    // no recent projects.
    recentSection_ = new QWidget(this);
    auto* section = new QVBoxLayout(recentSection_);
    section->setContentsMargins(0, 6, 0, 0);
    section->setSpacing(8);
    auto* heading = new SecondaryLabel(TextStyle::subheadline, recentSection_);
    QFont semibold = heading->font();
    semibold.setWeight(QFont::DemiBold);
    heading->setFont(semibold);
    heading->setText(QStringLiteral("Recent projects"));
    section->addWidget(heading);
    chips_ = new QGridLayout();
    chips_->setHorizontalSpacing(chipSpacing);
    chips_->setVerticalSpacing(chipSpacing);
    section->addLayout(chips_);
    layout->addWidget(recentSection_);

    connect(&store_, &ProjectStore::recentProjectsChanged, this, &DropOverlayView::rebuildChips);
    // Comes last because it uses recentSection_ and chips_, which must exist by then.
    rebuildChips();
}

QSize DropOverlayView::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    // The layout's own hint reflects the columns the grid has now, so a card that once shrank to
    // one column would keep asking for a narrow width. Asking for the maximum breaks that circle.
    if (!store_.recentProjects().isEmpty())
        hint.setWidth(cardMaxWidth);
    return hint;
}

void DropOverlayView::setTargeted(bool targeted) {
    if (targeted == targeted_)
        return;
    targeted_ = targeted;
    update();
}

void DropOverlayView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each time the card appears the list is read again: a scan elsewhere may have changed it.
    store_.refreshRecents();
}

void DropOverlayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Compares column counts, not widths: inner widths of 436 and 472 both hold three columns, so
    // the chips, and any focus on them, survive such a resize.
    if (chipColumns(width() - 2 * cardPadding) != chipColumns_)
        rebuildChips();
}

void DropOverlayView::rebuildChips() {
    // A deleted widget takes the keyboard focus with it, so a focused chip hands it on by hand.
    int focusedChip = -1;
    // Remembers the position, not the widget, since the widget is about to be deleted. Grid items
    // keep the order they were added in, so the index is also the place in the list.
    for (int i = 0; i < chips_->count(); ++i)
        if (chips_->itemAt(i)->widget()->hasFocus())
            focusedChip = i;
    // takeAt() returns null once the grid is empty, which ends the loop. A layout item does not
    // own its widget, so both are deleted.
    while (QLayoutItem* item = chips_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList& recents = store_.recentProjects();
    recentSection_->setVisible(!recents.isEmpty());
    chipColumns_ = chipColumns(width() - 2 * cardPadding);
    for (qsizetype i = 0; i < recents.size(); ++i) {
        auto* chip = new RecentChip(recents[i], recentSection_);
        // The click comes long after this function has returned, so the handler captures its own
        // copy of the path.
        const QString path = recents[i];
        connect(chip, &QAbstractButton::clicked, this, [this, path] { store_.scan(path); });
        // Fills row by row: with three columns, index 4 lands in row 1, column 1.
        chips_->addWidget(chip, static_cast<int>(i) / chipColumns_, static_cast<int>(i) % chipColumns_);
    }
    for (int c = 0; c < chipColumns_; ++c)
        chips_->setColumnStretch(c, 1);
    // Still -1 when no chip had the focus; it is then left wherever it is.
    if (focusedChip < 0)
        return;
    // The chip now at the old position takes the focus, or the last one if the list got shorter:
    // position 4 with three chips left becomes 2.
    if (chips_->count() > 0) {
        // The layout shows new chips only on the next turn, and a hidden widget takes no focus.
        QWidget* chip = chips_->itemAt(std::min(focusedChip, chips_->count() - 1))->widget();
        chip->show();
        chip->setFocus(Qt::OtherFocusReason);
    } else
        emit focusedChipRemoved();
}

void DropOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is stroked inside the card's edge: inset by half the line width.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.fillPath(path, materialColor(palette(), targeted_ ? Material::thick : Material::regular));
    QColor border = targeted_ ? accentColor(palette()) : secondaryColor(palette());
    if (!targeted_)
        border.setAlphaF(0.4f);
    QPen pen(border, 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // With the pen 2 wide, the pattern of 4 and 3 gives dashes of 8 and gaps of 6. A new pen width
    // needs new divisors.
    pen.setDashPattern({8.0 / 2, 6.0 / 2}); // Qt measures dashes in line widths
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawPath(path);
}

} // namespace lanternmoth
