#pragma once
// The settings window.

#include <QWidget>

namespace lanternmoth {

class PreferencesView : public QWidget {
public:
    explicit PreferencesView(QWidget* parent = nullptr);
};

} // namespace lanternmoth
