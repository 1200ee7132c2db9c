/*
 * Serves a list of patterns to a view as flat, read-only rows.
 */
#include "settings/ExcludePatternListModel.h"

#include "widgets/VisibleText.h"

namespace lanternmoth {

void ExcludePatternListModel::setPatterns(std::vector<std::string> patterns) {
    // A reset makes views drop their selection and current row, so it is avoided when nothing
    // differs.
    if (patterns == patterns_)
        return;
    beginResetModel();
    patterns_ = std::move(patterns);
    endResetModel();
}

int ExcludePatternListModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so any valid parent reports none.
    return parent.isValid() ? 0 : static_cast<int>(patterns_.size());
}

QVariant ExcludePatternListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return withVisibleControls(QString::fromStdString(patternAt(index.row())));
    return {};
}

} // namespace lanternmoth
