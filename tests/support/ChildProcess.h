#pragma once
// A forked child of the test process that runs one function and nothing else: no test
// machinery runs in it, and it leaves through _exit() with the function's result. Used to
// scan as another user and to kill scans part-way.

#include <functional>
#include <string>
#include <sys/types.h>

namespace lanternmoth::testing {

class ChildProcess {
public:
    struct Outcome {
        bool exited = false;
        /// The child's exit status, when it exited.
        int exitCode = -1;
        /// The signal that ended it, when one did.
        int signal = 0;
        /// Everything the child wrote to its output.
        std::string output;
    };

    /// Forks at once. The child calls `body` with the descriptor of its output and exits with
    /// the value it returns; an exception escaping `body` exits with 125.
    explicit ChildProcess(const std::function<int(int output)>& body);
    /// Kills and reaps a child that is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void kill();
    /// Reads the child's output to its end, then waits for the child to end.
    Outcome wait();

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

/// Writes all of `text` to a descriptor, as a child reports back.
void writeAll(int fd, const std::string& text);

} // namespace lanternmoth::testing
