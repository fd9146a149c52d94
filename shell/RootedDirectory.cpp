/*
 * Creates and writes files below a fixed root by walking directory descriptors one component at a
 * time. Open has to succeed first, because OpenDirectory duplicates the root's descriptor and
 * SyncAll flushes through it. Components supplies the parts that OpenDirectory walks, and the
 * descriptor it yields is what CreateFile takes as its directory. Failures come back as a result
 * with the reason in `why`, except in WriteAll, which leaves it in errno.
 */
#include "shell/RootedDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace TvFramework {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // A self-move has to be skipped: Reset would close the descriptor and the next line would then
    // forget it.
    if (this != &other) {
        Reset(other.fd_);
        other.fd_ = -1;
    }
    return *this;
}

// fd_ is cleared before the close so that the destructor cannot close the same number again, which
// may belong to another file by then. An empty owner reports success.
bool UniqueFd::Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
}

void UniqueFd::Reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

namespace {

// Looks at the entry itself, not at its target. It serves only to name the cause after an open has
// failed; the refusal to follow a link comes from O_NOFOLLOW.
bool IsSymlinkAt(int dirFd, const std::string& name) {
    struct stat info {};
    return ::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

bool WriteAll(int fd, const uint8_t* data, std::size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked: if 4 of 10 are taken, the loop goes on at offset
        // 4 with 6 left.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool RootedDirectory::Open(const std::string& root, std::string& why) {
    path_ = root.empty() ? std::string(".") : root;
    root_.Reset(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root_) {
        why = engine::Concat("cannot open ", path_, ": ", std::strerror(errno));
        return false;
    }
    return true;
}

RootedDirectory::Step RootedDirectory::OpenDirectory(const std::vector<std::string>& parts, std::size_t count,
                                                     UniqueFd& out, std::string& why) const {
    // Walking a duplicate keeps root_ open when `current` is replaced, and a count of 0 yields the
    // root itself.
    UniqueFd current(::dup(root_.get()));
    if (!current) {
        why = engine::Concat("cannot open ", path_, ": ", std::strerror(errno));
        return Step::Failed;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& part = parts[i];
        // EEXIST is accepted whatever holds the name, even a file or a link; the openat below
        // rejects those.
        if (::mkdirat(current.get(), part.c_str(), 0755) != 0 && errno != EEXIST) {
            why = engine::Concat("cannot create directory ", part, ": ", std::strerror(errno));
            return Step::Failed;
        }
        const int next =
            ::openat(current.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            if (IsSymlinkAt(current.get(), part)) {
                why = engine::Concat("goes through the symbolic link ", part);
                return Step::Link;
            }
            why = engine::Concat("cannot open directory ", part, ": ", std::strerror(errno));
            return Step::Failed;
        }
        current.Reset(next);
    }
    out = std::move(current);
    return Step::Ok;
}

RootedDirectory::Step RootedDirectory::CreateFile(int dirFd, const std::string& leaf, UniqueFd& out,
                                                  std::string& why) {
    out.Reset(::openat(dirFd, leaf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out) {
        // Saved at once because the fstatat inside IsSymlinkAt may overwrite errno before the
        // message is built.
        const int error = errno;
        if (error == ELOOP && IsSymlinkAt(dirFd, leaf)) {
            why = engine::Concat("is the symbolic link ", leaf);
            return Step::Link;
        }
        why = engine::Concat("cannot create ", leaf, ": ", std::strerror(error));
        return Step::Failed;
    }
    return Step::Ok;
}

bool RootedDirectory::SyncAll(std::string& why) const {
    if (::syncfs(root_.get()) != 0) {
        why = engine::Concat("cannot flush ", path_, " to disk: ", std::strerror(errno));
        return false;
    }
    return true;
}

// Repeated and trailing slashes leave no empty parts: "a//./b/" gives "a" and "b".
std::vector<std::string> RootedDirectory::Components(std::string_view name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        std::string_view part = name.substr(start, end - start);
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

}  // namespace TvFramework
