#pragma once
// A labelled row of adjoining toggle segments, one per choice, standing in for a segmented
// control. It can show no segment at all, for a value that none of them stands for.

#include <QString>
#include <QWidget>

#include <vector>

class QAbstractButton;
class QButtonGroup;

namespace lanternmoth {

class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString title;
        QString tag;
    };
    SegmentedPicker(const QString& label, std::vector<Item> items, QWidget* parent = nullptr);

    /// Marks the segment carrying `tag`; a tag no segment carries marks none.
    void setCurrentTag(const QString& tag);
    /// The marked segment's tag; empty while none is marked.
    QString currentTag() const;
    QAbstractButton* segment(const QString& tag) const;

signals:
    /// A segment was clicked, the marked one included.
    void tagChosen(const QString& tag);

private:
    std::vector<Item> items_;
    QButtonGroup* group_;
};

} // namespace lanternmoth
