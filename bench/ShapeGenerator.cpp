/*
 * Writes one synthetic source file from a table of shapes. A shape is a head, a repeated term with
 * a separator between repetitions, and a tail; generateShape looks it up by name and streams the
 * parts in that order. The table also supplies the list of names, so a new entry is accepted and
 * listed at once.
 */
#include "ShapeGenerator.h"

#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

namespace lanternmoth::bench {

namespace fs = std::filesystem;

namespace {

struct Shape {
    const char* fileName;
    const char* head;
    // Receives the zero-based index of the repetition, which some shapes put into the text and
    // others ignore.
    std::function<std::string(std::int64_t)> term;
    const char* separator;
    const char* tail;
};

/// One function of a minified bundle: calls, an object and an array, no white space.
std::string bundledFunction(std::int64_t i) {
    // For i = 7 the function is named f7, calls itself as f7(c,b) and holds the string "x7", so no
    // two functions share a name.
    const std::string n = std::to_string(i);
    return "function f" + n + "(a,b){var c=a+b*2;return c>9?f" + n + "(c,b):[a,{k:b,v:\"x" + n + "\"}]}";
}

/// Deep: a sum nests one level per term. Wide: one block or module with a statement per line.
const std::map<std::string, Shape>& shapes() {
    // With a count of 3, py-deep gives "x = f(0) + f(1) + f(2)" and a line end.
    static const std::map<std::string, Shape> table = {
        {"js-deep", {"deep.js", "var q = ", [](std::int64_t) { return std::string("(function(){return 1})()"); }, " + ", ";\n"}},
        {"py-deep", {"deep.py", "x = ", [](std::int64_t i) { return "f(" + std::to_string(i) + ")"; }, " + ", "\n"}},
        {"js-wide", {"wide.js", "function f() {\n", [](std::int64_t) { return std::string("  g();"); }, "\n", "\n}\n"}},
        {"js-rows", {"rows.js", "", [](std::int64_t i) { return "row(" + std::to_string(i) + ");"; }, "\n", "\n"}},
        {"js-bundle", {"bundle.js", "", bundledFunction, "", "\n"}},
    };
    return table;
}

} // namespace

const std::vector<std::string>& shapeNames() {
    // Built once on first use; the map's ordering makes the names alphabetical.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, shape] : shapes()) out.push_back(name);
        return out;
    }();
    return names;
}

fs::path generateShape(const fs::path& folder, const std::string& name, std::int64_t count) {
    auto found = shapes().find(name);
    if (found == shapes().end()) throw std::runtime_error("unknown shape \"" + name + "\"");
    // Both checks come before anything is created, so a refused call leaves the disk as it was.
    if (fs::exists(folder) && !fs::is_empty(folder))
        throw std::runtime_error(folder.string() + " is not empty; gen writes only into a new or empty folder");
    fs::create_directories(folder);
    const Shape& shape = found->second;
    const fs::path path = folder / shape.fileName;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << shape.head;
    for (std::int64_t i = 0; i < count; ++i) {
        // The separator goes before every term but the first, so none trails before the tail.
        if (i > 0) out << shape.separator;
        out << shape.term(i);
    }
    out << shape.tail;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path;
}

} // namespace lanternmoth::bench
