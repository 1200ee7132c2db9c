#include "PreferencesView.h"

#include "PreferencesManager.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lanternmoth {

// A stand-in until the tabs are built: it shows which tab would open.
PreferencesView::PreferencesView(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Tab: ") + PreferencesManager::text(SettingsKey::preferencesSelectedTab), this));
    resize(480, 320);
}

} // namespace lanternmoth
