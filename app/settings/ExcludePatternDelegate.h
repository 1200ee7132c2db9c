#pragma once
// One exclude pattern's row: the pattern, then a trash mark at the trailing end that removes
// it when clicked.

#include <QStyledItemDelegate>

namespace lanternmoth {

class ExcludePatternDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// Where the trash mark of the row at `row` is drawn and takes clicks.
    static QRect trashRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    /// A click on the row's trash mark.
    void removeRequested(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace lanternmoth
