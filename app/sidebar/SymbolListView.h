#pragma once
// The view of the symbol list: one column of rows of one height. It is a table view because a
// table takes its rows' places from a header of fixed-size sections; a list view lays out
// every row anew after each change of the rows, about 25 ms at 400,000 of them and 45 ms at
// 800,000, on the GUI thread.

#include <QTableView>

namespace lanternmoth {

class SymbolListView : public QTableView {
public:
    explicit SymbolListView(QWidget* parent = nullptr);

    /// Every row is `height` points tall.
    void setRowHeight(int height);

protected:
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

} // namespace lanternmoth
