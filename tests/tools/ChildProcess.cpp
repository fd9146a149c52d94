/*
 * Starts a program with posix_spawn, polls it until it exits or a deadline passes, and hands back
 * its exit status and everything it wrote. The output goes to a file rather than a pipe, so a
 * child that writes a lot cannot block on a full buffer. The text is read back only after the
 * child has been reaped. LinesStartingWith then picks log lines out of such text.
 */
#include "tests/tools/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "tests/shell/DataTempDir.h"

extern char** environ;

namespace TvTest {

namespace fs = std::filesystem;
using TvFramework::testing::ReadFileText;

// Runs a program with its output in a file, killing it when it outlives the deadline.
ChildResult RunChild(const std::vector<std::string>& args, const fs::path& outputFile,
                     std::chrono::microseconds deadline) {
    ChildResult result;
    // The pointers borrow from args, which outlives the spawn. args must hold at least the
    // program's path, and posix_spawn does not search PATH for it.
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open above: both streams then share one file offset and append in turn
    // instead of overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.output = "spawn failed: " + std::to_string(spawned);
        return result;
    }

    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.finished = true;
            // A child ended by a signal of its own still counts as finished; signal 11 gives 139.
            result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Checked after waitpid, so a child that has already exited is never reported as killed.
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        // Short steps near the deadline, so a kill lands where it was asked to.
        const auto left = until - std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(5), std::max<std::chrono::steady_clock::duration>(left, {})));
    }
    result.output = ReadFileText(outputFile);
    return result;
}

std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace TvTest
