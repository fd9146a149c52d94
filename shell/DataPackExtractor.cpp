/*
 * Unpacks a data pack into a target directory, one record per ExtractNext call, so the caller can
 * spread the work out. The constructors all lead to Start, which prepares the directory and reads
 * the file count; problems there are recorded through Fail, not thrown. Each record then passes
 * from its header through the name checks to WriteRecord, which creates the file relative to an
 * open directory descriptor and lets the source write the content into it. Any failure is final:
 * it closes the source, and files already written stay in place. Sync is a separate step for the
 * caller.
 */
#include "shell/DataPackExtractor.h"

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "shell/FileIo.h"

namespace TvFramework {

DataPackExtractor::DataPackExtractor(std::unique_ptr<DataPackSource> source, std::string targetDir)
    : source_(std::move(source)), target_(std::move(targetDir)) {
    Start();
}

DataPackExtractor::DataPackExtractor(std::vector<uint8_t> packBytes, std::string targetDir)
    : DataPackExtractor(std::make_unique<DataPackMemorySource>(std::move(packBytes)), std::move(targetDir)) {}

// Passes the span on without copying here, so the caller must keep the bytes alive until
// extraction has ended.
DataPackExtractor::DataPackExtractor(std::span<const uint8_t> borrowedPackBytes, std::string targetDir)
    : DataPackExtractor(std::make_unique<DataPackMemorySource>(borrowedPackBytes), std::move(targetDir)) {}

void DataPackExtractor::Start() {
    // Error messages append record names directly to target_, so "out" becomes "out/". An empty
    // target stays empty, because adding the slash would turn it into the filesystem root.
    if (!target_.empty() && target_.back() != '/') {
        target_ += '/';
    }
    if (source_ == nullptr) {
        Fail("extract error: there is no data pack to read");
        return;
    }
    std::string why;
    try {
        // Has to come before root_.Open, which needs the directory to exist.
        fileio::CreateDirectories(target_);
    } catch (const std::exception& error) {
        Fail(engine::Concat("extract error: ", error.what()));
        return;
    }
    if (!root_.Open(target_, why)) {
        Fail(engine::Concat("extract error: ", why));
        return;
    }
    try {
        // ByteBufferError derives from std::runtime_error, so its handler must stay first to give
        // the more specific message.
        count_ = source_->ReadCount();
    } catch (const ByteBufferError& error) {
        Fail(engine::Concat("extract error: data pack has no valid file count: ", error.what()));
    } catch (const std::runtime_error& error) {
        Fail(engine::Concat("extract error: ", error.what()));
    }
}

void DataPackExtractor::Fail(std::string message) {
    failed_ = true;
    error_ = std::move(message);
    engine::Log::Error(error_);
    // The source is null when Start fails for lack of one. Sync can also fail after the last
    // record has closed the source, so Close has to accept a second call.
    if (source_ != nullptr) {
        source_->Close();
    }
    openDirs_.clear();
}

// Returns a descriptor for the record's parent directory, reusing one already open when possible.
// The descriptor still belongs to openDirs_, so use it before the next call, which may clear the
// cache. parts must not be empty, as parts.size() - 1 would wrap; ExtractNext ensures that.
int DataPackExtractor::Directory(const std::vector<std::string>& parts, std::string& why,
                                 RootedDirectory::Step& step) {
    // The key is every part but the last: "a/b/c.txt" gives "a/b/", and a file directly in the
    // target gives an empty key.
    std::string key;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        key += parts[i];
        key += '/';
    }
    if (auto found = openDirs_.find(key); found != openDirs_.end()) {
        step = RootedDirectory::Step::Ok;
        return found->second.get();
    }
    UniqueFd dir;
    step = root_.OpenDirectory(parts, parts.size() - 1, dir, why);
    if (step != RootedDirectory::Step::Ok) {
        return -1;
    }
    // Bounded, so a pack spread over thousands of directories does not run out of descriptors.
    if (openDirs_.size() >= 64) {
        // Done before the new entry is added, so the descriptor about to be returned is not closed
        // with the old ones.
        openDirs_.clear();
    }
    return openDirs_.emplace(std::move(key), std::move(dir)).first->second.get();
}

