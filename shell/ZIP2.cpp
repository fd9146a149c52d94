#include "shell/ZIP2.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "engine/core/Log.h"
#include "shell/FileIo.h"

const std::string ZIP2::DirectorySeparatorChar = "/";

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FdCloser {
    int fd = -1;
    explicit FdCloser(int f) : fd(f) {}
    ~FdCloser() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    FdCloser(FdCloser&& other) noexcept : fd(other.fd) { other.fd = -1; }
    FdCloser& operator=(FdCloser&& other) noexcept {
        std::swap(fd, other.fd);
        return *this;
    }
};

std::string OpenError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

Archive OpenArchive(const std::string& path, int flags, std::string& error) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), flags, &code);
    if (archive == nullptr) {
        error = engine::Concat(path, ": ", OpenError(code));
    }
    return Archive(archive);
}

std::string ArchiveError(zip_t* archive) {
    return zip_error_strerror(zip_get_error(archive));
}

// ---- compress ----------------------------------------------------------------------------

std::string EntryName(const std::string& path, const std::string& root) {
    // Only the leading root is removed: removing it wherever it occurs would mangle names
    // that repeat the root's text further down.
    std::string name = path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
    while (!name.empty() && name.front() == '/') {
        name.erase(0, 1);
    }
    return name;
}

std::vector<std::string> ListDirectory(const std::string& dir) {
    std::vector<std::string> names;
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr) {
        throw ZIP2Error(engine::Concat("cannot list ", dir, ": ", std::strerror(errno)));
    }
    while (dirent* entry = ::readdir(handle)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(handle);
    // The listing order of the file system is arbitrary; sorting makes archives reproducible.
    std::sort(names.begin(), names.end());
    return names;
}

void AddPath(zip_t* archive, const std::string& path, const std::string& root) {
    struct stat linkInfo {};
    struct stat info {};
    if (::lstat(path.c_str(), &linkInfo) != 0 || ::stat(path.c_str(), &info) != 0) {
        return;  // neither file nor directory: skipped
    }
    const std::string name = EntryName(path, root);
    if (S_ISDIR(info.st_mode)) {
        // A linked directory could lead back into itself; only real directories are walked.
        if (S_ISLNK(linkInfo.st_mode)) {
            return;
        }
        if (!name.empty() && zip_name_locate(archive, (name + "/").c_str(), 0) < 0 &&
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
            throw ZIP2Error(engine::Concat("cannot add directory ", name, ": ", ArchiveError(archive)));
        }
        const std::string prefix = path.back() == '/' ? path : path + "/";
        for (const std::string& child : ListDirectory(path)) {
            AddPath(archive, prefix + child, root);
        }
    } else if (S_ISREG(info.st_mode)) {
        zip_source_t* source = zip_source_file(archive, path.c_str(), 0, -1);
        if (source == nullptr) {
            throw ZIP2Error(engine::Concat("cannot read ", path, ": ", ArchiveError(archive)));
        }
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            throw ZIP2Error(engine::Concat("cannot add ", name, ": ", ArchiveError(archive)));
        }
    }
}

// ---- decompress --------------------------------------------------------------------------

