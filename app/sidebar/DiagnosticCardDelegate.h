#pragma once
// Paints a diagnostic as a card: a thin rounded panel holding the unresolved import, the
// suggestion (or reason) and the importing file. The first two lines wrap to the list's width.

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace lanternmoth {

class DiagnosticCardDelegate : public QStyledItemDelegate {
public:
    /// `view` is the list the cards fill; its width decides where the lines wrap.
    explicit DiagnosticCardDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// Space below each card, before the next one.
    static constexpr int cardSpacing = 8;

private:
    struct Layout;
    Layout layout(int width, const QModelIndex& index) const;

    QAbstractItemView* view_;
};

} // namespace lanternmoth
