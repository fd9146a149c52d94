/*
 * Offers file and directory operations, zip packing and a blocking read of packaged content. Most
 * failures are thrown, by Fail or by the fileio functions, but CopyDirectory catches and logs them
 * instead. FindAllFile and CopyDirectory both read directories through List, whose sorting makes
 * their order repeatable. CopyLevel and CopyDirectory call each other to descend a tree, so each
 * level has its own error boundary. Packaged content is fetched by URL because it need not be a
 * plain file on disk.
 */
#include "shell/Tools.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/assets/UrlFetch.h"
#include "engine/core/Log.h"
#include "shell/FileIo.h"
#include "shell/RuntimeEnv.h"
#include "shell/ZIP2.h"

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Joins a listed name to the directory it was listed from the way the directory was
// given: no second separator when it already ends in one.
std::string Join(const std::string& directory, const std::string& name) {
    if (directory.empty() || IsSeparator(directory.back())) {
        return directory + name;
    }
    return directory + "/" + name;
}

struct Listing {
    std::vector<std::string> directories;
    std::vector<std::string> files;  // everything that is not a directory
};

// Name order stands in for the listing order, which the file system does not fix.
Listing List(const std::string& directory) {
    Listing listing;
    // The iterator throws when the directory cannot be opened: CopyDirectory logs that,
    // FindAllFile lets it through to its caller.
    for (const auto& entry : fs::directory_iterator(directory)) {
        // is_directory follows links, so a link to a directory is listed as a directory. An entry
        // whose type cannot be read gives false and lands among the files.
        std::error_code error;
        auto name = entry.path().filename().string();
        (entry.is_directory(error) ? listing.directories : listing.files).push_back(std::move(name));
    }
    std::sort(listing.directories.begin(), listing.directories.end());
    std::sort(listing.files.begin(), listing.files.end());
    return listing;
}

// Goes depth first, so files in subdirectories come before the directory's own: with "a.txt" and
// "sub/b.txt", a deep search gives "sub/b.txt" and then "a.txt".
void Collect(const std::string& path, const Tools::Includer& includer, bool deep,
             std::vector<std::string>& out) {
    const Listing listing = List(path);
    if (deep) {
        for (const auto& directory : listing.directories) {
            Collect(Join(path, directory), includer, true, out);
        }
    }
    for (const auto& file : listing.files) {
        auto full = TvFramework::fileio::ReplaceBackslashes(Join(path, file));
        // The filter sees the very string that is returned, directory included. An empty filter
        // accepts every file.
        if (!includer || includer(full)) {
            out.push_back(std::move(full));
        }
    }
}

// Builds messages such as "cannot copy file 'a.txt': no such file". Being noreturn, it lets
// callers use it as a guard with no return after it.
[[noreturn]] void Fail(std::string_view what, std::string_view path, std::string_view reason) {
    throw std::runtime_error(engine::Concat(what, " '", path, "': ", reason));
}

// One level of Tools::CopyDirectory. Each subdirectory is its own CopyDirectory call: an error
// inside it ends that subdirectory's copy (logged there) and the copy of this level goes on.
void CopyLevel(const std::string& srcPath, std::string destPath, bool clearOld) {
    if (destPath.empty() || destPath.back() != '/') {
        destPath += '/';
    }
    const Listing listing = List(srcPath);
    // Files and directories are one listing in name order.
    std::vector<std::pair<std::string, bool>> entries;
    for (const auto& d : listing.directories) {
        entries.emplace_back(d, true);
    }
    for (const auto& f : listing.files) {
        entries.emplace_back(f, false);
    }
    // Pairs sort by name first, so file "a", directory "b" and file "c" are handled in that order.
    // When copying a file throws, the entries after it at this level are left uncopied and those
    // before it stay done.
    std::sort(entries.begin(), entries.end());
    for (const auto& [name, isDirectory] : entries) {
        const std::string source = Join(srcPath, name);
        if (isDirectory) {
            Tools::CopyDirectory(source, destPath + name, clearOld);
            continue;
        }
        // The target directory is made only when a file is about to go into it, so a source
        // directory with no files at any depth gets no counterpart.
        if (!fs::is_directory(destPath)) {
            fs::create_directories(destPath);
        }
        TvFramework::fileio::CopyReplacing(source, TvFramework::fileio::ReplaceBackslashes(destPath + name));
        // A failed copy throws before this point, so its source is kept. Only files are removed;
        // the source directories remain, even when emptied.
        if (clearOld) {
            fs::remove(source);
        }
    }
}

}  // namespace

std::optional<std::vector<std::string>> Tools::FindAllFile(const std::string& path, const Includer& includer,
                                                           bool deep) {
    std::error_code error;
    // A missing directory gives nullopt, while an existing one without matches gives an empty
    // list.
    if (!fs::is_directory(path, error)) {
        return std::nullopt;
    }
    std::vector<std::string> out;
    Collect(path, includer, deep, out);
    return out;
}

bool Tools::ExistsFile(const std::string& file) {
    std::error_code error;
    return fs::is_regular_file(file, error);
}

