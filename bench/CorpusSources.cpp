/*
 * Turns a file number into the text of one synthetic Python or TypeScript file. The two public
 * functions at the end choose the kind of file, and a builder appends its source piece by piece to
 * one string. Imports and calls fit together by naming alone: a file given number 7 to import
 * writes compute_7 or format_7 without looking at that file's text, so the names one builder
 * defines must match those another imports. Nothing is kept between calls.
 */
#include "CorpusSources.h"

#include <optional>

namespace lanternmoth::bench {

namespace {

std::string num(std::int64_t value) { return std::to_string(value); }

/// A second import of the module already imported would add nothing.
std::optional<std::int64_t> unlessSame(std::optional<std::int64_t> candidate, std::optional<std::int64_t> taken) {
    // Both must be present and equal for the candidate to be dropped: 12 against 12 gives nothing,
    // while 12 against an absent value stays 12.
    if (candidate && taken && *candidate == *taken) return std::nullopt;
    return candidate;
}

/// The first init of a package re-exports its first module's entry point, as packages do.
std::string packageInitSource(const CorpusLayout& layout, std::int64_t python) {
    std::string text = "\"\"\"Package " + CorpusLayout::packageName(python) + ".\"\"\"\n";
    // The text imports from the fixed name mod_01, so the layout has to give that leaf to the
    // number right after the init. An init that is the last Python file has no such module and
    // keeps just its docstring.
    const std::int64_t first = python + 1;
    if (first < layout.pythonFiles())
        text += "from .mod_01 import compute_" + num(first) + "\n\n__all__ = [\"compute_" + num(first) + "\"]\n";
    return text;
}

std::string pythonModuleSource(std::int64_t i) {
    SplitMix64 random = CorpusLayout::randomFor(i, true);
    const std::optional<std::int64_t> base = CorpusLayout::earlierPythonModule(i, random);
    const std::optional<std::int64_t> sibling = unlessSame(CorpusLayout::earlierSiblingPythonModule(i, random), base);
    // Consecutive draws from one generator: swapping these two lines would change the text made
    // for a given number. The fixed 2 guarantees helper 0, which compute calls.
    const std::int64_t methods = 1 + random.below(3);
    const std::int64_t helpers = 2 + random.below(4);
    const bool usesOs = i % 4 == 1;
    const std::string n = num(i);

    std::string t = "\"\"\"Records and computations of module " + n + ".\"\"\"\n";
    if (usesOs) t += "import os\n";
    if (base)
        t += "from " + CorpusLayout::moduleName(*base) + " import compute_" + num(*base) + ", Record_" + num(*base) +
             "\n";
    if (sibling) t += "from ." + CorpusLayout::moduleLeaf(*sibling) + " import compute_" + num(*sibling) + "\n";

    t += "\n\nclass Record_" + n + (base ? "(Record_" + num(*base) + ")" : "") + ":\n";
    t += "    \"\"\"One record of module " + n + ".\"\"\"\n\n";
    t += "    def __init__(self, value):\n";
    if (base) t += "        super().__init__(value)\n";
    t += "        self.value = value\n        self.history = []\n\n";
    t += "    def total_" + n + "(self):\n        return compute_" + n + "(self.value) + len(self.history)\n";
    for (std::int64_t m = 0; m < methods; ++m) {
        // There can be more methods than helpers, so the index wraps: three methods over two
        // helpers call helpers 0, 1 and 0.
        const std::string h = num(m % helpers);
        t += "\n    def update_" + n + "_" + num(m) + "(self, other):\n";
        t += "        self.history.append(other)\n";
        t += "        if other > " + num(m) + ":\n            self.value = helper_" + n + "_" + h + "(other)\n";
        t += "        return self.total_" + n + "()\n";
    }

    t += "\n\ndef compute_" + n + "(value):\n";
    t += "    result = helper_" + n + "_0(value)\n";
    if (base) t += "    result += compute_" + num(*base) + "(value)\n";
    if (sibling) t += "    result += compute_" + num(*sibling) + "(value // 2)\n";
    if (usesOs) t += "    if os.environ.get(\"BENCH_DEBUG\"):\n        result += 1\n";
    t += "    return result\n";
    for (std::int64_t h = 0; h < helpers; ++h) {
        const std::string hs = num(h);
        t += "\n\ndef helper_" + n + "_" + hs + "(value):\n";
        // The list has h + 2 entries, so max never sees an empty one. With three helpers and value
        // 5, helper 0 adds 0 + 5 to helper 1 of 4, which adds 0 + 4 + 8 to helper 2 of 3, which
        // returns the largest of 0, 3, 6 and 9: 5 + 12 + 9 = 26.
        t += "    items = [value * k for k in range(" + num(h + 2) + ")]\n";
        // The last helper makes no further call, or it would name one that is not defined.
        if (h + 1 < helpers)
            t += "    if value > " + hs + ":\n        return sum(items) + helper_" + n + "_" + num(h + 1) +
                 "(value - 1)\n";
        t += "    return max(items)\n";
    }
    return t;
}

/// Every feature folder sits directly under "web/src", so one ".." reaches any other.
std::string importPath(std::int64_t from, std::int64_t to) {
    const std::string leaf = CorpusLayout::typeScriptLeaf(to);
    if (CorpusLayout::featureName(from) == CorpusLayout::featureName(to)) return "./" + leaf;
    return "../" + CorpusLayout::featureName(to) + "/" + leaf;
}

std::string typeScriptModuleSource(std::int64_t j) {
    SplitMix64 random = CorpusLayout::randomFor(j, false);
    const std::optional<std::int64_t> base = CorpusLayout::earlierTypeScriptModule(j, random);
    const std::optional<std::int64_t> sibling =
        unlessSame(CorpusLayout::earlierSiblingTypeScriptModule(j, random), base);
    const std::int64_t methods = 1 + random.below(3);
    const std::int64_t scales = 2 + random.below(4);
    const std::string n = num(j);

    std::string t;
    if (j % 4 == 0) t += "import { EventEmitter } from \"events\";\n";
    if (base)
        t += "import { format_" + num(*base) + ", Service_" + num(*base) + " } from \"" + importPath(j, *base) +
             "\";\n";
    if (sibling) t += "import { format_" + num(*sibling) + " } from \"" + importPath(j, *sibling) + "\";\n";

    t += "\nexport interface Options_" + n + " {\n  size: number;\n  label?: string;\n}\n\n";
    t += "export class Service_" + n + (base ? " extends Service_" + num(*base) : "") + " {\n";
    // Just a class without a base declares size; it is protected so that the run method of derived
    // classes can read it. A derived class hands the value up through super.
    if (base) {
        t += "  constructor(size: number) {\n    super(size);\n  }\n";
    } else {
        t += "  protected readonly size: number;\n\n";
        t += "  constructor(size: number) {\n    this.size = size;\n  }\n";
    }
    t += "\n  run_" + n + "(input: number): number {\n    return format_" + n + "(input) + this.size;\n  }\n";
    for (std::int64_t m = 0; m < methods; ++m) {
        t += "\n  collect_" + n + "_" + num(m) + "(values: number[]): number {\n";
        // The reduction starts from m, so an empty array gives m itself, for example 2 for the
        // third method.
        t += "    return values.reduce((sum, v) => sum + scale_" + n + "_" + num(m % scales) + "(v), " + num(m) +
             ");\n";
        t += "  }\n";
    }
    t += "}\n\nexport function format_" + n + "(value: number): number {\n";
    t += "  const scaled = scale_" + n + "_0(value);\n  let total = scaled;\n";
    if (base) t += "  total += format_" + num(*base) + "(value);\n";
    if (sibling) t += "  total += format_" + num(*sibling) + "(Math.floor(value / 2));\n";
    t += "  return total;\n}\n";
    for (std::int64_t s = 0; s < scales; ++s) {
        const std::string ss = num(s);
        // An arrow function here may name a constant defined after it, because the name is read
        // when the function runs. With two scales and value 5, scale 0 calls scale 1 with 4, gets
        // 4 + 1 = 5 and doubles it to 10.
        t += "\nexport const scale_" + n + "_" + ss + " = (value: number): number => {\n";
        if (s + 1 < scales)
            t += "  if (value > " + ss + ") {\n    return scale_" + n + "_" + num(s + 1) + "(value - 1) * 2;\n  }\n";
        t += "  return value + " + ss + ";\n};\n";
    }
    return t;
}

std::string viewSource(std::int64_t j) {
    SplitMix64 random = CorpusLayout::randomFor(j, false);
    const std::optional<std::int64_t> source = CorpusLayout::earlierTypeScriptModule(j, random);
    const std::string n = num(j);

    std::string t = "import React from \"react\";\n";
    if (source) t += "import { format_" + num(*source) + " } from \"" + importPath(j, *source) + "\";\n";
    t += "\ninterface View_" + n + "Props {\n  value: number;\n  items: string[];\n}\n\n";
    t += "export function View_" + n + "({ value, items }: View_" + n + "Props) {\n";
    // The label is a number either way, the formatted value or the plain one, so the badge text
    // below wraps it in String.
    t += "  const label = " + (source ? "format_" + num(*source) + "(value)" : std::string("value")) + ";\n";
    t += "  return (\n    <section className=\"view\">\n      <Badge_" + n + " text={String(label)} />\n";
    t += "      <ul>\n        {items.map((item) => (\n          <li key={item}>{item}</li>\n        ))}\n";
    t += "      </ul>\n    </section>\n  );\n}\n\n";
    t += "export const Badge_" + n + " = ({ text }: { text: string }) => <span className=\"badge\">{text}</span>;\n";
    return t;
}

} // namespace

std::string pythonSource(const CorpusLayout& layout, std::int64_t python) {
    // Only an init needs the layout, to learn whether a module follows it.
    return CorpusLayout::isPackageInit(python) ? packageInitSource(layout, python) : pythonModuleSource(python);
}

std::string typeScriptSource(std::int64_t typeScript) {
    return CorpusLayout::isView(typeScript) ? viewSource(typeScript) : typeScriptModuleSource(typeScript);
}

} // namespace lanternmoth::bench
