#include "shell/ZipInstall.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "shell/FileIo.h"
#include "shell/RootedDirectory.h"

namespace TvFramework {
namespace {

constexpr const char* kCommitMark = ".commit";

using Step = RootedDirectory::Step;
using Parts = std::vector<std::string>;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

std::string ArchiveError(zip_t* archive) {
    return zip_error_strerror(zip_get_error(archive));
}

// Why an entry name must not be extracted, or nothing.
std::optional<std::string> HostileName(const std::string& name) {
    if (name.empty()) {
        return "empty name";
    }
    if (name.front() == '/' || (name.size() >= 2 && name[1] == ':')) {
        return "absolute name";
    }
    for (const std::string& part : RootedDirectory::Components(name)) {
        if (part == "..") {
            return "\"..\" component";
        }
    }
    return std::nullopt;
}

bool IsSymlinkEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    return system == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

// Whether the entry can take its place in the target: every directory on the way is missing or
// a real directory (Link when one is a symbolic link) and a file's place is not a directory.
Step CheckPlace(int rootFd, const Parts& parts, bool isDirectory, std::string& why) {
    UniqueFd current(::dup(rootFd));
    const size_t directories = isDirectory ? parts.size() : parts.size() - 1;
    for (size_t i = 0; i < parts.size(); ++i) {
        struct stat info {};
        if (::fstatat(current.get(), parts[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return Step::Ok;  // missing from here on: created at the install
        }
        if (i == directories) {  // the file's own place: an old file, or a link replaced by it
            if (S_ISDIR(info.st_mode)) {
                why = engine::Concat(parts[i], " is a directory in the target");
                return Step::Failed;
            }
            return Step::Ok;
        }
        if (S_ISLNK(info.st_mode)) {
            why = engine::Concat("goes through the symbolic link ", parts[i]);
            return Step::Link;
        }
        if (!S_ISDIR(info.st_mode)) {
            why = engine::Concat(parts[i], " is a file in the target");
            return Step::Failed;
        }
        current.Reset(
            ::openat(current.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!current) {
            why = engine::Concat("cannot open directory ", parts[i], ": ", std::strerror(errno));
            return Step::Failed;
        }
    }
    return Step::Ok;
}

// Streams one entry into `leaf` of dirFd; the library checks the entry's checksum and size as
// the last bytes are read, so a damaged entry fails here.
bool StageEntry(zip_t* archive, zip_uint64_t index, int dirFd, const std::string& leaf, std::string& why) {
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (entry == nullptr) {
        why = ArchiveError(archive);
        return false;
    }
    UniqueFd fd(::openat(dirFd, leaf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd) {
        why = engine::Concat("cannot create ", leaf, ": ", std::strerror(errno));
        zip_fclose(entry);
        return false;
    }
    std::vector<uint8_t> chunk(1 << 16);
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(entry, chunk.data(), chunk.size());
        if (n < 0) {
            why = zip_error_strerror(zip_file_get_error(entry));
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        if (!WriteAll(fd.get(), chunk.data(), static_cast<size_t>(n))) {
            why = engine::Concat("cannot write ", leaf, ": ", std::strerror(errno));
            ok = false;
            break;
        }
    }
    zip_fclose(entry);
    // On the disk before the commit mark can be.
    if (ok && ::fsync(fd.get()) != 0) {
        why = engine::Concat("cannot write ", leaf, ": ", std::strerror(errno));
        ok = false;
    }
    if (!fd.Close() && ok) {
        why = engine::Concat("cannot write ", leaf, ": ", std::strerror(errno));
        ok = false;
    }
    return ok;
}

std::string StagePath(const std::string& root) {
    return root + (root.empty() || root.back() == '/' ? "" : "/") + ZipInstall::kStageName;
}

bool RemoveTree(const std::string& path, std::string& why) {
    std::error_code error;
    std::filesystem::remove_all(path, error);  // never follows a link, removes it
    if (error) {
        why = engine::Concat("cannot remove ", path, ": ", error.message());
        return false;
    }
    return true;
}

// The names in a directory, without "." and "..", sorted so the moves happen in a fixed order.
bool ListNames(int dirFd, std::vector<std::pair<std::string, bool>>& out, std::string& why) {
    DIR* dir = ::fdopendir(::dup(dirFd));
    if (dir == nullptr) {
        why = std::strerror(errno);
        return false;
    }
    ::rewinddir(dir);
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat info {};
        const bool isDirectory =
            ::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        out.emplace_back(name, isDirectory);
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end());
    return true;
}

// Moves every staged file over its place in the target, one rename each; a file already moved
// is simply no longer in the stage, so running this again after a kill picks up where it was.
// Walks with its own stack: names may nest thousands deep.
bool MoveIntoPlace(const RootedDirectory& root, const RootedDirectory& stage, std::string& why) {
    std::vector<Parts> pending{{}};
    bool ok = true;
    while (!pending.empty()) {
        const Parts parts = std::move(pending.back());
        pending.pop_back();
        UniqueFd from;
        UniqueFd to;
        if (stage.OpenDirectory(parts, parts.size(), from, why) != Step::Ok) {
            return false;
        }
        const Step placed = root.OpenDirectory(parts, parts.size(), to, why);
        if (placed == Step::Link) {
            // A link that appeared since the entries were checked: its files are dropped, never
            // written through it.
            engine::Log::Warning(engine::Concat("decompress: skipped ", root.path(), " entries that ", why));
            continue;
        }
        if (placed != Step::Ok) {
            return false;
        }
        std::vector<std::pair<std::string, bool>> names;
        if (!ListNames(from.get(), names, why)) {
            return false;
        }
        for (const auto& [name, isDirectory] : names) {
            if (parts.empty() && name == kCommitMark) {
                continue;
            }
            if (isDirectory) {
                Parts child = parts;
                child.push_back(name);
                pending.push_back(std::move(child));
            } else if (::renameat(from.get(), name.c_str(), to.get(), name.c_str()) != 0) {
                engine::Log::Error(engine::Concat("decompress error:cannot move ", name,
                                                  " into place: ", std::strerror(errno)));
                ok = false;
            }
        }
    }
    if (!ok) {
        why = "some files could not be moved into place";
    }
    return ok;
}

// Finishes a committed stage: moves the files, makes the moves durable, then drops the mark
// and the (by then empty) stage.
bool Finish(const RootedDirectory& root, const std::string& stagePath, std::string& why) {
    RootedDirectory stage;
    if (!stage.Open(stagePath, why) || !MoveIntoPlace(root, stage, why)) {
        return false;
    }
    if (::unlinkat(stage.fd(), kCommitMark, 0) != 0 && errno != ENOENT) {
        why = engine::Concat("cannot remove the commit mark: ", std::strerror(errno));
        return false;
    }
    try {
        fileio::SyncDirectory(stagePath);
    } catch (const std::exception& error) {
        why = error.what();
        return false;
    }
    return RemoveTree(stagePath, why);
}

enum class StageState { None, Uncommitted, Committed };

StageState StateOf(const RootedDirectory& root) {
    struct stat info {};
    if (::fstatat(root.fd(), ZipInstall::kStageName, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return StageState::None;
    }
    if (!S_ISDIR(info.st_mode)) {
        return StageState::Uncommitted;  // a planted link or file: ours to remove, never to follow
    }
    const std::string mark = std::string(ZipInstall::kStageName) + "/" + kCommitMark;
    return ::fstatat(root.fd(), mark.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? StageState::Committed
                                                                               : StageState::Uncommitted;
}

bool RecoverOpen(const RootedDirectory& root, std::string& why) {
    const std::string stagePath = StagePath(root.path());
    switch (StateOf(root)) {
        case StageState::None:
            return true;
        case StageState::Uncommitted:
            engine::Log::Info(engine::Concat("decompress: discarded an unfinished install in ", root.path()));
            return RemoveTree(stagePath, why);
        case StageState::Committed:
            engine::Log::Info(
                engine::Concat("decompress: finishing an interrupted install in ", root.path()));
            return Finish(root, stagePath, why);
    }
    return true;
}

// Writes every entry into the stage; false (with why) at the first entry that cannot be.
bool StageAll(zip_t* archive, const RootedDirectory& root, const RootedDirectory& stage, std::string& why) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        if (rawName == nullptr) {
            why = ArchiveError(archive);
            return false;
        }
        std::string name = rawName;
        std::replace(name.begin(), name.end(), '\\', '/');
        const auto skip = [&](const std::string& reason) {
            engine::Log::Warning(engine::Concat("decompress: skipped entry \"", name, "\": ", reason));
        };
        if (auto hostile = HostileName(name)) {
            skip(*hostile);
            continue;
        }
        if (IsSymlinkEntry(archive, index)) {
            skip("symbolic link");
            continue;
        }
        const bool isDirectory = name.back() == '/';
        const Parts parts = RootedDirectory::Components(name);
        if (parts.empty()) {
            continue;
        }
        if (parts.front() == ZipInstall::kStageName) {
            skip("the name is reserved for installs in progress");
            continue;
        }
        const Step place = CheckPlace(root.fd(), parts, isDirectory, why);
        if (place == Step::Link) {
            skip(why);
            continue;
        }
        if (place == Step::Failed) {
            why = engine::Concat(name, ": ", why);
            return false;
        }
        UniqueFd dir;
        if (stage.OpenDirectory(parts, isDirectory ? parts.size() : parts.size() - 1, dir, why) != Step::Ok) {
            why = engine::Concat(name, ": ", why);
            return false;
        }
        if (!isDirectory && !StageEntry(archive, index, dir.get(), parts.back(), why)) {
            why = engine::Concat(name, ": ", why);
            return false;
        }
    }
    return true;
}

// The point of no return: the staged files went to the disk as they were written, their
// directories' entries go now, then the mark does.
bool SyncTree(const RootedDirectory& stage, std::string& why) {
    std::vector<Parts> pending{{}};
    while (!pending.empty()) {
        const Parts parts = std::move(pending.back());
        pending.pop_back();
        UniqueFd dir;
        std::vector<std::pair<std::string, bool>> names;
        if (stage.OpenDirectory(parts, parts.size(), dir, why) != Step::Ok ||
            !ListNames(dir.get(), names, why)) {
            return false;
        }
        for (const auto& [name, isDirectory] : names) {
            if (isDirectory) {
                Parts child = parts;
                child.push_back(name);
                pending.push_back(std::move(child));
            }
        }
        if (::fsync(dir.get()) != 0) {
            why = engine::Concat("cannot flush ", stage.path(), ": ", std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool Commit(const RootedDirectory& stage, std::string& why) {
    if (!SyncTree(stage, why)) {
        return false;
    }
    UniqueFd mark(
        ::openat(stage.fd(), kCommitMark, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!mark || ::fsync(mark.get()) != 0 || !mark.Close() || ::fsync(stage.fd()) != 0) {
        why = engine::Concat("cannot write the commit mark: ", std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

bool ZipInstall::Install(const std::string& zipFileName, const std::string& pathRoot) {
    const auto fail = [](const std::string& description) {
        engine::Log::Error(engine::Concat("decompress error:", description));
        return false;
    };
    int code = 0;
    Archive archive(zip_open(zipFileName.c_str(), ZIP_RDONLY, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail(engine::Concat(zipFileName, ": ", text));
    }
    const std::string rootPath = pathRoot.empty() ? std::string(".") : pathRoot;
    RootedDirectory root;
    std::string why;
    try {
        fileio::CreateDirectories(rootPath);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    if (!root.Open(rootPath, why)) {
        return fail(why);
    }
    if (!RecoverOpen(root, why)) {
        return fail(engine::Concat("an earlier install into ", rootPath, " could not be finished: ", why));
    }
    const std::string stagePath = StagePath(rootPath);
    RootedDirectory stage;
    if (::mkdirat(root.fd(), kStageName, 0755) != 0 || !stage.Open(stagePath, why)) {
        return fail(
            engine::Concat("cannot create ", stagePath, ": ", why.empty() ? std::strerror(errno) : why));
    }
    if (!StageAll(archive.get(), root, stage, why) || !Commit(stage, why)) {
        std::string ignored;
        RemoveTree(stagePath, ignored);
        return fail(why);
    }
    if (!Finish(root, stagePath, why)) {
        // Decided but not finished: the next install into this directory, or the boot, ends it.
        return fail(engine::Concat(why, " (the install is completed at the next start)"));
    }
    return true;
}

bool ZipInstall::Recover(const std::string& pathRoot) {
    RootedDirectory root;
    std::string why;
    struct stat info {};
    if (::stat((pathRoot.empty() ? "." : pathRoot.c_str()), &info) != 0) {
        return true;  // no target, so nothing was installed into it
    }
    if (!root.Open(pathRoot, why) || !RecoverOpen(root, why)) {
        engine::Log::Error(engine::Concat("decompress error:", why));
        return false;
    }
    return true;
}

}  // namespace TvFramework
