/*
 * Turns a project model's resolution diagnostics into rows of text. The strings are built afresh
 * on each data call and not cached, so the model held here is the only state.
 */
#include "sidebar/DiagnosticListModel.h"

#include "widgets/VisibleText.h"

namespace lanternmoth {

DiagnosticCardText diagnosticCardText(const ResolutionDiagnostic& diagnostic) {
    const auto shown = [](const std::string& text) { return withVisibleControls(QString::fromStdString(text)); };
    return {QStringLiteral("Could not resolve `%1`").arg(shown(diagnostic.importPath)),
            diagnostic.suggestion ? shown(*diagnostic.suggestion) : QString::fromUtf8(toWord(diagnostic.reason)),
            shown(diagnostic.importerPath)};
}

void DiagnosticListModel::setModel(std::shared_ptr<const ProjectIR> model) {
    // Compares pointers, not contents: setting the same model object again causes no reset, so an
    // attached view keeps its state.
    if (model == model_)
        return;
    beginResetModel();
    model_ = std::move(model);
    endResetModel();
}

int DiagnosticListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !model_ ? 0 : static_cast<int>(model_->diagnostics.size());
}

QVariant DiagnosticListModel::data(const QModelIndex& index, int role) const {
    // Without a model the row count is 0, so this check also guards the dereference of model_
    // below.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DiagnosticCardText text = diagnosticCardText(model_->diagnostics[static_cast<std::size_t>(index.row())]);
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return text.title;
    case DetailRole: return text.detail;
    case ImporterRole: return text.importerPath;
    default: return {};
    }
}

} // namespace lanternmoth