RootedDirectory::Step DataPackExtractor::WriteRecord(const std::vector<std::string>& parts,
                                                     std::string& why) {
    RootedDirectory::Step step;
    const int dir = Directory(parts, why, step);
    if (step != RootedDirectory::Step::Ok) {
        return step;
    }
    UniqueFd out;
    step = RootedDirectory::CreateFile(dir, parts.back(), out, why);
    if (step != RootedDirectory::Step::Ok) {
        return step;
    }
    // Close is checked too, because some systems report a failed write only then. In that case why
    // may still be empty, and errno supplies the text.
    if (!source_->WriteContent(out.get(), why) || !out.Close()) {
        if (why.empty()) {
            why = std::strerror(errno);
        }
        return RootedDirectory::Step::Failed;
    }
    return RootedDirectory::Step::Ok;
}

// The result is a pacing hint, not success: false also comes back when nothing is left, after a
// failure and for most written records. Callers must look at the extractor's state to tell these
// apart.
bool DataPackExtractor::ExtractNext() {
    if (Done()) {
        return false;
    }
    DataPackSource::Header record;
    try {
        // Reads only the header, so a rejected name stops the extraction before any content is
        // written. Messages use written_ + 1 to count files from 1.
        record = source_->ReadHeader();
    } catch (const ByteBufferError& error) {
        Fail(engine::Concat("extract error: data pack truncated in file ", written_ + 1, " of ", count_, ": ",
                            error.what()));
        return false;
    } catch (const std::runtime_error& error) {
        Fail(engine::Concat("extract error: data pack file ", written_ + 1, " of ", count_, ": ",
                            error.what()));
        return false;
    }
    if (auto problem = DataPack::CheckName(record.name)) {
        Fail(engine::Concat("extract error: data pack file ", written_ + 1, " \"", record.name.substr(0, 200),
                            "\" rejected: ", *problem));
        return false;
    }

    const std::vector<std::string> parts = RootedDirectory::Components(record.name);
    if (parts.empty()) {  // "." and the like: no file to write
        Fail(engine::Concat("extract error: data pack file ", written_ + 1, " \"", record.name.substr(0, 200),
                            "\" rejected: it names no file"));
        return false;
    }
    std::string why;
    const RootedDirectory::Step step = WriteRecord(parts, why);
    // A link on the path gets its own message, in which why completes the sentence begun by "the
    // path".
    if (step == RootedDirectory::Step::Link) {
        Fail(engine::Concat("extract error: refusing to write ", target_, record.name, ": the path ", why,
                            " inside ", target_));
        return false;
    }
    if (step == RootedDirectory::Step::Failed) {
        Fail(engine::Concat("extract error: cannot write ", target_, record.name, ": ", why));
        return false;
    }

    ++written_;
    // Releases the source and the cached directories with the last record, without waiting for the
    // extractor to be destroyed.
    if (written_ >= count_) {
        source_->Close();
        openDirs_.clear();
    }
    // Starting from 0, eleven records raise counter_ to 11 and return false; the twelfth finds it
    // above 10, resets it and returns true. The caller is thus signalled once every twelve files.
    if (counter_ > 10) {
        counter_ = 0;
        return true;
    }
    ++counter_;
    return false;
}

// Asks root_ to sync what was written. A failure here marks the whole extraction as failed, even
// if every record was written.
bool DataPackExtractor::Sync() {
    if (failed_) {
        return false;
    }
    std::string why;
    if (!root_.SyncAll(why)) {
        Fail(engine::Concat("extract error: ", why));
        return false;
    }
    return true;
}

}  // namespace TvFramework
