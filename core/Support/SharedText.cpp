#include "Support/SharedText.h"

namespace lanternmoth {

const std::string& SharedText::empty() {
    static const std::string none;
    return none;
}

} // namespace lanternmoth
