#pragma once

// Internal to the URL fetch: the state one request shares between the main thread and a worker.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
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

// A read-only mapping of a whole local file. Large packaged files (the data pack) are mapped
// rather than read: the page cache is handed over without a copy or a first touch of fresh
// memory. A reader walking the file front to back reports how far it got, and the mapping keeps
// only a window around it, so the file never needs its size in memory. The packaged content is
// read-only for the life of the process.
class MappedFile {
  public:
    // Pages are handed back behind the reader in steps of kStep (so a reader may report every
    // record) and brought in up to kAhead bytes ahead of it.
    static constexpr std::size_t kStep = 4u << 20;
    static constexpr std::size_t kAhead = 2 * kStep;

    MappedFile(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

    // The reader is at `offset` and done with everything before it: the whole pages behind go
    // back to the system once a step has gathered (or the reader reached the end), and the
    // window ahead is mapped in. Pages handed back stay readable: a private mapping never
    // written to reads a page again from the file when it is touched.
    void ReleaseBefore(std::size_t offset);

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t released_ = 0;
    std::size_t populated_ = 0;
};

struct FetchJob {
    std::string url;
    FetchLimits limits;

    // Written by the worker, read by the main thread only after `finished` was seen under `mutex`.
    std::vector<std::uint8_t> bytes;
    // Set instead of bytes for a large local file; bytes is then filled only when asked for.
    std::shared_ptr<MappedFile> mapped;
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
