#include "sidebar/SymbolListView.h"

#include <QHeaderView>

namespace lanternmoth {

SymbolListView::SymbolListView(QWidget* parent) : QTableView(parent) {
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the list, as it leaves any list.
    setTabKeyNavigation(false);
}

void SymbolListView::setRowHeight(int height) {
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

void SymbolListView::initViewItemOption(QStyleOptionViewItem* option) const {
    QTableView::initViewItemOption(option);
    // A selected row draws its own light wash; a table fills the full highlight under it first,
    // which a list does not.
    option->showDecorationSelected = false;
}

QModelIndex SymbolListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Home and End go to the first and last row, as in a list; a table keeps them for the
    // columns of one row, of which this view has only one.
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
}

} // namespace lanternmoth
