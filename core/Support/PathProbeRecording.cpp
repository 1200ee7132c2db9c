#include "Support/PathProbeRecording.h"

#include <utility>

namespace lanternmoth {

namespace {
thread_local PathProbeRecording* activeRecording = nullptr;
} // namespace

PathProbeRecording::PathProbeRecording() {
    remembered_.fill(kNone);
    activeRecording = this;
}

PathProbeRecording::~PathProbeRecording() {
    if (activeRecording == this)
        activeRecording = nullptr;
}

std::vector<PathProbe> PathProbeRecording::take() {
    remembered_.fill(kNone);
    return std::exchange(probes_, {});
}

std::size_t PathProbeRecording::placeOf(const std::filesystem::path& path) {
    return std::hash<std::string>()(path.native()) % kRemembered;
}

void PathProbeRecording::note(const std::filesystem::path& path, bool exists) {
    if (!activeRecording)
        return;
    std::vector<PathProbe>& probes = activeRecording->probes_;
    activeRecording->remembered_[placeOf(path)] = static_cast<std::uint32_t>(probes.size());
    probes.push_back({path, exists});
}

std::optional<bool> PathProbeRecording::answerFor(const std::filesystem::path& path) {
    if (!activeRecording)
        return std::nullopt;
    const std::uint32_t index = activeRecording->remembered_[placeOf(path)];
    const std::vector<PathProbe>& probes = activeRecording->probes_;
    if (index == kNone || index >= probes.size() || probes[index].path.native() != path.native())
        return std::nullopt;
    return probes[index].exists;
}

} // namespace lanternmoth