// Why an entry name must not be extracted, or nothing.
std::optional<std::string> HostileName(const std::string& name) {
    if (name.empty()) {
        return "empty name";
    }
    if (name.front() == '/' || (name.size() >= 2 && name[1] == ':')) {
        return "absolute name";
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) {
            return "\"..\" component";
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::vector<std::string> Components(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        std::string part = name.substr(start, end - start);
        if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    return parts;
}

bool IsSymlinkAt(int dirFd, const std::string& name) {
    struct stat info {};
    return ::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

enum class Step { Ok, Skip, Fail };

// Opens (creating as needed) the directory `parts[0..count)` below rootFd without following any
// symbolic link, so an entry cannot leave the root through one planted there.
Step OpenDirectoryChain(int rootFd, const std::vector<std::string>& parts, size_t count, FdCloser& out,
                        std::string& why) {
    FdCloser current(::dup(rootFd));
    for (size_t i = 0; i < count; ++i) {
        const std::string& part = parts[i];
        if (::mkdirat(current.fd, part.c_str(), 0755) != 0 && errno != EEXIST) {
            why = engine::Concat("cannot create directory ", part, ": ", std::strerror(errno));
            return Step::Fail;
        }
        const int next = ::openat(current.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            if (IsSymlinkAt(current.fd, part)) {
                why = engine::Concat("goes through the symbolic link ", part);
                return Step::Skip;
            }
            why = engine::Concat("cannot open directory ", part, ": ", std::strerror(errno));
            return Step::Fail;
        }
        current = FdCloser(next);
    }
    out = std::move(current);
    return Step::Ok;
}

bool IsSymlinkEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    return system == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

Step WriteEntry(zip_t* archive, zip_uint64_t index, int dirFd, const std::string& leaf, std::string& why) {
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (entry == nullptr) {
        why = ArchiveError(archive);
        return Step::Fail;
    }
    const std::string temp = leaf + ".tvpart";
    ::unlinkat(dirFd, temp.c_str(), 0);
    const int fd = ::openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = engine::Concat("cannot create ", temp, ": ", std::strerror(errno));
        zip_fclose(entry);
        return Step::Fail;
    }
    std::vector<char> chunk(1 << 16);
    bool ok = true;
    while (ok) {
        const zip_int64_t n = zip_fread(entry, chunk.data(), chunk.size());
        if (n < 0) {
            why = zip_error_strerror(zip_file_get_error(entry));
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        const char* p = chunk.data();
        size_t left = static_cast<size_t>(n);
        while (left > 0) {
            const ssize_t w = ::write(fd, p, left);
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w < 0) {
                why = engine::Concat("cannot write ", leaf, ": ", std::strerror(errno));
                ok = false;
                break;
            }
            p += w;
            left -= static_cast<size_t>(w);
        }
    }
    zip_fclose(entry);
    if (::close(fd) != 0 && ok) {
        why = engine::Concat("cannot write ", leaf, ": ", std::strerror(errno));
        ok = false;
    }
    // rename replaces a link at `leaf` itself rather than writing through it.
    if (ok && ::renameat(dirFd, temp.c_str(), dirFd, leaf.c_str()) != 0) {
        why = engine::Concat("cannot replace ", leaf, ": ", std::strerror(errno));
        ok = false;
    }
    if (!ok) {
        ::unlinkat(dirFd, temp.c_str(), 0);
        return Step::Fail;
    }
    return Step::Ok;
}

bool MakeDirectories(const std::string& path) {
    std::string prefix;
    for (size_t pos = 0; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
                return false;
            }
        }
        if (pos < path.size()) {
            prefix += path[pos];
        }
    }
    return true;
}

}  // namespace

void ZIP2::checkFileSeparatorChar(std::string& file) {
    std::replace(file.begin(), file.end(), '\\', '/');
    if (DirectorySeparatorChar != "/") {
        std::replace(file.begin(), file.end(), '/', DirectorySeparatorChar[0]);
    }
}

void ZIP2::checkDirectorSeparatorChar(std::string& dir) {
    checkFileSeparatorChar(dir);
    if (dir.empty() || dir.back() != DirectorySeparatorChar[0]) {
        dir += DirectorySeparatorChar;
    }
}

