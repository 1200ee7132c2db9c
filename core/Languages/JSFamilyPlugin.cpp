/*
 * Extracts symbols, imports and calls from a JavaScript-family syntax tree using tree-sitter
 * queries. All queries run in one walk, and each match goes to the handler for its query in a
 * per-file collector. Symbols and imports are recorded as they arrive, while calls wait in a list,
 * since the function around a call may be reported after it. Once the walk is over, the scopes are
 * nested, each call is given its caller or dropped, and the results are assembled. The queries and
 * capture ids are shared by all analyses; the collector belongs to one.
 */
#include "Languages/JSFamilyPlugin.h"

#include "Languages/JSFamilyEnclosingSymbols.h"
#include "Parsing/NodeText.h"
#include "Parsing/QuerySet.h"
#include "Parsing/TreeSitter.h"
#include "Resolution/JSImportResolution.h"

#include <utf8proc.h>

#include <iterator>

namespace lanternmoth {

namespace {

// The values are indexes: into the query list of `querySources` and, for the first two, into the
// two-element arrays of `Captures`. Reordering them means reordering that list, and `declarations`
// and `arrowFunctions` must stay 0 and 1.
enum class Pass : std::size_t { declarations, arrowFunctions, imports, calls, scopes };

// The captures below are read by these names; tree-sitter reads the layout as plain whitespace.
constexpr const char* kDeclarationQuery = R"(
(
  (function_declaration
    name: (identifier) @name) @decl
)
(
  (method_definition
    name: (property_identifier) @name) @decl
)
)";
// The first pattern covers `const` and `let`, the second `var`. `@decl` sits on the declarator, so
// the symbol's range starts at the name and not at the keyword. A destructuring pattern is no
// identifier and does not match.
constexpr const char* kArrowFunctionQuery = R"(
(
  (lexical_declaration
    (variable_declarator
      name: (identifier) @name
      value: (arrow_function) @value
    ) @decl
  )
)
(
  (variable_declaration
    (variable_declarator
      name: (identifier) @name
      value: (arrow_function) @value
    ) @decl
  )
)
)";
// The import clause is optional in the first pattern, so `import "./a"` matches with a source
// alone. The second pattern takes one specifier per match: `import { a as b, c } from "./m"`
// matches it once for `a` with alias `b` and once for `c`.
constexpr const char* kImportQuery = R"(
(
  (import_statement
    (import_clause
      (identifier) @import_default
    )?
    source: (string) @import_source) @import_stmt
)
(
  (import_statement
    (import_clause
      (named_imports
        (import_specifier name: (identifier) @import_name alias: (identifier)? @import_alias)
      )
    )
    (string) @import_source) @import_stmt
)
)";
// Only a bare name counts as callee: `load()` matches, `api.load()` does not, as its function is a
// member expression.
constexpr const char* kCallQuery = R"(
(
  (call_expression
    function: (identifier) @callee) @call
)
)";
/// What decides which declaration a call belongs to.
constexpr const char* kScopeQuery = R"(
(function_declaration) @function
(method_definition) @function
(arrow_function) @function
(variable_declarator) @declarator
)";

/// Compiled once per process, as the first plugin is made, and shared by every analysis:
/// compiling costs many times the parse of a typical file, and a compiled query is immutable.
/// They run as one pass.
const ts::QuerySet& queries() {
    static const ts::QuerySet set(tree_sitter_tsx(), JSFamilyPlugin::querySources());
    return set;
}

/// The capture ids the handlers read, looked up once.
struct Captures {
    int name[2], decl[2];
    int importSource, importName, importAlias, importDefault;
    int call, callee;
    int function, declarator;

