/*
 * Copies share one const string through a shared pointer; a default-constructed value holds none
 * and reads as the static string from empty().
 */
#include "Support/SharedText.h"

namespace lanternmoth {

SharedText::SharedText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}

SharedText::SharedText(const char* text) : SharedText(std::string(text)) {}

// Copies of one text match by pointer, without comparing characters.
bool SharedText::operator==(const SharedText& other) const { return text_ == other.text_ || str() == other.str(); }

bool SharedText::operator==(std::string_view other) const { return str() == other; }

std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.str(); }

const std::string& SharedText::empty() {
    static const std::string none;
    return none;
}

} // namespace lanternmoth
