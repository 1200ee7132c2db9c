#pragma once
// A file created next to its target, exclusively and under a name nobody can foretell
// ("<target>.tmp-" and 16 random hexadecimal digits), so that whatever was planted at a name
// it might take (a link to a file elsewhere, say) is never written through. It is removed
// again unless it was moved over the target.

#include <filesystem>
#include <string>
#include <string_view>

namespace lanternmoth {

/// In the name of every temporary and of nothing else in the cache.
inline constexpr std::string_view kTemporaryMarker = ".tmp-";

class TemporarySibling {
public:
    /// Creates the file (mode 0644 less the umask); created() tells whether that worked.
    explicit TemporarySibling(const std::filesystem::path& target);
    /// The same for the target `name` in the open folder `folder`, which must stay open while
    /// this lives: each call then looks up one name instead of walking the whole path again.
    TemporarySibling(int folder, std::string name);
    ~TemporarySibling();
    TemporarySibling(const TemporarySibling&) = delete;
    TemporarySibling& operator=(const TemporarySibling&) = delete;

    bool created() const { return !temporary_.empty(); }
    bool writeAndClose(std::string_view bytes);
    bool moveOverTarget();

private:
    void create();

    /// AT_FDCWD for a target given by its path.
    int folder_;
    /// Both from `folder_`.
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool moved_ = false;
};

} // namespace lanternmoth
