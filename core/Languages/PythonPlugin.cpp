/*
 * Turns a parsed Python tree into symbols, an import map, call sites and import diagnostics. One
 * query run sorts its matches into definitions, calls and import statements and only stores their
 * nodes. Once PythonScopes is nested, stored declarations become symbols and stored calls are
 * paired with the definition around them. Import statements come last, each parsed from its text
 * and resolved against the file and root paths. The queries and capture ids are shared
 * process-wide.
 */
#include "Languages/PythonPlugin.h"

#include "Languages/PythonScopes.h"
#include "Parsing/NodeText.h"
#include "Parsing/QuerySet.h"
#include "Parsing/TreeSitter.h"
#include "Resolution/PythonImportResolution.h"

#include <algorithm>

namespace lanternmoth {

namespace {

constexpr const char* kDeclarationQuery = R"(
(class_definition name: (identifier) @name) @decl
(function_definition name: (identifier) @name) @decl
)";
// For a.b.c() the callee is the last attribute, c, and the object before it is dropped. A call
// whose function is neither a name nor an attribute, such as the outer one in f()(), matches
// nothing.
constexpr const char* kCallQuery = R"(
(call
  function: [
    (identifier) @callee
    (attribute attribute: (identifier) @callee)
  ]) @call
)";
/// Every definition, named or not, for the nesting of scopes, and every import statement.
constexpr const char* kScopeQuery = R"(
(class_definition) @scope
(function_definition) @scope
(import_statement) @import
(import_from_statement) @import
)";

// The values index both the texts of querySources() and the pass number handed to the match
// callback, so a new enumerator and its text must take the same position.
enum class Pass : std::size_t { declarations, calls, scopes };

/// Compiled once per process, as the first plugin is made, and shared by every analysis; the
/// three run as one pass.
const ts::QuerySet& queries() {
    static const ts::QuerySet set(tree_sitter_python(), PythonPlugin::querySources());
    return set;
}

// Capture ids looked up by name within their pass; each string must match an @ name in that pass's
// query text.
struct Captures {
    int decl = queries().captureId(std::size_t(Pass::declarations), "decl");
    int name = queries().captureId(std::size_t(Pass::declarations), "name");
    int call = queries().captureId(std::size_t(Pass::calls), "call");
    int callee = queries().captureId(std::size_t(Pass::calls), "callee");
    int scope = queries().captureId(std::size_t(Pass::scopes), "scope");
    int import = queries().captureId(std::size_t(Pass::scopes), "import");
};

const Captures& captures() {
    static const Captures ids;
    return ids;
}

/// A match's captures, kept until the scopes are nested.
struct NodePair {
    // A TSNode points into its tree, so a pair may outlive the match but not input.tree.
    TSNode whole;
    TSNode part;
};

std::optional<NodePair> capturedPair(const ts::Match& match, int whole, int part) {
    std::optional<TSNode> wholeNode = match.first(whole);
    std::optional<TSNode> partNode = match.first(part);
    if (!wholeNode || !partNode)
        return std::nullopt;
    return NodePair{*wholeNode, *partNode};
}

void addDeclaration(const NodePair& declaration, const AnalysisInput& input, const PythonScopes& scopes,
                    std::vector<Symbol>& symbols) {
    const auto [decl, name] = declaration;
    std::string text = extractNodeText(name, input.source);
    if (text.empty())
        return;
    // The same choice as in PythonScopes::nest, and the two must agree: the kind goes into the id,
    // so a call's caller id matches its symbol's id only when both sides pick the same kind. The
    // class test comes first, so a class nested in a class stays a classType.
    SymbolKind kind = ts::typeOf(decl) == "class_definition" ? SymbolKind::classType
                      : scopes.isInsideClass(decl)           ? SymbolKind::method
                                                             : SymbolKind::function;
    symbols.push_back(Symbol{makeSymbolId(input.fileRelPath, text, kind), kind, textRangeOf(decl), {}, {}});
}

void collectImport(TSNode statement, const AnalysisInput& input, FileAnalysisResult& result) {
    using Outcome = PythonResolution::Outcome;
    // One statement can give several entries, each resolved on its own, so one name may reach the
    // import map while another yields only a diagnostic.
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

void addCall(const NodePair& site, const AnalysisInput& input, const PythonScopes& scopes,
             std::vector<CachedCallSite>& calls) {
    const auto [call, callee] = site;
    std::string calleeName = extractNodeText(callee, input.source);
    if (calleeName.empty())
        return;
    // A call outside every definition, or directly inside one without a name, has no caller id and
    // is left out.
    if (std::optional<SharedText> caller = scopes.enclosingSymbolIdForPython(call))
        calls.push_back({std::move(*caller), std::move(calleeName)});
}

} // namespace

// Building the capture ids also builds the query set they are read from, so this one call prepares
// both.
PythonPlugin::PythonPlugin() { static_cast<void>(captures()); }

const TSLanguage* PythonPlugin::language(std::string_view) const { return tree_sitter_python(); }

std::vector<std::string_view> PythonPlugin::querySources() {
    // In the order of Pass, which indexes the compiled queries.
    return {kDeclarationQuery, kCallQuery, kScopeQuery};
}

FileAnalysisResult PythonPlugin::analyzeFile(const AnalysisInput& input) const {
    FileAnalysisResult result;
    if (!input.tree)
        return result;
    // A declaration's kind and a call's caller depend on definitions whose matches may come
    // later, so both wait until every definition is in.
    const Captures& ids = captures();
    PythonScopes scopes(input.source, input.fileRelPath);
    std::vector<NodePair> declarations, calls;
    std::vector<TSNode> importStatements;
    queries().forEachMatch(input.tree, input.isCancelled, [&](std::size_t pass, const ts::Match& match) {
        switch (Pass(pass)) {
        case Pass::declarations:
            if (auto declaration = capturedPair(match, ids.decl, ids.name))
                declarations.push_back(*declaration);
            break;
        case Pass::calls:
            if (auto call = capturedPair(match, ids.call, ids.callee))
                calls.push_back(*call);
            break;
        case Pass::scopes:
            // Each pattern of this pass captures either @scope or @import, never both. A named
            // definition also matches in the declarations pass; here it only feeds the nesting.
            if (auto definition = match.first(ids.scope))
                scopes.addDefinition(*definition);
            else if (auto statement = match.first(ids.import))
                importStatements.push_back(*statement);
            break;
        }
    });
    // Must come after the last addDefinition and before the two loops, which ask for kinds and
    // callers.
    scopes.nest();
    for (const NodePair& declaration : declarations)
        addDeclaration(declaration, input, scopes, result.symbols);
    for (const NodePair& call : calls)
        addCall(call, input, scopes, result.calls);
    // In source order, so that a later binding of a name wins. Import statements never nest.
    std::sort(importStatements.begin(), importStatements.end(),
              [](TSNode a, TSNode b) { return ts_node_start_byte(a) < ts_node_start_byte(b); });
    for (TSNode statement : importStatements)
        collectImport(statement, input, result);
    return result;
}

} // namespace lanternmoth
