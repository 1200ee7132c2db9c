/*
 * Forks a child joined to the parent by a one-way pipe, then collects its output and status. The
 * parent drains the pipe before reaping, so a child with much to say does not block on a full pipe
 * while the parent waits for its exit.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace lanternmoth::testing {

ChildProcess::ChildProcess(const std::function<int(int output)>& body) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("cannot create a pipe");
    pid_ = fork();
    if (pid_ < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw std::runtime_error("cannot fork");
    }
    if (pid_ == 0) {
        close(pipeFds[0]);
        int code = 125;
        try {
            code = body(pipeFds[1]);
        } catch (...) {
        }
        // _exit skips the atexit handlers and stdio flushing inherited from the test process.
        _exit(code);
    }
    // While the parent held this write end, read() in wait() would never see end of file.
    close(pipeFds[1]);
    output_ = pipeFds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
}

void ChildProcess::kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
}

ChildProcess::Outcome ChildProcess::wait() {
    Outcome outcome;
    char buffer[4096];
    while (true) {
        ssize_t n = read(output_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        outcome.output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // The pid is reaped and may be reused, so kill() and the destructor must no longer signal it.
    pid_ = -1;
    outcome.exited = WIFEXITED(status);
    if (outcome.exited) outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

void writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

} // namespace lanternmoth::testing