    // A capture id belongs to one query, so "name" and "decl" are looked up separately for each of
    // the two passes that use them.
    Captures() {
        const ts::QuerySet& set = queries();
        for (Pass pass : {Pass::declarations, Pass::arrowFunctions}) {
            name[std::size_t(pass)] = set.captureId(std::size_t(pass), "name");
            decl[std::size_t(pass)] = set.captureId(std::size_t(pass), "decl");
        }
        importSource = set.captureId(std::size_t(Pass::imports), "import_source");
        importName = set.captureId(std::size_t(Pass::imports), "import_name");
        importAlias = set.captureId(std::size_t(Pass::imports), "import_alias");
        importDefault = set.captureId(std::size_t(Pass::imports), "import_default");
        call = set.captureId(std::size_t(Pass::calls), "call");
        callee = set.captureId(std::size_t(Pass::calls), "callee");
        function = set.captureId(std::size_t(Pass::scopes), "function");
        declarator = set.captureId(std::size_t(Pass::scopes), "declarator");
    }
};

const Captures& captures() {
    static const Captures ids;
    return ids;
}

/// What one file's matches add up to. Matches of the queries arrive interleaved; each
/// query's findings are kept apart so that the results come out query by query, as separate
/// passes would give them. A call's declaration is known once every scope is in.
class FileAnalysis {
public:
    // The input is held by reference and its source as a view, so both must outlive this object.
    explicit FileAnalysis(const AnalysisInput& input)
        : input_(input), enclosing_(input.source, input.fileRelPath) {}

    void take(std::size_t pass, const ts::Match& match) {
        switch (Pass(pass)) {
        case Pass::declarations:
            addSymbol(Pass::declarations, match, declarations_, [&](std::string_view name) {
                // Pattern 0 is the function declaration and the other one the method, in the order
                // they are written in `kDeclarationQuery`; swapping them there would swap the
                // kinds.
                return match.patternIndex == 0 ? classifyFunction(name) : SymbolKind::method;
            });
            break;
        case Pass::arrowFunctions:
            addSymbol(Pass::arrowFunctions, match, arrowFunctions_,
                      [](std::string_view name) { return classifyFunction(name); });
            break;
        case Pass::imports: addImport(match); break;
        case Pass::calls: addCall(match); break;
        case Pass::scopes: addScope(match); break;
        }
    }

    // Callable only on an expiring object, since it moves the collected results out. Nesting has
    // to come first, because the caller lookups below depend on it.
    FileAnalysisResult finish() && {
        enclosing_.nest();
        for (auto& [call, calleeName] : calls_)
            if (std::optional<SharedText> callerId = enclosing_.enclosingSymbolIdForJSFamily(call))
                result_.calls.push_back(CachedCallSite{std::move(*callerId), std::move(calleeName)});
        result_.symbols = std::move(declarations_);
        // Declarations come before arrow functions, whatever their order in the source.
        result_.symbols.insert(result_.symbols.end(), std::make_move_iterator(arrowFunctions_.begin()),
                               std::make_move_iterator(arrowFunctions_.end()));
        return std::move(result_);
    }

private:
    /// Declarations and arrow functions alike: a "name" and a "decl" capture make one symbol.
    template <typename KindOf>
    void addSymbol(Pass pass, const ts::Match& match, std::vector<Symbol>& symbols, KindOf kindOf) {
        std::optional<TSNode> name = match.first(captures().name[std::size_t(pass)]);
        std::optional<TSNode> decl = match.first(captures().decl[std::size_t(pass)]);
        if (!name || !decl)
            return;
        std::string text = extractNodeText(*name, input_.source);
        // The kind is settled before the id, which contains it: `Card` in "src/Card.tsx" becomes
        // "src/Card.tsx:Card:component". The reference sets start empty.
        SymbolKind kind = kindOf(text);
        symbols.push_back(Symbol{makeSymbolId(input_.fileRelPath, text, kind), kind, textRangeOf(*decl), {}, {}});
    }

