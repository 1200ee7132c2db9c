#pragma once
// The text of each kind of file in a synthetic project. Each looks like ordinary application
// code: imports that resolve inside the project (plus the odd external one), a class with
// methods, free functions or arrow functions, and calls within and across files.

#include "CorpusLayout.h"

#include <cstdint>
#include <string>

namespace lanternmoth::bench {

/// The source of Python file `python`: a package's "__init__.py" or a module.
std::string pythonSource(const CorpusLayout& layout, std::int64_t python);
/// The source of TypeScript file `typeScript`: a .ts module or a .tsx view.
std::string typeScriptSource(std::int64_t typeScript);

} // namespace lanternmoth::bench
