/*
 * Packs files and directories into zip archives and reads entries back through libzip. compress
 * hands its source to AddPath, which walks directories recursively and queues entries on the open
 * archive; zip_close then writes them out. Extraction goes to ZipInstall, while readEntry and
 * listEntries open the archive read-only. Functions on the compress path throw ZIP2Error, whereas
 * the readers report trouble through what they return. An Archive discards pending changes when it
 * goes out of scope, so compress must release it after a successful close.
 */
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
#include "shell/ZipInstall.h"

// Must hold a character, since the check functions below use its element 0. EntryName, AddPath and
// compress work with a literal '/', so another value here would not reach them.
const std::string ZIP2::DirectorySeparatorChar = "/";

namespace {

struct ArchiveCloser {
    // Discarding closes without writing, so leaving compress by an exception before zip_close
    // succeeds drops the queued entries.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// For a failed zip_open, which gives a bare code and no archive to ask. The text is copied before
// zip_error_fini, as it may belong to the error object.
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
    // Path "a/b/c.txt" under root "a/b" leaves "/c.txt" and so "c.txt". The root itself gives an
    // empty name, which AddPath relies on.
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
        // Following "." would make AddPath walk the same directory again, and ".." would lead out
        // of the source.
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
    // lstat describes a link itself and stat what it leads to, so both are needed to tell a linked
    // directory from a real one. A link to nothing fails stat and is skipped.
    if (::lstat(path.c_str(), &linkInfo) != 0 || ::stat(path.c_str(), &info) != 0) {
        return;  // neither file nor directory: skipped
    }
    const std::string name = EntryName(path, root);
    if (S_ISDIR(info.st_mode)) {
        // A linked directory could lead back into itself; only real directories are walked.
        if (S_ISLNK(linkInfo.st_mode)) {
            return;
        }
        // The root has an empty name and gets no entry. libzip stores directory names with a
        // trailing "/", hence the lookup in that form; without it, updating an archive that
        // already has the directory would fail in zip_dir_add.
        if (!name.empty() && zip_name_locate(archive, (name + "/").c_str(), 0) < 0 &&
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
            throw ZIP2Error(engine::Concat("cannot add directory ", name, ": ", ArchiveError(archive)));
        }
        const std::string prefix = path.back() == '/' ? path : path + "/";
        for (const std::string& child : ListDirectory(path)) {
            AddPath(archive, prefix + child, root);
        }
    } else if (S_ISREG(info.st_mode)) {
        // Start 0 and length -1 mean the whole file. libzip reads the data during zip_close, so
        // the file has to stay in place until then.
        zip_source_t* source = zip_source_file(archive, path.c_str(), 0, -1);
        if (source == nullptr) {
            throw ZIP2Error(engine::Concat("cannot read ", path, ": ", ArchiveError(archive)));
        }
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add takes over the source only when it succeeds; after a failure it is
            // still ours to free.
            zip_source_free(source);
            throw ZIP2Error(engine::Concat("cannot add ", name, ": ", ArchiveError(archive)));
        }
    }
}

}  // namespace

void ZIP2::checkFileSeparatorChar(std::string& file) {
    std::replace(file.begin(), file.end(), '\\', '/');
    if (DirectorySeparatorChar != "/") {
        // Runs second so that it also converts the slashes that were backslashes a moment ago.
        std::replace(file.begin(), file.end(), '/', DirectorySeparatorChar[0]);
    }
}

void ZIP2::checkDirectorSeparatorChar(std::string& dir) {
    checkFileSeparatorChar(dir);
    // The empty test comes first because back() needs at least one character.
    if (dir.empty() || dir.back() != DirectorySeparatorChar[0]) {
        dir += DirectorySeparatorChar;
    }
}

