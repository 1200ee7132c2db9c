/*
 * A thread-local pointer leads note() to the recording constructed last on the calling thread, so
 * callers pass none.
 */
#include "Support/PathProbeRecording.h"

#include <utility>

namespace lanternmoth {

namespace {
thread_local std::vector<PathProbe>* activeProbes = nullptr;
} // namespace

PathProbeRecording::PathProbeRecording() { activeProbes = &probes_; }

PathProbeRecording::~PathProbeRecording() {
    // Leaves the pointer alone when a later recording has replaced this one.
    if (activeProbes == &probes_)
        activeProbes = nullptr;
}

std::vector<PathProbe> PathProbeRecording::take() { return std::exchange(probes_, {}); }

void PathProbeRecording::note(const std::string& path, bool exists) {
    if (activeProbes)
        activeProbes->push_back({path, exists});
}

} // namespace lanternmoth
