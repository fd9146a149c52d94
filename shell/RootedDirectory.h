#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TvFramework {

// An open file descriptor, closed with its owner.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset(int fd = -1);
    // Closes now and reports what close said (a delayed write error shows up here).
    bool Close();

  private:
    int fd_ = -1;
};

// A directory that content from outside (data pack records, archive entries) is written below.
// Every step under the root goes through directory descriptors opened without following
// symbolic links, so a link planted inside the root (by another app, or an earlier archive) can
// never carry a write outside it. Links in the root's own path are the caller's choice and are
// followed.
class RootedDirectory {
  public:
    enum class Step { Ok, Link, Failed };

    // Opens the root, which must exist. False with the reason in `why`.
    bool Open(const std::string& root, std::string& why);
    const std::string& path() const { return path_; }
    int fd() const { return root_.get(); }

    // The directory of the first `count` components below the root, created as needed. Link
    // when one of them is a symbolic link (nothing is created through it).
    Step OpenDirectory(const std::vector<std::string>& parts, std::size_t count, UniqueFd& out,
                       std::string& why) const;

    // Creates or truncates `leaf` in `dirFd`, open for writing in `out`. Link when `leaf` is a
    // symbolic link, which is left alone.
    static Step CreateFile(int dirFd, const std::string& leaf, UniqueFd& out, std::string& why);

    // Flushes everything written on the root's file system to the disk, so a marker written after
    // it (the content digest, a commit record) never survives a power cut that the files do not.
    bool SyncAll(std::string& why) const;

    // The non-empty components of a "/"-separated relative name, without "." steps.
    static std::vector<std::string> Components(std::string_view name);

  private:
    std::string path_;
    UniqueFd root_;
};

// Writes every byte to the descriptor, retrying after interruptions. False with errno set.
bool WriteAll(int fd, const uint8_t* data, std::size_t size);

}  // namespace TvFramework
