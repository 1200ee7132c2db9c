/*
 * Builds a column of title, message and button, and keeps the message equal to the store's scan
 * state. The constructor subscribes to state changes and then fills the label once itself, so the
 * text is right before the first signal. The preferred size is computed from the message text, so
 * each refill also has to announce that the size may have changed.
 */
#include "window/ScanFailurePanel.h"

#include "store/ProjectStore.h"
#include "widgets/SecondaryLabel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lanternmoth {
namespace {

constexpr int maxWidth = 420;
constexpr int padding = 20;

} // namespace

ScanFailurePanel::ScanFailurePanel(ProjectStore& store, QWidget* parent)
    : RoundedPanel(12, Material::regular, parent), store_(store) {
    setMaximumWidth(maxWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(12);

    auto* title = new QLabel(QStringLiteral("Scan failed"), this);
    title->setFont(textFont(TextStyle::headline));
    title->setAlignment(Qt::AlignHCenter);
    message_ = new SecondaryLabel(TextStyle::callout, this);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    reset_ = new QPushButton(QStringLiteral("Reset"), this);
    connect(reset_, &QPushButton::clicked, this, [this] { store_.reset(); });

    layout->addWidget(title);
    layout->addWidget(message_);
    layout->addWidget(reset_, 0, Qt::AlignHCenter);

    connect(&store_, &ProjectStore::scanStateChanged, this, &ScanFailurePanel::refresh);
    refresh();
}

QSize ScanFailurePanel::sizeHint() const {
    // A word-wrapped label offers a narrow guess at its width; the panel instead grows with
    // the message's longest line and wraps only past its widest.
    const QFontMetrics metrics(message_->font());
    int textWidth = 0;
    for (const QString& line : message_->text().split(QLatin1Char('\n')))
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line) + 1);
    // A longest line of 200 counts as 201 and asks for 241 with both paddings; one of 500 would
    // ask for 541 and is held at 420, where the label wraps. For a short or empty message the
    // minimum hint takes over, so the title and the button keep their room.
    const int width = std::min(maxWidth, std::max(textWidth + 2 * padding, minimumSizeHint().width()));
    return {width, heightForWidth(width)};
}

void ScanFailurePanel::focusReset() { reset_->setFocus(Qt::OtherFocusReason); }

void ScanFailurePanel::refresh() {
    message_->setText(store_.scanState().message);
    // The width depends on the new text, so a layout around the panel must ask for the size hint
    // again.
    updateGeometry();
}

} // namespace lanternmoth
