#include "Languages/PythonPlugin.h"

#include "Languages/PythonScopes.h"
#include "Parsing/NodeText.h"
#include "Parsing/QuerySet.h"
#include "Parsing/TreeSitter.h"
#include "Resolution/PythonImportResolution.h"

namespace lanternmoth {

namespace {

constexpr const char* kDeclarationQuery = R"(
(class_definition name: (identifier) @name) @decl
(function_definition name: (identifier) @name) @decl
)";
constexpr const char* kCallQuery = R"(
(call
  function: [
    (identifier) @callee
    (attribute attribute: (identifier) @callee)
  ]) @call
)";

enum class Pass : std::size_t { declarations, calls };

/// Compiled once per process and shared by every analysis; the two run as one pass.
const ts::QuerySet& queries() {
    static const ts::QuerySet set(tree_sitter_python(), PythonPlugin::querySources());
    return set;
}

struct Captures {
    int decl = queries().captureId(std::size_t(Pass::declarations), "decl");
    int name = queries().captureId(std::size_t(Pass::declarations), "name");
    int call = queries().captureId(std::size_t(Pass::calls), "call");
    int callee = queries().captureId(std::size_t(Pass::calls), "callee");
};

const Captures& captures() {
    static const Captures ids;
    return ids;
}

void addDeclaration(const ts::Match& match, const AnalysisInput& input, const PythonScopes& scopes,
                    std::vector<Symbol>& symbols) {
    std::optional<TSNode> decl = match.first(captures().decl);
    std::optional<TSNode> name = match.first(captures().name);
    if (!decl || !name)
        return;
    std::string text = extractNodeText(*name, input.source);
    if (text.empty())
        return;
    SymbolKind kind = ts::typeOf(*decl) == "class_definition" ? SymbolKind::classType
                      : scopes.isInsideClass(*decl)           ? SymbolKind::method
                                                              : SymbolKind::function;
    symbols.push_back(Symbol{makeSymbolId(input.fileRelPath, text, kind), kind, textRangeOf(*decl), {}, {}});
}

void collectImport(TSNode statement, const AnalysisInput& input, FileAnalysisResult& result) {
    using Outcome = PythonResolution::Outcome;
    for (ImportEntry& entry : parsePythonImportStatement(extractNodeText(statement, input.source))) {
        PythonResolution resolution = resolvePythonModule(entry.moduleSpec, input.fileURL, input.rootURL,
                                                          entry.preferSubmodule, entry.submoduleName);
        switch (resolution.outcome) {
        case Outcome::resolved: result.imports[entry.localName] = std::move(resolution.path); break;
        case Outcome::notFound:
            result.diagnostics.push_back({input.fileRelPath, entry.displayImportPath,
                                          ResolutionDiagnostic::Reason::fileNotFound,
                                          "Could not resolve '" + entry.displayImportPath + "' \u2192 file not found"});
            break;
        case Outcome::external:
            result.diagnostics.push_back({input.fileRelPath, entry.displayImportPath,
                                          ResolutionDiagnostic::Reason::externalModule,
                                          "Module '" + entry.displayImportPath + "' is external (not scanned)"});
            break;
        }
    }
}

void addCall(const ts::Match& match, const AnalysisInput& input, const PythonScopes& scopes,
             std::vector<CachedCallSite>& calls) {
    std::optional<TSNode> call = match.first(captures().call);
    std::optional<TSNode> callee = match.first(captures().callee);
    if (!call || !callee)
        return;
    std::string calleeName = extractNodeText(*callee, input.source);
    if (calleeName.empty())
        return;
    if (std::optional<SharedText> caller = scopes.enclosingSymbolIdForPython(*call))
        calls.push_back({std::move(*caller), std::move(calleeName)});
}

} // namespace

const TSLanguage* PythonPlugin::language(std::string_view) const { return tree_sitter_python(); }

std::vector<std::string_view> PythonPlugin::querySources() {
    // The declaration query first, then the call query: the order the accessors above index.
    return {kDeclarationQuery, kCallQuery};
}

FileAnalysisResult PythonPlugin::analyzeFile(const AnalysisInput& input) const {
    FileAnalysisResult result;
    if (!input.tree)
        return result;
    // The walk that finds the import statements also learns every node's enclosing scope.
    std::vector<TSNode> importStatements;
    PythonScopes scopes(
        ts_tree_root_node(input.tree), input.source, input.fileRelPath,
        [&](TSNode statement) { importStatements.push_back(statement); }, input.isCancelled);
    queries().forEachMatch(input.tree, input.isCancelled, [&](std::size_t pass, const ts::Match& match) {
        if (Pass(pass) == Pass::declarations)
            addDeclaration(match, input, scopes, result.symbols);
        else
            addCall(match, input, scopes, result.calls);
    });
    for (TSNode statement : importStatements)
        collectImport(statement, input, result);
    return result;
}

} // namespace lanternmoth
