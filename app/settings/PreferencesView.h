#pragma once
// The settings window: General, Scanning and Appearance tabs, each control bound to one
// setting. A change is stored at once, so the graph and the main window follow it, and a
// setting changed elsewhere (the store choosing the Scanning tab) shows at once too.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QSlider;
class QTabWidget;

namespace lanternmoth {

class ExcludePatternListModel;
class SegmentedPicker;
class Stepper;

/// The stored default depth brought into 1 to 12.
std::int64_t clampedDepth(std::int64_t depth);
/// "Edge opacity: 0.55": the stored value as it is, with two decimals.
QString edgeOpacityLabel(double opacity);

class PreferencesView : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesView(QWidget* parent = nullptr);

private:
    QWidget* buildGeneralTab();
    QWidget* buildScanningTab();
    QWidget* buildAppearanceTab();
    /// Shows the stored value of `key` in its control.
    void refresh(const QString& key);
    void refreshAll();
    void refreshExcludeList();
    void refreshLanguages();
    void addExclude();
    /// Removes the pattern of the exclude list's row `index` once the event that asked is over.
    void removeExcludeLater(const QModelIndex& index);

    QTabWidget* tabs_ = nullptr;
    Stepper* depth_ = nullptr;
    QComboBox* exportFormat_ = nullptr;
    QCheckBox* showOnboarding_ = nullptr;
    QLineEdit* newExclude_ = nullptr;
    QPushButton* addExclude_ = nullptr;
    QListView* excludeList_ = nullptr;
    ExcludePatternListModel* excludeModel_ = nullptr;
    std::vector<QCheckBox*> languages_;
    SegmentedPicker* nodeSize_ = nullptr;
    QLabel* opacityLabel_ = nullptr;
    QSlider* opacity_ = nullptr;
    SegmentedPicker* colorScheme_ = nullptr;
};

} // namespace lanternmoth
