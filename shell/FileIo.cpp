/*
 * Reads, replaces, copies and removes files; failures are thrown as std::runtime_error with the
 * path and the system's reason, except in RemoveTree, which reports through an error_code. The
 * writing functions share one route: bytes go to a TempFile beside the target, and Commit renames
 * it over the target, so a failure before the rename leaves the old file as it was. The durable
 * variants add two flushes, the data before the rename and the directory after it.
 */
#include "shell/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "engine/core/Log.h"

namespace TvFramework::fileio {

namespace {

// The error is a parameter rather than read from errno here, so a caller can save it before a
// cleanup call changes errno.
[[noreturn]] void Fail(std::string_view what, const std::string& path, int error) {
    throw std::runtime_error(engine::Concat(what, " '", path, "': ", std::strerror(error)));
}

// Closes the descriptor and, unless released, removes the temporary file.
class TempFile {
  public:
    explicit TempFile(const std::string& target) {
        // O_EXCL with a fresh name per attempt; the mode goes through the umask like any
        // file the process creates.
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            // Being in the target's directory keeps the later rename within one file system. For
            // "save.dat" in process 4242 the first name is "save.dat.tmp-4242-0"; only a name
            // already taken leads to another attempt.
            path_ = engine::Concat(target, ".tmp-", getpid(), "-", counter.fetch_add(1));
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST) {
                break;
            }
        }
        if (fd_ < 0) {
            released_ = true;  // nothing of ours to remove
            Fail("cannot create a file beside", target, errno);
        }
    }
    ~TempFile() {
        if (fd_ >= 0) {
            close(fd_);
        }
        if (!released_) {
            unlink(path_.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // write may accept fewer bytes than asked: if 60 of 100 are taken, the next call starts at
    // byte 60. The target is passed only so that errors name it rather than the temporary file.
    void Write(std::span<const uint8_t> bytes, const std::string& target) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                Fail("cannot write", target, errno);
            }
            done += static_cast<size_t>(n);
        }
    }

    // Must come before Commit, which closes the descriptor.
    void Sync(const std::string& target) {
        if (::fsync(fd_) != 0) {
            Fail("cannot write", target, errno);
        }
    }

    // Closes before renaming, because close can still report a write error and the old target must
    // survive that. fd_ is cleared even when close fails, so the destructor does not close a
    // number that may since belong to another file. If the rename fails, released_ stays false and
    // the destructor removes the temporary file.
    void Commit(const std::string& target) {
        if (close(fd_) != 0) {
            fd_ = -1;
            Fail("cannot write", target, errno);
        }
        fd_ = -1;
        if (std::rename(path_.c_str(), target.c_str()) != 0) {
            Fail("cannot replace", target, errno);
        }
        released_ = true;
    }

  private:
    std::string path_;
    int fd_ = -1;
    bool released_ = false;
};

}  // namespace

// Reads the whole file in chunks, handing each to `consume`; throws as Fail does. The file is
// closed whatever `consume` throws.
template <typename Consume>
void ReadChunks(const std::string& path, Consume&& consume) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Fail("cannot open file", path, errno);
    }
    uint8_t chunk[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Saved because close may change errno.
            int error = errno;
            close(fd);
            Fail("cannot read file", path, error);
        }
        if (n == 0) {
            break;
        }
        try {
            // The span is good only during this call; the next read overwrites chunk.
            consume(std::span<const uint8_t>(chunk, static_cast<size_t>(n)));
        } catch (...) {
            close(fd);
            throw;
        }
    }
    close(fd);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> out;
    ReadChunks(path,
               [&](std::span<const uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); });
    return out;
}

std::string ReadText(const std::string& path) {
    auto bytes = ReadBytes(path);
    auto text = StripUtf8Bom(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return std::string(text);
}

// A reader opening the path sees either the old content or the new, never a mixture. Nothing is
// flushed, so the new content may be lost in a power failure; WriteDurably covers that case.
void WriteReplacing(const std::string& path, std::span<const uint8_t> bytes) {
    TempFile temp(path);
    temp.Write(bytes, path);
    temp.Commit(path);
}

void WriteReplacing(const std::string& path, std::string_view text) {
    WriteReplacing(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

namespace {

// "a.txt" gives ".", "/a.txt" gives "/" and "d/e/a.txt" gives "d/e".
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Fail("cannot open directory", dir, errno);
    }
    const bool ok = ::fsync(fd) == 0;
    const int error = errno;
    close(fd);
    if (!ok) {
        Fail("cannot flush directory", dir, error);
    }
}

// The order matters: the data reaches the disk before the name points to it, and the directory
// flush then makes the rename itself last. If only that last flush throws, the new content is
// already in place.
void WriteDurably(const std::string& path, std::span<const uint8_t> bytes) {
    TempFile temp(path);
    temp.Write(bytes, path);
    temp.Sync(path);
    temp.Commit(path);
    SyncDirectory(DirectoryOf(path));
}

void WriteDurably(const std::string& path, std::string_view text) {
    WriteDurably(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// A file that is already missing counts as removed.
void RemoveDurably(const std::string& path) {
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) {
            return;
        }
        Fail("cannot remove", path, errno);
    }
    SyncDirectory(DirectoryOf(path));
}

// Trailing slashes are cut because "link/" would resolve to the link's target, whereas "link" is
// removed as a link. The result is false, with no error set, when nothing existed; on failure
// remove_all returns the largest count, so > 0 alone would not do.
bool RemoveTree(const std::string& path, std::error_code& error) {
    std::string own = path;
    while (own.size() > 1 && own.back() == '/') {
        own.pop_back();
    }
    return std::filesystem::remove_all(own, error) > 0 && !error;
}

// Calls mkdir on each prefix in turn: "a/b" makes "a" at the slash and "a/b" at the end.
void CreateDirectories(const std::string& path) {
    std::string prefix;
    for (size_t pos = 0; pos <= path.size(); ++pos) {
        if ((pos == path.size() || path[pos] == '/') && !prefix.empty() && prefix != "/") {
            if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
                Fail("cannot create directory", prefix, errno);
            }
        }
        if (pos < path.size()) {
            prefix += path[pos];
        }
    }
    // EEXIST also arises when a plain file has the name, so the final path is checked; stat
    // follows links, so a link to a directory passes.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        Fail("cannot create directory", path, errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        Fail("cannot create directory", path, ENOTDIR);
    }
}

// The source is checked first, so a missing one creates no temporary file.
void CopyReplacing(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!std::filesystem::exists(from, ec)) {
        Fail("cannot open file", from, ENOENT);
    }
    TempFile temp(to);
    ReadChunks(from, [&](std::span<const uint8_t> bytes) { temp.Write(bytes, to); });
    temp.Commit(to);
}

// The result is a view into the caller's text and must not outlive it.
std::string_view StripUtf8Bom(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    return text;
}

std::string ReplaceBackslashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace TvFramework::fileio
