#pragma once
// The symbol list's rows: one per id, in ascending order, with the symbol's kind word. The
// rows are replaced as a whole whenever the filters give a new set.

#include "sidebar/SymbolListFilter.h"

#include <QAbstractListModel>

#include <optional>
#include <string>

namespace lanternmoth {

class SymbolListModel : public QAbstractListModel {
public:
    enum Role { KindWordRole = Qt::UserRole + 1 };

    explicit SymbolListModel(QObject* parent = nullptr);

    void setRows(const SymbolListRowSet& rows);
    const std::string& idAt(int row) const { return (*rows_.ids)[static_cast<std::size_t>(row)]; }
    /// The row showing `id`; nothing when it is not listed.
    std::optional<int> rowOf(const std::string& id) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    SymbolListRowSet rows_;
};

} // namespace lanternmoth
