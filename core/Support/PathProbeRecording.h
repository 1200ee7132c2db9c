#pragma once
// The existence answers a piece of work depended on. Import resolution asks which paths exist;
// what it found stays right exactly as long as every one of those answers stays the same.

#include <string>
#include <vector>

namespace lanternmoth {

struct PathProbe {
    /// As asked: the text the system call got.
    std::string path;
    bool exists = false;

    bool operator==(const PathProbe&) const = default;
};

/// While one is alive on a thread, every pathExists() answer on that thread is noted in it.
/// One at a time per thread.
class PathProbeRecording {
public:
    PathProbeRecording();
    ~PathProbeRecording();
    PathProbeRecording(const PathProbeRecording&) = delete;
    PathProbeRecording& operator=(const PathProbeRecording&) = delete;

    /// The answers so far, in the order asked.
    std::vector<PathProbe> take();

    /// Notes one answer in the thread's recording, if it has one.
    static void note(const std::string& path, bool exists);

private:
    std::vector<PathProbe> probes_;
};

} // namespace lanternmoth
