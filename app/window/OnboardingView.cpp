/*
 * Shows a welcome card centred on a dimmed backdrop that fills the view. The constructor builds
 * the card's tips and its button, and placeCard() positions the card whenever the view is resized
 * or shown. The button and the Return and Enter shortcuts all end in the callback given to the
 * constructor. Nothing here hides the view, so dismissing it is up to that callback.
 */
#include "window/OnboardingView.h"

#include "widgets/AppStyle.h"
#include "widgets/SecondaryLabel.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace lanternmoth {
namespace {

constexpr int cardPadding = 18;
constexpr int cardMaxWidth = 520;
constexpr int outerPadding = 20;
constexpr double cornerRadius = 14;

/// The card's panel: the regular material with a faint border inside its rounded edge.
class CardPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(bounds, cornerRadius, cornerRadius);
        QColor fill = materialColor(palette(), Material::regular);
        fill.setAlphaF(std::max(fill.alphaF(), 0.96f)); // the dimmed window must not show through the text
        painter.fillPath(path, fill);
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.08f);
        painter.setPen(QPen(border, 1));
        painter.drawPath(path);
    }
};

QWidget* tipRow(const QString& title, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* glyph = new SecondaryLabel(TextStyle::body, row);
    glyph->setText(QStringLiteral("\u2726"));
    // The fixed width starts the text of each row at the same x, whatever the glyph's own width in
    // the current font.
    glyph->setFixedWidth(18);
    glyph->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    glyph->setContentsMargins(0, 1, 0, 0);
    auto* text = new QLabel(row);
    text->setTextFormat(Qt::PlainText);
    text->setFont(textFont(TextStyle::body));
    text->setText(title);
    // Wrapping makes the row's height depend on its width, which is why placeCard() asks the card
    // for heightForWidth().
    text->setWordWrap(true);
    layout->addWidget(glyph, 0, Qt::AlignTop);
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

} // namespace

const QStringList& OnboardingView::tips() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList list{
        QStringLiteral("Click any symbol to see its blast radius"),
        QStringLiteral("Red = selected, Orange = direct impact, Yellow = 2nd level, Green = 3rd level"),
        QStringLiteral("Use Ctrl+F to search, Ctrl+O to open your project"),
        QStringLiteral("Check the Diagnostics panel for unresolved imports"),
    };
    return list;
}

// The button is created with card_ as its parent, so card_ has to be initialised first; members
// follow their declaration order, not the order written here. `onGotIt` must hold a function,
// since calling an empty one throws.
OnboardingView::OnboardingView(std::function<void()> onGotIt, QWidget* parent)
    : QWidget(parent), card_(new CardPanel(this)), gotIt_(new QPushButton(QStringLiteral("Got it"), card_)) {
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(14);

    auto* title = new QLabel(QStringLiteral("Welcome to Lanternmoth"), card_);
    QFont titleFont = textFont(TextStyle::title);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto* tipsLayout = new QVBoxLayout;
    tipsLayout->setSpacing(10);
    for (const QString& tip : tips())
        tipsLayout->addWidget(tipRow(tip, card_));
    layout->addLayout(tipsLayout);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    gotIt_->setDefault(true);
    buttons->addWidget(gotIt_);
    layout->addLayout(buttons);
    connect(gotIt_, &QPushButton::clicked, this, [onGotIt = std::move(onGotIt)] { onGotIt(); });

    // Outside a dialog a default button takes no Return of its own; a shortcut of the window
    // does, and only while the card shows.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, gotIt_, &QPushButton::click);
    }

    auto* shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setColor(QColor(0, 0, 0, 84));
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 8);
    card_->setGraphicsEffect(shadow);
}

// Black at 46 of 255 darkens what lies beneath by about 18 percent. Children paint after their
// parent, so the card itself is not dimmed.
void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 46));
}

void OnboardingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCard();
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeCard();
    // Takes the focus on each show, so that keys go to the card and not to the widget that had
    // them before.
    gotIt_->setFocus();
}

void OnboardingView::placeCard() {
    // Leaves 20 free on both sides: a view 400 wide gets a card of 360 at x = 20, while one 1000
    // wide gets the full 520 at x = 240. Views narrower than 40 give zero, not a negative width.
    const int width = std::min(cardMaxWidth, std::max(0, this->width() - 2 * outerPadding));
    const int wanted = card_->hasHeightForWidth() ? card_->heightForWidth(width) : card_->sizeHint().height();
    // The height has no fixed maximum, only the view's height less the same margins: a view 300
    // high limits the card to 260.
    const int height = std::min(wanted, std::max(0, this->height() - 2 * outerPadding));
    card_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

} // namespace lanternmoth
