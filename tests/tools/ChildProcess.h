#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace TvTest {

struct ChildResult {
    bool finished = false;  // false: killed at the deadline
    int exitStatus = -1;
    std::string output;  // standard output and standard error, interleaved as written
};

// The repository the tools' tests read their content from: TV_SOURCE_DIR (set by ctest), else the
// tree they were built from.
inline std::filesystem::path SourceDir() {
    if (const char* dir = std::getenv("TV_SOURCE_DIR")) {
        return dir;
    }
    return TV_TEST_SOURCE_DIR;
}

// Runs a program with its output in a file, killing it (SIGKILL) when it outlives the deadline.
ChildResult RunChild(const std::vector<std::string>& args, const std::filesystem::path& outputFile,
                     std::chrono::microseconds deadline);

// The lines of a child's output that start with prefix, in order.
std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& prefix);

}  // namespace TvTest
