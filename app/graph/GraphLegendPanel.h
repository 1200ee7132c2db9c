#pragma once
// The panel in the graph's top-left corner while a project is ready: the selected id, the
// colour and shape legend, and the graph's search field once Ctrl+F has opened it.

#include <QWidget>

class QLineEdit;

namespace lanternmoth {

class GraphLegendPanel : public QWidget {
    Q_OBJECT
public:
    explicit GraphLegendPanel(QWidget* parent = nullptr);

    /// The first line: the selected id, or "Select a symbol".
    void setTitle(const QString& title);
    void setSearchVisible(bool visible);
    QLineEdit* searchField() const { return searchField_; }
    /// Sizes the panel for a graph area of `areaWidth` and puts it 12 points from the corner.
    void place(int areaWidth);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Metrics;
    Metrics metrics() const;

    QString title_;
    int areaWidth_ = 0;
    QLineEdit* searchField_ = nullptr;
};

} // namespace lanternmoth
