/*
 * Shows the store's scan message under a fixed title, with a button that resets the store. The
 * text is read afresh on every change of the scan state, so the panel keeps no copy that could go
 * stale. The store must outlive the panel, which holds a reference to it.
 */
#include "ScanFailurePanel.h"

#include "ProjectStore.h"
#include "SecondaryLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lanternmoth {

ScanFailurePanel::ScanFailurePanel(ProjectStore& store, QWidget* parent)
    : RoundedPanel(12, Material::regular, parent), store_(store) {
    setMaximumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* title = new QLabel(QStringLiteral("Scan failed"), this);
    title->setFont(textFont(TextStyle::headline));
    title->setAlignment(Qt::AlignHCenter);
    message_ = new SecondaryLabel(TextStyle::callout, this);
    message_->setAlignment(Qt::AlignHCenter);
    // With the maximum width of 420 and margins of 20, a line has at most 380 to fill before it
    // wraps.
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    connect(reset, &QPushButton::clicked, this, [this] { store_.reset(); });

    layout->addWidget(title);
    layout->addWidget(message_);
    layout->addWidget(reset, 0, Qt::AlignHCenter);

    connect(&store_, &ProjectStore::scanStateChanged, this, &ScanFailurePanel::refresh);
    // The panel may be created after the scan state was set, so the first text cannot wait for a
    // signal.
    refresh();
}

void ScanFailurePanel::refresh() { message_->setText(store_.scanState().message); }

} // namespace lanternmoth
