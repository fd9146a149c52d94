#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/DataPackSource.h"
#include "shell/RootedDirectory.h"

namespace TvFramework {

// The per-record work of the content extraction, one record per call, so the boot's stepped
// task can announce LOADING_PROGRESS and wait a frame between records as the counter says.
//
//   DataPackExtractor extractor(DataPackFileSource::Open(packPath, why), RuntimeEnv::PatchDataPath());
//   while (!extractor.Done()) {
//       if (extractor.ExtractNext()) { dispatch LOADING_PROGRESS; wait one frame; }
//   }
//   if (!extractor.Failed() && extractor.Sync()) { write the digest; start OnUpdateResource; }
//
// A failure (truncated pack, a name that is absolute or has a ".." component, a symbolic link
// inside the target on the way to a file, a read or write error) is logged at error level once,
// stops the extraction and leaves the files written so far. A record the pack does not hold in
// full is refused before its output file is touched. The target directory is created when
// missing; links in its own path are followed, links below it never.
class DataPackExtractor {
  public:
    // The target is the directory the names are relative to; a missing trailing "/" is added.
    // A null source (one that could not be opened) fails the extraction at once.
    DataPackExtractor(std::unique_ptr<DataPackSource> source, std::string targetDir);
    DataPackExtractor(std::vector<uint8_t> packBytes, std::string targetDir);
    // Over pack bytes held elsewhere (a fetch result), which must outlive the extractor.
    DataPackExtractor(std::span<const uint8_t> borrowedPackBytes, std::string targetDir);

    // Writes the next record. Returns true when an announcement is due after it: after the
    // 12th file and then after every 12 more. Does nothing once Done().
    bool ExtractNext();

    // Flushes what was written to the disk (before the caller records the extraction as done).
    // False, logged, when that fails.
    bool Sync();

    // Every record written, or failed.
    bool Done() const { return failed_ || written_ >= count_; }
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }
    int32_t FileCount() const { return count_; }
    int32_t FilesWritten() const { return written_; }

  private:
    void Start();
    void Fail(std::string message);
    // The descriptor of the record's directory, opened through the cache.
    int Directory(const std::vector<std::string>& parts, std::string& why, RootedDirectory::Step& step);
    // Creates the record's file and writes its content from the source.
    RootedDirectory::Step WriteRecord(const std::vector<std::string>& parts, std::string& why);

    std::unique_ptr<DataPackSource> source_;
    std::string target_;
    RootedDirectory root_;
    int32_t count_ = 0;
    int32_t written_ = 0;
    int counter_ = 0;
    bool failed_ = false;
    std::string error_;
    // Directories already opened, so a pack of many files in few directories walks each
    // directory once rather than once per file.
    std::unordered_map<std::string, UniqueFd> openDirs_;
};

}  // namespace TvFramework
