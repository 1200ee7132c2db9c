/*
 * Turns the store's optional progress record into display figures in a function that touches no
 * widget, then shows those figures on a bar and two labels. The panel keeps no progress of its
 * own: each change signal makes it read the store again and recompute everything. The constructor
 * does the same once, so the labels are filled before the first signal.
 */
#include "window/ScanProgressPanel.h"

#include "store/ProjectStore.h"
#include "widgets/SecondaryLabel.h"
#include "widgets/VisibleText.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lanternmoth {
namespace {

// QProgressBar counts in int while the file counts are 64-bit, so the bar runs in thousandths of
// the whole instead of in files.
constexpr int barScale = 1000;
constexpr int maxPathWidth = 420;

QString phaseWord(ScanPhase phase) {
    return QString::fromUtf8(toWord(phase).data(), static_cast<qsizetype>(toWord(phase).size()))
        .replace(QLatin1Char('_'), QLatin1Char(' '));
}

} // namespace

// Without a progress record the defaults stand, giving an empty bar and "working  0/1".
ProgressFigures progressFigures(const std::optional<ScanProgress>& progress) {
    ProgressFigures figures;
    QString word = QStringLiteral("working");
    if (progress) {
        // A total of 0 becomes 1, which keeps the division below defined. Capping the done count
        // at the total means 45 of 40 shows as 40/40 and the fraction stays at or below 1.
        figures.total = std::max<std::int64_t>(progress->total, 1);
        figures.done = std::min(progress->processed, figures.total);
        word = phaseWord(progress->phase);
        if (progress->currentPath)
            figures.path = withVisibleControls(QString::fromStdString(*progress->currentPath));
    }
    figures.fraction = static_cast<double>(figures.done) / static_cast<double>(figures.total);
    figures.phaseLine = QStringLiteral("%1  %2/%3").arg(word).arg(figures.done).arg(figures.total);
    return figures;
}

ScanProgressPanel::ScanProgressPanel(ProjectStore& store, QWidget* parent)
    : RoundedPanel(12, Material::regular, parent), store_(store) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    auto* title = new QLabel(QStringLiteral("Indexing\u2026"), this);
    title->setFont(textFont(TextStyle::headline));
    bar_ = new QProgressBar(this);
    bar_->setRange(0, barScale);
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(320);
    phase_ = new SecondaryLabel(TextStyle::caption, this);
    path_ = new SecondaryLabel(TextStyle::caption2, this);
    path_->setMaximumWidth(maxPathWidth);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, [this] { store_.cancelScan(); });

    layout->addWidget(title);
    layout->addWidget(bar_);
    layout->addWidget(phase_);
    layout->addWidget(path_);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);

    connect(&store_, &ProjectStore::scanProgressChanged, this, &ScanProgressPanel::refresh);
    refresh();
}

void ScanProgressPanel::refresh() {
    const ProgressFigures figures = progressFigures(store_.scanProgress());
    // The cast cuts off the remainder: 10 of 40 gives 250, and 1999 of 2000 gives 999, so the bar
    // is not yet full with one file left.
    bar_->setValue(static_cast<int>(figures.fraction * barScale));
    phase_->setText(figures.phaseLine);
    path_->setVisible(!figures.path.isEmpty());
    // Cutting in the middle keeps both the start of the path and the file name readable; the
    // tooltip carries the whole path.
    path_->setText(QFontMetrics(path_->font()).elidedText(figures.path, Qt::ElideMiddle, maxPathWidth));
    path_->setToolTip(figures.path);
}

} // namespace lanternmoth
