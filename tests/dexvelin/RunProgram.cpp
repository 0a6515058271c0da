/*
 * Starts a program with posix_spawnp, collects its standard output through a pipe until the end,
 * and then waits for its exit code.
 */
#include "tests/dexvelin/RunProgram.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>

extern char** environ;

namespace qx::test {

ProgramResult RunProgram(const std::vector<std::string>& argv) {
    ProgramResult result;
    int fds[2];
    // Both ends close when the program starts; only the copy made by dup2 stays open, as standard
    // output.
    if (::pipe2(fds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    // The pointers lead into argv, which outlives the call. It must hold at least the program
    // name.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc == 0) {
        result.started = true;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // The end comes only once all write ends are closed, which is why the parent has
            // closed its own before reading.
            if (n <= 0) break;
            result.output.append(buffer, static_cast<std::size_t>(n));
        }
        // Waiting comes after reading: a program that fills the pipe would otherwise block for
        // ever.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A program ended by a signal gives -1.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(fds[0]);
    return result;
}

}  // namespace qx::test
