#pragma once

// Internal to the URL fetch: the state one request shares between the main thread and a worker.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine::detail {

struct FetchLimits {
    double connectTimeoutSeconds = 15.0;
    // Whole transfer; 0 means no limit beyond the stall rule below.
    double timeoutSeconds = 0.0;
    // A transfer slower than one byte per second for this long is abandoned.
    long stallSeconds = 60;
    std::uint64_t maxBytes = 1ull << 30;
};

struct FetchJob {
    std::string url;
    FetchLimits limits;

    // Written by the worker, read by the main thread only after `finished` was seen under `mutex`.
    std::vector<std::uint8_t> bytes;
    std::string error;
    long responseCode = 0;

    std::atomic<bool> cancelled{false};
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> expected{0};

    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;  // guarded by mutex

    // Guarded by the fetch pool's lock: the job is in the pool's completed list.
    bool handedOver = false;

    // Main thread only: the completion has been observed (by the pump or a blocking wait).
    bool observed = false;
};

// Runs a job to the end on the calling (worker) thread. Fills bytes or error.
void RunFetch(FetchJob& job);

// Reads `entry` of the zip archive at `archivePath` (a package file).
bool ReadZipEntry(const std::string& archivePath, const std::string& entry, std::uint64_t maxBytes,
                  std::vector<std::uint8_t>& out, std::string& error);

}  // namespace engine::detail
