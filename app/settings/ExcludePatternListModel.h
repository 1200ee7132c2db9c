#pragma once
// The settings window's exclude patterns, one row each. A settings file may hold any number of
// them, so the rows are only data; the view draws the few on screen.

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace lanternmoth {

class ExcludePatternListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    /// Replaces the rows; the same list again changes nothing.
    void setPatterns(std::vector<std::string> patterns);
    const std::string& patternAt(int row) const { return patterns_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// The pattern with its control characters made visible, and as its tooltip.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::string> patterns_;
};

} // namespace lanternmoth
