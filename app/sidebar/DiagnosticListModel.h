#pragma once
// The sidebar's diagnostics, one card per unresolved import in the model's order.

#include "ImpactGraph.h"

#include <QAbstractListModel>
#include <QString>

#include <memory>

namespace lanternmoth {

/// The three lines of a diagnostic's card.
struct DiagnosticCardText {
    /// "Could not resolve `<import>`".
    QString title;
    /// The suggestion, or the reason's word when there is none.
    QString detail;
    QString importerPath;
};
DiagnosticCardText diagnosticCardText(const ResolutionDiagnostic& diagnostic);

class DiagnosticListModel : public QAbstractListModel {
public:
    enum Role { TitleRole = Qt::UserRole + 1, DetailRole, ImporterRole };

    explicit DiagnosticListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    /// The model whose diagnostics are listed; nothing lists none.
    void setModel(std::shared_ptr<const ProjectIR> model);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const ProjectIR> model_;
};

} // namespace lanternmoth