    void addImport(const ts::Match& match) {
        const Captures& ids = captures();
        std::optional<TSNode> source = match.first(ids.importSource);
        if (!source)
            return;
        JSImportResolution resolution = resolveJSImportSource(extractNodeText(*source, input_.source), input_.fileURL,
                                                              input_.rootURL, input_.tsconfig, input_.fileRelPath);
        // Kept before the early return, so that an import that did not resolve can still report
        // why.
        if (resolution.diagnostic)
            result_.diagnostics.push_back(std::move(*resolution.diagnostic));
        if (!resolution.resolved)
            return;

        // Names and aliases pair up by position; an empty alias falls back to the name.
        const std::vector<TSNode> names = match.all(ids.importName);
        const std::vector<TSNode> aliases = match.all(ids.importAlias);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // `import { load as fetchIt }` is recorded under "fetchIt", the name the file's calls
            // use, and `import { load }` under "load". A local name seen again overwrites its
            // earlier entry.
            std::string local = i < aliases.size() ? extractNodeText(aliases[i], input_.source) : std::string();
            if (local.empty())
                local = extractNodeText(names[i], input_.source);
            if (!local.empty())
                result_.imports[local] = *resolution.resolved;
        }
        if (std::optional<TSNode> defaultName = match.first(ids.importDefault)) {
            std::string local = extractNodeText(*defaultName, input_.source);
            if (!local.empty())
                result_.imports[local] = *resolution.resolved;
        }
    }

    void addCall(const ts::Match& match) {
        std::optional<TSNode> call = match.first(captures().call);
        std::optional<TSNode> callee = match.first(captures().callee);
        if (!call || !callee)
            return;
        // The name is kept as written in the source; nothing here ties it to an import or a
        // symbol.
        std::string calleeName = extractNodeText(*callee, input_.source);
        if (!calleeName.empty())
            calls_.emplace_back(*call, std::move(calleeName));
    }

    // Each scope pattern captures a single node, so a match holds either a function or a
    // declarator.
    void addScope(const ts::Match& match) {
        if (std::optional<TSNode> function = match.first(captures().function))
            enclosing_.addFunction(*function);
        else if (std::optional<TSNode> declarator = match.first(captures().declarator))
            enclosing_.addDeclarator(*declarator);
    }

    const AnalysisInput& input_;
    FileAnalysisResult result_;
    std::vector<Symbol> declarations_;
    std::vector<Symbol> arrowFunctions_;
    JSFamilyEnclosingSymbols enclosing_;
    /// Each call node with its callee's name, in match order.
    std::vector<std::pair<TSNode, std::string>> calls_;
};

} // namespace

// Asking for the capture ids also compiles the queries they come from, so this cost falls on the
// first plugin made and not on the first file analysed.
JSFamilyPlugin::JSFamilyPlugin() { static_cast<void>(captures()); }

// One grammar serves every extension. It must be the one the queries are compiled with, because
// node types are numbered per grammar.
const TSLanguage* JSFamilyPlugin::language(std::string_view) const { return tree_sitter_tsx(); }

std::vector<std::string_view> JSFamilyPlugin::querySources() {
    // In the order of Pass, which indexes the compiled queries.
    return {kDeclarationQuery, kArrowFunctionQuery, kImportQuery, kCallQuery, kScopeQuery};
}

// A missing tree gives an empty result. The collector lives only for this call, so analyses share
// nothing but the compiled queries and the capture ids.
FileAnalysisResult JSFamilyPlugin::analyzeFile(const AnalysisInput& input) const {
    if (!input.tree)
        return {};
    FileAnalysis analysis(input);
    queries().forEachMatch(input.tree, input.isCancelled,
                           [&](std::size_t pass, const ts::Match& match) { analysis.take(pass, match); });
    return std::move(analysis).finish();
}

// Looks at the first code point only: an uppercase or titlecase letter means a component, as in
// "Card" or "Élan", while "card", "_Card" and "$x" are functions. An empty name or invalid UTF-8
// at the start leaves `first` negative and counts as a function. The result becomes part of the
// symbol id, so changing this rule changes ids.
SymbolKind classifyFunction(std::string_view name) {
    utf8proc_int32_t first = -1;
    utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(name.data()), static_cast<utf8proc_ssize_t>(name.size()),
                     &first);
    if (first < 0)
        return SymbolKind::function;
    utf8proc_category_t category = utf8proc_category(first);
    return category == UTF8PROC_CATEGORY_LU || category == UTF8PROC_CATEGORY_LT ? SymbolKind::component
                                                                                : SymbolKind::function;
}

} // namespace lanternmoth
