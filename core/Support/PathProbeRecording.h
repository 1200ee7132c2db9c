#pragma once
// The existence answers a piece of work depended on. Import resolution asks which paths exist;
// what it found stays right exactly as long as every one of those answers stays the same.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lanternmoth {

struct PathProbe {
    /// As asked.
    std::filesystem::path path;
    bool exists = false;

    bool operator==(const PathProbe&) const = default;
};

/// While one is alive on a thread, every pathExists() answer on that thread is noted in it, and
/// a path asked about again is answered from the recent answers it holds. One at a time per thread.
class PathProbeRecording {
public:
    PathProbeRecording();
    ~PathProbeRecording();
    PathProbeRecording(const PathProbeRecording&) = delete;
    PathProbeRecording& operator=(const PathProbeRecording&) = delete;

    /// The answers so far, in the order asked.
    std::vector<PathProbe> take();

    /// Notes one answer in the thread's recording, if it has one.
    static void note(const std::filesystem::path& path, bool exists);
    /// The answer the thread's recording still remembers for `path`, if any.
    static std::optional<bool> answerFor(const std::filesystem::path& path);

private:
    /// A few hundred places, each holding the latest probe of the paths that hash to it: enough
    /// for the imports of one file, at a fixed size however many paths a file asks about.
    static constexpr std::size_t kRemembered = 256;
    static constexpr std::uint32_t kNone = UINT32_MAX;
    static std::size_t placeOf(const std::filesystem::path& path);

    std::vector<PathProbe> probes_;
    /// Indexes into `probes_`.
    std::array<std::uint32_t, kRemembered> remembered_;
};

} // namespace lanternmoth
