#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace TvTest {

struct ChildResult {
    bool finished = false;  // false: killed at the deadline
    int exitStatus = -1;
    std::string output;  // standard output and standard error, interleaved as written
};

// Runs a program with its output in a file, killing it (SIGKILL) when it outlives the deadline.
ChildResult RunChild(const std::vector<std::string>& args, const std::filesystem::path& outputFile,
                     std::chrono::microseconds deadline);

}  // namespace TvTest
