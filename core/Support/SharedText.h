#pragma once
// An immutable text that copies share. A file's call sites repeat their caller's id once per
// call: a million calls inside one function must not hold a million copies of its id.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace lanternmoth {

class SharedText {
public:
    SharedText() = default;
    SharedText(std::string text);
    SharedText(const char* text);

    const std::string& str() const { return text_ ? *text_ : empty(); }
    operator const std::string&() const { return str(); }

    bool operator==(const SharedText& other) const;
    bool operator==(std::string_view other) const;

private:
    static const std::string& empty();

    std::shared_ptr<const std::string> text_;
};

std::ostream& operator<<(std::ostream& out, const SharedText& text);

} // namespace lanternmoth