void ZIP2::compress(std::string srcPath, std::string destZipFile, int /*level*/) {
    checkFileSeparatorChar(srcPath);
    checkFileSeparatorChar(destZipFile);
    std::string error;
    // ZIP_CREATE without truncation opens an existing archive with its entries, or starts a new
    // one.
    Archive archive = OpenArchive(destZipFile, ZIP_CREATE, error);
    if (!archive) {
        throw ZIP2Error(engine::Concat("compress: ", error));
    }
    std::string root = srcPath;
    struct stat info {};
    if (::stat(srcPath.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        // For a single file the root is its directory: "a/b/c.txt" gives "a/b" and the entry
        // "c.txt". A bare "c.txt" has no slash, so the root is empty and the name stays whole.
        const size_t slash = srcPath.rfind('/');
        root = slash == std::string::npos ? std::string() : srcPath.substr(0, slash);
    }
    AddPath(archive.get(), srcPath, root);  // throws; the archive is then discarded unchanged
    if (zip_close(archive.get()) != 0) {
        throw ZIP2Error(
            engine::Concat("compress: cannot write ", destZipFile, ": ", ArchiveError(archive.get())));
    }
    // A successful zip_close has already freed the handle, and discarding it again would free it
    // twice. After a failed close the handle is still open and the deleter takes care of it.
    archive.release();
    // The library writes no file for an archive without entries (an empty directory, a source
    // that is gone); the caller still gets an archive, one that extracts to nothing.
    struct stat written {};
    if (::stat(destZipFile.c_str(), &written) != 0 && errno == ENOENT) {
        static constexpr uint8_t kEmptyArchive[22] = {'P', 'K', 5, 6};
        try {
            TvFramework::fileio::WriteReplacing(destZipFile, std::span<const uint8_t>(kEmptyArchive));
        } catch (const std::exception& error) {
            // Rethrown as ZIP2Error so that a failed write here reaches callers as the same type
            // as the other failures.
            throw ZIP2Error(engine::Concat("compress: ", error.what()));
        }
    }
}

bool ZIP2::decompress(std::string zipFileName, std::string pathRoot) {
    checkFileSeparatorChar(zipFileName);
    checkFileSeparatorChar(pathRoot);
    return TvFramework::ZipInstall::Install(zipFileName, pathRoot);
}

ZIP2::EntryRead ZIP2::readEntry(const std::string& zipFileName, const std::string& entryName) {
    EntryRead result;
    Archive archive = OpenArchive(zipFileName, ZIP_RDONLY, result.error);
    if (!archive) {
        result.status = EntryRead::Status::OpenFailed;
        return result;
    }
    const zip_int64_t index = zip_name_locate(archive.get(), entryName.c_str(), 0);
    // A missing entry has its own status and leaves the error text empty.
    if (index < 0) {
        result.status = EntryRead::Status::NoEntry;
        return result;
    }
    zip_stat_t info;
    zip_stat_init(&info);
    zip_file_t* entry = nullptr;
    // The entry is opened only once its details are known. Whichever call fails, the archive holds
    // the error and there is no entry to close.
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &info) != 0 ||
        (entry = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0)) == nullptr) {
        result.status = EntryRead::Status::ReadFailed;
        result.error = ArchiveError(archive.get());
        return result;
    }
    // With no recorded size the loop is skipped, and the one-byte read further down accepts only
    // an entry without data.
    const zip_uint64_t size = (info.valid & ZIP_STAT_SIZE) ? info.size : 0;
    // Grow with the data actually read rather than trusting a recorded size up front.
    result.bytes.reserve(static_cast<size_t>(std::min<zip_uint64_t>(size, 16u << 20)));
    std::vector<uint8_t> chunk(1 << 16);
    result.status = EntryRead::Status::Ok;
    while (result.bytes.size() < size) {
        // Never asks for more than the recorded size: 70000 bytes are read as 65536 and then 4464.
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
    // The library checks the entry's checksum only when a read reaches the end of its data:
    // stopping at the recorded size would hand damaged bytes over as good ones.
    if (result.status == EntryRead::Status::Ok) {
        // Zero means the data ended here and passed the library's check, a negative result is a
        // read or checksum error, and 1 means data beyond the recorded size.
        const zip_int64_t n = zip_fread(entry, chunk.data(), 1);
        if (n != 0) {
            result.status = EntryRead::Status::ReadFailed;
            result.error =
                n < 0 ? zip_error_strerror(zip_file_get_error(entry))
                      : engine::Concat("entry ", entryName, " holds more than its recorded ", size, " bytes");
        }
    }
    // Reached on success and on read errors alike. The error text was copied earlier because it
    // belongs to the entry.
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
        // An unreadable name becomes an empty string instead of being left out, so position i in
        // the list still matches index i in the archive.
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}