void Tools::DeleteFile(const std::string& file) {
    std::error_code error;
    // fs::remove would also delete an empty directory, so directories are refused first.
    // symlink_status looks at the link itself, which lets a link to a directory be deleted as a
    // link.
    if (fs::is_directory(fs::symlink_status(file, error))) {
        Fail("cannot delete file", file, "it is a directory");
    }
    fs::remove(file, error);
    // A file that is already gone counts as deleted.
    if (error && error != std::errc::no_such_file_or_directory) {
        Fail("cannot delete file", file, error.message());
    }
}

void Tools::CopyFile(const std::string& resFile, const std::string& destFile, bool overwrite) {
    std::error_code error;
    if (!fs::is_regular_file(resFile, error)) {
        Fail("cannot copy file", resFile, "no such file");
    }
    if (fs::is_directory(destFile, error)) {
        Fail("cannot copy to", destFile, "it is a directory");
    }
    // symlink_status makes a dangling link count as existing; a plain exists would follow it,
    // report nothing there and let the copy replace the link.
    if (!overwrite && fs::exists(fs::symlink_status(destFile, error))) {
        Fail("cannot copy to", destFile, "the file already exists");
    }
    TvFramework::fileio::CopyReplacing(resFile, destFile);
}

// Both separators count, and a path that ends in one gives an empty name.
std::string Tools::GetFileName(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Drops the last component and the separators before it: "a//b" gives "a" and "/b" gives "/". A
// bare "b" gives an empty string, which WriteAllBytes reads as no directory to create.
std::string Tools::GetDirectoryName(std::string_view file) {
    auto slash = file.find_last_of("/\\");
    if (slash == std::string_view::npos) {
        return {};
    }
    std::string_view directory = file.substr(0, slash);
    while (!directory.empty() && IsSeparator(directory.back())) {
        directory.remove_suffix(1);
    }
    if (directory.empty()) {
        return std::string(file.substr(0, 1));  // the root
    }
    return std::string(directory);
}

bool Tools::ExistsDirectory(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

void Tools::DeleteDirectory(const std::string& path) {
    std::error_code error;
    if (!fs::is_directory(fs::status(path, error))) {
        Fail("cannot delete directory", path, "no such directory");
    }
    // A link to a directory is deleted itself, as a link; the directory it points to stays.
    TvFramework::fileio::RemoveTree(path, error);
    if (error) {
        Fail("cannot delete directory", path, error.message());
    }
}

void Tools::CreateDirectory(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
    // An existing directory is accepted; what counts is that the path is a directory in the end.
    if (error || !fs::is_directory(path)) {
        Fail("cannot create directory", path, error ? error.message() : "a file is in the way");
    }
}

void Tools::CopyDirectory(const std::string& srcPath, std::string destPath, bool clearOld) {
    // The log is the only sign of failure a caller gets, and files copied before the error stay in
    // place.
    try {
        CopyLevel(srcPath, std::move(destPath), clearOld);
    } catch (const std::exception& error) {
        engine::Log::Error(error.what());
    }
}

std::string Tools::ReadAllText(const std::string& fileName) {
    // A missing file reads as an empty string, just like an empty one, but an existing file that
    // cannot be read still throws.
    if (!ExistsFile(fileName)) {
        return {};
    }
    return TvFramework::fileio::ReadText(fileName);
}

// Does not create the target's directory, unlike WriteAllBytes.
void Tools::WriteAllText(const std::string& file, std::string_view text) {
    TvFramework::fileio::WriteReplacing(file, text);
}

void Tools::WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes) {
    // WriteReplacing needs an existing directory, so missing parents are created before the write.
    const std::string directory = GetDirectoryName(path);
    if (!directory.empty() && !ExistsDirectory(directory)) {
        CreateDirectory(directory);
    }
    TvFramework::fileio::WriteReplacing(path, bytes);
}

std::string Tools::ReadContentFileText(const std::string& fileName) {
    // Passing true gives a URL on the desktop as well, so one fetch path serves every platform.
    const std::string url = RuntimeEnv::AppContentPath(true) + fileName;
    auto request = engine::UrlRequest::Get(url);
    // No time-out of our own: a local read always finishes, and a web fetch ends through the
    // request's own stall rule.
    while (!request->WaitBlocking(60.0)) {
    }
    // A failed fetch returns the same empty string as an empty file; only the log tells them
    // apart.
    if (!request->error().empty()) {
        engine::Log::Info(
            engine::Concat("ReadContentFileText: fetch of ", url, " failed: ", request->error()));
        return {};
    }
    // The bytes are taken over unchanged: a byte order mark is not stripped and embedded zeros are
    // kept.
    const auto& bytes = request->bytes();
    return std::string(bytes.begin(), bytes.end());
}

void Tools::Compress(const std::string& scrPath, const std::string& destZipFile) {
    ZIP2::compress(scrPath, destZipFile, 6);
}

bool Tools::Decompress(const std::string& zipFile, const std::string& pathRoot) {
    return ZIP2::decompress(zipFile, pathRoot);
}
