#pragma once
// A Qt application for the commands that run the real window: settings, recents and the
// analysis cache all live in a scratch folder, so the user's own are never touched.

#include "ScopedDataHome.h"

#include <QApplication>

#include <memory>

namespace lanternmoth::bench {

class ScratchApplication {
public:
    ScratchApplication();
    const std::filesystem::path& folder() const { return dataHome_.path(); }

private:
    ScopedDataHome dataHome_;
    int argc_ = 1;
    char name_[18] = "lanternmoth-bench";
    char* argv_[2] = {name_, nullptr};
    QApplication application_{argc_, argv_};
};

} // namespace lanternmoth::bench
