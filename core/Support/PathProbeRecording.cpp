#include "Support/PathProbeRecording.h"

#include <utility>

namespace lanternmoth {

namespace {
thread_local PathProbeRecording* activeRecording = nullptr;
} // namespace

PathProbeRecording::PathProbeRecording() { activeRecording = this; }

PathProbeRecording::~PathProbeRecording() {
    if (activeRecording == this)
        activeRecording = nullptr;
}

std::vector<PathProbe> PathProbeRecording::take() { return std::exchange(probes_, {}); }

void PathProbeRecording::note(const std::filesystem::path& path, bool exists) {
    if (!activeRecording)
        return;
    activeRecording->probes_.push_back({path, exists});
    activeRecording->answers_.try_emplace(path.native(), exists);
}

std::optional<bool> PathProbeRecording::answerFor(const std::filesystem::path& path) {
    if (!activeRecording)
        return std::nullopt;
    const auto found = activeRecording->answers_.find(path.native());
    if (found == activeRecording->answers_.end())
        return std::nullopt;
    return found->second;
}

} // namespace lanternmoth
