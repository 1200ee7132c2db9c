#include "sidebar/SymbolListModel.h"

#include "Support/BackgroundDisposal.h"
#include "widgets/VisibleText.h"

#include <algorithm>
#include <utility>

namespace lanternmoth {

SymbolListModel::SymbolListModel(QObject* parent)
    : QAbstractListModel(parent), rows_{nullptr, std::make_shared<const std::vector<std::string>>()} {}

void SymbolListModel::setRows(const SymbolListRowSet& rows) {
    beginResetModel();
    SymbolListRowSet old = std::exchange(rows_, rows);
    endResetModel();
    // Filtered rows hold copies of their ids, hundreds of thousands in a large model: the last
    // reference to them goes on the disposal thread, not between two frames.
    disposeInBackground([old = std::move(old)] {});
}

std::optional<int> SymbolListModel::rowOf(const std::string& id) const {
    // The rows keep the ascending order of the ids they were filtered from.
    const auto& ids = *rows_.ids;
    const auto it = std::lower_bound(ids.begin(), ids.end(), id);
    if (it == ids.end() || *it != id)
        return std::nullopt;
    return static_cast<int>(it - ids.begin());
}

int SymbolListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.ids->size());
}

QVariant SymbolListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::string& id = idAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return withVisibleControls(QString::fromStdString(id));
    case KindWordRole: {
        const auto it = rows_.model->symbols.find(id);
        return it == rows_.model->symbols.end() ? QString() : QString::fromUtf8(toWord(it->second.kind));
    }
    default:
        return {};
    }
}

} // namespace lanternmoth
