#pragma once
// Paints one row of the symbol list: the kind word in its column, a dot and the id, both in
// the row's colour, the id elided in the middle.

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>
#include <string>

namespace lanternmoth {

class SymbolRowDelegate : public QStyledItemDelegate {
public:
    /// The row colour of an id, given the colour of ordinary text.
    using ColorFor = std::function<QColor(const std::string& id, const QColor& primary)>;
    SymbolRowDelegate(ColorFor colorFor, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kindColumnWidth = 78;
    static constexpr int spacing = 8;
    static constexpr int dotSize = 8;

private:
    ColorFor colorFor_;
};

} // namespace lanternmoth
