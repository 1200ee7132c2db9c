#include "Languages/JSFamilyPlugin.h"

#include "Languages/JSFamilyEnclosingSymbols.h"
#include "Parsing/NodeText.h"
#include "Parsing/TreeSitter.h"
#include "Resolution/JSImportResolution.h"

#include <utf8proc.h>

#include <array>
#include <functional>

namespace lanternmoth {

namespace {

enum class Pass : std::size_t { declarations, arrowFunctions, imports, calls };

// One line each, exactly as compiled: the captures below are read by these names.
constexpr const char* kDeclarationQuery = "(\n  (function_declaration\n\tname: (identifier) @name) @decl\n)\n(\n  (method_definition\n\tname: (property_identifier) @name) @decl\n)";
constexpr const char* kArrowFunctionQuery = "(\n  (lexical_declaration\n\t(variable_declarator\n\t  name: (identifier) @name\n\t  value: (arrow_function) @value\n\t) @decl\n  )\n)\n(\n  (variable_declaration\n\t(variable_declarator\n\t  name: (identifier) @name\n\t  value: (arrow_function) @value\n\t) @decl\n  )\n)";
constexpr const char* kImportQuery = "(\n  (import_statement\n\t(import_clause\n\t  (identifier) @import_default\n\t)?\n\tsource: (string) @import_source) @import_stmt\n)\n(\n  (import_statement\n\t(import_clause\n\t  (named_imports\n\t\t(import_specifier name: (identifier) @import_name alias: (identifier)? @import_alias)\n\t  )\n\t)\n\t(string) @import_source) @import_stmt\n)";
constexpr const char* kCallQuery = "(\n  (call_expression\n\tfunction: (identifier) @callee) @call\n)";

/// Compiled once per process and shared by every analysis: compiling costs many times the parse
/// of a typical file, and a compiled query is immutable. A query that does not compile stays
/// empty, which skips its pass alone.
const std::optional<ts::Query>& queryFor(Pass pass) {
    static const std::array<std::optional<ts::Query>, 4> queries = [] {
        const std::vector<std::string_view> sources = JSFamilyPlugin::querySources();
        std::array<std::optional<ts::Query>, 4> compiled;
        for (std::size_t i = 0; i < compiled.size(); ++i) compiled[i] = ts::Query::compile(tree_sitter_tsx(), sources[i]);
        return compiled;
    }();
    return queries[std::size_t(pass)];
}

/// Declarations and arrow functions alike: a "name" and a "decl" capture make one symbol.
void collectSymbols(Pass pass, const AnalysisInput& input,
                    const std::function<SymbolKind(unsigned, std::string_view)>& kindOf, std::vector<Symbol>& symbols) {
    const std::optional<ts::Query>& query = queryFor(pass);
    if (!query) return;
    const int nameId = query->captureId("name");
    const int declId = query->captureId("decl");
    ts::forEachMatch(*query, input.tree, input.isCancelled, [&](const ts::Match& match) {
        std::optional<TSNode> name = match.first(nameId);
        std::optional<TSNode> decl = match.first(declId);
        if (!name || !decl) return;
        std::string text = extractNodeText(*name, input.source);
        SymbolKind kind = kindOf(match.patternIndex, text);
        symbols.push_back(Symbol{makeSymbolId(input.fileRelPath, text, kind), kind, textRangeOf(*decl), {}, {}});
    });
}

void collectImports(const AnalysisInput& input, FileAnalysisResult& result) {
    const std::optional<ts::Query>& query = queryFor(Pass::imports);
    if (!query) return;
    const int sourceId = query->captureId("import_source");
    const int nameId = query->captureId("import_name");
    const int aliasId = query->captureId("import_alias");
    const int defaultId = query->captureId("import_default");
    ts::forEachMatch(*query, input.tree, input.isCancelled, [&](const ts::Match& match) {
        std::optional<TSNode> source = match.first(sourceId);
        if (!source) return;
        JSImportResolution resolution = resolveJSImportSource(extractNodeText(*source, input.source), input.fileURL,
                                                              input.rootURL, input.tsconfig, input.fileRelPath);
        if (resolution.diagnostic) result.diagnostics.push_back(std::move(*resolution.diagnostic));
        if (!resolution.resolved) return;

        // Names and aliases pair up by position; an empty alias falls back to the name.
        const std::vector<TSNode> names = match.all(nameId);
        const std::vector<TSNode> aliases = match.all(aliasId);
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::string local = i < aliases.size() ? extractNodeText(aliases[i], input.source) : std::string();
            if (local.empty()) local = extractNodeText(names[i], input.source);
            if (!local.empty()) result.imports[local] = *resolution.resolved;
        }
        if (std::optional<TSNode> defaultName = match.first(defaultId)) {
            std::string local = extractNodeText(*defaultName, input.source);
            if (!local.empty()) result.imports[local] = *resolution.resolved;
        }
    });
}

void collectCalls(const AnalysisInput& input, std::vector<CachedCallSite>& calls) {
    const std::optional<ts::Query>& query = queryFor(Pass::calls);
    if (!query) return;
    const int callId = query->captureId("call");
    const int calleeId = query->captureId("callee");
    // Built at the first call that needs it: one walk of the tree answers every call.
    std::optional<JSFamilyEnclosingSymbols> enclosing;
    ts::forEachMatch(*query, input.tree, input.isCancelled, [&](const ts::Match& match) {
        std::optional<TSNode> call = match.first(callId);
        std::optional<TSNode> callee = match.first(calleeId);
        if (!call || !callee) return;
        std::string calleeName = extractNodeText(*callee, input.source);
        if (calleeName.empty()) return;
        if (!enclosing) enclosing.emplace(ts_tree_root_node(input.tree), input.source, input.fileRelPath, input.isCancelled);
        std::optional<std::string> callerId = enclosing->enclosingSymbolIdForJSFamily(*call);
        if (callerId) calls.push_back(CachedCallSite{std::move(*callerId), std::move(calleeName)});
    });
}

} // namespace

const TSLanguage* JSFamilyPlugin::language(std::string_view) const { return tree_sitter_tsx(); }

std::vector<std::string_view> JSFamilyPlugin::querySources() {
    // In the order of Pass, which indexes the compiled queries.
    return {kDeclarationQuery, kArrowFunctionQuery, kImportQuery, kCallQuery};
}

FileAnalysisResult JSFamilyPlugin::analyzeFile(const AnalysisInput& input) const {
    FileAnalysisResult result;
    if (!input.tree) return result;
    collectSymbols(Pass::declarations, input,
                   [](unsigned pattern, std::string_view name) {
                       return pattern == 0 ? classifyFunction(name) : SymbolKind::method;
                   },
                   result.symbols);
    collectSymbols(Pass::arrowFunctions, input,
                   [](unsigned, std::string_view name) { return classifyFunction(name); }, result.symbols);
    collectImports(input, result);
    collectCalls(input, result.calls);
    return result;
}

SymbolKind classifyFunction(std::string_view name) {
    utf8proc_int32_t first = -1;
    utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(name.data()), static_cast<utf8proc_ssize_t>(name.size()),
                     &first);
    if (first < 0) return SymbolKind::function;
    utf8proc_category_t category = utf8proc_category(first);
    return category == UTF8PROC_CATEGORY_LU || category == UTF8PROC_CATEGORY_LT ? SymbolKind::component
                                                                              : SymbolKind::function;
}

} // namespace lanternmoth
