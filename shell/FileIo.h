#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Whole-file reads and writes shared by the script utilities (Util, Tools). Errors are
// thrown as std::runtime_error with a message naming the path and the system's reason,
// so the script that made the call sees why.
namespace TvFramework::fileio {

std::vector<uint8_t> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);

// Writes beside the target and renames over it, so a crash or a full disk never leaves a
// half-written file where a complete one was (the patch record is written this way).
// The file's directory must exist.
void WriteReplacing(const std::string& path, std::span<const uint8_t> bytes);
void WriteReplacing(const std::string& path, std::string_view text);

// WriteReplacing that also survives a power cut: the data reaches the disk before the rename,
// and the rename before the call returns. For markers that vouch for other files (the content
// digest, an install record).
void WriteDurably(const std::string& path, std::span<const uint8_t> bytes);
void WriteDurably(const std::string& path, std::string_view text);

// Removes the file, if there is one, and makes the removal reach the disk before returning.
void RemoveDurably(const std::string& path);

// Flushes a directory's entries (creations, renames, removals) to the disk.
void SyncDirectory(const std::string& dir);

// Creates the directory and its missing parents. The error names the directory that could not
// be created and the system's reason ("Not a directory", "Permission denied"), not the
// "No such file or directory" a later write into it would give.
void CreateDirectories(const std::string& path);

// Removes the path and, when it is a real directory, everything in it. A symbolic link is removed
// itself and never followed, also when the path ends in "/" (which makes the system resolve the
// link, so a plain recursive removal would empty the directory it points to). Returns whether
// anything was there; errors go to `error`.
bool RemoveTree(const std::string& path, std::error_code& error);

// Copies through a temporary file in the target's directory and renames over the target.
void CopyReplacing(const std::string& from, const std::string& to);

// A leading UTF-8 byte order mark is not part of a file's text.
std::string_view StripUtf8Bom(std::string_view text);

std::string ReplaceBackslashes(std::string path);

}  // namespace TvFramework::fileio
