#include "Languages/PythonPlugin.h"

#include "Languages/PythonScopes.h"
#include "Parsing/NodeText.h"
#include "Parsing/TreeSitter.h"
#include "Resolution/PythonImportResolution.h"

namespace lanternmoth {

namespace {

constexpr const char* kDeclarationQuery =
    "(class_definition name: (identifier) @name) @decl\n(function_definition name: (identifier) @name) @decl";
constexpr const char* kCallQuery =
    "(call\n  function: [\n\t(identifier) @callee\n\t(attribute attribute: (identifier) @callee)\n  ]) @call";

/// Compiled once per process and shared by every analysis; a query that does not compile stays
/// empty and only its pass is skipped.
const std::optional<ts::Query>& declarationQuery() {
    static const std::optional<ts::Query> query = ts::Query::compile(tree_sitter_python(), PythonPlugin::querySources()[0]);
    return query;
}

const std::optional<ts::Query>& callQuery() {
    static const std::optional<ts::Query> query = ts::Query::compile(tree_sitter_python(), PythonPlugin::querySources()[1]);
    return query;
}

void collectDeclarations(const AnalysisInput& input, const PythonScopes& scopes, std::vector<Symbol>& symbols) {
    const auto& query = declarationQuery();
    if (!query) return;
    const int declId = query->captureId("decl");
    const int nameId = query->captureId("name");
    ts::forEachMatch(*query, input.tree, input.isCancelled, [&](const ts::Match& match) {
        std::optional<TSNode> decl = match.first(declId);
        std::optional<TSNode> name = match.first(nameId);
        if (!decl || !name) return;
        std::string text = extractNodeText(*name, input.source);
        if (text.empty()) return;
        SymbolKind kind = ts::typeOf(*decl) == "class_definition" ? SymbolKind::classType
                          : scopes.isInsideClass(*decl)           ? SymbolKind::method
                                                                  : SymbolKind::function;
        symbols.push_back(Symbol{makeSymbolId(input.fileRelPath, text, kind), kind, textRangeOf(*decl), {}, {}});
    });
}

void collectImport(TSNode statement, const AnalysisInput& input, FileAnalysisResult& result) {
    using Outcome = PythonResolution::Outcome;
    for (ImportEntry& entry : parsePythonImportStatement(extractNodeText(statement, input.source))) {
        PythonResolution resolution = resolvePythonModule(entry.moduleSpec, input.fileURL, input.rootURL,
                                                          entry.preferSubmodule, entry.submoduleName);
        switch (resolution.outcome) {
        case Outcome::resolved:
            result.imports[entry.localName] = std::move(resolution.path);
            break;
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

void collectCalls(const AnalysisInput& input, const PythonScopes& scopes, std::vector<CachedCallSite>& calls) {
    const auto& query = callQuery();
    if (!query) return;
    const int callId = query->captureId("call");
    const int calleeId = query->captureId("callee");
    ts::forEachMatch(*query, input.tree, input.isCancelled, [&](const ts::Match& match) {
        std::optional<TSNode> call = match.first(callId);
        std::optional<TSNode> callee = match.first(calleeId);
        if (!call || !callee) return;
        std::string calleeName = extractNodeText(*callee, input.source);
        if (calleeName.empty()) return;
        if (std::optional<std::string> caller = scopes.enclosingSymbolIdForPython(*call))
            calls.push_back({std::move(*caller), std::move(calleeName)});
    });
}

} // namespace

const TSLanguage* PythonPlugin::language(std::string_view) const { return tree_sitter_python(); }

std::vector<std::string_view> PythonPlugin::querySources() {
    // The declaration query first, then the call query: the order the accessors above index.
    return {kDeclarationQuery, kCallQuery};
}

FileAnalysisResult PythonPlugin::analyzeFile(const AnalysisInput& input) const {
    FileAnalysisResult result;
    if (!input.tree) return result;
    // The walk that finds the import statements also learns every node's enclosing scope; the
    // imports it hands over are kept aside so that the results come out pass by pass.
    std::vector<TSNode> importStatements;
    PythonScopes scopes(ts_tree_root_node(input.tree), input.source, input.fileRelPath,
                        [&](TSNode statement) { importStatements.push_back(statement); }, input.isCancelled);
    collectDeclarations(input, scopes, result.symbols);
    for (TSNode statement : importStatements) collectImport(statement, input, result);
    collectCalls(input, scopes, result.calls);
    return result;
}

} // namespace lanternmoth