void ZIP2::compress(std::string srcPath, std::string destZipFile, int /*level*/) {
    checkFileSeparatorChar(srcPath);
    checkFileSeparatorChar(destZipFile);
    std::string error;
    Archive archive = OpenArchive(destZipFile, ZIP_CREATE, error);
    if (!archive) {
        throw ZIP2Error(engine::Concat("compress: ", error));
    }
    std::string root = srcPath;
    struct stat info {};
    if (::stat(srcPath.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        const size_t slash = srcPath.rfind('/');
        root = slash == std::string::npos ? std::string() : srcPath.substr(0, slash);
    }
    AddPath(archive.get(), srcPath, root);  // throws; the archive is then discarded unchanged
    if (zip_close(archive.get()) != 0) {
        throw ZIP2Error(
            engine::Concat("compress: cannot write ", destZipFile, ": ", ArchiveError(archive.get())));
    }
    archive.release();
    // The library writes no file for an archive without entries (an empty directory, a source
    // that is gone); the caller still gets an archive, one that extracts to nothing.
    struct stat written {};
    if (::stat(destZipFile.c_str(), &written) != 0 && errno == ENOENT) {
        static constexpr uint8_t kEmptyArchive[22] = {'P', 'K', 5, 6};
        try {
            TvFramework::fileio::WriteReplacing(destZipFile, std::span<const uint8_t>(kEmptyArchive));
        } catch (const std::exception& error) {
            throw ZIP2Error(engine::Concat("compress: ", error.what()));
        }
    }
}

bool ZIP2::decompress(std::string zipFileName, std::string pathRoot) {
    checkFileSeparatorChar(zipFileName);
    checkFileSeparatorChar(pathRoot);
    const auto fail = [](const std::string& description) {
        engine::Log::Error(engine::Concat("decompress error:", description));
        return false;
    };
    std::string error;
    Archive archive = OpenArchive(zipFileName, ZIP_RDONLY, error);
    if (!archive) {
        return fail(error);
    }
    const std::string rootPath = pathRoot.empty() ? std::string(1, '.') : pathRoot;
    if (!MakeDirectories(rootPath)) {
        return fail(engine::Concat("cannot create ", rootPath, ": ", std::strerror(errno)));
    }
    FdCloser root(::open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.fd < 0) {
        return fail(engine::Concat("cannot open ", rootPath, ": ", std::strerror(errno)));
    }

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (rawName == nullptr) {
            return fail(ArchiveError(archive.get()));
        }
        std::string name = rawName;
        std::replace(name.begin(), name.end(), '\\', '/');
        const auto skip = [&](const std::string& why) {
            engine::Log::Warning(engine::Concat("decompress: skipped entry \"", name, "\": ", why));
        };
        if (auto hostile = HostileName(name)) {
            skip(*hostile);
            continue;
        }
        if (IsSymlinkEntry(archive.get(), index)) {
            skip("symbolic link");
            continue;
        }
        const bool isDirectory = name.back() == '/';
        const auto parts = Components(name);
        if (parts.empty()) {
            continue;
        }
        FdCloser dir(-1);
        std::string why;
        const Step opened =
            OpenDirectoryChain(root.fd, parts, isDirectory ? parts.size() : parts.size() - 1, dir, why);
        if (opened == Step::Skip) {
            skip(why);
            continue;
        }
        if (opened == Step::Fail) {
            return fail(engine::Concat(name, ": ", why));
        }
        if (isDirectory) {
            continue;
        }
        if (WriteEntry(archive.get(), index, dir.fd, parts.back(), why) != Step::Ok) {
            return fail(engine::Concat(name, ": ", why));
        }
    }
    return true;
}

ZIP2::EntryRead ZIP2::readEntry(const std::string& zipFileName, const std::string& entryName) {
    EntryRead result;
    Archive archive = OpenArchive(zipFileName, ZIP_RDONLY, result.error);
    if (!archive) {
        result.status = EntryRead::Status::OpenFailed;
        return result;
    }
    const zip_int64_t index = zip_name_locate(archive.get(), entryName.c_str(), 0);
    if (index < 0) {
        result.status = EntryRead::Status::NoEntry;
        return result;
    }
    zip_stat_t info;
    zip_stat_init(&info);
    zip_file_t* entry = nullptr;
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &info) != 0 ||
        (entry = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0)) == nullptr) {
        result.status = EntryRead::Status::ReadFailed;
        result.error = ArchiveError(archive.get());
        return result;
    }
    const zip_uint64_t size = (info.valid & ZIP_STAT_SIZE) ? info.size : 0;
    // Grow with the data actually read rather than trusting a recorded size up front.
    result.bytes.reserve(static_cast<size_t>(std::min<zip_uint64_t>(size, 16u << 20)));
    std::vector<uint8_t> chunk(1 << 16);
    result.status = EntryRead::Status::Ok;
    while (result.bytes.size() < size) {
        const auto want = std::min<zip_uint64_t>(chunk.size(), size - result.bytes.size());
        const zip_int64_t n = zip_fread(entry, chunk.data(), want);
        if (n < 0) {
            result.status = EntryRead::Status::ReadFailed;
            result.error = zip_error_strerror(zip_file_get_error(entry));
            break;
        }
        if (n == 0) {
            break;
        }
        result.bytes.insert(result.bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    zip_fclose(entry);
    return result;
}

std::vector<std::string> ZIP2::listEntries(const std::string& zipFileName, std::string* error) {
    std::string message;
    Archive archive = OpenArchive(zipFileName, ZIP_RDONLY, message);
    std::vector<std::string> names;
    if (!archive) {
        if (error != nullptr) {
            *error = message;
        }
        return names;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}
